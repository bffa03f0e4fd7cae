/*
 * Turns left-button mouse drags and one-finger touches on a view into a pan gesture that moves
 * through Possible, Began, Changed and then Ended or Cancelled, calling the action at each change.
 * An event filter on the attached view feeds press, move, release and cancel, which track global
 * positions. The translation is the latest position minus a reference point that setTranslation
 * can shift. Mouse events are consumed so the view keeps receiving the moves, while touch events
 * pass on to other handlers.
 */
#include "platform/camera/PanGestureRecognizer.h"

#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>

namespace kit {

namespace {
// How far a finger moves before a press becomes a pan.
constexpr qreal PanHysteresis = 10;
} // namespace

PanGestureRecognizer::PanGestureRecognizer(std::function<void(PanGestureRecognizer *)> action)
    : action_(std::move(action))
{
}

void PanGestureRecognizer::attachTo(View *view)
{
    // Moves the filter to the new view and parents the recognizer to it, so it is deleted with the
    // view; attaching null just detaches.
    if (view_)
        view_->removeEventFilter(this);
    view_ = view;
    watched_ = view;
    setParent(view);
    if (view)
        view->installEventFilter(this);
}

void PanGestureRecognizer::setTranslation(const QPointF &translation)
{
    translation_ = translation;
    // Rebases the reference so later moves count from the given value. With the finger at
    // (100,50), setting (0,0) puts the reference at (100,50), and a move to (110,50) then reports
    // (10,0).
    reference_ = last_ - translation;
}

QPointF PanGestureRecognizer::locationInView(const View *view) const
{
    // Maps the last global point into the given view, or else into the attached one; with neither,
    // the global point is returned.
    const View *in = view ? view : view_.data();
    return in ? QPointF(in->mapFromGlobal(last_)) : last_;
}

void PanGestureRecognizer::fire(State state)
{
    state_ = state;
    if (action_)
        action_(this);
    // The action sees the final state before it goes back to Possible, ready for the next gesture.
    if (state == State::Ended || state == State::Cancelled || state == State::Failed)
        state_ = State::Possible;
}

void PanGestureRecognizer::press(const QPointF &global)
{
    // A press while a pan is under way cancels that pan first, so the action gets Cancelled before
    // tracking restarts.
    if (state_ == State::Began || state_ == State::Changed)
        cancel();
    tracking_ = true;
    start_ = last_ = reference_ = global;
    translation_ = {};
}

void PanGestureRecognizer::move(const QPointF &global)
{
    if (!tracking_)
        return;
    last_ = global;
    if (state_ == State::Possible) {
        // Small moves keep the gesture Possible. From a press at (0,0), a move to (6,8) is 10
        // away, so it begins the pan with translation (6,8), not zero.
        if (QLineF(start_, global).length() < PanHysteresis)
            return;
        // The pan counts from where the finger went down, as the finger sees it.
        translation_ = global - reference_;
        fire(State::Began);
        return;
    }
    translation_ = global - reference_;
    fire(State::Changed);
}

void PanGestureRecognizer::release(const QPointF &global)
{
    if (!tracking_)
        return;
    tracking_ = false;
    last_ = global;
    // A release before the pan began, such as a tap, ends tracking without calling the action.
    if (state_ == State::Began || state_ == State::Changed) {
        translation_ = global - reference_;
        fire(State::Ended);
    }
}

void PanGestureRecognizer::cancel()
{
    tracking_ = false;
    if (state_ == State::Began || state_ == State::Changed)
        fire(State::Cancelled);
}

bool PanGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != watched_ || view_.isNull())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            if (me->button() != Qt::LeftButton)
                return false;
            press(me->globalPosition());
        } else if (!tracking_) {
            return false;
        } else if (event->type() == QEvent::MouseMove) {
            move(me->globalPosition());
        } else if (me->button() == Qt::LeftButton) {
            release(me->globalPosition());
        }
        // The view keeps the touch (it becomes the mouse grabber) so that the moves come here.
        event->accept();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        // Touches are watched, not taken: a pinch on the same view goes on seeing them.
        auto *te = static_cast<QTouchEvent *>(event);
        const auto &points = te->points();
        // A second finger, as in a pinch, or a cancel ends the pan. Later one-finger updates are
        // ignored until the next touch begins, because tracking is off.
        if (event->type() == QEvent::TouchCancel || points.size() != 1) {
            cancel();
        } else if (event->type() == QEvent::TouchBegin) {
            press(points.first().globalPosition());
        } else if (event->type() == QEvent::TouchUpdate) {
            move(points.first().globalPosition());
        } else {
            release(points.first().globalPosition());
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace kit
