/*
 * Implements the touch tracking and target-action dispatch that every control shares, and a button
 * that shows a per-state title, image and background. A press highlights the control and sends
 * TouchDown. Moves keep the highlight while the pointer stays within 20 points of the bounds. The
 * release sends TouchUpInside or TouchUpOutside. Each change to enabled, selected or highlighted
 * calls stateChanged. For a button, stateChanged takes the values for state() from its per-state
 * tables (falling back to Selected, then Normal), pushes them into the title label and image view,
 * and lays both out again at once. drawRect paints the background and the pressed darkening.
 */
#include "platform/ui/Button.h"

#include <QMouseEvent>
#include <QPainter>

namespace kit {

// --- Control ----------------------------------------------------------------------------------

Control::Control(const QRectF &frame, View *parent) : View(frame, parent) {}

// Disabling also clears the highlight, so a control disabled in the middle of a press is not left
// drawn as pressed. The early return means stateChanged runs only on real changes.
void Control::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (!on)
        highlighted_ = false;
    stateChanged();
}

void Control::setSelected(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    stateChanged();
}

void Control::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    stateChanged();
}

// Exactly one state is reported, by priority. A disabled selected control reports Disabled, and a
// pressed selected control reports Highlighted, which is why lookup falls back from Highlighted to
// Selected.
ControlState Control::state() const
{
    if (!enabled_)
        return ControlState::Disabled;
    if (highlighted_)
        return ControlState::Highlighted;
    if (selected_)
        return ControlState::Selected;
    return ControlState::Normal;
}

// Wraps the no-argument action in the sender form, so both overloads share one target list and one
// id counter. An empty action is accepted and does nothing when fired.
int Control::addTarget(const QObject *context, std::function<void()> action, ControlEvent event)
{
    return addTarget(context, std::function<void(Control *)>([action = std::move(action)](Control *) {
                         if (action)
                             action();
                     }),
                     event);
}

// Ids start at 1 and only grow, so an id is never handed out twice. hasContext separates "no
// context given" (always fires) from "context given and since destroyed" (skipped).
int Control::addTarget(const QObject *context, std::function<void(Control *)> action, ControlEvent event)
{
    const int id = nextTarget_++;
    targets_.append(Target{id, event, QPointer<const QObject>(context), context != nullptr, std::move(action)});
    return id;
}

void Control::removeTarget(int id)
{
    // An unknown id is ignored.
    targets_.removeIf([id](const Target &t) { return t.id == id; });
}

void Control::removeAllTargets(ControlEvent event)
{
    targets_.removeIf([event](const Target &t) { return t.event == event; });
}

void Control::removeAllTargets()
{
    targets_.clear();
}

// Counts every target registered for the event, including those whose context is gone and that
// would be skipped when fired.
int Control::targetCount(ControlEvent event) const
{
    int n = 0;
    for (const Target &t : targets_)
        n += t.event == event ? 1 : 0;
    return n;
}

// Works on a copy, so actions may add or remove targets without breaking the loop; targets added
// during dispatch wait for the next event. The QPointer stops both the loop and the signal if an
// action deletes the control.
void Control::sendActionsForControlEvents(ControlEvent event)
{
    QPointer<Control> self(this);
    const auto copy = targets_;
    for (const Target &t : copy) {
        if (!self)
            return;
        if (t.event != event || (t.hasContext && !t.context))
            continue;
        // A target removed by an earlier action of this event is not called.
        if (std::none_of(self->targets_.begin(), self->targets_.end(), [&t](const Target &a) { return a.id == t.id; }))
            continue;
        t.action(this);
    }
    // controlEvent is emitted after the targets run, even when no target matched the event.
    if (self)
        emit controlEvent(event);
}

// A disabled control ignores the press, so the event can go on to the view beneath.
void Control::mousePressEvent(QMouseEvent *e)
{
    if (!enabled_) {
        e->ignore();
        return;
    }
    // tracking_ gates move and release, so a release that this control never saw pressed does
    // nothing.
    tracking_ = true;
    setHighlighted(true);
    e->accept();
    QPointer<Control> self(this);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    // Controls that track the touch themselves (sliders) hear it too.
    if (self)
        touchesBegan(e->position());
}

void Control::mouseMoveEvent(QMouseEvent *e)
{
    if (!tracking_)
        return;
    // The touch counts as inside within 20 points of the bounds. For example, in a 100-wide
    // control a point at x = 115 still highlights and one at x = 125 does not.
    setHighlighted(rect().adjusted(-20, -20, 20, 20).contains(e->position().toPoint()));
    touchesMoved(e->position());
}

void Control::mouseReleaseEvent(QMouseEvent *e)
{
    if (!tracking_)
        return;
    tracking_ = false;
    // The inside test uses the same 20-point slop as the highlight. If touchesEnded deletes the
    // control, the guard stops dispatch.
    const bool inside = rect().adjusted(-20, -20, 20, 20).contains(e->position().toPoint());
    setHighlighted(false);
    QPointer<Control> self(this);
    touchesEnded(e->position());
    if (!self)
        return;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

// --- Button -----------------------------------------------------------------------------------

namespace {
// Per-state tables are keyed by the enum's integer value.
int key(ControlState s) { return int(s); }
} // namespace

// A new button has a white, centred, 15-point title and a white Normal title colour. The final
// stateChanged pushes these into the label before any title is set.
Button::Button(const QRectF &frame, View *parent) : Control(frame, parent)
{
    imageView_ = new ImageView(QRectF(), this);
    imageView_->setContentMode(ContentMode::ScaleToFill);
    titleLabel_ = new Label(QRectF(), this);
    titleLabel_->setFont(systemFont(15));
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleColors_.insert(key(ControlState::Normal), Qt::white);
    stateChanged();
}

// Only RoundedRect is styled here: a white rounded box with a grey border, a coloured bold title
// that turns white when highlighted. Other types keep the default look.
Button *Button::buttonWithType(Type type, View *parent)
{
    auto *b = new Button(QRectF(), parent);
    b->type_ = type;
    if (type == Type::RoundedRect) {
        b->setBackgroundColor(Qt::white);
        b->setCornerRadius(6);
        b->setBorder(1, QColor(170, 170, 170));
        b->setTitleColor(QColor(50, 79, 133));
        b->setTitleColor(Qt::white, ControlState::Highlighted);
        b->titleLabel()->setFont(boldSystemFont(15));
    }
    return b;
}

// Resolves a per-state value. It tries the exact state first, then Selected for a highlighted
// selected control, then Normal, or a default-constructed value if Normal is unset. Example: with
// only Normal and Selected titles set, a pressed selected button shows the Selected title and a
// pressed unselected button shows the Normal title.
template <class V>
static V lookup(const QHash<int, V> &map, ControlState s, bool selected)
{
    auto it = map.find(int(s));
    if (it != map.end())
        return *it;
    if (s == ControlState::Highlighted && selected) {
        it = map.find(int(ControlState::Selected));
        if (it != map.end())
            return *it;
    }
    return map.value(int(ControlState::Normal));
}

// Each per-state setter calls stateChanged, so a change to the current state's value shows at
// once.
void Button::setTitle(const QString &title, ControlState state)
{
    titles_.insert(key(state), title);
    stateChanged();
}

QString Button::titleForState(ControlState state) const { return lookup(titles_, state, isSelected()); }

void Button::setTitleColor(const QColor &color, ControlState state)
{
    titleColors_.insert(key(state), color);
    stateChanged();
}

QColor Button::titleColorForState(ControlState state) const
{
    QColor c = lookup(titleColors_, state, isSelected());
    return c;
}

void Button::setTitleShadowColor(const QColor &color, ControlState state)
{
    shadowColors_.insert(key(state), color);
    stateChanged();
}

void Button::setImage(const QImage &image, ControlState state)
{
    images_.insert(key(state), image);
    stateChanged();
}

QImage Button::imageForState(ControlState state) const { return lookup(images_, state, isSelected()); }

// The insets are stored under the same state key as the image. drawRect reads the insets with the
// key the drawn image actually came from.
void Button::setBackgroundImage(const QImage &image, ControlState state, const EdgeInsets &caps)
{
    backgrounds_.insert(key(state), image);
    backgroundCaps_.insert(key(state), caps);
    stateChanged();
}

QImage Button::backgroundImageForState(ControlState state) const { return lookup(backgrounds_, state, isSelected()); }

void Button::setAttributedTitle(const AttributedString &title, ControlState state)
{
    attributedTitles_.insert(key(state), title);
    stateChanged();
}

// An attributed title for the current state or for Normal takes precedence over a plain title, so
// a Normal-only attributed title is used in every state. The image drops to half alpha when
// disabled, unless a Disabled image was set or adjustsImageWhenDisabled is off. Layout runs
// synchronously, so the subview frames match the new content before the repaint.
void Button::stateChanged()
{
    const ControlState s = state();
    if (attributedTitles_.contains(key(s)) || attributedTitles_.contains(key(ControlState::Normal)))
        titleLabel_->setAttributedText(lookup(attributedTitles_, s, isSelected()));
    else
        titleLabel_->setText(titleForState(s));
    titleLabel_->setTextColor(titleColorForState(s));
    titleLabel_->setShadowColor(lookup(shadowColors_, s, isSelected()));
    QImage img = imageForState(s);
    imageView_->setImage(img);
    imageView_->setAlpha(s == ControlState::Disabled && adjustsDisabled_ && !images_.contains(key(s)) ? 0.5 : 1.0);
    setNeedsLayout();
    layoutSubviews();
    update();
}

// Image and title are placed side by side as one group, image first, and aligned together. The
// image's size is its pixel size divided by its device pixel ratio, capped at the content rect.
// Example: a 200×100 image at ratio 2 is 100×50. With a 60-wide title in a 300-wide centred
// content rect the group is 160 wide, so the image starts at left + 70. Insets move the frame
// (left minus right) but do not resize it.
QRectF Button::imageRectForContentRect(const QRectF &contentRect) const
{
    const QImage img = imageView_->image();
    if (img.isNull())
        return QRectF(contentRect.topLeft(), QSizeF(0, 0));
    const qreal dpr = img.devicePixelRatio() > 0 ? img.devicePixelRatio() : 1.0;
    QSizeF isz(img.width() / dpr, img.height() / dpr);
    isz = isz.boundedTo(contentRect.size());
    // An empty title takes no width, so the image alone is aligned.
    const QSizeF tsz = titleLabel_->text().isEmpty() ? QSizeF() : titleLabel_->sizeThatFits(QSizeF());
    const qreal group = isz.width() + tsz.width();
    qreal x = contentRect.left();
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center: x += std::max(0.0, (contentRect.width() - group) / 2); break;
    case ContentHorizontalAlignment::Right: x = contentRect.right() - group; break;
    default: break;
    }
    qreal y = contentRect.top() + (contentRect.height() - isz.height()) / 2;
    if (contentVerticalAlignment() == ContentVerticalAlignment::Top)
        y = contentRect.top();
    else if (contentVerticalAlignment() == ContentVerticalAlignment::Bottom)
        y = contentRect.bottom() - isz.height();
    return QRectF(QPointF(x + imageInsets_.left - imageInsets_.right, y + imageInsets_.top - imageInsets_.bottom), isz);
}

// Uses the same group width and alignment as the image rect, and the title starts just after the
// image. The title is narrowed to the width left after the image and the title insets, never below
// zero, so a long title is clipped to the button.
QRectF Button::titleRectForContentRect(const QRectF &contentRect) const
{
    const QImage img = imageView_->image();
    const qreal dpr = img.devicePixelRatio() > 0 ? img.devicePixelRatio() : 1.0;
    const qreal iw = img.isNull() ? 0 : std::min(contentRect.width(), img.width() / dpr);
    QSizeF tsz = titleLabel_->sizeThatFits(QSizeF());
    const qreal avail = std::max(0.0, contentRect.width() - iw - titleInsets_.left - titleInsets_.right);
    tsz.setWidth(std::min(tsz.width(), avail));
    const qreal group = iw + tsz.width();
    qreal x = contentRect.left();
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center: x += std::max(0.0, (contentRect.width() - group) / 2); break;
    case ContentHorizontalAlignment::Right: x = contentRect.right() - group; break;
    default: break;
    }
    x += iw;
    qreal y = contentRect.top() + (contentRect.height() - tsz.height()) / 2;
    if (contentVerticalAlignment() == ContentVerticalAlignment::Top)
        y = contentRect.top();
    else if (contentVerticalAlignment() == ContentVerticalAlignment::Bottom)
        y = contentRect.bottom() - tsz.height();
    return QRectF(QPointF(x + titleInsets_.left - titleInsets_.right, y + titleInsets_.top - titleInsets_.bottom), tsz);
}

// Title and image side by side plus the content insets; the height is the taller of the two.
QSizeF Button::sizeThatFits(const QSizeF &) const
{
    const QSizeF t = titleLabel_->sizeThatFits(QSizeF());
    const QImage img = imageView_->image();
    const QSizeF i = img.isNull() ? QSizeF() : QSizeF(img.width(), img.height());
    return QSizeF(t.width() + i.width() + contentInsets_.left + contentInsets_.right,
                  std::max(t.height(), i.height()) + contentInsets_.top + contentInsets_.bottom);
}

// A missing image or an empty title hides its view instead of leaving a zero-sized part visible.
void Button::layoutSubviews()
{
    const QRectF content = contentRectForBounds(QRectF(0, 0, width(), height()));
    imageView_->setFrame(imageRectForContentRect(content));
    imageView_->setHidden(imageView_->image().isNull());
    titleLabel_->setFrame(titleRectForContentRect(content));
    titleLabel_->setHidden(titleLabel_->text().isEmpty());
}

// The insets come from the key the background came from: the current state if set there, else
// Normal. A background borrowed from Normal is drawn at half opacity when the button is disabled,
// matching the image dimming.
void Button::drawRect(QPainter &painter, const QRectF &rect)
{
    const ControlState s = state();
    const QImage bg = backgroundImageForState(s);
    if (!bg.isNull()) {
        const int k = backgrounds_.contains(key(s)) ? key(s) : key(ControlState::Normal);
        painter.save();
        if (s == ControlState::Disabled && adjustsDisabled_ && !backgrounds_.contains(key(s)))
            painter.setOpacity(0.5);
        drawImage(painter, bg, rect, ContentMode::ScaleToFill, backgroundCaps_.value(k));
        painter.restore();
    }
    // Without a picture of its own for the highlighted state, a pressed button darkens.
    if (s == ControlState::Highlighted && adjustsHighlighted_ && !backgrounds_.contains(key(s)) &&
        !images_.contains(key(s)) && (!bg.isNull() || !imageView_->image().isNull()))
        painter.fillRect(rect, QColor(0, 0, 0, 60));
}

} // namespace kit
