#pragma once
// The local business server: a stand-in of the company's server for running and clicking through
// the app on one machine. Each action lives in an actions_*.cpp file and registers itself with
// DEV_ACTION; this header is all that such a file needs.
#include <httplib.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace dev {

inline const QString Prefix = QStringLiteral("/Corvella-Miravo/");

struct DemoAccount {
    QString loginName = QStringLiteral("demo");
    QString password = QStringLiteral("miravo123");
    int systemId = 1001;
    // A staff member without a bank card, with the same password.
    QString traineeLoginName = QStringLiteral("trainee");
    int traineeSystemId = 1014;
};

// What an action sees of a request.
struct Call {
    const httplib::Request &raw;
    QString action;      // the first path segment after the prefix
    QString pathValue;   // a value appended to the path (acc_status/<mobile>), or empty
    QString param(const QString &key) const;          // query, form field or text part
    QStringList params(const QString &key) const;
    bool has(const QString &key) const;
    const httplib::MultipartFormData *file(const QString &name) const;
    // Every query or form field and text part (the first value of each name).
    QJsonObject fields() const;
};

// A reply: the envelope, or any body.
struct Answer {
    int status = 200;
    QByteArray body;
    QString contentType = QStringLiteral("application/json;charset=UTF-8");
};

Answer envelope(int returnCode, const QJsonValue &result = QJsonValue(),
                const QString &errorInfo = {}, const QJsonValue &errorNo = QJsonValue(""));
inline Answer ok(const QJsonValue &result = QJsonValue()) { return envelope(0, result); }
Answer refusal(const QString &info, const QString &no = QStringLiteral("9999"));
Answer json(const QJsonObject &obj);
Answer page(const QString &html);   // text/html
// The last time of day `at` that has passed: today's, or yesterday's before that hour. Demo items
// dated from it are never in the future, whenever the server runs.
QDateTime lastPassed(QTime at);
// The phone-sized page that the server's HTML pages share: a heading, the body and a script.
QString htmlPage(const QString &title, const QString &body, const QString &script = {});

// The form part "image" stored (State::storeUpload), answered with its server path as imagePath.
Answer storeImagePart(const Call &call);
// The answer of an upload_file that the fail_upload switch chose to fail (see actions_submit.cpp).
std::optional<Answer> chosenUploadFailure(const Call &call);

// A staff member: the demo account, two members of the demo data, and those who signed up here
// (regist_user). One table that every staff action reads and writes (State::members).
struct Member {
    int systemId = 0;
    QString loginName;
    QString passwordHash;    // MD5 of the password, upper-case hexadecimal
    QString userName;
    QString phone;
    QString cardId;          // the identity number
    QString proxyId;         // the agency
    QString proxyAdminFlag;  // "0" a manager of the agency
    QString authStatus = QStringLiteral("1");
    QString dataStatus = QStringLiteral("2");
    QJsonObject bank;        // cardId, bankId, bankName, branchName, branchId
};

// Shared state of the server.
class State {
public:
    static State &instance();
    DemoAccount demo;
    QString uploadDir;
    std::mutex mutex;
    // Session tokens handed out by login, each a member's. A token starts with the channel code
    // of --set token_kind (three capital letters, "MRV" by default).
    QString issueToken(int systemId);
    bool validToken(const QString &token);
    void dropToken(const QString &token);
    // The member whose session the token is, or 0.
    int memberIdOfToken(const QString &token);

    // The first member that `match` accepts (the mutex is held while it runs: no State calls).
    std::optional<Member> findMember(const std::function<bool(const Member &)> &match);
    std::optional<Member> memberOfToken(const QString &token);
    // Why a member cannot be added: a taken login name (compared without case), mobile or
    // identity number; None when added (with the next free systemId).
    enum class Taken { None, Name, Phone, IdNumber };
    Taken addMember(Member member);
    // Changes the member with the systemId; false when there is none.
    bool changeMember(int systemId, const std::function<void(Member &)> &change);
    // Stores an uploaded file under a safe generated name; returns the server path, or an empty
    // one when it could not be written (the reason goes to the log).
    QString storeUpload(const httplib::MultipartFormData &file);
    // Whatever an action keeps between calls (JSON values by name).
    QJsonObject data;
    // data's text under key (set with --set key=value or /__control?set=), or fallback.
    QString text(const QString &key, const QString &fallback)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const QString value = data.value(key).toString();
        return value.isEmpty() ? fallback : value;
    }
private:
    State();
    void keepMembersAndSessions();
    std::map<QString, int> tokens_;
    std::vector<Member> members_;
    int uploads_ = 0;
};

// Whether the token is the smsToken of the last sign-up code sent to the mobile (actions_staff.cpp).
bool isSignUpToken(const QString &mobile, const QString &token);

// A member's auth_status, data_status or user_status as the switches leave it: --set KEY.LOGIN=N
// names the member with that login name, --set KEY=N the demo account; else the member's own
// (actions_certification.cpp).
QString statusOf(const Member &member, const QString &key);

// The agency that a referrer's mobile or an agency number names, or empty (actions_staff.cpp).
QString agencyOf(const QString &entry);

// Whether the session's member is a manager of their agency (proxyAdminFlag 0; the demo account
// unless --set proxy_admin_flag says otherwise; actions_session.cpp).
bool isManager(const QString &token);
// The member's proxyAdminFlag as login answers it.
QString proxyAdminFlagOf(const Member &member);

// The agency's name (actions_staff.cpp).
QString agencyName(const QString &proxyId);

// A member's figures of a month ("yyyyMM"), the same in the performance page, the rankings and
// the real-name information (actions_fieldtools.cpp): the month's entries (new merchants), the
// share of the ranked staff with fewer entries, and the transaction total in yuan.
struct Performance {
    int entries = 0;
    int beatenPercent = 0;
    qint64 amount = 0;
};
Performance performanceOf(int systemId, const QString &month);

// Called by enter_mch_material: keeps the application (a rejected one of the merchant list sent
// again, or a new one) and answers its merchant id (actions_portfolio.cpp).
QString storeApplication(const QJsonObject &record);

// The picture that the maker's web site serves at /img/<path> (path without "/img/"): a demo
// application's photo (upload/demo/<merchant>_<photo>.jpg) or an upload kept here
// (upload/<name>); empty when there is none or the path is not a plain one (a "." or ".."
// segment, an empty one, a name starting with "."). See actions_photos.cpp.
QByteArray sitePicture(const QString &path);
// The MIME type of a picture's bytes (PNG or JPEG).
QString pictureType(const QByteArray &bytes);

using ActionFn = std::function<Answer(const Call &)>;
// `authenticated`: the action answers errorNo 1006 without a valid access_token.
// Binds without SO_REUSEPORT (httplib's default): a listener on a busy port must fail, not share
// the port with another server and take part of its requests.
inline void ownPorts(httplib::Server &server)
{
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

void registerAction(const QString &name, ActionFn fn, bool authenticated = true);
// A page or file under a path of its own (outside the prefix), e.g. "/Miravo/ranking.html".
void registerPath(const QString &path, ActionFn fn);
// Every path that starts with prefix (e.g. "/img/"), when no exact path matches; the action's
// Call::pathValue holds the rest of the path (decoded).
void registerPathPrefix(const QString &prefix, ActionFn fn);
// A line printed when the server starts, after the demo account (the demo data to try by hand).
void addStartupNote(const QString &line);

// A further listener (the HTTPS one, the shop-photo site) on a port of its own: started with the
// server's request handler once the HTTP port is bound (before the start-up notes are printed),
// stopped when the server stops. `start` answers false when the listener cannot run (the reason
// printed): the server then does not start.
using RequestHandler = std::function<void(const httplib::Request &, httplib::Response &)>;
void registerListener(std::function<bool(const RequestHandler &, int httpPort)> start, std::function<void()> stop);
bool startListeners(const RequestHandler &handler, int httpPort);
void stopListeners();
// Runs a bound listener on a thread of its own. stop() ends it even when it comes before the
// thread listens (a stop that early would be lost: it is repeated until the listener has ended).
class ListenerThread {
public:
    void start(httplib::Server *server)
    {
        server_ = server;
        finished_ = false;
        thread_ = std::thread([this] {
            server_->listen_after_bind();
            finished_ = true;
        });
    }
    void stop()
    {
        if (!thread_.joinable())
            return;
        while (!finished_) {
            server_->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        thread_.join();
    }

private:
    httplib::Server *server_ = nullptr;
    std::atomic<bool> finished_{true};
    std::thread thread_;
};

// A listener's port: the value of the state key (set by its switch), the default when unset;
// -1 (with a message) when the value is no port. 0 takes any free port.
int listenerPort(const QString &key, int fallback, const char *switchName);
// Binds the listener to its port on 127.0.0.1 (any free one for 0): the port bound, or -1 with
// the reason printed (`what` names the listener).
int bindListener(httplib::Server &server, int port, const char *what, const char *switchName);

struct Registrar {
    Registrar(const QString &name, ActionFn fn, bool authenticated) { registerAction(name, std::move(fn), authenticated); }
};

} // namespace dev

#define DEV_CAT2(a, b) a##b
#define DEV_CAT(a, b) DEV_CAT2(a, b)
// DEV_ACTION("name", authenticated) { ...; return dev::ok(...); }
#define DEV_ACTION(name, auth)                                                          \
    static dev::Answer DEV_CAT(devAction_, __LINE__)(const dev::Call &call);            \
    static dev::Registrar DEV_CAT(devReg_, __LINE__)(QStringLiteral(name), DEV_CAT(devAction_, __LINE__), auth); \
    static dev::Answer DEV_CAT(devAction_, __LINE__)([[maybe_unused]] const dev::Call &call)
