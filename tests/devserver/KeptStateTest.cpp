// What the local business server keeps while it runs, each asked back by a later request: the
// reader bound to a merchant, the applications sent, the members who signed up, the sign-ins of
// each member, the bulletins published after the first login; and demo data that agrees with
// itself (the performance page, the rankings and the merchant list).
#include "RunningServer.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class KeptState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
        // Taken before the login, so that a test body that starts late still knows when it was.
        loginStartedSecs = QDateTime::currentSecsSinceEpoch();
        token = server.login();
        ASSERT_FALSE(token.empty());
    }

    // A form post of the action with the session `as` (the demo's by default; none when empty).
    QJsonObject post(const std::string &action, httplib::Params params, const std::string &as = "demo") const
    {
        if (as == "demo")
            params.emplace("access_token", token);
        else if (!as.empty())
            params.emplace("access_token", as);
        return server.post(action, params);
    }
    static QJsonObject result(const QJsonObject &reply) { return reply[QStringLiteral("result")].toObject(); }
    static int code(const QJsonObject &reply) { return test::RunningServer::code(reply); }
    static QString errorNo(const QJsonObject &reply) { return test::RunningServer::errorNo(reply); }
    QJsonObject detail(int merchantId) const { return result(post("mch_material", {{"mchID", std::to_string(merchantId)}})); }

    test::RunningServer server;
    std::string token;
    qint64 loginStartedSecs = 0;
};

httplib::Params application(const std::string &merchantId, const std::string &reader)
{
    return test::RunningServer::application(merchantId, reader);
}

} // namespace

// A correction rebinds the reader: the detail names the new reader, which is then bound, and the
// old one is free for any merchant; the application sent again keeps it.
TEST_F(KeptState, AReaderBoundToAMerchantIsItsReaderInTheDetail)
{
    const QString old = detail(6001)[QStringLiteral("applySn")].toString();
    ASSERT_EQ(old, QStringLiteral("880000002001"));
    EXPECT_EQ(errorNo(post("sn_status/" + old.toStdString(), {})), QStringLiteral("2302")) << "bound to its merchant";

    ASSERT_EQ(code(post("unbind_lumioSN", {{"lumioSN", old.toStdString()}, {"merchantId", "6001"}})), 0);
    ASSERT_EQ(code(post("bind_lumioSN", {{"lumioSN", "880000000001"}, {"merchantId", "6001"}})), 0);
    EXPECT_EQ(detail(6001)[QStringLiteral("applySn")].toString(), QStringLiteral("880000000001"));
    EXPECT_EQ(errorNo(post("sn_status/880000000001", {})), QStringLiteral("2302"));
    EXPECT_EQ(code(post("sn_status/" + old.toStdString(), {})), 0) << "the old reader is free";
    EXPECT_EQ(detail(6002)[QStringLiteral("applySn")].toString(), QStringLiteral("880000002002")) << "other merchants keep theirs";

    ASSERT_EQ(code(post("enter_mch_material", application("6001", "880000000001"))), 0);
    const QJsonObject again = detail(6001);
    EXPECT_EQ(again[QStringLiteral("applySn")].toString(), QStringLiteral("880000000001"));
    EXPECT_EQ(again[QStringLiteral("status")].toInt(), 1);
    // Another merchant's application cannot take it.
    EXPECT_EQ(errorNo(post("enter_mch_material", application("", "880000000001"))), QStringLiteral("2302"));
}

// A merchant has one reader: binding another one, without unbinding first, frees the one it had,
// which then binds to any merchant; its detail names the new one.
TEST_F(KeptState, BindingAnotherReaderFreesTheMerchantsOldOne)
{
    ASSERT_EQ(detail(6004)[QStringLiteral("applySn")].toString(), QStringLiteral("880000002004"));
    ASSERT_EQ(code(post("bind_lumioSN", {{"lumioSN", "880000000002"}, {"merchantId", "6004"}})), 0);
    EXPECT_EQ(detail(6004)[QStringLiteral("applySn")].toString(), QStringLiteral("880000000002"));
    EXPECT_EQ(code(post("sn_status/880000002004", {})), 0) << "the old reader is free again";
    EXPECT_EQ(code(post("bind_lumioSN", {{"lumioSN", "880000002004"}, {"merchantId", "6005"}})), 0);
    EXPECT_EQ(detail(6005)[QStringLiteral("applySn")].toString(), QStringLiteral("880000002004"));
    EXPECT_EQ(code(post("sn_status/880000002005", {})), 0) << "6005's own reader left it in turn";

    // A correction that sends another free reader rebinds the same way.
    ASSERT_EQ(code(post("enter_mch_material", application("6006", "880000002005"))), 0);
    EXPECT_EQ(detail(6006)[QStringLiteral("applySn")].toString(), QStringLiteral("880000002005"));
    EXPECT_EQ(code(post("sn_status/880000002006", {})), 0);
}

// The text record takes a reader this server knows: free, or the merchant's own in a correction.
TEST_F(KeptState, AnApplicationNeedsAKnownReaderThatIsFreeOrItsOwn)
{
    struct Case {
        const char *what;
        std::string merchantId;
        std::string reader;
        QString errorNo;   // empty: taken
    } const cases[] = {
        {"a new application with an unknown reader", "", "880000009999", QStringLiteral("2301")},
        {"a new application with no reader", "", "", QStringLiteral("2301")},
        {"a correction with an unknown reader", "6007", "880000009998", QStringLiteral("2301")},
        {"a correction with another merchant's reader", "6007", "880000002008", QStringLiteral("2302")},
        {"a correction with another staff member's reader", "6007", "880000000100", QStringLiteral("2302")},
        {"a correction with its merchant's own reader", "6007", "880000002007", {}},
        {"a new application with a free reader", "", "880000000003", {}},
    };
    for (const Case &c : cases) {
        const QJsonObject reply = post("enter_mch_material", application(c.merchantId, c.reader));
        if (c.errorNo.isEmpty()) {
            EXPECT_EQ(code(reply), 0) << c.what << ": " << reply[QStringLiteral("errorInfo")].toString().toStdString();
        } else {
            EXPECT_EQ(errorNo(reply), c.errorNo) << c.what;
        }
    }
    EXPECT_EQ(detail(6007)[QStringLiteral("applySn")].toString(), QStringLiteral("880000002007"));
    EXPECT_EQ(detail(6008)[QStringLiteral("applySn")].toString(), QStringLiteral("880000002008"));
    EXPECT_EQ(errorNo(post("sn_status/880000000003", {})), QStringLiteral("2302")) << "the new application's reader is bound";
    // Nothing refused was kept: the unknown reader's application is not in the list.
    const QJsonObject page = result(post("first_mch_page2", {}));
    int sentToday = 0;
    for (const QJsonValue &row : page[QStringLiteral("auditingAndAuditedList")].toArray())
        sentToday += row[QStringLiteral("merchantId")].toInt() >= 7001;
    EXPECT_EQ(sentToday, 1);
}

// Members: a sign-up needs the code's token of its own mobile; the identity number check lets a
// member give their own number; the state switches name a member; the demo member without a
// card can add one once certified.
TEST_F(KeptState, MembersSignUpWithTheirOwnCodeAndTheSwitchesNameThem)
{
    httplib::Params signUp{
        {"userName", "孙八"}, {"systemName", "sunba"}, {"cardId", "110105199003078510"}, {"phone", "13712340001"},
        {"password", test::RunningServer::md5("first1")}, {"cardwhithManImg", "/upload/a.png"},
        {"legalIdPositiveImg", "/upload/b.png"}, {"legalIdNegativeImg", "/upload/c.png"}, {"proxyId", "3001"},
        {"bankCardId", "6222020200112233445"}, {"bankName", "中国工商银行"}, {"bankId", "ICBC"}, {"branchId", ""},
        {"branchName", "中国工商银行北京东城支行"}, {"bankCardImg", "/upload/d.png"}};
    const std::string otherMobilesToken = server.signUpToken("13712340002");
    ASSERT_FALSE(otherMobilesToken.empty());
    for (const auto &[what, token] : {std::pair<const char *, std::string>{"no code sent to it", "SMS13712340001"},
                                      std::pair<const char *, std::string>{"another mobile's code", otherMobilesToken}}) {
        httplib::Params tried = signUp;
        tried.emplace("smsToken", token);
        EXPECT_EQ(errorNo(post("regist_user", tried, "")), QStringLiteral("2203")) << what;
    }
    EXPECT_EQ(code(server.get("user_systemName/sunba")), 0) << "nobody was added";
    signUp.emplace("smsToken", server.signUpToken("13712340001"));
    ASSERT_EQ(code(post("regist_user", signUp, "")), 0);

    // The identity number: the member's own passes for them, not for anyone else.
    const std::string member = server.login("sunba", "first1");
    ASSERT_FALSE(member.empty());
    const std::string memberId = std::to_string(result(server.post("login", {{"systemName", "sunba"}, {"systemPW", test::RunningServer::md5("first1")}}))[QStringLiteral("systemId")].toInt());
    EXPECT_EQ(code(post("user_cardId/110105199003078510", {{"systemId", memberId}}, member)), 0);
    EXPECT_EQ(errorNo(post("user_cardId/110105199003078510", {{"systemId", "1001"}})), QStringLiteral("3002"));
    EXPECT_EQ(errorNo(post("user_cardId/110105199003078510", {{"systemId", "0"}}, "")), QStringLiteral("3002"));
    EXPECT_EQ(code(post("user_cardId/110101199003078515", {{"systemId", "1001"}})), 0) << "the demo's own";

    // A switch that names the member changes that member only, in the login and the information.
    auto status = [&](const std::string &as, const char *key) {
        return result(post("real_name_auth_info", {}, as))[QLatin1String(key)].toString();
    };
    EXPECT_EQ(status(member, "auditStatus"), QStringLiteral("1"));
    server.control("set=auth_status.sunba&value=2");
    server.control("set=data_status.sunba&value=3");
    EXPECT_EQ(status(member, "auditStatus"), QStringLiteral("2"));
    EXPECT_EQ(status(member, "dataStatus"), QStringLiteral("3"));
    EXPECT_EQ(result(server.post("login", {{"systemName", "sunba"}, {"systemPW", test::RunningServer::md5("first1")}}))[QStringLiteral("authStatus")].toString(),
              QStringLiteral("2"));
    EXPECT_EQ(status(token, "auditStatus"), QStringLiteral("0")) << "the demo account is untouched";
    // Certification puts the member into the audit, whatever the switch said.
    const httplib::Params certification{
        {"realName", "孙八"}, {"cardNo", "110105199003078510"}, {"mobile", "13712340001"},
        {"cardwhithManImg", "/upload/a.png"}, {"legalIdPositiveImg", "/upload/b.png"}, {"legalIdNegativeImg", "/upload/c.png"},
        {"bankCardImg", "/upload/d.png"}, {"cardId", "6222020200112233445"}, {"bankName", "中国工商银行"}, {"bankId", "ICBC"}};
    ASSERT_EQ(code(post("modify_system_user_info", certification, member)), 0);
    EXPECT_EQ(status(member, "auditStatus"), QStringLiteral("1"));
    EXPECT_EQ(status(member, "dataStatus"), QStringLiteral("2"));
    EXPECT_EQ(status(token, "auditStatus"), QStringLiteral("0"));

    // The member without a card: no systemUserBank, an account that may add one, and the card
    // once bound.
    const std::string trainee = server.login("trainee", "miravo123");
    ASSERT_FALSE(trainee.empty());
    QJsonObject info = result(post("real_name_auth_info", {}, trainee));
    EXPECT_FALSE(info.contains(QStringLiteral("systemUserBank")));
    EXPECT_EQ(info[QStringLiteral("auditStatus")].toString(), QStringLiteral("3"));
    EXPECT_TRUE(result(post("real_name_auth_info", {}))[QStringLiteral("systemUserBank")][QStringLiteral("cardId")].isString())
        << "the demo account has its card";
    ASSERT_EQ(code(post("system_user/bind_bank", {{"cardId", "6228480012345678"}, {"bankName", "中国农业银行"}, {"bankId", "ABC"},
                                                  {"branchId", "103100000001"}, {"branchName", "中国农业银行北京东城支行"},
                                                  {"bankCardImg", "/upload/card.png"}}, trainee)), 0);
    info = result(post("real_name_auth_info", {}, trainee));
    EXPECT_EQ(info[QStringLiteral("systemUserBank")][QStringLiteral("cardId")].toString(), QStringLiteral("6228480012345678"));
}

// A demo application's MCC lies in a group of the server's own list, under the group's name, so
// that a corrected detail finds both again.
TEST_F(KeptState, ADemoApplicationsMccIsInTheServersLists)
{
    const QJsonObject d = detail(6001);
    const QString group = d[QStringLiteral("mccGroup")].toString();
    bool listed = false;
    for (const QJsonValue &g : result(post("merchant_mcc_group", {}))[QStringLiteral("dataList")].toArray()) {
        if (g[QStringLiteral("code")].toString() == group) {
            listed = true;
            EXPECT_EQ(g[QStringLiteral("type")].toString(), d[QStringLiteral("mccGroupDescr")].toString());
        }
    }
    EXPECT_TRUE(listed) << "group " << group.toStdString();
    const QJsonObject mccs = post("merchant_mcc_info", {{"code", group.toStdString()}});
    bool found = false;
    for (const QJsonValue &m : mccs[QStringLiteral("result")].toArray())
        found = found || (m[QStringLiteral("code")] == d[QStringLiteral("mccCode")] && m[QStringLiteral("descr")] == d[QStringLiteral("mccDescr")]);
    EXPECT_TRUE(found) << "MCC " << d[QStringLiteral("mccCode")].toString().toStdString();
}

// A new application heads the submitted tab, waiting, and its detail holds what was sent.
TEST_F(KeptState, ANewApplicationIsListedAsWaitingWithItsDetail)
{
    const int before = result(post("first_mch_page2", {}))[QStringLiteral("auditingAndAuditedTotal")].toInt();
    ASSERT_EQ(code(post("enter_mch_material", application("", "880000000003"))), 0);

    const QJsonObject page = result(post("first_mch_page2", {}));
    EXPECT_EQ(page[QStringLiteral("auditingAndAuditedTotal")].toInt(), before + 1);
    const QJsonObject head = page[QStringLiteral("auditingAndAuditedList")].toArray().first().toObject();
    EXPECT_EQ(head[QStringLiteral("merchantName")].toString(), QStringLiteral("周敏"));
    EXPECT_EQ(head[QStringLiteral("status")].toInt(), 1);
    EXPECT_TRUE(head[QStringLiteral("submitTime")].toString().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    const QJsonObject tab = result(post("merchant_list2", {{"page.pn", "1"}, {"page.size", "10"}, {"auditStatus", "1"}}));
    EXPECT_EQ(tab[QStringLiteral("content")].toArray().first()[QStringLiteral("merchantId")], head[QStringLiteral("merchantId")]);

    const QJsonObject d = detail(head[QStringLiteral("merchantId")].toInt());
    EXPECT_EQ(d[QStringLiteral("status")].toInt(), 1);
    EXPECT_EQ(d[QStringLiteral("submitTime")], head[QStringLiteral("submitTime")]);
    EXPECT_EQ(d[QStringLiteral("mobile")].toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(d[QStringLiteral("merchantContact")].toString(), QStringLiteral("周敏"));
    EXPECT_EQ(d[QStringLiteral("level")].toInt(), 7);
    EXPECT_EQ(d[QStringLiteral("legalIdPositive")].toString(), QStringLiteral("/upload/legalIdPositive.jpg"));
    EXPECT_EQ(d[QStringLiteral("applySn")].toString(), QStringLiteral("880000000003"));
    EXPECT_TRUE(d[QStringLiteral("remark")].toArray().isEmpty());
    EXPECT_EQ(errorNo(post("sn_status/880000000003", {})), QStringLiteral("2302")) << "its reader is bound now";
}

// The photos of a demo application are pictures, served in their folder to pages of the site only.
TEST_F(KeptState, ADemoApplicationsPhotosAreServedToTheSite)
{
    const QString path = detail(6001)[QStringLiteral("picture2")].toString();
    ASSERT_TRUE(path.contains(QLatin1Char('/'))) << path.toStdString();
    const std::string site = "http://127.0.0.1:" + std::to_string(server.port) + "/";
    struct Case {
        const char *name;
        std::string path;
        std::string referer;
        int status;
    };
    const Case cases[] = {
        {"the detail's photo", "/img/" + path.toStdString(), site, 200},
        {"another photo of it", "/img/upload/demo/6001_legalIdPositive.jpg", site, 200},
        {"without a Referer", "/img/" + path.toStdString(), "", 403},
        {"a dot segment", "/img/upload/demo/./6001_picture2.jpg", site, 404},
        {"a parent segment", "/img/upload/demo/..%2F..%2F6001_picture2.jpg", site, 404},
        {"an empty segment", "/img/upload//demo/6001_picture2.jpg", site, 404},
        {"no such merchant", "/img/upload/demo/7999_picture2.jpg", site, 404},
        {"no such photo", "/img/upload/demo/6001_picture9.jpg", site, 404},
    };
    for (const Case &c : cases) {
        httplib::Headers headers;
        if (!c.referer.empty())
            headers.emplace("Referer", c.referer);
        const auto res = server.client().Get(c.path.c_str(), headers);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        if (c.status == 200) {
            EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(res->body), "JPG").isNull()) << c.name;
        }
    }
}

// A member who signed up is in the one member table: the name, mobile and identity number are
// taken, the password can be retrieved, and the member logs in as a staff member (not a manager)
// of the agency named at sign-up, with sign-in records of their own.
TEST_F(KeptState, AMemberWhoSignedUpIsKnownToEveryStaffAction)
{
    const httplib::Params signUp{
        {"userName", "钱七"}, {"systemName", "qianqi"}, {"cardId", "110105199003078510"}, {"phone", "13712345678"},
        {"password", test::RunningServer::md5("first1")}, {"smsToken", server.signUpToken("13712345678")}, {"cardwhithManImg", "/upload/a.png"},
        {"legalIdPositiveImg", "/upload/b.png"}, {"legalIdNegativeImg", "/upload/c.png"}, {"proxyId", "13700137000"},
        {"bankCardId", "6222020200112233445"}, {"bankName", "中国工商银行"}, {"bankId", "ICBC"}, {"branchId", ""},
        {"branchName", "中国工商银行北京东城支行"}, {"bankCardImg", "/upload/d.png"}};
    // Free before, taken after.
    EXPECT_EQ(code(server.get("user_systemName/qianqi")), 0);
    EXPECT_EQ(code(post("user_cardId/110105199003078510", {{"systemId", "0"}}, "")), 0);
    ASSERT_EQ(code(post("regist_user", signUp, "")), 0);

    struct Check {
        const char *what;
        QJsonObject reply;
        QString errorNo;
    };
    const Check taken[] = {
        {"the name", server.get("user_systemName/qianqi"), QStringLiteral("2208")},
        {"the name in capitals", server.get("user_systemName/QianQi"), QStringLiteral("2208")},
        {"a sign-up code", server.get("send_regist_verify_code?mobile=13712345678"), QStringLiteral("2202")},
        {"the identity number", post("user_cardId/110105199003078510", {{"systemId", "0"}}, ""), QStringLiteral("3002")},
    };
    for (const Check &c : taken) {
        EXPECT_EQ(code(c.reply), 1) << c.what;
        EXPECT_EQ(errorNo(c.reply), c.errorNo) << c.what;
    }
    for (const auto &[key, value] : {std::pair{"systemName", "qianqi2"}, std::pair{"phone", "13712345679"}}) {
        httplib::Params other = signUp;
        other.erase(key);
        other.emplace(key, value);
        if (std::string(key) == "phone")
            other.find("smsToken")->second = server.signUpToken(value);
        EXPECT_EQ(code(post("regist_user", other, "")), 1) << "only " << key << " differs";
    }

    // Password retrieval for the new member's mobile.
    ASSERT_EQ(code(server.get("send_changePWD_verify_code/13712345678")), 0);
    EXPECT_TRUE(test::waitUntil([&] { return server.log().contains(QStringLiteral("password code for 13712345678: 123456")); }, 5000));
    ASSERT_EQ(code(post("change_password", {{"mobile", "13712345678"}, {"verifyCode", "123456"}, {"newPWD", test::RunningServer::md5("second2")}}, "")), 0);
    EXPECT_TRUE(server.login("qianqi", "first1").empty());
    const QJsonObject login = server.post("login", {{"systemName", "qianqi"}, {"systemPW", test::RunningServer::md5("second2")}});
    ASSERT_EQ(code(login), 0);
    const QJsonObject account = result(login);
    EXPECT_NE(account[QStringLiteral("proxyAdminFlag")].toString(), QStringLiteral("0")) << "a staff member, not a manager";
    const std::string member = account[QStringLiteral("access_token")].toString().toStdString();
    const QJsonObject info = result(post("real_name_auth_info", {}, member));
    EXPECT_EQ(info[QStringLiteral("proxy")][QStringLiteral("proxyNo")].toInt(), 8001) << "the agency of the referrer";
    EXPECT_EQ(info[QStringLiteral("realName")].toString(), QStringLiteral("钱七"));
    // The demo's password is still its own.
    EXPECT_FALSE(server.login().empty());

    // The member's sign-in is among the member's own dates and track, not the demo's.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_EQ(code(post("system_user_sign", {{"latitude", "39.930000"}, {"longitude", "116.420000"}, {"address", "东四十条"}}, member)), 0);
    EXPECT_EQ(result(post("system_user_sign_date", {{"page.pn", "1"}, {"page.size", "10"}}, member))[QStringLiteral("signDate")].toArray(),
              QJsonArray{today});
    const QJsonArray track = post("system_user_sign_list", {{"signDate", today.toStdString()}}, member)[QStringLiteral("result")].toArray();
    ASSERT_EQ(track.size(), 1);
    EXPECT_EQ(track.first()[QStringLiteral("address")].toString(), QStringLiteral("东四十条"));
    EXPECT_TRUE(post("system_user_sign_list", {{"signDate", today.toStdString()}})[QStringLiteral("result")].toArray().isEmpty());
    // A manager sees the member's track; the member sees no one else's and has no staff.
    const std::string memberId = std::to_string(account[QStringLiteral("systemId")].toInt());
    EXPECT_EQ(post("system_user_sign_list", {{"signDate", today.toStdString()}, {"systemId", memberId}})[QStringLiteral("result")].toArray(), track);
    EXPECT_EQ(errorNo(post("system_user_sign_date", {{"page.pn", "1"}, {"page.size", "10"}, {"systemId", "1001"}}, member)), QStringLiteral("3303"));
    EXPECT_TRUE(post("market_list", {}, member)[QStringLiteral("result")].toArray().isEmpty());
}

// The switches of the roads a user cannot otherwise reach: the demo account as a staff member
// who is not a manager, and tokens of another channel.
TEST(KeptStateSwitches, TheDemoAsAStaffMemberAndTokensOfAnotherKind)
{
    test::RunningServer server({QStringLiteral("--set"), QStringLiteral("proxy_admin_flag=1"), QStringLiteral("--set"),
                                QStringLiteral("token_kind=DPT")});
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    const QJsonObject login = server.post("login", {{"systemName", "demo"}, {"systemPW", test::RunningServer::md5("miravo123")}});
    const QJsonObject account = login[QStringLiteral("result")].toObject();
    EXPECT_EQ(account[QStringLiteral("proxyAdminFlag")].toString(), QStringLiteral("1"));
    const QString token = account[QStringLiteral("access_token")].toString();
    EXPECT_TRUE(token.startsWith(QStringLiteral("DPT"))) << token.toStdString();
    EXPECT_TRUE(server.post("market_list", {{"access_token", token.toStdString()}})[QStringLiteral("result")].toArray().isEmpty());
    // The own dates without a member named.
    const QJsonObject dates = server.post("system_user_sign_date", {{"page.pn", "1"}, {"page.size", "10"}, {"access_token", token.toStdString()}});
    EXPECT_EQ(test::RunningServer::code(dates), 0);
    EXPECT_FALSE(dates[QStringLiteral("result")][QStringLiteral("signDate")].toArray().isEmpty());

    test::RunningServer wrong({QStringLiteral("--set"), QStringLiteral("token_kind=dp")});
    EXPECT_EQ(wrong.waitForExit(), 2) << wrong.log().toStdString();
    EXPECT_TRUE(wrong.log().contains(QStringLiteral("token_kind"))) << wrong.log().toStdString();
}

// The upgrade's download address: the server's own page, or the one a switch gives (an address
// that is not http, to try the app's forced upgrade with an address it cannot open).
TEST(KeptStateSwitches, TheUpgradeAddressIsTheServersPageUnlessOneIsSet)
{
    const auto fileUrl = [](const QStringList &switches) {
        test::RunningServer server(switches);
        EXPECT_TRUE(server.waitUntilListening()) << server.log().toStdString();
        const QJsonObject reply = server.post("check_client_version", {{"appVersion", "1.0.0"}});
        return reply[QStringLiteral("result")][QStringLiteral("fileURL")].toString();
    };
    EXPECT_TRUE(fileUrl({QStringLiteral("--set"), QStringLiteral("check_client_version=force")}).endsWith(QStringLiteral("/download/miravo.html")));
    EXPECT_EQ(fileUrl({QStringLiteral("--set"), QStringLiteral("check_client_version=force"), QStringLiteral("--set"),
                       QStringLiteral("client_file_url=itms-services://?action=download&url=x")}),
              QStringLiteral("itms-services://?action=download&url=x"));
}

// Bulletins published after the first login of the run come first, newer than that login.
TEST_F(KeptState, BulletinsArePublishedAfterTheFirstLogin)
{
    const qint64 loggedIn = loginStartedSecs;
    const auto newest = [&] {
        const QJsonObject reply = test::RunningServer::parse(
            server.client().Post("/xiaobao/news/", httplib::Params{{"startIndex", "0"}, {"endIndex", "10"}, {"transactionID", "1"}}));
        return reply[QStringLiteral("newsList")].toArray().first().toObject();
    };
    ASSERT_TRUE(test::waitUntil([&] { return newest()[QStringLiteral("createTime")].toString().left(10).toLongLong() >= loggedIn; }, 5000))
        << newest()[QStringLiteral("createTime")].toString().toStdString();
    EXPECT_LE(newest()[QStringLiteral("createTime")].toString().left(10).toLongLong(), QDateTime::currentSecsSinceEpoch())
        << "none from the future";
}

// The performance page, the rankings and the ranking pages tell one story for the member; a
// rejected application's page shows the time of its row.
TEST_F(KeptState, TheDemoDataAgreesWithItself)
{
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    const QJsonArray figures = post("user_performance", {{"queryMonth", month.toStdString()}})[QStringLiteral("result")].toArray();
    ASSERT_EQ(figures.size(), 5);
    EXPECT_EQ(figures.at(0).toString().toInt(), figures.at(3).toInt()) << "the month's entries and its merchant count";

    const auto ownRow = [&](const std::string &action) {
        const QJsonObject reply = result(post(action, {{"queryMonth", month.toStdString()}}));
        for (const QJsonValue &row : reply[QStringLiteral("dataList")].toArray())
            if (row[QStringLiteral("marketStaffId")].toString() == QLatin1String("1001"))
                return row.toObject();
        return QJsonObject();
    };
    const QJsonObject byAmount = ownRow("trade_total_rank");
    const QJsonObject byEntries = ownRow("performance_rank");
    ASSERT_FALSE(byAmount.isEmpty());
    ASSERT_FALSE(byEntries.isEmpty());
    EXPECT_EQ(qint64(figures.at(4).toString().toDouble()), byAmount[QStringLiteral("sumAmount")].toString().toLongLong());
    EXPECT_EQ(figures.at(3).toInt(), byEntries[QStringLiteral("merchant")].toString().toInt());
    // The share of peers beaten is that of the entries ranking.
    const QJsonArray entriesRanking = result(post("performance_rank", {{"queryMonth", month.toStdString()}}))[QStringLiteral("dataList")].toArray();
    int fewer = 0;
    for (const QJsonValue &row : entriesRanking)
        fewer += row[QStringLiteral("merchant")].toString().toInt() < figures.at(3).toInt();
    EXPECT_EQ(figures.at(1).toInt(), fewer * 100 / int(entriesRanking.size() - 1));
    const QJsonObject info = result(post("real_name_auth_info", {}));
    EXPECT_EQ(info[QStringLiteral("performanceRank")][QStringLiteral("merchant")].toInt(), figures.at(3).toInt());
    // The member's own bank is one that the bank list offers, so that the bank-card page can name it.
    const QString ownBank = info[QStringLiteral("systemUserBank")][QStringLiteral("bankId")].toString();
    QStringList offered;
    for (const QJsonValue &b : post("bank_list", {})[QStringLiteral("result")].toArray())
        offered << b[QStringLiteral("bankCode")].toString();
    EXPECT_TRUE(offered.contains(ownBank)) << ownBank.toStdString();

    const auto page = server.client().Get(("/Miravo/rank/new_mcht.html?access_token=" + token).c_str());
    ASSERT_TRUE(page);
    const QString html = QString::fromStdString(page->body);
    EXPECT_TRUE(html.contains(QStringLiteral("%1年%2月").arg(month.left(4), month.mid(4)))) << html.toStdString();

    const QJsonArray rejected = result(post("merchant_list2", {{"page.pn", "1"}, {"page.size", "50"}, {"auditStatus", "3"}}))[QStringLiteral("content")].toArray();
    ASSERT_FALSE(rejected.isEmpty());
    for (const QJsonValue &row : rejected)
        EXPECT_EQ(detail(row[QStringLiteral("merchantId")].toInt())[QStringLiteral("submitTime")], row[QStringLiteral("modifyTime")])
            << row[QStringLiteral("merchantId")].toInt();
}
