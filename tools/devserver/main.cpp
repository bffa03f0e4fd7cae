// The local business server. Usage:
//   miravo-devserver [--port 8808] [--tls-port 8810] [--photo-port 8809] [--expire ACTION]...
//                    [--delay ACTION=MS]... [--refuse ACTION]... [--set KEY=VALUE]...
// Three listeners on ports of their own: the business server (--port), the HTTPS listener of the
// bulletins (--tls-port) and the company's shop-photo site (--photo-port); each is announced when
// it listens. Port 0 takes any free port (the lines printed name it). A busy port is refused: the
// server does not start.
// Without --state the server starts from the demo data and keeps uploads in a temporary folder that
// is removed when it stops (SIGINT, SIGTERM, SIGHUP). With --state DIR what it is told is kept in
// DIR (state.json and the uploads/ folder) and restored at its next start; --fresh drops what DIR
// holds first. One server at a time uses a state folder.
// While it runs, GET /__control?action=NAME&mode=expire|delay|refuse|normal[&ms=N] changes how an
// action answers, for trying failures by hand, and GET /__control?set=KEY&value=VALUE sets a value
// that actions read from State::data (e.g. check_client_version=force).
#include "DevServer.h"
#include "KeptState.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <QSaveFile>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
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
// An action's handler and whether serve must see a live access_token before calling it; true
// unless the registration says otherwise.
struct Entry {
    ActionFn fn;
    bool authenticated = true;
};
// A function-local static, so registrations made from other files' static initializers find the
// map already constructed whatever order those files initialize in.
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
// Tried in the map's sorted order and the first match wins, so of "/a" and "/ab" the shorter one
// takes "/abc", because it sorts first.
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
// mode is delay, expire or refuse; "normal" is never stored because /__control erases the entry
// instead. ms counts only for delay.
struct Override {
    QString mode;   // expire, delay, refuse
    int ms = 0;
};
// Filled by main before any server thread runs, later read and changed by serve under
// overrideMutex.
std::map<QString, Override> overrides;
std::mutex overrideMutex;

// Takes the byte length explicitly, so a std::string's whole content is decoded, not just up to
// the first NUL.
QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), int(s.size())); }

void send(httplib::Response &res, const Answer &a)
{
    res.status = a.status;
    res.set_content(a.body.toStdString(), a.contentType.toStdString());
}
} // namespace

// The first value, or a null QString when the key is absent; URL and form values come before
// multipart text parts, so they win.
QString Call::param(const QString &key) const
{
    const QStringList v = params(key);
    return v.isEmpty() ? QString() : v.first();
}

// Multipart parts with a file name are left out: only text fields count as parameters.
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

// True for a key sent with an empty value, which lets a caller tell a key that was sent from one
// that was filled in.
bool Call::has(const QString &key) const { return !params(key).isEmpty(); }

// One value per key, the first found: URL and form parameters before multipart text parts, later
// duplicates dropped.
QJsonObject Call::fields() const
{
    QJsonObject out;
    for (const auto &[key, value] : raw.params)
        if (!out.contains(fromStd(key)))
            out.insert(fromStd(key), fromStd(value));
    for (const auto &[key, file] : raw.files)
        if (file.filename.empty() && !out.contains(fromStd(key)))
            out.insert(fromStd(key), fromStd(file.content));
    return out;
}

// nullptr when the part is absent or is a text field without a file name.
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

// The four keys of every action answer; result is the payload and stays null on a refusal.
Answer envelope(int returnCode, const QJsonValue &result, const QString &errorInfo, const QJsonValue &errorNo)
{
    return json(QJsonObject{{QStringLiteral("returnCode"), returnCode},
                            {QStringLiteral("errorInfo"), errorInfo},
                            {QStringLiteral("errorNo"), errorNo},
                            {QStringLiteral("result"), result}});
}

// returnCode 1 with a null result; the client tells refusals apart by errorNo.
Answer refusal(const QString &info, const QString &no) { return envelope(1, QJsonValue(), info, no); }

// The most recent moment at that time of day: at 09:00 with the clock at 08:30 it is yesterday's
// 09:00, at 10:00 today's; exactly 09:00 counts as today.
QDateTime lastPassed(QTime at)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime today(now.date(), at);
    return today > now ? today.addDays(-1) : today;
}

Answer page(const QString &html)
{
    Answer a;
    a.body = html.toUtf8();
    a.contentType = QStringLiteral("text/html;charset=UTF-8");
    return a;
}

// A function-local static, constructed on first use and thread-safe since C++11.
State &State::instance()
{
    static State s;
    return s;
}

namespace {
// Upper-case hex, the form login compares the upper-cased systemPW against.
QString md5Upper(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}
} // namespace

State::State()
{
    Member own;
    own.systemId = demo.systemId;
    own.loginName = demo.loginName;
    own.passwordHash = md5Upper(demo.password);
    own.userName = QStringLiteral("演示员工");
    own.phone = QStringLiteral("13800138000");
    own.cardId = QStringLiteral("110101199003078515");
    own.proxyId = QStringLiteral("3001");
    own.proxyAdminFlag = QStringLiteral("0");
    own.authStatus = QStringLiteral("0");
    own.bank = QJsonObject{
        {QStringLiteral("id"), 501},
        {QStringLiteral("cardId"), QStringLiteral("6222020200112233445")},
        {QStringLiteral("bankId"), QStringLiteral("ICBC")},
        {QStringLiteral("bankName"), QStringLiteral("中国工商银行")},
        {QStringLiteral("branchName"), QStringLiteral("中国工商银行北京西单支行")},
        {QStringLiteral("branchId"), QStringLiteral("102100000458")},
    };
    // The demo account is pushed first, so findMember meets it before any member with the same
    // login name.
    members_.push_back(own);
    // A staff member of the demo agency with the demo password and no bank card yet, whose account
    // lets the information page add one (auth_status 3); --set auth_status.trainee=2 sends it back
    // to certification.
    Member trainee;
    trainee.systemId = demo.traineeSystemId;
    trainee.loginName = demo.traineeLoginName;
    trainee.passwordHash = md5Upper(demo.password);
    trainee.userName = QStringLiteral("见习员工");
    trainee.phone = QStringLiteral("13800138030");
    trainee.cardId = QStringLiteral("110101199505051232");
    trainee.proxyId = QStringLiteral("3001");
    trainee.proxyAdminFlag = QStringLiteral("1");
    trainee.authStatus = QStringLiteral("3");
    members_.push_back(trainee);
    // Members of the demo data whose passwords nobody here knows: their names, mobiles and
    // identity numbers are taken.
    const struct { int id; const char *name; const char *userName; const char *phone; const char *cardId; } others[] = {
        {1000, "admin", "管理员", "13800138010", "110101197001010016"},
        {1013, "zhangsan", "张三", "13800138020", "110101198001010010"},
    };
    for (const auto &o : others) {
        Member m;
        m.systemId = o.id;
        m.loginName = QString::fromLatin1(o.name);
        // A fresh random UUID each start, so nobody knows these passwords, unless kept state
        // restores a saved hash over it.
        m.passwordHash = md5Upper(QUuid::createUuid().toString());
        m.userName = QString::fromUtf8(o.userName);
        m.phone = QString::fromLatin1(o.phone);
        m.cardId = QString::fromLatin1(o.cardId);
        m.proxyId = QStringLiteral("3001");
        m.proxyAdminFlag = QStringLiteral("1");
        m.authStatus = QStringLiteral("0");
        members_.push_back(m);
    }
    // Registered after the seeding, because restoring a kept member replaces the seeded member
    // with its systemId.
    keepMembersAndSessions();
}

namespace {
QJsonObject memberToJson(const Member &m)
{
    // The field names memberFromJson reads back.
    return {{QStringLiteral("systemId"), m.systemId}, {QStringLiteral("loginName"), m.loginName},
            {QStringLiteral("passwordHash"), m.passwordHash}, {QStringLiteral("userName"), m.userName},
            {QStringLiteral("phone"), m.phone}, {QStringLiteral("cardId"), m.cardId},
            {QStringLiteral("proxyId"), m.proxyId}, {QStringLiteral("proxyAdminFlag"), m.proxyAdminFlag},
            {QStringLiteral("authStatus"), m.authStatus}, {QStringLiteral("dataStatus"), m.dataStatus},
            {QStringLiteral("bank"), m.bank}};
}

// A member as the state file keeps it, or none without its systemId and loginName. A field that
// holds another kind of value than the member keeps there is taken at its default and named in
// `unread`: the state written again would not hold it.
std::optional<Member> memberFromJson(const QJsonValue &value, QStringList &unread)
{
    const QJsonObject o = value.toObject();
    Member m;
    m.systemId = o.value(QLatin1String("systemId")).toInt();
    m.loginName = o.value(QLatin1String("loginName")).toString();
    // toInt gives 0 for a missing or non-number systemId, so the one check refuses both.
    if (m.systemId <= 0 || m.loginName.isEmpty())
        return std::nullopt;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const bool object = it.key() == QLatin1String("bank");
        const bool known = object || it.key() == QLatin1String("passwordHash") || it.key() == QLatin1String("userName")
            || it.key() == QLatin1String("phone") || it.key() == QLatin1String("cardId") || it.key() == QLatin1String("proxyId")
            || it.key() == QLatin1String("proxyAdminFlag") || it.key() == QLatin1String("authStatus")
            || it.key() == QLatin1String("dataStatus");
        // Only known fields of the wrong JSON kind are named; unknown keys are ignored without a
        // word.
        if (known && !(object ? it.value().isObject() : it.value().isString()))
            unread << it.key();
    }
    m.passwordHash = o.value(QLatin1String("passwordHash")).toString();
    m.userName = o.value(QLatin1String("userName")).toString();
    m.phone = o.value(QLatin1String("phone")).toString();
    m.cardId = o.value(QLatin1String("cardId")).toString();
    m.proxyId = o.value(QLatin1String("proxyId")).toString();
    // A missing or non-string proxyAdminFlag, authStatus or dataStatus falls back to these
    // defaults.
    m.proxyAdminFlag = o.value(QLatin1String("proxyAdminFlag")).toString(QStringLiteral("1"));
    m.authStatus = o.value(QLatin1String("authStatus")).toString(QStringLiteral("1"));
    m.dataStatus = o.value(QLatin1String("dataStatus")).toString(QStringLiteral("2"));
    m.bank = o.value(QLatin1String("bank")).toObject();
    return m;
}
} // namespace

void State::keepMembersAndSessions()
{
    registerKept(QStringLiteral("members"),
                 [this] {
                     QJsonArray list;
                     for (const Member &m : members_)
                         list.append(memberToJson(m));
                     return QJsonValue(list);
                 },
                 [this](const QJsonValue &value, QStringList &dropped) {
                     // Returning false refuses the whole value when it is not an array.
                     if (!value.isArray())
                         return false;
                     // A kept member replaces the demo data's member with its systemId; an entry
                     // that is no member is dropped and named.
                     const QJsonArray list = value.toArray();
                     // Holds the ids met in the file, not the seeded ones: a file entry may
                     // replace a seeded member, but only the first file entry per id is taken.
                     QSet<int> taken;
                     for (qsizetype i = 0; i < list.size(); ++i) {
                         QStringList unread;
                         const std::optional<Member> kept = memberFromJson(list.at(i), unread);
                         if (!kept) {
                             dropped << QStringLiteral("[%1] (no systemId above 0 or no loginName)").arg(i);
                             continue;
                         }
                         // The first of two entries under one systemId is the member: the second
                         // would replace it unseen.
                         if (taken.contains(kept->systemId)) {
                             dropped << QStringLiteral("[%1] (a second member with systemId %2)").arg(i).arg(kept->systemId);
                             continue;
                         }
                         taken.insert(kept->systemId);
                         if (!unread.isEmpty())
                             dropped << QStringLiteral("[%1] kept without its %2 (not of the kind kept there)")
                                            .arg(i).arg(unread.join(QStringLiteral(", ")));
                         // Replaces the seeded member in place, keeping its position in the list,
                         // or appends a member the demo data lacks.
                         auto same = std::find_if(members_.begin(), members_.end(),
                                                  [&](const Member &m) { return m.systemId == kept->systemId; });
                         if (same != members_.end())
                             *same = *kept;
                         else
                             members_.push_back(*kept);
                     }
                     return true;
                 });
    // Sessions too, so that an app left running goes on after the server restarted.
    registerKept(QStringLiteral("sessions"),
                 [this] {
                     QJsonObject sessions;
                     // Saved as token to systemId, the same map validToken and memberIdOfToken
                     // read.
                     for (const auto &[token, systemId] : tokens_)
                         sessions.insert(token, systemId);
                     return QJsonValue(sessions);
                 },
                 [this](const QJsonValue &value, QStringList &dropped) {
                     if (!value.isObject())
                         return false;
                     const QJsonObject sessions = value.toObject();
                     int place = 0;
                     for (auto it = sessions.begin(); it != sessions.end(); ++it, ++place) {
                         // toInt gives 0 for a non-number, so such a session is dropped along with
                         // one whose id is 0 or below.
                         if (it.value().toInt() > 0)
                             tokens_[it.key()] = it.value().toInt();
                         else   // named by its place, not by its token
                             dropped << QStringLiteral("[%1] (its systemId is not a number above 0)").arg(place);
                     }
                     return true;
                 });
}

QString State::issueToken(int systemId)
{
    // The lock covers the read of data as well, since /__control writes token_kind under the same
    // mutex.
    std::lock_guard<std::mutex> lock(mutex);
    // The first three characters are the channel code the app reads.
    // A code set while the server runs (/__control) that is not three capital letters counts as unset.
    static const QRegularExpression channel(QStringLiteral("^[A-Z]{3}$"));
    QString kind = data.value(QStringLiteral("token_kind")).toString();
    if (!channel.match(kind).hasMatch())
        kind = QStringLiteral("MRV");
    // Channel code, systemId, then 24 of the 32 hex digits of a fresh UUID: token_kind DPT and
    // member 1013 give "DPT1013" followed by 24 hex digits.
    const QString token = QStringLiteral("%1%2%3").arg(kind).arg(systemId).arg(
        QUuid::createUuid().toString(QUuid::Id128).left(24));
    tokens_[token] = systemId;
    return token;
}

bool State::validToken(const QString &token)
{
    std::lock_guard<std::mutex> lock(mutex);
    // An empty token is never valid, even if one were stored.
    return !token.isEmpty() && tokens_.count(token) > 0;
}

void State::dropToken(const QString &token)
{
    std::lock_guard<std::mutex> lock(mutex);
    tokens_.erase(token);
}

int State::memberIdOfToken(const QString &token)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = tokens_.find(token);
    // 0 means no session; every stored session's systemId is above 0, so 0 cannot stand for a
    // member.
    return it == tokens_.end() ? 0 : it->second;
}

std::optional<Member> State::findMember(const std::function<bool(const Member &)> &match)
{
    // match runs while the mutex is held, so it must not call another State method that takes the
    // same lock: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex);
    for (const Member &m : members_)
        if (match(m))
            return m;
    return std::nullopt;
}

std::optional<Member> State::memberOfToken(const QString &token)
{
    const int id = memberIdOfToken(token);
    if (id == 0)
        return std::nullopt;
    // Two separate locks, the token's then the member's, never held together.
    return findMember([id](const Member &m) { return m.systemId == id; });
}

State::Taken State::addMember(Member member)
{
    std::lock_guard<std::mutex> lock(mutex);
    int next = 2001;
    // Each member is checked for name (any case), then phone (exact), then identity number (any
    // case); the first clash found decides the answer.
    for (const Member &m : members_) {
        if (m.loginName.compare(member.loginName, Qt::CaseInsensitive) == 0)
            return Taken::Name;
        if (m.phone == member.phone)
            return Taken::Phone;
        if (m.cardId.compare(member.cardId, Qt::CaseInsensitive) == 0)
            return Taken::IdNumber;
        // The new id is one above the highest in use but at least 2001: with members 1000 and 1013
        // only it is 2001, with a member 2005 it is 2006.
        next = std::max(next, m.systemId + 1);
    }
    member.systemId = next;
    members_.push_back(member);
    return Taken::None;
}

bool State::changeMember(int systemId, const std::function<void(Member &)> &change)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (Member &m : members_) {
        if (m.systemId == systemId) {
            // change runs under the lock, with the same rule as findMember's match.
            change(m);
            return true;
        }
    }
    return false;
}

QString State::storeUpload(const httplib::MultipartFormData &file)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The client's file name never becomes a path here: only its extension is kept, if plain.
    QString ext = QFileInfo(fromStd(file.filename)).suffix().toLower();
    if (ext.isEmpty() || ext.size() > 5 || !ext.contains(QRegularExpression(QStringLiteral("^[a-z0-9]+$"))))
        ext = QStringLiteral("bin");
    // Milliseconds and a counter incremented under the lock, e.g. "<ms>_3.jpg", so two uploads in
    // one millisecond still get different names.
    const QString name = QStringLiteral("%1_%2.%3").arg(QDateTime::currentMSecsSinceEpoch()).arg(++uploads_).arg(ext);
    // Written whole or not at all: a stored path never names a partial file.
    QSaveFile out(QDir(uploadDir).filePath(name));
    const qint64 size = qint64(file.content.size());
    if (!out.open(QIODevice::WriteOnly) || out.write(file.content.data(), size) != size || !out.commit()) {
        std::fprintf(stderr, "upload not stored: %s\n", qPrintable(out.errorString()));
        // An empty path tells the caller the file was not stored.
        return {};
    }
    return QStringLiteral("/upload/%1").arg(name);
}

void registerAction(const QString &name, ActionFn fn, bool authenticated)
{
    // A second registration under one name replaces the first.
    actions()[name] = Entry{std::move(fn), authenticated};
}

void registerPath(const QString &path, ActionFn fn) { paths()[path] = std::move(fn); }

void registerPathPrefix(const QString &prefix, ActionFn fn) { pathPrefixes()[prefix] = std::move(fn); }

void addStartupNote(const QString &line) { startupNotes().append(line); }

namespace {
struct Listener {
    // start is given the request handler and the business server's bound port, and reports whether
    // it listens.
    std::function<bool(const RequestHandler &, int)> start;
    std::function<void()> stop;
};
std::vector<Listener> &listeners()
{
    static std::vector<Listener> l;
    return l;
}
} // namespace

void registerListener(std::function<bool(const RequestHandler &, int)> start, std::function<void()> stop)
{
    listeners().push_back({std::move(start), std::move(stop)});
}

bool startListeners(const RequestHandler &handler, int httpPort)
{
    // Stops at the first listener that fails; main then calls stop on every registered listener.
    for (const auto &l : listeners())
        if (!l.start(handler, httpPort))
            return false;
    return true;
}

int listenerPort(const QString &key, int fallback, const char *switchName)
{
    const QString text = State::instance().text(key, QString::number(fallback));
    bool ok = false;
    const int port = text.toInt(&ok);
    // e.g. --set tls_port=abc or 70000 prints this message and gives -1, which the caller takes as
    // a failure.
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "miravo-devserver: %s takes a number from 0 to 65535, not \"%s\"\n", switchName, qPrintable(text));
        return -1;
    }
    return port;
}

int bindListener(httplib::Server &server, int port, const char *what, const char *switchName)
{
    ownPorts(server);
    if (port == 0) {
        // Port 0 asks for any free port; the port chosen comes back so the printed lines name it.
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            std::fprintf(stderr, "miravo-devserver: the %s cannot listen on 127.0.0.1\n", what);
        return port > 0 ? port : -1;
    }
    if (server.bind_to_port("127.0.0.1", port))
        return port;
    // errno is read at once, before fprintf can change it.
    const int why = errno;
    if (why == EADDRINUSE)
        std::fprintf(stderr, "miravo-devserver: port %d on 127.0.0.1 is in use (is another devserver running?); "
                             "stop it, or choose another port for the %s with %s N\n", port, what, switchName);
    else
        std::fprintf(stderr, "miravo-devserver: the %s cannot listen on 127.0.0.1:%d: %s\n", what, port, std::strerror(why));
    return -1;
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
    QString stateDir;
    bool fresh = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Empty at the end of the list: a trailing --port then fails toInt and exits with 2.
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
        else if (a == QLatin1String("--state") && i + 1 < args.size()) {
            stateDir = next;   // the last one given counts
            ++i;
        }
        else if (a == QLatin1String("--fresh"))
            fresh = true;
        else if (a == QLatin1String("--tls-port") || a == QLatin1String("--photo-port")) {
            // The same values as --set tls_port=N and --set img_port=N.
            State::instance().data.insert(a == QLatin1String("--tls-port") ? QStringLiteral("tls_port") : QStringLiteral("img_port"), next);
            ++i;
        }
        else if (a == QLatin1String("--expire")) { overrides[next] = {QStringLiteral("expire"), 0}; ++i; }
        else if (a == QLatin1String("--refuse")) { overrides[next] = {QStringLiteral("refuse"), 0}; ++i; }
        else if (a == QLatin1String("--set")) {
            // The key is what comes before the first '=', the value everything after it: "--set
            // a=b=c" gives key a and value "b=c"; without '=' the value is empty.
            const QString key = next.section(QLatin1Char('='), 0, 0);
            State::instance().data.insert(key, next.section(QLatin1Char('='), 1));
            ++i;
        } else if (a == QLatin1String("--delay")) {
            // "login=1500" delays login by 1500 ms; a missing or non-number ms gives 0, which
            // serve treats as no wait.
            const QStringList kv = next.split(QLatin1Char('='));
            overrides[kv.value(0)] = {QStringLiteral("delay"), kv.value(1).toInt()};
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--tls-port N] [--photo-port N] [--state DIR [--fresh]] [--expire ACTION] [--refuse ACTION] "
                                 "[--delay ACTION=MS] [--set KEY=VALUE]\n", argv[0]);
            return 2;
        }
    }
    static const QRegularExpression channel(QStringLiteral("^[A-Z]{3}$"));
    // A bad token_kind on the command line stops the start; one set later through /__control is
    // only ignored by issueToken.
    if (const QString kind = State::instance().text(QStringLiteral("token_kind"), QStringLiteral("MRV")); !channel.match(kind).hasMatch()) {
        std::fprintf(stderr, "miravo-devserver: token_kind takes three capital letters (MRV, DPT, ...), not \"%s\"\n", qPrintable(kind));
        return 2;
    }

    // Stop cleanly on a signal, so that the upload folder below is removed (or the kept state is
    // left whole): the signals are
    // taken by one thread (the server's threads inherit the mask set here).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, sig);
    // Blocked before any thread exists, so every thread inherits the mask and only the stopper's
    // sigwait receives these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Static so the handler lambda below can use it without capturing it.
    static KeptState kept;
    // QTemporaryDir removes its folder when destroyed, which happens as main returns.
    std::optional<QTemporaryDir> uploads;
    if (!stateDir.isEmpty()) {
        if (!kept.open(stateDir, fresh))
            return 1;
        State::instance().uploadDir = kept.uploadDir();
    } else {
        uploads.emplace(QDir::tempPath() + QStringLiteral("/miravo-devserver-XXXXXX"));
        if (!uploads->isValid()) {
            std::fprintf(stderr, "miravo-devserver: cannot make an upload folder in %s: %s\n",
                         qPrintable(QDir::tempPath()), qPrintable(uploads->errorString()));
            return 1;
        }
        State::instance().uploadDir = uploads->path();
    }

    httplib::Server server;
    auto serve = [](const httplib::Request &req, httplib::Response &res) {
        const QString path = fromStd(req.path);
        std::fprintf(stderr, "%s %s %s\n", QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8().constData(),
                     req.method.c_str(), req.path.c_str());

        // A request carrying set counts only as a set, even with an action parameter.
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
            // Any mode other than normal is stored as given; an unknown one matches none of delay,
            // expire or refuse, so the action answers as usual.
            if (mode == QLatin1String("normal"))
                overrides.erase(action);
            else
                overrides[action] = {mode, fromStd(req.get_param_value("ms")).toInt()};
            send(res, ok(QStringLiteral("%1 -> %2").arg(action, mode)));
            return;
        }
        // Exact paths, then prefixes, are served before overrides and the access_token check, so
        // neither applies to them.
        if (auto it = paths().find(path); it != paths().end()) {
            const Call call{req, path, {}};
            send(res, it->second(call));
            return;
        }
        for (const auto &[prefix, fn] : pathPrefixes()) {
            if (path.startsWith(prefix)) {
                // For a prefix route the call's action is the prefix and its value the rest of the
                // path.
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
        // send_changePWD_verify_code/13800138000 gives action send_changePWD_verify_code and value
        // 13800138000.
        QString action = rest.section(QLatin1Char('/'), 0, 0);
        QString value = rest.section(QLatin1Char('/'), 1);
        auto it = actions().find(action);
        if (it == actions().end()) {
            // Actions with a dotted name may also carry a path of their own ("modMch/uploadFile.htm").
            it = actions().find(rest);
            // Only when the first segment is no action is the whole rest tried as a name, e.g.
            // "modMch/uploadFile.htm", with no value.
            if (it != actions().end()) { action = rest; value.clear(); }
        }
        if (it == actions().end()) {
            send(res, refusal(QStringLiteral("未知的接口 %1").arg(rest), QStringLiteral("404")));
            return;
        }
        Override ov;
        {
            // The override is copied and the lock released before any sleep, so a delayed action
            // does not hold up the others.
            std::lock_guard<std::mutex> lock(overrideMutex);
            if (auto o = overrides.find(action); o != overrides.end())
                ov = o->second;
        }
        // A delay then goes on to answer normally; expire and refuse answer without calling the
        // action.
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
        // Checked after the overrides, so expire and refuse answer even a request without a token.
        if (it->second.authenticated && !State::instance().validToken(call.param(QStringLiteral("access_token")))) {
            send(res, envelope(1, QJsonValue(), QStringLiteral("登录超时,请重新登录"), QStringLiteral("1006")));
            return;
        }
        send(res, it->second.fn(call));
    };
    // What a request changed is kept before its answer goes out.
    RequestHandler handler = [serve](const httplib::Request &req, httplib::Response &res) {
        serve(req, res);
        // Saved after every request, including refusals and 404s.
        kept.save();
    };
    server.Get(".*", handler);
    // One handler for every GET and POST path; serve does its own routing.
    server.Post(".*", handler);

    // The business server is bound first so the listeners are given its actual port when --port 0
    // was asked.
    port = bindListener(server, port, "business server", "--port");
    if (port <= 0)
        return 1;
    if (!startListeners(handler, port)) {
        // Stops every listener, including any started before the one that failed.
        stopListeners();
        return 1;
    }

    const DemoAccount &demo = State::instance().demo;
    std::printf("miravo-devserver on http://127.0.0.1:%d%s\n", port, qPrintable(Prefix));
    std::printf("demo staff account: login name \"%s\", password \"%s\"; certified (--set auth_status=1: waiting for its audit)\n", qPrintable(demo.loginName), qPrintable(demo.password));
    std::printf("demo staff member without a bank card: login name \"%s\", the same password (auth_status 3: the information page adds a card)\n", qPrintable(demo.traineeLoginName));
    for (const QString &note : startupNotes())
        std::printf("%s\n", qPrintable(note));
    if (kept.isOpen())
        std::printf("uploads kept in %s with the server's state %s\n", qPrintable(kept.uploadDir()), qPrintable(kept.stateFile()));
    else
        std::printf("uploads kept in %s until the server stops\n", qPrintable(uploads->path()));
    // Flushed so the lines reach a pipe at once, not when the buffer fills.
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
    // Wakes the stopper's sigwait when the server ended without a signal; the signal stays
    // blocked, so it is only received there.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    // The other listeners stop only after the business server has stopped.
    stopListeners();
    return 0;
}
