// The local business server's field-tools actions over HTTP against the built server: each answers
// a good session in the shape the app reads, ends a stale one (1006), and refuses a malformed
// parameter with its own errorNo (an unknown day of sign-ins is an empty track).
#include "RunningServer.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One row of the table below: an action, a good parameter set without the session, a check of the
// result's shape, and a malformed parameter set with the errorNo it must bring.
struct FieldAction {
    const char *name;
    // The session is added in the loop, to a copy, so the same row can be sent with both a good
    // and a stale token.
    httplib::Params good;
    // The reply's result holds what the app reads.
    std::function<bool(const QJsonValue &)> shaped;
    httplib::Params malformed;   // empty: the action takes no parameter
    const char *errorNo;         // for the malformed one; nullptr: an empty list instead
};

// Used by both rankings: the result must carry a content string and at least one dataList row.
bool hasDataList(const QJsonValue &r)
{
    return r[QStringLiteral("content")].isString() && !r[QStringLiteral("dataList")].toArray().isEmpty();
}

} // namespace

TEST(FieldToolsActions, EachAnswersAGoodSessionEndsAStaleOneAndRefusesMalformedParameters)
{
    test::RunningServer server;
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    const std::string token = server.login();
    ASSERT_FALSE(token.empty());
    // The current month as six digits, year then month, so the performance and ranking actions
    // have data to report.
    const std::string month = QDate::currentDate().toString(QStringLiteral("yyyyMM")).toStdString();
    // A day the demo member signed in on.
    const std::string day = server.post("system_user_sign_date", {{"page.pn", "1"}, {"page.size", "10"}, {"access_token", token}})
                                [QStringLiteral("result")][QStringLiteral("signDate")][0].toString().toStdString();
    // An empty string means the sign-in dates list had no first entry. The sign-in list row below
    // would then ask for an empty day.
    ASSERT_FALSE(day.empty());

    // Each malformed set is refused with the errorNo in its row. The two exceptions are the
    // sign-in list, whose impossible day gives an empty track, and market_list, which takes no
    // parameters.
    const FieldAction actions[] = {
        {"user_performance", {{"queryMonth", month}},
         [](const QJsonValue &r) { return r.toArray().size() == 5 && r[3].isDouble(); }, {{"queryMonth", "2026-1"}}, "3101"},
        {"trade_total_rank", {{"queryMonth", month}}, hasDataList, {{"queryMonth", "201313"}}, "3101"},
        {"performance_rank", {{"queryMonth", month}}, hasDataList, {{"queryMonth", "201405"}}, "3101"},
        {"system_user_sign", {{"latitude", "39.928800"}, {"longitude", "116.416400"}, {"address", "东直门南大街"}},
         [](const QJsonValue &) { return true; }, {{"latitude", "north"}, {"longitude", "116.416400"}, {"address", "x"}}, "3201"},
        {"system_user_sign_list", {{"signDate", day}, {"systemId", "1001"}},
         [](const QJsonValue &r) { return !r.toArray().isEmpty() && r[0][QStringLiteral("signTime")].isString(); },
         {{"signDate", "2026-13-40"}, {"systemId", "1001"}}, nullptr},
        {"system_user_sign_date", {{"page.pn", "1"}, {"page.size", "10"}},
         [](const QJsonValue &r) { return r[QStringLiteral("signDate")].toArray().size() == 10 && r[QStringLiteral("totalRow")].toInt() > 10; },
         {{"page.pn", "0"}, {"page.size", "10"}}, "3301"},
        {"market_list", {},
         [](const QJsonValue &r) { return !r.toArray().isEmpty() && r[0][QStringLiteral("userName")].isString(); }, {}, nullptr},
    };
    // Each action is tried three ways in order: with the valid session, with a stale one, and with
    // its malformed parameters.
    for (const FieldAction &a : actions) {
        httplib::Params good = a.good;
        good.emplace("access_token", token);
        const QJsonObject answered = server.post(a.name, good);
        EXPECT_EQ(test::RunningServer::code(answered), 0) << a.name;
        EXPECT_TRUE(a.shaped(answered[QStringLiteral("result")])) << a.name;

        httplib::Params stale = a.good;
        // A token the server never issued must end the session with 1006 whatever the action.
        stale.emplace("access_token", "MRV1001stale");
        EXPECT_EQ(test::RunningServer::errorNo(server.post(a.name, stale)), QStringLiteral("1006")) << a.name;

        // Only market_list has no malformed set, so it stops after the stale check.
        if (a.malformed.empty())
            continue;
        httplib::Params malformed = a.malformed;
        malformed.emplace("access_token", token);
        const QJsonObject refused = server.post(a.name, malformed);
        if (a.errorNo) {
            EXPECT_EQ(test::RunningServer::code(refused), 1) << a.name;
            EXPECT_EQ(test::RunningServer::errorNo(refused), QString::fromLatin1(a.errorNo)) << a.name;
            EXPECT_FALSE(refused[QStringLiteral("errorInfo")].toString().isEmpty()) << a.name;
        } else {
            EXPECT_EQ(test::RunningServer::code(refused), 0) << a.name;
            EXPECT_EQ(refused[QStringLiteral("result")], QJsonValue(QJsonArray())) << a.name;
        }
    }
}

// The four ranking pages each show their own figure: counts of merchants in 户, totals in 元,
// and the active-merchant ranking rates in percent, best first.
TEST(FieldToolsActions, TheRankingPagesShowTheirOwnFigure)
{
    test::RunningServer server;
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    const std::string token = server.login();
    ASSERT_FALSE(token.empty());
    struct Page {
        const char *path;
        QRegularExpression figure;
    } const pages[] = {
        {"/Miravo/rank/new_mcht.html", QRegularExpression(QStringLiteral("^\\d+ 户$"))},
        {"/Miravo/rank/addMerchantRank.html", QRegularExpression(QStringLiteral("^\\d+ 户$"))},
        {"/Miravo/rank/trade.html", QRegularExpression(QStringLiteral("^\\d+ 元$"))},
        {"/Miravo/rank/activeRateRank.html", QRegularExpression(QStringLiteral("^(\\d{1,2}|100)\\.\\d%$"))},
    };
    // Matches a table row of three cells, rank number, name and figure, and captures the figure. A
    // row of another shape is not counted.
    static const QRegularExpression cell(QStringLiteral("<tr><td>\\d+</td><td>[^<]*</td><td>([^<]*)</td></tr>"));
    for (const Page &p : pages) {
        // The session goes in the query string, since these are pages fetched with GET.
        const auto res = server.client().Get((std::string(p.path) + "?access_token=" + token).c_str());
        ASSERT_TRUE(res) << p.path;
        const QString html = QString::fromUtf8(res->body.data(), qsizetype(res->body.size()));
        QStringList figures;
        for (auto it = cell.globalMatch(html); it.hasNext();)
            figures << it.next().captured(1);
        // A page with no matching rows fails, so the figure checks cannot pass on an empty table.
        ASSERT_FALSE(figures.isEmpty()) << p.path;
        // Each figure must match its page's pattern, such as "12 户", "3500 元" or "87.5%". The rate
        // pattern takes 0 to 99 or 100, with one decimal.
        for (const QString &f : figures)
            EXPECT_TRUE(p.figure.match(f).hasMatch()) << p.path << ": " << f.toStdString();
        if (QByteArray(p.path).contains("activeRate")) {
            for (qsizetype i = 1; i < figures.size(); ++i)
                EXPECT_GE(figures[i - 1].chopped(1).toDouble(), figures[i].chopped(1).toDouble()) << "best first";
        }
    }
}
