/*
 * Tests the account session. parseInfoWithInfoDictionary fills fields from a login result, and
 * memberIdOf decides whether that result is accepted at all. The shared session's real-name
 * refresh is run against a FakeServer standing in as the business server, and each outcome is
 * checked through the callback's code and text and the session fields. Logout and sandbox reset
 * replace the shared object, and the message and bulletin lists are rebuilt when the member id
 * changes. The RealNameRefresh fixture loads the same login result into the shared session before
 * each of its tests, so each one begins as member 12 with that token.
 */
#include "core/AccountInfo.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/LumioTabloidList.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// Text that does not parse gives a null document, whose object() is empty.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

// Values come as text, numbers and a null (systemId as text "12", proxyAdminFlag as the number 0,
// dataStatus null), so the getters' conversions all run.
QJsonObject loginResult()
{
    return json(R"({"systemId":"12","userName":"王五","systemName":"wangwu","adminFlag":"1",
                    "proxyAdminFlag":0,"proxyLevel":2,"proxyAreaId":"110000","mobile":"13800138000",
                    "cardId":"110101199003078515","authStatus":1,"userStatus":"0","dataStatus":null,
                    "access_token":"MRV12abcdef"})");
}

TEST(AccountInfoParse, LoginFieldsThroughTheGetters)
{
    AccountInfo info;
    info.parseInfoWithInfoDictionary(loginResult());
    EXPECT_EQ(info.memberId(), 12);
    EXPECT_EQ(info.account(), QStringLiteral("王五"));
    EXPECT_EQ(info.accountName(), QStringLiteral("wangwu"));
    EXPECT_EQ(info.adminFlag(), QStringLiteral("1"));
    EXPECT_EQ(info.proxyAdminFlag(), QStringLiteral("0"));   // a number is kept as its text
    EXPECT_EQ(info.proxyLevel(), 2);
    EXPECT_EQ(info.proxyAreaId(), QStringLiteral("110000"));
    EXPECT_EQ(info.mobile(), QStringLiteral("13800138000"));
    EXPECT_EQ(info.idCard(), QStringLiteral("110101199003078515"));
    EXPECT_EQ(info.authStatus(), QStringLiteral("1"));
    EXPECT_EQ(info.userStatus(), QStringLiteral("0"));
    EXPECT_EQ(info.dataStatus(), QString());               // JSON null: empty, never a crash later
    EXPECT_EQ(info.accessToken(), QStringLiteral("MRV12abcdef"));
    // The certify status comes from authStatus: 1 gives 4, as the table in the next test also
    // shows.
    EXPECT_EQ(info.certifyStatus(), 4u);
}

TEST(AccountInfoParse, CertifyStatusAndMissingFields)
{
    // Each case starts the certify status at 9 so a case that leaves it alone shows. authStatus 0
    // gives 1, 1 (number or text) gives 4, 2 gives 3, null reads as 0 and gives 1, and 5 keeps the
    // earlier 9.
    struct Case { const char *reply; unsigned before; unsigned after; } cases[] = {
        {R"({"systemId":7,"authStatus":0})", 9, 1},
        {R"({"systemId":7,"authStatus":"1"})", 9, 4},
        {R"({"systemId":7,"authStatus":2})", 9, 3},
        {R"({"systemId":7,"authStatus":5})", 9, 9},
        {R"({"systemId":7,"authStatus":null})", 9, 1},   // null reads as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        AccountInfo info;
        info.setCertifyStatus(c.before);
        info.parseInfoWithInfoDictionary(json(c.reply));
        EXPECT_EQ(info.certifyStatus(), c.after);
    }
    AccountInfo info;
    info.setProxyLevel(3);
    info.parseInfoWithInfoDictionary(json(R"({"systemId":7})"));
    // A field missing from the reply is reset, not kept: proxyLevel 3 becomes 0 and the token
    // becomes empty.
    EXPECT_EQ(info.proxyLevel(), 0);
    EXPECT_EQ(info.accessToken(), QString());

    AccountInfo untouched;
    untouched.setMemberId(5);
    // A value that is not an object changes nothing, so member id 5 survives both calls.
    untouched.parseInfoWithInfoDictionary(QJsonValue());                   // nil
    untouched.parseInfoWithInfoDictionary(QJsonValue(QStringLiteral("x")));   // not a dictionary
    EXPECT_EQ(untouched.memberId(), 5);
}

// A member id is a whole number above 0 that an int holds, as a JSON number or as its own
// decimal text; a login result with anything else fills nothing of the session.
TEST(AccountInfoParse, AMemberIdIsAWholeNumberAboveZero)
{
    // read is what memberIdOf should give; nullopt means the id is refused.
    struct Case { const char *name; QJsonValue id; std::optional<int> read; } cases[] = {
        {"number", 12, 12},
        {"digits", QStringLiteral("12"), 12},
        {"largest int", 2147483647, 2147483647},
        {"largest int as digits", QStringLiteral("2147483647"), 2147483647},
        {"whole number written with a point", 12.0, 12},   // JSON 12.0 is the number 12
        {"letters", QStringLiteral("abc"), std::nullopt},
        {"null", QJsonValue(QJsonValue::Null), std::nullopt},
        {"missing", QJsonValue(QJsonValue::Undefined), std::nullopt},
        {"empty text", QStringLiteral(""), std::nullopt},
        {"text null", QStringLiteral("null"), std::nullopt},
        {"digits then letters", QStringLiteral("12ab"), std::nullopt},
        {"zero", 0, std::nullopt},
        {"zero as digits", QStringLiteral("0"), std::nullopt},
        {"negative", -5, std::nullopt},
        {"negative as text", QStringLiteral("-5"), std::nullopt},
        {"fraction", 1.5, std::nullopt},
        {"fraction as text", QStringLiteral("1.5"), std::nullopt},
        {"beyond int", 1e12, std::nullopt},
        {"just beyond int", 2147483648.0, std::nullopt},
        {"just beyond int as digits", QStringLiteral("2147483648"), std::nullopt},
        {"plus sign", QStringLiteral("+12"), std::nullopt},
        {"leading zero", QStringLiteral("012"), std::nullopt},
        {"leading blank", QStringLiteral(" 12"), std::nullopt},
        {"trailing blank", QStringLiteral("12 "), std::nullopt},
        {"full-width digits", QStringLiteral("１２"), std::nullopt},
        {"exponent as text", QStringLiteral("1e3"), std::nullopt},
        {"boolean", true, std::nullopt},
        {"object", QJsonObject{{QStringLiteral("id"), 12}}, std::nullopt},
        {"array", QJsonArray{12}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // memberIdOf is checked on its own, then the same value goes through a full parse.
        EXPECT_EQ(memberIdOf(c.id), c.read);

        AccountInfo session;
        // The session holds member 12's login first, so a refused reply can be seen to leave all
        // of it.
        ASSERT_TRUE(session.parseInfoWithInfoDictionary(loginResult()));
        QJsonObject result = json(R"({"userName":"赵六","mobile":"13900139000","access_token":"MRV-new",
                                      "authStatus":0,"proxyLevel":5})");
        // In the "missing" case no systemId key is put in the reply at all.
        if (!c.id.isUndefined())
            result.insert(QStringLiteral("systemId"), c.id);
        // The parse returns true only when the id is accepted. A refused id leaves the session
        // whole, not half overwritten by the new name, mobile and token.
        EXPECT_EQ(session.parseInfoWithInfoDictionary(result), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(session.memberId(), *c.read);
            EXPECT_EQ(session.accessToken(), QStringLiteral("MRV-new"));
        } else {
            // The earlier member's session, every field of it.
            EXPECT_EQ(session.memberId(), 12);
            EXPECT_EQ(session.account(), QStringLiteral("王五"));
            EXPECT_EQ(session.mobile(), QStringLiteral("13800138000"));
            EXPECT_EQ(session.accessToken(), QStringLiteral("MRV12abcdef"));
            EXPECT_EQ(session.proxyLevel(), 2);
            EXPECT_EQ(session.certifyStatus(), 4u);
        }
    }
}

TEST(AccountInfoParse, DescriptionLeavesSecretsOut)
{
    AccountInfo info;
    info.parseInfoWithInfoDictionary(loginResult());
    info.setProxyAdminName(QStringLiteral("北京代理"));
    const QString d = info.description();
    // The description shows names and statuses, with a label for the card number and the token but
    // neither value.
    EXPECT_TRUE(d.startsWith(QStringLiteral("<UserInfo:")));
    EXPECT_TRUE(d.contains(QStringLiteral(" account:王五, idcard:")));
    EXPECT_TRUE(d.contains(QStringLiteral("proxyAdminName:北京代理, mobile :13800138000, authStatus:1, accessToken:")));
    EXPECT_FALSE(d.contains(QStringLiteral("110101199003078515")));
    EXPECT_FALSE(d.contains(QStringLiteral("MRV12abcdef")));
}

// The real-name refresh against the fake server.
class RealNameRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Business requests go to this server for the test. The shared session is then loaded with
        // the login result, so the refresh sends that token.
        server.useAsBusinessServer();
        session = AccountInfo::sharedAccountInfo();
        session->parseInfoWithInfoDictionary(loginResult());
    }
    // The offline switch is process-wide; it is switched back so later tests can reach the server.
    void TearDown() override { kit::Reachability::setForceOffline(false); }

    struct Result {
        int calls = 0;
        // The code starts at 999 so a callback that never ran cannot pass for code 0.
        int code = 999;
        QString text;
    };
    Result refresh()
    {
        // The callback holds its own share of the result. A callback that arrives after refresh
        // has given up writes into live memory rather than a finished stack frame.
        auto out = std::make_shared<Result>();
        session->getRealNameAuthInfoWithResultBlock([out](int code, const QString &text) {
            ++out->calls;
            out->code = code;
            out->text = text;
        });
        test::waitUntil([&] { return out->calls > 0; }, 10000);
        // The test spins 20 ms past the first call so a second, unwanted call would show in calls.
        test::spin(20);
        return *out;
    }

    const QString path = QStringLiteral("/Corvella-Miravo/real_name_auth_info");
    FakeServer server;
    AccountInfo::Ptr session;
};

TEST_F(RealNameRefresh, SuccessUpdatesTheSession)
{
    server.on(path, Reply::ok(json(R"({
        "realName":"王小五","auditStatus":2,"dataStatus":"3","userStatus":"0","remark":"照片模糊",
        "systemUser":{"mobile":"13900139000","cardNo":"11010519491231002X"},
        "proxy":{"proxyNo":"3001","proxyName":"北京代理"},
        "systemUserBank":{"id":501,"cardId":"6222020200112233445","bankId":"102","bankName":"工商银行",
                          "branchName":"西单支行","branchId":"102100000458"},
        "performanceRank":{"merchant":12,"winPercent":"85"}})")));
    // On success the fields come across as follows. realName goes to account, auditStatus (the
    // number 2) to the text "2", systemUser.cardNo to idCard, proxy.proxyNo to the int 3001,
    // systemUserBank.id to bindID, and performanceRank.merchant (the number 12) to the text "12".
    const Result r = refresh();
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, QString());
    EXPECT_EQ(session->account(), QStringLiteral("王小五"));
    EXPECT_EQ(session->authStatus(), QStringLiteral("2"));
    EXPECT_EQ(session->dataStatus(), QStringLiteral("3"));
    EXPECT_EQ(session->remark(), QStringLiteral("照片模糊"));
    EXPECT_EQ(session->mobile(), QStringLiteral("13900139000"));
    EXPECT_EQ(session->idCard(), QStringLiteral("11010519491231002X"));
    EXPECT_EQ(session->proxyId(), 3001);
    EXPECT_EQ(session->proxyAdminName(), QStringLiteral("北京代理"));
    EXPECT_EQ(session->bindID(), 501);
    EXPECT_EQ(session->bankNumber(), QStringLiteral("6222020200112233445"));
    EXPECT_EQ(session->bankID(), QStringLiteral("102"));
    EXPECT_EQ(session->bankName(), QStringLiteral("工商银行"));
    EXPECT_EQ(session->branchName(), QStringLiteral("西单支行"));
    EXPECT_EQ(session->branchId(), QStringLiteral("102100000458"));
    EXPECT_EQ(session->marketStaffIdCNT(), QStringLiteral("12"));
    EXPECT_EQ(session->winPercent(), QStringLiteral("85"));
    const auto rec = server.last(path);
    EXPECT_EQ(rec.method, QStringLiteral("GET"));
    // The refresh is a GET carrying the session's token as a query parameter.
    EXPECT_EQ(rec.queryValue(QStringLiteral("access_token")), QStringLiteral("MRV12abcdef"));
}

TEST_F(RealNameRefresh, AbsentPartsClearOrKeep)
{
    // These values are set first so the test can tell which parts of the session the reply clears
    // and which it keeps.
    session->setBindID(9);
    session->setBankName(QStringLiteral("旧银行"));
    session->setProxyId(8);
    session->setMarketStaffIdCNT(QStringLiteral("4"));
    session->setWinPercent(QStringLiteral("50"));
    server.on(path, Reply::ok(json(R"({"userStatus":1,"performanceRank":{"merchant":0},
                                        "systemUser":{"mobile":null},"remark":null})")));
    const Result r = refresh();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(session->account(), QStringLiteral("王五")) << "no realName keeps the login name";
    EXPECT_EQ(session->userStatus(), QStringLiteral("1"));
    EXPECT_EQ(session->mobile(), QStringLiteral("13800138000")) << "a null mobile is not carried";
    // With no systemUserBank and no proxy object in the reply, the bank and proxy fields are
    // cleared, not kept.
    EXPECT_EQ(session->bindID(), 0);
    EXPECT_EQ(session->bankName(), QString());
    EXPECT_EQ(session->bankNumber(), QString());
    EXPECT_EQ(session->proxyId(), 0);
    EXPECT_EQ(session->proxyAdminName(), QString());
    EXPECT_EQ(session->marketStaffIdCNT(), QStringLiteral("4")) << "merchant 0 leaves it";
    EXPECT_EQ(session->winPercent(), QString()) << "an absent winPercent becomes empty";
}

TEST_F(RealNameRefresh, NullPartsCountAsAbsent)
{
    session->setBindID(9);
    server.on(path, Reply::ok(json(R"({"proxy":null,"systemUserBank":null,"systemUser":null,
                                        "performanceRank":null,"realName":null,"auditStatus":null})")));
    // A null part acts as an absent one: the bank binding is cleared while the name and auth
    // status stay.
    EXPECT_EQ(refresh().code, 0);
    EXPECT_EQ(session->bindID(), 0);
    EXPECT_EQ(session->account(), QStringLiteral("王五"));
    EXPECT_EQ(session->authStatus(), QStringLiteral("1"));
}

TEST_F(RealNameRefresh, OutcomesOfRefusalsAndFailures)
{
    // code and text are what the callback should receive. The rows cover these outcomes. A refusal
    // passes returnCode through with errorNo as text, whether errorNo came as text or as a number.
    // Session expiry, even behind returnCode 0 with errorNo 1006, gives 1 with "1006". Replies
    // that cannot be read give -1 with "requestFaile".
    struct Case {
        const char *name;
        Reply reply;
        int code;
        QString text;
    } cases[] = {
        {"refusal with a text errorNo", Reply::envelope(2, QJsonValue(), QStringLiteral("无权限"), QStringLiteral("3002")),
         2, QStringLiteral("3002")},
        {"refusal with a number errorNo", Reply::envelope(5, QJsonValue(), QStringLiteral("x"), QJsonValue(77)), 5,
         QStringLiteral("77")},
        {"session expired", Reply::sessionExpired(), 1, QStringLiteral("1006")},
        {"expiry behind returnCode 0", Reply::envelope(0, QJsonValue(), QString(), QJsonValue(1006)), 1,
         QStringLiteral("1006")},
        {"short reply", Reply::raw("{}"), -1, QStringLiteral("requestFaile")},
        {"not JSON", Reply::raw("<html>maintenance</html>", QStringLiteral("text/html"), 503), -1,
         QStringLiteral("requestFaile")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(path, c.reply);
        const Result r = refresh();
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, c.text);
        // None of these outcomes touches the session.
        EXPECT_EQ(session->account(), QStringLiteral("王五")) << "nothing changes";
        EXPECT_EQ(session->authStatus(), QStringLiteral("1"));
    }
}

TEST_F(RealNameRefresh, TimeOutIsAnOrdinaryFailure)
{
    // Timeouts are shrunk so a reply that is held back ends the request quickly.
    kit::HttpClient::setTimeoutScale(0.005);
    server.on(path, Reply::ok(QJsonObject{}).heldBack());
    const Result r = refresh();
    // Unlike the bulletin fetch, a timeout here ends as the same -1 failure as an unreadable
    // reply.
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.text, QStringLiteral("requestFaile"));
}

TEST_F(RealNameRefresh, NoNetworkAnswersAtOnceWithoutARequest)
{
    kit::Reachability::setForceOffline(true);
    int calls = 0;
    int code = 0;
    QString text;
    auto req = session->getRealNameAuthInfoWithResultBlock([&](int c, const QString &t) {
        ++calls;
        code = c;
        text = t;
    });
    // With no network the callback runs synchronously, before getRealNameAuthInfoWithResultBlock
    // returns.
    EXPECT_EQ(calls, 1) << "called before the operation returns";
    EXPECT_EQ(code, -2);
    EXPECT_EQ(text, QStringLiteral("无网络"));
    // No request is made, so the returned handle is empty.
    EXPECT_FALSE(req);
    test::spin(50);
    // The 50 ms spin gives any stray request time to arrive; none does.
    EXPECT_EQ(server.count(path), 0);
}

TEST_F(RealNameRefresh, ALogoutMeanwhileLeavesTheNewSessionAlone)
{
    server.on(QStringLiteral("/Corvella-Miravo/logout"), Reply::ok());
    // The refresh reply is held 150 ms so the logout happens while it is still on its way.
    server.on(path, Reply::ok(json(R"({"realName":"迟到的名字"})")).withDelay(150));
    int calls = 0;
    session->getRealNameAuthInfoWithResultBlock([&](int, const QString &) { ++calls; });
    AccountInfo::userLogout();
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    // The late reply leaves alone the new session that logout put in place.
    EXPECT_EQ(AccountInfo::sharedAccountInfo()->account(), QString());
    // The reply is applied to the object that started the refresh, which this fixture still holds
    // after logout.
    EXPECT_EQ(session->account(), QStringLiteral("迟到的名字"));
}

TEST(AccountInfoSession, LogoutPostsTheTokenAndReleasesTheSession)
{
    FakeServer server;
    server.useAsBusinessServer();
    server.on(QStringLiteral("/Corvella-Miravo/logout"), Reply::raw("ignored"));
    auto before = AccountInfo::sharedAccountInfo();
    // Until logout, every call returns the same object.
    EXPECT_EQ(AccountInfo::sharedAccountInfo(), before) << "one shared object";
    before->parseInfoWithInfoDictionary(loginResult());
    AccountInfo::userLogout();
    auto after = AccountInfo::sharedAccountInfo();
    // Logout swaps in a new, empty session rather than clearing the old one.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->memberId(), 0);
    EXPECT_EQ(after->accessToken(), QString());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/logout")) == 1; }));
    const auto rec = server.last(QStringLiteral("/Corvella-Miravo/logout"));
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    // The token is posted as a form field. Logout does not wait for this reply, and its body is
    // ignored.
    EXPECT_EQ(rec.field(QStringLiteral("access_token")), QStringLiteral("MRV12abcdef"));
}

TEST(AccountInfoSession, ANewSandboxStartsWithoutASession)
{
    AccountInfo::sharedAccountInfo()->setMemberId(44);
    QTemporaryDir other;
    // A sandbox reset to a fresh directory leaves no session behind, so the member id set before
    // is gone.
    kit::Sandbox::reset(other.path());
    EXPECT_EQ(AccountInfo::sharedAccountInfo()->memberId(), 0);
}

TEST(AccountInfoSession, MemberListsFollowTheMember)
{
    auto session = AccountInfo::sharedAccountInfo();
    session->setMemberId(12);
    auto messages = session->messageList();
    auto bulletins = session->lumioTabloidList();
    ASSERT_TRUE(messages);
    ASSERT_TRUE(bulletins);
    EXPECT_EQ(messages->memberId(), 12);
    // The lists are cached: asking again for the same member gives the same objects.
    EXPECT_EQ(session->messageList(), messages);
    EXPECT_EQ(session->lumioTabloidList(), bulletins);
    session->setMemberId(13);   // another staff member logged in
    // A new member id makes both lists new objects built for the new member.
    EXPECT_NE(session->messageList(), messages);
    EXPECT_EQ(session->messageList()->memberId(), 13);
    EXPECT_NE(session->lumioTabloidList(), bulletins);
    EXPECT_EQ(session->lumioTabloidList()->memberId(), 13);
}

} // namespace
