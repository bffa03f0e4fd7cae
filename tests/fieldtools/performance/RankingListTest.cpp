// The ranking lists against the business server on loopback: the month arrows and their bounds,
// the rows (medals, province, the staff member's own row, the figures in the amount format), the
// explanatory text, a month change while a month loads, and the failing replies.
#include "../FieldScreenFixture.h"

#include "fieldtools/performance/rankingListViewController.h"
#include "platform/Image.h"
#include "platform/ui/ProgressHUD.h"
#include "support/TipRecorder.h"

using kit::TestSurface;
using test::Reply;
using namespace fieldtest;

namespace {

// Which of the two paths a list queries follows from the title it is given; the entries test
// checks that no trade request is made.
const QString TradePath = actionPath("trade_total_rank");
const QString EntriesPath = actionPath("performance_rank");

// A list whose today is fixed, so its starting month, the bounds of its arrows and the queryMonth
// it sends are known in advance.
class DatedRankingList : public rankingListViewController {
public:
    explicit DatedRankingList(const QDate &today) : today_(today) {}

protected:
    QDate currentDate() const override { return today_; }

private:
    QDate today_;
};

// One ranking row as the server sends it; tranDate is always 201501 here, and figures and ids may
// be text, number or null.
QJsonObject row(const char *name, const char *area, const QJsonValue &amount, const QJsonValue &merchant, const QJsonValue &staff)
{
    return QJsonObject{{"realName", QString::fromUtf8(name)}, {"proxyAreaId", QString::fromLatin1(area)}, {"sumAmount", amount},
                       {"merchant", merchant}, {"marketStaffId", staff}, {"tranDate", "201501"}};
}

// Five rows in the order they should show: a total beyond 32 bits, a staff id sent as a number,
// the row with staff id 1001 that the tests expect as the member's own, an area id of one digit,
// and a row whose figures and id are all null.
QJsonObject rankingResult(const QString &content = QStringLiteral("每日凌晨更新"))
{
    return QJsonObject{
        {"content", content},
        {"dataList", QJsonArray{row("李明", "440300", "3000000000", "31", "1002"), row("王芳", "310115", "2500", "20", 1003),
                                row("演示员工", "110101", "1200.75", "18", "1001"), row("张伟", "9", "900", "9", "1004"),
                                row("刘洋", "510104", QJsonValue::Null, QJsonValue::Null, QJsonValue::Null)}}};
}

class RankingListTest : public FieldScreenFixture {
protected:
    // Pushes a list dated today, 15 Jan 2015 by default, under title; it does not wait for the
    // answer, so callers wait themselves, including while a reply is held back.
    rankingListViewController *open(const QString &title, const QDate &today = QDate(2015, 1, 15))
    {
        auto *list = new DatedRankingList(today);
        list->setTitleStr(title);
        push(list);
        return list;
    }
    // Scrolls the row into view first, since the table hands out cells only for visible rows;
    // gives null if that cell is no ranking cell.
    rankingLiatCell *cell(rankingListViewController *list, int row)
    {
        list->tableView()->scrollToRowAtIndexPath(kit::IndexPath(0, row), kit::TableViewScrollPosition::None, false);
        return dynamic_cast<rankingLiatCell *>(list->tableView()->cellForRowAtIndexPath(kit::IndexPath(0, row)));
    }
    // The explanatory content is drawn in the header of section 1, the texts joined with no
    // separator; no header gives an empty text.
    QString headerText(rankingListViewController *list)
    {
        kit::View *header = list->tableView()->headerViewForSection(1);
        const QStringList texts = header ? TestSurface::visibleTexts(header) : QStringList();
        return texts.join(QString());
    }
};

} // namespace

TEST_F(RankingListTest, TransactionTotalRows)
{
    server.on(TradePath, Reply::ok(rankingResult()));
    rankingListViewController *list = open(QStringLiteral("交易总额排行榜"));
    ASSERT_TRUE(waitAnswered(list, TradePath));
    TestSurface::settle();
    // Opened on 15 Jan 2015, the list asks for its own month, 201501, with the fixture's token.
    EXPECT_EQ(server.last(TradePath).field(QStringLiteral("queryMonth")), QStringLiteral("201501"));
    EXPECT_EQ(server.last(TradePath).field(QStringLiteral("access_token")), Token);
    EXPECT_EQ(list->navigationBar()->titleLabel()->text(), QStringLiteral("交易总额排行榜"));
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 5);

    struct Expect {
        const char *name;
        const char *province;
        const char *figure;
        bool medal;
    };
    // 1200.75 shows 1,200 with the fraction dropped; the own row shows 我 and no province; area 9
    // gives no province; the fifth row, whose figures are null, shows 0 and no medal.
    const Expect rows[] = {{"李明", "(广东省)", "3,000,000,000", true}, {"王芳", "(上海市)", "2,500", true},
                           {"我", "", "1,200", true}, {"张伟", "", "900", true}, {"刘洋", "(四川省)", "0", false}};
    for (int n = 0; n < 5; ++n) {
        rankingLiatCell *c = cell(list, n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->NOLabel()->text(), QString::number(n + 1));
        EXPECT_EQ(c->NOImgView()->isHidden(), !rows[n].medal) << n;
        if (rows[n].medal) {
            EXPECT_FALSE(c->NOImgView()->image().isNull()) << n;
        }
        EXPECT_EQ(c->nameLabel()->text(), QString::fromUtf8(rows[n].name));
        // A province counts as shown only when its label is both visible and not empty.
        EXPECT_EQ(c->proviceLab()->text().isEmpty() || c->proviceLab()->isHidden() ? QString() : c->proviceLab()->text(),
                  QString::fromUtf8(rows[n].province))
            << n;
        EXPECT_EQ(c->numberLabel()->text(), QString::fromUtf8(rows[n].figure));
        EXPECT_EQ(c->unitLabel()->text(), QStringLiteral("元"));
    }
    // The staff member's own row: "我" whatever the name, no province, in the accent colour.
    rankingLiatCell *own = cell(list, 2);
    EXPECT_TRUE(own->proviceLab()->isHidden());
    for (kit::Label *l : {own->nameLabel(), own->numberLabel(), own->unitLabel(), own->NOLabel()})
        EXPECT_EQ(l->textColor(), rankingListViewController::OwnRowColour);
    // The neighbouring row keeps the ordinary colour, so the accent marks only the own row.
    EXPECT_NE(cell(list, 1)->nameLabel()->textColor(), rankingListViewController::OwnRowColour);
    EXPECT_EQ(headerText(list), QStringLiteral("每日凌晨更新"));
    screenshot(QStringLiteral("ranking_trade"));
}

// The staff member's own row is the one whose id is the member's id exactly, read as the login
// reads it: not a text that only reads as the same number.
TEST_F(RankingListTest, OwnRowIsTheOneWithTheMembersIdExactly)
{
    // Only the exact text 1001 is own; leading zeros, a sign, spaces and trailing letters all keep
    // a row ordinary.
    const struct { const char *staff; bool own; } ids[] = {
        {"1001", true}, {"01001", false}, {" 1001", false}, {"+1001", false}, {"1001 ", false}, {"1001ab", false}};
    QJsonArray rows;
    for (const auto &id : ids)
        rows.append(row("王芳", "310115", "2500", "20", QString::fromLatin1(id.staff)));
    // Appended after the text ids, so the last row's index is the number of text ids.
    rows.append(row("李明", "440300", "1000", "10", 1001));   // the id as a number
    server.on(TradePath, Reply::ok(QJsonObject{{"content", "每日凌晨更新"}, {"dataList", rows}}));
    rankingListViewController *list = open(QStringLiteral("交易总额排行榜"));
    ASSERT_TRUE(waitAnswered(list, TradePath));
    TestSurface::settle();
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), int(std::size(ids)) + 1);
    for (int n = 0; n <= int(std::size(ids)); ++n) {
        // The last row carries the numeric id and is always expected as own.
        const bool own = n == int(std::size(ids)) || ids[n].own;
        // Labels each row's failures with its id text, or number for the last row.
        SCOPED_TRACE(n < int(std::size(ids)) ? ids[n].staff : "number");
        rankingLiatCell *c = cell(list, n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->nameLabel()->text() == QStringLiteral("我"), own);
        EXPECT_EQ(c->nameLabel()->textColor() == rankingListViewController::OwnRowColour, own);
    }
}

TEST_F(RankingListTest, EntriesRowsShowTheCountAsSent)
{
    server.on(EntriesPath, Reply::ok(rankingResult()));
    rankingListViewController *list = open(QStringLiteral("全国进件量排行榜"));
    ASSERT_TRUE(waitAnswered(list, EntriesPath));
    TestSurface::settle();
    EXPECT_EQ(server.count(TradePath), 0);
    // The count shows the merchant field as sent, 31, with 个 as its unit.
    EXPECT_EQ(cell(list, 0)->numberLabel()->text(), QStringLiteral("31"));
    EXPECT_EQ(cell(list, 0)->unitLabel()->text(), QStringLiteral("个"));
    screenshot(QStringLiteral("ranking_entries"));

    // An empty month empties the list and still explains it.
    server.on(EntriesPath, Reply::ok(QJsonObject{{"content", "本月暂无数据"}, {"dataList", QJsonArray()}}));
    // Stepping back a month with the empty reply registered: zero rows, yet the header still shows
    // the reply's content.
    TestSurface::tap(list->upBtn());
    // The second answer on this path, the first being the opening month's.
    ASSERT_TRUE(waitAnswered(list, EntriesPath, 2));
    TestSurface::settle();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(headerText(list), QStringLiteral("本月暂无数据"));
}

TEST_F(RankingListTest, ArrowsStepThroughTheMonthsWithinTheirBounds)
{
    server.on(EntriesPath, Reply::ok(rankingResult()));
    rankingListViewController *list = open(QStringLiteral("全国进件量排行榜"));
    ASSERT_TRUE(waitAnswered(list, EntriesPath));
    EXPECT_EQ(list->dateLab()->text(), QStringLiteral("2015年01月"));
    // The list starts in today's month, so the forward arrow is disabled: no month after it can be
    // shown.
    EXPECT_FALSE(list->nextBtn()->isEnabled());
    EXPECT_TRUE(list->upBtn()->isEnabled());

    ASSERT_TRUE(TestSurface::tap(list->upBtn()));
    ASSERT_TRUE(waitAnswered(list, EntriesPath, 2));
    EXPECT_EQ(list->shownMonth(), QStringLiteral("201412"));
    EXPECT_EQ(list->dateLab()->text(), QStringLiteral("2014年12月"));
    EXPECT_EQ(server.last(EntriesPath).field(QStringLiteral("queryMonth")), QStringLiteral("201412"));
    EXPECT_TRUE(list->nextBtn()->isEnabled());
    EXPECT_TRUE(list->upBtn()->isEnabled());

    // Six more steps from 201412 reach 201406; the back arrow then disables, so from 15 Jan 2015
    // the list reaches back seven months in all.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(TestSurface::tap(list->upBtn()));
        // Expects 3 + i answers: the opening month, 201412, and one per step so far.
        ASSERT_TRUE(waitAnswered(list, EntriesPath, 3 + i));
    }
    EXPECT_EQ(list->shownMonth(), QStringLiteral("201406"));
    EXPECT_FALSE(list->upBtn()->isEnabled());
    list->upBtnAct();   // a stray call at the bound changes nothing
    EXPECT_EQ(list->shownMonth(), QStringLiteral("201406"));

    ASSERT_TRUE(TestSurface::tap(list->nextBtn()));
    ASSERT_TRUE(waitAnswered(list, EntriesPath, 9));
    EXPECT_EQ(list->shownMonth(), QStringLiteral("201407"));
    // monthText pads the month to two digits: 2014 and 7 give 201407.
    EXPECT_EQ(rankingListViewController::monthText(2014, 7), QStringLiteral("201407"));
    EXPECT_EQ(rankingListViewController::monthText(2014, 11), QStringLiteral("201411"));
}

TEST_F(RankingListTest, AMonthChangeDropsTheRowsOfTheMonthLeft)
{
    server.on(TradePath, Reply::ok(rankingResult()));
    rankingListViewController *list = open(QStringLiteral("交易总额排行榜"));
    ASSERT_TRUE(waitAnswered(list, TradePath));
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 5);

    // December's answer is slow: the rows of January go at once, and a further step to November
    // while December loads asks for November, whose rows are then the ones shown.
    server.on(TradePath, Reply::ok(QJsonObject{{"content", "十二月"}, {"dataList", QJsonArray{row("十二月", "11", "1", "1", "9")}}}).heldBack());
    // Tapping back with December's reply held: the January rows are cleared at once, before any
    // answer arrives.
    ASSERT_TRUE(TestSurface::tap(list->upBtn()));
    TestSurface::settle();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    // The second trade request is December's; the November reply registered next only answers
    // requests made after it.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(TradePath) == 2; }));
    server.on(TradePath, Reply::ok(QJsonObject{{"content", "十一月"}, {"dataList", QJsonArray{row("十一月", "11", "2", "2", "9")}}}));
    // The busy tip covers the arrows while December loads: what lies under a finger on the arrow
    // is the tip, so the user waits for December before stepping on to November.
    kit::ProgressHUD *tip = TestSurface::visibleHUD();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->labelText(), QStringLiteral("正在获取数据"));
    // The arrow's centre in window coordinates, to find the topmost widget lying there.
    const QPoint onArrow = list->upBtn()->mapTo(window.get(), list->upBtn()->rect().center());
    QWidget *under = window->childAt(onArrow);
    EXPECT_TRUE(under == tip || tip->isAncestorOf(under));
    server.releaseHeldReplies();
    ASSERT_TRUE(TestSurface::tap(list->upBtn()));   // waits for the tip to go, as a user does
    // Waits for the third request and for both the rows and the content to be November's, so it is
    // November's answer the list keeps, not December's.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(TradePath) == 3 && list->rankingMutArr().size() == 1
                                             && list->contentStr() == QStringLiteral("十一月"); }));
    EXPECT_EQ(server.last(TradePath).field(QStringLiteral("queryMonth")), QStringLiteral("201411"));
    TestSurface::settle();
    EXPECT_EQ(list->dateLab()->text(), QStringLiteral("2014年11月"));
    EXPECT_EQ(list->rankingMutArr().first()->realNameStr, QStringLiteral("十一月"));
    EXPECT_EQ(list->contentStr(), QStringLiteral("十一月"));
}

TEST_F(RankingListTest, FailingMonthsTellTheUser)
{
    server.on(TradePath, Reply::ok(rankingResult()));
    rankingListViewController *list = open(QStringLiteral("交易总额排行榜"));
    ASSERT_TRUE(waitAnswered(list, TradePath));

    // A refused month (the list already moved to it) shows the server's reason.
    server.on(TradePath, Reply::refusal(QStringLiteral("查询月份不正确"), QStringLiteral("3101")));
    // The tap moves the list a month back before the refusal arrives; the alert shows the code
    // after 错误编码：.
    TestSurface::tap(list->upBtn());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3101"));
    TestSurface::tapAlertButton(0);

    test::TipRecorder tips;
    // A body that is not JSON at all is reported with the network tip.
    server.on(TradePath, Reply::raw("not json at all"));
    TestSurface::tap(list->upBtn());
    EXPECT_TRUE(tips.waitFor(NetworkTip));

    server.on(TradePath, Reply::sessionExpired());
    // The forward arrow's request meets an expired session, and the shell records the login
    // presented over the list.
    TestSurface::tap(list->nextBtn());
    EXPECT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(list); }));
}

TEST_F(RankingListTest, ProvinceOfAnAreaId)
{
    server.on(TradePath, Reply::ok(rankingResult()));
    rankingListViewController *list = open(QStringLiteral("交易总额排行榜"));
    ASSERT_TRUE(waitAnswered(list, TradePath));
    // 440300 and 11 each give a province in parentheses, while a one-digit id and 990000 give an
    // empty text.
    EXPECT_EQ(list->provinceText(QStringLiteral("440300")), QStringLiteral("(广东省)"));
    EXPECT_EQ(list->provinceText(QStringLiteral("11")), QStringLiteral("(北京市)"));
    EXPECT_EQ(list->provinceText(QStringLiteral("4")), QString());
    EXPECT_EQ(list->provinceText(QStringLiteral("990000")), QString());
}
