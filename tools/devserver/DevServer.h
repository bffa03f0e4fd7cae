#pragma once
// The local business server: a stand-in of the company's server for running and clicking through
// the app on one machine. Each action lives in an actions_*.cpp file and registers itself with
// DEV_ACTION; this header is all that such a file needs.
#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

namespace dev {

inline const QString Prefix = QStringLiteral("/Corvella-Miravo/");

struct DemoAccount {
    QString loginName = QStringLiteral("demo");
    QString password = QStringLiteral("miravo123");
    int systemId = 1001;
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
// The phone-sized page that the server's HTML pages share: a heading, the body and a script.
QString htmlPage(const QString &title, const QString &body, const QString &script = {});

// The form part "image" stored (State::storeUpload), answered with its server path as imagePath.
Answer storeImagePart(const Call &call);
// The answer of an upload_file that the fail_upload switch chose to fail (see actions_submit.cpp).
std::optional<Answer> chosenUploadFailure(const Call &call);

// Shared state of the server.
class State {
public:
    static State &instance();
    DemoAccount demo;
    QString uploadDir;
    std::mutex mutex;
    // Session tokens handed out by login.
    QString issueToken(int systemId);
    bool validToken(const QString &token);
    void dropToken(const QString &token);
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
    QStringList tokens_;
    int uploads_ = 0;
};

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

// A further listener (the HTTPS one) that serves the same requests: started with the server's
// request handler once the HTTP port is bound (before the start-up notes are printed), stopped
// when the server stops.
using RequestHandler = std::function<void(const httplib::Request &, httplib::Response &)>;
void registerListener(std::function<void(const RequestHandler &, int httpPort)> start, std::function<void()> stop);
void startListeners(const RequestHandler &handler, int httpPort);
void stopListeners();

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
