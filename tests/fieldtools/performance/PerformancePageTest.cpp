// The performance page against the business server on loopback: what each form of the reply
// shows (the amount format, the captions' month, short and odd replies), the ranking buttons and
// the addresses of the ranking pages, and the failing replies.
#include "../FieldScreenFixture.h"

#include "fieldtools/LMWebViewController.h"
#include "fieldtools/performance/AmountFormat.h"
#include "fieldtools/performance/performanceRankingVC.h"
#include "fieldtools/performance/rankingListViewController.h"
#include "support/TipRecorder.h"

#include <QUrlQuery>
#include <cmath>

using kit::TestSurface;
using test::Reply;
using namespace fieldtest;

namespace {

// The path under which each test here registers the page's reply and later reads back the fields
// the page sent.
const QString PerformancePath = actionPath("user_performance");

// The page with its calendar moved to a given day.
class DatedPerformancePage : public performanceRankingVC {
public:
    // The fixed moment this page treats as now; open() defaults it to 10:00 on 20 May 2015, the
    // day the reply cases' captions are worked against.
    explicit DatedPerformancePage(const QDateTime &now) : now_(now) {}

protected:
    // Replacing the page's clock lets the month captions and the queryMonth it sends be checked
    // against a known day instead of the real date.
    QDateTime currentDateTime() const override { return now_; }

private:
    QDateTime now_;
};

// Answers the performance path on the fake server and pushes a dated page onto the fixture's
// navigation stack, returning it once it has been answered and laid out.
class PerformancePageTest : public FieldScreenFixture {
protected:
    // Registers result as a successful reply and then opens a page dated now; each call registers
    // again, so a loop can open one page after another with its own day.
    performanceRankingVC *open(const QJsonValue &result, const QDateTime &now = QDateTime(QDate(2015, 5, 20), QTime(10, 0)))
    {
        server.on(PerformancePath, Reply::ok(result));
        return openWith(now);
    }
    // Opens a page with whatever reply, refusal or broken body is already registered, waits until
    // the page has been answered on the performance path, and settles so labels, layout and any
    // alert or tip reflect that answer before the caller inspects them.
    performanceRankingVC *openWith(const QDateTime &now)
    {
        auto *page = new DatedPerformancePage(now);
        push(page);
        // EXPECT rather than ASSERT: a page that never gets its answer is still returned, so the
        // caller's own checks report what it shows.
        EXPECT_TRUE(waitAnswered(page, PerformancePath));
        TestSurface::settle();
        return page;
    }
};

// One amount to format and the exact text expected for it.
struct AmountCase {
    double value;
    const char *text;
};

} // namespace

TEST(AmountFormatTest, GroupsDigitsAndKeepsAtMostTwoFractionDigits)
{
    // Rounding works on two fraction digits: 1234.567 gives 1,234.57, 0.125 gives 0.12, and
    // 999999.999 rounds up to 1,000,000, carrying into a new digit group; trailing zeros go, so
    // 12.30 gives 12.3.
    const AmountCase cases[] = {
        {0, "0"}, {5, "5"}, {1234, "1,234"}, {1234567, "1,234,567"}, {0.5, "0.5"}, {12.30, "12.3"},
        {1234.567, "1,234.57"}, {0.125, "0.12"}, {-1234.5, "-1,234.5"}, {999999.999, "1,000,000"},
    };
    // Streaming the value into the expectation names the case that failed.
    for (const AmountCase &c : cases)
        EXPECT_EQ(AmountFormat::format(c.value), QString::fromUtf8(c.text)) << c.value;
    // Whole amounts beyond 32 bits keep every digit.
    EXPECT_EQ(AmountFormat::format(qint64(3000000000)), QStringLiteral("3,000,000,000"));
    // The smallest qint64 cannot be negated within qint64, so this case shows that the sign and
    // the grouping come out right at the very end of the range.
    EXPECT_EQ(AmountFormat::format(std::numeric_limits<qint64>::min()), QStringLiteral("-9,223,372,036,854,775,808"));
}

// Server figures far beyond any real amount are shown held at the ends of the integer range,
// never read through an out-of-range conversion (which gave the smallest integer for a huge one).
TEST(AmountFormatTest, FiguresBeyondTheIntegerRangeAreHeldAtItsEnds)
{
    // NaN and both infinities show 0; finite values past qint64 are held at its largest or
    // smallest, 9.3e18 lying just above the largest (about 9.22e18), while 1e17 is still within
    // range and keeps every digit, and a negative amount with half a unit keeps its .5.
    const AmountCase cases[] = {
        {std::nan(""), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
        {1e30, "9,223,372,036,854,775,807"},
        {-1e30, "-9,223,372,036,854,775,808"},
        {9.3e18, "9,223,372,036,854,775,807"},
        {1e17, "100,000,000,000,000,000"},
        {-123456789012.5, "-123,456,789,012.5"},
    };
    for (const AmountCase &c : cases)
        EXPECT_EQ(AmountFormat::format(c.value), QString::fromUtf8(c.text)) << c.value;
}

// The result is read by position as entries, share, date, merchants and total; e.g. "full" sends
// {"12", 86, "2015-03-31", 12, 1234567.89} and shows 12, 86%, month 3, 12户 and 1,234,567元: counts
// may come as text or number, and the total shows only its whole part, 1234567.89 giving 1,234,567
// rather than a rounded 1,234,568.
struct ReplyCase {
    const char *name;
    QJsonValue result;
    bool encouragement;       // the "no figure yet" form
    const char *entries;      // monthIntoNumLab when shown
    const char *share;        // proportionLab
    const char *month;        // caption month
    const char *merchants;    // merchantsNumLab
    const char *total;        // totalAmountLab
};

// Runs ShowsTheReply once per ReplyCase below, each on a freshly pushed page.
class PerformanceReplyTest : public PerformancePageTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PerformanceReplyTest, ShowsTheReply)
{
    const ReplyCase &c = GetParam();
    performanceRankingVC *page = open(c.result);
    // The encouragement label and the three labels of the ranking sentence are shown the other way
    // about, so exactly one of the two forms is visible.
    EXPECT_EQ(page->getToWorkLab()->isHidden(), !c.encouragement);
    EXPECT_EQ(page->monthIntoNumLab()->isHidden(), c.encouragement);
    EXPECT_EQ(page->surpassLab()->isHidden(), c.encouragement);
    EXPECT_EQ(page->peerLab()->isHidden(), c.encouragement);
    // In the encouragement form the entries label is hidden, so its text is not compared; the
    // share then reads a bare 0 with no percent sign.
    if (!c.encouragement) {
        EXPECT_EQ(page->monthIntoNumLab()->text(), QString::fromUtf8(c.entries));
    }
    EXPECT_EQ(page->proportionLab()->text(), QString::fromUtf8(c.share));
    EXPECT_EQ(page->monthnumberLab()->text(), QString::fromUtf8(c.month) + QStringLiteral("月进件数量"));
    EXPECT_EQ(page->monthamountLab()->text(), QString::fromUtf8(c.month) + QStringLiteral("月交易总金额"));
    EXPECT_EQ(page->merchantsNumLab()->text(), QString::fromUtf8(c.merchants));
    EXPECT_EQ(page->totalAmountLab()->text(), QString::fromUtf8(c.total));
    if (!c.encouragement) {
        // The percentage stands centred, the words on either side of it.
        EXPECT_NEAR(page->proportionLab()->frame().center().x(), 160, 1);
        // Edges are compared for equality, not just order: the peer words start where the
        // percentage ends and the surpass words end where it begins.
        EXPECT_DOUBLE_EQ(page->peerLab()->x(), page->proportionLab()->maxX());
        EXPECT_DOUBLE_EQ(page->surpassLab()->maxX(), page->proportionLab()->x());
    }
    // One screenshot per case, named after the case, so each form of the reply can be looked at.
    screenshot(QStringLiteral("performance_%1").arg(QString::fromLatin1(c.name)));
}

// The calendar of these cases is 20 May 2015.
INSTANTIATE_TEST_SUITE_P(
    Replies, PerformanceReplyTest,
    ::testing::Values(
        ReplyCase{"full", QJsonArray{"12", 86, "2015-03-31", 12, 1234567.89}, false, "12", "86%", "3", "12户", "1,234,567元"},
        ReplyCase{"november", QJsonArray{5, "40", "2015-11-30", 1234, "2500.5"}, false, "5", "40%", "11", "1,234户", "2,500元"},
        ReplyCase{"no_figure", QJsonArray{QJsonValue::Null, 77, "2015-04-30", QJsonValue::Null, QJsonValue::Null}, true, "", "0",
                  "4", "0户", "0元"},
        ReplyCase{"large_total", QJsonArray{"1", "1", "2015-05-20", "7", "3000000000"}, false, "1", "1%", "5", "7户",
                  "3,000,000,000元"},
        // A total beyond the whole numbers shows the largest one, never a wrapped negative.
        ReplyCase{"huge_total", QJsonArray{"1", "1", "2015-05-20", "7", 1e300}, false, "1", "1%", "5", "7户",
                  "9,223,372,036,854,775,807元"},
        ReplyCase{"huge_negative_total", QJsonArray{"1", "1", "2015-05-20", "7", -1e300}, false, "1", "1%", "5", "7户",
                  "-9,223,372,036,854,775,808元"},
        // Replies the server should not send: missing entries read as null, a date too short to
        // hold a month falls back to today's month, text that is no count shows none.
        ReplyCase{"short", QJsonArray{"3"}, false, "3", "0%", "5", "0户", "0元"},
        ReplyCase{"not_an_array", QJsonObject{{"a", 1}}, true, "", "0", "5", "0户", "0元"},
        ReplyCase{"short_date", QJsonArray{"2", 10, "2015-3", "x", QJsonValue::Null}, false, "2", "10%", "5", "0户", "0元"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PerformancePageTest, WithoutADateTheCaptionsFollowTheCalendar)
{
    const QJsonArray noDate{"1", "1", QJsonValue::Null, 1, 1};
    struct Day {
        QDate date;
        const char *month;
    };
    // With no date in the reply the caption month depends on the page's day: 1 Jan 2016 shows 12
    // and 1 Jul shows 6, while 15 Jan shows 1 and 2 Oct shows 10.
    const Day days[] = {{QDate(2016, 1, 1), "12"}, {QDate(2016, 1, 15), "1"}, {QDate(2016, 7, 1), "6"}, {QDate(2016, 10, 2), "10"}};
    for (const Day &d : days) {
        performanceRankingVC *page = open(noDate, QDateTime(d.date, QTime(9, 0)));
        EXPECT_EQ(page->monthnumberLab()->text(), QString::fromUtf8(d.month) + QStringLiteral("月进件数量")) << d.date.toString().toStdString();
        // queryMonth is the page's own month in yyyyMM even on the days whose caption shows the
        // month before, e.g. 201601 for 1 Jan 2016.
        EXPECT_EQ(server.last(PerformancePath).field(QStringLiteral("queryMonth")), d.date.toString(QStringLiteral("yyyyMM")));
        EXPECT_EQ(server.last(PerformancePath).field(QStringLiteral("access_token")), Token);
        // Popping each page before the next keeps the stack at the home screen plus one page, so
        // every round starts alike.
        nav->popViewController(false);
        TestSurface::settle();
    }
}

TEST_F(PerformancePageTest, FailuresLeaveTheLayoutTexts)
{
    // The refusal carries a title and a code; the alert shows the title and the code after 错误编码：,
    // and the amount label keeps its "--元" placeholder.
    server.on(PerformancePath, Reply::refusal(QStringLiteral("查询失败"), QStringLiteral("3101")));
    performanceRankingVC *page = openWith(QDateTime::currentDateTime());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("查询失败"));
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：3101"));
    EXPECT_EQ(page->totalAmountLab()->text(), QStringLiteral("--元"));
    // The alert is dismissed before the next page so what follows is the next failure's own
    // response.
    TestSurface::tapAlertButton(0);

    // An expired session makes the shell present the login over this page itself.
    server.on(PerformancePath, Reply::sessionExpired());
    page = openWith(QDateTime::currentDateTime());
    EXPECT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));

    test::TipRecorder tips;
    // Markup, a JSON object and an array followed by stray text are each treated as a network
    // failure: the tip appears and the merchants label keeps "--户".
    for (const Reply &bad : {Reply::raw("<html>busy</html>"), Reply::raw("{}"), Reply::raw("[1,2]  padding")}) {
        server.on(PerformancePath, bad);
        page = openWith(QDateTime::currentDateTime());
        EXPECT_TRUE(tips.waitFor(NetworkTip));
        EXPECT_EQ(page->merchantsNumLab()->text(), QStringLiteral("--户"));
        // Cleared each round so the next wait only succeeds on a tip raised by this reply.
        tips.clear();
    }
}

TEST_F(PerformancePageTest, ALateReplyFindsNoPage)
{
    // heldBack keeps the reply until releaseHeldReplies, so the page can be popped and deleted
    // while its request is still open.
    server.on(PerformancePath, Reply::ok(QJsonArray{"1", "2", "2015-01-02", 3, 4}).heldBack());
    // A QPointer turns null once the page is destroyed, which is how the test knows the page is
    // gone before the reply is released.
    QPointer<performanceRankingVC> page = new performanceRankingVC;
    push(page);
    // Waiting until the request reaches the server makes sure the reply released later is the
    // answer to this page.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(PerformancePath) == 1; }));
    nav->popViewController(false);
    TestSurface::settle();
    EXPECT_TRUE(test::waitUntil([&] { return page.isNull(); }));
    server.releaseHeldReplies();
    TestSurface::settle();
    // The released reply raises no alert and pushes nothing: only the home screen remains on the
    // stack.
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(TestSurface::navigationStack().size(), 1);
}

TEST_F(PerformancePageTest, RankingButtonsOpenTheirLists)
{
    // The token holds characters that would split a query item if written raw; proxyId 77 is
    // expected back on each web page's address.
    AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("a&b=c+d"));
    AccountInfo::sharedAccountInfo()->setProxyId(77);
    performanceRankingVC *page = open(QJsonArray{"1", "2", "2015-01-02", 3, 4});
    screenshot(QStringLiteral("performance_page"));

    struct Case {
        int tag;
        const char *page;   // empty: the native list
        const char *title;
    };
    // Tags 0, 1, 3 and 4 open web pages at fixed paths with their titles; tag 2 opens the native
    // list titled 全国进件量排行榜.
    const Case cases[] = {
        {0, "/Miravo/rank/new_mcht.html", "新增商户数"}, {1, "/Miravo/rank/trade.html", "交易总额"},
        {2, "", "全国进件量排行榜"}, {3, "/Miravo/rank/addMerchantRank.html", "新增商户排行榜"},
        {4, "/Miravo/rank/activeRateRank.html", "商户活跃率排行榜"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(TestSurface::tap(page->rankingButton(c.tag))) << c.tag;
        TestSurface::settle();
        kit::ViewController *top = TestSurface::topViewController();
        // A non-empty path marks a case that opens a web page.
        if (*c.page) {
            auto *web = qobject_cast<LMWebViewController *>(top);
            ASSERT_NE(web, nullptr) << c.tag;
            EXPECT_EQ(web->title(), QString::fromUtf8(c.title));
            EXPECT_EQ(web->url().path(), QString::fromLatin1(c.page));
            // The token's "&", "=" and "+" stay inside its value.
            const QUrlQuery query(web->url());
            EXPECT_EQ(query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded), QStringLiteral("a&b=c+d"));
            // proxyAdminFlag and systemId are expected as 0 and 1001 alongside the token and
            // proxyId.
            EXPECT_EQ(query.queryItemValue(QStringLiteral("proxyAdminFlag")), QStringLiteral("0"));
            EXPECT_EQ(query.queryItemValue(QStringLiteral("systemId")), QStringLiteral("1001"));
            EXPECT_EQ(query.queryItemValue(QStringLiteral("proxyId")), QStringLiteral("77"));
        } else {
            auto *list = qobject_cast<rankingListViewController *>(top);
            ASSERT_NE(list, nullptr) << c.tag;
            EXPECT_EQ(list->titleStr(), QString::fromUtf8(c.title));
        }
        // Returning to the page before the next tap so each button is pressed from the same
        // screen.
        nav->popToViewController(page, false);
        TestSurface::settle();
    }
    // The total-amount ranking button is separate from the tagged ones and opens the native list
    // under its own title.
    ASSERT_TRUE(TestSurface::tap(page->totalAmountRankingButton()));
    TestSurface::settle();
    auto *list = qobject_cast<rankingListViewController *>(TestSurface::topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->titleStr(), QStringLiteral("交易总额排行榜"));
    nav->popToViewController(page, false);
    TestSurface::settle();

    // A button without a ranking of its own opens nothing.
    kit::Button stray;
    // Tag 5 lies past the five tagged rankings; the action is called directly, and the top screen
    // must stay the page.
    stray.setTag(5);
    page->merchantsNumRankingBtnAction(&stray);
    TestSurface::settle();
    EXPECT_EQ(TestSurface::topViewController(), page);
}
