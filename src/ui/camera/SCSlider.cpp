/*
 * Draws and drives the zoom slider. Touches become a fraction of the length, setScaleNum maps that
 * fraction onto the bounds, and setValue stores the value, redraws and reports it through the
 * change block or else the delegate. Without a callback, setValue derives the fraction from the
 * value instead. Drawing reads only the fraction, through filledEnd and knobCenter.
 */
#include "ui/camera/SCSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

SCSlider::SCSlider(const QRectF &frame, int direction, kit::View *parent)
    : kit::Control(frame, parent), direction_(direction)
{
    setBackgroundColor(Qt::transparent);
}

void SCSlider::setMinValue(float value)
{
    if (value == minValue_)
        return;
    minValue_ = value;
    setValue(value);
}

void SCSlider::setMaxValue(float value) { maxValue_ = value; }

void SCSlider::setValue(float value, bool shouldCallBack)
{
    if (value == value_)
        return;
    // Below the minimum, the value becomes the minimum and the method returns here.
    if (value < minValue_) {
        value_ = minValue_;
        return;
    }
    if (value > maxValue_) {
        value_ = maxValue_;
        return;
    }
    value_ = value;
    if (shouldCallBack) {
        update();
        if (didChangeValueBlock_)
            didChangeValueBlock_(value_);
        else if (auto *d = delegate_.get())
            d->didChangeValueSCSlider(this, value_);
    } else {
        // Without a callback, the knob's fraction comes from the value: minimum 1, maximum 5 and
        // value 3 give 0.5; an empty range gives 0.
        const float range = maxValue_ - minValue_;
        scaleNum_ = range != 0 ? (value_ - minValue_) / range : 0;
        update();
    }
}

void SCSlider::setScaleNum(float fraction)
{
    if (fraction == scaleNum_)
        return;
    scaleNum_ = fraction;
    // A fraction maps linearly onto the bounds: 0.5 between 1 and 5 asks for 3, which setValue
    // then reports.
    setValue(minValue_ + fraction * (maxValue_ - minValue_));
}

void SCSlider::buildDidChangeValueBlock(DidChangeValueBlock block) { didChangeValueBlock_ = std::move(block); }

void SCSlider::buildTouchEndBlock(TouchEndBlock block) { touchEndBlock_ = std::move(block); }

void SCSlider::fillLineColor(const QColor &lineColor, const QColor &slidedLineColor, const QColor &circleColor,
                             bool shouldShowHalf, int lineWidth, int circleRadius, bool isFullFillCircle)
{
    if (lineColor.isValid())
        bgLineColor_ = lineColor;
    if (slidedLineColor.isValid())
        slidedLineColor_ = slidedLineColor;
    if (circleColor.isValid())
        circleColor_ = circleColor;
    showHalf_ = shouldShowHalf;
    lineWidth_ = lineWidth;
    circleRadius_ = circleRadius;
    fullFill_ = isFullFillCircle;
    update();
}

qreal SCSlider::filledEnd() const
{
    const qreal length = direction_ == 0 ? width() : height();
    // With the half-knob mode, the line is inset by the radius at both ends: width 200, radius 10
    // and fraction 0.5 give an end at 90, never below 10.
    return std::max(gap(), qreal(scaleNum_) * length - gap());
}

QPointF SCSlider::knobCenter() const
{
    // Without the half-knob mode, the knob is pulled back by its radius instead, so for that same
    // slider both modes put the centre at 89; it never comes closer than radius + 1 to the start.
    const qreal along = std::max(qreal(circleRadius_ + 1), filledEnd() - 1 - inverseGap());
    if (direction_ == 0)
        return QPointF(along, (height() - lineWidth_) / 2);
    return QPointF((width() - lineWidth_) / 2, along);
}

void SCSlider::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = direction_ == 0;
    const qreal length = horizontal ? width() : height();
    const qreal across = ((horizontal ? height() : width()) - lineWidth_) / 2;
    auto at = [&](qreal a) { return horizontal ? QPointF(a, across) : QPointF(across, a); };

    QPen pen(bgLineColor_, lineWidth_);
    painter.setPen(pen);
    painter.drawLine(at(gap()), at(length - gap()));
    pen.setColor(slidedLineColor_);
    painter.setPen(pen);
    painter.drawLine(at(gap()), at(filledEnd()));

    const QPointF centre = knobCenter();
    const qreal r = circleRadius_;
    // The knob's shadow: offset (1, 1), blur 1.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(centre + QPointF(1, 1), r + 0.5, r + 0.5);
    painter.setPen(QPen(circleColor_, 1));
    painter.setBrush(fullFill_ ? QBrush(circleColor_) : QBrush(Qt::transparent));
    painter.drawEllipse(centre, r, r);
    if (!fullFill_) {
        // A ring knob gets a centre dot of half the radius, by integer division: radius 5 gives 2.
        const int dot = circleRadius_ / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(circleColor_);
        painter.drawEllipse(centre, dot, dot);
    }
}

bool SCSlider::takesTouches() const
{
    // Like any view, a transparent slider is not touched: the touch goes to what lies beneath.
    return alpha() >= 0.01 && !isHidden();
}

void SCSlider::updateTouchPoint(const QPointF &point)
{
    const qreal length = direction_ == 0 ? width() : height();
    if (length <= 0)
        return;
    // A touch at x 50 on a 200-wide slider sets the fraction to 0.25; touches past the ends give
    // fractions outside 0 to 1, which setValue clamps as a value while the fraction keeps them.
    setScaleNum(float((direction_ == 0 ? point.x() : point.y()) / length));
}

void SCSlider::callbackTouchEnd(bool isTouchEnded)
{
    // The slider counts as sliding from touch down until the touch ends or is cancelled.
    sliding_ = !isTouchEnded;
    if (touchEndBlock_)
        touchEndBlock_(value_, isTouchEnded);
    else if (auto *d = delegate_.get())
        d->didSCSliderTouchEnd(this, value_, isTouchEnded);
}

void SCSlider::touchesBegan(const QPointF &point)
{
    // Whether this gesture is handled is decided once, at touch down; untracked touches go to the
    // base view.
    tracking_ = takesTouches();
    if (!tracking_)
        return kit::View::touchesBegan(point);
    updateTouchPoint(point);
    callbackTouchEnd(false);
}

void SCSlider::touchesMoved(const QPointF &point)
{
    if (!tracking_)
        return kit::View::touchesMoved(point);
    updateTouchPoint(point);
    callbackTouchEnd(false);
}

void SCSlider::touchesEnded(const QPointF &point)
{
    if (!tracking_)
        return kit::View::touchesEnded(point);
    tracking_ = false;
    updateTouchPoint(point);
    callbackTouchEnd(true);
}

void SCSlider::touchesCancelled(const QPointF &point)
{
    if (!tracking_)
        return kit::View::touchesCancelled(point);
    tracking_ = false;
    updateTouchPoint(point);
    callbackTouchEnd(true);
}

void SCSlider::mousePressEvent(QMouseEvent *event)
{
    // A faded, hidden or disabled slider ignores the press, so the widget beneath can take it.
    if (!takesTouches() || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    touchesBegan(event->position());
}

void SCSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Moves and releases only count after a press this slider accepted.
    if (tracking_)
        touchesMoved(event->position());
}

void SCSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (tracking_)
        touchesEnded(event->position());
}
