/*
 * Tests the request layer in two halves: checkReply, called directly with a status, a body and an
 * LMReplyChecks, and LMRequest objects run against a local FakeServer. The table cases fix the
 * order of the checks (status, length, JSON, session expiry) and the code each one yields in
 * LMNetworkRequestErrorDomain: 1, 2, 3 and 4. The server tests build requests through the factory
 * methods, start them and wait with the harness's event-loop helpers. They then read the callback
 * counts and what the server recorded: method, raw query, form fields, upload parts and headers.
 * Later tests cover time-outs, cancelling, copying and what reaches the log.
 */
#include "core/LMRequest.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "platform/Http.h"
#include "platform/Log.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// ---------- the reply checks as a pure function ----------

struct CheckCase {
    // After sanitising below, the name also becomes the generated gtest name for the row.
    const char *name;
    int status;
    QByteArray body;
    // Each row starts from a default-constructed LMReplyChecks, and the rows prove the defaults:
    // the status check is off, and the length, JSON and session checks are on.
    LMReplyChecks checks;
    int expectedCode;   // 0: passes
};

// Each helper flips exactly one check away from the defaults, so a row changes one thing at a
// time.
LMReplyChecks withoutJson() { LMReplyChecks c; c.checkResponseDataJSONData = false; return c; }
LMReplyChecks withoutLength() { LMReplyChecks c; c.checkResponseDataLength = false; return c; }
LMReplyChecks withoutSession() { LMReplyChecks c; c.checkSessionTimeout = false; return c; }
LMReplyChecks withStatus() { LMReplyChecks c; c.checkResponseHttpStatusCodeIs200 = true; return c; }

// The rows trace checkReply. Nine bytes fail the length check with 2 and ten pass, so the floor is
// ten bytes. The eleven-digit number passes length but fails JSON with 3, as does text after a
// valid object. errorNo 1006 gives 4 as text or number, even with returnCode 0. 10061 does not,
// and a 1006 inside a top-level array is not read. returnCode 1 alone passes. With the JSON check
// off, the session check no longer fires. An empty 404 reports status (1) before length.
const CheckCase checkCases[] = {
    {"nine bytes", 200, "{\"a\":123}", {}, 2},
    {"ten bytes of JSON", 200, "{\"a\":1234}", {}, 0},
    {"empty", 200, "", {}, 2},
    {"not JSON", 200, "<html>Server Error</html>", {}, 3},
    {"JSON with trailing garbage", 200, "{\"returnCode\":0} trailing", {}, 3},
    {"a top-level number", 200, "12345678901", {}, 3},
    {"errorNo 1006 as text, returnCode 1", 200, R"({"returnCode":1,"errorNo":"1006","errorInfo":"x"})", {}, 4},
    {"errorNo 1006 as number", 200, R"({"returnCode":1,"errorNo":1006})", {}, 4},
    {"errorNo 1006 with returnCode 0", 200, R"({"returnCode":0,"errorNo":"1006","result":{}})", {}, 4},
    {"errorNo 1006 with the JSON check off", 200, R"({"returnCode":1,"errorNo":"1006"})", withoutJson(), 0},
    {"errorNo 1006 with the session check off", 200, R"({"returnCode":1,"errorNo":"1006"})", withoutSession(), 0},
    {"errorNo 10061 is no expiry", 200, R"({"returnCode":1,"errorNo":"10061"})", {}, 0},
    {"a refusal passes", 200, R"({"returnCode":1,"errorNo":"9999","errorInfo":"no"})", {}, 0},
    {"a top-level array passes", 200, R"([{"errorNo":1006}])", {}, 0},
    {"short with the length check off, not JSON", 200, "abc", withoutLength(), 3},
    {"short JSON with the length check off", 200, "{}", withoutLength(), 0},
    {"status 500 unchecked", 500, R"({"returnCode":0,"result":null})", {}, 0},
    {"status 500 checked", 500, R"({"returnCode":0,"result":null})", withStatus(), 1},
    {"status check before the length check", 404, "", withStatus(), 1},
    {"status 200 checked", 200, R"({"returnCode":0,"result":null})", withStatus(), 0},
};

// A parameterised fixture with no state of its own; each row of checkCases becomes one test.
class ReplyChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ReplyChecks, FirstApplicableCheckDecides)
{
    const CheckCase &c = GetParam();
    // checkReply is pure: no server or request is involved, and the error is read only when a
    // failure is expected.
    const LMReplyOutcome out = checkReply(c.status, c.body, c.checks);
    if (c.expectedCode == 0) {
        // Streaming the code names the check that fired when a row meant to pass fails.
        EXPECT_TRUE(out.passed()) << out.error.code;
    } else {
        EXPECT_EQ(out.error.domain, LMNetworkRequestErrorDomain);
        EXPECT_EQ(out.error.code, c.expectedCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReplyChecks, ::testing::ValuesIn(checkCases),
                         [](const auto &info) {
                             // Every character that is not a letter or digit becomes an
                             // underscore, so "status 500 checked" runs as
                             // Table/ReplyChecks.FirstApplicableCheckDecides/status_500_checked.
                             // The cast to unsigned char keeps isalnum defined for bytes above
                             // 127, such as UTF-8.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Besides the code, each failure carries a description and userInfo. The status failure records
// the status seen, and the session failure copies the reply's top-level fields.
TEST(ReplyCheck, ErrorsCarryTheirUserInfo)
{
    const auto status = checkReply(503, "x", withStatus());
    EXPECT_EQ(status.error.description(), QStringLiteral("httpStatusCode不为200"));
    EXPECT_EQ(status.error.userInfo.value(QStringLiteral("responseStatusCode")).toInt(), 503);
    // These two-argument calls use checkReply's default checks. "short" is five bytes and fails
    // length; "not json at all" is fifteen bytes, passes length and fails JSON.
    EXPECT_EQ(checkReply(200, "short").error.description(), QStringLiteral("返回数据长度过小,不能解析"));
    EXPECT_EQ(checkReply(200, "not json at all").error.description(), QStringLiteral("返回数据不是 json 数据"));
    const auto expired = checkReply(200, R"({"returnCode":1,"errorNo":"1006","errorInfo":"登录超时","result":null})");
    EXPECT_EQ(expired.error.userInfo.value(QStringLiteral("errorInfo")).toString(), QStringLiteral("登录超时"));
    EXPECT_EQ(expired.error.userInfo.value(QStringLiteral("returnCode")).toInt(), 1);
    // result is null in the reply, yet its key is still present in userInfo.
    EXPECT_TRUE(expired.error.userInfo.contains(QStringLiteral("result")));
}

// ---------- requests against the fake server ----------

struct Outcome {
    // Counts of each callback for one run, plus the error read inside the failed block at the
    // moment it fires.
    int completions = 0;
    int failures = 0;
    kit::Error error;
};

// Starts the request and waits until it has finished, plus a moment in which a second callback
// would show.
Outcome run(const LMRequest::Ptr &req, int timeoutMs = 10000)
{
    // Held through a shared pointer because the blocks stay stored in the request after run
    // returns, so a late call still finds a live Outcome. The value returned is a snapshot.
    auto out = std::make_shared<Outcome>();
    // The failed block captures the raw pointer, so the block stored in the request holds no Ptr
    // to that same request.
    LMRequest *r = req.get();
    req->setCompletionBlock([out] { ++out->completions; });
    req->setFailedBlock([out, r] {
        ++out->failures;
        out->error = r->error();
    });
    req->startAsynchronous();
    test::waitUntil([&] { return req->isFinished(); }, timeoutMs);
    test::spin(20);
    return *out;
}

// Each test gets its own FakeServer; url() turns a path into an address on it, defaulting to the
// route most tests register.
class LMRequestServer : public ::testing::Test {
protected:
    FakeServer server;
    QString url(const QString &path = QStringLiteral("/Corvella-Miravo/x")) const { return server.url(path); }
};

TEST_F(LMRequestServer, RepliesReachExactlyOneCallback)
{
    // Through the full request path, the 502 HTML page fails JSON (3), not status, because the
    // status check starts off. The nine JSON-typed digits are still too short, so length (2)
    // decides first.
    struct Case {
        const char *name;
        Reply reply;
        int code;   // 0: completion
    } cases[] = {
        {"success", Reply::ok(QJsonObject{{QStringLiteral("a"), 1}}), 0},
        {"refusal", Reply::refusal(), 0},
        {"session expiry", Reply::sessionExpired(), 4},
        {"expiry as a number with returnCode 0",
         Reply::envelope(0, QJsonValue(), QString(), QJsonValue(1006)), 4},
        {"short", Reply::raw("ok"), 2},
        {"nine bytes", Reply::raw("123456789", QStringLiteral("application/json")), 2},
        {"not JSON", Reply::raw("<html><body>502 Bad Gateway</body></html>", QStringLiteral("text/html"), 502), 3},
        {"malformed JSON", Reply::raw(R"({"returnCode":0,"result":{)", QStringLiteral("application/json")), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // on() replaces the reply for the route, so each case sees only its own reply.
        server.on(QStringLiteral("/Corvella-Miravo/x"), c.reply);
        auto req = LMRequest::requestWithURL(url(), QVariantMap{}, QStringLiteral("GET"));
        ASSERT_TRUE(req);
        const Outcome o = run(req);
        // A reply must reach exactly one block, never both and never neither.
        EXPECT_EQ(o.completions + o.failures, 1);
        if (c.code == 0) {
            EXPECT_EQ(o.completions, 1);
        } else {
            EXPECT_EQ(o.failures, 1);
            EXPECT_TRUE(o.error.is(LMNetworkRequestErrorDomain, c.code)) << o.error.domain.toStdString() << o.error.code;
        }
    }
}

TEST_F(LMRequestServer, CompletionSeesTheParsedReply)
{
    // A refusal with returnCode 1 still reaches completion, so completion alone does not mean
    // returnCode 0. The caller reads it from responseObject.
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::refusal(QStringLiteral("余额不足"), QStringLiteral("3001")));
    // An invalid QVariant is accepted as "no parameters" for POST as well as GET.
    auto req = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("POST"));
    EXPECT_EQ(run(req).completions, 1);
    EXPECT_EQ(req->responseObject().value(QStringLiteral("errorInfo")).toString(), QStringLiteral("余额不足"));
    EXPECT_EQ(req->responseObject().value(QStringLiteral("returnCode")).toInt(), 1);
}

TEST_F(LMRequestServer, ExpiryCarriesTheWholeReply)
{
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::sessionExpired());
    auto req = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
    const Outcome o = run(req);
    // Through the request path, the session error's userInfo holds the reply's errorNo and
    // errorInfo, as checkReply produced directly.
    EXPECT_EQ(o.error.userInfo.value(QStringLiteral("errorNo")).toString(), QStringLiteral("1006"));
    EXPECT_EQ(o.error.userInfo.value(QStringLiteral("errorInfo")).toString(), QStringLiteral("登录超时"));
}

TEST_F(LMRequestServer, ChecksSwitchedOffLetRawRepliesThrough)
{
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::raw("OK"));
    auto req = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("POST"));
    // Both switches are needed: "OK" is two bytes, so with only the length check off it would fail
    // JSON with 3, and with only JSON off it would fail length with 2.
    req->setCheckResponseDataLength(false);
    req->setCheckResponseDataJSONData(false);
    EXPECT_EQ(run(req).completions, 1);
    // responseString gives the body as received when nothing was parsed.
    EXPECT_EQ(req->responseString(), QStringLiteral("OK"));

    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::sessionExpired());
    auto expired = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("POST"));
    // Only JSON is off. The expired reply passes the length check, and without parsing the session
    // check has nothing to read, so completion runs.
    expired->setCheckResponseDataJSONData(false);
    EXPECT_EQ(run(expired).completions, 1) << "with the JSON check off errorNo 1006 reaches the completion";
}

TEST_F(LMRequestServer, StatusCheckWhenSwitchedOn)
{
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::raw(R"({"returnCode":0,"result":null})",
                                                               QStringLiteral("application/json"), 503));
    auto plain = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
    // A 503 with a valid body completes by default, because the status check starts off.
    EXPECT_EQ(run(plain).completions, 1);
    auto checked = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
    // Switched on, the status check runs first, failing with 1 and carrying 503 in userInfo.
    checked->setCheckResponseHttpStatusCodeIs200(true);
    const Outcome o = run(checked);
    EXPECT_TRUE(o.error.is(LMNetworkRequestErrorDomain, 1));
    EXPECT_EQ(o.error.userInfo.value(QStringLiteral("responseStatusCode")).toInt(), 503);
}

TEST_F(LMRequestServer, GetBuildsAnEscapedQuery)
{
    // The route is registered once; every case requests the same path, and only the query differs.
    server.on(QStringLiteral("/Corvella-Miravo/list"), Reply::ok());
    // QVariantMap is a QMap sorted by key, so "lat" precedes "page.pn". A list of maps keeps list
    // order, and a list value repeats its key. Spaces become %20, not +, and reserved characters
    // and UTF-8 bytes are percent-encoded, so a value cannot end its pair early.
    struct Case {
        const char *name;
        QString url;
        QVariant params;
        QByteArray rawQuery;
    } cases[] = {
        {"no parameters", url(QStringLiteral("/Corvella-Miravo/list")), QVariant(), QByteArray()},
        {"empty dictionary", url(QStringLiteral("/Corvella-Miravo/list")), QVariantMap{}, QByteArray()},
        {"existing query", url(QStringLiteral("/Corvella-Miravo/list?x=1")),
         QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}}, "x=1&a=b"},
        {"blank and ampersand stay inside the value", url(QStringLiteral("/Corvella-Miravo/list")),
         QVariantMap{{QStringLiteral("name"), QStringLiteral("A & B=C")}}, "name=A%20%26%20B%3DC"},
        {"plus, question mark, hash, slash and Chinese", url(QStringLiteral("/Corvella-Miravo/list")),
         QVariantMap{{QStringLiteral("q"), QStringLiteral("1+1?#/张")}}, "q=1%2B1%3F%23%2F%E5%BC%A0"},
        {"numbers as they are", url(QStringLiteral("/Corvella-Miravo/list")),
         QVariantMap{{QStringLiteral("page.pn"), 2}, {QStringLiteral("page.size"), 10}, {QStringLiteral("lat"), 39.5}},
         "lat=39.5&page.pn=2&page.size=10"},
        {"array values repeat the key", url(QStringLiteral("/Corvella-Miravo/list")),
         QVariantMap{{QStringLiteral("id"), QVariantList{QStringLiteral("a b"), 7}}}, "id=a%20b&id=7"},
        {"pairs of an array in order", url(QStringLiteral("/Corvella-Miravo/list")),
         QVariantList{QVariantMap{{QStringLiteral("z"), 1}}, QVariantMap{{QStringLiteral("a"), 2}}}, "z=1&a=2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record before each case means last() can only see this case's request.
        server.clearRequests();
        auto req = LMRequest::requestWithURL(c.url, c.params, QStringLiteral("GET"));
        ASSERT_TRUE(req);
        EXPECT_EQ(req->requestMethod(), QStringLiteral("GET"));
        EXPECT_EQ(run(req).completions, 1);
        // rawQuery is the query as sent, before decoding, so the expected strings show the exact
        // escaping.
        const auto rec = server.last(QStringLiteral("/Corvella-Miravo/list"));
        EXPECT_EQ(rec.method, QStringLiteral("GET"));
        EXPECT_EQ(rec.rawQuery, c.rawQuery);
    }
    // A value typed by a user cannot add a parameter of its own.
    auto req = LMRequest::requestWithURL(url(QStringLiteral("/Corvella-Miravo/list")),
                                         QVariantMap{{QStringLiteral("name"), QStringLiteral("x&access_token=evil")}},
                                         QStringLiteral("GET"));
    run(req);
    const auto rec = server.last(QStringLiteral("/Corvella-Miravo/list"));
    // queryValues decodes the query; a single value holding the whole text shows the & and = were
    // escaped.
    EXPECT_EQ(rec.queryValues(QStringLiteral("name")), QStringList{QStringLiteral("x&access_token=evil")});
    EXPECT_FALSE(rec.hasField(QStringLiteral("access_token")));
}

TEST(LMRequestBuild, QueryGoesBeforeAFragment)
{
    // The request is built only, never started; the test reads the URL the factory produced.
    auto req = LMRequest::requestWithURL(QStringLiteral("http://127.0.0.1:9/p?x=1#top"),
                                         QVariantMap{{QStringLiteral("a"), 1}}, QStringLiteral("GET"));
    ASSERT_TRUE(req);
    // The parameters join the existing query ahead of the fragment, which stays "top".
    EXPECT_EQ(req->url().query(QUrl::FullyEncoded), QStringLiteral("x=1&a=1"));
    EXPECT_EQ(req->url().fragment(), QStringLiteral("top"));
}

TEST(LMRequestBuild, RefusesOtherParamsAndMethods)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/x");
    // The factory returns an empty Ptr for a string, a number, or a list holding a non-map. It
    // does the same for any method other than exactly "GET" or "POST", and "get" fails, so the
    // match is case-sensitive.
    EXPECT_FALSE(LMRequest::requestWithURL(url, QStringLiteral("a=1"), QStringLiteral("GET")));
    EXPECT_FALSE(LMRequest::requestWithURL(url, 42, QStringLiteral("POST")));
    EXPECT_FALSE(LMRequest::requestWithURL(url, QVariantList{QStringLiteral("a")}, QStringLiteral("GET")));
    EXPECT_FALSE(LMRequest::requestWithURL(url, QVariantMap{}, QStringLiteral("PUT")));
    EXPECT_FALSE(LMRequest::requestWithURL(url, QVariantMap{}, QStringLiteral("get")));
    auto req = LMRequest::requestWithURL(url, QVariantMap{}, QStringLiteral("POST"));
    ASSERT_TRUE(req);
    // The settings every request starts with.
    EXPECT_DOUBLE_EQ(req->timeOutSeconds(), 20.0);
    EXPECT_FALSE(req->checkResponseHttpStatusCodeIs200());
    EXPECT_TRUE(req->checkResponseDataLength());
    EXPECT_TRUE(req->checkResponseDataJSONData());
    EXPECT_TRUE(req->checkSessionTimeout());
}

TEST_F(LMRequestServer, PostSendsFormFieldsWithRepeatedArrays)
{
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::ok());
    // A list of maps merges into one set of form fields in order. The later "name" replaces the
    // earlier one, while a list value inside one map is sent as repeated "tag" fields.
    auto req = LMRequest::requestWithURL(
        url(),
        QVariantList{QVariantMap{{QStringLiteral("tag"), QVariantList{QStringLiteral("a&b"), QStringLiteral("c d")}}},
                     QVariantMap{{QStringLiteral("name"), QStringLiteral("张三")}},
                     QVariantMap{{QStringLiteral("name"), QStringLiteral("李四")}},   // replaces
                     QVariantMap{{QStringLiteral("n"), 10}}, QVariantMap{{QStringLiteral("x"), 0.25}}},
        QStringLiteral("POST"));
    ASSERT_TRUE(req);
    EXPECT_EQ(run(req).completions, 1);
    const auto rec = server.last(QStringLiteral("/Corvella-Miravo/x"));
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    // POST puts every parameter in the body; the query stays empty.
    EXPECT_TRUE(rec.rawQuery.isEmpty());
    EXPECT_EQ(rec.fields(QStringLiteral("tag")), (QStringList{QStringLiteral("a&b"), QStringLiteral("c d")}));
    EXPECT_EQ(rec.fields(QStringLiteral("name")), QStringList{QStringLiteral("李四")});
    // Numbers arrive as their text forms, "10" and "0.25".
    EXPECT_EQ(rec.field(QStringLiteral("n")), QStringLiteral("10"));
    EXPECT_EQ(rec.field(QStringLiteral("x")), QStringLiteral("0.25"));
    EXPECT_TRUE(rec.header(QStringLiteral("content-type")).startsWith(QStringLiteral("application/x-www-form-urlencoded")));
}

TEST_F(LMRequestServer, UploadSendsTheImagePartWithItsFields)
{
    // No address is passed to the upload factory. useAsBusinessServer is called first, and the
    // upload is then recorded on the upload_file route.
    server.useAsBusinessServer();
    server.on(QStringLiteral("/Corvella-Miravo/upload_file"),
              Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/1.jpg")}}));
    const QString path = test::sandboxHome() + QStringLiteral("/idcard_front.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four bytes from hex followed by text; the received part is compared byte for byte.
    const QByteArray bytes = QByteArray::fromHex("ffd8ffe0") + QByteArray(" photo bytes");
    f.write(bytes);
    f.close();
    auto req = LMRequest::uploadRequestWithParams(
        QVariantMap{{QStringLiteral("imageName"), QStringLiteral("idcardFront")}, {QStringLiteral("mobile"), QStringLiteral("13800138000")},
                    {QStringLiteral("imgType"), 1}, {QStringLiteral("access_token"), QStringLiteral("TOKEN")}},
        path);
    ASSERT_TRUE(req);
    // Uploads start with a 60-second time-out instead of the usual 20.
    EXPECT_DOUBLE_EQ(req->timeOutSeconds(), 60.0);
    EXPECT_EQ(run(req).completions, 1);
    EXPECT_EQ(req->responseObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("imagePath")).toString(),
              QStringLiteral("/upload/1.jpg"));
    const auto rec = server.last(QStringLiteral("/Corvella-Miravo/upload_file"));
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    EXPECT_EQ(rec.field(QStringLiteral("imageName")), QStringLiteral("idcardFront"));
    EXPECT_EQ(rec.field(QStringLiteral("imgType")), QStringLiteral("1"));
    EXPECT_EQ(rec.field(QStringLiteral("access_token")), QStringLiteral("TOKEN"));
    // The file travels in a part named "image" under its base name, while the map entries arrive
    // as ordinary fields.
    const auto *part = rec.part(QStringLiteral("image"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, QStringLiteral("idcard_front.jpg"));
    EXPECT_EQ(part->content, bytes);
}

TEST_F(LMRequestServer, TimeOutAndConnectionFailureAreTold)
{
    // The scale is set through a static call, so it applies to every request after it until it is
    // set again below.
    kit::HttpClient::setTimeoutScale(0.005);   // 20 s -> 100 ms
    // heldBack keeps the reply from being sent, so only the time-out can end the request.
    server.on(QStringLiteral("/Corvella-Miravo/slow"), Reply::ok().heldBack());
    auto slow = LMRequest::requestWithURL(url(QStringLiteral("/Corvella-Miravo/slow")), QVariant(), QStringLiteral("GET"));
    const Outcome timedOut = run(slow);
    EXPECT_EQ(timedOut.failures, 1);
    EXPECT_TRUE(timedOut.error.is(kit::HttpErrorDomain, kit::HttpTimedOut));

    // The refusal gets the full time-out again: on a loaded machine 100 ms can pass before the
    // refused connection is seen, and the request would be told as timed out instead.
    kit::HttpClient::setTimeoutScale(1.0);
    auto refused = LMRequest::requestWithURL(QStringLiteral("http://127.0.0.1:1/Corvella-Miravo/x"), QVariant(),
                                             QStringLiteral("GET"));
    const Outcome failed = run(refused);
    EXPECT_EQ(failed.failures, 1);
    EXPECT_TRUE(failed.error.is(kit::HttpErrorDomain, kit::HttpConnectionFailure));
}

TEST_F(LMRequestServer, CancelledWithClearedCallbacksCallsNothing)
{
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::ok().heldBack());
    auto req = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
    int calls = 0;
    req->setCompletionBlock([&] { ++calls; });
    req->setFailedBlock([&] { ++calls; });
    req->startAsynchronous();
    // Waiting until the server has seen the request makes the cancel land while the reply is held,
    // not before the request is sent.
    ASSERT_TRUE(test::waitUntil([&] { return server.count() == 1; }));
    // clearDelegatesAndCancel drops both blocks before cancelling, so the cancellation reports to
    // no one.
    req->clearDelegatesAndCancel();
    test::waitUntil([&] { return req->isFinished(); });
    // The long spin gives any late callback time to show before calls is read.
    test::spin(400);
    EXPECT_EQ(calls, 0);

    // A plain cancel reports the cancellation once.
    auto plain = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
    int failures = 0;
    plain->setCompletionBlock([&] { ++calls; });
    plain->setFailedBlock([&] { ++failures; });
    plain->startAsynchronous();
    // The server's count is cumulative: the first request is still recorded, so the second makes
    // two.
    ASSERT_TRUE(test::waitUntil([&] { return server.count() == 2; }));
    plain->cancel();
    ASSERT_TRUE(test::waitUntil([&] { return plain->isFinished(); }));
    // Releasing the held replies after the cancel shows that a late reply does not reach the
    // completion block either.
    server.releaseHeldReplies();
    test::spin(400);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(failures, 1);
    // The cancellation reaches the failed block once, as HttpCancelled in kit's HTTP domain.
    EXPECT_TRUE(plain->error().is(kit::HttpErrorDomain, kit::HttpCancelled));
}

TEST_F(LMRequestServer, NetworkTaskCancelsItsRequests)
{
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::ok().heldBack());
    int calls = 0;
    // started keeps a Ptr to each request beyond the task's scope, so isFinished can still be read
    // after the task is gone.
    QList<LMRequest::Ptr> started;
    {
        LMNetworkTask task;
        for (int i = 0; i < 3; ++i) {
            auto req = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
            req->setCompletionBlock([&] { ++calls; });
            req->setFailedBlock([&] { ++calls; });
            req->startAsynchronous();
            task.requests().append(req);
            started.append(req);
        }
        // Cancelled while the server holds them.
        ASSERT_TRUE(test::waitUntil([&] { return server.count() == 3; }));
        // cancel empties the task's list and, as calls stays 0 below, runs neither block, unlike
        // the plain cancel above.
        task.cancel();
        EXPECT_TRUE(task.requests().isEmpty());
        // A request added after cancel is still taken, and the task's destruction at the end of
        // the scope cancels it.
        auto late = LMRequest::requestWithURL(url(), QVariant(), QStringLiteral("GET"));
        late->setFailedBlock([&] { ++calls; });
        late->setCompletionBlock([&] { ++calls; });
        late->startAsynchronous();
        task.requests().append(late);
        started.append(late);
        ASSERT_TRUE(test::waitUntil([&] { return server.count() == 4; }));
    }   // destroying the group cancels what it still holds
    // All four must finish first; only then are the held replies released to show that none
    // reaches a callback.
    const bool finished = test::waitUntil([&] { return std::all_of(started.begin(), started.end(), [](const auto &r) { return r->isFinished(); }); });
    EXPECT_TRUE(finished);
    server.releaseHeldReplies();
    test::spin(400);
    EXPECT_EQ(calls, 0);
}

TEST_F(LMRequestServer, CopyCarriesLabelAndFlags)
{
    // "ok" is two bytes, so the copy completes only because the switched-off length and JSON flags
    // were carried over.
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::raw("ok"));
    auto req = LMRequest::requestWithURL(url(), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}, QStringLiteral("POST"));
    req->setRequestPageName(QStringLiteral("消息推送--设备绑定"));
    req->setCheckResponseDataLength(false);
    req->setCheckResponseDataJSONData(false);
    req->setTimeOutSeconds(30);
    // copy() gives a new request with the page name, flags, time-out and parameters; the copy is
    // run, not the original.
    auto copy = req->copy();
    EXPECT_EQ(copy->requestPageName(), QStringLiteral("消息推送--设备绑定"));
    EXPECT_FALSE(copy->checkResponseDataLength());
    EXPECT_FALSE(copy->checkResponseDataJSONData());
    EXPECT_DOUBLE_EQ(copy->timeOutSeconds(), 30.0);
    EXPECT_EQ(run(copy).completions, 1);
    // last() without a path reads the most recent request on any route.
    EXPECT_EQ(server.last().field(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(LMRequestServer, DescriptionAndLogLinesKeepSecretsOut)
{
    // The memory sink collects every line at verbose level. It is removed and logging is switched
    // off afterwards, so later tests write nothing into it.
    auto sink = std::make_shared<kit::MemoryLogSink>();
    kit::Log::addSink(sink);
    kit::Log::setLevel(kit::LogLevel::Verbose);
    server.on(QStringLiteral("/Corvella-Miravo/x"),
              Reply::ok(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("MRVsecret-token")},
                                    {QStringLiteral("cardId"), QStringLiteral("110101199003078515")},
                                    {QStringLiteral("mobile"), QStringLiteral("13800138000")},
                                    {QStringLiteral("userName"), QStringLiteral("演示员工")},
                                    {QStringLiteral("branchName"), QStringLiteral("演示支行")}}));
    auto req = LMRequest::requestWithURL(url(), QVariantMap{{QStringLiteral("access_token"), QStringLiteral("MRVsecret-token")},
                                                            {QStringLiteral("page.pn"), 1}},
                                         QStringLiteral("GET"));
    run(req);
    // The second reply is not JSON and carries the token and a long digit run in its raw body, so
    // masking must cover unparsed text too.
    server.on(QStringLiteral("/Corvella-Miravo/x"), Reply::raw("no json 6222020200112233445 access_token=MRVsecret-token"));
    auto bad = LMRequest::requestWithURL(url(), QVariantMap{{QStringLiteral("access_token"), QStringLiteral("MRVsecret-token")}},
                                         QStringLiteral("GET"));
    run(bad);
    kit::Log::flush();
    kit::Log::removeSink(sink);
    kit::Log::setLevel(kit::LogLevel::Off);

    const QString d = req->description();
    // The description starts with the URL, and the status code and response text follow on their
    // own lines.
    EXPECT_TRUE(d.startsWith(QStringLiteral("request url http://127.0.0.1:"))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("\n response code 200")));
    EXPECT_TRUE(d.contains(QStringLiteral("\n reponse string: ")));
    // Values outside the masked set stay readable: the page.pn parameter and the branchName field
    // appear.
    EXPECT_TRUE(d.contains(QStringLiteral("page.pn=1")));
    EXPECT_TRUE(d.contains(QStringLiteral("演示支行")));
    req->setRequestPageName(QStringLiteral("更新用户位置"));
    // Setting a page name puts it, followed by a space, in front of the description.
    EXPECT_TRUE(req->description().startsWith(QStringLiteral("更新用户位置 request url ")));

    const QStringList lines = sink->lines();
    EXPECT_FALSE(lines.isEmpty());
    QStringList texts = lines;
    texts << d << bad->description();
    for (const QString &text : texts) {
        // Only the token's tail is searched, so a masked form that keeps a prefix still passes.
        // Each of the other values must be absent in full.
        EXPECT_FALSE(text.contains(QStringLiteral("secret-token"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("110101199003078515"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("6222020200112233445"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("13800138000"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("演示员工"))) << text.toStdString();
    }
    // The non-JSON reply must leave its own message among the log lines.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString &l) { return l.contains(QStringLiteral("返回的数据不是JSON数据,不能解析")); }));
}

TEST(LMRequestBuild, ActionNameFormsARelativeAddressThatFailsCleanly)
{
    // With no base address, the action name alone becomes the URL, the relative "login".
    auto req = LMRequest::requestWithActionName(QStringLiteral("login"), QVariant(), QStringLiteral("POST"));
    ASSERT_TRUE(req);
    EXPECT_EQ(req->url().toString(), QStringLiteral("login"));
    const Outcome o = run(req);
    // Running it fails once with HttpUnableToCreate rather than a connection error, since no
    // connection can be made to a relative address.
    EXPECT_EQ(o.failures, 1);
    EXPECT_TRUE(o.error.is(kit::HttpErrorDomain, kit::HttpUnableToCreate));
}

} // namespace
