#include "platform/Http.h"
#include "ChildProcess.h"
#include "support/FakeServer.h"
#include "support/ForwardingProxy.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslError>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

HttpRequest::Ptr request(const QString &method, const QString &url)
{
    auto req = HttpRequest::create(QUrl(url));
    req->setRequestMethod(method);
    return req;
}

QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = test::sandboxHome() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

const QStringList Methods{QStringLiteral("GET"), QStringLiteral("POST")};

// A server that answers every request with the bytes it is given, at once or one byte per turn of
// the event loop, and closes the connection after them or not: the reply forms and faults that
// cpp-httplib does not produce.
class ScriptedServer {
public:
    ScriptedServer(const QByteArray &reply, bool closeAfter, bool dribble)
        : reply_(reply), closeAfter_(closeAfter), dribble_(dribble)
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                auto in = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, in] {
                    *in += socket->readAll();
                    if (!isWhole(*in))
                        return;
                    in->clear();
                    ++requests;
                    send(socket, 0);
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(server_.serverPort()); }
    int requests = 0;

private:
    static bool isWhole(const QByteArray &in)
    {
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        qsizetype length = 0;
        for (const QByteArray &line : in.left(end).split('\n'))
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.trimmed().mid(15).trimmed().toLongLong();
        return in.size() >= end + 4 + length;
    }
    void send(QTcpSocket *socket, qsizetype at)
    {
        const qsizetype size = dribble_ ? 1 : reply_.size();
        socket->write(reply_.mid(at, size));
        socket->flush();
        if (at + size < reply_.size()) {
            QPointer<QTcpSocket> alive(socket);
            QTimer::singleShot(0, socket, [this, alive, at, size] { if (alive) send(alive, at + size); });
        } else if (closeAfter_) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer server_;
    QByteArray reply_;
    bool closeAfter_;
    bool dribble_;
};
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
    req->addRequestHeader(QStringLiteral("X-Trace"), QStringLiteral("t-1"));
    const Outcome o = run(req);
    EXPECT_EQ(o.completions, 1);
    EXPECT_EQ(o.failures, 0);
    const auto rec = server.last(QStringLiteral("/form"));
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    EXPECT_EQ(rec.fields(QStringLiteral("name")), QStringList{QStringLiteral("李四")});
    EXPECT_EQ(rec.fields(QStringLiteral("tag")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(rec.header(QStringLiteral("User-Agent")), QStringLiteral("Miravo;1.0;test"));
    EXPECT_EQ(rec.header(QStringLiteral("X-Trace")), QStringLiteral("t-1"));
    EXPECT_EQ(req->responseStatusCode(), 200);
    EXPECT_EQ(req->responseString(), QString::fromUtf8(Reply::ok().body));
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

// The tests' refused port stays refused while tests beside it start servers: no server can take
// it, as one could take a port that another server held and closed again, and a connection is
// refused at once.
TEST(Http, ARefusingPortCannotBeTakenAndRefuses)
{
    const test::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    QTcpServer other;
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, quint16(closed.port()))) << "a server took the port";
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(closed.port()));
    EXPECT_FALSE(client.waitForConnected(10000));
    EXPECT_EQ(client.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(Http, TimeoutAndConnectionFailureAreToldApart)
{
    const test::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    for (const QString &method : Methods) {
        SCOPED_TRACE(method.toStdString());
        FakeServer server;
        server.on(QStringLiteral("/slow"), Reply::ok().heldBack());
        auto slow = request(method, server.url(QStringLiteral("/slow")));
        // Long enough for the request to reach the server on a busy machine, so that what ends
        // it is the unanswered wait and not a connection that was never made.
        slow->setTimeOutSeconds(2);
        EXPECT_EQ(run(slow).failures, 1);
        EXPECT_TRUE(slow->error().is(HttpErrorDomain, HttpTimedOut));
        EXPECT_EQ(server.count(QStringLiteral("/slow")), 1);

        auto refused = request(method, closed.url(QStringLiteral("/x")));
        EXPECT_EQ(run(refused).failures, 1);
        EXPECT_TRUE(refused->error().is(HttpErrorDomain, HttpConnectionFailure));
    }
}

// A cancelled request reports the cancellation once; with its callbacks cleared first, nothing.
TEST(Http, CancelCallsBackOnceOrNotAtAllWhenCleared)
{
    for (const QString &method : Methods) {
        for (const bool clearFirst : {true, false}) {
            SCOPED_TRACE(method.toStdString() + (clearFirst ? " cleared" : " told"));
            FakeServer server;
            server.on(QStringLiteral("/slow"), Reply::ok().heldBack());
            auto req = request(method, server.url(QStringLiteral("/slow")));
            int completions = 0;
            int failures = 0;
            req->setCompletionBlock([&] { ++completions; });
            req->setFailedBlock([&] { ++failures; });
            req->startAsynchronous();
            ASSERT_TRUE(test::waitUntil([&] { return server.count() == 1; }));
            if (clearFirst)
                req->clearDelegatesAndCancel();
            else
                req->cancel();
            server.releaseHeldReplies();
            test::spin(300);
            EXPECT_EQ(completions, 0);
            EXPECT_EQ(failures, clearFirst ? 0 : 1);
            EXPECT_TRUE(req->error().is(HttpErrorDomain, HttpCancelled));
            EXPECT_TRUE(req->isCancelled());
            EXPECT_FALSE(req->isExecuting());
        }
    }
}

// A server that has read a post and then closes the connection without a word may have acted on
// it. The post is not sent again, whether an earlier request had left a connection open to the
// server or the post found none, and whatever its body; the caller learns of a failure.
TEST(Http, ARequestSentOnceThatIsCutOffGoesOutOnceAndFails)
{
    using Connections = FakeServer::Connections;
    const QString photo = writeFile(QStringLiteral("photo.jpg"), QByteArray("\xff\xd8\xff\xe0JPEGDATA", 12));
    struct Case {
        const char *name;
        Connections connections;
        const char *method;   // a GET is marked as changing the server
        bool multipart;
    };
    const Case cases[] = {
        {"FreshConnectionForm", Connections::OnePerRequest, "POST", false},
        {"FreshConnectionMultipart", Connections::OnePerRequest, "POST", true},
        {"FreshConnectionGet", Connections::OnePerRequest, "GET", false},
        {"KeptAliveConnectionForm", Connections::KeptAlive, "POST", false},
        {"KeptAliveConnectionMultipart", Connections::KeptAlive, "POST", true},
        {"KeptAliveConnectionGet", Connections::KeptAlive, "GET", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(FakeServer::Mode::Http, c.connections);
        server.on(QStringLiteral("/warm"), Reply::ok());
        server.on(QStringLiteral("/cut"), Reply::closeUnanswered());
        EXPECT_EQ(run(request(QStringLiteral("GET"), server.url(QStringLiteral("/warm")))).completions, 1);
        EXPECT_EQ(run(request(QStringLiteral("GET"), server.url(QStringLiteral("/warm")))).completions, 1);
        const auto warm = server.requests(QStringLiteral("/warm"));
        ASSERT_EQ(warm.size(), 2);
        EXPECT_EQ(warm[0].peerPort == warm[1].peerPort, c.connections == Connections::KeptAlive);

        const bool get = QByteArray(c.method) == "GET";
        auto post = request(QString::fromLatin1(c.method),
                            server.url(get ? QStringLiteral("/cut?merchantName=%E9%87%91%E6%B0%B4%E4%BE%BF%E5%88%A9%E5%BA%97")
                                           : QStringLiteral("/cut")));
        post->setSendOnce();
        if (!get)
            post->setPostValue(QStringLiteral("merchantName"), QStringLiteral("金水便利店"));
        if (c.multipart)
            post->setFile(photo, QStringLiteral("image"));
        const Outcome o = run(post);
        EXPECT_EQ(o.completions, 0);
        EXPECT_EQ(o.failures, 1);
        EXPECT_TRUE(post->error().is(HttpErrorDomain, HttpConnectionFailure));
        EXPECT_EQ(post->responseStatusCode(), 0);
        EXPECT_EQ(server.count(QStringLiteral("/cut")), 1);
        EXPECT_EQ(server.last(QStringLiteral("/cut")).field(QStringLiteral("merchantName")), QStringLiteral("金水便利店"));
        EXPECT_EQ(server.last(QStringLiteral("/cut")).method, QString::fromLatin1(c.method));
    }
}

// The reply forms a server may use, and the broken ones: whole replies arrive as sent, at once or
// byte by byte; a reply cut short or not HTTP at all is a connection failure, not a short answer.
TEST(Http, APostReadsEveryReplyFramingAndRefusesBrokenOnes)
{
    struct Case {
        const char *name;
        QByteArray reply;
        bool closeAfter;
        int status;   // 0: a connection failure
        QByteArray body;
    };
    const Case cases[] = {
        {"LengthDelimited", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 200, "hello"},
        {"Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;note=1\r\nhello\r\n6\r\n world\r\n"
                    "0\r\nX-Sum: 1\r\n\r\n", false, 200, "hello world"},
        {"ClosedAtTheEnd", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello", true, 200, "hello"},
        {"AfterAnInterimReply", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}",
         false, 201, "{}"},
        {"BareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\n{}", false, 200, "{}"},
        {"ServerError", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops", false, 500, "oops"},
        {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, ""},
        {"CutInTheBody", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, 0, ""},
        {"CutInAChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, 0, ""},
        {"CutInTheHeaders", "HTTP/1.1 200 OK\r\nContent-Le", true, 0, ""},
        {"NotHttp", "hello world\r\n\r\n", false, 0, ""},
        {"BadChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, 0, ""},
        {"BadLength", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello", false, 0, ""},
    };
    for (const Case &c : cases) {
        for (const bool dribble : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dribble ? " byte by byte" : " at once"));
            ScriptedServer server(c.reply, c.closeAfter, dribble);
            auto post = request(QStringLiteral("POST"), server.url());
            post->setPostValue(QStringLiteral("k"), QStringLiteral("v"));
            const Outcome o = run(post);
            EXPECT_EQ(server.requests, 1);
            if (c.status == 0) {
                EXPECT_EQ(o.failures, 1);
                EXPECT_TRUE(post->error().is(HttpErrorDomain, HttpConnectionFailure));
                continue;
            }
            EXPECT_EQ(o.completions, 1);
            EXPECT_EQ(post->responseStatusCode(), c.status);
            EXPECT_EQ(post->responseData(), c.body);
        }
    }
}

// A request sent once (a post, or a get that changes the server) is never answered by a redirect:
// 301 and 302 are failures (a get at the new place would answer for it), 303 says the server acted
// and is a failure of unknown outcome; 307 and 308 send the same request to the new place.
TEST(Http, ARedirectedRequestSentOnceIsNeverReadAsAnswered)
{
    struct Case {
        int status;
        bool followed;         // the same request reached the new place and its reply is the answer
        bool outcomeUnknown;   // the failure says the server may have acted on it
    };
    const Case cases[] = {{301, false, false}, {302, false, false}, {303, false, true}, {307, true, false},
                          {308, true, false}};
    for (const QString &method : Methods) {
        for (const Case &c : cases) {
            SCOPED_TRACE(method.toStdString() + " " + std::to_string(c.status));
            FakeServer server;
            server.on(QStringLiteral("/from"), Reply::raw("", QStringLiteral("text/plain"), c.status)
                                                  .withHeader("Location", "/to?step=2"));
            server.on(QStringLiteral("/to"), Reply::ok());
            auto req = request(method, server.url(QStringLiteral("/from?remark=1")));
            req->setSendOnce();
            req->setPostValue(QStringLiteral("k"), QStringLiteral("v"));
            const Outcome o = run(req);
            EXPECT_EQ(server.count(QStringLiteral("/from")), 1);
            if (!c.followed) {
                EXPECT_EQ(o.failures, 1);
                EXPECT_TRUE(req->error().is(HttpErrorDomain, HttpRedirected));
                EXPECT_EQ(req->error().outcomeUnknown(), c.outcomeUnknown);
                EXPECT_EQ(server.count(QStringLiteral("/to")), 0);
                continue;
            }
            EXPECT_EQ(o.completions, 1);
            EXPECT_EQ(req->responseStatusCode(), 200);
            ASSERT_EQ(server.count(QStringLiteral("/to")), 1);
            const auto to = server.last(QStringLiteral("/to"));
            EXPECT_EQ(to.method, method);
            EXPECT_EQ(to.queryValue(QStringLiteral("step")), QStringLiteral("2"));
            EXPECT_EQ(to.field(QStringLiteral("k")), method == QLatin1String("POST") ? QStringLiteral("v") : QString());
        }
    }
}

// The cookie a reply sets goes with the later requests, of either method, and a post's reply may
// set one as a get's may.
TEST(Http, CookiesGoBothWaysOnPostsAsOnGets)
{
    FakeServer server;
    server.on(QStringLiteral("/login"), Reply::ok().withHeader("Set-Cookie", "JSESSIONID=abc123; Path=/"));
    server.on(QStringLiteral("/renew"), Reply::ok().withHeader("Set-Cookie", "route=r2; Path=/"));
    server.on(QStringLiteral("/next"), Reply::ok());
    EXPECT_EQ(run(request(QStringLiteral("POST"), server.url(QStringLiteral("/login")))).completions, 1);
    run(request(QStringLiteral("GET"), server.url(QStringLiteral("/next"))));
    EXPECT_EQ(server.last(QStringLiteral("/next")).header(QStringLiteral("Cookie")), QStringLiteral("JSESSIONID=abc123"));
    run(request(QStringLiteral("GET"), server.url(QStringLiteral("/renew"))));
    run(request(QStringLiteral("POST"), server.url(QStringLiteral("/next"))));
    const QString sent = server.last(QStringLiteral("/next")).header(QStringLiteral("Cookie"));
    EXPECT_TRUE(sent.contains(QStringLiteral("JSESSIONID=abc123"))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("route=r2"))) << sent.toStdString();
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

// With the environment's proxy set, plain-http requests of either road are forwarded by the proxy
// (which most proxies allow, while they refuse tunnels to port 80), https goes through a tunnel,
// and loopback goes direct. The server is named by a host only the proxy knows.
TEST(Http, EveryRequestTakesTheEnvironmentsProxyAsReadsDo)
{
    static const bool trusted = HttpClient::addCaBundle(FakeServer::testCaPath());
    ASSERT_TRUE(trusted);
    struct Case {
        const char *name;
        const char *method;
        bool sendOnce;
        bool tls;
    };
    const Case cases[] = {
        {"Read", "GET", false, false},
        {"Post", "POST", false, false},
        {"GetSentOnce", "GET", true, false},
        {"TlsRead", "GET", false, true},
        {"TlsPost", "POST", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(c.tls ? FakeServer::Mode::TestCaTls : FakeServer::Mode::Http);
        server.on(QStringLiteral("/x"), Reply::ok());
        test::ForwardingProxy proxy(/*refuseTunnels=*/!c.tls);
        test::EnvironmentProxy environment(proxy.url());
        const QString authority = QStringLiteral("miravo.test:%1").arg(server.port());
        auto req = request(QString::fromLatin1(c.method),
                           QStringLiteral("%1://%2/x?a=1").arg(c.tls ? QStringLiteral("https") : QStringLiteral("http"), authority));
        req->setSendOnce(c.sendOnce);
        req->setPostValue(QStringLiteral("k"), QStringLiteral("v"));
        const Outcome o = run(req);
        ASSERT_EQ(proxy.requestLines().size(), 1);
        if (c.tls) {
            // Through the tunnel the server's certificate is checked against the name asked for.
            EXPECT_EQ(proxy.requestLines().first(), "CONNECT " + authority.toLatin1() + " HTTP/1.1");
            EXPECT_EQ(o.failures, 1);
            EXPECT_TRUE(req->error().userInfo.value(QStringLiteral("sslErrors")).toList().contains(int(QSslError::HostNameMismatch)));
            EXPECT_EQ(server.count(QStringLiteral("/x")), 0);
            continue;
        }
        EXPECT_EQ(proxy.requestLines().first(),
                  QByteArray(c.method) + " http://" + authority.toLatin1() + "/x?a=1 HTTP/1.1");
        EXPECT_EQ(o.completions, 1);
        ASSERT_EQ(server.count(QStringLiteral("/x")), 1);
        EXPECT_EQ(server.last().method, QString::fromLatin1(c.method));
        EXPECT_EQ(server.last().header(QStringLiteral("Host")), authority);
        EXPECT_EQ(server.last().queryValue(QStringLiteral("a")), QStringLiteral("1"));
        EXPECT_EQ(server.last().form.isEmpty(), QByteArray(c.method) == "GET");
    }
    // Loopback goes direct, whatever the environment says.
    for (const QString &method : Methods) {
        SCOPED_TRACE(method.toStdString() + " to loopback");
        FakeServer server;
        server.on(QStringLiteral("/x"), Reply::ok());
        test::ForwardingProxy proxy;
        test::EnvironmentProxy environment(proxy.url());
        EXPECT_EQ(run(request(method, server.url(QStringLiteral("/x")))).completions, 1);
        EXPECT_TRUE(proxy.requestLines().isEmpty());
        EXPECT_EQ(server.count(QStringLiteral("/x")), 1);
    }
}

TEST(Http, SelfSignedCertificateIsRefused)
{
    for (const QString &method : Methods) {
        SCOPED_TRACE(method.toStdString());
        FakeServer server(FakeServer::Mode::SelfSignedTls);
        server.on(QStringLiteral("/secure"), Reply::ok());
        auto req = request(method, server.url(QStringLiteral("/secure")));
        EXPECT_EQ(run(req).failures, 1);
        EXPECT_TRUE(req->error().is(HttpErrorDomain, HttpConnectionFailure));
        EXPECT_EQ(server.count(QStringLiteral("/secure")), 0);
    }
}

// A server whose certificate comes from a CA added to the trusted roots is reached by posts as by
// gets.
TEST(Http, TheAddedCaIsTrustedByPostsAsByGets)
{
    static const bool trusted = HttpClient::addCaBundle(FakeServer::testCaPath());
    ASSERT_TRUE(trusted);
    FakeServer server(FakeServer::Mode::TestCaTls);
    server.on(QStringLiteral("/secure"), Reply::ok());
    for (const QString &method : Methods) {
        SCOPED_TRACE(method.toStdString());
        auto req = request(method, server.url(QStringLiteral("/secure")));
        req->setPostValue(QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_EQ(run(req).completions, 1);
        EXPECT_EQ(req->responseStatusCode(), 200);
        EXPECT_EQ(server.last(QStringLiteral("/secure")).method, method);
        EXPECT_EQ(server.last(QStringLiteral("/secure")).field(QStringLiteral("k")),
                  method == QLatin1String("POST") ? QStringLiteral("v") : QString());
    }
    EXPECT_EQ(server.count(QStringLiteral("/secure")), 2);
}

// The tests' CA vouches for 127.0.0.1 and localhost only: a server on 127.0.0.2 with that
// certificate is refused for its name (not for the CA, not for a refused connection), on both roads.
TEST(Http, ACertificateForAnotherHostIsRefusedForItsName)
{
    static const bool trusted = HttpClient::addCaBundle(FakeServer::testCaPath());
    ASSERT_TRUE(trusted);
    FakeServer server(FakeServer::Mode::TestCaTls, FakeServer::Connections::OnePerRequest, QStringLiteral("127.0.0.2"));
    server.on(QStringLiteral("/secure"), Reply::ok());
    for (const QString &method : Methods) {
        SCOPED_TRACE(method.toStdString());
        auto req = request(method, server.url(QStringLiteral("/secure")));
        EXPECT_EQ(run(req).failures, 1);
        EXPECT_TRUE(req->error().is(HttpErrorDomain, HttpConnectionFailure));
        EXPECT_EQ(req->error().userInfo.value(QStringLiteral("networkError")).toInt(),
                  int(QNetworkReply::SslHandshakeFailedError));
        EXPECT_EQ(req->error().userInfo.value(QStringLiteral("sslErrors")).toList(),
                  QVariantList{int(QSslError::HostNameMismatch)});
    }
    EXPECT_EQ(server.count(QStringLiteral("/secure")), 0);
}

// Whether the server may have acted on a post that failed: only when the whole request had left
// and then no whole answer came (a time-out, a connection closed before or inside the reply). A
// post that never got out whole, never connected, or was answered with something that is not
// HTTP, failed with a known outcome.
TEST(Http, APostSentWholeAndNeverAnsweredHasAnUnknownOutcome)
{
    static const bool trusted = HttpClient::addCaBundle(FakeServer::testCaPath());
    ASSERT_TRUE(trusted);
    const test::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    // Takes connections and never reads them: a large body stalls once the buffers are full. The
    // connections stay in the system's backlog, never accepted: an accepted socket would read the
    // whole body into memory as the loop runs, and on a quiet machine it would be sent whole.
    QTcpServer deaf;
    ASSERT_TRUE(deaf.listen(QHostAddress::LocalHost));
    deaf.pauseAccepting();
    const QString deafUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(deaf.serverPort());

    FakeServer plain;
    plain.on(QStringLiteral("/late"), Reply::ok().heldBack());
    plain.on(QStringLiteral("/cut"), Reply::closeUnanswered());
    FakeServer tls(FakeServer::Mode::TestCaTls);
    tls.on(QStringLiteral("/late"), Reply::ok().heldBack());
    ScriptedServer cutInBody("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, false);
    ScriptedServer notHttp("hello world\r\n\r\n", false, false);

    struct Case {
        const char *name;
        QString url;
        QByteArray body;
        int code;
        bool unknown;
    };
    const Case cases[] = {
        {"AnsweredTooLate", plain.url(QStringLiteral("/late")), "a=1", HttpTimedOut, true},
        {"AnsweredTooLateOverTls", tls.url(QStringLiteral("/late")), "a=1", HttpTimedOut, true},
        {"ClosedWithoutAnswer", plain.url(QStringLiteral("/cut")), "a=1", HttpConnectionFailure, true},
        {"ClosedInsideTheReply", cutInBody.url(), "a=1", HttpConnectionFailure, true},
        {"AnsweredWithSomethingElse", notHttp.url(), "a=1", HttpConnectionFailure, false},
        {"NeverConnected", closed.url(QStringLiteral("/x")), "a=1", HttpConnectionFailure, false},
        {"StuckBeforeItWasSentWhole", deafUrl, QByteArray(64 << 20, 'x'), HttpTimedOut, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto post = request(QStringLiteral("POST"), c.url);
        post->setPostBody(c.body, QStringLiteral("application/x-www-form-urlencoded"));
        post->setTimeOutSeconds(0.3);
        const Outcome o = run(post);
        EXPECT_EQ(o.failures, 1);
        EXPECT_TRUE(post->error().is(HttpErrorDomain, c.code)) << post->error().code;
        EXPECT_EQ(post->error().outcomeUnknown(), c.unknown);
    }
    plain.releaseHeldReplies();
    tls.releaseHeldReplies();
}

namespace {
// What the child leaves for the routine that looks at it as its application object ends.
struct LeftRunning {
    std::vector<std::weak_ptr<HttpRequest>> requests;
    int calls = 0;
    QPointer<QNetworkAccessManager> manager;
};
LeftRunning leftRunning;

// Runs inside the application object's destructor after the HTTP client's own routine (Qt runs
// them in the reverse order of their adding), while the network manager still exists.
void reportLeftRunning()
{
    bool gone = true;
    for (const auto &r : leftRunning.requests)
        gone = gone && r.expired();
    const qsizetype replies = leftRunning.manager ? leftRunning.manager->findChildren<QNetworkReply *>().size() : -1;
    std::printf("gone=%d\ncalls=%d\nreplies=%lld\n", gone ? 1 : 0, leftRunning.calls, static_cast<long long>(replies));
    std::fflush(stdout);
}
} // namespace

// Runs in a child process: the requests its mode names ("get", "post") are still running when
// the test, and then the process's application object, ends.
TEST(HttpChild, RequestsRunningWhenTheApplicationEnds)
{
    const QString mode = test::childMode();
    if (mode != QLatin1String("get") && mode != QLatin1String("post"))
        GTEST_SKIP() << "runs only as the child of Http.ARequestRunningWhenTheApplicationEndsGoesWithoutACallback";
    qAddPostRoutine(reportLeftRunning);   // before the requests add theirs, so it runs after it
    // Connections wait in the backlog of a server that never accepts them; it lives as long as
    // the application object.
    auto *deaf = new QTcpServer(QCoreApplication::instance());
    ASSERT_TRUE(deaf->listen(QHostAddress::LocalHost));
    deaf->pauseAccepting();
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(deaf->serverPort());
    leftRunning.manager = HttpClient::manager();
    // Two requests: each callback holds its request, as callers' callbacks do, and the first's
    // also holds the second.
    const QString method = mode.toUpper();
    auto first = request(method, url);
    auto second = request(method, url);
    for (const auto &req : {first, second}) {
        req->setTimeOutSeconds(3600);
        req->setCompletionBlock([req] { ++leftRunning.calls; });
        req->setFailedBlock([req] { ++leftRunning.calls; });
        leftRunning.requests.push_back(req);
    }
    first->setFailedBlock([first, second] { ++leftRunning.calls; });
    first->startAsynchronous();
    second->startAsynchronous();
    test::spin(50);
    ASSERT_TRUE(first->isExecuting() && second->isExecuting());
    std::printf("started=1\n");
    std::fflush(stdout);
}

// A request whose reply can no longer come (the application is ending) holds nothing: it lets go
// of itself, its reply or connection, its time-out and its callbacks, and calls nothing back.
TEST(Http, ARequestRunningWhenTheApplicationEndsGoesWithoutACallback)
{
    for (const char *mode : {"get", "post"}) {
        SCOPED_TRACE(mode);
        QProcessEnvironment env;
        // In the sanitizer build: the network manager's own thread leaks the objects of a read it
        // was still running when it is destroyed, which is the manager's, not this client's, to
        // free; the leak check stays on for the requests sent once (their connections are ours).
        if (QLatin1String(mode) == QLatin1String("get") && qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            env.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
        const auto r = test::runChildTest(QStringLiteral("HttpChild.RequestsRunningWhenTheApplicationEnds"),
                                          QString::fromLatin1(mode), env, 60000);
        ASSERT_TRUE(r.finished) << r.out.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
        test::expectChildValues(r, {{"started", "1"}, {"gone", "1"}, {"calls", "0"}, {"replies", "0"}});
    }
}
