#pragma once
// The sample pager as a user sees it: the page it shows, as drawn in the window, and a finger's
// swipe on that page through the window.
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "ui/camera/TemplateViewController.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace samplepager {

// The pager's part of the window's image, once what moves has come to rest.
inline QImage drawnPager(QWidget *window, TemplateViewController *pager)
{
    kit::TestSurface::settle();
    const QImage shot = window->grab().toImage();
    const kit::ScrollView *scroll = pager->imageScrollView();
    const qreal ratio = shot.devicePixelRatio();
    const QRectF area(QPointF(scroll->mapTo(window, QPoint(0, 0))) * ratio, QSizeF(scroll->size()) * ratio);
    return shot.copy(area.toAlignedRect());
}

// Where a sample's dark margin reaches on the middle row of a drawn pager, in pixels.
inline QString darkSpan(const QImage &drawn)
{
    const int y = drawn.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < drawn.width(); ++x) {
        if (drawn.pixelColor(x, y).lightness() < 80) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? QStringLiteral("nothing dark") : QStringLiteral("dark from x %1 to %2").arg(first).arg(last);
}

// A finger's swipe through the window on the page shown, to the next page (forward) or the
// previous one; succeeds when the pager rests on that page and has made it current.
inline ::testing::AssertionResult swipe(TemplateViewController *pager, bool forward)
{
    kit::ScrollView *scroll = pager->imageScrollView();
    const unsigned from = pager->currentSelectedIndex();
    const unsigned to = forward ? from + 1 : from - 1;
    kit::View *page = scroll->viewWithTag(int(from));
    if (!page)
        return ::testing::AssertionFailure() << "no page for slot " << from;
    const QPointF start(forward ? 260 : 60, page->height() / 2);
    if (!kit::TestSurface::drag(page, start, QPointF(forward ? -200 : 200, 0)))
        return ::testing::AssertionFailure() << "the page of slot " << from << " is not in a shown window";
    if (!test::waitUntil([&] { return !scroll->isDecelerating() && pager->currentSelectedIndex() == to; }))
        return ::testing::AssertionFailure() << "the swipe from slot " << from << " left slot "
                                             << pager->currentSelectedIndex() << " current";
    return ::testing::AssertionSuccess();
}

// The page the pager opened on, as drawn, is drawn the same once the user has swiped away from it
// (to the next page, or to the previous one from the last) and back.
inline ::testing::AssertionResult drawnAlikeAfterSwipingAwayAndBack(QWidget *window, TemplateViewController *pager)
{
    const unsigned slot = pager->currentSelectedIndex();
    const QImage opened = drawnPager(window, pager);
    const bool forward = slot < unsigned(pager->templateTitleArray().size());
    if (auto away = swipe(pager, forward); !away)
        return away;
    if (auto back = swipe(pager, !forward); !back)
        return back;
    const QImage swiped = drawnPager(window, pager);
    if (opened == swiped)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "the page of slot " << slot << " is drawn otherwise when swiped back to: opened, "
            << darkSpan(opened).toStdString() << "; swiped back to, " << darkSpan(swiped).toStdString();
    if (opened.size() != swiped.size())
        return failure << " (the pager's image changed size)";
    for (int y = 0; y < opened.height(); ++y)
        for (int x = 0; x < opened.width(); ++x)
            if (opened.pixel(x, y) != swiped.pixel(x, y))
                return failure << "; first difference at pixel " << x << "," << y << ": "
                               << opened.pixelColor(x, y).name().toStdString() << " then "
                               << swiped.pixelColor(x, y).name().toStdString();
    return failure << " (in format only)";
}

} // namespace samplepager
