// The home dashboard: tile events and gates, the audit notices, the badges and the web pages.
#include "AppFixture.h"
#include "core/AccountInfo.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/LumioTabloidList.h"
#include "fieldtools/maps/MapsViewController.h"
#include "fieldtools/messages/lumioTabloidVC.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "platform/Vendor.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestSurface.h"
#include "portfolio/MyMerchantsViewController.h"
#include "support/Harness.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/Shell.h"

#include <QFile>
#include <QUrlQuery>

using apptest::AppFixture;
using apptest::loginResult;
using kit::TestSurface;

namespace {
// Path of the real-name request on the fake server. The tests compare `server.count` of it before
// and after an action to tell whether that action sent a new refresh, and `server.on` with it sets
// the statuses the refresh returns.
const QString RealNamePath = QStringLiteral("/Corvella-Miravo/real_name_auth_info");
} // namespace

// The home after a login, and the screens it pushes onto its stack.
class HomeTest : public AppFixture {
protected:
    // Brings the suite to a logged-in home with an empty `opened()` list. The default argument is
    // `loginResult()`. Tests that need other login statuses pass their own result, as
    // `loggedIn(loginResult("0", "2"))` does.
    void loggedIn(const QJsonObject &result = loginResult())
    {
        // Stored ahead of `launch()` and `loginAs()`, the two steps that carry out the login.
        loginReply = result;
        launch();
        loginAs();
        // The session's first calls have reached the server.
        EXPECT_TRUE(test::waitUntil([&] {
            // Both counts must be exactly 1. A second real-name or message-list request during the
            // login makes the wait return false and fails the expectation, though the test goes
            // on.
            return server.count(RealNamePath) == 1 && server.count(QStringLiteral("/Corvella-Miravo/message_list")) == 1;
        }));
        // The notices of the login are not what these tests look at.
        kit::AlertView *alert = TestSurface::visibleAlert();
        // Only an alert that is showing is answered, and always with its cancel button index. A
        // login with no notice skips this.
        if (alert)
            TestSurface::tapAlertButton(alert->cancelButtonIndex());
        // Without this, screens pushed while logging in would appear in `opened()`.
        clearOpened();
    }
    // Forgets the screens opened so far.
    void clearOpened() { stackBase = int(home()->navigationController()->viewControllers().size()); }
    // The classes of the screens pushed onto the home's stack since the last clear.
    QStringList opened() const
    {
        // Walks the navigation stack from `stackBase` to the top, so the home and anything below
        // the last clear are left out.
        QStringList out;
        const QList<kit::ViewController *> stack = home()->navigationController()->viewControllers();
        for (int i = stackBase; i < stack.size(); ++i)
            out << QString::fromLatin1(stack.at(i)->metaObject()->className());
        return out;
    }
    // Starts at 1 so that, before any clear, the root of the stack (the home) is not reported as
    // opened.
    int stackBase = 1;
    // Returns an empty string when no event has been recorded yet, so an expected event compares
    // unequal instead of reading past an empty list.
    QString lastEvent() const
    {
        const QStringList events = kit::Analytics::events();
        return events.isEmpty() ? QString() : events.last();
    }
};

// Tiles without a gate: each sends its event first, then opens its screen.
struct TileCase {
    // Used as the gtest case name, so each value must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Pointer to the home's const getter for the tile, called on the live home as
    // `(home()->*c.tile)()`.
    kit::Button *(MainHomeViewController::*tile)() const;
    const char *event;    // null: no event
    // Expected Qt class name of the single screen pushed.
    const char *screen;
};

// Each `TileCase` becomes its own test on a fresh logged-in home.
class HomeTileTest : public HomeTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(HomeTileTest, SendsItsEventAndOpensItsScreen)
{
    const TileCase c = GetParam();
    loggedIn();
    // Counted before the tap for the rows whose event is null. There the event list must not grow
    // at all.
    const int eventsBefore = int(kit::Analytics::events().size());
    // `ASSERT` stops the case when the tap is refused, for example on a hidden or disabled tile,
    // so the later checks never run against a stale stack.
    ASSERT_TRUE(TestSurface::tap((home()->*c.tile)()));
    // With an event, only the newest one is compared, so events sent before the tap do not matter.
    if (c.event)
        EXPECT_EQ(lastEvent(), QString::fromLatin1(c.event));
    else
        EXPECT_EQ(int(kit::Analytics::events().size()), eventsBefore);
    // Exactly one push. A tile that pushed two screens or none fails here.
    EXPECT_EQ(opened(), QStringList{QString::fromLatin1(c.screen)});
    // Opening a tile must not bring up the login screen.
    EXPECT_EQ(loginScreen(), nullptr);
}

// Several tiles open `LMWebViewController`. Which page each one loads is checked through the page
// builders in `WebPagesOfTheTiles`. "OrderLumio" is the only row without an event.
INSTANTIATE_TEST_SUITE_P(
    Tiles, HomeTileTest,
    ::testing::Values(
        TileCase{"Prospects", &MainHomeViewController::myBusinessOpportunitiesButton, "myBusinessOpportunitiesBtnClick", "MyBusinessMainViewController"},
        TileCase{"Messages", &MainHomeViewController::messageCenterButton, "messageCenterBtnClick", "LMMessageListViewController"},
        TileCase{"Bulletins", &MainHomeViewController::lumioTabloidBtn, "lumioTabloidBtnClick", "lumioTabloidVC"},
        TileCase{"Qualification", &MainHomeViewController::safetyQualificationButton, "safetyQualificationBtnClick", "LMWebViewController"},
        TileCase{"Guide", &MainHomeViewController::questionButton, "questionBtnClick", "LMWebViewController"},
        TileCase{"Products", &MainHomeViewController::productShowButton, "productShowBtnClick", "LMWebViewController"},
        TileCase{"Videos", &MainHomeViewController::videoButton, "videoBtnClick", "LMWebViewController"},
        TileCase{"OrderLumio", &MainHomeViewController::orderLumioBtn, nullptr, "LMWebViewController"},
        TileCase{"About", &MainHomeViewController::aboutButton, "aboutBtnClick", "AboutViewController"},
        TileCase{"Phones", &MainHomeViewController::adaptMobileButton, "AdaptMobileBtnClick", "AdaptMobileViewController"},
        TileCase{"Follow", &MainHomeViewController::attentionButton, "twoWeiBtnClick", "TwoWeiViewController"},
        TileCase{"SignInMap", &MainHomeViewController::mapsBtn, "mapsBtnClick", "MapsViewController"},
        TileCase{"Rankings", &MainHomeViewController::rankinglistButton, "rankinglistBtnClick", "performanceRankingVC"},
        TileCase{"Feedback", &MainHomeViewController::feedbackButton, "feedbackBtnClick", "kit::FeedbackViewController"}),
    [](const ::testing::TestParamInfo<TileCase> &info) { return std::string(info.param.name); });

// A tile reads as the bar of the screen it opens, so that the user finds the screen under the name
// they tapped: its name, and the name its pictures (shown once loaded) draw under the symbol.
TEST_F(HomeTest, BulletinsTileNamesTheScreenItOpens)
{
    loggedIn();
    kit::Button *tile = home()->lumioTabloidBtn();
    ASSERT_TRUE(TestSurface::tap(tile));
    ASSERT_EQ(opened(), QStringList{QStringLiteral("lumioTabloidVC")});
    // `dynamic_cast` makes the test fail on a wrong top screen rather than read the bar of some
    // other controller.
    auto *screen = dynamic_cast<lumioTabloidVC *>(home()->navigationController()->topViewController());
    ASSERT_NE(screen, nullptr);
    const QString title = screen->navigationBar()->titleLabel()->text();
    // The bar's title is fixed, and the tile's object name must be that same text.
    EXPECT_EQ(title, QStringLiteral("Lumio小报"));
    EXPECT_EQ(tile->objectName(), title);
    // The normal and the pressed picture of the tile are both checked.
    for (const QString &picture : {QStringLiteral("LumioTabloid"), QStringLiteral("LumioTabloid_press")}) {
        // Pictures are read from the bundle as `images/<name>.svg`, for example
        // `images/LumioTabloid_press.svg`.
        QFile svg(kit::Paths::bundleFile(QStringLiteral("images/%1.svg").arg(picture)));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << picture.toStdString();
        // The SVG must hold a text element whose whole content is the title, for example
        // ">Lumio小报</text>". A title split over two elements fails this.
        EXPECT_TRUE(QString::fromUtf8(svg.readAll()).contains(QStringLiteral(">%1</text>").arg(title))) << picture.toStdString();
    }
}

TEST_F(HomeTest, MyInformationIsTheBarsRightButton)
{
    // Same argument order as in `HomeNoticeTest`: the second value, "2", is the authStatus.
    loggedIn(loginResult(QStringLiteral("0"), QStringLiteral("2")));
    ImitateNavigationBarView *bar = home()->navigationBarView();
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Miravo"));
    // The home bar has no left button at all, not just a hidden one.
    EXPECT_EQ(bar->leftButton(), nullptr);
    ASSERT_TRUE(TestSurface::tap(bar->rightButton()));
    EXPECT_EQ(lastEvent(), QStringLiteral("MyHomeClick"));
    // The same screen that "去认证" opens from the data-not-approved alert.
    EXPECT_EQ(opened(), QStringList{QStringLiteral("DeviceAuthorizedViewController")});
}

// The two gated tiles after the real-name refresh, by the refreshed statuses. The opening tile
// pushes the wizard start or, for data to be redone, the certification intro; the list tile pushes
// the merchant list.
struct GatePair {
    const char *userStatus;
    const char *authStatus;
    // Outcome of `speedOpenButton`, as returned by `outcomeOf`.
    const char *openingA;   // the screen opened or "disabled"
    // Outcome of `myMerchantsButton`. "1004" stands for the alert tagged
    // `MainHomeAlertDataNotApproved`.
    const char *listB;      // the screen opened, "disabled" or "1004"
};

// Each `GatePair` runs both gated tiles, one after the other, against the same refresh reply.
class HomeGateTest : public HomeTest, public ::testing::WithParamInterface<GatePair> {
protected:
    // Runs a gated tile and returns its outcome: the screens it opened, or "disabled" / "1004" for
    // the alerts ("passes" when it neither opened a screen nor stopped).
    QString outcomeOf(kit::Button *tile)
    {
        // Cleared per tile, so the second tile's outcome does not include what the first one
        // pushed.
        clearOpened();
        // The wait below needs the count to rise above this value, which proves that this tap sent
        // its own refresh.
        const int before = server.count(RealNamePath);
        EXPECT_TRUE(TestSurface::tap(tile));
        // Read right after the tap: the busy tip must already show before the reply has come back.
        EXPECT_EQ(hudText(), QStringLiteral("数据加载中..."));
        // The gate runs with the refresh's reply, right after the busy tip is let go.
        EXPECT_TRUE(test::waitUntil([&] { return server.count(RealNamePath) > before && !AppDelegate::sharedAppDelegate()->internal(); }));
        if (kit::AlertView *alert = TestSurface::visibleAlert()) {
            // Only the data-not-approved tag maps to "1004". Any other alert is treated as
            // "disabled" and then has to match the disabled alert's title, message and tag
            // exactly.
            const QString result = alert->tag() == MainHomeAlertDataNotApproved ? QStringLiteral("1004") : QStringLiteral("disabled");
            if (result == QLatin1String("disabled")) {
                EXPECT_EQ(alert->title(), QStringLiteral("温馨提示"));
                EXPECT_EQ(alert->message(), QStringLiteral("您的账号已被禁用！"));
                EXPECT_EQ(alert->tag(), MainHomeAlertAccountDisabled);
            }
            // The alert is left on screen. The caller dismisses it or acts on it.
            return result;
        }
        const QStringList screens = opened();
        // Several pushes are joined with commas, for example "A,B". The table never expects
        // "passes", so a tile that silently does nothing fails.
        return screens.isEmpty() ? QStringLiteral("passes") : screens.join(QLatin1Char(','));
    }
};

TEST_P(HomeGateTest, OpensOrStops)
{
    const GatePair c = GetParam();
    loggedIn();
    // The refresh brings the statuses the gates read.
    server.on(RealNamePath, test::Reply::ok(QJsonObject{{QStringLiteral("userStatus"), QString::fromLatin1(c.userStatus)},
                                                         {QStringLiteral("auditStatus"), QString::fromLatin1(c.authStatus)}}));
    EXPECT_EQ(outcomeOf(home()->speedOpenButton()), QString::fromLatin1(c.openingA));
    EXPECT_EQ(lastEvent(), QStringLiteral("speedOpenBtnClick"));
    // Button 0 answers the alert left by `outcomeOf`. For the disabled alert this leads to the
    // login screen, which is waited for below.
    if (TestSurface::visibleAlert())
        TestSurface::tapAlertButton(0);
    // Back to the home from a screen the tile opened.
    home()->navigationController()->popToRootViewController(false);
    TestSurface::settle();
    // A disabled account is sent back to the login screen from its alert.
    if (QString::fromLatin1(c.openingA) == QLatin1String("disabled")) {
        ASSERT_TRUE(test::waitUntil([&] { return loginScreen() != nullptr; }));
        EXPECT_FALSE(app()->isLogin());
        loginAs();
    }
    EXPECT_EQ(outcomeOf(home()->myMerchantsButton()), QString::fromLatin1(c.listB));
    EXPECT_EQ(lastEvent(), QStringLiteral("myMerchantsBtnClick"));
}

// Read by row: userStatus "0" with auditStatus "3" opens both screens; userStatus "2" disables
// only the opening tile; auditStatus "4" or "6" sends the opening tile to the certification intro
// and stops the list tile with the 1004 alert; the remaining rows disable both tiles.
INSTANTIATE_TEST_SUITE_P(
    Statuses, HomeGateTest,
    ::testing::Values(GatePair{"0", "3", "SelectedMarchantsTypeViewController", "MyMerchantsViewController"},
                      GatePair{"2", "0", "disabled", "MyMerchantsViewController"},
                      GatePair{"0", "4", "PreCertificationViewController", "1004"},
                      GatePair{"0", "6", "PreCertificationViewController", "1004"},
                      GatePair{"1", "0", "disabled", "disabled"},
                      GatePair{"3", "3", "disabled", "disabled"},
                      GatePair{"0", "17", "disabled", "disabled"},
                      GatePair{"0", "12", "disabled", "disabled"}));

TEST_F(HomeTest, DataNotApprovedAlertStillOffersTheMerchantList)
{
    loggedIn();
    // The reply carries only auditStatus "4" and no userStatus.
    server.on(RealNamePath, test::Reply::ok(QJsonObject{{QStringLiteral("auditStatus"), QStringLiteral("4")}}));
    ASSERT_TRUE(TestSurface::tap(home()->myMerchantsButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("账号资料未通过审核"));
    // The order of the buttons matters, not just their titles.
    EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("去认证")}));
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("取消")));
    EXPECT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
    // "取消" still opens the merchant list.
    EXPECT_TRUE(test::waitUntil([&] { return opened() == QStringList{QStringLiteral("MyMerchantsViewController")}; }));
    // The stack returns to its base here, so `opened()` after the second tap lists only that tap's
    // push, with no new clear needed.
    home()->navigationController()->popToRootViewController(false);
    TestSurface::settle();
    // Answers with button 0 until no alert remains, so the second tap starts with nothing on
    // screen.
    while (TestSurface::visibleAlert())
        TestSurface::tapAlertButton(0);

    // The refresh reply set above still applies, so the same alert comes up again.
    ASSERT_TRUE(TestSurface::tap(home()->myMerchantsButton()));
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("去认证")));
    EXPECT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
    // Neither answer logs out; "去认证" opens the information page.
    EXPECT_EQ(loginScreen(), nullptr);
    EXPECT_TRUE(app()->isLogin());
    EXPECT_EQ(opened(), QStringList{QStringLiteral("DeviceAuthorizedViewController")});
}

// The merchant list keeps its map button hidden, so no finger opens the map from there; what the
// app does when a screen asks it for the distribution map: the map on that screen's stack.
TEST_F(HomeTest, TheAppOpensTheDistributionMapOnTheStackOfTheScreenThatAsks)
{
    loggedIn();
    // These are the statuses of the first gate row, the one that opens the merchant list.
    server.on(RealNamePath, test::Reply::ok(QJsonObject{{QStringLiteral("userStatus"), QStringLiteral("0")},
                                                         {QStringLiteral("auditStatus"), QStringLiteral("3")}}));
    ASSERT_TRUE(TestSurface::tap(home()->myMerchantsButton()));
    ASSERT_TRUE(test::waitUntil([&] { return opened() == QStringList{QStringLiteral("MyMerchantsViewController")}; }));
    auto *list = qobject_cast<MyMerchantsViewController *>(home()->navigationController()->topViewController());
    ASSERT_TRUE(list);
    // The tap must be refused, which is how a hidden button shows up through `TestSurface::tap`.
    EXPECT_FALSE(TestSurface::tap(list->navigationBarView()->rightButton()));
    // The request is made straight to the shell, on behalf of the list screen.
    Shell::current().openDistributionMap(list);
    TestSurface::settle();
    // The map is pushed above the list on the same navigation stack, not on the home's root.
    EXPECT_EQ(opened(), (QStringList{QStringLiteral("MyMerchantsViewController"), QStringLiteral("MapsViewController")}));
    auto *map = qobject_cast<MapsViewController *>(home()->navigationController()->topViewController());
    ASSERT_TRUE(map);
    // The map must be opened in its distribution mode, and the bar title is checked once it is
    // visible.
    EXPECT_EQ(map->pageID(), MapsViewController::DistributionMode);
    EXPECT_TRUE(test::waitUntil([&] { return map->isVisible(); }));
    EXPECT_EQ(map->navigationBarView()->titleLabel()->text(), QStringLiteral("地图分布"));
}

// What the gates do with the refresh's other outcomes.
TEST_F(HomeTest, GateRefreshFailuresEndTheTipOrGoBackToLogin)
{
    loggedIn();
    // Refused: only the tip ends.
    server.on(RealNamePath, test::Reply::refusal());
    ASSERT_TRUE(TestSurface::tap(home()->speedOpenButton()));
    ASSERT_TRUE(test::waitUntil([&] { return !TestSurface::visibleHUD(); }));
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_TRUE(opened().isEmpty());

    // No network: the network-error tip, nothing sent.
    const int sent = server.count(RealNamePath);
    // Offline is forced only around the tap. The tip is checked after network returns, so it must
    // have been shown during the tap itself.
    kit::Reachability::setForceOffline(true);
    ASSERT_TRUE(TestSurface::tap(home()->myMerchantsButton()));
    kit::Reachability::setForceOffline(false);
    ASSERT_TRUE(TestSurface::visibleHUD());
    EXPECT_EQ(TestSurface::visibleHUD()->labelText(), QStringLiteral("网络连接异常,请稍后重试"));
    EXPECT_EQ(server.count(RealNamePath), sent);

    // Session expired: the login screen over the home.
    server.on(RealNamePath, test::Reply::sessionExpired());
    ASSERT_TRUE(TestSurface::tap(home()->speedOpenButton()));
    ASSERT_TRUE(test::waitUntil([&] { return loginScreen() != nullptr; }));
    EXPECT_FALSE(app()->isLogin());
    EXPECT_TRUE(opened().isEmpty());
}

// The audit notices after a login, by authStatus and dataStatus.
struct NoticeCase {
    const char *authStatus;
    const char *dataStatus;
    // Null when the account shows no strip. The case then expects the strip at y 0 and the tile
    // enabled.
    const char *strip;     // the strip's text, or null
    // Null when no alert may appear. The case then waits a while and checks that none is showing.
    const char *alert;     // the alert's message, or null
};

class HomeNoticeTest : public HomeTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(HomeNoticeTest, ShowsTheNoticeOfTheAccount)
{
    const NoticeCase c = GetParam();
    // Token "MRV-token-1" is fixed. Only authStatus and dataStatus vary between rows.
    loginReply = loginResult(QStringLiteral("0"), QString::fromLatin1(c.authStatus), QStringLiteral("MRV-token-1"),
                             QString::fromLatin1(c.dataStatus));
    // The observer is added after `launch()` but before `loginAs()`, so it catches the notice that
    // the login causes.
    launch();
    // Read the strip right after the home has handled the notice.
    qreal stripY = -1;
    bool tileEnabled = true;
    QObject observer;
    kit::NotificationCenter::defaultCenter().addObserver(&observer, NeedGetMerchantsAuditStatusNotification,
                                                         [&](const kit::Notification &) {
                                                             stripY = home()->showTipsView()->y();
                                                             tileEnabled = home()->speedOpenButton()->isEnabled();
                                                         });
    loginAs();
    if (c.strip) {
        EXPECT_EQ(home()->showTipsLable()->text(), QString::fromUtf8(c.strip));
        // The strip sits at y 44 right at the notice, and later moves back to 0.
        EXPECT_EQ(stripY, 44);
        const QList<kit::View *> layers = home()->wrapContentView()->subviews();
        // A higher index among the siblings means the strip is drawn over the scroll view that
        // holds the tiles.
        EXPECT_GT(layers.indexOf(home()->showTipsView()), layers.indexOf(home()->wrapScrollView())) << "not hidden by the tiles";
        EXPECT_FALSE(tileEnabled);
        EXPECT_FALSE(home()->speedOpenButton()->isEnabled()) << "stays disabled until the next notice";
        ASSERT_TRUE(test::waitUntil([&] { return home()->showTipsView()->y() == 0; })) << "slides up 5 s later";
    } else {
        // Without a strip, the strip stays at y 0 and the tile is enabled at the moment of the
        // notice.
        EXPECT_EQ(stripY, 0);
        EXPECT_TRUE(tileEnabled);
    }
    if (c.alert) {
        ASSERT_TRUE(waitForAlert());
        // The alert has an empty title, only a message and two buttons. Tapping "查看详情" closes it
        // without logging out.
        EXPECT_EQ(alertTitle(), QString());
        EXPECT_EQ(alertMessage(), QString::fromUtf8(c.alert));
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("查看详情")}));
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("查看详情")));
        EXPECT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() == nullptr; }));
        EXPECT_EQ(loginScreen(), nullptr);
    } else {
        // Runs the event loop for a while, so a late alert would still be caught by the check
        // below.
        test::spin(30);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    }
}

// authStatus "1", "2", "4" and "6" give a strip and never an alert, even with a dataStatus such as
// "3" that gives an alert when authStatus is "0". Row ("0", "2") shows neither a strip nor an
// alert.
INSTANTIATE_TEST_SUITE_P(
    Statuses, HomeNoticeTest,
    ::testing::Values(
        NoticeCase{"1", "1", "您的账号等待审核中,请联系直属代理商,尽快审核通过!", nullptr},
        NoticeCase{"2", "0", "您的账号未审核通过，暂时不能开通商户", nullptr},
        NoticeCase{"4", "3", "您的账号未审核通过，暂时不能开通商户", nullptr},
        NoticeCase{"6", "0", "您的账号未认证通过，暂时不能开通商户", nullptr},
        NoticeCase{"3", "1", nullptr, "您提交的身份证信息已通过审核，可点击查看您的最新资料。"},
        NoticeCase{"0", "3", nullptr, "您提交的身份证信息未通过审核，请修改资料并重新提交。"},
        NoticeCase{"0", "4", nullptr, "请检查您的账户资料是否为您身份证上的姓名与身份证号，若不是，请重新进行实名认证！否则日后无法收到活动的奖励。"},
        NoticeCase{"0", "5", nullptr, "请检查您的银行卡是否有效，如果确认无效请重新提交资料！否则日后无法收到活动的奖励。"},
        NoticeCase{"0", "6", nullptr, "请检查您的账户资料中身份证、银行卡是否准确，若不准确，请修改身份证、银行卡信息，否则日后无法收到活动的奖励。"},
        NoticeCase{"0", "2", nullptr, nullptr}));

TEST_F(HomeTest, NoticesNeedALoginAndWithoutNetworkOnlyShowTheStrip)
{
    launch();
    // Posted before any login, the notice leaves the strip at y 0.
    kit::NotificationCenter::defaultCenter().postNotificationName(NeedGetMerchantsAuditStatusNotification);
    EXPECT_EQ(home()->showTipsView()->y(), 0) << "nothing without a login";

    // Login flag and dataStatus are set directly, without a login request. The label is pre-filled
    // so the test can see whether it gets rewritten.
    app()->setIsLogin(true);
    AccountInfo::sharedAccountInfo()->setDataStatus(QStringLiteral("3"));
    home()->showTipsLable()->setText(QStringLiteral("上次的提示"));
    kit::Reachability::setForceOffline(true);
    // Posted while offline: the strip is lowered to 44 but keeps the old text, and no alert
    // follows even for dataStatus "3".
    kit::NotificationCenter::defaultCenter().postNotificationName(NeedGetMerchantsAuditStatusNotification);
    kit::Reachability::setForceOffline(false);
    EXPECT_EQ(home()->showTipsView()->y(), 44);
    EXPECT_EQ(home()->showTipsLable()->text(), QStringLiteral("上次的提示"));
    test::spin(20);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

TEST_F(HomeTest, TransactionsSummaryOnlyForTheDptChannel)
{
    // A token without the "DPT" prefix gets the refusing alert, with one "取消" button and no
    // analytics event.
    loggedIn(loginResult(QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("MRVabc")));
    const int eventsBefore = int(kit::Analytics::events().size());
    ASSERT_TRUE(TestSurface::tap(home()->transactionsSummaryButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QString());
    EXPECT_EQ(alertMessage(), QStringLiteral("现网暂不支持此功能"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("取消")});
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("取消")));
    EXPECT_EQ(int(kit::Analytics::events().size()), eventsBefore);
    test::spin(20);
    // Runs the loop first, so a late logout or push caused by the answer would show up.
    EXPECT_FALSE(loginScreen()) << "answering it does nothing";
    EXPECT_TRUE(opened().isEmpty());

    // Changing only the token to one starting with "DPT" is enough for the same tile to send its
    // event and open the web page.
    AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("DPT+a&b=c"));
    ASSERT_TRUE(TestSurface::tap(home()->transactionsSummaryButton()));
    EXPECT_EQ(lastEvent(), QStringLiteral("transactionsSummaryButtonClick"));
    EXPECT_EQ(opened(), QStringList{QStringLiteral("LMWebViewController")});
}

TEST_F(HomeTest, WebPagesOfTheTiles)
{
    // Makes `server.url` the base of the business addresses that the page builders use.
    server.useAsBusinessServer();
    // The video page (`productShowPage(7)`) is built on this mobile-site setting instead of on the
    // server.
    kit::Config::setOverride(QStringLiteral("web/makerMobileSite"), QStringLiteral("https://m.example.com/"));
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // The token holds '+', '&', '=' and a space. A builder that did not encode them would split or
    // corrupt the query items checked below.
    session->setAccessToken(QStringLiteral("DPT+a&b=c d"));
    session->setProxyAdminFlag(QStringLiteral("0"));
    // The member id is expected back as the `systemId` value "1001".
    session->setMemberId(1001);

    const struct {
        MainHomeViewController::WebPage page;
        QString address;   // without the query
        QString title;
    } pages[] = {
        {MainHomeViewController::safetyQualificationPage(), server.url(QStringLiteral("/Corvella-Miravo/3g/qualification.html")), QStringLiteral("安全资质")},
        {MainHomeViewController::questionPage(), server.url(QStringLiteral("/Corvella-Miravo/3g/tutorial.html")), QStringLiteral("使用指南")},
        {MainHomeViewController::productShowPage(6), server.url(QStringLiteral("/Corvella-Miravo/3g/other/603.html")), QStringLiteral("产品展示")},
        {MainHomeViewController::productShowPage(7), QStringLiteral("https://m.example.com/other/lumio-videos/"), QStringLiteral("视频介绍")},
        {MainHomeViewController::productShowPage(3), QString(), QString()},
        {MainHomeViewController::orderLumioPage(), server.url(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList")), QStringLiteral("订购Lumio")},
        {MainHomeViewController::transactionsSummaryPage(), server.url(QStringLiteral("/Miravo/gather_trade/index.html")), QStringLiteral("交易汇总")},
    };
    for (const auto &p : pages) {
        // The query is stripped before comparing. Its items are checked separately below.
        EXPECT_EQ(p.page.url.adjusted(QUrl::RemoveQuery).toString(), p.address);
        EXPECT_EQ(p.page.title, p.title);
    }

    // Values in the query arrive as they are, whatever characters the token holds.
    const QUrlQuery order(MainHomeViewController::orderLumioPage().url);
    // `FullyDecoded` returns the values as they were put in. The single item "tikct" must decode
    // back to the exact token.
    EXPECT_EQ(order.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{QStringLiteral("tikct"), QStringLiteral("DPT+a&b=c d")}}));
    const QUrlQuery summary(MainHomeViewController::transactionsSummaryPage().url);
    // `QList` comparison is ordered, so the three items must appear as `access_token`,
    // `proxyAdminFlag`, `systemId`.
    EXPECT_EQ(summary.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{QStringLiteral("access_token"), QStringLiteral("DPT+a&b=c d")},
                                              {QStringLiteral("proxyAdminFlag"), QStringLiteral("0")},
                                              {QStringLiteral("systemId"), QStringLiteral("1001")}}));
}

TEST_F(HomeTest, BulletinBadgeFollowsTheCacheWhenTheHomeAppears)
{
    loggedIn();
    EXPECT_TRUE(home()->lumioTabloidCountView()->isHidden());
    std::shared_ptr<LumioTabloidList> list = AccountInfo::sharedAccountInfo()->lumioTabloidList();
    LumioTabloidModel::List items;
    // Twelve unread bulletins with ids 1 to 12, so the badge is expected to read "12".
    for (int id = 1; id <= 12; ++id) {
        auto m = std::make_shared<LumioTabloidModel>();
        m->setMessageId(id);
        m->setHasBeenRead(false);
        items << m;
    }
    list->setLumioTabloidmessages(items);

    // Coming back to the home refreshes it.
    kit::NavigationController *nav = home()->navigationController();
    // Pushing and popping a blank screen makes the home appear again, without animation.
    nav->pushViewController(new kit::ViewController, false);
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { return !home()->lumioTabloidCountView()->isHidden(); }));
    EXPECT_EQ(home()->lumioTabloidCountView()->text(), QStringLiteral("12"));
    EXPECT_EQ(home()->lumioTabloidCountView()->textColor(), QColor(Qt::red));
    // Badge style: red text in the 14-point system font.
    EXPECT_EQ(home()->lumioTabloidCountView()->font(), kit::systemFont(14));

    for (auto &m : items)
        m->setHasBeenRead(true);
    // The list is set again after marking everything read. The badge must be hidden as soon as the
    // notification has been posted, without waiting.
    list->setLumioTabloidmessages(items);
    kit::NotificationCenter::defaultCenter().postNotificationName(RefreshunReadLumioTabloidCountNotification);
    EXPECT_TRUE(home()->lumioTabloidCountView()->isHidden());
}

TEST_F(HomeTest, PendingCertificationIsRefreshedWhenTheHomeAppears)
{
    loggedIn();
    // Flag set by hand. Each appearance of the home while it is set sends one real-name refresh.
    app()->setIsNeedCertification(true);
    const int before = server.count(RealNamePath);
    kit::NavigationController *nav = home()->navigationController();
    nav->pushViewController(new kit::ViewController, false);
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { return !app()->isNeedCertification(); }));
    // Exactly one extra request: the appearance refreshed once and then cleared the flag.
    EXPECT_EQ(server.count(RealNamePath), before + 1);

    // A refresh that fails leaves the flag for the next appearance.
    server.on(RealNamePath, test::Reply::refusal());
    app()->setIsNeedCertification(true);
    nav->pushViewController(new kit::ViewController, false);
    nav->popViewController(false);
    // The count reaching before+2 shows the failed refresh was sent. The spin then gives time for
    // any late clearing before the flag is checked.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(RealNamePath) == before + 2; }));
    test::spin(30);
    EXPECT_TRUE(app()->isNeedCertification());
}

TEST_F(HomeTest, TilePicturesAreDrawnWhenTheStaffMemberFirstSeesTheHome)
{
    launch();
    // Behind the login screen the tiles only carry their names.
    EXPECT_TRUE(home()->speedOpenButton()->currentImage().isNull());
    EXPECT_EQ(home()->speedOpenButton()->currentTitle(), QStringLiteral("开通商户"));
    loginAs();
    ASSERT_FALSE(home()->speedOpenButton()->currentImage().isNull());
    EXPECT_TRUE(home()->speedOpenButton()->currentTitle().isEmpty());
    // After the login, the pressed state has its own picture, and the disabled state's picture is
    // grayscale.
    EXPECT_FALSE(home()->speedOpenButton()->imageForState(kit::ControlState::Highlighted).isNull());
    EXPECT_TRUE(home()->speedOpenButton()->imageForState(kit::ControlState::Disabled).isGrayscale());
}

TEST_F(HomeTest, MessageBadgeFollowsTheHomesOwnRuleAroundTheMessageCentre)
{
    // One day ahead of now, for use as the two messages' `addtime`.
    const QString future = QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QJsonArray items;
    for (int id = 1; id <= 2; ++id)
        items.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("msgType"), 1},
                                 {QStringLiteral("title"), QStringLiteral("通知%1").arg(id)},
                                 {QStringLiteral("content"), QStringLiteral("内容")}, {QStringLiteral("addtime"), future}});
    // A single page holding the two messages, both with `msgType` 1.
    server.on(QStringLiteral("/Corvella-Miravo/message_list"),
              test::Reply::ok(QJsonObject{{QStringLiteral("totalPages"), 1}, {QStringLiteral("content"), items}}));
    loggedIn();
    ASSERT_TRUE(test::waitUntil([&] { return home()->messageCountView()->text() == QStringLiteral("2"); }));
    EXPECT_FALSE(home()->messageCountView()->isHidden());
    // The login started both unread clocks.
    const int member = AccountInfo::sharedAccountInfo()->memberId();
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    // The keys are prefixed with the member id, as in
    // "<memberId>_memberFirstAccessMessageDateKey".
    EXPECT_TRUE(defaults.contains(QStringLiteral("%1_memberFirstAccessMessageDateKey").arg(member)));
    EXPECT_TRUE(defaults.contains(QStringLiteral("%1_memberFirstAccessLumioTabloidMessageDateKey").arg(member)));

    // The tile hides the badge; the centre shows both rows, which reads them.
    ASSERT_TRUE(TestSurface::tap(home()->messageCenterButton()));
    // Hidden right after the tap, before the centre has loaded anything.
    EXPECT_TRUE(home()->messageCountView()->isHidden());
    ASSERT_TRUE(test::waitUntil([&] {
        // The centre's own load is the second message-list request. After it, the shared list
        // counts no unread messages.
        return server.count(QStringLiteral("/Corvella-Miravo/message_list")) == 2
               && AccountInfo::sharedAccountInfo()->messageList()->unReadMessagesCount() == 0;
    }));

    // Back home the badge stays as the tile left it, and the next count shows none.
    home()->navigationController()->popViewController(false);
    TestSurface::settle();
    EXPECT_TRUE(home()->messageCountView()->isHidden());
    // With nothing left unread, the refresh notification keeps the badge hidden.
    kit::NotificationCenter::defaultCenter().postNotificationName(RefreshunReadMessagesCountNotification);
    EXPECT_TRUE(home()->messageCountView()->isHidden());
}

// On the shorter screen the tiles fill the scrolling home: a finger that lands on a tile and drags
// scrolls the home instead of opening the tile, and lifting it opens nothing; a tap still opens.
TEST_F(HomeTest, DraggingFromATileScrollsTheShortHomeAndOpensNothing)
{
    // Set before `loggedIn()`, so the window comes up 480 high. This is checked below.
    kit::Config::setOverride(QStringLiteral("screen/height"), 480);
    loggedIn();
    kit::Window *window = kit::Window::keyWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->height(), 480);
    kit::Button *tile = home()->aboutButton();
    // The tile's centre in window coordinates, where both the drag and the hit test start.
    const QPointF centre = tile->mapTo(window, QPointF(tile->width() / 2, tile->height() / 2));
    // Makes sure the tile, and not some view over it, is what a finger at that point touches.
    ASSERT_EQ(window->childAt(centre.toPoint()), tile);

    // Drags 150 upward from the tile's centre. The home's content offset must then be above 0, and
    // nothing may be opened.
    ASSERT_TRUE(TestSurface::drag(window, centre, QPointF(0, -150)));
    settle();
    EXPECT_GT(home()->wrapScrollView()->contentOffset().y(), 0);
    EXPECT_EQ(opened(), QStringList());

    // Right after the drag, a plain tap on the same tile still opens its screen.
    ASSERT_TRUE(TestSurface::tap(tile));
    EXPECT_TRUE(test::waitUntil([&] { return opened() == QStringList{QStringLiteral("AboutViewController")}; }));
}
