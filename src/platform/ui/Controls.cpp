/*
 * Implements simple controls and views: an on/off switch that toggles when released inside it, a
 * spinner driven by a timer, a progress bar, and a wheel-style picker. The picker asks its data
 * source for component and row counts, and its delegate for widths, row heights and titles, on
 * each call and each draw. It keeps one selected row per component. Drags, taps and wheel notches
 * become user selections reported to the delegate.
 */
#include "platform/ui/Controls.h"

#include "platform/RunLoop.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace kit {

// --- Switch -----------------------------------------------------------------------------------

Switch::Switch(const QRectF &frame, View *parent)
    : Control(QRectF(frame.topLeft(), frame.size().isEmpty() ? QSizeF(79, 27) : frame.size()), parent)
{
}

// Sets the state without sending ValueChanged; only a user's tap sends that.
void Switch::setOn(bool on, bool)
{
    on_ = on;
    update();
}

// Toggling uses the exact bounds, stricter than the base's 20-point slop. It happens after the
// base sends its TouchUp event, so TouchUpInside targets still see the old value.
void Switch::mouseReleaseEvent(QMouseEvent *e)
{
    const bool inside = rect().contains(e->position().toPoint());
    Control::mouseReleaseEvent(e);
    if (inside && isEnabled()) {
        on_ = !on_;
        update();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

// The knob diameter is the height minus 4, set 2 points in from the left edge when off or the
// right edge when on. For example, in a 79×27 switch the knob is 23 wide at x = 2 or x = 54.
void Switch::drawRect(QPainter &p, const QRectF &r)
{
    const qreal h = r.height();
    QPainterPath track;
    track.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), h / 2, h / 2);
    p.fillPath(track, on_ ? onTint_ : QColor(229, 229, 229));
    const qreal d = h - 4;
    const QRectF knob(on_ ? r.right() - d - 2 : r.left() + 2, r.top() + 2, d, d);
    p.setPen(QColor(0, 0, 0, 40));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    if (!isEnabled())
        p.fillPath(track, QColor(255, 255, 255, 120));
}

// --- ActivityIndicator ------------------------------------------------------------------------

ActivityIndicator::ActivityIndicator(Style style, View *parent) : View(QRectF(), parent), style_(style)
{
    // The indicator never takes touches and stays hidden until it starts animating.
    setUserInteractionEnabled(false);
    setStyle(style);
    setHidden(true);
}

void ActivityIndicator::setStyle(Style s)
{
    style_ = s;
    // Resizes about the current centre, or places the indicator at the origin when it has no frame
    // yet. For example, a WhiteLarge indicator without a frame becomes 37×37 at (0, 0).
    const qreal side = s == Style::WhiteLarge ? 37 : 20;
    const QPointF c = frame().isEmpty() ? QPointF(side / 2, side / 2) : frame().center();
    setFrame(QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
    color_ = s == Style::Gray ? QColor(128, 128, 128) : Qt::white;
    update();
}

// A call while already running does nothing, so timers never stack. With 12 steps at 83 ms, one
// full turn takes about a second.
void ActivityIndicator::startAnimating()
{
    if (timer_)
        return;
    setHidden(false);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
    timer_->start(83);
}

// Deleting the timer stops it; stopping while already stopped deletes null and only updates
// visibility.
void ActivityIndicator::stopAnimating()
{
    delete timer_;
    timer_ = nullptr;
    if (hidesWhenStopped_)
        setHidden(true);
    update();
}

// While animating, visibility is left alone; the flag takes effect at the next stop.
void ActivityIndicator::setHidesWhenStopped(bool on)
{
    hidesWhenStopped_ = on;
    if (!timer_)
        setHidden(on);
}

// Draws twelve spokes 30 degrees apart, starting straight up and going clockwise. The spoke just
// before step_ is fully opaque and the spoke at step_ is faintest (alpha 0.25), so the bright
// spoke advances one place each tick. Spokes are at least 2 wide.
void ActivityIndicator::drawRect(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    const qreal outer = std::min(r.width(), r.height()) / 2;
    const qreal inner = outer * 0.45;
    const qreal w = std::max(2.0, outer * 0.2);
    for (int i = 0; i < 12; ++i) {
        QColor col = color_;
        col.setAlphaF(0.25 + 0.75 * (((i - step_ + 12) % 12) / 11.0));
        QPen pen(col, w, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const qreal a = (i * 30.0 - 90.0) * M_PI / 180.0;
        p.drawLine(QPointF(c.x() + inner * std::cos(a), c.y() + inner * std::sin(a)),
                   QPointF(c.x() + (outer - w / 2) * std::cos(a), c.y() + (outer - w / 2) * std::sin(a)));
    }
}

// --- ProgressView -----------------------------------------------------------------------------

ProgressView::ProgressView(const QRectF &frame, View *parent)
    : View(QRectF(frame.topLeft(), QSizeF(frame.width(), frame.height() > 0 ? frame.height() : 2)), parent)
{
}

// Clamped to 0..1, so 1.5 draws full and -0.2 draws empty.
void ProgressView::setProgress(float p, bool)
{
    progress_ = std::clamp(p, 0.0f, 1.0f);
    update();
}

// An image, when set, replaces the flat track or tint fill. The filled part is the left progress
// fraction of the width.
void ProgressView::drawRect(QPainter &painter, const QRectF &r)
{
    if (!trackImage_.isNull())
        drawImage(painter, trackImage_, r);
    else
        painter.fillRect(r, track_);
    const QRectF filled(r.left(), r.top(), r.width() * progress_, r.height());
    if (!progressImage_.isNull())
        drawImage(painter, progressImage_, filled);
    else
        painter.fillRect(filled, tint_);
}

// --- PickerView -------------------------------------------------------------------------------

PickerView::PickerView(const QRectF &frame, View *parent)
    : View(frame.isEmpty() ? QRectF(frame.topLeft(), QSizeF(320, 216)) : frame, parent)
{
    setBackgroundColor(Qt::white);
}

// No data source means no components, and a negative count is treated as zero.
int PickerView::numberOfComponents() const
{
    auto *ds = dataSource_.get();
    return ds ? std::max(0, ds->numberOfComponentsInPickerView(const_cast<PickerView *>(this))) : 0;
}

int PickerView::numberOfRowsInComponent(int component) const
{
    auto *ds = dataSource_.get();
    if (!ds || component < 0 || component >= numberOfComponents())
        return 0;
    return std::max(0, ds->numberOfRowsInComponent(const_cast<PickerView *>(this), component));
}

// Pads or trims selected_ to the component count and keeps existing selections. It resets every
// drag offset, then clamps each selection to its component's rows.
void PickerView::reloadAllComponents()
{
    const int n = numberOfComponents();
    while (selected_.size() < n)
        selected_.append(0);
    selected_ = selected_.mid(0, n);
    dragOffset_ = QList<qreal>(n, 0.0);
    for (int c = 0; c < n; ++c)
        reloadComponent(c);
    update();
}

void PickerView::reloadComponent(int component)
{
    if (component < 0 || component >= selected_.size())
        return;
    const int rows = numberOfRowsInComponent(component);
    // Example: with row 7 selected and 5 rows now, the selection becomes row 4. An empty component
    // keeps 0, but selectedRowInComponent reports -1 for it.
    selected_[component] = rows == 0 ? 0 : std::clamp(selected_[component], 0, rows - 1);
    update();
}

// Resyncs with the data source first if the component count changed. Rows clamp to the ends (row
// 10 of 5 selects row 4), and an empty component ignores the call.
void PickerView::selectRow(int row, int component, bool)
{
    if (selected_.size() != numberOfComponents())
        reloadAllComponents();
    if (component < 0 || component >= selected_.size())
        return;
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0)
        return;
    selected_[component] = std::clamp(row, 0, rows - 1);
    update();
}

int PickerView::selectedRowInComponent(int component) const
{
    if (component < 0 || component >= selected_.size())
        return -1;
    return numberOfRowsInComponent(component) == 0 ? -1 : selected_.at(component);
}

// Unlike selectRow, this reports the clamped row to the delegate, even when it equals the row
// already selected.
void PickerView::userSelectRow(int row, int component)
{
    selectRow(row, component);
    if (auto *d = delegate_.get(); d && selectedRowInComponent(component) >= 0)
        d->didSelectRow(this, selected_.at(component), component);
}

// Delegate widths above zero are fixed, and the other components share the remaining width
// equally. Example: 320 wide with widths 100, 0 and 0 gives x 0, 100 and 210 with widths 100, 110
// and 110. Without a delegate, all components share equally.
QRectF PickerView::componentRect(int component) const
{
    const int n = numberOfComponents();
    if (n == 0)
        return {};
    auto *d = delegate_.get();
    QList<qreal> widths;
    qreal fixed = 0;
    int flexible = 0;
    for (int c = 0; c < n; ++c) {
        const qreal w = d ? d->widthForComponent(const_cast<PickerView *>(this), c) : 0;
        widths.append(w);
        if (w > 0)
            fixed += w;
        else
            ++flexible;
    }
    const qreal share = flexible ? std::max(0.0, (width() - fixed) / flexible) : 0;
    qreal x = 0;
    for (int c = 0; c < component; ++c)
        x += widths.at(c) > 0 ? widths.at(c) : share;
    return QRectF(x, 0, widths.at(component) > 0 ? widths.at(component) : share, height());
}

// Returns -1 for a point outside every component.
int PickerView::componentAt(const QPointF &p) const
{
    for (int c = 0; c < numberOfComponents(); ++c)
        if (componentRect(c).contains(p))
            return c;
    return -1;
}

// Rows stack around the vertical centre, with the selected row centred and shifted by the
// component's drag offset. Rows wholly outside the view are skipped. Text opacity falls with
// distance from the centre, down to a floor of 25%.
void PickerView::drawRect(QPainter &p, const QRectF &r)
{
    if (selected_.size() != numberOfComponents())
        const_cast<PickerView *>(this)->reloadAllComponents();
    auto *d = delegate_.get();
    const QFont font = QFont(QStringLiteral("Noto Sans CJK SC"));
    QFont f = font;
    f.setPixelSize(20);
    p.setFont(f);
    for (int c = 0; c < numberOfComponents(); ++c) {
        const QRectF cr = componentRect(c);
        const qreal rowH = d ? d->rowHeightForComponent(this, c) : 32;
        const int rows = numberOfRowsInComponent(c);
        const qreal centreY = r.center().y() - dragOffset_.value(c);
        for (int row = 0; row < rows; ++row) {
            const qreal y = centreY + (row - selected_.at(c)) * rowH - rowH / 2;
            if (y + rowH < 0 || y > r.height())
                continue;
            const QString title = d ? d->titleForRow(this, row, c) : QString();
            const qreal dist = std::abs(y + rowH / 2 - r.center().y()) / (r.height() / 2);
            p.setPen(QColor(0, 0, 0, int(255 * std::max(0.25, 1.0 - dist * 0.8))));
            p.drawText(QRectF(cr.left() + 4, y, cr.width() - 8, rowH), Qt::AlignCenter, title);
        }
    }
    // The two grey lines mark a fixed 32-point selection band around the centre.
    const qreal rowH = 32;
    p.setPen(QColor(200, 200, 200));
    p.drawLine(QPointF(0, r.center().y() - rowH / 2), QPointF(r.width(), r.center().y() - rowH / 2));
    p.drawLine(QPointF(0, r.center().y() + rowH / 2), QPointF(r.width(), r.center().y() + rowH / 2));
}

// A press outside every component stores -1, and the move and release handlers then ignore the
// gesture.
void PickerView::mousePressEvent(QMouseEvent *e)
{
    dragComponent_ = componentAt(e->position());
    pressPos_ = e->position();
    e->accept();
}

void PickerView::mouseMoveEvent(QMouseEvent *e)
{
    if (dragComponent_ < 0)
        return;
    // Dragging up gives a positive offset, which moves the rows up with the pointer.
    dragOffset_[dragComponent_] = pressPos_.y() - e->position().y();
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent *e)
{
    const int c = dragComponent_;
    dragComponent_ = -1;
    if (c < 0)
        return;
    auto *d = delegate_.get();
    const qreal rowH = d ? d->rowHeightForComponent(this, c) : 32;
    qreal offset = dragOffset_.value(c);
    dragOffset_[c] = 0;
    if (std::abs(offset) < 4) {
        // A tap on a row above or below the centre line moves to it.
        offset = e->position().y() - height() / 2;
    }
    // The offset snaps to whole rows. A 50-point drag up with 32-point rows gives lround(1.5625) =
    // 2, so the selection moves two rows on. A tap 40 points below the centre gives 1.
    const int moved = int(std::lround(offset / rowH));
    userSelectRow(selected_.value(c) + moved, c);
}

void PickerView::wheelEvent(QWheelEvent *e)
{
    const int c = componentAt(e->position());
    if (c < 0)
        return;
    // One notch is 120 angle units, and scrolling up moves to earlier rows. Partial notches, such
    // as small touchpad deltas, divide to 0 and are dropped.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        userSelectRow(selected_.value(c) - steps, c);
}

} // namespace kit
