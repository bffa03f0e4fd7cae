// The supported-phones page: the page it loads, its tips when the network is away or the page
// fails, and the way to the report form.
#include "AppFixture.h"
#include "app/AdaptMobileViewController.h"
#include "app/AppDelegate.h"
#include "app/ReportNotAdaptMobileViewController.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/TipRecorder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// The page's address on the fake server, checked by count after the load.
const QString PhonesPath = QStringLiteral("/Corvella-Miravo/3g/phones.html");

// The page pushed on the home stack of the launched app, after a login.
class SupportedPhonesTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Registered before launch, so the page always finds an answer. Its title "phones" is what
        // the web view reports at the check below.
        server.on(PhonesPath, Reply::raw("<html><head><title>phones</title></head><body>iPhone 5s</body></html>",
                                         QStringLiteral("text/html")));
        launch();
        loginAs();
        kit::TimeScale::setFactor(1.0);
        server.clearRequests();
        nav = home()->navigationController();
    }
    void TearDown() override
    {
        kit::Reachability::setForceOffline(false);
        kit::Config::clearOverrides();
        AppFixture::TearDown();
    }
    AdaptMobileViewController *open()
    {
        auto *page = new AdaptMobileViewController;
        // Loading the view starts the page's load: the test listens before anything can end it.
        page->view();
        // ended counts both finish and failure, so each test waits for exactly one end of the
        // load.
        page->webView()->setOnFinish([this] { ++ended; });
        page->webView()->setOnFail([this](const kit::Error &) { ++ended; });
        nav->pushViewController(page, false);
        kit::TestSurface::settle();
        return page;
    }

    kit::NavigationController *nav = nullptr;
    int ended = 0;
};

TEST_F(SupportedPhonesTest, LoadsThePhonesPage)
{
    AdaptMobileViewController *page = open();
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("适配机型"));
    // The 20 s allowance covers a slow load on a loaded machine.
    ASSERT_TRUE(test::waitUntil([&] { return ended == 1; }, 20000));
    EXPECT_EQ(server.count(PhonesPath), 1);
    EXPECT_EQ(page->webView()->pageTitle(), QStringLiteral("phones"));
    test::saveScreenshot(app()->window(), QStringLiteral("supported-phones"));
    // A successful load leaves no tip showing.
    EXPECT_EQ(hudText(), QString());
}

TEST_F(SupportedPhonesTest, APageThatCannotBeReachedShowsTheLoadFailureTip)
{
    // A port where nothing listens.
    const test::RefusingPort closed;
    // Port 0 would mean no port was reserved, and the test would point at nothing.
    ASSERT_NE(closed.port(), 0);
    // The base URL override sends the page's load to the refusing port, so it fails at once.
    kit::Config::setOverride(QStringLiteral("server/baseUrl"), closed.url());
    open();
    ASSERT_TRUE(test::waitUntil([&] { return ended == 1; }, 20000));
    EXPECT_EQ(hudText(), QStringLiteral("数据加载失败,请稍后再试"));
}

TEST_F(SupportedPhonesTest, APageThatDoesNotAnswerInTimeShowsTheLoadFailureTip)
{
    kit::HttpClient::setTimeoutScale(0.05);   // the 20 s time-out becomes 1 s
    // Held back, so only the shortened time-out can end the load.
    server.on(PhonesPath, Reply::raw("<html><body>late</body></html>", QStringLiteral("text/html")).heldBack());
    open();
    ASSERT_TRUE(test::waitUntil([&] { return ended == 1; }, 20000));
    EXPECT_EQ(hudText(), QStringLiteral("数据加载失败,请稍后再试"));
}

TEST_F(SupportedPhonesTest, NoNetworkAtTheStartShowsTheNetworkTip)
{
    // Forced offline, with the reply held back, so the network tip is the only tip the page can
    // show.
    kit::Reachability::setForceOffline(true);
    server.on(PhonesPath, Reply::raw("<html><body>slow</body></html>", QStringLiteral("text/html")).heldBack());
    // Records each tip as it is shown, since the tip may have passed by the time the test looks.
    test::TipRecorder tips;
    open();
    ASSERT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试!"), 20000)) << qPrintable(tips.texts().join(QLatin1Char('|')));
}

TEST_F(SupportedPhonesTest, ReportButtonOpensTheReportForm)
{
    AdaptMobileViewController *page = open();
    ASSERT_TRUE(kit::TestSurface::tap(page->reportButton()));
    kit::TestSurface::settle();
    // qobject_cast gives null if any other controller is on top.
    EXPECT_NE(qobject_cast<ReportNotAdaptMobileViewController *>(nav->topViewController()), nullptr);
}

} // namespace
