/*
 * Scrolls a scroll view so that a given rectangle sits in the horizontal middle, clamped by the
 * content's edges.
 */
#include "ui/camera/XHVisibleCenterScroll.h"

#include "platform/ui/ScrollView.h"

void XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(kit::ScrollView *scrollView, const QRectF &rect, bool animated)
{
    if (!scrollView)
        return;
    const QSizeF own = scrollView->bounds().size();
    scrollView->scrollRectToVisible(QRectF(rect.x() + rect.width() / 2 - own.width() / 2, rect.y(), own.width(), own.height()),
                                    animated);
}
