// The sign-in date list and the staff list against the business server on loopback: the date
// list's pages and their guard, the pull-down refresh, the empty label, a load given up when the
// list goes, the staff list and the ways on to a member's days and a day's track.
#include "../FieldScreenFixture.h"

#include "fieldtools/maps/MapsDateTableVC.h"
#include "fieldtools/maps/MapsPersonnelViewController.h"
#include "fieldtools/maps/MapsViewController.h"
#include "support/TipRecorder.h"

using kit::TestSurface;
using test::Reply;
using namespace fieldtest;

namespace {

const QString DatesPath = actionPath("system_user_sign_date");
const QString StaffPath = actionPath("market_list");
const QString TrackPath = actionPath("system_user_sign_list");

// The server's days: `total` dates, newest first, ten to a page.
Reply datesPage(const test::RecordedRequest &request, int total)
{
    const int page = request.field(QStringLiteral("page.pn")).toInt();
    const int size = request.field(QStringLiteral("page.size")).toInt();
    QJsonArray dates;
    for (int i = (page - 1) * size; i < std::min(total, page * size); ++i)
        dates.append(QDate(2026, 12, 1).addDays(-i).toString(QStringLiteral("yyyy-MM-dd")));
    return Reply::ok(QJsonObject{{"signDate", dates}, {"totalRow", total}});
}

class SignInListsTest : public FieldScreenFixture {
protected:
    void serveDates(int total)
    {
        server.on(DatesPath, [total](const test::RecordedRequest &r) { return datesPage(r, total); });
    }
    MapsDateTableVC *openDates()
    {
        auto *list = new MapsDateTableVC;
        push(list);
        EXPECT_TRUE(waitAnswered(list, DatesPath));
        TestSurface::settle();
        return list;
    }
    // A pull-up, and its load (if one goes out) answered.
    void pullUp(MapsDateTableVC *list)
    {
        const int before = server.count(DatesPath);
        TestSurface::pullUp(list->mapsDateTabelView());
        TestSurface::settle();   // the lift has been handled: a page it asks for is on its way
        if (list->isLoading() || server.count(DatesPath) > before) {
            EXPECT_TRUE(waitAnswered(list, DatesPath, before + 1));
        }
        TestSurface::settle();
    }
    QList<int> pagesAsked() const
    {
        QList<int> pages;
        for (const test::RecordedRequest &r : server.requests(DatesPath))
            pages << r.field(QStringLiteral("page.pn")).toInt();
        return pages;
    }
};

} // namespace

TEST_F(SignInListsTest, PagesUpToTheTotal)
{
    serveDates(25);
    MapsDateTableVC *list = openDates();
    EXPECT_EQ(list->navigationBarView()->titleLabel()->text(), QStringLiteral("每日记录"));
    EXPECT_EQ(list->mapsDateArray().size(), 10);
    const test::RecordedRequest first = server.last(DatesPath);
    EXPECT_EQ(first.field(QStringLiteral("page.size")), QStringLiteral("10"));
    EXPECT_EQ(first.field(QStringLiteral("access_token")), Token);
    EXPECT_FALSE(first.hasField(QStringLiteral("systemId")));   // the staff member's own days
    screenshot(QStringLiteral("maps_dates"));

    pullUp(list);
    pullUp(list);
    EXPECT_EQ(list->mapsDateArray().size(), 25);
    EXPECT_EQ(list->pageNumber(), 3);
    EXPECT_EQ(list->mapsDateArray().last(), QStringLiteral("2026-11-07"));

    // 25 dates: a fourth page is not asked for, the page number stays, the footer is free again.
    pullUp(list);
    pullUp(list);
    EXPECT_EQ(pagesAsked(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(list->pageNumber(), 3);
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(list->loadMoreFooterView()->state(), kit::LoadMoreTableFooterView::State::Normal);
}

TEST_F(SignInListsTest, ATotalOfTwentyAllowsAThirdPageThatAddsNothing)
{
    serveDates(20);
    MapsDateTableVC *list = openDates();
    pullUp(list);
    EXPECT_EQ(list->mapsDateArray().size(), 20);
    pullUp(list);   // 20 / 10 + 1 = 3 may be asked for
    pullUp(list);
    EXPECT_EQ(pagesAsked(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(list->mapsDateArray().size(), 20);
}

TEST_F(SignInListsTest, PullDownStartsAgainFromPageOne)
{
    serveDates(25);
    MapsDateTableVC *list = openDates();
    pullUp(list);
    ASSERT_EQ(list->mapsDateArray().size(), 20);

    // The server now has fewer days than the list shows.
    serveDates(4);
    TestSurface::pullDown(list->mapsDateTabelView());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(DatesPath) == 3 && !list->isLoading(); }));
    TestSurface::settle();
    EXPECT_EQ(server.last(DatesPath).field(QStringLiteral("page.pn")), QStringLiteral("1"));
    EXPECT_EQ(list->mapsDateArray().size(), 4);
    EXPECT_EQ(list->pageNumber(), 1);
    EXPECT_EQ(list->refreshHeaderView()->state(), kit::RefreshTableHeaderView::State::Normal);
}

TEST_F(SignInListsTest, AReplyWithoutDatesShowsTheEmptyLabel)
{
    server.on(DatesPath, Reply::ok(QJsonArray{1, 2}));
    auto *list = new MapsDateTableVC;
    push(list);
    ASSERT_TRUE(waitAnswered(list, DatesPath));
    TestSurface::settle();
    auto *label = qobject_cast<kit::Label *>(list->wrapContentView()->viewWithTag(1298));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("没有找到数据"));
    EXPECT_EQ(label->frame(), QRectF(10, 140, 300, 242));
    screenshot(QStringLiteral("maps_dates_empty"));
    // The next drag takes it away.
    serveDates(0);
    TestSurface::pullUp(list->mapsDateTabelView(), 10);
    TestSurface::settle();
    EXPECT_TRUE(label->isHidden());
}

TEST_F(SignInListsTest, FailuresEndTheLoad)
{
    test::TipRecorder tips;
    server.on(DatesPath, Reply::refusal(QStringLiteral("查询失败"), QStringLiteral("3301")));
    MapsDateTableVC *list = openDates();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3301"));
    TestSurface::tapAlertButton(0);
    EXPECT_FALSE(list->isLoading());

    server.on(DatesPath, Reply::raw("{\"returnCode\":0,\"result\":"));
    TestSurface::pullDown(list->mapsDateTabelView());
    EXPECT_TRUE(tips.waitFor(NetworkTip));
    EXPECT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));

    server.on(DatesPath, Reply::sessionExpired());
    TestSurface::pullDown(list->mapsDateTabelView());
    EXPECT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(list); }));
    EXPECT_TRUE(list->mapsDateArray().isEmpty());
}

TEST_F(SignInListsTest, ALoadGivenUpWhenTheListGoesEndsTheLoadingState)
{
    serveDates(25);
    MapsDateTableVC *list = openDates();
    server.on(DatesPath, Reply::ok(QJsonObject{{"signDate", QJsonArray{"x"}}, {"totalRow", 25}}).heldBack());
    TestSurface::pullUp(list->mapsDateTabelView());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(DatesPath) == 2; }));
    EXPECT_TRUE(list->isLoading());

    // Open a day's track: the list's load is cancelled, and it is no longer "loading".
    server.on(TrackPath, Reply::ok(QJsonArray()));
    ASSERT_TRUE(TestSurface::selectRow(list->mapsDateTabelView(), kit::IndexPath(0, 0)));
    TestSurface::settle();
    EXPECT_FALSE(list->isLoading());
    auto *track = qobject_cast<MapsViewController *>(TestSurface::topViewController());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->pageID(), MapsViewController::TrackMode);
    EXPECT_EQ(track->date(), QStringLiteral("2026-12-01"));
    server.releaseHeldReplies();
    nav->popViewController(false);
    TestSurface::settle();
    EXPECT_EQ(list->mapsDateArray().size(), 10);   // the cancelled page added nothing

    // The next pull-up works again and asks for the page the cancelled one would have been.
    serveDates(25);
    pullUp(list);
    EXPECT_EQ(list->mapsDateArray().size(), 20);
    EXPECT_EQ(server.last(DatesPath).field(QStringLiteral("page.pn")), QStringLiteral("2"));
}

TEST_F(SignInListsTest, StaffListLeadsToAMembersDays)
{
    server.on(StaffPath, Reply::ok(QJsonArray{QJsonObject{{"id", 1002}, {"userName", "李明"}},
                                              QJsonObject{{"id", "1003"}, {"userName", "王芳"}}}));
    serveDates(3);
    auto *staff = new MapsPersonnelViewController;
    push(staff);
    ASSERT_TRUE(waitAnswered(staff, StaffPath));
    TestSurface::settle();
    EXPECT_EQ(staff->navigationBarView()->titleLabel()->text(), QStringLiteral("每日记录"));
    ASSERT_EQ(staff->mapsPersonTabelView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(TestSurface::visibleTexts(staff->mapsPersonTabelView()).contains(QStringLiteral("王芳")));
    EXPECT_EQ(server.last(StaffPath).field(QStringLiteral("access_token")), Token);
    screenshot(QStringLiteral("maps_staff"));

    ASSERT_TRUE(TestSurface::selectRow(staff->mapsPersonTabelView(), kit::IndexPath(0, 1)));
    TestSurface::settle();
    auto *dates = qobject_cast<MapsDateTableVC *>(TestSurface::topViewController());
    ASSERT_NE(dates, nullptr);
    ASSERT_TRUE(waitAnswered(dates, DatesPath));
    EXPECT_EQ(dates->navigationBarView()->titleLabel()->text(), QStringLiteral("王芳"));
    EXPECT_EQ(server.last(DatesPath).field(QStringLiteral("systemId")), QStringLiteral("1003"));
    screenshot(QStringLiteral("maps_member_dates"));

    // A track of the member's day carries the member to the server.
    server.on(TrackPath, Reply::ok(QJsonArray()));
    ASSERT_TRUE(TestSurface::selectRow(dates->mapsDateTabelView(), kit::IndexPath(0, 2)));
    TestSurface::settle();
    auto *track = qobject_cast<MapsViewController *>(TestSurface::topViewController());
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(waitAnswered(track, TrackPath));
    EXPECT_EQ(server.last(TrackPath).field(QStringLiteral("systemId")), QStringLiteral("1003"));
    EXPECT_EQ(server.last(TrackPath).field(QStringLiteral("signDate")), QStringLiteral("2026-11-29"));

    // Back on the staff list it loads again; an empty result empties it.
    server.on(StaffPath, Reply::ok(QJsonArray()));
    nav->popToViewController(staff, false);
    TestSurface::settle();
    ASSERT_TRUE(waitAnswered(staff, StaffPath, 2));
    TestSurface::settle();
    EXPECT_EQ(staff->mapsPersonTabelView()->numberOfRowsInSection(0), 0);

    // A refusal keeps the rows and tells why.
    server.on(StaffPath, Reply::refusal(QStringLiteral("无下属"), QStringLiteral("3501")));
    TestSurface::pullDown(staff->mapsPersonTabelView());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3501"));
    EXPECT_TRUE(test::waitUntil([&] { return !staff->isLoading(); }));
}
