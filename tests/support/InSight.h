#pragma once
// What a finger can reach of a view where it stands now, asked of the window's own hit testing
// (nothing scrolls first): a point counts when what lies there in the window is the view or
// something inside it, so a bar over it, a clipping scroll view or the window's foot each take
// their share away.
#include "platform/ui/View.h"

#include <QWidget>
#include <cmath>

namespace test {

// Whether a finger lands on the view at this point (the view's coordinates).
inline bool fingerLandsOn(kit::View *view, const QPointF &point)
{
    QWidget *top = view->QWidget::window();
    // The window's whole point that holds this one (rounding could pick its neighbour).
    const QPointF at = view->mapTo(top, point);
    QWidget *hit = top->childAt(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
    return hit && (hit == view || view->isAncestorOf(hit));
}

// Whether the window shows the view whole: a finger near each of its corners lands on it.
inline bool wholeInSight(kit::View *view)
{
    const qreal w = view->width(), h = view->height();
    for (const QPointF corner : {QPointF(4, 4), QPointF(w - 4, 4), QPointF(4, h - 4), QPointF(w - 4, h - 4)})
        if (!fingerLandsOn(view, corner))
            return false;
    return true;
}

// How many of the view's points, top to bottom along its middle, a finger reaches.
inline int pointsInSight(kit::View *view)
{
    int reached = 0;
    for (int y = 0; y < int(view->height()); ++y)
        reached += fingerLandsOn(view, QPointF(view->width() / 2, y + 0.5)) ? 1 : 0;
    return reached;
}

} // namespace test
