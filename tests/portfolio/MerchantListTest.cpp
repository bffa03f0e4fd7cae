// The merchant list: first page, day groups, paging, refresh, tab changes, failures, rows.
#include "PortfolioFixture.h"

#include "platform/ui/ProgressHUD.h"
#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "portfolio/MerchantsSubmitTableViewCell.h"
#include "portfolio/MyMerchantsViewController.h"
#include "support/TipRecorder.h"
#include "support/WheelPaging.h"
#include "ui/MainMerchantsTabelViewCell.h"

#include <atomic>

using namespace portfoliotest;
using kit::TestSurface;
using test::Reply;

namespace {

class MerchantListTest : public PortfolioTest {
protected:
    MyMerchantsViewController *openList()
    {
        list = show(new MyMerchantsViewController);
        EXPECT_TRUE(test::waitUntil([this] { return server.count(FirstPagePath) == 1 && !list->isReloading() && !TestSurface::visibleHUD(); }));
        return list;
    }
    // Serves merchant_list2 from a function of the filter and page.
    void servePages(std::function<Reply(const QString &filter, int page)> pages)
    {
        server.on(ListPath, [pages](const test::RecordedRequest &r) {
            return pages(r.queryValue(QStringLiteral("auditStatus")), r.queryValue(QStringLiteral("page.pn")).toInt());
        });
    }
    // The list has asked for `count` pages in all and is done loading; else what it asked and where
    // its loading stands.
    ::testing::AssertionResult waitForPage(int count)
    {
        if (test::waitUntil([&] { return server.count(ListPath) == count && !list->isReloading() && !list->isPageLoading(); }))
            return ::testing::AssertionSuccess();
        QStringList asked;
        for (const test::RecordedRequest &r : server.requests(ListPath))
            asked << r.queryValue(QStringLiteral("auditStatus")) + QLatin1Char('/') + r.queryValue(QStringLiteral("page.pn"));
        return ::testing::AssertionFailure()
            << "asked (status/page) " << asked.join(QStringLiteral(", ")).toStdString() << " for " << count
            << " pages; loading " << list->isReloading() << ", request running " << list->isPageLoading();
    }
    // A user's wheel over the tab's rows, turned on down until the list asks for another page
    // (past the last row the footer loads it).
    ::testing::AssertionResult wheelToNextPage()
    {
        return test::wheelToNextPage(list->currentTableView(), server, ListPath, [this] { return list->isReloading(); });
    }
    // The cell of a row, scrolled into sight when it is not.
    MerchantsSubmitTableViewCell *submitCell(int section, int row) const
    {
        kit::TableView *table = list->submitTabelView();
        const kit::IndexPath path(section, row);
        if (!table->cellForRowAtIndexPath(path)) {
            table->scrollToRowAtIndexPath(path, kit::TableViewScrollPosition::Middle, false);
            TestSurface::settle();
        }
        return static_cast<MerchantsSubmitTableViewCell *>(table->cellForRowAtIndexPath(path));
    }
    QStringList names(const QList<MerchantListItem> &rows) const
    {
        QStringList out;
        for (const MerchantListItem &r : rows)
            out << r.value(QStringLiteral("merchantName")).toString();
        return out;
    }
    MyMerchantsViewController *list = nullptr;
};

TEST_F(MerchantListTest, FirstPageFillsBothTabsAndTitlesThemWithTheTotals)
{
    test::TipRecorder tips;
    server.on(FirstPagePath, Reply::ok(firstPage({row(1, "甲", daysAgo(0))}, 17,
                                                 {row(9, "乙店", daysAgo(3)), row(10, "丙店", daysAgo(4))}, 12)));
    openList();
    EXPECT_TRUE(tips.texts().contains(QStringLiteral("数据加载中...")));
    const test::RecordedRequest request = server.last(FirstPagePath);
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.queryValue(QStringLiteral("access_token")), Token);
    EXPECT_EQ(list->currentSelectStatus(), MyMerchantsViewController::NotPassedTab);
    EXPECT_EQ(list->notPassedAuditDataButton()->titleForState(kit::ControlState::Normal), QStringLiteral("待修改(12)"));
    EXPECT_EQ(list->submitDataButton()->titleForState(kit::ControlState::Normal), QStringLiteral("已提交(17)"));
    EXPECT_EQ(names(list->notPassedAuditDatas()), (QStringList{QStringLiteral("乙店"), QStringLiteral("丙店")}));
    EXPECT_EQ(list->sectionIndexTitles(), QStringList{QStringLiteral("今天")});
    EXPECT_EQ(list->emptyTabLabel(), nullptr);
    EXPECT_FALSE(AppFlags::shared().isMainviewRefresh());
    // The to-modify rows: name and modify time, full-width line under the last.
    auto *last = static_cast<MainMerchantsTabelViewCell *>(list->notPassedTabelView()->cellForRowAtIndexPath(kit::IndexPath(0, 1)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->customLabel()->text(), QStringLiteral("丙店"));
    EXPECT_EQ(last->timeLabel()->text(), daysAgo(4));
    EXPECT_TRUE(last->isLastRow());
    EXPECT_EQ(server.count(ListPath), 0);
    test::saveScreenshot(window.get(), QStringLiteral("merchant_list_to_modify"));
}

TEST_F(MerchantListTest, EmptyTabsSayWhyAndNothingIsSentWithoutALogin)
{
    server.on(FirstPagePath, Reply::ok(firstPage({}, 0, {}, 0)));
    openList();
    ASSERT_TRUE(list->emptyTabLabel());
    EXPECT_EQ(list->emptyTabLabel()->text(), QStringLiteral("没有商户需要修改资料"));
    servePages([](const QString &, int) { return Reply::ok(listPage({}, 0)); });
    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));
    ASSERT_TRUE(list->emptyTabLabel());
    EXPECT_EQ(list->emptyTabLabel()->text(), QStringLiteral("没有商户提交资料"));

    // Logged out: the screen stays empty, and a page load brings the login back instead.
    nav->popViewController(false);
    TestSurface::settle();
    AppFlags::shared().setIsLogin(false);
    server.clearRequests();
    auto *loggedOut = show(new MyMerchantsViewController);
    TestSurface::settle();
    EXPECT_EQ(server.count(), 0);
    loggedOut->refreshView();
    EXPECT_EQ(server.count(), 0);
    EXPECT_TRUE(shell->loginPresentedOver(loggedOut));
    EXPECT_TRUE(shell->poppedToRoot());
}

// The day groups of submitted rows: whole dates, the year included; anything that is not a date
// is older.
TEST_F(MerchantListTest, SubmittedRowsFallIntoTodayYesterdayAndOlder)
{
    const QString sameDayLastYear = QDate::currentDate().addYears(-1).toString(QStringLiteral("yyyy-MM-dd 09:00:00"));
    const QJsonArray rows{row(1, "today", daysAgo(0)),
                          row(2, "last year", sameDayLastYear),
                          row(3, "yesterday", daysAgo(1)),
                          row(4, "three days", daysAgo(3)),
                          row(5, "short", QStringLiteral("2026")),
                          row(6, "garbled", QStringLiteral("abcde-fg-hijk")),
                          QJsonObject{{QStringLiteral("merchantId"), 7}, {QStringLiteral("merchantName"), QStringLiteral("missing")},
                                      {QStringLiteral("status"), 2}},
                          row(8, "null", QString())};
    QJsonObject nullTime = rows.at(7).toObject();
    nullTime.insert(QStringLiteral("submitTime"), QJsonValue::Null);
    QJsonArray withNull = rows;
    withNull[7] = nullTime;
    server.on(FirstPagePath, Reply::ok(firstPage(withNull, 8, {}, 0)));
    openList();
    EXPECT_EQ(list->sectionIndexTitles(), (QStringList{QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("更早")}));
    EXPECT_EQ(names(list->todayArray()), QStringList{QStringLiteral("today")});
    EXPECT_EQ(names(list->yestedayArray()), QStringList{QStringLiteral("yesterday")});
    EXPECT_EQ(names(list->moreArray()), (QStringList{QStringLiteral("last year"), QStringLiteral("three days"), QStringLiteral("short"),
                                                     QStringLiteral("garbled"), QStringLiteral("missing"), QStringLiteral("null")}));
    // The tab's page 1 brings the same rows in their place; short and missing times show as they are.
    servePages([withNull](const QString &, int) { return Reply::ok(listPage(withNull, 8)); });
    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(list->sectionedMerchantsArray().size(), 3);
    EXPECT_EQ(list->moreArray().size(), 6);
    ASSERT_TRUE(submitCell(2, 2));
    EXPECT_EQ(submitCell(2, 2)->timeLabel()->text(), QStringLiteral("2026"));
    ASSERT_TRUE(submitCell(2, 4));
    EXPECT_EQ(submitCell(2, 4)->timeLabel()->text(), QString());
    EXPECT_FALSE(submitCell(2, 4)->isLastRow());
    ASSERT_TRUE(submitCell(2, 5));
    EXPECT_TRUE(submitCell(2, 5)->isLastRow());
}

TEST(MerchantDayGroupTest, ComparesWholeDatesAcrossAYearBoundary)
{
    struct Case {
        const char *submitTime;
        const char *today;
        MerchantDayGroup group;
    };
    const Case cases[] = {
        {"2027-01-01 08:00:00", "2027-01-01", MerchantDayGroup::Today},
        {"2026-12-31 23:59:59", "2027-01-01", MerchantDayGroup::Yesterday},
        {"2026-01-01 08:00:00", "2027-01-01", MerchantDayGroup::Older},   // same month and day, a year before
        {"2026-12-31 23:59:59", "2026-12-31", MerchantDayGroup::Today},
        {"2025-12-31 10:00:00", "2026-12-31", MerchantDayGroup::Older},
        {"2026-12-30", "2026-12-31", MerchantDayGroup::Yesterday},
        {"2024-02-29 10:00:00", "2024-03-01", MerchantDayGroup::Yesterday},
        {"12-31", "2026-12-31", MerchantDayGroup::Older},
        {"", "2026-12-31", MerchantDayGroup::Older},
        {"2026-13-31 10:00", "2026-12-31", MerchantDayGroup::Older},
    };
    for (const Case &c : cases)
        EXPECT_EQ(merchantDayGroup(QString::fromUtf8(c.submitTime), QDate::fromString(QString::fromLatin1(c.today), Qt::ISODate)), c.group)
            << c.submitTime << " on " << c.today;
}

// Pages of the submitted tab: a change of tab loads page 1 in place of the rows, the footer adds
// pages, a failed page leaves the counter so that the same page is asked again, a refresh starts
// over on both tabs.
TEST_F(MerchantListTest, PagingAddsPagesAndAFailedPageIsAskedAgain)
{
    server.on(FirstPagePath, Reply::ok(firstPage({row(1, "first", daysAgo(0))}, 25, {row(90, "r1", daysAgo(2))}, 11)));
    openList();
    int failPage = 3;
    int failures = 0;
    servePages([&](const QString &filter, int page) {
        if (filter != QLatin1String("1"))
            return Reply::ok(listPage({row(91, "r-page", daysAgo(5))}, 11));
        if (page == failPage && failures++ == 0)
            return Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500);
        QJsonArray content;
        const int count = page == 3 ? 5 : 10;
        for (int i = 0; i < count; ++i) {
            const int n = (page - 1) * 10 + i;
            // Page 1 holds today and yesterday, later pages only older rows.
            content.append(row(100 + n, QStringLiteral("m%1").arg(n), daysAgo(page == 1 ? (i < 6 ? 0 : 1) : 10 + n), i % 4 == 3 ? 7 : 1));
        }
        return Reply::ok(listPage(content, 25));
    });

    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(list->wrapTableScrollView()->contentOffset().x(), 320);
    test::RecordedRequest request = server.last(ListPath);
    EXPECT_EQ(request.queryValue(QStringLiteral("page.pn")), QStringLiteral("1"));
    EXPECT_EQ(request.queryValue(QStringLiteral("page.size")), QStringLiteral("10"));
    EXPECT_EQ(request.queryValue(QStringLiteral("auditStatus")), QStringLiteral("1"));
    EXPECT_EQ(request.queryValue(QStringLiteral("access_token")), Token);
    // The first page's row was replaced by page 1.
    EXPECT_EQ(list->todayArray().size(), 6);
    EXPECT_EQ(list->yestedayArray().size(), 4);
    EXPECT_TRUE(list->moreArray().isEmpty());
    EXPECT_EQ(list->submitDataButton()->titleForState(kit::ControlState::Normal), QStringLiteral("已提交(25)"));

    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(waitForPage(2));
    EXPECT_EQ(server.last(ListPath).queryValue(QStringLiteral("page.pn")), QStringLiteral("2"));
    EXPECT_EQ(list->curSubmitPageNum(), 2);
    EXPECT_EQ(list->moreArray().size(), 10);
    EXPECT_EQ(list->sectionIndexTitles(), (QStringList{QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("更早")}));

    // Page 3 fails: the counter stays on 2 and nothing is added; the wheel past the end asks for
    // 3 again.
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(waitForPage(3));
    EXPECT_EQ(server.last(ListPath).queryValue(QStringLiteral("page.pn")), QStringLiteral("3"));
    EXPECT_EQ(list->curSubmitPageNum(), 2);
    EXPECT_EQ(list->moreArray().size(), 10);
    ASSERT_TRUE(list->puller().header());
    EXPECT_EQ(list->puller().header()->superview(), list->submitTabelView());
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(waitForPage(4));
    EXPECT_EQ(server.last(ListPath).queryValue(QStringLiteral("page.pn")), QStringLiteral("3"));
    EXPECT_EQ(list->curSubmitPageNum(), 3);
    EXPECT_EQ(list->moreArray().size(), 15);
    // Titles never repeat and match the sections one to one.
    EXPECT_EQ(list->sectionIndexTitles().size(), 3);
    EXPECT_EQ(list->sectionedMerchantsArray().size(), 3);
    // The footer lies under the rows: 3 headers and 25 rows.
    EXPECT_EQ(list->puller().footer()->frame().y(), 3 * 25 + 25 * 60);
    test::saveScreenshot(window.get(), QStringLiteral("merchant_list_submitted"));

    // The tab is full: the next page is asked, adds nothing, and the counter moves on.
    failPage = -1;
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(waitForPage(5));
    EXPECT_EQ(list->curSubmitPageNum(), 4);
    EXPECT_EQ(list->moreArray().size(), 15);

    // Back at the top, a pull-down refresh starts over on both tabs.
    ASSERT_TRUE(TestSurface::turnWheel(list->submitTabelView(), -20));
    EXPECT_EQ(list->submitTabelView()->contentOffset().y(), 0);
    ASSERT_TRUE(TestSurface::drag(list->submitTabelView(), QPointF(160, 60), QPointF(0, 300)));
    ASSERT_TRUE(waitForPage(6));
    EXPECT_EQ(server.last(ListPath).queryValue(QStringLiteral("page.pn")), QStringLiteral("1"));
    EXPECT_EQ(list->curSubmitPageNum(), 1);
    EXPECT_EQ(list->curNotPassedPageNum(), 1);
    EXPECT_EQ(list->todayArray().size() + list->yestedayArray().size() + list->moreArray().size(), 10);

    // A sideways swipe on the rows back to the to-modify tab loads its page 1 in place of its rows.
    ASSERT_TRUE(TestSurface::drag(list->submitTabelView(), QPointF(60, 200), QPointF(200, 0)));
    TestSurface::settle();
    EXPECT_EQ(list->wrapTableScrollView()->contentOffset().x(), 0);
    ASSERT_TRUE(waitForPage(7));
    EXPECT_EQ(server.last(ListPath).queryValue(QStringLiteral("auditStatus")), QStringLiteral("3"));
    EXPECT_EQ(list->currentSelectStatus(), MyMerchantsViewController::NotPassedTab);
    EXPECT_EQ(names(list->notPassedAuditDatas()), QStringList{QStringLiteral("r-page")});
    EXPECT_EQ(list->notPassedAuditDataButton()->titleForState(kit::ControlState::Normal), QStringLiteral("待修改(11)"));
}

// A wheel turned on past the end while a page is on its way asks for that page once: the notches
// that follow neither ask again nor move the page counter, and the page's rows come when it does.
TEST_F(MerchantListTest, AWheelTurnedOnWhileAPageLoadsAsksForItOnce)
{
    server.on(FirstPagePath, Reply::ok(firstPage({row(1, "first", daysAgo(0))}, 25, {row(90, "r1", daysAgo(2))}, 11)));
    openList();
    std::atomic<bool> hold = false;
    servePages([&hold](const QString &, int page) {
        QJsonArray content;
        for (int i = 0; i < 10; ++i) {
            const int n = (page - 1) * 10 + i;
            content.append(row(100 + n, QStringLiteral("m%1").arg(n), daysAgo(10 + n)));
        }
        const Reply reply = Reply::ok(listPage(content, 25));
        return hold ? reply.heldBack() : reply;
    });
    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));

    hold = true;
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) == 2; }));
    for (int notch = 0; notch < 10; ++notch)
        ASSERT_TRUE(TestSurface::turnWheel(list->currentTableView(), 1)) << notch;
    TestSurface::settle();
    EXPECT_EQ(server.count(ListPath), 2) << "no second request while the page is on its way";
    EXPECT_EQ(list->puller().footer()->state(), kit::LoadMoreTableFooterView::State::Loading);

    hold = false;
    server.releaseHeldReplies();
    ASSERT_TRUE(waitForPage(2));
    EXPECT_EQ(server.last(ListPath).queryValue(QStringLiteral("page.pn")), QStringLiteral("2"));
    EXPECT_EQ(list->curSubmitPageNum(), 2);
    EXPECT_EQ(list->moreArray().size(), 20);
    EXPECT_EQ(list->puller().footer()->state(), kit::LoadMoreTableFooterView::State::Normal);
}

// A sideways swipe on a row changes the tab: the list deletes nothing, so no row offers "删除".
TEST_F(MerchantListTest, ASidewaysSwipeOnARowChangesTheTabAndOffersNoDeletion)
{
    server.on(FirstPagePath, Reply::ok(firstPage({row(1, "first", daysAgo(0))}, 1, {row(90, "r1", daysAgo(2))}, 1)));
    openList();
    servePages([](const QString &, int) { return Reply::ok(listPage({row(1, "first", daysAgo(0))}, 1)); });
    kit::TableView *table = list->notPassedTabelView();
    const QPointF onRow = table->rectForRowAtIndexPath(kit::IndexPath(0, 0)).center();
    ASSERT_TRUE(TestSurface::reachPoint(table, onRow));
    ASSERT_TRUE(TestSurface::drag(table, onRow, QPointF(-200, 0)));
    EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")), nullptr);
    TestSurface::settle();
    EXPECT_EQ(list->wrapTableScrollView()->contentOffset().x(), 320);
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(list->currentSelectStatus(), MyMerchantsViewController::SubmittedTab);
    EXPECT_EQ(TestSurface::findButton(list->submitTabelView(), QStringLiteral("删除")), nullptr);
}

// Scrolled down a long tab, a tab change that brings page 1 back shows its rows from the top
// instead of a blank page past their end.
TEST_F(MerchantListTest, RowsReplacedByPageOneShowFromTheTop)
{
    server.on(FirstPagePath, Reply::ok(firstPage({}, 25, {}, 0)));
    openList();
    servePages([](const QString &filter, int page) {
        QJsonArray content;
        for (int i = 0; filter == QLatin1String("1") && i < 10; ++i)
            content.append(row(page * 100 + i, QStringLiteral("p%1-%2").arg(page).arg(i), daysAgo(30 + page * 10 + i)));
        return Reply::ok(listPage(content, 25));
    });
    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(waitForPage(2));
    kit::TableView *table = list->submitTabelView();
    table->scrollToRowAtIndexPath(kit::IndexPath(0, 19), kit::TableViewScrollPosition::Bottom, false);
    TestSurface::settle();
    ASSERT_GT(table->contentOffset().y(), 10 * 60);

    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(3));
    TestSurface::settle();
    EXPECT_EQ(list->moreArray().size(), 10);
    EXPECT_EQ(table->contentOffset().y(), 0);
    auto *first = static_cast<MerchantsSubmitTableViewCell *>(table->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->customLabel()->text(), QStringLiteral("p1-0"));
}

// A reused row shows the state of the row it shows now, and nothing for a state without a text.
TEST_F(MerchantListTest, SubmittedRowsShowTheirStatesAndAReusedRowKeepsNoStaleState)
{
    struct Look {
        int status;
        const char *text;
        QColor color;
    };
    const Look looks[] = {{1, "待审核", QColor(249, 150, 30)}, {2, "审核通过", QColor(32, 170, 239)},
                          {6, "重新审核", QColor(249, 150, 30)}, {7, "异常商户", QColor(255, 59, 48)},
                          {99, "", QColor(Qt::black)}, {3, "", QColor(Qt::black)}};
    server.on(FirstPagePath, Reply::ok(firstPage({}, 0, {}, 0)));
    openList();
    // First every row abnormal, then the same rows with other states: the cells are reused.
    int round = 0;
    servePages([&round, &looks](const QString &, int) {
        QJsonArray content;
        for (int i = 0; i < 6; ++i)
            content.append(row(i, QStringLiteral("m%1").arg(i), daysAgo(0), round == 0 ? 7 : looks[i].status));
        return Reply::ok(listPage(content, 6));
    });
    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));
    QList<kit::TableViewCell *> before = list->submitTabelView()->visibleCells();
    ASSERT_EQ(before.size(), 6);
    round = 1;
    list->refreshView();
    ASSERT_TRUE(waitForPage(2));
    TestSurface::settle();
    for (int i = 0; i < 6; ++i) {
        MerchantsSubmitTableViewCell *cell = submitCell(0, i);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(before.contains(cell)) << "row " << i << " has a new cell";
        EXPECT_EQ(cell->auditStatusLabel()->text(), QString::fromUtf8(looks[i].text)) << looks[i].status;
        EXPECT_EQ(cell->auditStatusLabel()->textColor(), looks[i].color) << looks[i].status;
    }
}

// Refusal, expiry and failures of both calls.
TEST_F(MerchantListTest, FailuresOfTheFirstPageAndOfAPage)
{
    test::TipRecorder tips;
    server.on(FirstPagePath, Reply::refusal(QStringLiteral("服务维护中"), QStringLiteral("3001")));
    openList();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("服务维护中"));
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3001"));
    TestSurface::tapAlertButton(0);
    EXPECT_TRUE(list->notPassedAuditDatas().isEmpty());

    server.on(FirstPagePath, Reply::raw("<html>502</html>", QStringLiteral("text/html")));
    list->getMainFirstPageAllDataArrayWithCompletionBlock([] { ADD_FAILURE() << "completion after a failure"; });
    EXPECT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试")));
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

    // A page refused: the alert, the rows stay.
    server.on(FirstPagePath, Reply::ok(firstPage({}, 0, {row(1, "keep", daysAgo(1))}, 1)));
    bool completed = false;
    list->getMainFirstPageAllDataArrayWithCompletionBlock([&completed] { completed = true; });
    ASSERT_TRUE(test::waitUntil([&] { return completed; }));
    server.on(ListPath, Reply::refusal(QStringLiteral("拒绝"), QStringLiteral("42")));
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：42"));
    TestSurface::tapAlertButton(0);
    EXPECT_EQ(names(list->notPassedAuditDatas()), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(list->curNotPassedPageNum(), 1);
    EXPECT_FALSE(list->isReloading());

    // A page whose session expired: the login over the list, the home stack back to its root.
    server.on(ListPath, Reply::sessionExpired());
    ASSERT_TRUE(wheelToNextPage());
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(list); }));
    EXPECT_TRUE(shell->poppedToRoot());
    EXPECT_EQ(names(list->notPassedAuditDatas()), QStringList{QStringLiteral("keep")});

    // The first page's session expired likewise.
    shell->clear();
    server.on(FirstPagePath, Reply::sessionExpired());
    list->getMainFirstPageAllDataArrayWithCompletionBlock({});
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(list); }));
}

// A row opens its detail page with its id; coming back does not reload the list.
TEST_F(MerchantListTest, RowsOpenTheirDetailPagesAndTheListDoesNotReloadOnReturn)
{
    server.on(FirstPagePath, Reply::ok(firstPage({row(5001, "submitted", daysAgo(0), 2)}, 1, {row(6001, "rejected", daysAgo(1), 3)}, 1)));
    server.on(DetailPath, Reply::refusal());
    openList();
    ASSERT_TRUE(TestSurface::selectRow(list->notPassedTabelView(), kit::IndexPath(0, 0)));
    TestSurface::settle();
    auto *failure = qobject_cast<AuditStatusFailureViewController *>(top());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->merchantsID(), QStringLiteral("6001"));
    ASSERT_TRUE(waitForAlert());
    TestSurface::tapAlertButton(0);
    nav->popViewController(false);
    TestSurface::settle();
    EXPECT_FALSE(list->isClickedSelectedRow());

    servePages([](const QString &, int) { return Reply::ok(listPage({row(5001, "submitted", daysAgo(0), 2)}, 1)); });
    ASSERT_TRUE(TestSurface::tap(list->submitDataButton()));
    ASSERT_TRUE(waitForPage(1));
    ASSERT_TRUE(TestSurface::selectRow(list->submitTabelView(), kit::IndexPath(0, 0)));
    TestSurface::settle();
    auto *success = qobject_cast<AuditStatusSuccessViewController *>(top());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->merchantsID(), QStringLiteral("5001"));
    ASSERT_TRUE(waitForAlert());
    TestSurface::tapAlertButton(0);
    nav->popViewController(false);
    TestSurface::settle();
    EXPECT_EQ(server.count(FirstPagePath), 1);
    EXPECT_EQ(server.count(ListPath), 1);
    EXPECT_EQ(list->todayArray().size(), 1);
    // The map button is wired but never shown.
    ASSERT_TRUE(list->navigationBarView()->rightButton());
    EXPECT_TRUE(list->navigationBarView()->rightButton()->isHidden());
}

// The "地图" button is kept hidden: no finger reaches it, and the app is asked for nothing.
TEST_F(MerchantListTest, TheMapButtonIsHiddenAndNoFingerReachesIt)
{
    server.on(FirstPagePath, Reply::ok(firstPage({}, 0, {}, 0)));
    openList();
    kit::Button *map = list->navigationBarView()->rightButton();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->titleForState(kit::ControlState::Normal), QStringLiteral("地图"));
    EXPECT_FALSE(TestSurface::tap(map));
    EXPECT_TRUE(shell->calls().isEmpty());
}

} // namespace
