// The about page: the version check's outcomes as the user sees them, what it sends, that it
// remembers nothing, its hotline alert, and its behaviour when it goes away or reappears.
#include "AppFixture.h"
#include "app/AboutViewController.h"
#include "app/AppDelegate.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// The fake server answers the version check on this path; count and last are looked up by it.
const QString CheckPath = QStringLiteral("/Corvella-Miravo/check_client_version");

// A success reply whose status chooses the outcome. The version and content become the alert's
// title and message, and fileUrl is the address an update button opens.
Reply versionReply(int status, const QString &fileUrl = QStringLiteral("https://download.example/miravo.ipa"))
{
    return Reply::ok(QJsonObject{{QStringLiteral("status"), status},
                                 {QStringLiteral("lastestVersion"), QStringLiteral("V2.0.0")},
                                 {QStringLiteral("content"), QStringLiteral("修复若干问题")},
                                 {QStringLiteral("fileURL"), fileUrl}});
}

// The about page pushed on the home stack of the launched app, after a login.
class AboutPageTest : public apptest::AppFixture {
protected:
    // Launch and login send requests of their own, including a version check, so they are cleared.
    // That lets count(CheckPath) == 1 mean the tap alone. A time factor of 1.0 keeps tips and
    // timers at their normal length.
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        loginAs();
        kit::TimeScale::setFactor(1.0);
        server.clearRequests();
        nav = home()->navigationController();
        about = new AboutViewController;
        // Pushed without animation, then settled, so the buttons are laid out before a tap.
        nav->pushViewController(about, false);
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        // Overrides set by single tests are dropped before the fixture's own teardown.
        kit::Config::clearOverrides();
        AppFixture::TearDown();
    }

    // Taps "检查新版本" and waits for the reply to be handled (the busy tip gone).
    void check()
    {
        ASSERT_TRUE(kit::TestSurface::tap(about->upgradeBtn()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(CheckPath) == 1; }));
        // The 10 s allowance covers the timed-out case, where the reply is held back and only the
        // shortened client time-out ends the request.
        ASSERT_TRUE(test::waitUntil([&] { return about->runningRequest() == nullptr; }, 10000));
        // The busy tip goes a moment after the reply.
        ASSERT_TRUE(test::waitUntil([&] { return hudText() != QStringLiteral("检测中..."); }));
        // Lets an alert raised by the reply finish appearing before the test reads it.
        kit::TestSurface::settle();
    }

    kit::NavigationController *nav = nullptr;
    // A QPointer, so a test can see the page deleted after it is popped.
    QPointer<AboutViewController> about;
};

TEST_F(AboutPageTest, ShowsTheInstalledVersion)
{
    // The label is a fixed prefix followed by the installed short version string.
    EXPECT_EQ(about->currentVersionLabel()->text(), QStringLiteral("MiravoiPhone版：V") + kit::DeviceInfo::shortVersionString());
    EXPECT_EQ(about->navigationBarView()->titleLabel()->text(), QStringLiteral("关于软件"));
    test::saveScreenshot(app()->window(), QStringLiteral("about"));
}

struct OutcomeCase {
    const char *name;
    Reply reply;
    // An empty title means the case expects no alert at all.
    QString alertTitle;      // empty: no alert
    QString alertMessage;
    QStringList buttons;
    // Compared with hudText() after check(); an empty string means no tip is left showing.
    QString tip;             // the tip shown instead, if any
};

class VersionOutcome : public AboutPageTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(VersionOutcome, IsReportedToTheUser)
{
    const OutcomeCase &c = GetParam();
    server.on(CheckPath, c.reply);
    // The timeout case is recognised by its expected tip. Its reply is held back, so only the
    // client's time-out, scaled from 20 s to 0.4 s, can end it.
    if (c.tip == QStringLiteral("网络连接超时,请稍后重试!"))
        kit::HttpClient::setTimeoutScale(0.02);   // 20 s become 0.4 s
    check();

    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    if (c.alertTitle.isEmpty()) {
        // The stray alert's title is printed, to show which alert came up.
        EXPECT_EQ(alert, nullptr) << (alert ? alert->title().toStdString() : "");
    } else {
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), c.alertTitle);
        EXPECT_EQ(alert->message(), c.alertMessage);
        EXPECT_EQ(kit::TestSurface::alertButtonTitles(), c.buttons);
    }
    EXPECT_EQ(hudText(), c.tip);
    // The page never remembers an upgrade.
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    // These keys must stay absent after every outcome, the required update included.
    EXPECT_FALSE(defaults.contains(QStringLiteral("kstatus")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("kversions")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("kcontent")));
}

// The single tip shared by every reply the page cannot use.
const QString Failed = QStringLiteral("网络连接异常,请稍后重试!");

// An empty object counts as status 0. Status 3 gives neither alert nor tip. A refusal shows its
// message, and its code after a fixed prefix. An expired session, JSON without the envelope, HTML,
// and truncated JSON all end in the same failure tip.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionOutcome,
    ::testing::Values(
        OutcomeCase{"UpToDate", versionReply(0), QStringLiteral("您使用的版本为最新版本"), QString(), {QStringLiteral("确定")}, {}},
        OutcomeCase{"MissingStatusCountsAsUpToDate", Reply::ok(QJsonObject{}), QStringLiteral("您使用的版本为最新版本"), QString(),
                    {QStringLiteral("确定")}, {}},
        OutcomeCase{"Optional", versionReply(1), QStringLiteral("V2.0.0"), QStringLiteral("修复若干问题"),
                    {QStringLiteral("取消"), QStringLiteral("立即更新")}, {}},
        OutcomeCase{"Required", versionReply(2), QStringLiteral("V2.0.0"), QStringLiteral("修复若干问题"),
                    {QStringLiteral("立即更新")}, {}},
        OutcomeCase{"UnknownStatus", versionReply(3), {}, {}, {}, {}},
        OutcomeCase{"Refusal", Reply::refusal(QStringLiteral("版本信息获取失败"), QStringLiteral("2001")),
                    QStringLiteral("版本信息获取失败"), QStringLiteral("错误编码：2001"), {QStringLiteral("确定")}, {}},
        OutcomeCase{"SessionExpired", Reply::sessionExpired(), {}, {}, {}, Failed},
        OutcomeCase{"Short", Reply::raw("{\"a\":1}", QStringLiteral("application/json")), {}, {}, {}, Failed},
        OutcomeCase{"NotJson", Reply::raw("<html>502 Bad Gateway</html>", QStringLiteral("text/html")), {}, {}, {}, Failed},
        OutcomeCase{"Malformed", Reply::raw("{\"returnCode\":0,\"result\":{\"status\":1", QStringLiteral("application/json")),
                    {}, {}, {}, Failed},
        OutcomeCase{"TimedOut", versionReply(1).heldBack(), {}, {}, {}, QStringLiteral("网络连接超时,请稍后重试!")}),
    [](const ::testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

TEST_F(AboutPageTest, SendsTheCheckAsGetWithTheClientFields)
{
    // With the model overridden, clientOsVersion follows the family rule tested below: "iPad Air"
    // gives "iPad-" plus the system version. clientOs stays "iphone" whatever the model.
    kit::Config::setOverride(QStringLiteral("device/model"), QStringLiteral("iPad Air"));
    server.on(CheckPath, versionReply(0));
    check();
    const test::RecordedRequest req = server.last(CheckPath);
    EXPECT_EQ(req.method, QStringLiteral("GET"));
    EXPECT_EQ(req.queryValue(QStringLiteral("clientOs")), QStringLiteral("iphone"));
    EXPECT_EQ(req.queryValue(QStringLiteral("clientOsVersion")), QStringLiteral("iPad-") + kit::DeviceInfo::systemVersion());
    EXPECT_EQ(req.queryValue(QStringLiteral("clientVersion")), kit::DeviceInfo::shortVersionString());
    // The check is sent without the session's access token.
    EXPECT_FALSE(req.hasField(QStringLiteral("access_token")));
}

// A plain TEST with no fixture: the static function depends only on the model override and the
// system version.
TEST(AboutClientOsVersion, FamilyWordOfTheModel)
{
    struct Case {
        const char *model;
        const char *family;
    } cases[] = {{"iPod touch", "iPod"}, {"iPad mini", "iPad"}, {"iPhone 5s", "iPhone"}, {"ThinkPad X1", nullptr}};
    for (const Case &c : cases) {
        kit::Config::setOverride(QStringLiteral("device/model"), QString::fromLatin1(c.model));
        const QString expected = c.family ? QString::fromLatin1(c.family) + QLatin1Char('-') + kit::DeviceInfo::systemVersion()
                                          : QString();
        EXPECT_EQ(AboutViewController::clientOsVersion(), expected) << c.model;
    }
    // There is no TearDown here, so the override is cleared by hand.
    kit::Config::clearOverrides();
}

struct UpdateButtonCase {
    const char *name;
    int status;
    const char *button;
    bool opens;
};

class UpdateButtons : public AboutPageTest, public ::testing::WithParamInterface<UpdateButtonCase> {};

TEST_P(UpdateButtons, OnlyUpdateOpensTheDownloadAddress)
{
    const UpdateButtonCase c = GetParam();
    // A distinct address, so both the opened URL and urlAtAppStore can be traced to this reply.
    server.on(CheckPath, versionReply(c.status, QStringLiteral("https://download.example/miravo-2.ipa")));
    check();
    ASSERT_NE(kit::TestSurface::visibleAlert(), nullptr);
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QString::fromUtf8(c.button)));
    kit::TestSurface::settle();
    // After either button the alert is gone, even for a required update.
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);   // the page never holds the user
    const QList<QUrl> opened = kit::UrlOpener::openedUrls();
    if (c.opens)
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://download.example/miravo-2.ipa"))});
    else
        EXPECT_TRUE(opened.isEmpty());
    // The address is stored from the reply whether or not it was opened.
    EXPECT_EQ(about->urlAtAppStore(), QStringLiteral("https://download.example/miravo-2.ipa"));
}

// A required update offers only the update button, so it has no cancel case.
INSTANTIATE_TEST_SUITE_P(Alerts, UpdateButtons,
                         ::testing::Values(UpdateButtonCase{"RequiredUpdate", 2, "立即更新", true},
                                           UpdateButtonCase{"OptionalUpdate", 1, "立即更新", true},
                                           UpdateButtonCase{"OptionalCancel", 1, "取消", false}),
                         [](const ::testing::TestParamInfo<UpdateButtonCase> &info) { return std::string(info.param.name); });

// The download address comes from the server: only a web address with a host leaves the app.
struct DownloadAddressCase {
    const char *name;
    const char *fileURL;
    bool opens;
};

class DownloadAddresses : public AboutPageTest, public ::testing::WithParamInterface<DownloadAddressCase> {};

TEST_P(DownloadAddresses, OnlyWebAddressesAreOpened)
{
    const DownloadAddressCase c = GetParam();
    // Status 2 is used so the only button is the update, and its tap is the only thing that could
    // open the address.
    server.on(CheckPath, versionReply(2, QString::fromLatin1(c.fileURL)));
    check();
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("立即更新")));
    const QList<QUrl> opened = kit::UrlOpener::openedUrls();
    if (c.opens)
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(c.fileURL))});
    else
        EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
}

// Only http and https addresses with a host are opened. Empty, other schemes, a missing host, a
// relative path and a port above 65535 open nothing.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DownloadAddresses,
    ::testing::Values(DownloadAddressCase{"Https", "https://d.example.com/miravo.ipa", true},
                      DownloadAddressCase{"Http", "http://d.example.com/get?app=miravo", true},
                      DownloadAddressCase{"Empty", "", false},
                      DownloadAddressCase{"Telephone", "tel:10086", false},
                      DownloadAddressCase{"Message", "sms:10086", false},
                      DownloadAddressCase{"Script", "javascript:alert(1)", false},
                      DownloadAddressCase{"LocalFile", "file:///etc/passwd", false},
                      DownloadAddressCase{"NoHost", "https:///miravo.ipa", false},
                      DownloadAddressCase{"Relative", "download/miravo.ipa", false},
                      DownloadAddressCase{"Malformed", "https://d.example.com:99999/x", false}),
    [](const ::testing::TestParamInfo<DownloadAddressCase> &info) { return std::string(info.param.name); });

TEST_F(AboutPageTest, APageThatGoesAwayWhileCheckingIsNotTouchedByItsReply)
{
    // Held back, so the request is still pending when the page is popped.
    server.on(CheckPath, versionReply(1).heldBack());
    ASSERT_TRUE(kit::TestSurface::tap(about->upgradeBtn()));
    EXPECT_EQ(hudText(), QStringLiteral("检测中..."));
    nav->popViewController(false);
    // The pop deletes the page, which the QPointer reports as null.
    ASSERT_TRUE(test::waitUntil([&] { return about.isNull(); }));
    // The busy tip goes with the page (it fades on its own time, which a loaded machine stretches).
    const kit::ProgressHUD *tip = kit::TestSurface::visibleHUD();
    EXPECT_TRUE(!tip || tip->isPassing());
    // The reply is released only after the page is gone.
    server.releaseHeldReplies();
    // Gives the late reply 300 ms to arrive and be handled. It must raise no alert and leave no
    // tip behind.
    test::spin(300);
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }));
}

// The tall layout moves the version block 35 points down, once, however often the page reappears.
TEST(AboutLayout, TheVersionBlockMovesDownOnceOnATallScreen)
{
    // Builds its own window and stack, with no fixture. A page shown with appearances n is made to
    // reappear n - 1 times: a plain controller is pushed and popped over it each time.
    auto versionBlockY = [](int screenHeight, int appearances) {
        // The page reads its screen height from this override.
        kit::Config::setOverride(QStringLiteral("screen/height"), screenHeight);
        kit::Window window;
        auto *nav = new kit::NavigationController(new kit::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto *page = new AboutViewController;
        nav->pushViewController(page, false);
        for (int i = 1; i < appearances; ++i) {
            nav->pushViewController(new kit::ViewController, false);
            nav->popViewController(false);
        }
        kit::TestSurface::settle();
        // Read before the overrides are cleared, since the lambda runs three times with different
        // heights.
        const qreal y = page->mainInfoView()->y();
        kit::Config::clearOverrides();
        return y;
    };
    // The 480-point screen seen three times is the baseline. A 568-point screen seen once and seen
    // four times must both sit exactly one offset lower, so the move happens once.
    const qreal shortY = versionBlockY(480, 3);
    EXPECT_EQ(versionBlockY(568, 1), shortY + AboutViewController::TallScreenOffset);
    EXPECT_EQ(versionBlockY(568, 4), shortY + AboutViewController::TallScreenOffset);
}

TEST_F(AboutPageTest, HotlineAsksBeforeCalling)
{
    // The hotline comes from config. The alert shows the number as its message, with no title.
    kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral("4008123123"));
    ASSERT_TRUE(kit::TestSurface::tap(about->serviceLineBtn()));
    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("4008123123"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("呼叫")}));
    // Cancel opens nothing. The second tap, on call, opens a tel: URL built from the same number.
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("取消")));
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());

    ASSERT_TRUE(kit::TestSurface::tap(about->serviceLineBtn()));
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("呼叫")));
    EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{QUrl(QStringLiteral("tel:4008123123"))});
}

TEST_F(AboutPageTest, WithoutAHotlineTheButtonSaysNoneIsSet)
{
    // A number of blank spaces counts as no number set.
    kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral("  "));
    ASSERT_TRUE(kit::TestSurface::tap(about->serviceLineBtn()));
    ASSERT_NE(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(kit::TestSurface::visibleAlert()->title(), QStringLiteral("未设置客服电话号码"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
}

// Where the system cannot dial (no telephone scheme, or the desktop answers no), the number is
// shown to be copied rather than nothing happening.
TEST_F(AboutPageTest, AHotlineTheSystemCannotDialIsShownToBeCopied)
{
    kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral("4008123123"));
    // The allowed schemes leave out tel. The alert then offers OK and copy instead of call.
    kit::Config::setOverride(QStringLiteral("urlOpener/schemes"), QStringLiteral("http,https"));
    ASSERT_TRUE(kit::TestSurface::tap(about->serviceLineBtn()));
    ASSERT_NE(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(kit::TestSurface::visibleAlert()->message(), QStringLiteral("4008123123"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("确定"), QStringLiteral("复制")}));
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));

    // Now tel is allowed, but the system refuses to open it. Tapping call then brings up the copy
    // alert, which can arrive after the refusal, hence the wait.
    kit::Config::setOverride(QStringLiteral("urlOpener/schemes"), QStringLiteral("tel"));
    kit::UrlOpener::setSystemAnswerForTests([](const QUrl &) { return false; });
    ASSERT_TRUE(kit::TestSurface::tap(about->serviceLineBtn()));
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("呼叫")));
    ASSERT_TRUE(test::waitUntil([] {
        return kit::TestSurface::visibleAlert() && kit::TestSurface::visibleAlert()->message() == QStringLiteral("4008123123")
            && kit::TestSurface::alertButtonTitles().contains(QStringLiteral("复制"));
    }));
}

} // namespace
