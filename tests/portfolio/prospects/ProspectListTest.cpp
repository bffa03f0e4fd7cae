// The prospect list against the business server on loopback: order and look of the rows, the empty
// text, loading on appearing and by pulling, refusals and failures, and the way to the other
// screens.
#include "ProspectFixture.h"

#include "core/Units.h"
#include "portfolio/prospects/AddMyBusinessViewController.h"
#include "portfolio/prospects/FollowUpViewController.h"
#include "portfolio/prospects/MyBusinessMainViewController.h"

#include <QFileInfo>
#include "support/TipRecorder.h"

using kit::TestSurface;
using test::Reply;
using namespace prospecttest;

namespace {

class ProspectListTest : public ProspectTest {
protected:
    MyBusinessMainViewController *openList()
    {
        auto *list = show(new MyBusinessMainViewController);
        EXPECT_TRUE(test::waitUntil([list] { return !list->runningRequest().isRunning(); }));
        return list;
    }
    static BusinessTableViewCell *cellAt(MyBusinessMainViewController *list, int row)
    {
        // The row is scrolled into view before its cell is requested; the cast gives null when
        // there is no cell or the cell has another type.
        kit::TableView *table = list->businessTabelView();
        table->scrollToRowAtIndexPath(kit::IndexPath(0, row), kit::TableViewScrollPosition::None, false);
        return dynamic_cast<BusinessTableViewCell *>(table->cellForRowAtIndexPath(kit::IndexPath(0, row)));
    }
};

TEST_F(ProspectListTest, RowsAreSortedByStatusHighestFirstWithTheirTextsAndColours)
{
    // Five prospects in id order, with statuses 0, 3, 1, 2 and 3.
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 0), prospect(2, QStringLiteral("乙"), 3),
                                             prospect(3, QStringLiteral("丙"), 1), prospect(4, QStringLiteral("丁"), 2),
                                             prospect(5, QStringLiteral("戊"), 3)}));
    MyBusinessMainViewController *list = openList();
    ASSERT_EQ(list->businessTabelView()->numberOfRowsInSection(0), 5);
    struct Row { const char *name; const char *status; QColor colour; };
    // Rows are expected in descending status: 3, 3, 2, 1, 0. The two status-3 rows keep their
    // server order, 乙 (id 2) before 戊 (id 5). Each status has its own text and colour.
    const Row expected[] = {{"乙", "跟进中", Qt::black}, {"戊", "跟进中", Qt::black}, {"丁", "待联系", QColor(227, 32, 32)},
                            {"丙", "已开通", QColor(0, 153, 68)}, {"甲", "关闭", QColor(180, 180, 180)}};
    for (int row = 0; row < 5; ++row) {
        BusinessTableViewCell *cell = cellAt(list, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLabel()->text(), QString::fromUtf8(expected[row].name)) << row;
        EXPECT_EQ(cell->statusLabel()->text(), QString::fromUtf8(expected[row].status)) << row;
        EXPECT_EQ(cell->statusLabel()->textColor(), expected[row].colour) << row;
        // All rows share the fixture's default time, shown without the year and the seconds.
        EXPECT_EQ(cell->timeLabel()->text(), QStringLiteral("03-09 14:05")) << row;
    }
    EXPECT_EQ(cellAt(list, 0)->addressLabel()->text(), QStringLiteral("乙的店"));
    // No empty-text label exists while there are rows.
    EXPECT_EQ(list->emptyLabel(), nullptr);
    EXPECT_EQ(server.requests(ListPath).first().queryValue(QStringLiteral("access_token")), kToken);
    // After the load, the local photo folder exists as a directory.
    EXPECT_TRUE(QFileInfo(Units::saveMyBusinessImageFolderPath()).isDir());
    test::saveScreenshot(window.get(), QStringLiteral("prospect_list"));
}

TEST_F(ProspectListTest, AStatusOutsideTheRangeLeavesNothingOfAReusedRow)
{
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 2)}));
    MyBusinessMainViewController *list = openList();
    ASSERT_EQ(cellAt(list, 0)->statusLabel()->text(), QStringLiteral("待联系"));
    // The second reply has status 7, outside 0 to 3, and an updateTime too short to be
    // reformatted.
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 7, QStringLiteral("短"))}));
    // Reloads by a direct call with no completion block, not by pulling.
    list->getMyBusinessDataWithCompletionBlock({});
    ASSERT_TRUE(test::waitUntil([list] { return !list->runningRequest().isRunning(); }));
    kit::TestSurface::settle();
    BusinessTableViewCell *cell = cellAt(list, 0);
    // The reused cell must not keep the old 待联系 text or its red colour. An unknown status gives
    // empty text in black, and the short time is shown as received.
    EXPECT_TRUE(cell->statusLabel()->text().isEmpty());
    EXPECT_EQ(cell->statusLabel()->textColor(), QColor(Qt::black));
    EXPECT_EQ(cell->timeLabel()->text(), QStringLiteral("短"));
}

TEST_F(ProspectListTest, NoProspectsShowTheEmptyTextUntilAScrollComesToRest)
{
    server.on(ListPath, Reply::ok(QJsonArray{}));
    MyBusinessMainViewController *list = openList();
    ASSERT_NE(list->emptyLabel(), nullptr);
    EXPECT_EQ(list->emptyLabel()->text(), QStringLiteral("最近添加的商机会在这里"));
    // The pull header is back in its normal state after an empty load.
    EXPECT_EQ(list->refreshHeaderView()->state(), kit::RefreshTableHeaderView::State::Normal);
    test::saveScreenshot(window.get(), QStringLiteral("prospect_list_empty"));

    // A first prospect arrives: the text stays behind the row until a scroll rests.
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 3)}));
    list->getMyBusinessDataWithCompletionBlock({});
    ASSERT_TRUE(test::waitUntil([list] { return list->businessArray().size() == 1; }));
    // The label is still there although a row arrived; it goes only when a scroll ends
    // decelerating, which the call below simulates.
    EXPECT_NE(list->emptyLabel(), nullptr);
    list->scrollViewDidEndDecelerating(list->businessTabelView());
    EXPECT_EQ(list->emptyLabel(), nullptr);
}

TEST_F(ProspectListTest, APullWhileTheAppearingLoadRunsSendsNothingMoreAndTheHeaderClosesWithIt)
{
    // heldBack keeps this reply until releaseHeldReplies, so the load started on appearing stays
    // in flight.
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 3)}).heldBack());
    auto *list = show(new MyBusinessMainViewController);
    // Waits until that first request has reached the server.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) == 1; }));
    TestSurface::pullDown(list->businessTabelView());
    EXPECT_TRUE(list->isLoading());
    // Gives a second request time to show up; the count must stay at one.
    test::spin(50);
    EXPECT_EQ(server.count(ListPath), 1);
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([list] { return list->businessArray().size() == 1; }));
    // Once the held reply lands, loading ends and the header closes, still with only one request
    // sent.
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(list->refreshHeaderView()->state(), kit::RefreshTableHeaderView::State::Normal);
    EXPECT_EQ(server.count(ListPath), 1);
}

TEST_F(ProspectListTest, ARefusalAfterAPullKeepsTheRowsAndALaterPullWorks)
{
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 3)}));
    MyBusinessMainViewController *list = openList();
    // The alert shows the refusal's message as its title and the code after 错误编码.
    server.on(ListPath, Reply::refusal(QStringLiteral("查询失败"), QStringLiteral("77")));
    TestSurface::pullDown(list->businessTabelView());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("查询失败"));
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：77"));
    // After the refusal, loading is over, the header is normal and the earlier row is kept.
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(list->refreshHeaderView()->state(), kit::RefreshTableHeaderView::State::Normal);
    EXPECT_EQ(list->businessArray().size(), 1);
    dismissAlert();

    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 3), prospect(2, QStringLiteral("乙"), 1)}));
    // Tells the header that its load finished before the next pull.
    list->refreshHeaderView()->dataSourceDidFinishedLoading(list->businessTabelView());
    TestSurface::pullDown(list->businessTabelView());
    ASSERT_TRUE(test::waitUntil([list] { return list->businessArray().size() == 2; }));
}

TEST_F(ProspectListTest, ExpiryPresentsTheLoginAndOtherFailuresTheNetworkTip)
{
    // An expired session makes the list present the login over itself through the shell.
    server.on(ListPath, Reply::sessionExpired());
    MyBusinessMainViewController *list = openList();
    EXPECT_TRUE(shell->loginPresentedOver(list));
    // An HTML body instead of JSON makes an unreadable reply.
    server.on(ListPath, Reply::raw("<html>bad gateway</html>", QStringLiteral("text/html")));
    test::TipRecorder tips;
    list->getMyBusinessDataWithCompletionBlock({});
    ASSERT_TRUE(tips.waitFor(NetworkTip));
    // This failure only shows the network tip; the login is not presented a second time.
    EXPECT_EQ(shell->loginCount(), 1);
}

TEST_F(ProspectListTest, AddOpensTheFormAndARowItsFollowUpPageWhoseReturnReloads)
{
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 3), prospect(8, QStringLiteral("乙"), 2)}));
    server.on(DetailPath, Reply::ok(prospect(8, QStringLiteral("乙"), 2)));
    MyBusinessMainViewController *list = openList();
    ASSERT_TRUE(TestSurface::tap(list->navigationBarView()->rightButton()));
    kit::TestSurface::settle();
    EXPECT_NE(dynamic_cast<AddMyBusinessViewController *>(top()), nullptr);
    // Popping back from the form triggers the second list request that the wait below counts.
    nav->popViewController(false);
    kit::TestSurface::settle();
    // Back from the form the list asks again. The next page's opening would cancel that request
    // while it runs, and the server may record a cancelled request after the count below is
    // taken, so it is let finish first.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) == 2 && !list->runningRequest().isRunning(); }));

    // Row 1 is id 8, because status 3 sorts before status 2.
    ASSERT_TRUE(TestSurface::selectRow(list->businessTabelView(), kit::IndexPath(0, 1)));
    kit::TestSurface::settle();
    auto *followUp = dynamic_cast<FollowUpViewController *>(top());
    ASSERT_NE(followUp, nullptr);
    EXPECT_EQ(followUp->businessId(), 8);
    // The follow-up page fetches the prospect's detail once.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(DetailPath) == 1; }));

    // The status changed meanwhile: back on the list the row moved and reads the new status.
    server.on(ListPath, Reply::ok(QJsonArray{prospect(1, QStringLiteral("甲"), 3), prospect(8, QStringLiteral("乙"), 0)}));
    // The wait below then needs only one more list request after the pop.
    const int before = server.count(ListPath);
    nav->popViewController(false);
    kit::TestSurface::settle();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(ListPath) >= before + 1 && !list->runningRequest().isRunning(); }));
    kit::TestSurface::settle();
    EXPECT_EQ(cellAt(list, 1)->statusLabel()->text(), QStringLiteral("关闭"));
}

} // namespace
