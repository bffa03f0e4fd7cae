/*
 * Forwards each mouse press, move and release to the superview before the scroll view handles it
 * itself, so a tap also reaches what lies behind. Touches whose press landed while the scroll was
 * decelerating stay with the scroll view alone.
 */
#include "ui/TapScrollView.h"

#include <QCoreApplication>
#include <QMouseEvent>

void TapScrollView::passToNextResponder(QMouseEvent *event)
{
    kit::View *next = superview();
    if (!next || touchStoppedScroll_)
        return;
    const QPointF local = mapTo(next, event->position());
    QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(next, &copy);
}

void TapScrollView::mousePressEvent(QMouseEvent *event)
{
    // This is read before the base class handles the press. That press stops the deceleration, so
    // a later read would always see a resting view.
    touchStoppedScroll_ = isDecelerating();
    passToNextResponder(event);
    kit::ScrollView::mousePressEvent(event);
}

void TapScrollView::mouseMoveEvent(QMouseEvent *event)
{
    passToNextResponder(event);
    kit::ScrollView::mouseMoveEvent(event);
}

void TapScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    passToNextResponder(event);
    kit::ScrollView::mouseReleaseEvent(event);
}
