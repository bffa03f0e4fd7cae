// The older three-tab home and the search skeleton, which nothing in the app opens.
#include "PortfolioFixture.h"

#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "portfolio/MainViewController.h"
#include "portfolio/SearchMerchnatsViewController.h"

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
