// The app's window on the X11 platform plugin that users run (an X server of the test's own): the
// web engine's background start after login and the first web page of the session must leave the
// shown window alone. A window that takes in a web view drawn with GL is made anew, which the user
// sees as the whole window going black.
#include "AppFixture.h"
#include "fieldtools/LMWebViewController.h"
#include "platform/ChildProcess.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/WebView.h"
#include "platform/ui/ViewController.h"
#include "support/Harness.h"
#include "support/VirtualDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QImage>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtGlobal>
#include <cstdio>
#include <initializer_list>
#include <utility>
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

// What happens to the window shown while it lives: whether it was made anew, taken off the screen or
// lost its native surface. print() writes the findings for the parent test.
class ShownWindowWatch {
public:
    explicit ShownWindowWatch(kit::Window *window) : window_(window), shownId_(window->winId()), xWatcher_(shownId_)
    {
        QCoreApplication::instance()->installNativeEventFilter(&xWatcher_);
        window->windowHandle()->installEventFilter(&surfaceWatcher_);
    }
    ~ShownWindowWatch() { QCoreApplication::instance()->removeNativeEventFilter(&xWatcher_); }
    ShownWindowWatch(const ShownWindowWatch &) = delete;
    ShownWindowWatch &operator=(const ShownWindowWatch &) = delete;

    void print() const
    {
        std::printf("idChanged=%d\nunmaps=%d\ndestroys=%d\nsurfaceRemovals=%d\nexposed=%d\n",
                    window_->winId() != shownId_ ? 1 : 0, xWatcher_.unmaps, xWatcher_.destroys,
                    surfaceWatcher_.removals, window_->windowHandle()->isExposed() ? 1 : 0);
    }

private:
    kit::Window *window_;
    WId shownId_;
    WindowGoneWatcher xWatcher_;
    SurfaceWatcher surfaceWatcher_;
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
    // Launches the app and returns its window once the X server shows it (null if it does not).
    kit::Window *launchShown()
    {
        launch();
        kit::Window *window = app()->window();
        if (!window || !test::waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
            return nullptr;
        return window;
    }
};

// Runs the child test on an X11 display of its own and expects its window kept on the screen
// throughout, besides the child's own findings.
void expectShownWindowKept(const QString &childTest, const QString &mode,
                           std::initializer_list<std::pair<const char *, const char *>> findings)
{
    test::VirtualDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    const auto r = test::runChildTest(childTest, mode, display.environment(), 150000);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    test::expectChildValues(r, findings);
    // The window shown before is the one shown after, never taken off the screen.
    test::expectChildValues(r, {{"idChanged", "0"}, {"unmaps", "0"}, {"destroys", "0"}, {"surfaceRemovals", "0"}, {"exposed", "1"}});
}

} // namespace

// Runs in a child process on an X11 display of its own, as the app runs: warming up turned on.
TEST_F(HomeWindowChild, LogsInAndRestsOnTheDashboardWhileTheEngineWarmsUp)
{
    if (test::childMode() != QLatin1String("x11-warm-up"))
        GTEST_SKIP() << "runs only as the child of HomeWindowOnX11.EngineWarmUpAfterLoginKeepsTheShownWindow";
    kit::WebView::setEngineWarmUpEnabled(true);
    kit::Window *window = launchShown();
    ASSERT_TRUE(window);
    const ShownWindowWatch watch(window);

    loginAs(uniqueName());
    ASSERT_TRUE(test::waitUntil([&] { return home()->view()->isVisible(); }));
    // The engine starts once the dashboard has been idle a while; its view loads an empty page
    // and goes.
    const bool started = test::waitUntil([] { return webViewCount() > 0; }, 30000);
    const bool ended = started && test::waitUntil([] { return webViewCount() == 0; }, 60000);
    test::saveScreenshot(window, QStringLiteral("home-after-engine-warm-up"));

    std::printf("warmUpStarted=%d\nwarmUpEnded=%d\n", started ? 1 : 0, ended ? 1 : 0);
    watch.print();
    std::fflush(stdout);
}

TEST(HomeWindowOnX11, EngineWarmUpAfterLoginKeepsTheShownWindow)
{
    expectShownWindowKept(QStringLiteral("HomeWindowChild.LogsInAndRestsOnTheDashboardWhileTheEngineWarmsUp"),
                          QStringLiteral("x11-warm-up"), {{"warmUpStarted", "1"}, {"warmUpEnded", "1"}});
}

// Runs in a child process on an X11 display of its own: the first web page of the session, opened
// from a dashboard tile, is drawn inside the window shown at login.
TEST_F(HomeWindowChild, OpensTheFirstWebPageInTheShownWindow)
{
    if (test::childMode() != QLatin1String("x11-first-page"))
        GTEST_SKIP() << "runs only as the child of HomeWindowOnX11.FirstWebPageKeepsTheShownWindow";
    const QRgb pageColour = 0x00a060;
    server.on(QStringLiteral("/Corvella-Miravo/3g/qualification.html"),
              test::Reply::raw(QStringLiteral("<!DOCTYPE html><html><body style='margin:0;background:#00a060'>"
                                              "<p>安全资质</p></body></html>").toUtf8(),
                               QStringLiteral("text/html; charset=utf-8")));
    kit::Window *window = launchShown();
    ASSERT_TRUE(window);
    loginAs(uniqueName());
    ASSERT_TRUE(test::waitUntil([&] { return home()->view()->isVisible(); }));
    test::spin(100);   // the dashboard's first frame
    const ShownWindowWatch watch(window);

    ASSERT_TRUE(kit::TestSurface::tap(home()->safetyQualificationButton()));
    auto *page = qobject_cast<LMWebViewController *>(home()->navigationController()->topViewController());
    ASSERT_TRUE(page && page->webview());
    // The page's colour in the middle of the web view, as the X server shows the window.
    const QPointer<kit::WebView> web = page->webview();
    auto colourShown = [&] {
        if (!web)
            return QRgb(0);
        const QPoint middle = web->mapTo(window, web->rect().center());
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        return shot.pixelColor(middle * shot.devicePixelRatio()).rgb() & 0xffffff;
    };
    const bool rendered = test::waitUntil([&] { return colourShown() == pageColour; }, 60000);
    test::spin(200);   // a window made anew late would show here
    test::saveScreenshot(window, QStringLiteral("home-first-web-page"));

    // What the app's environment holds is what every program it opens inherits (the dialer for
    // the hotline, a browser for a link): the engine's drawing choice must not reach them.
    std::printf("rendered=%d\ncolour=%06x\nquickBackendInEnvironment=%d\n", rendered ? 1 : 0, colourShown(),
                qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? 1 : 0);
    watch.print();
    std::fflush(stdout);
}

TEST(HomeWindowOnX11, FirstWebPageKeepsTheShownWindow)
{
    expectShownWindowKept(QStringLiteral("HomeWindowChild.OpensTheFirstWebPageInTheShownWindow"),
                          QStringLiteral("x11-first-page"), {{"rendered", "1"}, {"quickBackendInEnvironment", "0"}});
}
