// The older three-tab home and the search skeleton, which nothing in the app opens.
#include "PortfolioFixture.h"

#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "portfolio/MainViewController.h"
#include "portfolio/SearchMerchnatsViewController.h"
#include "support/TipRecorder.h"

using namespace portfoliotest;
using kit::TestSurface;
using test::Reply;

namespace {

class OlderScreensTest : public PortfolioTest {};

TEST_F(OlderScreensTest, WithoutALoginTheOlderHomePresentsTheLoginOnceAndSendsNothing)
{
    AppFlags::shared().setIsLogin(false);
    auto *home = show(new MainViewController);
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginCount() == 1; }));
    TestSurface::settle();
    EXPECT_TRUE(shell->loginPresentedOver(home));
    EXPECT_EQ(shell->loginCount(), 1);
    EXPECT_EQ(server.count(), 0);
}

// Each tab lists its rows in reply order; passed and waiting rows open the approved page, rows to
// modify the rejected page; a tab's pages are asked with its own filter.
TEST_F(OlderScreensTest, OlderHomeListsThreeTabsAndOpensTheDetailPages)
{
    server.on(FirstPagePath, Reply::ok(QJsonObject{
                                 {QStringLiteral("auditedList"), QJsonArray{row(5002, "passed", daysAgo(3), 2)}},
                                 {QStringLiteral("rejectList"), QJsonArray{row(6001, "rejected", daysAgo(1), 3)}},
                                 {QStringLiteral("auditingList"), QJsonArray{row(5001, "waiting", daysAgo(0), 1), row(5003, "waiting 2", daysAgo(0), 1)}}}));
    server.on(DetailPath, Reply::refusal());
    server.on(ListPath, [](const test::RecordedRequest &r) {
        const QString filter = r.queryValue(QStringLiteral("auditStatus"));
        return Reply::ok(listPage({row(filter.toInt() * 100, QStringLiteral("page of ") + filter, daysAgo(2))}, 1));
    });
    auto *home = show(new MainViewController);
    ASSERT_TRUE(test::waitUntil([&] { return home->rows(MainViewController::WaitingTab).size() == 2; }));
    EXPECT_EQ(home->rows(MainViewController::PassedTab).size(), 1);
    EXPECT_EQ(home->rows(MainViewController::NotPassedTab).size(), 1);
    EXPECT_EQ(home->navigationBarView()->titleLabel()->text(), QStringLiteral("Miravo"));
    EXPECT_EQ(home->navigationBarView()->leftButton()->currentTitle(), QStringLiteral("更多"));

    struct Case {
        int tab;
        const char *page;
        const char *filter;
        qreal x;
    };
    for (const Case &c : {Case{MainViewController::NotPassedTab, "AuditStatusFailureViewController", "3", 0},
                          Case{MainViewController::WaitingTab, "AuditStatusSuccessViewController", "1", 320},
                          Case{MainViewController::PassedTab, "AuditStatusSuccessViewController", "2", 640}}) {
        SCOPED_TRACE(c.page);
        const int sent = server.count(ListPath);
        ASSERT_TRUE(TestSurface::tap(home->tabButton(c.tab)));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) == sent + 1 && home->rows(c.tab).size() == 1
                                                 && home->rows(c.tab).first().value(QStringLiteral("merchantName")).toString()
                                                        == QStringLiteral("page of ") + QString::fromLatin1(c.filter); }));
        const test::RecordedRequest request = server.last(ListPath);
        EXPECT_EQ(request.queryValue(QStringLiteral("pageNo")), QStringLiteral("1"));
        EXPECT_EQ(request.queryValue(QStringLiteral("pageSize")), QStringLiteral("10"));
        EXPECT_EQ(request.queryValue(QStringLiteral("auditStatus")), QString::fromLatin1(c.filter));
        EXPECT_EQ(home->wrapTableScrollView()->contentOffset().x(), c.x);
        EXPECT_EQ(home->currentSelectStatus(), c.tab);
        TestSurface::settle();
        ASSERT_TRUE(TestSurface::selectRow(home->tableView(c.tab), kit::IndexPath(0, 0)));
        TestSurface::settle();
        EXPECT_STREQ(top()->metaObject()->className(), c.page);
        ASSERT_TRUE(waitForAlert());
        TestSurface::tapAlertButton(0);
        nav->popToViewController(home, false);
        TestSurface::settle();
    }
}

// The older home with its first page loaded: one row on each tab.
class OlderHomeErrorsTest : public PortfolioTest {
protected:
    static QJsonObject threeTabs()
    {
        return {{QStringLiteral("auditedList"), QJsonArray{row(5002, "passed", daysAgo(3), 2)}},
                {QStringLiteral("rejectList"), QJsonArray{row(6001, "rejected", daysAgo(1), 3)}},
                {QStringLiteral("auditingList"), QJsonArray{row(5001, "waiting", daysAgo(0), 1)}}};
    }
    MainViewController *openLoaded()
    {
        server.on(FirstPagePath, Reply::ok(threeTabs()));
        auto *home = show(new MainViewController);
        EXPECT_TRUE(test::waitUntil([&] { return home->rows(MainViewController::WaitingTab).size() == 1; }));
        return home;
    }
    // Covers the home with another screen and comes back, as a user returning to it would.
    void appearAgain()
    {
        nav->pushViewController(new kit::ViewController, false);
        kit::TestSurface::settle();
        nav->popViewController(false);
        kit::TestSurface::settle();
    }
    static QStringList names(const MainViewController *home, int tab)
    {
        QStringList out;
        for (const MerchantListItem &item : home->rows(tab))
            out << item.value(QStringLiteral("merchantName")).toString();
        return out;
    }
    static QList<QStringList> allNames(const MainViewController *home)
    {
        return {names(home, MainViewController::NotPassedTab), names(home, MainViewController::WaitingTab),
                names(home, MainViewController::PassedTab)};
    }
};

enum class Outcome { Alert, NetworkTip, Silent, Login };

struct ErrorCase {
    const char *what;
    test::Reply reply;
    Outcome outcome;
};

// A first page that is refused, fails or meets an expired session leaves the rows of the last good
// one: a refusal shows the server's message, a failure the network tip, an expiry the login with
// the stack returned to its root. None of them shows a second message.
TEST_F(OlderHomeErrorsTest, AFirstPageThatIsRefusedFailsOrExpiresKeepsTheRows)
{
    auto *home = openLoaded();
    const QList<QStringList> loaded = allNames(home);
    const QString networkTip = QStringLiteral("网络连接异常,请稍后重试");
    const ErrorCase cases[] = {
        {"refused", Reply::refusal(QStringLiteral("服务维护中"), QStringLiteral("3001")), Outcome::Alert},
        {"server error page", Reply::raw("<html>502</html>", QStringLiteral("text/html"), 502), Outcome::NetworkTip},
        {"no JSON", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 200), Outcome::NetworkTip},
        {"connection closed", Reply::closeUnanswered(), Outcome::NetworkTip},
        {"session expired", Reply::sessionExpired(), Outcome::Login},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        test::TipRecorder tips;
        shell->clear();
        server.on(FirstPagePath, c.reply);
        const int sent = server.count(FirstPagePath);
        AppFlags::shared().setIsMainviewRefresh(true);
        appearAgain();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(FirstPagePath) >= sent + 1; }));
        switch (c.outcome) {
        case Outcome::Alert:
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertTitle(), QStringLiteral("服务维护中"));
            EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3001"));
            TestSurface::tapAlertButton(0);
            EXPECT_FALSE(tips.texts().contains(networkTip));
            break;
        case Outcome::NetworkTip:
            EXPECT_TRUE(tips.waitFor(networkTip));
            EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
            break;
        case Outcome::Login:
            ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(home); }));
            EXPECT_TRUE(shell->poppedToRoot());
            EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
            EXPECT_FALSE(tips.texts().contains(networkTip));
            break;
        case Outcome::Silent:
            break;
        }
        EXPECT_EQ(allNames(home), loaded);
        EXPECT_FALSE(home->isReloading());
        EXPECT_FALSE(AppFlags::shared().isMainviewRefresh());
    }
}

// A page load (pull-down or change of tab) that is refused shows the server's message; one that
// fails says nothing; one whose session expired brings the login. Each ends the loading state and
// keeps the tab's rows, and the pull-down still works on the tab afterwards.
TEST_F(OlderHomeErrorsTest, APageThatIsRefusedFailsOrExpiresEndsLoadingAndKeepsTheRows)
{
    auto *home = openLoaded();
    const QList<QStringList> loaded = allNames(home);
    const QString networkTip = QStringLiteral("网络连接异常,请稍后重试");
    struct PageCase {
        ErrorCase error;
        int tab;   // a change to this tab loads the page; the current tab: a pull-down
    };
    const PageCase cases[] = {
        {{"refused on a pull", Reply::refusal(QStringLiteral("拒绝"), QStringLiteral("42")), Outcome::Alert}, MainViewController::NotPassedTab},
        {{"server error on a pull", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), Outcome::Silent}, MainViewController::NotPassedTab},
        {{"connection closed on a pull", Reply::closeUnanswered(), Outcome::Silent}, MainViewController::NotPassedTab},
        {{"refused on a change of tab", Reply::refusal(QStringLiteral("拒绝"), QStringLiteral("42")), Outcome::Alert}, MainViewController::WaitingTab},
        {{"no JSON on a change of tab", Reply::raw("<html/>", QStringLiteral("text/html")), Outcome::Silent}, MainViewController::PassedTab},
        {{"session expired on a pull", Reply::sessionExpired(), Outcome::Login}, MainViewController::PassedTab},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.error.what);
        test::TipRecorder tips;
        shell->clear();
        server.on(ListPath, c.error.reply);
        const int sent = server.count(ListPath);
        if (c.tab == home->currentSelectStatus()) {
            TestSurface::settle();   // the tabs have slid to rest, as a user's eye waits for
            TestSurface::pullDown(home->tableView(c.tab), 200);
            // The pull starts a load once the lift has been handled: running, or already sent (a
            // quick answer may have come in).
            EXPECT_TRUE(test::waitUntil([&] { return home->isReloading() || server.count(ListPath) > sent; }));
        } else {
            ASSERT_TRUE(TestSurface::tap(home->tabButton(c.tab)));
        }
        ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) >= sent + 1; }));
        EXPECT_EQ(home->currentSelectStatus(), c.tab);
        switch (c.error.outcome) {
        case Outcome::Alert:
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertTitle(), QStringLiteral("拒绝"));
            EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：42"));
            TestSurface::tapAlertButton(0);
            break;
        case Outcome::Login:
            ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(home); }));
            EXPECT_TRUE(shell->poppedToRoot());
            break;
        case Outcome::Silent:
        case Outcome::NetworkTip:
            break;
        }
        ASSERT_TRUE(test::waitUntil([&] { return !home->isReloading(); }));
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_FALSE(tips.texts().contains(networkTip));
        EXPECT_EQ(allNames(home), loaded);
        EXPECT_EQ(home->pageNumber(c.tab), 1);
    }

    // After all of that the current tab still refreshes by a pull, in place of its rows.
    server.on(ListPath, Reply::ok(listPage({row(7001, "fresh", daysAgo(0), 2)}, 1)));
    const int sent = server.count(ListPath);
    TestSurface::pullDown(home->tableView(home->currentSelectStatus()), 200);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) == sent + 1 && !home->isReloading(); }));
    ASSERT_TRUE(test::waitUntil([&] { return names(home, MainViewController::PassedTab) == QStringList{QStringLiteral("fresh")}; }));
}

// A pending certification is refreshed each time the home appears; only a good answer with an
// audit state other than "not submitted" (0) and "refused" (3) lowers the flag. The session starts
// with a stale state of 1, so a refresh that ignored the answer's code would lower it wrongly.
TEST_F(OlderHomeErrorsTest, PendingCertificationIsLoweredOnlyByAGoodAnswer)
{
    const QString realNamePath = QStringLiteral("/Corvella-Miravo/real_name_auth_info");
    auto *home = openLoaded();
    auto answer = [](const char *state) {
        return Reply::ok(QJsonObject{{QStringLiteral("auditStatus"), QString::fromLatin1(state)},
                                     {QStringLiteral("userStatus"), QStringLiteral("0")},
                                     {QStringLiteral("dataStatus"), QStringLiteral("2")}});
    };
    struct Case {
        const char *what;
        Reply reply;
        bool lowered;
    };
    const Case cases[] = {
        {"connection closed", Reply::closeUnanswered(), false},
        {"audited", answer("1"), true},
        {"waiting", answer("5"), true},
        {"not submitted", answer("0"), false},
        {"refused", answer("3"), false},
        {"server refused", Reply::refusal(), false},
        {"session expired", Reply::sessionExpired(), false},
        {"server error", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AccountInfo::sharedAccountInfo()->setAuthStatus(QStringLiteral("1"));
        AppFlags::shared().setIsNeedCertification(true);
        server.on(realNamePath, c.reply);
        const int sent = server.count(realNamePath);
        appearAgain();
        // Until the refresh has ended (a GET whose connection closed unanswered is sent once more
        // before it fails), its answer may still change the flag.
        ASSERT_TRUE(test::waitUntil([&] { return server.count(realNamePath) > sent && !home->isRefreshingCertification(); }));
        EXPECT_EQ(AppFlags::shared().isNeedCertification(), !c.lowered);
    }
    // Without the flag nothing is asked.
    AppFlags::shared().setIsNeedCertification(false);
    const int sent = server.count(realNamePath);
    appearAgain();
    TestSurface::settle();
    EXPECT_EQ(server.count(realNamePath), sent);
}

TEST_F(OlderScreensTest, SearchSkeletonShowsItsFieldAndOneRow)
{
    auto *search = show(new SearchMerchnatsViewController);
    EXPECT_EQ(search->navigationBarView()->titleLabel()->text(), QStringLiteral("开户支行"));
    EXPECT_EQ(search->searchTextField()->placeholder(), QStringLiteral("搜索"));
    EXPECT_EQ(search->searchTableView()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(TestSurface::tap(search->navigationBarView()->leftButton()));
    TestSurface::settle();
    EXPECT_EQ(top(), root);
    EXPECT_EQ(server.count(), 0);
}

} // namespace
