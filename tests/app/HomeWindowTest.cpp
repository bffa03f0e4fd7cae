// The app's window on the X11 platform plugin that users run (an X server of the test's own): the
// web engine's background start after login must leave the shown window alone. A window that
// takes in the engine's GL view is made anew, which the user sees as the whole window going black.
#include "AppFixture.h"
#include "platform/ChildProcess.h"
#include "platform/ui/WebView.h"
#include "platform/ui/ViewController.h"
#include "support/Harness.h"
#include "support/VirtualDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdio>
#include <xcb/xcb.h>

namespace {

// Counts what the X server reports of one window going: unmapped or destroyed.
class WindowGoneWatcher : public QAbstractNativeEventFilter {
public:
    explicit WindowGoneWatcher(WId window) : window_(xcb_window_t(window)) {}
    int unmaps = 0;
    int destroys = 0;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & ~0x80) {
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window == window_)
                ++unmaps;
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == window_)
                ++destroys;
            break;
        default:
            break;
        }
        return false;
    }

private:
    xcb_window_t window_;
};

// Counts the times Qt is about to take a window's native surface away.
class SurfaceWatcher : public QObject {
public:
    int removals = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            ++removals;
        return false;
    }
};

int webViewCount()
{
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        n += qobject_cast<kit::WebView *>(w) ? 1 : 0;
    return n;
}

class HomeWindowChild : public apptest::AppFixture {
protected:
    void TearDown() override
    {
        kit::WebView::setEngineWarmUpEnabled(false);
        AppFixture::TearDown();
    }
};

} // namespace

// Runs in a child process on an X11 display of its own, as the app runs: warming up turned on.
TEST_F(HomeWindowChild, LogsInAndRestsOnTheDashboardWhileTheEngineWarmsUp)
{
    if (test::childMode() != QLatin1String("x11-warm-up"))
        GTEST_SKIP() << "runs only as the child of HomeWindowOnX11.EngineWarmUpAfterLoginKeepsTheShownWindow";
    kit::WebView::setEngineWarmUpEnabled(true);
    launch();
    kit::Window *window = app()->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    const WId shownId = window->winId();
    WindowGoneWatcher xWatcher(shownId);
    QCoreApplication::instance()->installNativeEventFilter(&xWatcher);
    SurfaceWatcher surfaceWatcher;
    window->windowHandle()->installEventFilter(&surfaceWatcher);

    loginAs(uniqueName());
    ASSERT_TRUE(test::waitUntil([&] { return home()->view()->isVisible(); }));
    // The engine starts once the dashboard has been idle a while; its view loads an empty page
    // and goes.
    const bool started = test::waitUntil([] { return webViewCount() > 0; }, 30000);
    const bool ended = started && test::waitUntil([] { return webViewCount() == 0; }, 60000);
    test::saveScreenshot(window, QStringLiteral("home-after-engine-warm-up"));

    QCoreApplication::instance()->removeNativeEventFilter(&xWatcher);
    std::printf("warmUpStarted=%d\nwarmUpEnded=%d\nidChanged=%d\nunmaps=%d\ndestroys=%d\nsurfaceRemovals=%d\nexposed=%d\n",
                started ? 1 : 0, ended ? 1 : 0, window->winId() != shownId ? 1 : 0, xWatcher.unmaps, xWatcher.destroys,
                surfaceWatcher.removals, window->windowHandle()->isExposed() ? 1 : 0);
    std::fflush(stdout);
}

TEST(HomeWindowOnX11, EngineWarmUpAfterLoginKeepsTheShownWindow)
{
    test::VirtualDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    const auto r = test::runChildTest(QStringLiteral("HomeWindowChild.LogsInAndRestsOnTheDashboardWhileTheEngineWarmsUp"),
                                      QStringLiteral("x11-warm-up"), display.environment(), 150000);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    test::expectChildValues(r, {
        {"warmUpStarted", "1"}, {"warmUpEnded", "1"},
        // The window shown at login is the one shown after the warm-up, never taken off the screen.
        {"idChanged", "0"}, {"unmaps", "0"}, {"destroys", "0"}, {"surfaceRemovals", "0"}, {"exposed", "1"},
    });
}
