#include "support/FakeServer.h"
#include "platform/Config.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef MIRAVO_TEST_CERTS
#define MIRAVO_TEST_CERTS ""
#endif

namespace test {
namespace {
QList<QPair<QString, QString>> parsePairs(const QByteArray &raw)
{
    QList<QPair<QString, QString>> out;
    if (raw.isEmpty())
        return out;
    for (const QByteArray &item : raw.split('&')) {
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf('=');
        QByteArray k = eq < 0 ? item : item.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : item.mid(eq + 1);
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// Shuts down the server's end of its connections (every one, or the one from the client's port
// peerPort): the client sees the connection close, and the server's thread sees its socket end.
// The library gives a handler no socket, so the socket is found among the process's descriptors.
void shutDownConnections(int serverPort, int peerPort)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
        const int fd = std::atoi(it->path().filename().c_str());
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0 || portOf(local) != serverPort)
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;   // the listening socket
        if (peerPort < 0 || portOf(peer) == peerPort)
            ::shutdown(fd, SHUT_RDWR);
    }
}

QStringList valuesOf(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    QStringList out;
    for (const auto &p : pairs)
        if (p.first == key)
            out << p.second;
    return out;
}
} // namespace

QString RecordedRequest::queryValue(const QString &key) const
{
    const QStringList v = queryValues(key);
    return v.isEmpty() ? QString() : v.first();
}
QStringList RecordedRequest::queryValues(const QString &key) const { return valuesOf(query, key); }
QString RecordedRequest::field(const QString &key) const
{
    const QStringList v = fields(key);
    return v.isEmpty() ? QString() : v.first();
}
QStringList RecordedRequest::fields(const QString &key) const
{
    QStringList v = valuesOf(form, key);
    return v.isEmpty() ? valuesOf(query, key) : v;
}
bool RecordedRequest::hasField(const QString &key) const { return !fields(key).isEmpty(); }
const RecordedPart *RecordedRequest::part(const QString &name) const
{
    for (const auto &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

Reply Reply::json(const QJsonObject &obj)
{
    Reply r;
    r.body = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    return r;
}

Reply Reply::envelope(int returnCode, const QJsonValue &result, const QString &errorInfo, const QJsonValue &errorNo)
{
    return json(QJsonObject{{QStringLiteral("returnCode"), returnCode},
                            {QStringLiteral("errorInfo"), errorInfo},
                            {QStringLiteral("errorNo"), errorNo},
                            {QStringLiteral("result"), result}});
}

Reply Reply::raw(const QByteArray &body, const QString &type, int status)
{
    Reply r;
    r.body = body;
    r.contentType = type;
    r.status = status;
    return r;
}

struct FakeServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;
    QString host;
    bool keptAlive = false;
    mutable std::mutex mutex;
    std::condition_variable stopped;   // stopping or releasing held replies
    bool stopping = false;
    bool released = false;   // held replies still to come go at once (until held again)
    int releases = 0;        // releases so far: a held reply goes at the first one after its request
    QMap<QString, Handler> handlers;
    QList<RecordedRequest> recorded;

    void handle(const httplib::Request &req, httplib::Response &res)
    {
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        const std::string &target = req.target;
        const auto q = target.find('?');
        if (q != std::string::npos)
            r.rawQuery = QByteArray::fromStdString(target.substr(q + 1));
        r.query = parsePairs(r.rawQuery);
        for (const auto &h : req.headers)
            r.headers.insert(QString::fromStdString(h.first).toLower(), QString::fromStdString(h.second));
        r.body = QByteArray::fromStdString(req.body);
        r.peerPort = req.remote_port;
        const QString type = r.header(QStringLiteral("content-type"));
        if (type.startsWith(QLatin1String("application/x-www-form-urlencoded")))
            r.form = parsePairs(r.body);
        for (const auto &f : req.files) {
            RecordedPart p{QString::fromStdString(f.second.name), QString::fromStdString(f.second.filename),
                           QString::fromStdString(f.second.content_type),
                           QByteArray::fromStdString(f.second.content)};
            if (p.fileName.isEmpty())
                r.form.append({p.name, QString::fromUtf8(p.content)});
            r.parts.append(p);
        }

        Handler h;
        int arrival = 0;   // a release after the request was counted lets its reply go
        {
            std::lock_guard<std::mutex> lock(mutex);
            recorded.append(r);
            h = handlers.value(r.path);
            arrival = releases;
        }
        Reply reply = h ? h(r) : Reply::raw("not found", QStringLiteral("text/plain"), 404);
        if (reply.held) {
            std::unique_lock<std::mutex> lock(mutex);
            stopped.wait(lock, [this, arrival] { return stopping || released || releases != arrival; });
        }
        if (reply.delayMs > 0) {
            std::unique_lock<std::mutex> lock(mutex);
            stopped.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
        }
        if (reply.unanswered) {
            // What the library then writes goes nowhere.
            shutDownConnections(port, req.remote_port);
            return;
        }
        res.status = reply.status;
        for (const auto &h : reply.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
};

FakeServer::FakeServer(Mode mode, Connections connections, const QString &host) : d(std::make_unique<Impl>())
{
    d->host = host;
    if (mode == Mode::SelfSignedTls || mode == Mode::TestCaTls) {
        const std::string dir = MIRAVO_TEST_CERTS;
        const std::string name = mode == Mode::TestCaTls ? "/testca-server" : "/selfsigned";
        d->server = std::make_unique<httplib::SSLServer>((dir + name + ".crt").c_str(), (dir + name + ".key").c_str());
        d->tls = true;
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); };
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    d->server->Put(".*", handler);
    d->server->Delete(".*", handler);
    // One request per connection, so that stopping never waits for an idle keep-alive read; kept-alive
    // connections are shut down when the server stops.
    d->keptAlive = connections == Connections::KeptAlive;
    d->server->set_keep_alive_max_count(d->keptAlive ? 1000 : 1);
    // A connection whose request never comes (a client cancelled before sending) must not hold up
    // stopping for the library's default five seconds.
    d->server->set_read_timeout(1, 0);
    d->port = d->server->bind_to_any_port(host.toStdString());
    d->thread = std::thread([this] {
        // A write to a connection the client (or an unanswered reply) closed fails instead of
        // raising SIGPIPE; the server's worker threads, started from here, inherit the mask.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        d->server->listen_after_bind();
    });
    while (!d->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->stopped.notify_all();
    d->server->stop();
    if (d->keptAlive)
        shutDownConnections(d->port, -1);   // idle ones would hold the server for seconds
    if (d->thread.joinable())
        d->thread.join();
}

QString FakeServer::testCaPath() { return QStringLiteral(MIRAVO_TEST_CERTS "/testca.crt"); }

int FakeServer::port() const { return d->port; }

QString FakeServer::baseUrl() const
{
    // An IPv6 address stands in brackets in an address.
    const QString host = d->host.contains(QLatin1Char(':')) ? QLatin1Char('[') + d->host + QLatin1Char(']') : d->host;
    return QStringLiteral("%1://%2:%3").arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"), host).arg(d->port);
}

QString FakeServer::url(const QString &path) const { return baseUrl() + path; }

void FakeServer::on(const QString &path, Handler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->handlers.insert(path, std::move(handler));
}

void FakeServer::on(const QString &path, const Reply &reply)
{
    if (reply.held) {
        // A new held reply waits for its own release, not for one given to an earlier route.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->released = false;
    }
    on(path, [reply](const RecordedRequest &) { return reply; });
}

void FakeServer::useAsBusinessServer() const
{
    kit::Config::setOverride(QStringLiteral("server/baseUrl"), baseUrl());
}

void FakeServer::releaseHeldReplies()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->released = true;
        ++d->releases;
    }
    d->stopped.notify_all();
}

void FakeServer::holdRepliesAgain()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->released = false;
}

QList<RecordedRequest> FakeServer::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->recorded;
}

QList<RecordedRequest> FakeServer::requests(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const auto &r : requests())
        if (r.path == path)
            out.append(r);
    return out;
}

RecordedRequest FakeServer::last(const QString &path) const
{
    const auto all = path.isEmpty() ? requests() : requests(path);
    return all.isEmpty() ? RecordedRequest() : all.last();
}

int FakeServer::count(const QString &path) const
{
    return path.isEmpty() ? requests().size() : requests(path).size();
}

void FakeServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->recorded.clear();
}

RefusingPort::RefusingPort()
{
    // No SO_REUSEADDR: no other socket can bind the port while this one holds it, and the system
    // never picks it for a server asking for any free port or as a client's own port.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (socket_ >= 0)
        ::close(socket_);
}

QString RefusingPort::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path;
}

} // namespace test
