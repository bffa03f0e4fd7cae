// What a screen of a library below the app has for talking to the user and the server: busy tips,
// the reply road (refusal alert, login on an expired session, network tip) and its running
// request, against a real server on loopback and a recording shell in place of the app.
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "ui/ReplyRoad.h"
#include "ui/ScreenRequest.h"
#include "ui/Tips.h"

#include <QPointer>
#include <gtest/gtest.h>

using kit::TestSurface;

namespace {

const QString ProbePath = QStringLiteral("/Corvella-Miravo/probe");

// A screen as a subsystem writes one: a busy tip, a request, the reply road, each in one line.
class ProbeScreen : public kit::ViewController {
public:
    void load(double timeOutSeconds = LMRequest::DefaultTimeOutSeconds)
    {
        LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("probe")),
                                                           QVariantMap{{QStringLiteral("q"), QStringLiteral("a&b")}},
                                                           QStringLiteral("POST"));
        request->setTimeOutSeconds(timeOutSeconds);
        Tips::showTipWithImage(QImage(), QStringLiteral("加载中..."), TipIntervalUntilHidden);
        running_.start(request, [this](const QJsonObject &reply) { results << reply; });
    }
    ScreenRequest &running() { return running_; }
    QList<QJsonObject> results;

private:
    ScreenRequest running_{this};
};

class ScreenServicesTest : public test::ScreenTest {
protected:
    // Real time: the tips are watched while they are up (a 1.5 s tip, not a scaled 15 ms one).
    ScreenServicesTest() : ScreenTest(Pace::Real) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install();
        screen = new ProbeScreen;
        nav = new kit::NavigationController(new kit::ViewController);
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
    QPointer<ProbeScreen> screen;
};

const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");

} // namespace

// Each outcome of a call, as the user sees it.
struct RoadCase {
    const char *name;
    test::Reply reply;
    enum Outcome { Passed, Refused, Login, NetworkTipShown } outcome;
};

void PrintTo(const RoadCase &c, std::ostream *os) { *os << c.name; }

class ReplyRoadTest : public ScreenServicesTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(ReplyRoadTest, TellsTheUserOnce)
{
    const RoadCase c = GetParam();
    server.on(ProbePath, c.reply);
    screen->load();
    EXPECT_EQ(hudText(), QStringLiteral("加载中..."));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ProbePath) == 1 && !screen->running().isRunning(); }));
    EXPECT_EQ(server.last(ProbePath).field(QStringLiteral("q")), QStringLiteral("a&b"));
    EXPECT_EQ(Tips::keptTip(), nullptr) << "the busy tip ends with the reply";

    EXPECT_EQ(screen->results.size(), c.outcome == RoadCase::Passed ? 1 : 0);
    EXPECT_EQ(shell->loginPresentedOver(screen), c.outcome == RoadCase::Login);
    EXPECT_EQ(shell->loginCount(), c.outcome == RoadCase::Login ? 1 : 0);
    kit::AlertView *alert = TestSurface::visibleAlert();
    if (c.outcome == RoadCase::Refused) {
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QStringLiteral("商户不存在"));
        EXPECT_EQ(alert->message(), QStringLiteral("错误编码：2001"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    } else {
        EXPECT_EQ(alert, nullptr);
    }
    if (c.outcome == RoadCase::NetworkTipShown)
        EXPECT_TRUE(test::waitUntil([&] { return hudText() == NetworkTip; }));
    else
        EXPECT_TRUE(test::waitUntil([&] { return TestSurface::visibleHUD() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyRoadTest,
    ::testing::Values(
        RoadCase{"Success", test::Reply::ok(QJsonObject{{QStringLiteral("id"), 7}}), RoadCase::Passed},
        RoadCase{"Refusal", test::Reply::refusal(QStringLiteral("商户不存在"), QStringLiteral("2001")), RoadCase::Refused},
        RoadCase{"SessionExpired", test::Reply::sessionExpired(), RoadCase::Login},
        RoadCase{"ShortReply", test::Reply::raw("{}"), RoadCase::NetworkTipShown},
        RoadCase{"NotJson", test::Reply::raw("<html><body>502 Bad Gateway</body></html>", QStringLiteral("text/html")),
                 RoadCase::NetworkTipShown},
        RoadCase{"NoReturnCode", test::Reply::json(QJsonObject{{QStringLiteral("result"), QJsonObject()}}),
                 RoadCase::NetworkTipShown},
        RoadCase{"ServerError", test::Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500),
                 RoadCase::NetworkTipShown}),
    [](const ::testing::TestParamInfo<RoadCase> &info) { return std::string(info.param.name); });

TEST_F(ScreenServicesTest, ATimedOutCallShowsTheNetworkTip)
{
    // The server takes longer than the request may wait.
    server.on(ProbePath, test::Reply::ok().withDelay(3000));
    screen->load(0.3);
    ASSERT_TRUE(test::waitUntil([&] { return hudText() == NetworkTip; }));
    EXPECT_TRUE(screen->results.isEmpty());
    EXPECT_EQ(shell->loginCount(), 0);
}

TEST_F(ScreenServicesTest, AScreenThatGoesTakesItsRequestAndTipWithIt)
{
    server.on(ProbePath, test::Reply::sessionExpired().heldBack());
    screen->load();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ProbePath) == 1; }));
    LMRequest::Ptr request = screen->running().request();
    ASSERT_TRUE(request && request->isExecuting());

    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { return screen.isNull(); }));
    EXPECT_TRUE(request->isCancelled());
    EXPECT_EQ(Tips::keptTip(), nullptr);
    // The reply that would have asked for a login finds nobody to ask for.
    server.releaseHeldReplies();
    test::spin(300);
    EXPECT_EQ(shell->loginCount(), 0);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

TEST_F(ScreenServicesTest, ANewCallReplacesTheOneRunning)
{
    server.on(ProbePath, test::Reply::ok().withDelay(300));
    screen->load();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ProbePath) == 1; }));
    LMRequest::Ptr first = screen->running().request();
    screen->load();
    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->running().isRunning(); }));
    EXPECT_EQ(screen->results.size(), 1) << "only the second reply arrives";
}

TEST(Tips, NeedAWindowAndKeepOnlyTheBusyOne)
{
    // No window is up yet: nothing shows and nothing is kept.
    EXPECT_EQ(Tips::showTipWithImage(QImage(), QStringLiteral("等待"), TipIntervalUntilHidden), nullptr);
    EXPECT_EQ(Tips::keptTip(), nullptr);
    Tips::hideShowingTip();

    kit::Window window;
    window.makeKeyAndVisible();
    QPointer<kit::ProgressHUD> busy = Tips::showTipWithImage(QImage(), QStringLiteral("等待"), TipIntervalUntilHidden);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->parent(), &window);
    EXPECT_EQ(Tips::keptTip(), busy);

    // The network tip replaces the busy one and is not kept: it ends by itself.
    Tips::showNetworkErrorTip();
    EXPECT_EQ(Tips::keptTip(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !busy; }));
    ASSERT_TRUE(TestSurface::visibleHUD());
    EXPECT_EQ(TestSurface::visibleHUD()->labelText(), QStringLiteral("网络连接异常,请稍后重试"));
    EXPECT_FALSE(TestSurface::visibleHUD()->customView() == nullptr) << "the network picture";
    ASSERT_TRUE(test::waitUntil([&] { return TestSurface::visibleHUD() == nullptr; }));
}

TEST(QuietShell, AnswersEveryCallWithoutAnApp)
{
    // Nothing installed: each upward call is taken and dropped.
    kit::ViewController screen;
    Shell::current().presentLogin(&screen);
    Shell::current().presentLoginAndPopMainToRoot(&screen);
    Shell::current().mainToRoot();
    Shell::current().openWebPage(&screen, QUrl(QStringLiteral("https://example.com/")), QStringLiteral("页"));
    EXPECT_EQ(screen.presentedViewController(), nullptr);

    // An installed shell answers until the sandbox goes; the recorder passes calls on to it.
    test::RecordingShell &inner = test::RecordingShell::install(false);
    test::RecordingShell &outer = test::RecordingShell::install(true);
    Shell::current().openWebPage(&screen, QUrl(QStringLiteral("https://example.com/a?b=c")), QStringLiteral("页"));
    ASSERT_EQ(outer.webPages().size(), 1);
    ASSERT_EQ(inner.webPages().size(), 1);
    EXPECT_EQ(inner.webPages().first().url, QUrl(QStringLiteral("https://example.com/a?b=c")));
    EXPECT_EQ(inner.webPages().first().title, QStringLiteral("页"));
    EXPECT_EQ(inner.webPages().first().screen, &screen);
}
