// The local business server's onboarding and bank actions, over HTTP against the built server:
// the shapes the app reads, the refusals, and the session and failure switches.
#include "RunningServer.h"

#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

namespace {

// Reads a JSON file under the source tree. A missing or unreadable file gives an empty document,
// so callers check that what they read is not empty.
QJsonDocument readSourceJson(const QString &relative)
{
    QFile file(QStringLiteral(MIRAVO_SOURCE_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

// Luhn check, walking digits from the right and doubling every second one. Example "79927398713"
// gives 3+2+7+7+9+6+7+4+9+9+7 = 70, and 70 % 10 == 0, so it passes. An empty string sums to 0 and
// passes. A non-digit adds digitValue's -1, which is why callers match the all-digit pattern
// first.
bool luhnValid(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int d = digits.at(digits.size() - 1 - i).digitValue();
        // Odd positions counted from the right are doubled; a doubled digit above 9 loses 9, so 8
        // becomes 16 and then 7.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

// All tests share one server, one client and one login token, all held in static members. State
// that an action changes (bindings, applications, registrations) carries over into later tests.
class DevServerTest : public ::testing::Test {
protected:
    // One server for the suite: its switches are put back after each test.
    static void SetUpTestSuite()
    {
        // The server is created once per suite and deleted in TearDownTestSuite, together with the
        // client built from it.
        server_ = new test::RunningServer;
        ASSERT_TRUE(server_->waitUntilListening()) << "the devserver did not start: " << serverLog().toStdString();
        client_ = new httplib::Client(server_->client());
        port_ = quint16(server_->port);
        // The demo login made here gives the token that `post` attaches by default.
        token_ = server_->login();
        ASSERT_FALSE(token_.empty()) << serverLog().toStdString();
    }

    static void TearDownTestSuite()
    {
        delete client_;
        client_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    // A failed check must not leave a switch on for the next test.
    void TearDown() override
    {
        // Puts every action listed in ActionNames back to normal mode. `set=` switches are not
        // covered here, so tests that use them clear them themselves.
        for (const char *action : ActionNames)
            control(std::string("action=") + action + "&mode=normal");
    }

    // These names must match the actions the switch test toggles; an action missing here would
    // keep a failed test's mode for the tests after it.
    static constexpr const char *ActionNames[] = {
        "merchent_config", "acc_status", "sn_status", "translate_lat_lon", "mch_service_list", "merchant_mcc_group",
        "merchant_mcc_info", "search_merchant_mcc_info", "bank_list", "rate_and_settle_list", "branch_bank_list",
        "send_verify_code"};

    static QJsonObject parse(const httplib::Result &res) { return test::RunningServer::parse(res); }

    // A form post of the action with the session's token unless `withToken` is false.
    static QJsonObject post(const std::string &action, httplib::Params params, bool withToken = true)
    {
        // `params` is taken by value, so adding the token never touches the caller's copy. Callers
        // that send their own `access_token` pass false so that only one token goes out.
        if (withToken)
            params.emplace("access_token", token_);
        return parse(client_->Post(("/Corvella-Miravo/" + action).c_str(), params));
    }

    static void control(const std::string &query) { server_->control(query); }

    static int code(const QJsonObject &reply) { return test::RunningServer::code(reply); }
    static QString errorNo(const QJsonObject &reply) { return test::RunningServer::errorNo(reply); }

    static QString serverLog() { return server_ ? server_->log() : QString(); }

    static test::RunningServer *server_;
    static httplib::Client *client_;
    static std::string token_;
    static quint16 port_;
};

test::RunningServer *DevServerTest::server_ = nullptr;
httplib::Client *DevServerTest::client_ = nullptr;
std::string DevServerTest::token_;
quint16 DevServerTest::port_ = 0;

TEST_F(DevServerTest, QuotasAreWholeFenAsTextsOrNumbersAndCanBeSet)
{
    const QJsonObject result = post("merchent_config", {})[QStringLiteral("result")].toObject();
    for (const char *key : {"personalDayQuota", "personalEachQuota", "merchantDayQuota", "merchantEachJQuota", "merchantEachDQuota"}) {
        const QJsonValue v = result[QLatin1String(key)];
        // A number is printed with no decimals so the same whole-number pattern can check it.
        // `'f', 0` rounds, so the check below also catches fractional values.
        const QString text = v.isString() ? v.toString() : QString::number(v.toDouble(), 'f', 0);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(text).hasMatch()) << key;
        if (v.isDouble()) {
            // Confirms a numeric quota has no fraction: 12.5 would print as "12" or "13" and pass
            // the pattern, but it fails here.
            EXPECT_EQ(v.toDouble(), double(qint64(v.toDouble()))) << key;
        }
    }
    EXPECT_TRUE(result[QStringLiteral("personalDayQuota")].isString());
    EXPECT_TRUE(result[QStringLiteral("merchantDayQuota")].isDouble());

    // A large amount with fen, to try the app's arithmetic by hand.
    control("set=merchantDayQuota&value=1234567891");
    // The overridden value comes back as text, with its digits unchanged.
    EXPECT_EQ(post("merchent_config", {})[QStringLiteral("result")][QStringLiteral("merchantDayQuota")].toString(),
              QStringLiteral("1234567891"));
    // An empty value clears the override, and the quota returns to its numeric form.
    control("set=merchantDayQuota&value=");
    EXPECT_TRUE(post("merchent_config", {})[QStringLiteral("result")][QStringLiteral("merchantDayQuota")].isDouble());
}

TEST_F(DevServerTest, MobileAndSerialChecksAnswerByTheDemoData)
{
    struct Case {
        std::string path;
        int returnCode;
        QString errorNo;
    };
    const Case cases[] = {
        {"acc_status/13812345678", 0, {}},
        {"acc_status/13900139000", 1, QStringLiteral("2202")},
        {"acc_status/13700137000", 1, QStringLiteral("2203")},
        {"acc_status/1381234567", 1, QStringLiteral("2201")},
        {"acc_status/138%2012345678", 1, QStringLiteral("2201")},
        {"sn_status/880000000001", 0, {}},
        {"sn_status/880000000003", 0, {}},
        {"sn_status/880000000100", 1, QStringLiteral("2302")},
        {"sn_status/880000000002x", 1, QStringLiteral("2301")},
        {"sn_status/..%2F..%2Flogin", 1, QStringLiteral("2301")},
    };
    // Each case checks the return code, and for refusals also the errorNo and a non-empty
    // errorInfo.
    for (const Case &c : cases) {
        const QJsonObject reply = post(c.path, {});
        EXPECT_EQ(code(reply), c.returnCode) << c.path;
        if (c.returnCode != 0) {
            EXPECT_EQ(errorNo(reply), c.errorNo) << c.path;
            EXPECT_FALSE(reply[QStringLiteral("errorInfo")].toString().isEmpty()) << c.path;
        }
    }
}

// A free reader binds to one merchant, is then taken for the serial check and for any other
// merchant, and is free again once that merchant unbinds it.
TEST_F(DevServerTest, ReadersBindToOneMerchantUntilUnbound)
{
    const std::string reader = "880000000002";
    // Builds a bind or unbind request and leaves out a field when its argument is empty, so the
    // missing-serial and missing-merchant refusals can be checked.
    auto bind = [](const std::string &action, const std::string &serial, const std::string &merchant) {
        httplib::Params params;
        if (!serial.empty())
            params.emplace("lumioSN", serial);
        if (!merchant.empty())
            params.emplace("merchantId", merchant);
        return post(action, params);
    };
    // Missing serial and missing merchant each have their own errorNo, 2311 and 2312. An
    // already-taken reader gives 2302 and an unknown one 2301, matching sn_status.
    EXPECT_EQ(errorNo(bind("bind_lumioSN", "", "5501")), QStringLiteral("2311"));
    EXPECT_EQ(errorNo(bind("bind_lumioSN", reader, "")), QStringLiteral("2312"));
    EXPECT_EQ(errorNo(bind("bind_lumioSN", "880000000100", "5501")), QStringLiteral("2302"));
    EXPECT_EQ(errorNo(bind("bind_lumioSN", "880000000099", "5501")), QStringLiteral("2301"));

    ASSERT_EQ(code(bind("bind_lumioSN", reader, "5501")), 0);
    // Once bound, the reader gets the same "taken" answer (2302) from sn_status as the demo's
    // taken reader, and a second merchant's bind gets it too.
    EXPECT_EQ(errorNo(post("sn_status/" + reader, {})), QStringLiteral("2302"));
    EXPECT_EQ(errorNo(bind("bind_lumioSN", reader, "5502")), QStringLiteral("2302"));
    // Only the binding merchant can unbind, and unbinding an unknown reader gives the same 2313.
    EXPECT_EQ(errorNo(bind("unbind_lumioSN", reader, "5502")), QStringLiteral("2313"));
    EXPECT_EQ(errorNo(bind("unbind_lumioSN", "880000000101", "5501")), QStringLiteral("2313"));

    // Unbinding last returns the reader to free on the shared server, which later tests rely on.
    EXPECT_EQ(code(bind("unbind_lumioSN", reader, "5501")), 0);
    EXPECT_EQ(code(post("sn_status/" + reader, {})), 0);
    // Both need the session.
    EXPECT_EQ(errorNo(post("bind_lumioSN", {{"lumioSN", reader}, {"merchantId", "5501"}}, false)), QStringLiteral("1006"));
}

TEST_F(DevServerTest, PositionsTranslateToTheRegionStoreNames)
{
    // The names the region store has for each county code.
    QHash<QString, QStringList> store;
    // The region file nests province, city and county, each under a `region` array. The map takes
    // each county code to its three names in that order.
    for (const QJsonValue &p : readSourceJson(QStringLiteral("resources/data/cityCode.json")).array())
        for (const QJsonValue &c : p[QStringLiteral("region")].toArray())
            for (const QJsonValue &k : c[QStringLiteral("region")].toArray())
                store.insert(k[QStringLiteral("code")].toString(),
                             {p[QStringLiteral("name")].toString(), c[QStringLiteral("name")].toString(), k[QStringLiteral("name")].toString()});
    // An empty map would mean the region file could not be read or has a different shape.
    ASSERT_FALSE(store.isEmpty());

    struct Case {
        const char *latitude;
        const char *longitude;
        QString district;   // empty: a null result
    };
    const Case cases[] = {
        {"39.904200", "116.407400", QStringLiteral("110101")},
        {"31.230000", "121.470000", QStringLiteral("310101")},
        {"22.540000", "113.950000", QStringLiteral("440305")},
        {"29.560000", "106.570000", QStringLiteral("500103")},
        {"0.000000", "0.000000", {}},
        {"45.750000", "126.630000", {}},
    };
    for (const Case &c : cases) {
        // Without a session token, as the region pickers ask.
        const QJsonObject reply = post("translate_lat_lon", {{"latitude", c.latitude}, {"longitude", c.longitude}}, false);
        ASSERT_EQ(code(reply), 0) << c.latitude;
        const QJsonValue result = reply[QStringLiteral("result")];
        if (c.district.isEmpty()) {
            EXPECT_TRUE(result.isNull()) << c.latitude;
            continue;
        }
        const QJsonObject r = result.toObject();
        ASSERT_EQ(r[QStringLiteral("districtCode")].toString(), c.district);
        const QStringList names = store.value(c.district);
        EXPECT_EQ(r[QStringLiteral("provName")].toString(), names.value(0));
        EXPECT_EQ(r[QStringLiteral("cityName")].toString(), names.value(1));
        EXPECT_EQ(r[QStringLiteral("districtName")].toString(), names.value(2));
        // Province and city codes come from the district code: 110101 gives province 110000 and
        // city 110100.
        EXPECT_EQ(r[QStringLiteral("provCode")].toString(), c.district.left(2) + QStringLiteral("0000"));
        EXPECT_EQ(r[QStringLiteral("cityCode")].toString(), c.district.left(4) + QStringLiteral("00"));
    }
    // A non-numeric latitude, a missing latitude, and a latitude of 91 (beyond ±90) are each
    // refused with 2601.
    for (const httplib::Params &bad : {httplib::Params{{"latitude", "north"}, {"longitude", "1"}},
                                       httplib::Params{{"longitude", "116.4"}},
                                       httplib::Params{{"latitude", "91"}, {"longitude", "116.4"}}}) {
        const QJsonObject reply = post("translate_lat_lon", bad, false);
        EXPECT_EQ(code(reply), 1);
        EXPECT_EQ(errorNo(reply), QStringLiteral("2601"));
    }
}

TEST_F(DevServerTest, ScopesGroupsAndCodesCoverTheWholeList)
{
    const QJsonArray scopes = post("mch_service_list", {})[QStringLiteral("result")].toArray();
    ASSERT_FALSE(scopes.isEmpty());
    for (const QJsonValue &s : scopes) {
        EXPECT_TRUE(s[QStringLiteral("serviceId")].isDouble());
        EXPECT_FALSE(s[QStringLiteral("serviceName")].toString().isEmpty());
    }

    // Every code of the generated list is listed in exactly one group, as text, within its range.
    QSet<QString> expected;
    // If the code file cannot be read this set stays empty, and the size check below fails instead
    // of comparing empty sets.
    for (const QJsonValue &c : readSourceJson(QStringLiteral("tools/devserver/data/mcc.json"))[QStringLiteral("codes")].toArray())
        expected.insert(c[QStringLiteral("code")].toString());
    ASSERT_GT(expected.size(), 900);
    const QJsonArray groups = post("merchant_mcc_group", {})[QStringLiteral("result")][QStringLiteral("dataList")].toArray();
    ASSERT_FALSE(groups.isEmpty());
    QSet<QString> listed;
    QString restaurantGroup;
    for (const QJsonValue &g : groups) {
        EXPECT_TRUE(g[QStringLiteral("id")].isDouble());
        EXPECT_FALSE(g[QStringLiteral("type")].toString().isEmpty());
        const QString group = g[QStringLiteral("code")].toString();
        ASSERT_FALSE(group.isEmpty());
        // Every group is fetched by its code, and each MCC it lists must be four digits and appear
        // in no other group.
        const QJsonObject reply = post("merchant_mcc_info", {{"code", group.toStdString()}});
        ASSERT_EQ(code(reply), 0) << group.toStdString();
        const QJsonArray rows = reply[QStringLiteral("result")].toArray();
        EXPECT_FALSE(rows.isEmpty()) << group.toStdString();
        for (const QJsonValue &row : rows) {
            const QString mcc = row[QStringLiteral("code")].toString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(mcc).hasMatch()) << group.toStdString();
            EXPECT_FALSE(row[QStringLiteral("descr")].toString().isEmpty());
            EXPECT_FALSE(listed.contains(mcc)) << mcc.toStdString() << " in two groups";
            listed.insert(mcc);
            // Records which group holds 5812; the searches below run within that group. If no
            // group holds it, the searches send an empty code.
            if (mcc == QLatin1String("5812"))
                restaurantGroup = group;
        }
    }
    // The groups together must list exactly the codes of the data file, with none missing and none
    // added.
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(listed.contains(QStringLiteral("0742")));

    // Search by words of the description (any case) or by the start of the code, within the group.
    struct Search {
        const char *descr;
        QStringList codes;
    };
    // "RESTAURANT" checks case-insensitive word matching, "581" checks matching on the start of
    // the code, and "veterinary" checks a word with no match in this group. The comparison is on
    // QStringList, so order counts.
    const Search searches[] = {
        {"RESTAURANT", {QStringLiteral("5812"), QStringLiteral("5814")}},
        {"581", {QStringLiteral("5811"), QStringLiteral("5812"), QStringLiteral("5813"), QStringLiteral("5814"),
                 QStringLiteral("5815"), QStringLiteral("5816"), QStringLiteral("5817"), QStringLiteral("5818")}},
        {"veterinary", {}},
    };
    for (const Search &s : searches) {
        const QJsonObject reply = post("search_merchant_mcc_info", {{"code", restaurantGroup.toStdString()}, {"descr", s.descr}});
        ASSERT_EQ(code(reply), 0) << s.descr;
        QStringList found;
        for (const QJsonValue &row : reply[QStringLiteral("result")].toArray())
            found << row[QStringLiteral("code")].toString();
        EXPECT_EQ(found, s.codes) << s.descr;
    }

    for (const char *action : {"merchant_mcc_info", "search_merchant_mcc_info"}) {
        // An empty group code gives 2401 and an unknown one ("1") gives 2402, for both the listing
        // and the search.
        EXPECT_EQ(errorNo(post(action, {{"code", ""}, {"descr", "bar"}})), QStringLiteral("2401")) << action;
        EXPECT_EQ(errorNo(post(action, {{"code", "1"}, {"descr", "bar"}})), QStringLiteral("2402")) << action;
    }
}

TEST_F(DevServerTest, BanksAreThoseOfTheCardBinTableAndSettlementsAreTexts)
{
    QSet<QString> binBanks;
    // Every bank the server lists must have a code in the card-bin file, so the banks offered
    // match those the card lookup can recognise.
    for (const QJsonValue &b : readSourceJson(QStringLiteral("resources/data/card_bin.json")).array())
        binBanks.insert(b[QStringLiteral("bankCode")].toString());
    ASSERT_FALSE(binBanks.isEmpty());

    const QJsonArray banks = post("bank_list", {})[QStringLiteral("result")].toArray();
    ASSERT_GT(banks.size(), 50);
    QSet<QString> codes;
    int cooperating = 0, popular = 0;
    for (const QJsonValue &b : banks) {
        const QString bankCode = b[QStringLiteral("bankCode")].toString();
        EXPECT_TRUE(binBanks.contains(bankCode)) << bankCode.toStdString();
        EXPECT_FALSE(codes.contains(bankCode)) << bankCode.toStdString();
        codes.insert(bankCode);
        EXPECT_FALSE(b[QStringLiteral("bankName")].toString().isEmpty());
        bool isNumber = false;
        // The rank is sent as text and must parse as an integer. Ranks in 101–200 and 201–300 are
        // counted separately, so 150 adds to `cooperating` and 250 to `popular`.
        const int rank = b[QStringLiteral("marketActivitySort")].toString().toInt(&isNumber);
        EXPECT_TRUE(isNumber) << bankCode.toStdString();
        cooperating += rank > 100 && rank <= 200;
        popular += rank > 200 && rank <= 300;
    }
    EXPECT_GT(cooperating, 0);
    EXPECT_GT(popular, 0);

    const QJsonArray settlements = post("rate_and_settle_list", {})[QStringLiteral("result")].toArray();
    ASSERT_GE(settlements.size(), 3);
    QSet<QString> cycles;
    for (const QJsonValue &s : settlements) {
        for (const char *key : {"cyclesID", "cyclesName", "rateId"}) {
            bool isNumber = false;
            // `cyclesID`, `cyclesName` and `rateId` must each be a JSON string holding an integer,
            // not a JSON number.
            EXPECT_TRUE(s[QLatin1String(key)].isString()) << key;
            s[QLatin1String(key)].toString().toInt(&isNumber);
            EXPECT_TRUE(isNumber) << key;
        }
        EXPECT_FALSE(s[QStringLiteral("rateName")].toString().isEmpty());
        cycles.insert(s[QStringLiteral("cyclesID")].toString());
    }
    // At least two distinct settlement cycles must be offered.
    EXPECT_GT(cycles.size(), 1);
}

TEST_F(DevServerTest, BranchSearchFindsTheBankBranchesOfTheRegionsCity)
{
    struct Case {
        const char *bank;
        const char *region;
        const char *keyword;
        QStringList names;   // in order; the region's own county first
    };
    const Case cases[] = {
        {"ICBC", "110101", "东城", {QStringLiteral("中国工商银行北京东城支行")}},
        {"ICBC", "110108", "", {}},   // every branch of the city: checked below
        {"BJBANK", "110105", "营业部", {QStringLiteral("北京银行总行营业部")}},
        {"NJCB", "320102", "玄武", {QStringLiteral("南京银行玄武支行")}},
        {"JSBANK", "320508", "姑苏", {QStringLiteral("江苏银行苏州姑苏支行")}},
        {"CCB", "532801", "景洪", {QStringLiteral("中国建设银行西双版纳景洪支行")}},
        {"DRCBCL", "441900003", "东城", {QStringLiteral("东莞农村商业银行东城街道支行")}},
        {"BJBANK", "440305", "", {}},   // a Beijing bank has no branch in Shenzhen
        {"ICBC", "999999", "", {}},     // no such region
        {"NOSUCHBANK", "110101", "", {}},
        {"ICBC", "110101", "高新园", {}},
    };
    for (const Case &c : cases) {
        // The bank code is sent both as `netPayNo` and as `bankCode`.
        const QJsonObject reply = post("branch_bank_list", {{"unionName", c.keyword}, {"netPayNo", c.bank},
                                                             {"regionCode", c.region}, {"bankCode", c.bank}});
        ASSERT_EQ(code(reply), 0) << c.bank << " " << c.region;
        const QJsonArray rows = reply[QStringLiteral("result")].toArray();
        for (const QJsonValue &row : rows) {
            const QString unionNo = row[QStringLiteral("unionNo")].toString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{12}$")).match(unionNo).hasMatch()) << unionNo.toStdString();
            // Each branch number is 12 digits and passes the Luhn check. Digits 3 to 6 must equal
            // the first four of the region code, e.g. "1101" for region 110101 or "4419" for
            // 441900003.
            EXPECT_TRUE(luhnValid(unionNo)) << unionNo.toStdString();
            EXPECT_EQ(unionNo.mid(3, 4), QString::fromLatin1(c.region).left(4)) << unionNo.toStdString();
        }
        // The case with region 110108 and an empty keyword lists every branch of the city. It is
        // checked for size, for its own county's branch first, and for unique numbers instead of
        // an exact list.
        if (QLatin1String(c.region) == QLatin1String("110108") && *c.keyword == 0) {
            ASSERT_GT(rows.size(), 10);
            EXPECT_EQ(rows.first()[QStringLiteral("unionName")].toString(), QStringLiteral("中国工商银行北京海淀支行"));
            QSet<QString> numbers;
            for (const QJsonValue &row : rows)
                numbers.insert(row[QStringLiteral("unionNo")].toString());
            EXPECT_EQ(numbers.size(), rows.size());
            continue;
        }
        QStringList names;
        for (const QJsonValue &row : rows)
            names << row[QStringLiteral("unionName")].toString();
        EXPECT_EQ(names, c.names) << c.bank << " " << c.region << " " << c.keyword;
    }

    struct Refusal {
        httplib::Params params;
        QString errorNo;
    };
    // An empty bank gives 2501 and an empty region gives 2502, even though the keyword is present.
    const Refusal refusals[] = {
        {{{"unionName", "东城"}, {"netPayNo", ""}, {"regionCode", "110101"}, {"bankCode", ""}}, QStringLiteral("2501")},
        {{{"unionName", "东城"}, {"netPayNo", "ICBC"}, {"regionCode", ""}, {"bankCode", "ICBC"}}, QStringLiteral("2502")},
    };
    for (const Refusal &r : refusals)
        EXPECT_EQ(errorNo(post("branch_bank_list", r.params)), r.errorNo);

    // A staff member signing up asks without a session; a stale session still ends.
    const httplib::Params branchSearch{{"unionName", "东城"}, {"netPayNo", "ICBC"}, {"regionCode", "110101"}, {"bankCode", "ICBC"}};
    // Both actions answer without a session, but a token that is present gets checked: a stale one
    // ends with 1006 even here.
    for (const std::string action : {"bank_list", "branch_bank_list"}) {
        EXPECT_EQ(code(post(action, branchSearch, false)), 0) << action;
        httplib::Params stale = branchSearch;
        stale.emplace("access_token", "MRV-stale");
        EXPECT_EQ(errorNo(post(action, stale, false)), QStringLiteral("1006")) << action;
    }
}

TEST_F(DevServerTest, BankHelpPageListsTheSupportedBanks)
{
    const auto res = client_->Get("/h5/lumio_help/bankInformation.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
    const QString html = QString::fromStdString(res->body);
    // Bank names are compared in their HTML-escaped form, the form they take in the page's markup.
    for (const QJsonValue &b : post("bank_list", {})[QStringLiteral("result")].toArray())
        EXPECT_TRUE(html.contains(b[QStringLiteral("bankName")].toString().toHtmlEscaped())) << b[QStringLiteral("bankCode")].toString().toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("联行号")));
}

// The SMS registration server's two calls (own paths, no session) answer status and remark by the
// demo mobiles; registration needs the demo code and the hash of the mobile's last six digits.
TEST_F(DevServerTest, SmsRegistrationAnswersByTheDemoMobiles)
{
    // Each SMS reply must carry `remark`. The lambda returns `status`, with -1 when it is missing.
    const auto sms = [](const std::string &path, const httplib::Params &params) {
        const QJsonObject reply = parse(client_->Post(path.c_str(), params));
        EXPECT_TRUE(reply.contains(QStringLiteral("remark"))) << path;
        return reply[QStringLiteral("status")].toInt(-1);
    };
    const std::string send = "/Corvella/sendSMS.htm";
    EXPECT_EQ(sms(send, {{"userMob", "13812345678"}, {"messageTag", "REGISTER_LUMIO"}}), 1);
    EXPECT_EQ(sms(send, {{"userMob", "13600136000"}, {"messageTag", "REGISTER_LUMIO"}}), 371);
    EXPECT_EQ(sms(send, {{"userMob", "13900139000"}, {"messageTag", "REGISTER_LUMIO"}}), 372);
    // The same mobile written with spaces gets status 0, unlike the 1 it gets without them.
    EXPECT_EQ(sms(send, {{"userMob", "138 1234 5678"}, {"messageTag", "REGISTER_LUMIO"}}), 0);

    const std::string reg = "/Corvella/registerWithSms_v2.htm";
    // Registration expects the uppercase hex MD5 of the mobile's last six digits, "345678" for
    // 13812345678. The lowercase hash of the whole number is built only to be refused.
    const std::string lastSix = QCryptographicHash::hash("345678", QCryptographicHash::Md5).toHex().toUpper().toStdString();
    const std::string whole = QCryptographicHash::hash("13812345678", QCryptographicHash::Md5).toHex().toStdString();
    EXPECT_EQ(sms(reg, {{"userMob", "13812345678"}, {"password", lastSix}, {"verify", "123456"}, {"userFlag", "MERCHANT"}}), 1);
    EXPECT_EQ(sms(reg, {{"userMob", "13812345678"}, {"password", whole}, {"verify", "123456"}, {"userFlag", "MERCHANT"}}), 0);
    // A verify code other than the demo's gives status 0, like the wrong password hash above.
    EXPECT_EQ(sms(reg, {{"userMob", "13812345678"}, {"password", lastSix}, {"verify", "000000"}, {"userFlag", "MERCHANT"}}), 0);
    EXPECT_EQ(sms(reg, {{"userMob", "13900139000"}, {"password", lastSix}, {"verify", "123456"}, {"userFlag", "MERCHANT"}}), 372);

    const auto page = client_->Get("/3g/other/lm_agreement.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Lumio服务协议"), std::string::npos);
}

// Every action checks the session (where it needs one) and follows the switches: refuse, expire,
// delay, normal.
TEST_F(DevServerTest, EveryActionHonoursTheSessionAndTheSwitches)
{
    struct Action {
        std::string name;
        std::string path;
        httplib::Params params;
        bool needsSession = true;
    };
    const Action actions[] = {
        {"merchent_config", "merchent_config", {}},
        {"acc_status", "acc_status/13812345678", {}},
        {"sn_status", "sn_status/880000000001", {}},
        {"translate_lat_lon", "translate_lat_lon", {{"latitude", "39.904200"}, {"longitude", "116.407400"}}, false},
        {"mch_service_list", "mch_service_list", {}},
        {"merchant_mcc_group", "merchant_mcc_group", {}},
        {"merchant_mcc_info", "merchant_mcc_info", {{"code", "14"}}},
        {"search_merchant_mcc_info", "search_merchant_mcc_info", {{"code", "14"}, {"descr", "food"}}},
        {"bank_list", "bank_list", {}, false},
        {"rate_and_settle_list", "rate_and_settle_list", {}},
        {"branch_bank_list", "branch_bank_list", {{"unionName", "东城"}, {"netPayNo", "ICBC"}, {"regionCode", "110101"}, {"bankCode", "ICBC"}}, false},
        {"send_verify_code", "send_verify_code", {{"mobile", "13812345678"}}},
    };
    // Each action runs through the same order: with a session, without one, then refuse, expire,
    // delay and normal. That order leaves each action in normal mode before the next one starts.
    for (const Action &a : actions) {
        EXPECT_EQ(code(post(a.path, a.params)), 0) << a.name;
        const QJsonObject anonymous = post(a.path, a.params, false);
        // Actions that need a session answer 1006 without a token; the others still succeed.
        if (a.needsSession) {
            EXPECT_EQ(code(anonymous), 1) << a.name;
            EXPECT_EQ(errorNo(anonymous), QStringLiteral("1006")) << a.name;
        } else {
            EXPECT_EQ(code(anonymous), 0) << a.name;
        }

        control("action=" + a.name + "&mode=refuse");
        const QJsonObject refused = post(a.path, a.params);
        EXPECT_EQ(code(refused), 1) << a.name;
        // Refuse mode answers with errorNo 9001 even though the request carries a valid session.
        EXPECT_EQ(errorNo(refused), QStringLiteral("9001")) << a.name;

        control("action=" + a.name + "&mode=expire");
        // Expire mode gives the session-expiry 1006 even though the token is valid.
        EXPECT_EQ(errorNo(post(a.path, a.params)), QStringLiteral("1006")) << a.name;

        control("action=" + a.name + "&mode=delay&ms=200");
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(code(post(a.path, a.params)), 0) << a.name;
        // Delay mode still succeeds but takes at least the 200 ms set in the switch; `elapsed()`
        // counts milliseconds.
        EXPECT_GE(timer.elapsed(), 200) << a.name;

        control("action=" + a.name + "&mode=normal");
        EXPECT_EQ(code(post(a.path, a.params)), 0) << a.name;
    }
}

} // namespace

TEST_F(DevServerTest, MerchantPhotosAreStoredAndServedAgainToTheSiteOnly)
{
    const std::string picture = "\xff\xd8 a photo \xff\xd9";
    // Sends a multipart upload of the fixed picture bytes with the given image name and mobile.
    auto upload = [&](const std::string &imageName, const std::string &mobile) {
        httplib::MultipartFormDataItems items{{"imageName", imageName, "", ""}, {"mobile", mobile, "", ""},
                                              {"image", picture, "front.jpg", "image/jpeg"}};
        return parse(client_->Post("/Corvella-Miravo/upload_merchant_file", items));
    };
    // An image name outside the accepted set gives 2001 and a short mobile gives 2005, before
    // anything is stored.
    EXPECT_EQ(errorNo(upload("legalId", "13912345678")), QStringLiteral("2001"));
    EXPECT_EQ(errorNo(upload("legalIdPositive", "139")), QStringLiteral("2005"));
    const QJsonObject sent = upload("legalIdPositive", "13912345678");
    ASSERT_EQ(code(sent), 0) << QJsonDocument(sent).toJson().constData();
    const QString path = sent[QStringLiteral("result")][QStringLiteral("imagePath")].toString();
    // The stored path starts with /upload/ and is served back under /img followed by that path.
    ASSERT_TRUE(path.startsWith(QStringLiteral("/upload/")));

    const std::string site = "http://127.0.0.1:" + std::to_string(port_);
    struct Case { const char *name; std::string path; std::string referer; int status; };
    // Only a Referer from this server's own origin gets the photo. A missing or foreign Referer
    // gets 403, while an encoded traversal or an unknown file gets 404.
    const Case cases[] = {
        {"from the site", "/img" + path.toStdString(), site + "/", 200},
        {"without a Referer", "/img" + path.toStdString(), "", 403},
        {"from another site", "/img" + path.toStdString(), "http://example.com/", 403},
        {"outside the uploads", "/img/upload/..%2F..%2Fetc%2Fpasswd", site, 404},
        {"unknown photo", "/img/upload/none.jpg", site, 404},
    };
    for (const Case &c : cases) {
        httplib::Headers headers;
        if (!c.referer.empty())
            headers.emplace("Referer", c.referer);
        const auto res = client_->Get(c.path.c_str(), headers);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        if (c.status == 200) {
            // A served photo must come back byte for byte as uploaded.
            EXPECT_EQ(res->body, picture) << c.name;
        }
    }
}

// The text record of an individual merchant's application, every key filled with "x" but the
// reader's serial (a free reader, or the merchant's own in a correction).
static httplib::Params individualTextRecord(const char *merchantId, const char *reader = "880000000001")
{
    // Each key goes in once with "x", so the `find` calls below replace exactly that entry.
    // `level` 7 marks the individual case, and `terminalNo` holds the reader's serial.
    httplib::Params record;
    for (const char *key : {"account", "settleRate", "settlementRate", "settleCycles", "settlementInterval", "picture1",
                            "legalIdPositive", "legalIdNegative", "bankCardPositive", "terminalNo", "merchantContact",
                            "cardId", "businessRegionName", "businessRegionCode", "businessAddress", "bankRegionName",
                            "bankRegionCode", "collectBankCode", "bankAccout", "bankAccName", "bankName", "accoutType",
                            "unionNo", "unionName", "mobile", "level", "latitude", "longitude", "serviceType",
                            "servicesScope", "applyRemark", "legalIdPositiveSource",
                            "legalIdNegativeSource", "picture1Source", "bankCardPositiveSource", "userMerchantPicSource",
                            "picture7Source", "mccCode", "mccGroup"})
        record.emplace(key, "x");
    record.find("level")->second = "7";
    record.find("terminalNo")->second = reader;
    record.emplace("merchantId", merchantId);
    return record;
}

// The text record names the first key it misses; the upload switch fails only the chosen photo,
// in each of its modes, until it is cleared.
TEST_F(DevServerTest, TheTextRecordAndTheChosenUploadFailure)
{
    httplib::Params record = individualTextRecord("x");
    EXPECT_EQ(code(post("enter_mch_material", record)), 0);
    auto without = [&](const char *key) {
        httplib::Params less = record;
        less.erase(key);
        return post("enter_mch_material", less);
    };
    // Without `terminalNo` the reply is 3001, and its errorInfo names that key.
    const QJsonObject refused = without("terminalNo");
    EXPECT_EQ(errorNo(refused), QStringLiteral("3001"));
    EXPECT_TRUE(refused[QStringLiteral("errorInfo")].toString().contains(QStringLiteral("terminalNo")));
    // An empty value counts as missing, so `picture1` is named in the refusal.
    record.find("picture1")->second = "";
    EXPECT_TRUE(post("enter_mch_material", record)[QStringLiteral("errorInfo")].toString().contains(QStringLiteral("picture1")));
    record.find("picture1")->second = "/upload/1.jpg";
    // With level 6 the record needs more photo sources than the individual set provides, so the
    // refusal names a "Source" key.
    record.find("level")->second = "6";   // a merchant also needs the shop photos
    EXPECT_TRUE(post("enter_mch_material", record)[QStringLiteral("errorInfo")].toString().contains(QStringLiteral("Source")));

    auto upload = [](const std::string &imageName) {
        httplib::MultipartFormDataItems items{{"imageName", imageName, "", ""}, {"mobile", "13912345678", "", ""},
                                              {"image", "\xff\xd8 photo \xff\xd9", "p.jpg", "image/jpeg"}};
        return client_->Post("/Corvella-Miravo/upload_file", items);
    };
    // `fail_upload` picks the one image name that fails. Each mode is then tried against that name
    // while another name still uploads.
    control("set=fail_upload&value=bankCardPositive");
    struct Mode { const char *mode; int status; int returnCode; const char *errorNo; };
    for (const Mode &m : {Mode{"refuse", 200, 1, "2004"}, Mode{"expire", 200, 1, "1006"},
                          Mode{"error", 500, -1, ""}, Mode{"nopath", 200, 0, ""}}) {
        control(std::string("set=fail_upload_mode&value=") + m.mode);
        const auto res = upload("bankCardPositive");
        ASSERT_TRUE(res) << m.mode;
        EXPECT_EQ(res->status, m.status) << m.mode;
        // In error mode the server answers HTTP 500, so no JSON is checked. In every other mode
        // the reply must not offer an `imagePath`, including nopath with its code 0.
        if (m.status == 200) {
            const QJsonObject reply = parse(res);
            EXPECT_EQ(code(reply), m.returnCode) << m.mode;
            EXPECT_EQ(errorNo(reply), QString::fromLatin1(m.errorNo)) << m.mode;
            EXPECT_FALSE(reply[QStringLiteral("result")].toObject().contains(QStringLiteral("imagePath"))) << m.mode;
        }
        EXPECT_EQ(code(parse(upload("legalIdPositive"))), 0) << m.mode;   // other photos go through
    }
    // Both switches are cleared here, since TearDown resets only action modes; afterwards the
    // chosen name uploads normally.
    control("set=fail_upload&value=");
    control("set=fail_upload_mode&value=");
    EXPECT_EQ(code(parse(upload("bankCardPositive"))), 0);
}

// A rejected application of the demo list sent again leaves the to-modify tab and heads the
// submitted one, waiting for its audit; its detail says so.
TEST_F(DevServerTest, AResubmittedApplicationWaitsForItsAuditAgain)
{
    auto firstPage = [] { return post("first_mch_page2", {})[QStringLiteral("result")].toObject(); };
    const QJsonObject before = firstPage();
    const int rejected = before[QStringLiteral("rejectTotal")].toInt();
    const int submitted = before[QStringLiteral("auditingAndAuditedTotal")].toInt();
    // The demo list must hold more than four rejected applications.
    ASSERT_GT(rejected, 4);

    // Merchant 6005 is resent with its own reader. The shared server keeps it in the submitted
    // list for any later test.
    ASSERT_EQ(code(post("enter_mch_material", individualTextRecord("6005", "880000002005"))), 0);

    const QJsonObject after = firstPage();
    // Resubmission moves exactly one application: the rejected count drops by 1 and the submitted
    // count rises by 1.
    EXPECT_EQ(after[QStringLiteral("rejectTotal")].toInt(), rejected - 1);
    EXPECT_EQ(after[QStringLiteral("auditingAndAuditedTotal")].toInt(), submitted + 1);
    for (const QJsonValue &row : after[QStringLiteral("rejectList")].toArray())
        EXPECT_NE(row[QStringLiteral("merchantId")].toInt(), 6005);
    // The resubmitted application heads the submitted list with status 1 and today's date as the
    // start of its submitTime.
    const QJsonObject head = after[QStringLiteral("auditingAndAuditedList")].toArray().first().toObject();
    EXPECT_EQ(head[QStringLiteral("merchantId")].toInt(), 6005);
    EXPECT_EQ(head[QStringLiteral("status")].toInt(), 1);
    EXPECT_TRUE(head[QStringLiteral("submitTime")].toString().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    const QJsonObject tab = post("merchant_list2", {{"page.pn", "1"}, {"page.size", "10"}, {"auditStatus", "3"}})[QStringLiteral("result")].toObject();
    // The auditStatus 3 tab of merchant_list2 counts the same rejected-minus-one as the first
    // page.
    EXPECT_EQ(tab[QStringLiteral("totalElements")].toInt(), rejected - 1);
    const QJsonObject detail = post("mch_material", {{"mchID", "6005"}})[QStringLiteral("result")].toObject();
    EXPECT_EQ(detail[QStringLiteral("status")].toInt(), 1);
    EXPECT_TRUE(detail[QStringLiteral("remark")].toArray().isEmpty());
}

TEST_F(DevServerTest, StaffCertificationActionsCheckNumbersAndSwitchTheAccount)
{
    // Identity numbers: a good check character passes, a bad one and a taken number are refused.
    EXPECT_EQ(code(post("user_cardId/110105199003078510", {{"systemId", "0"}}, false)), 0);
    // Changing only the last character of a good identity number gives 3001; a number already
    // taken gives 3002.
    EXPECT_EQ(errorNo(post("user_cardId/110105199003078511", {{"systemId", "0"}}, false)), QStringLiteral("3001"));
    EXPECT_EQ(errorNo(post("user_cardId/110101198001010010", {{"systemId", "0"}}, false)), QStringLiteral("3002"));

    const httplib::Params certification{
        {"realName", "李四"}, {"cardNo", "110105199003078510"}, {"mobile", "13600136000"},
        {"cardwhithManImg", "/upload/a.png"}, {"legalIdPositiveImg", "/upload/b.png"}, {"legalIdNegativeImg", "/upload/c.png"},
        {"bankCardImg", "/upload/d.png"}, {"cardId", "6222020200112233445"}, {"bankName", "中国工商银行"}, {"bankId", "ICBC"},
        {"branchId", ""}, {"branchName", "中国工商银行北京东城支行"}};
    httplib::Params lacking = certification;
    lacking.erase("legalIdNegativeImg");
    // Leaving out one image field gives 1002.
    EXPECT_EQ(errorNo(post("modify_system_user_info", lacking)), QStringLiteral("1002"));
    ASSERT_EQ(code(post("modify_system_user_info", certification)), 0);
    QJsonObject info = post("real_name_auth_info", {})[QStringLiteral("result")].toObject();
    EXPECT_EQ(info[QStringLiteral("auditStatus")].toString(), QStringLiteral("1"));

    // The card bound replaces the demo card in the real-name information.
    EXPECT_EQ(errorNo(post("system_user/bind_bank", {{"cardId", "12ab"}, {"bankName", "x"}, {"bankId", "ICBC"}, {"bankCardImg", "/u"}, {"branchName", "y"}})),
              QStringLiteral("3004"));
    ASSERT_EQ(code(post("system_user/bind_bank", {{"id", "501"}, {"cardId", "6228480012345678"}, {"bankName", "中国农业银行"},
                                                  {"bankId", "ABC"}, {"branchId", "103100000001"}, {"branchName", "中国农业银行北京东城支行"},
                                                  {"bankCardImg", "/upload/card.png"}})), 0);
    info = post("real_name_auth_info", {})[QStringLiteral("result")].toObject();
    EXPECT_EQ(info[QStringLiteral("systemUserBank")][QStringLiteral("cardId")].toString(), QStringLiteral("6228480012345678"));

    // The state switches by hand.
    control("set=data_status&value=3");
    control("set=auth_status&value=2");
    info = post("real_name_auth_info", {})[QStringLiteral("result")].toObject();
    EXPECT_EQ(info[QStringLiteral("dataStatus")].toString(), QStringLiteral("3"));
    EXPECT_EQ(info[QStringLiteral("auditStatus")].toString(), QStringLiteral("2"));
    control("set=data_status&value=2");
    control("set=auth_status&value=0");

    // A new staff member: a taken login name is refused, a free one registered once.
    httplib::Params registration{
        {"userName", "赵六"}, {"systemName", "zhaoliu01"}, {"cardId", "110105199003078510"}, {"phone", "13700137000"},
        {"password", "E1DB6F0379E148A24BE84916D1457BD0"}, {"smsToken", "sms-1"}, {"cardwhithManImg", "/upload/a.png"},
        {"legalIdPositiveImg", "/upload/b.png"}, {"legalIdNegativeImg", "/upload/c.png"}, {"proxyId", "3001"},
        {"bankCardId", "6222020200112233445"}, {"bankName", "中国工商银行"}, {"bankId", "ICBC"}, {"branchId", ""},
        {"branchName", "中国工商银行北京东城支行"}, {"bankCardImg", "/upload/d.png"}};
    // The placeholder `smsToken` is replaced with the token the server issues for this phone.
    registration.find("smsToken")->second = server_->signUpToken("13700137000");
    EXPECT_EQ(code(post("regist_user", registration, false)), 0);
    // Registering the same login name again gives 3003. The demo's own login name gives 3003 too.
    EXPECT_EQ(errorNo(post("regist_user", registration, false)), QStringLiteral("3003"));
    // Params is a multimap, so the name is erased before the new value goes in; otherwise two
    // `systemName` entries would be sent.
    registration.erase("systemName");
    registration.emplace("systemName", "demo");
    EXPECT_EQ(errorNo(post("regist_user", registration, false)), QStringLiteral("3003"));

    // The registered member logs in with the hash sent at registration and sees their own data.
    EXPECT_EQ(errorNo(post("login", {{"systemName", "zhaoliu01"}, {"systemPW", "E10ADC3949BA59ABBE56E057F20F883F"}}, false)),
              QStringLiteral("1001"));
    const QJsonObject login = post("login", {{"systemName", "zhaoliu01"}, {"systemPW", "e10adc3949ba59abbe56e057f20f883e"}}, false);
    ASSERT_EQ(code(login), 0);
    const QJsonObject member = login[QStringLiteral("result")].toObject();
    EXPECT_NE(member[QStringLiteral("systemId")].toInt(), 0);
    EXPECT_EQ(member[QStringLiteral("mobile")].toString(), QStringLiteral("13700137000"));
    const std::string memberToken = member[QStringLiteral("access_token")].toString().toStdString();
    // Only the new member's token is sent, because withToken is false, so the reply shows the
    // member's own name, mobile and registration card.
    info = post("real_name_auth_info", {{"access_token", memberToken}}, false)[QStringLiteral("result")].toObject();
    EXPECT_EQ(info[QStringLiteral("realName")].toString(), QStringLiteral("赵六"));
    EXPECT_EQ(info[QStringLiteral("systemUser")][QStringLiteral("mobile")].toString(), QStringLiteral("13700137000"));
    EXPECT_EQ(info[QStringLiteral("systemUserBank")][QStringLiteral("cardId")].toString(), QStringLiteral("6222020200112233445"));
    // The demo's own session still shows the demo.
    EXPECT_EQ(post("real_name_auth_info", {})[QStringLiteral("result")][QStringLiteral("realName")].toString(), QStringLiteral("演示员工"));
}
