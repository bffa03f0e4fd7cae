#pragma once
// The busy tip: a modal progress overlay over the window (it swallows touches while shown), and
// toasts: short messages that go away by themselves and let touches through.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>
#include <QTimer>

namespace kit {

class Window;
class ActivityIndicator;

// A large spinner, a circular (annular) progress indicator, a custom view, or text only.
class ProgressHUD : public View {
    Q_OBJECT
public:
    enum class Mode { Indeterminate, AnnularDeterminate, CustomView, Text };

    // An overlay covering the window (or any view), not yet shown.
    explicit ProgressHUD(View *over);
    // Creates, adds and shows one over view, animated.
    static ProgressHUD *showHUDAddedTo(View *over, bool animated = true);
    // The top-most overlay over view, or null.
    static ProgressHUD *HUDForView(View *over);

    Mode mode() const { return mode_; }
    void setMode(Mode m);
    // Shown in CustomView mode, centred in the box; the HUD takes it as a subview.
    View *customView() const { return custom_; }
    void setCustomView(View *view);
    QString labelText() const { return label_->text(); }
    void setLabelText(const QString &text);
    QString detailsLabelText() const { return details_->text(); }
    void setDetailsLabelText(const QString &text);
    float progress() const { return progress_; }
    void setProgress(float p);
    // When true (the default here) the overlay leaves its superview and is deleted once hidden.
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
    // Whether the box dims the whole screen behind it.
    void setDimBackground(bool on) { dim_ = on; update(); }

    void show(bool animated = true);
    void hide(bool animated = true);
    // Hides after delay seconds (scaled by the time scale).
    void hide(bool animated, double delay);
    bool isShowing() const { return showing_; }
    // Whether the tip goes by itself: it is timed, or already on its way out.
    bool isPassing() const { return !showing_ || hideTimer_; }
    void setCompletion(std::function<void()> fn) { completion_ = std::move(fn); }

    // The box with the indicator and text (for tests: its geometry).
    View *box() const { return box_; }
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();
    Mode mode_ = Mode::Indeterminate;
    View *box_ = nullptr;
    Label *label_ = nullptr;
    Label *details_ = nullptr;
    QPointer<View> custom_;
    ActivityIndicator *spinner_ = nullptr;
    View *annular_ = nullptr;
    float progress_ = 0;
    bool removeOnHide_ = true;
    bool dim_ = false;
    bool showing_ = false;
    QPointer<QTimer> hideTimer_;
    std::function<void()> completion_;
};

// Short messages at the top, centre or bottom of the window.
class Toast : public Label {
    Q_OBJECT
public:
    enum class Position { Top, Center, Bottom };
    // Shows text over view's window (the key window when null) for duration seconds (scaled).
    static QPointer<Toast> show(const QString &text, double duration = 2.0, Position position = Position::Bottom,
                                View *view = nullptr);
    // The toasts now on the key window.
    static QList<Toast *> visibleToasts();
    Position position() const { return position_; }

private:
    Toast(const QString &text, Position position);
    Position position_;
};

} // namespace kit
