#pragma once
// A business server on 127.0.0.1 or another loopback address (any free port) for tests: handlers per path, replies with any
// status, body, content type or delay, and a record of every request with its query, form fields
// and multipart parts. Handlers run on the server's threads: they must not touch widgets.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace test {

struct RecordedPart {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray content;
};

struct RecordedRequest {
    QString method;
    QString path;                               // without the query
    QList<QPair<QString, QString>> query;       // decoded, in order
    QByteArray rawQuery;                        // as sent
    QList<QPair<QString, QString>> form;        // URL-encoded fields, or the text parts of a multipart body
    QList<RecordedPart> parts;                  // every multipart part (file parts included)
    QMap<QString, QString> headers;             // lower-case names
    QByteArray body;
    int peerPort = 0;                           // the client's port: one per connection

    QString queryValue(const QString &key) const;
    QStringList queryValues(const QString &key) const;
    QString field(const QString &key) const;    // form field or query value, first found
    QStringList fields(const QString &key) const;
    bool hasField(const QString &key) const;
    const RecordedPart *part(const QString &name) const;
    QString header(const QString &name) const { return headers.value(name.toLower()); }
};

struct Reply {
    int status = 200;
    QByteArray body;
    QString contentType = QStringLiteral("application/json;charset=UTF-8");
    int delayMs = 0;          // wait this long before answering (ended early when the server stops)
    bool held = false;        // answer only once the test releases held replies (or the server stops)
    bool unanswered = false;  // close the connection instead of answering
    QList<QPair<QByteArray, QByteArray>> headers;   // more header lines (Set-Cookie, Location ...)

    static Reply json(const QJsonObject &obj);
    // The business envelope: returnCode, errorInfo, errorNo and result.
    static Reply envelope(int returnCode, const QJsonValue &result = QJsonValue(),
                          const QString &errorInfo = {}, const QJsonValue &errorNo = QJsonValue(""));
    static Reply ok(const QJsonValue &result = QJsonValue()) { return envelope(0, result); }
    static Reply refusal(const QString &info = QStringLiteral("操作失败"), const QString &no = QStringLiteral("9999"))
    { return envelope(1, QJsonValue(), info, no); }
    static Reply sessionExpired() { return envelope(1, QJsonValue(), QStringLiteral("登录超时"), QStringLiteral("1006")); }
    static Reply raw(const QByteArray &body, const QString &type = QStringLiteral("text/plain"), int status = 200);
    // The request is read whole, then the connection closes with no reply at all: the server may
    // have acted on it, the client cannot know.
    static Reply closeUnanswered() { Reply r; r.unanswered = true; return r; }
    Reply withDelay(int ms) const { Reply r = *this; r.delayMs = ms; return r; }
    Reply withHeader(const QByteArray &name, const QByteArray &value) const
    { Reply r = *this; r.headers.append({name, value}); return r; }
    // Kept back until FakeServer::releaseHeldReplies: a reply that comes "later" without racing a
    // wall clock, however slow the machine is.
    Reply heldBack() const { Reply r = *this; r.held = true; return r; }
};

class FakeServer {
public:
    using Handler = std::function<Reply(const RecordedRequest &)>;
    // SelfSignedTls: a certificate nobody vouches for. TestCaTls: a certificate for 127.0.0.1 issued
    // by the tests' CA (testCaPath), which a client trusts once it adds that CA.
    enum class Mode { Http, SelfSignedTls, TestCaTls };
    static QString testCaPath();
    // OnePerRequest: the server closes each connection after its reply. KeptAlive: a connection
    // serves request after request, as a business server's usually does.
    enum class Connections { OnePerRequest, KeptAlive };

    // host: the loopback address it listens on (another than 127.0.0.1 is a host its certificate
    // does not name; "::1" for IPv6).
    explicit FakeServer(Mode mode = Mode::Http, Connections connections = Connections::OnePerRequest,
                        const QString &host = QStringLiteral("127.0.0.1"));
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    int port() const;
    QString baseUrl() const;                    // http://HOST:PORT (https for TLS)
    QString url(const QString &path) const;     // baseUrl + path
    // Answers requests whose path is exactly `path` (any method); later calls replace.
    void on(const QString &path, Handler handler);
    void on(const QString &path, const Reply &reply);
    // Makes the app's business server this one (setting server/baseUrl).
    void useAsBusinessServer() const;

    // Lets every held-back reply go, those waiting now and those still to come, until a route
    // with a held reply is set again or holdRepliesAgain is called.
    void releaseHeldReplies();
    // Held-back replies that come from now on wait for the next release; those released already
    // still go (however late their thread wakes).
    void holdRepliesAgain();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString &path) const;
    RecordedRequest last(const QString &path = {}) const;
    int count(const QString &path = {}) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A port on 127.0.0.1 where every connection is refused for as long as the object lives. The
// port is bound and never listened on: a port that a server held and closed again could be taken
// by the next server of a test running beside this one (any free port is what they all ask for),
// and the connection meant to fail would reach it.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    int port() const { return port_; }          // 0 when no port could be bound
    QString url(const QString &path = {}) const;   // http://127.0.0.1:PORT + path

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace test
