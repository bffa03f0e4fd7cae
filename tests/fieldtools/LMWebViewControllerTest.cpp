// The in-app web page against pages served on loopback: the page bar rule, the load look, the
// page bridge (titles, acknowledgement, the region reply) and its host check, the order list.
#include "core/AccountInfo.h"
#include "core/refdata/Region.h"
#include "fieldtools/LMWebViewController.h"
#include "onboarding/SelectCityViewController.h"
#include "onboarding/SelectCountyViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "ui/ImitateNavigationBarView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// Helpers a page uses to reach the bridge and to leave traces the test reads back.
const char *const PageScript = R"(
<script>
window.acks = []; window.received = null; window.bridgeSeen = false;
function withBridge(fn) {
  if (window.MiravoBridge) { fn(window.MiravoBridge); return; }
  document.addEventListener('MiravoBridgeReady', function () { fn(window.MiravoBridge); });
}
withBridge(function (b) {
  window.bridgeSeen = true;
  b.registerHandler('openAddressHandler', function (data, reply) { window.received = data; reply('thanks'); });
});
function say(msg) { withBridge(function (b) { b.send(msg, function (r) { window.acks.push(r); }); }); }
</script>)";

Reply htmlPage(const QString &title, const QString &body = {})
{
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body>%2%3</body></html>")
                             .arg(title, body, QString::fromLatin1(PageScript));
    return Reply::raw(html.toUtf8(), QStringLiteral("text/html;charset=utf-8"));
}

// Returns the bundle folder the test reads region data from: a non-empty MIRAVO_BUNDLE variable
// wins; otherwise it is the "bundle" folder beside the binary's folder, made absolute. For
// example, a binary in /build/bin gives /build/bundle.
QString buildBundle()
{
    const QString env = qEnvironmentVariable("MIRAVO_BUNDLE");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bundle")).absolutePath();
}

// Each test gets a fresh loopback server with a start page and an inner page, and a window whose
// root stack hides its bar. The start page links to inner.html by a relative address, so a click
// on that link resolves against the start page's own address.
class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server becomes the business server before any page opens, so requests the screen
        // makes on its own reach it too.
        server.useAsBusinessServer();
        server.on(QStringLiteral("/Corvella-Miravo/3g/start.html"),
                  htmlPage(QStringLiteral("start"), QStringLiteral("<a id=\"inner\" href=\"inner.html\">inner</a>")));
        server.on(QStringLiteral("/Corvella-Miravo/3g/inner.html"), htmlPage(QStringLiteral("inner")));
        window = std::make_unique<kit::Window>();
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);   // as on the app's main stack: every screen draws its own bar
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Overrides set by the BridgeHosts cases (base address and bridge hosts) are cleared, so
        // they never carry over into the next test.
        kit::Config::clearOverrides();
        // The window goes first and deferred deletions are flushed right after, so screens
        // scheduled with deleteLater are gone before the next test builds its own server and
        // window.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The address and title are set before push, because push loads the view and that starts the
    // load. With setTitle false the page gets no title at all;
    // WithoutATitleTheBarIsEmptyAndHasNoRightButton relies on this.
    LMWebViewController *open(const QString &path, const QString &title, bool setTitle = true)
    {
        auto *page = new LMWebViewController;
        page->setUrl(QUrl(server.url(path)));
        if (setTitle)
            page->setTitle(title);
        push(page);
        return page;
    }

    void push(LMWebViewController *page)
    {
        // Loading the view starts the page's load: the test listens before anything can end it.
        page->view();
        // The counter is reset for each pushed page, so waitForLoad counts only this page's loads.
        // Finish and fail both count, so a load that fails still ends the wait.
        loadsEnded = 0;
        page->webview()->setOnFinish([this] { ++loadsEnded; });
        page->webview()->setOnFail([this](const kit::Error &) { ++loadsEnded; });
        nav->pushViewController(page, false);
        kit::TestSurface::settle();
    }

    // Waits until `count` loads of the page have ended (finished or failed).
    bool waitForLoad(LMWebViewController *page, int count = 1, int ms = 20000)
    {
        // Both conditions must hold: the count is reached and the web view has stopped loading.
        // The second check keeps a wait for load 2 from returning while that load is still
        // running.
        return test::waitUntil([&] { return loadsEnded >= count && !page->webview()->isLoading(); }, ms);
    }

    // Runs script in the page and waits for its value.
    static QVariant js(LMWebViewController *page, const QString &script)
    {
        // Runs the script and polls for its callback for up to 10 s. If no value comes back, the
        // result is an invalid QVariant, which reads as false through toBool.
        bool done = false;
        QVariant value;
        page->webview()->evaluateJavaScript(script, [&](const QVariant &v) {
            value = v;
            done = true;
        });
        test::waitUntil([&] { return done; }, 10000);
        return value;
    }

    static bool waitForJs(LMWebViewController *page, const QString &script, int ms = 10000)
    {
        // The script is evaluated again on each poll, so every check is a full round trip into the
        // page, until it is truthy or the time runs out.
        return test::waitUntil([&] { return js(page, script).toBool(); }, ms);
    }

    // Reads the label in the screen's own drawn bar, not page->title(); the title tests show the
    // two can differ.
    static QString barTitle(LMWebViewController *page) { return page->navigationBarView()->titleLabel()->text(); }

    FakeServer server;
    std::unique_ptr<kit::Window> window;
    kit::NavigationController *nav = nullptr;
    int loadsEnded = 0;
};

// --- page bar ---------------------------------------------------------------------------------

struct BarCase {
    const char *name;
    const char *title;
    const char *path;        // served page
    const char *address;     // starting address (path and query)
    // Whether the page bar is expected once the first load has ended.
    bool barAfterLoad;
};

class PageBarRule : public WebPageTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(PageBarRule, AfterTheFirstLoad)
{
    const BarCase c = GetParam();
    // The page is served at the path alone; the address actually opened may add a query to that
    // path.
    server.on(QString::fromUtf8(c.path), htmlPage(QStringLiteral("page")));
    LMWebViewController *page = open(QString::fromUtf8(c.address), QString::fromUtf8(c.title));
    ASSERT_TRUE(waitForLoad(page));
    kit::TestSurface::settle();

    EXPECT_EQ(page->isPageBarShown(), c.barAfterLoad);
    EXPECT_EQ(page->navView()->isHidden(), !c.barAfterLoad);
    const QRectF original = page->webviewOriginalFrame();
    // When the bar shows, the web view keeps its original frame. When the bar is hidden, only the
    // bottom edge moves down: a height h becomes h + PageBarHeight.
    EXPECT_EQ(page->webview()->frame(), c.barAfterLoad ? original : original.adjusted(0, 0, 0, LMWebViewController::PageBarHeight));
}

// Each case's name field names its test, e.g.
// Titles/PageBarRule.AfterTheFirstLoad/QueryShowsTheBar.
INSTANTIATE_TEST_SUITE_P(
    Titles, PageBarRule,
    ::testing::Values(
        // The starting page ends with its own last path component: no bar.
        BarCase{"StartingPage", "安全资质", "/Corvella-Miravo/3g/q.html", "/Corvella-Miravo/3g/q.html", false},
        // A query keeps the address from ending with its last component: the bar shows...
        BarCase{"QueryShowsTheBar", "产品展示", "/Corvella-Miravo/3g/p.html", "/Corvella-Miravo/3g/p.html?id=6", true},
        // ...unless the title is one of the pages that never show it once loaded.
        BarCase{"RankingHidesItOnceLoaded", "新增商户数", "/Miravo/rank/new.html", "/Miravo/rank/new.html?access_token=t&systemId=1", false},
        BarCase{"SummaryHidesItOnceLoaded", "交易汇总", "/Miravo/gather_trade/index.html", "/Miravo/gather_trade/index.html?access_token=t", false},
        BarCase{"VideosHideItOnceLoaded", "视频介绍", "/other/lumio-videos/", "/other/lumio-videos/", false}),
    [](const ::testing::TestParamInfo<BarCase> &info) { return std::string(info.param.name); });

TEST_F(WebPageTest, InnerPagesShowThePageBarAndBackHidesIt)
{
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("使用指南"));
    ASSERT_TRUE(waitForLoad(page));
    kit::TestSurface::settle();
    ASSERT_FALSE(page->isPageBarShown());
    const QRectF original = page->webviewOriginalFrame();

    // The script clicks the link and ends with true, so js gets a value back at once instead of
    // waiting out its 10 s.
    js(page, QStringLiteral("document.getElementById('inner').click(); true"));
    // The count is 2 because the counter set by push still holds the start page's load.
    ASSERT_TRUE(waitForLoad(page, 2));
    ASSERT_TRUE(page->webview()->url().path().endsWith(QLatin1String("inner.html")));
    kit::TestSurface::settle();
    EXPECT_TRUE(page->isPageBarShown());
    EXPECT_FALSE(page->navView()->isHidden());
    EXPECT_EQ(page->webview()->frame(), original);
    test::saveScreenshot(window.get(), QStringLiteral("web-page-inner"));

    // The page bar's back button goes back in the web view's history, not on the navigation stack;
    // the wait is for the start page to load again.
    ASSERT_TRUE(kit::TestSurface::tap(page->backPageButton()));
    ASSERT_TRUE(test::waitUntil([&] {
        return page->webview()->url().path().endsWith(QLatin1String("start.html")) && !page->webview()->isLoading();
    }, 10000));
    kit::TestSurface::settle();
    EXPECT_FALSE(page->isPageBarShown());
    EXPECT_EQ(page->webview()->frame(), original.adjusted(0, 0, 0, LMWebViewController::PageBarHeight));
    // After going back, the bar still carries the opener's title.
    EXPECT_EQ(barTitle(page), QStringLiteral("使用指南"));
}

TEST_F(WebPageTest, ReappearingWithTheBarHiddenKeepsTheWebViewSize)
{
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("使用指南"));
    ASSERT_TRUE(waitForLoad(page));
    kit::TestSurface::settle();
    const QRectF original = page->webviewOriginalFrame();
    ASSERT_FALSE(page->isPageBarShown());

    // Another screen comes over the page and goes again: the page is about to be shown anew.
    nav->pushViewController(new kit::ViewController, false);
    nav->popViewController(false);
    kit::TestSurface::settle();
    // Coming back into view leaves the stored original frame alone, so a hide can never grow it
    // twice.
    EXPECT_EQ(page->webviewOriginalFrame(), original);
    // Hide and show are toggled in both directions, each measured against that one stored frame.
    page->hideWebViewNavigation();
    kit::TestSurface::settle();
    EXPECT_EQ(page->webview()->frame(), original.adjusted(0, 0, 0, LMWebViewController::PageBarHeight));
    page->showWebViewNavigation();
    kit::TestSurface::settle();
    EXPECT_EQ(page->webview()->frame(), original);
}

// --- load look ----------------------------------------------------------------------------------

TEST_F(WebPageTest, SpinnerRunsWhileLoadingAndRefreshComesBack)
{
    // heldBack keeps the reply until releaseHeldReplies is called, so the spinner and refresh
    // button can be checked while the load is still running.
    server.on(QStringLiteral("/Corvella-Miravo/3g/slow.html"), htmlPage(QStringLiteral("slow")).heldBack());
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/slow.html"), QStringLiteral("安全资质"));
    ASSERT_TRUE(test::waitUntil([&] { return page->activityView()->isAnimating(); }, 15000));
    EXPECT_FALSE(page->activityView()->isHidden());
    EXPECT_TRUE(page->refreshButton()->isHidden());
    server.releaseHeldReplies();

    ASSERT_TRUE(waitForLoad(page));
    EXPECT_FALSE(page->activityView()->isAnimating());
    EXPECT_TRUE(page->activityView()->isHidden());
    EXPECT_FALSE(page->refreshButton()->isHidden());
}

TEST_F(WebPageTest, APageThatDoesNotAnswerInTimeLeavesTheRefreshButtonAndNoAlert)
{
    // 40 s scaled down to 2 s; the page never answers. (Whether the engine got to start the load
    // by then depends on the machine's load: the time-out ends it either way.)
    kit::HttpClient::setTimeoutScale(0.05);
    // This held reply is never released. The load ends through the time-out, which the fail
    // handler counts as an ended load.
    server.on(QStringLiteral("/Corvella-Miravo/3g/stuck.html"), htmlPage(QStringLiteral("stuck")).heldBack());
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/stuck.html"), QStringLiteral("安全资质"));
    ASSERT_TRUE(waitForLoad(page));
    EXPECT_FALSE(page->refreshButton()->isHidden());
    EXPECT_TRUE(page->activityView()->isHidden());
    // A timed-out load shows no alert and does not pop the page.
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(nav->topViewController(), page);
}

// --- bridge ----------------------------------------------------------------------------------------

TEST_F(WebPageTest, TitleMessagesNameThePageAndBackRestoresTheSummaryTitle)
{
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("新增商户排行榜"));
    ASSERT_TRUE(waitForLoad(page));
    // The test waits until the bridge exists before sending, so the title check below measures the
    // message and not the bridge's start-up.
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.bridgeSeen")));
    EXPECT_EQ(barTitle(page), QStringLiteral("新增商户排行榜"));

    js(page, QStringLiteral("say('本月交易'); true"));
    ASSERT_TRUE(test::waitUntil([&] { return barTitle(page) == QStringLiteral("本月交易"); }));
    // Every message is answered with the one acknowledgement.
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.acks.length == 1")));
    EXPECT_EQ(js(page, QStringLiteral("window.acks[0]")).toString(), LMWebViewController::BridgeAcknowledgement);
    // page->title() is now a fixed summary name, which differs from both the opener's title and
    // the message.
    EXPECT_EQ(page->title(), QStringLiteral("交易汇总"));

    // Going back with the page bar brings back the summary's name, whatever the opener gave.
    page->prePage();
    EXPECT_EQ(barTitle(page), QStringLiteral("交易汇总"));
}

TEST_F(WebPageTest, MessagesThatAreNotTextAreAnsweredAndIgnored)
{
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("安全资质"));
    ASSERT_TRUE(waitForLoad(page));
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.bridgeSeen")));

    // Three messages that are not text (null, a number, an object) are each acknowledged, yet none
    // of them changes a title.
    js(page, QStringLiteral("say(null); say(42); say({title: 'x'}); true"));
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.acks.length == 3")));
    // The test waits 200 ms so that a late title change would show up before the checks run.
    test::spin(200);
    EXPECT_EQ(barTitle(page), QStringLiteral("安全资质"));
    EXPECT_EQ(page->title(), QStringLiteral("安全资质"));
}

// The page's request opens the region picker over the page; the county chosen there reaches the
// page's "openAddressHandler" with its code and full name, and the picker closes.
TEST_F(WebPageTest, OpenAddressHandlerAndThePickedCounty)
{
    // The region picker reads cityData.sqlite from the bundle; the assertion stops the test early
    // if that file is missing.
    kit::Paths::setBundle(buildBundle());
    ASSERT_TRUE(QFileInfo::exists(buildBundle() + QStringLiteral("/cityData.sqlite")));
    // This path is answered with null, so any request the picker makes to it gets an answer.
    server.on(QStringLiteral("/Corvella-Miravo/translate_lat_lon"), Reply::ok(QJsonValue::Null));

    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("使用指南"));
    ASSERT_TRUE(waitForLoad(page));
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.bridgeSeen")));

    // The message text is the handler name itself. Here it opens the picker instead of renaming
    // the bar, as the checks on the title below confirm.
    js(page, QStringLiteral("say('openAddressHandler'); true"));
    ASSERT_TRUE(test::waitUntil([&] { return kit::TestSurface::presentedViewController() != nullptr; }));
    kit::TestSurface::settle();
    auto *pickerNav = qobject_cast<kit::NavigationController *>(kit::TestSurface::presentedViewController());
    ASSERT_NE(pickerNav, nullptr);
    EXPECT_TRUE(pickerNav->isNavigationBarHidden());
    auto *provinces = qobject_cast<SelectProvinceViewController *>(pickerNav->topViewController());
    ASSERT_NE(provinces, nullptr);
    EXPECT_EQ(barTitle(page), QStringLiteral("使用指南"));
    EXPECT_EQ(page->title(), QStringLiteral("使用指南"));
    // Even this message gets its single acknowledgement.
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.acks.length == 1")));

    // Province, city and county, each tapped in its list as a user does.
    auto tapNamed = [&](auto *list, const auto &sections, const QString &name) {
        for (int s = 0; s < sections.size(); ++s)
            for (int r = 0; r < sections.at(s).size(); ++r)
                if (sections.at(s).at(r).name() == name) {
                    kit::TestSurface::selectRow(list->tableView(), kit::IndexPath(s, r));
                    kit::TestSurface::settle();
                    return true;
                }
        return false;
    };
    ASSERT_TRUE(tapNamed(provinces, provinces->sectionedProvinceArray(), QStringLiteral("广东省")));
    auto *cities = qobject_cast<SelectCityViewController *>(pickerNav->topViewController());
    ASSERT_NE(cities, nullptr);
    ASSERT_TRUE(tapNamed(cities, cities->sectionedCities(), QStringLiteral("广州市")));
    auto *counties = qobject_cast<SelectCountyViewController *>(pickerNav->topViewController());
    ASSERT_NE(counties, nullptr);
    ASSERT_TRUE(tapNamed(counties, counties->sectionedCounty(), QStringLiteral("越秀区")));

    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.received !== null")));
    // The page receives the county's code and the province, city and county names joined by
    // commas.
    EXPECT_EQ(js(page, QStringLiteral("window.received.addressCode")).toString(), QStringLiteral("440104"));
    EXPECT_EQ(js(page, QStringLiteral("window.received.addressName")).toString(), QStringLiteral("广东省,广州市,越秀区"));
    // settle is called inside the poll because the picker's dismissal takes several passes of the
    // run loop.
    EXPECT_TRUE(test::waitUntil([] {
        kit::TestSurface::settle();
        return kit::TestSurface::presentedViewController() == nullptr;
    }));
    EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(WebPageTest, ARegionPickerClosedWithoutAChoiceSendsNothing)
{
    kit::Paths::setBundle(buildBundle());
    server.on(QStringLiteral("/Corvella-Miravo/translate_lat_lon"), Reply::ok(QJsonValue::Null));
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("使用指南"));
    ASSERT_TRUE(waitForLoad(page));
    ASSERT_TRUE(waitForJs(page, QStringLiteral("window.bridgeSeen")));
    js(page, QStringLiteral("say('openAddressHandler'); true"));
    ASSERT_TRUE(test::waitUntil([&] { return kit::TestSurface::presentedViewController() != nullptr; }));
    kit::TestSurface::settle();

    auto *pickerNav = qobject_cast<kit::NavigationController *>(kit::TestSurface::presentedViewController());
    ASSERT_NE(pickerNav, nullptr);
    // Presses the button labelled with the cancel text on the picker's first screen.
    ASSERT_TRUE(kit::TestSurface::tap(kit::TestSurface::findButton(pickerNav->topViewController()->view(), QStringLiteral("取消"))));
    EXPECT_TRUE(test::waitUntil([] {
        kit::TestSurface::settle();
        return kit::TestSurface::presentedViewController() == nullptr;
    }));
    test::spin(200);
    // The handler was never called, so received keeps its initial null.
    EXPECT_TRUE(js(page, QStringLiteral("window.received === null")).toBool());
    EXPECT_EQ(barTitle(page), QStringLiteral("使用指南"));
    EXPECT_EQ(page->title(), QStringLiteral("使用指南"));
}

struct HostCase {
    const char *name;
    const char *bridgeHosts;     // %1 stands for the business server's port
    const char *serverScheme;    // the business server's scheme as configured (its port is the test server's)
    const char *host;            // the host the page is loaded from
    bool fromOtherPort;          // the page comes from another server on the same host
    // Whether the page is expected to get the bridge.
    bool bridged;
};

class BridgeHosts : public WebPageTest, public ::testing::WithParamInterface<HostCase> {};

// The bridge goes to pages of a configured origin: scheme, host and port. A host alone stands for
// that host as the business server is reached; a page of that host on another port, or over
// another scheme, is another site and gets no bridge.
TEST_P(BridgeHosts, OnlyConfiguredOriginsReachTheBridge)
{
    const HostCase c = GetParam();
    // A second server on its own port; it serves only the start page and is used by the cases
    // where fromOtherPort is set.
    test::FakeServer other;
    other.on(QStringLiteral("/Corvella-Miravo/3g/start.html"),
             htmlPage(QStringLiteral("start"), QStringLiteral("<a id=\"inner\" href=\"inner.html\">inner</a>")));
    // The base address takes the case's scheme but always the test server's port. In the https
    // cases, that makes its origin differ from the plain http page.
    kit::Config::setOverride(QStringLiteral("server/baseUrl"),
                             QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(c.serverScheme)).arg(server.port()));
    // When bridgeHosts has no %1, QString::arg leaves the text as it is and Qt prints a warning.
    kit::Config::setOverride(QStringLiteral("web/bridgeHosts"), QString::fromLatin1(c.bridgeHosts).arg(server.port()));
    auto *page = new LMWebViewController;
    page->setUrl(QUrl(QStringLiteral("http://%1:%2/Corvella-Miravo/3g/start.html")
                          .arg(QLatin1String(c.host)).arg(c.fromOtherPort ? other.port() : server.port())));
    page->setTitle(QStringLiteral("安全资质"));
    push(page);
    ASSERT_TRUE(waitForLoad(page));

    if (c.bridged) {
        ASSERT_TRUE(waitForJs(page, QStringLiteral("window.bridgeSeen")));
    } else {
        // The test waits 300 ms, then checks that neither the page's flag nor the bridge object
        // ever appeared.
        test::spin(300);
        EXPECT_FALSE(js(page, QStringLiteral("window.bridgeSeen")).toBool());
        EXPECT_FALSE(js(page, QStringLiteral("typeof window.MiravoBridge !== 'undefined'")).toBool());
    }
    // say waits for the bridge through withBridge. On a page without the bridge it never sends, so
    // the title stays as it was.
    js(page, QStringLiteral("say('来自页面的标题'); true"));
    test::spin(300);
    if (c.bridged)
        ASSERT_TRUE(test::waitUntil([&] { return barTitle(page) == QStringLiteral("来自页面的标题"); }));
    else
        EXPECT_EQ(barTitle(page), QStringLiteral("安全资质"));
}

// The first two cases get the bridge. OtherHostConfigured expects none even though both names loop
// back, so the check goes by host name, not by address. PlainPageOfAnHttpsServer shows that a bare
// host takes its scheme from the base address.
INSTANTIATE_TEST_SUITE_P(
    Hosts, BridgeHosts,
    ::testing::Values(HostCase{"Configured", "127.0.0.1", "http", "127.0.0.1", false, true},
                      HostCase{"ConfiguredOrigin", "http://127.0.0.1:%1", "http", "127.0.0.1", false, true},
                      HostCase{"OtherHostConfigured", "localhost", "http", "127.0.0.1", false, false},
                      HostCase{"PageFromAnotherHost", "127.0.0.1", "http", "localhost", false, false},
                      HostCase{"PageFromAnotherPort", "127.0.0.1", "http", "127.0.0.1", true, false},
                      HostCase{"OriginOfAnotherPort", "http://127.0.0.1:%1", "http", "127.0.0.1", true, false},
                      HostCase{"PlainPageOfAnHttpsServer", "127.0.0.1", "https", "127.0.0.1", false, false},
                      HostCase{"PlainPageOfAnHttpsOrigin", "https://127.0.0.1:%1", "http", "127.0.0.1", false, false}),
    [](const ::testing::TestParamInfo<HostCase> &info) { return std::string(info.param.name); });

// --- top bar and the order list ---------------------------------------------------------------------

TEST_F(WebPageTest, OrderPageListsTheMembersOrders)
{
    // The token contains +, & and =, so the check shows it reaches the order request's tikct value
    // in a form that reads back unchanged.
    AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("MRV1001+a&b=c"));
    server.on(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList"), htmlPage(QStringLiteral("mall")));
    server.on(QStringLiteral("/Corvella-Miravo/mall/findOrderList"), htmlPage(QStringLiteral("orders")));
    // The opening address carries tikct=x; the order request must carry the account token instead.
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList?tikct=x"), QStringLiteral("订购Lumio"));
    ASSERT_TRUE(waitForLoad(page));

    kit::Button *orders = page->navigationBarView()->rightButton();
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->currentTitle(), QStringLiteral("我的订单"));
    ASSERT_TRUE(kit::TestSurface::tap(orders));
    // The test waits for exactly one request to the order list.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/mall/findOrderList")) == 1; }, 15000));
    EXPECT_EQ(server.last(QStringLiteral("/Corvella-Miravo/mall/findOrderList")).queryValue(QStringLiteral("tikct")),
              QStringLiteral("MRV1001+a&b=c"));
    ASSERT_TRUE(test::waitUntil([&] { return page->webview()->pageTitle() == QStringLiteral("orders"); }, 15000));
}

TEST_F(WebPageTest, WithoutATitleTheBarIsEmptyAndHasNoRightButton)
{
    LMWebViewController *page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QString(), false);
    EXPECT_EQ(barTitle(page), QString());
    kit::Button *right = page->navigationBarView()->rightButton();
    // Either no right button or a hidden one is accepted.
    EXPECT_TRUE(right == nullptr || right->isHidden());
    ASSERT_TRUE(waitForLoad(page));
    // The page is fetched exactly once, even without a title.
    EXPECT_EQ(server.count(QStringLiteral("/Corvella-Miravo/3g/start.html")), 1);
}

TEST_F(WebPageTest, BackButtonPopsThePage)
{
    // A QPointer lets the test see that the page is deleted after the pop.
    QPointer<LMWebViewController> page = open(QStringLiteral("/Corvella-Miravo/3g/start.html"), QStringLiteral("安全资质"));
    ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->leftButton()));
    kit::TestSurface::settle();
    // Only the root screen is left on the stack.
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return page.isNull(); }));
}

} // namespace
