// The one reading of a business-server reply: what counts as a yes, a no, an expired session and
// no answer at all; and a guard that no other source reads the reply's code by itself.
#include "core/ReplyCheck.h"
#include "core/ServerReply.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A parse failure is recorded but the test goes on: doc.object() is then an empty object, so the
// reply is read as having no code at all.
QJsonObject parse(const char *json)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << json;
    return doc.object();
}

struct CodeCase {
    const char *reply;
    ReplyOutcome outcome;
    // The code is compared only when the outcome is not Failed, so the 0 in the Failed rows is
    // never checked.
    int code;   // when read
};

// gtest calls PrintTo to show a parameter, so a failing row is reported by its JSON text rather
// than by the bytes of the struct.
void PrintTo(const CodeCase &c, std::ostream *os) { *os << c.reply; }

class ReplyCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ReplyCode, IsAnIntegerOrNoAnswer)
{
    const CodeCase &c = GetParam();
    const ServerReply read = readServerReply(parse(c.reply));
    EXPECT_EQ(read.outcome, c.outcome) << c.reply;
    if (c.outcome != ReplyOutcome::Failed) {
        EXPECT_EQ(read.code, c.code) << c.reply;
    }
}

constexpr auto Success = ReplyOutcome::Success;
constexpr auto Refused = ReplyOutcome::Refused;
constexpr auto Failed = ReplyOutcome::Failed;

// The table pins the rule. 0 is Success and any other int is Refused; digit texts and integral
// doubles read too, so "00" and 0.0 give 0. Everything else is Failed: padded, signed, full-width,
// exponent or fractional texts; non-integral numbers; anything past the int range (2147483647
// reads, 2147483648 does not); null, objects, arrays and booleans; a key that differs only in
// case; and a missing key.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyCode,
    ::testing::Values(
        // integers, as numbers and as texts of digits
        CodeCase{R"({"returnCode":0})", Success, 0}, CodeCase{R"({"returnCode":"0"})", Success, 0},
        CodeCase{R"({"returnCode":0.0})", Success, 0}, CodeCase{R"({"returnCode":"00"})", Success, 0},
        CodeCase{R"({"returnCode":3})", Refused, 3}, CodeCase{R"({"returnCode":"12"})", Refused, 12},
        CodeCase{R"({"returnCode":-1})", Refused, -1}, CodeCase{R"({"returnCode":"-1"})", Refused, -1},
        CodeCase{R"({"returnCode":2147483647})", Refused, 2147483647},
        // no code at all
        CodeCase{R"({"errorInfo":"系统繁忙","result":{}})", Failed, 0},
        CodeCase{R"({"returnCode":null,"errorInfo":"系统繁忙"})", Failed, 0},
        CodeCase{R"({"returnCode":""})", Failed, 0}, CodeCase{R"({"returnCode":"-"})", Failed, 0},
        CodeCase{R"({"returnCode":" 0"})", Failed, 0}, CodeCase{R"({"returnCode":"0 "})", Failed, 0},
        CodeCase{R"({"returnCode":"+0"})", Failed, 0}, CodeCase{R"({"returnCode":"０"})", Failed, 0},
        CodeCase{R"({"returnCode":"E500"})", Failed, 0}, CodeCase{R"({"returnCode":"0E500"})", Failed, 0},
        CodeCase{R"({"returnCode":"0.5"})", Failed, 0}, CodeCase{R"({"returnCode":"1e3"})", Failed, 0},
        CodeCase{R"({"returnCode":0.5})", Failed, 0}, CodeCase{R"({"returnCode":-0.5})", Failed, 0},
        CodeCase{R"({"returnCode":0.4})", Failed, 0}, CodeCase{R"({"returnCode":1e20})", Failed, 0},
        CodeCase{R"({"returnCode":-1e20})", Failed, 0}, CodeCase{R"({"returnCode":2147483648})", Failed, 0},
        CodeCase{R"({"returnCode":"99999999999"})", Failed, 0},
        CodeCase{R"({"returnCode":{}})", Failed, 0}, CodeCase{R"({"returnCode":{"code":0}})", Failed, 0},
        CodeCase{R"({"returnCode":[]})", Failed, 0}, CodeCase{R"({"returnCode":[0]})", Failed, 0},
        CodeCase{R"({"returnCode":true})", Failed, 0}, CodeCase{R"({"returnCode":false})", Failed, 0},
        CodeCase{R"({"ReturnCode":0})", Failed, 0}, CodeCase{R"({})", Failed, 0}));

TEST(ServerReply, ReadsTheRefusalsWordsAndThePayload)
{
    // A numeric errorNo comes back as its text. A refusal carries an error in the reply domain
    // whose description is the errorInfo text.
    const ServerReply refusal = readServerReply(parse(R"({"returnCode":"7","errorInfo":"商户不存在","errorNo":2001})"));
    EXPECT_TRUE(refusal.refused());
    EXPECT_EQ(refusal.errorInfo, QStringLiteral("商户不存在"));
    EXPECT_EQ(refusal.errorNo, QStringLiteral("2001")) << "a number reads as its text";
    EXPECT_TRUE(refusal.error.is(ServerReplyErrorDomain, ServerReplyErrorRefused));
    EXPECT_EQ(refusal.error.description(), QStringLiteral("商户不存在"));
    // A code that cannot be read gives the NoCode error, not Refused.
    EXPECT_TRUE(readServerReply(parse(R"({"returnCode":"E500"})")).error.is(ServerReplyErrorDomain, ServerReplyErrorNoCode));
    EXPECT_EQ(readServerReply(parse(R"({"returnCode":1,"errorNo":"E12"})")).errorNo, QStringLiteral("E12"));
    // Fields of the wrong type read as empty text rather than failing the reply.
    const ServerReply garbage = readServerReply(parse(R"({"returnCode":1,"errorInfo":{"a":1},"errorNo":null})"));
    EXPECT_EQ(garbage.errorInfo, QString()) << "an object is no message";
    EXPECT_EQ(garbage.errorNo, QString());

    const ServerReply ok = readServerReply(parse(R"({"returnCode":0,"result":{"id":7}})"));
    EXPECT_TRUE(ok.succeeded());
    EXPECT_TRUE(ok.error.isNull());
    EXPECT_EQ(ok.resultObject().value(QStringLiteral("id")).toInt(), 7);
    // An array result is kept in result, but resultObject gives an empty object for it. An absent
    // result stays undefined, not null.
    const ServerReply list = readServerReply(parse(R"({"returnCode":0,"result":[1,2]})"));
    EXPECT_EQ(list.result.toArray().size(), 2);
    EXPECT_TRUE(list.resultObject().isEmpty());
    EXPECT_TRUE(readServerReply(parse(R"({"returnCode":0})")).result.isUndefined());
}

TEST(ServerReply, AFailedRequestIsNoAnswerWhateverItsReplySays)
{
    // replyOutcome lets a request error override the body. A body with code 0 is still Failed once
    // a transport error is present, and the not-JSON error with an empty body is Failed too.
    const QJsonObject yes = parse(R"({"returnCode":0,"result":{}})");
    EXPECT_TRUE(readServerReply(yes).succeeded());
    EXPECT_EQ(replyOutcome(yes, kit::Error(QStringLiteral("kit.Http"), 2, QStringLiteral("timed out"))),
              ReplyOutcome::Failed);
    EXPECT_EQ(replyOutcome({}, kit::Error(LMNetworkRequestErrorDomain, LMNetworkRequestErrorResponseNotJSON)),
              ReplyOutcome::Failed);
    const QJsonObject expired = parse(R"({"returnCode":1,"errorNo":"1006","errorInfo":"登录超时"})");
    // The session-timeout error gives Expired with or without a body. isSessionExpired checks the
    // domain as well as the code, so the same code in another domain is not expiry.
    const kit::Error sessionOver(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout);
    EXPECT_EQ(replyOutcome(expired, sessionOver), ReplyOutcome::Expired);
    EXPECT_EQ(replyOutcome({}, sessionOver), ReplyOutcome::Expired);
    EXPECT_TRUE(isSessionExpired(sessionOver));
    EXPECT_FALSE(isSessionExpired(kit::Error(QStringLiteral("other"), LMNetworkRequestErrorSessionTimeout)));
}

// errorNo 1006 is the session's end as a number or a text of digits, read as the code is; the
// request's reply checks use this reading.
TEST(ServerReply, SessionExpiryIsErrorNo1006AsNumberOrText)
{
    // errorNo must read as exactly 1006 under the same integer rule as returnCode: 1006.0 counts,
    // while 1006.5, "1006abc" and "10061" do not. The value of returnCode does not matter, and a
    // returnCode of 1006 alone is not expiry.
    struct Case { const char *reply; bool expired; };
    const Case cases[] = {
        {R"({"returnCode":1,"errorNo":1006})", true},    {R"({"returnCode":1,"errorNo":"1006"})", true},
        {R"({"returnCode":0,"errorNo":1006.0})", true},  {R"({"errorNo":"1006"})", true},
        {R"({"returnCode":1,"errorNo":1006.5})", false}, {R"({"returnCode":1,"errorNo":"1006abc"})", false},
        {R"({"returnCode":1,"errorNo":"10061"})", false}, {R"({"returnCode":1,"errorNo":null})", false},
        {R"({"returnCode":1,"errorNo":[1006]})", false}, {R"({"returnCode":1006})", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(replySaysSessionExpired(parse(c.reply)), c.expired) << c.reply;
        // checkReply with status 200 must give the session-timeout error in exactly the rows that
        // replySaysSessionExpired marks as expired.
        const LMReplyOutcome checked = checkReply(200, c.reply);
        EXPECT_EQ(checked.error.is(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout), c.expired)
            << c.reply;
    }
}

// The reply's code is read in one place: no other source of the app names its key, so that no
// screen can read it its own way again (comments included: they are where copies start).
TEST(ServerReply, NoOtherSourceReadsTheCodeItself)
{
    // The scan walks every file under src at any depth, not only C++ sources.
    const QString root = QStringLiteral(MIRAVO_SOURCE_DIR "/src");
    const QStringList reader = {QStringLiteral("core/ServerReply.h"), QStringLiteral("core/ServerReply.cpp")};
    QStringList offenders;
    int files = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The root and the separator after it are dropped, so shown has the same relative form as
        // the entries in reader.
        const QString shown = path.mid(root.size() + 1);
        QFile f(path);
        // A file that cannot be opened stops the test, so no file is passed over unread.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        ++files;
        // This is a plain byte search, so any mention counts, whether in code, a string or a
        // comment.
        if (!reader.contains(shown) && f.readAll().contains("returnCode"))
            offenders << shown;
    }
    // A wrong or empty root would otherwise pass with no offenders, so at least 101 files must
    // have been read.
    EXPECT_GT(files, 100) << "the source tree was not found at " << qPrintable(root);
    EXPECT_TRUE(offenders.isEmpty()) << "read the reply through readServerReply (core/ServerReply.h): "
                                     << qPrintable(offenders.join(QStringLiteral(", ")));
}

} // namespace
