// The bulletin fetch against a news service over HTTPS: the page indices (counted in tens), a
// fresh transaction id per request, the reply's status and items, failures, and where the service
// is when no address is set.
#include "core/messages/LumioTabloidModel.h"
#include "core/ServerReply.h"
#include "core/messages/MemberMessageCache.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// Each test fetches bulletins from a FakeServer speaking HTTPS. The test's CA is trusted for the
// whole process, and the news address is pointed at this server.
class BulletinFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static adds the CA bundle only once in the process; every SetUp still checks that
        // adding it succeeded.
        static const bool trusted = kit::HttpClient::addCaBundle(FakeServer::testCaPath());
        ASSERT_TRUE(trusted);
        // TearDown clears every override, so this must be set again in each test.
        kit::Config::setOverride(QStringLiteral("server/newsBaseUrl"), news.baseUrl());
    }
    void TearDown() override { kit::Config::clearOverrides(); }

    struct Result {
        int calls = 0;
        // The count starts at -1 so a callback that never ran cannot pass for an empty page.
        int count = -1;
        LumioTabloidModel::List items;
        kit::Error error;
    };
    Result fetch(int page, int size)
    {
        auto out = std::make_shared<Result>();
        LumioTabloidModel::getLumioTabloidWithPageNumber(page, size, [out](int count, const LumioTabloidModel::List &items,
                                                                           const kit::Error &e) {
            ++out->calls;
            out->count = count;
            out->items = items;
            out->error = e;
        });
        test::waitUntil([&] { return out->calls > 0; }, 10000);
        // The test spins 20 ms past the first call so a second callback would show in calls.
        test::spin(20);
        return *out;
    }
    const QString path = QStringLiteral("/xiaobao/news/");
    // The server serves TLS with a certificate from the test CA, which SetUp trusts.
    FakeServer news{FakeServer::Mode::TestCaTls};
};

TEST_F(BulletinFetch, IndicesCountInTensAndEachRequestHasItsOwnTransaction)
{
    news.on(path, Reply::json(QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("newsList"), QJsonArray()}}));
    struct Case {
        int page, size;
        const char *start, *end;
    } cases[] = {{0, 10, "0", "10"}, {2, 10, "20", "30"}, {1, 5, "10", "15"}};
    QStringList transactions;
    for (const Case &c : cases) {
        const Result r = fetch(c.page, c.size);
        ASSERT_EQ(r.calls, 1);
        const test::RecordedRequest rec = news.last(path);
        EXPECT_EQ(rec.method, QStringLiteral("POST"));
        EXPECT_EQ(rec.field(QStringLiteral("startIndex")), QLatin1String(c.start));
        EXPECT_EQ(rec.field(QStringLiteral("endIndex")), QLatin1String(c.end));
        transactions << rec.field(QStringLiteral("transactionID"));
    }
    for (const QString &t : transactions)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d{1,10}12345678900$")).match(t).hasMatch()) << t.toStdString();
    transactions.removeDuplicates();
    // Three requests made three different ids.
    EXPECT_EQ(transactions.size(), 3);
}

TEST_F(BulletinFetch, RepliesAndFailures)
{
    const QJsonObject one{{QStringLiteral("newID"), 7}, {QStringLiteral("subject"), QStringLiteral("标题")},
                          {QStringLiteral("subjectPic"), QStringLiteral("https://127.0.0.1/p.png")},
                          {QStringLiteral("bodyUrl"), QStringLiteral("https://127.0.0.1/b.html")},
                          {QStringLiteral("createTime"), QStringLiteral("1700000000123")}};
    // errorCode is checked only when domain is set. The rows cover these outcomes. A status of 0,
    // as a number or as the text "0", yields the items (none when newsList is missing). Any other
    // integer status is a refused page, with that status as the code and no items even when a list
    // is present. A status that is missing, null, empty or non-integer text, a fraction or a
    // boolean gives ServerReplyErrorNoCode. The bare "{}" gives network code 2, and a non-JSON
    // body gives 3.
    struct Case {
        const char *name;
        Reply reply;
        int count;
        QString domain;   // empty: no error
        int errorCode;
    } cases[] = {
        {"items", Reply::json(QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("newsList"), QJsonArray{one, one}}}), 2, {}, 0},
        {"no list", Reply::json(QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("total"), 3}}), 0, {}, 0},
        {"status not 0", Reply::json(QJsonObject{{QStringLiteral("status"), 2}, {QStringLiteral("newsList"), QJsonArray{one}}}), 0,
         messagecache::RefusedPageErrorDomain, 2},
        {"status as text", Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("newsList"), QJsonArray{one}}}),
         1, {}, 0},
        // A status the service did not give as an integer is no answer, never an empty page.
        {"status missing", Reply::json(QJsonObject{{QStringLiteral("newsList"), QJsonArray{one}}, {QStringLiteral("total"), 1}}), 0,
         ServerReplyErrorDomain, ServerReplyErrorNoCode},
        {"status null", Reply::json(QJsonObject{{QStringLiteral("status"), QJsonValue::Null}, {QStringLiteral("newsList"), QJsonArray{one}}}),
         0, ServerReplyErrorDomain, ServerReplyErrorNoCode},
        {"status E500", Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("E500")}, {QStringLiteral("newsList"), QJsonArray()}}),
         0, ServerReplyErrorDomain, ServerReplyErrorNoCode},
        {"status empty text", Reply::json(QJsonObject{{QStringLiteral("status"), QString()}, {QStringLiteral("newsList"), QJsonArray()}}),
         0, ServerReplyErrorDomain, ServerReplyErrorNoCode},
        {"status 0.5", Reply::json(QJsonObject{{QStringLiteral("status"), 0.5}, {QStringLiteral("newsList"), QJsonArray()}}),
         0, ServerReplyErrorDomain, ServerReplyErrorNoCode},
        {"status false", Reply::json(QJsonObject{{QStringLiteral("status"), false}, {QStringLiteral("newsList"), QJsonArray()}}),
         0, ServerReplyErrorDomain, ServerReplyErrorNoCode},
        {"short", Reply::raw("{}"), 0, LMNetworkRequestErrorDomain, 2},
        {"not JSON", Reply::raw("<html>busy</html> try again", QStringLiteral("text/html"), 503), 0, LMNetworkRequestErrorDomain, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        news.on(path, c.reply);
        const Result r = fetch(0, 10);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.count, c.count);
        // In every case the count passed to the callback equals the number of items.
        EXPECT_EQ(r.items.size(), c.count);
        if (c.domain.isEmpty())
            EXPECT_TRUE(r.error.isNull());
        else
            EXPECT_TRUE(r.error.is(c.domain, c.errorCode));
    }
    kit::HttpClient::setTimeoutScale(0.005);
    news.on(path, Reply::json(QJsonObject{{QStringLiteral("status"), 0}}).heldBack());
    const Result slow = fetch(0, 10);
    // A timeout here arrives as the HTTP client's own timed-out error, not one of the reply
    // domains.
    EXPECT_TRUE(slow.error.is(kit::HttpErrorDomain, kit::HttpTimedOut));
    // The scale is set back so later requests get normal timeouts.
    kit::HttpClient::setTimeoutScale(1);
}

TEST(BulletinService, HttpsOnTheBusinessServersHostUnlessSet)
{
    kit::Config::setOverride(QStringLiteral("server/baseUrl"), QStringLiteral("http://biz.example.com:8808"));
    // With only the business address set, the news address keeps that host but switches to https,
    // drops port 8808 and appends the news path.
    EXPECT_EQ(LumioTabloidModel::newsAddress(), QStringLiteral("https://biz.example.com/xiaobao/news/"));
    kit::Config::setOverride(QStringLiteral("server/newsBaseUrl"), QStringLiteral("https://127.0.0.1:8809/"));
    // A news address that is set is used as given, keeping its port, and the path follows its
    // trailing slash without a second one.
    EXPECT_EQ(LumioTabloidModel::newsAddress(), QStringLiteral("https://127.0.0.1:8809/xiaobao/news/"));
    kit::Config::clearOverrides();
}

} // namespace
