/*
 * Turns touch, touchpad and Ctrl+wheel events on one view into pinch steps. The event filter feeds
 * begin, change and end. Each of these updates the shared state, scale and touches, then runs the
 * action. end puts the state back to Possible after the action, so a new pinch can begin. A pinch
 * started by a touchpad or a wheel has both touches at one point, so its start distance is 0; that
 * is how the filter tells it from a two-finger pinch.
 */
#include "platform/camera/PinchGestureRecognizer.h"

#include <QLineF>
#include <QNativeGestureEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

namespace kit {

PinchGestureRecognizer::PinchGestureRecognizer(std::function<void(PinchGestureRecognizer *)> action)
    : action_(std::move(action))
{
}

void PinchGestureRecognizer::attachTo(View *view)
{
    // Detaches from the previous view first, so one recogniser filters only one view; a null view
    // leaves it with no parent.
    if (view_)
        view_->removeEventFilter(this);
    view_ = view;
    watched_ = view;
    setParent(view);
    if (view) {
        view->setAttribute(Qt::WA_AcceptTouchEvents);
        view->installEventFilter(this);
    }
}

QPointF PinchGestureRecognizer::locationOfTouch(int index, const View *view) const
{
    // An index out of range gives a default point (0, 0).
    if (index < 0 || index >= touches_.size())
        return {};
    const QPointF p = touches_.at(index);
    if (!view || !view_ || view == view_)
        return p;
    return view_->convertPoint(p, view);
}

void PinchGestureRecognizer::setScale(qreal scale)
{
    // Rebases the start distance so the fingers' present distance maps to the new scale: start
    // 100, scale 2 (fingers 200 apart), setScale(1) makes the start 200, and fingers 220 apart
    // then give 1.1. A pinch with no start distance only takes the new value.
    if (scale > 0 && scale_ > 0 && startDistance_ > 0)
        startDistance_ = startDistance_ * scale_ / scale;
    scale_ = scale;
}

void PinchGestureRecognizer::fire()
{
    if (action_)
        action_(this);
}

void PinchGestureRecognizer::begin(const QList<QPointF> &touches)
{
    touches_ = touches;
    startDistance_ = touches.size() >= 2 ? QLineF(touches.at(0), touches.at(1)).length() : 0;
    scale_ = 1;
    state_ = State::Began;
    fire();
}

void PinchGestureRecognizer::change(qreal scale, const QList<QPointF> &touches)
{
    // change and end are ignored unless a pinch is running.
    if (state_ != State::Began && state_ != State::Changed)
        return;
    if (!touches.isEmpty())
        touches_ = touches;
    scale_ = scale;
    state_ = State::Changed;
    fire();
}

void PinchGestureRecognizer::end(State state)
{
    if (state_ != State::Began && state_ != State::Changed)
        return;
    state_ = state;
    fire();
    state_ = State::Possible;
}

bool PinchGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != watched_ || view_.isNull())
        return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *te = static_cast<QTouchEvent *>(event);
        QList<QPointF> points;
        for (const auto &p : te->points())
            points.append(p.position());
        const bool active = state_ == State::Began || state_ == State::Changed;
        // Whether the running pinch is the fingers' (a wheel's or touchpad's has no distance).
        const bool fingers = active && startDistance_ > 0;
        if (event->type() == QEvent::TouchCancel) {
            end(State::Cancelled);
        } else if (points.size() >= 2 && !fingers && event->type() != QEvent::TouchEnd) {
            // Two fingers take over from a wheel's pinch that is still waiting to end.
            if (wheelEnd_)
                wheelEnd_->stop();
            if (active)
                end(State::Ended);
            // Only the first two touch points count; any further fingers are left out of the
            // scale.
            begin(points.mid(0, 2));
        } else if (points.size() >= 2 && fingers && event->type() == QEvent::TouchUpdate) {
            const qreal d = QLineF(points.at(0), points.at(1)).length();
            // The scale is the present distance over the starting one: fingers that began 100
            // apart and are now 150 apart give 1.5.
            change(d / startDistance_, points.mid(0, 2));
        } else if (fingers && (points.size() < 2 || event->type() == QEvent::TouchEnd)) {
            end(State::Ended);
        }
        // Touch events are consumed whichever branch ran, so the view never receives them.
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto *ge = static_cast<QNativeGestureEvent *>(event);
        const QPointF at = ge->position();
        if (ge->gestureType() == Qt::BeginNativeGesture) {
            begin({at, at});
        } else if (ge->gestureType() == Qt::ZoomNativeGesture) {
            if (state_ != State::Began && state_ != State::Changed)
                begin({at, at});
            // The touchpad reports each step as a relative change: 0.1 on a scale of 2 gives 2.2.
            change(scale_ * (1 + ge->value()), {at, at});
        } else if (ge->gestureType() == Qt::EndNativeGesture) {
            end(State::Ended);
        }
        return true;
    }
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        // A wheel event without Ctrl passes on to the view untouched.
        if (!(we->modifiers() & Qt::ControlModifier))
            return false;
        const QPointF at = we->position();
        if (state_ != State::Began && state_ != State::Changed)
            begin({at, at});
        // One notch is 120 units of angle delta: two notches up (240) multiply the scale by 1.1² =
        // 1.21, and one notch down divides it by 1.1.
        change(scale_ * std::pow(1.1, we->angleDelta().y() / 120.0), {at, at});
        if (!wheelEnd_) {
            wheelEnd_ = new QTimer(this);
            wheelEnd_->setSingleShot(true);
            connect(wheelEnd_, &QTimer::timeout, this, [this] { end(State::Ended); });
        }
        // Each notch restarts the single-shot timer, so the pinch ends 300 ms after the last
        // notch.
        wheelEnd_->start(300);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kit
