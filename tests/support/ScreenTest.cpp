/*
 * Prepares and ends each screen test. SetUp sets the app's time-scale factor from the pace (0,
 * 0.01 or 1) and, for KeyWindow::Own, makes a visible key window. TearDown settles and destroys
 * that window, flushes deferred deletions, and then resets the sandbox. The alert and busy-tip
 * helpers read what TestSurface reports as visible at that moment and return an empty string when
 * nothing is up.
 */
#include "support/ScreenTest.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"

#include <QCoreApplication>
#include <QImage>
#include <cmath>

namespace test {

void ScreenTest::SetUp()
{
    kit::TimeScale::setFactor(pace_ == Pace::Instant ? 0.0 : pace_ == Pace::Fast ? 0.01 : 1.0);
    if (keyWindow_ == KeyWindow::Own) {
        window = std::make_unique<kit::Window>();
        window->makeKeyAndVisible();
    }
}

void ScreenTest::TearDown()
{
    if (window) {
        settle();
        window.reset();
        // Destroying the window can post deferred deletions. Flushing them here makes those
        // objects go before the sandbox reset rather than on a later loop turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    kit::Sandbox::reset(sandboxHome());
}

void ScreenTest::settle()
{
    kit::TestSurface::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ScreenTest::waitForAlert(int timeoutMs)
{
    return waitUntil([] { return kit::TestSurface::visibleAlert() != nullptr; }, timeoutMs);
}

QString ScreenTest::alertTitle()
{
    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    return alert ? alert->title() : QString();
}

QString ScreenTest::alertMessage()
{
    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    return alert ? alert->message() : QString();
}

QString ScreenTest::hudText()
{
    kit::ProgressHUD *hud = kit::TestSurface::visibleHUD();
    return hud ? hud->labelText() : QString();
}

::testing::AssertionResult ScreenTest::showsOnlyThePanelBelow(kit::View *panel, kit::View *above, kit::View *except)
{
    QWidget *top = panel->QWidget::window();
    auto inWindow = [top](kit::View *v) { return QRectF(v->mapTo(top, QPointF(0, 0)), QSizeF(v->width(), v->height())); };
    const QImage shown = shownOnScreen(top);
    const qreal ratio = shown.devicePixelRatio();
    // The row is rounded up into device pixels. For example, a foot at 120.5 points with a pixel
    // ratio of 2 gives 241 as the first row checked.
    const int from = int(std::ceil(inWindow(above).bottom() * ratio));
    // The rectangle of `except` is scaled to device pixels, and toAlignedRect rounds it outward so
    // partly covered pixels are skipped. With no `except`, the QRect is empty and contains no
    // pixel.
    const QRect skipped = except ? QRectF(inWindow(except).topLeft() * ratio, inWindow(except).size() * ratio).toAlignedRect() : QRect();
    const QRgb ground = panel->backgroundColor().rgb();
    int other = 0;
    for (int y = from; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            other += !skipped.contains(x, y) && shown.pixel(x, y) != ground;
    if (other)
        return ::testing::AssertionFailure() << other << " pixels below y " << from << " are not the panel's";
    return ::testing::AssertionSuccess();
}

} // namespace test
