/*
 * Declares a control base class and a button built on it. The control turns mouse presses into
 * touch events and keeps a list of event→action targets. The button keeps its titles, colours,
 * images and backgrounds in per-state tables and shows them through a child label and image view.
 * Targets fire from the mouse handlers or from sendActionsForControlEvents. Subclasses react to
 * every state or per-state value change by overriding stateChanged.
 */
#pragma once
// Controls with target-action (UIControl) and the button (UIButton).
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace kit {

// Control states; per-state values fall back to Normal when not set for a state.
enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

// Events a target can be added for.
enum class ControlEvent {
    // Sent when an enabled control is pressed.
    TouchDown,
    // Sent on release within 20 points of the bounds; this is the default event for addTarget.
    TouchUpInside,
    TouchUpOutside,
    // Switch sends this after a tap toggles it.
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd,
    EditingDidEndOnExit,
};

// In Button's layout, Left and Fill both place content from the left edge, and vertical Fill
// centres like Center.
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
    Q_OBJECT
public:
    explicit Control(const QRectF &frame = QRectF(), View *parent = nullptr);

    bool isEnabled() const { return enabled_; }
    // Virtual so that subclasses can react. The base versions ignore unchanged values and
    // otherwise call stateChanged.
    virtual void setEnabled(bool on);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool on);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on);
    // The current state used for per-state lookups (Disabled, then Highlighted, then Selected, else Normal).
    ControlState state() const;

    // Target-action: action runs on the event while context lives (context may be null).
    // Returns an id for removeTarget.
    int addTarget(const QObject *context, std::function<void()> action, ControlEvent event = ControlEvent::TouchUpInside);
    // The same with the sender passed to the action.
    int addTarget(const QObject *context, std::function<void(Control *)> action, ControlEvent event);
    // Member-function form: addTarget(this, &Screen::okClicked).
    template <class T>
    int addTarget(T *target, void (T::*method)(), ControlEvent event = ControlEvent::TouchUpInside)
    { return addTarget(target, std::function<void()>([target, method] { (target->*method)(); }), event); }
    // The member-function forms pass target as the context too, so the action is skipped once
    // target is destroyed. The sender is static_cast to S without a check.
    template <class T, class S>
    int addTarget(T *target, void (T::*method)(S *), ControlEvent event = ControlEvent::TouchUpInside)
    { return addTarget(target, std::function<void(Control *)>([target, method](Control *c) { (target->*method)(static_cast<S *>(c)); }), event); }
    void removeTarget(int id);
    void removeAllTargets(ControlEvent event);
    void removeAllTargets();
    int targetCount(ControlEvent event) const;
    // Runs the actions for event (as a user's action would).
    void sendActionsForControlEvents(ControlEvent event);

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    // Alignment setters only mark layout as needed and repaint; they do not call stateChanged.
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); update(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); update(); }

signals:
    void controlEvent(kit::ControlEvent event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Called after every state or per-state value change; the base only repaints.
    virtual void stateChanged() { update(); }

private:
    // One registered action. context becomes null when its object is destroyed. hasContext tells
    // that apart from a target added with no context.
    struct Target {
        int id;
        ControlEvent event;
        QPointer<const QObject> context;
        bool hasContext;
        std::function<void(Control *)> action;
    };
    QList<Target> targets_;
    // Next id to hand out; ids stay unique for the control's lifetime.
    int nextTarget_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    // True only between a press this control accepted and the matching release.
    bool tracking_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

class Button : public Control {
    Q_OBJECT
public:
    // Stored by buttonWithType, which styles only RoundedRect.
    enum class Type { Custom, RoundedRect, InfoLight, ContactAdd };
    explicit Button(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit Button(View *parent) : Button(QRectF(), parent) {}
    static Button *buttonWithType(Type type, View *parent = nullptr);

    void setTitle(const QString &title, ControlState state = ControlState::Normal);
    QString titleForState(ControlState state) const;
    void setTitleColor(const QColor &color, ControlState state = ControlState::Normal);
    QColor titleColorForState(ControlState state) const;
    void setTitleShadowColor(const QColor &color, ControlState state = ControlState::Normal);
    void setImage(const QImage &image, ControlState state = ControlState::Normal);
    QImage imageForState(ControlState state) const;
    // The insets are handed to drawImage when the background is stretched, and are kept per state
    // next to the image.
    void setBackgroundImage(const QImage &image, ControlState state = ControlState::Normal, const EdgeInsets &caps = {});
    QImage backgroundImageForState(ControlState state) const;
    void setAttributedTitle(const AttributedString &title, ControlState state = ControlState::Normal);

    // What is shown now, for the current state.
    QString currentTitle() const { return titleForState(state()); }
    QColor currentTitleColor() const { return titleColorForState(state()); }
    QImage currentImage() const { return imageForState(state()); }
    QImage currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label that draws the title (font, alignment, lines) and the image view of the image.
    Label *titleLabel() const { return titleLabel_; }
    ImageView *imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    // Inset setters only mark layout as needed; the frames change on the next layout, which a
    // state change runs at once.
    void setContentEdgeInsets(const EdgeInsets &e) { contentInsets_ = e; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets &e) { titleInsets_ = e; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets &e) { imageInsets_ = e; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return adjustsHighlighted_; }
    // Read only by the pressed darkening in drawRect, so a repaint is enough.
    void setAdjustsImageWhenHighlighted(bool on) { adjustsHighlighted_ = on; update(); }
    bool adjustsImageWhenDisabled() const { return adjustsDisabled_; }
    // Also controls the half opacity of an image or background borrowed from Normal while
    // disabled.
    void setAdjustsImageWhenDisabled(bool on) { adjustsDisabled_ = on; update(); }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }

    // Where the title and image go in the bounds (override to lay them out differently).
    virtual QRectF titleRectForContentRect(const QRectF &contentRect) const;
    virtual QRectF imageRectForContentRect(const QRectF &contentRect) const;
    // The bounds shrunk by the content insets; the title and image rects are computed inside this
    // rect.
    QRectF contentRectForBounds(const QRectF &bounds) const { return contentInsets_.inset(bounds); }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    void stateChanged() override;

private:
    // Keyed by ControlState's integer value; a missing key falls back as described for lookup.
    template <class V>
    using PerState = QHash<int, V>;
    PerState<QString> titles_;
    PerState<AttributedString> attributedTitles_;
    PerState<QColor> titleColors_;
    PerState<QColor> shadowColors_;
    PerState<QImage> images_;
    PerState<QImage> backgrounds_;
    PerState<EdgeInsets> backgroundCaps_;
    // Children created in the constructor and non-null afterwards.
    Label *titleLabel_ = nullptr;
    ImageView *imageView_ = nullptr;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsHighlighted_ = true;
    bool adjustsDisabled_ = true;
    bool showsTouch_ = false;
    Type type_ = Type::Custom;
};

} // namespace kit
