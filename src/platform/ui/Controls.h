#pragma once
// Small controls: switch, activity spinner, progress bar, picker wheel.
#include "platform/ui/Button.h"

namespace kit {

class Switch : public Control {
    Q_OBJECT
public:
    explicit Switch(const QRectF &frame = QRectF(), View *parent = nullptr);   // 79 x 27 like the platform
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);       // no ValueChanged
    void setOnTintColor(const QColor &c) { onTint_ = c; update(); }
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    // A tap flips the switch and sends ValueChanged.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool on_ = false;
    QColor onTint_ = QColor(75, 216, 99);
};

class ActivityIndicator : public View {
    Q_OBJECT
public:
    enum class Style { WhiteLarge, White, Gray };
    explicit ActivityIndicator(Style style = Style::White, View *parent = nullptr);
    Style style() const { return style_; }
    void setStyle(Style s);
    QColor color() const { return color_; }
    void setColor(const QColor &c) { color_ = c; update(); }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    Style style_;
    QColor color_;
    QTimer *timer_ = nullptr;
    int step_ = 0;
    bool hidesWhenStopped_ = true;
};

class ProgressView : public View {
    Q_OBJECT
public:
    enum class Style { Default, Bar };
    explicit ProgressView(const QRectF &frame = QRectF(), View *parent = nullptr);
    float progress() const { return progress_; }
    void setProgress(float p, bool animated = false);   // clamped to 0..1
    void setProgressTintColor(const QColor &c) { tint_ = c; update(); }
    void setTrackTintColor(const QColor &c) { track_ = c; update(); }
    void setProgressImage(const QImage &image) { progressImage_ = image; update(); }
    void setTrackImage(const QImage &image) { trackImage_ = image; update(); }
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    float progress_ = 0;
    QColor tint_ = QColor(0, 122, 255);
    QColor track_ = QColor(182, 182, 182);
    QImage progressImage_, trackImage_;
};

class PickerView;

class PickerViewDataSource : public Protocol {
public:
    virtual int numberOfComponentsInPickerView(PickerView *) { return 1; }
    virtual int numberOfRowsInComponent(PickerView *, int component) = 0;
};

class PickerViewDelegate : public Protocol {
public:
    virtual QString titleForRow(PickerView *, int /*row*/, int /*component*/) { return {}; }
    virtual void didSelectRow(PickerView *, int /*row*/, int /*component*/) {}
    virtual qreal rowHeightForComponent(PickerView *, int /*component*/) { return 32; }
    // 0: the components share the width equally.
    virtual qreal widthForComponent(PickerView *, int /*component*/) { return 0; }
};

// Wheels of rows, one per component; the row under the centre line is selected. Dragging a
// wheel (or the wheel of the mouse) moves it; the delegate hears the row it comes to rest on.
class PickerView : public View {
    Q_OBJECT
public:
    explicit PickerView(const QRectF &frame = QRectF(), View *parent = nullptr);   // 320 x 216 by default
    PickerViewDataSource *dataSource() const { return dataSource_.get(); }
    void setDataSource(PickerViewDataSource *d) { dataSource_.reset(d); reloadAllComponents(); }
    PickerViewDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(PickerViewDelegate *d) { delegate_.reset(d); reloadAllComponents(); }
    bool showsSelectionIndicator() const { return true; }
    void setShowsSelectionIndicator(bool) {}

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // Selects in code (no delegate call), like the platform.
    void selectRow(int row, int component, bool animated = false);
    int selectedRowInComponent(int component) const;
    // A user's choice: selects and tells the delegate.
    void userSelectRow(int row, int component);

    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRectF componentRect(int component) const;
    int componentAt(const QPointF &p) const;
    WeakDelegate<PickerViewDataSource> dataSource_;
    WeakDelegate<PickerViewDelegate> delegate_;
    QList<int> selected_;
    QList<qreal> dragOffset_;
    int dragComponent_ = -1;
    QPointF pressPos_;
};

} // namespace kit
