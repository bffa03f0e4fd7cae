#include "platform/Http.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QFile>
#include <QNetworkCookie>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <gtest/gtest.h>

using namespace kit;
using test::FakeServer;
using test::Reply;

namespace {
struct Outcome {
    int completions = 0;
    int failures = 0;
};

Outcome run(const HttpRequest::Ptr &req)
{
    auto out = std::make_shared<Outcome>();
    req->setCompletionBlock([out] { ++out->completions; });
    req->setFailedBlock([out] { ++out->failures; });
    req->startAsynchronous();
    test::waitUntil([&] { return req->isFinished(); }, 10000);
    test::spin(20);   // a second callback would show here
    return *out;
}
} // namespace

TEST(Http, FormPostCarriesFieldsUserAgentAndRepeatedKeys)
{
    FakeServer server;
    server.on(QStringLiteral("/form"), Reply::ok());
    HttpClient::setUserAgent(QStringLiteral("Miravo;1.0;test"));
    auto req = HttpRequest::create(QUrl(server.url(QStringLiteral("/form"))));
    req->setRequestMethod(QStringLiteral("POST"));
    req->setPostValue(QStringLiteral("name"), QStringLiteral("张 三&x=1"));
    req->setPostValue(QStringLiteral("name"), QStringLiteral("李四"));   // replaces
    req->addPostValue(QStringLiteral("tag"), QStringLiteral("a"));
    req->addPostValue(QStringLiteral("tag"), QStringLiteral("b"));
    const Outcome o = run(req);
    EXPECT_EQ(o.completions, 1);
    EXPECT_EQ(o.failures, 0);
    const auto rec = server.last(QStringLiteral("/form"));
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    EXPECT_EQ(rec.fields(QStringLiteral("name")), QStringList{QStringLiteral("李四")});
    EXPECT_EQ(rec.fields(QStringLiteral("tag")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(rec.header(QStringLiteral("User-Agent")), QStringLiteral("Miravo;1.0;test"));
    EXPECT_EQ(req->responseStatusCode(), 200);
}

TEST(Http, MultipartPostSendsTextAndFileParts)
{
    FakeServer server;
    server.on(QStringLiteral("/up"), Reply::ok());
    const QString path = test::sandboxHome() + QStringLiteral("/photo.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xff\xd8\xff\xe0JPEGDATA", 12));
    f.close();
    auto req = HttpRequest::create(QUrl(server.url(QStringLiteral("/up"))));
    req->setRequestMethod(QStringLiteral("POST"));
    req->setPostValue(QStringLiteral("imageName"), QStringLiteral("idcard_front"));
    req->setFile(path, QStringLiteral("image"));
    EXPECT_EQ(run(req).completions, 1);
    const auto rec = server.last(QStringLiteral("/up"));
    EXPECT_EQ(rec.field(QStringLiteral("imageName")), QStringLiteral("idcard_front"));
    const auto *part = rec.part(QStringLiteral("image"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, QStringLiteral("photo.jpg"));
    EXPECT_EQ(part->contentType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(part->content, QByteArray("\xff\xd8\xff\xe0JPEGDATA", 12));
}

TEST(Http, MissingFileFailsInsteadOfSending)
{
    FakeServer server;
    auto req = HttpRequest::create(QUrl(server.url(QStringLiteral("/up"))));
    req->setRequestMethod(QStringLiteral("POST"));
    req->setFile(QStringLiteral("/nonexistent/file.jpg"), QStringLiteral("image"));
    EXPECT_EQ(run(req).failures, 1);
    EXPECT_EQ(req->error().code, HttpBuildFailure);
    EXPECT_EQ(server.count(), 0);
}

TEST(Http, TimeoutAndConnectionFailureAreToldApart)
{
    FakeServer server;
    server.on(QStringLiteral("/slow"), Reply::ok().heldBack());
    auto slow = HttpRequest::create(QUrl(server.url(QStringLiteral("/slow"))));
    slow->setTimeOutSeconds(0.3);
    EXPECT_EQ(run(slow).failures, 1);
    EXPECT_TRUE(slow->error().is(HttpErrorDomain, HttpTimedOut));

    int closedPort = 0;
    {
        FakeServer gone;
        closedPort = gone.port();
    }
    auto refused = HttpRequest::create(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
    EXPECT_EQ(run(refused).failures, 1);
    EXPECT_TRUE(refused->error().is(HttpErrorDomain, HttpConnectionFailure));
}

TEST(Http, CancelWithClearedCallbacksCallsNothingBack)
{
    FakeServer server;
    server.on(QStringLiteral("/slow"), Reply::ok().heldBack());
    auto req = HttpRequest::create(QUrl(server.url(QStringLiteral("/slow"))));
    int calls = 0;
    req->setCompletionBlock([&] { ++calls; });
    req->setFailedBlock([&] { ++calls; });
    req->startAsynchronous();
    ASSERT_TRUE(test::waitUntil([&] { return server.count() == 1; }));
    req->clearDelegatesAndCancel();
    server.releaseHeldReplies();
    test::spin(300);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(req->isCancelled());
    EXPECT_FALSE(req->isExecuting());
}

TEST(Http, CookiesAreKeptAcrossRequests)
{
    FakeServer server;
    server.on(QStringLiteral("/set"), [](const test::RecordedRequest &) {
        Reply r = Reply::ok();
        return r;
    });
    // cpp-httplib replies carry no Set-Cookie through Reply, so seed the jar as a server would.
    auto first = HttpRequest::create(QUrl(server.url(QStringLiteral("/set"))));
    run(first);
    QNetworkCookie c("JSESSIONID", "abc123");
    c.setDomain(QStringLiteral("127.0.0.1"));
    c.setPath(QStringLiteral("/"));
    HttpClient::manager()->cookieJar()->insertCookie(c);
    auto second = HttpRequest::create(QUrl(server.url(QStringLiteral("/next"))));
    run(second);
    EXPECT_TRUE(server.last(QStringLiteral("/next")).header(QStringLiteral("Cookie")).contains(QStringLiteral("JSESSIONID=abc123")));
}

TEST(Http, SelfSignedCertificateIsRefused)
{
    FakeServer server(FakeServer::Mode::SelfSignedTls);
    server.on(QStringLiteral("/secure"), Reply::ok());
    auto req = HttpRequest::create(QUrl(server.url(QStringLiteral("/secure"))));
    EXPECT_EQ(run(req).failures, 1);
    EXPECT_TRUE(req->error().is(HttpErrorDomain, HttpConnectionFailure));
    EXPECT_EQ(server.count(QStringLiteral("/secure")), 0);
}
