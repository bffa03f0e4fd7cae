// The local business server's field-tools actions over HTTP against the built server: each answers
// a good session in the shape the app reads, ends a stale one (1006), and refuses a malformed
// parameter with its own errorNo (an unknown day of sign-ins is an empty track).
#include "RunningServer.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct FieldAction {
    const char *name;
    httplib::Params good;
    // The reply's result holds what the app reads.
    std::function<bool(const QJsonValue &)> shaped;
    httplib::Params malformed;   // empty: the action takes no parameter
    const char *errorNo;         // for the malformed one; nullptr: an empty list instead
};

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
    const std::string month = QDate::currentDate().toString(QStringLiteral("yyyyMM")).toStdString();
    // A day the demo member signed in on.
    const std::string day = server.post("system_user_sign_date", {{"page.pn", "1"}, {"page.size", "10"}, {"access_token", token}})
                                [QStringLiteral("result")][QStringLiteral("signDate")][0].toString().toStdString();
    ASSERT_FALSE(day.empty());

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
    for (const FieldAction &a : actions) {
        httplib::Params good = a.good;
        good.emplace("access_token", token);
        const QJsonObject answered = server.post(a.name, good);
        EXPECT_EQ(test::RunningServer::code(answered), 0) << a.name;
        EXPECT_TRUE(a.shaped(answered[QStringLiteral("result")])) << a.name;

        httplib::Params stale = a.good;
        stale.emplace("access_token", "MRV1001stale");
        EXPECT_EQ(test::RunningServer::errorNo(server.post(a.name, stale)), QStringLiteral("1006")) << a.name;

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
