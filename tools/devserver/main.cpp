// The local business server. Usage:
//   miravo-devserver [--port 8808] [--expire ACTION]... [--delay ACTION=MS]... [--refuse ACTION]...
//                    [--set KEY=VALUE]...
// Port 0 takes any free port (the first line printed names it). A busy port is refused. Uploads
// are kept in a temporary folder that is removed when the server stops (SIGINT, SIGTERM, SIGHUP).
// While it runs, GET /__control?action=NAME&mode=expire|delay|refuse|normal[&ms=N] changes how an
// action answers, for trying failures by hand, and GET /__control?set=KEY&value=VALUE sets a value
// that actions read from State::data (e.g. check_client_version=force).
#include "DevServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <QSaveFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/socket.h>

namespace dev {
namespace {
struct Entry {
    ActionFn fn;
    bool authenticated = true;
};
std::map<QString, Entry> &actions()
{
    static std::map<QString, Entry> a;
    return a;
}
std::map<QString, ActionFn> &paths()
{
    static std::map<QString, ActionFn> p;
    return p;
}
std::map<QString, ActionFn> &pathPrefixes()
{
    static std::map<QString, ActionFn> p;
    return p;
}
QStringList &startupNotes()
{
    static QStringList notes;
    return notes;
}
struct Override {
    QString mode;   // expire, delay, refuse
    int ms = 0;
};
std::map<QString, Override> overrides;
std::mutex overrideMutex;

QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), int(s.size())); }

void send(httplib::Response &res, const Answer &a)
{
    res.status = a.status;
    res.set_content(a.body.toStdString(), a.contentType.toStdString());
}
} // namespace

QString Call::param(const QString &key) const
{
    const QStringList v = params(key);
    return v.isEmpty() ? QString() : v.first();
}

QStringList Call::params(const QString &key) const
{
    QStringList out;
    const std::string k = key.toStdString();
    auto range = raw.params.equal_range(k);
    for (auto it = range.first; it != range.second; ++it)
        out << fromStd(it->second);
    for (const auto &f : raw.files)
        if (f.first == k && f.second.filename.empty())
            out << fromStd(f.second.content);
    return out;
}

bool Call::has(const QString &key) const { return !params(key).isEmpty(); }

const httplib::MultipartFormData *Call::file(const QString &name) const
{
    auto it = raw.files.find(name.toStdString());
    if (it == raw.files.end() || it->second.filename.empty())
        return nullptr;
    return &it->second;
}

Answer json(const QJsonObject &obj)
{
    Answer a;
    a.body = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    return a;
}

Answer envelope(int returnCode, const QJsonValue &result, const QString &errorInfo, const QJsonValue &errorNo)
{
    return json(QJsonObject{{QStringLiteral("returnCode"), returnCode},
                            {QStringLiteral("errorInfo"), errorInfo},
                            {QStringLiteral("errorNo"), errorNo},
                            {QStringLiteral("result"), result}});
}

Answer refusal(const QString &info, const QString &no) { return envelope(1, QJsonValue(), info, no); }

Answer page(const QString &html)
{
    Answer a;
    a.body = html.toUtf8();
    a.contentType = QStringLiteral("text/html;charset=UTF-8");
    return a;
}

State &State::instance()
{
    static State s;
    return s;
}

QString State::issueToken(int systemId)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The first three characters are the channel code the app reads.
    const QString token = QStringLiteral("MRV%1%2").arg(systemId).arg(
        QUuid::createUuid().toString(QUuid::Id128).left(24));
    tokens_ << token;
    return token;
}

bool State::validToken(const QString &token)
{
    std::lock_guard<std::mutex> lock(mutex);
    return !token.isEmpty() && tokens_.contains(token);
}

void State::dropToken(const QString &token)
{
    std::lock_guard<std::mutex> lock(mutex);
    tokens_.removeAll(token);
}

QString State::storeUpload(const httplib::MultipartFormData &file)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The client's file name never becomes a path here: only its extension is kept, if plain.
    QString ext = QFileInfo(fromStd(file.filename)).suffix().toLower();
    if (ext.isEmpty() || ext.size() > 5 || !ext.contains(QRegularExpression(QStringLiteral("^[a-z0-9]+$"))))
        ext = QStringLiteral("bin");
    const QString name = QStringLiteral("%1_%2.%3").arg(QDateTime::currentMSecsSinceEpoch()).arg(++uploads_).arg(ext);
    // Written whole or not at all: a stored path never names a partial file.
    QSaveFile out(QDir(uploadDir).filePath(name));
    const qint64 size = qint64(file.content.size());
    if (!out.open(QIODevice::WriteOnly) || out.write(file.content.data(), size) != size || !out.commit()) {
        std::fprintf(stderr, "upload not stored: %s\n", qPrintable(out.errorString()));
        return {};
    }
    return QStringLiteral("/upload/%1").arg(name);
}

void registerAction(const QString &name, ActionFn fn, bool authenticated)
{
    actions()[name] = Entry{std::move(fn), authenticated};
}

void registerPath(const QString &path, ActionFn fn) { paths()[path] = std::move(fn); }

void registerPathPrefix(const QString &prefix, ActionFn fn) { pathPrefixes()[prefix] = std::move(fn); }

void addStartupNote(const QString &line) { startupNotes().append(line); }

namespace {
struct Listener {
    std::function<void(const RequestHandler &, int)> start;
    std::function<void()> stop;
};
std::vector<Listener> &listeners()
{
    static std::vector<Listener> l;
    return l;
}
} // namespace

void registerListener(std::function<void(const RequestHandler &, int)> start, std::function<void()> stop)
{
    listeners().push_back({std::move(start), std::move(stop)});
}

void startListeners(const RequestHandler &handler, int httpPort)
{
    for (const auto &l : listeners())
        l.start(handler, httpPort);
}

void stopListeners()
{
    for (const auto &l : listeners())
        l.stop();
}

} // namespace dev

using namespace dev;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int port = 8808;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--port")) {
            bool ok = false;
            port = next.toInt(&ok);
            if (!ok || port < 0 || port > 65535) {
                std::fprintf(stderr, "miravo-devserver: --port takes a number from 0 to 65535\n");
                return 2;
            }
            ++i;
        }
        else if (a == QLatin1String("--expire")) { overrides[next] = {QStringLiteral("expire"), 0}; ++i; }
        else if (a == QLatin1String("--refuse")) { overrides[next] = {QStringLiteral("refuse"), 0}; ++i; }
        else if (a == QLatin1String("--set")) {
            const QString key = next.section(QLatin1Char('='), 0, 0);
            State::instance().data.insert(key, next.section(QLatin1Char('='), 1));
            ++i;
        } else if (a == QLatin1String("--delay")) {
            const QStringList kv = next.split(QLatin1Char('='));
            overrides[kv.value(0)] = {QStringLiteral("delay"), kv.value(1).toInt()};
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--expire ACTION] [--refuse ACTION] [--delay ACTION=MS] [--set KEY=VALUE]\n", argv[0]);
            return 2;
        }
    }

    // Stop cleanly on a signal, so that the upload folder below is removed: the signals are
    // taken by one thread (the server's threads inherit the mask set here).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, sig);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QTemporaryDir uploads(QDir::tempPath() + QStringLiteral("/miravo-devserver-XXXXXX"));
    if (!uploads.isValid()) {
        std::fprintf(stderr, "miravo-devserver: cannot make an upload folder in %s: %s\n",
                     qPrintable(QDir::tempPath()), qPrintable(uploads.errorString()));
        return 1;
    }
    State::instance().uploadDir = uploads.path();

    httplib::Server server;
    auto handler = [](const httplib::Request &req, httplib::Response &res) {
        const QString path = fromStd(req.path);
        std::fprintf(stderr, "%s %s %s\n", QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8().constData(),
                     req.method.c_str(), req.path.c_str());

        if (path == QLatin1String("/__control") && req.has_param("set")) {
            const QString key = fromStd(req.get_param_value("set"));
            const QString value = fromStd(req.get_param_value("value"));
            {
                std::lock_guard<std::mutex> lock(State::instance().mutex);
                State::instance().data.insert(key, value);
            }
            send(res, ok(QStringLiteral("%1 = %2").arg(key, value)));
            return;
        }
        if (path == QLatin1String("/__control")) {
            std::lock_guard<std::mutex> lock(overrideMutex);
            const QString action = fromStd(req.get_param_value("action"));
            const QString mode = fromStd(req.get_param_value("mode"));
            if (mode == QLatin1String("normal"))
                overrides.erase(action);
            else
                overrides[action] = {mode, fromStd(req.get_param_value("ms")).toInt()};
            send(res, ok(QStringLiteral("%1 -> %2").arg(action, mode)));
            return;
        }
        if (auto it = paths().find(path); it != paths().end()) {
            const Call call{req, path, {}};
            send(res, it->second(call));
            return;
        }
        for (const auto &[prefix, fn] : pathPrefixes()) {
            if (path.startsWith(prefix)) {
                const Call call{req, prefix, path.mid(prefix.size())};
                send(res, fn(call));
                return;
            }
        }
        if (!path.startsWith(Prefix)) {
            send(res, Answer{404, "not found", QStringLiteral("text/plain")});
            return;
        }
        const QString rest = path.mid(Prefix.size());
        QString action = rest.section(QLatin1Char('/'), 0, 0);
        QString value = rest.section(QLatin1Char('/'), 1);
        auto it = actions().find(action);
        if (it == actions().end()) {
            // Actions with a dotted name may also carry a path of their own ("modMch/uploadFile.htm").
            it = actions().find(rest);
            if (it != actions().end()) { action = rest; value.clear(); }
        }
        if (it == actions().end()) {
            send(res, refusal(QStringLiteral("未知的接口 %1").arg(rest), QStringLiteral("404")));
            return;
        }
        Override ov;
        {
            std::lock_guard<std::mutex> lock(overrideMutex);
            if (auto o = overrides.find(action); o != overrides.end())
                ov = o->second;
        }
        if (ov.mode == QLatin1String("delay") && ov.ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ov.ms));
        if (ov.mode == QLatin1String("expire")) {
            send(res, envelope(1, QJsonValue(), QStringLiteral("登录超时,请重新登录"), QStringLiteral("1006")));
            return;
        }
        if (ov.mode == QLatin1String("refuse")) {
            send(res, refusal(QStringLiteral("服务器拒绝了请求(调试)"), QStringLiteral("9001")));
            return;
        }
        const Call call{req, action, value};
        if (it->second.authenticated && !State::instance().validToken(call.param(QStringLiteral("access_token")))) {
            send(res, envelope(1, QJsonValue(), QStringLiteral("登录超时,请重新登录"), QStringLiteral("1006")));
            return;
        }
        send(res, it->second.fn(call));
    };
    server.Get(".*", handler);
    server.Post(".*", handler);

    dev::ownPorts(server);
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        const int why = errno;
        if (why == EADDRINUSE)
            std::fprintf(stderr, "miravo-devserver: port %d on 127.0.0.1 is in use (is another devserver running?); "
                                 "stop it, or choose another port with --port N\n", port);
        else
            std::fprintf(stderr, "miravo-devserver: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(why));
        return 1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "miravo-devserver: cannot listen on 127.0.0.1\n");
        return 1;
    }

    startListeners(handler, port);

    const DemoAccount &demo = State::instance().demo;
    std::printf("miravo-devserver on http://127.0.0.1:%d%s\n", port, qPrintable(Prefix));
    std::printf("demo staff account: login name \"%s\", password \"%s\"; certified (--set auth_status=1: waiting for its audit)\n", qPrintable(demo.loginName), qPrintable(demo.password));
    for (const QString &note : startupNotes())
        std::printf("%s\n", qPrintable(note));
    std::printf("uploads kept in %s until the server stops\n", qPrintable(uploads.path()));
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        // A signal may come before the server runs: stop until it has ended.
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    server.listen_after_bind();
    finished = true;
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    stopListeners();
    return 0;
}
