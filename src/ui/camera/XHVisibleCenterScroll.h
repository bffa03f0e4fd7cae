#pragma once
// Centring an item in a scroll view.
#include <QRectF>

namespace kit { class ScrollView; }

class XHVisibleCenterScroll {
public:
    // Scrolls to show the rectangle (x + width / 2 - own width / 2, y, own width, own height),
    // which puts rect in the horizontal centre as far as the content allows.
    static void scrollRectToVisibleCenteredOn(kit::ScrollView *scrollView, const QRectF &rect, bool animated);
};
