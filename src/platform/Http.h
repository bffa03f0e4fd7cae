#pragma once
// The HTTP client: form requests (URL-encoded, or multipart once a file is added) with a
// process-wide cookie store and User-Agent, per-request inactivity time-outs and callbacks on the
// main thread. Reads (GETs) run on the shared network manager of the main thread, which may send one
// again over a new connection when a kept-alive one was closed under it. Every other method, and a
// GET marked with setSendOnce (one that changes the server), goes out at most once: over a
// connection of its own (HttpExchange), and a connection lost after the request was sent is a
// connection failure, as the server may have acted on it. Both roads take the same proxy (the
// environment's; loopback goes direct). A redirect of a request sent once: 307 and 308 send it on
// to the new place as it was (not from https to http); 301 and 302 are a failure (continuing with
// a GET would read another page's reply as its answer); 303 says the server acted on it and sends
// the outcome elsewhere, so it is a failure whose outcome is unknown, never a success.
//
// A started request keeps itself alive until it has finished; exactly one of its two callbacks
// runs, unless its callbacks were cleared first. Callbacks are dropped once they have run, so a
// callback may capture the request's shared pointer without making a cycle. A request still running
// when the application object ends is dropped then, without a callback: its reply could never come.
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kit {

class HttpExchange;

// Error domain of transport failures, with the codes that callers tell apart.
inline const QString HttpErrorDomain = QStringLiteral("kit.HTTPRequestErrorDomain");
enum HttpErrorCode {
    HttpConnectionFailure = 1,   // refused, unreachable, TLS failure (userInfo "sslErrors"), broken transfer
    HttpTimedOut = 2,            // no progress within the time-out
    HttpCancelled = 4,           // cancel() while the request ran
    HttpRedirected = 7,          // a request sent once was redirected (301, 302, 303)
    HttpUnableToCreate = 5,      // bad URL
    HttpBuildFailure = 6,        // a file part that cannot be read
};

struct HttpFilePart {
    QString key;          // form field name
    QString path;         // local file
    QString fileName;     // name sent with the part (the file's name by default)
    QString contentType;  // guessed from the name when empty
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Ptr = std::shared_ptr<HttpRequest>;
    using Callback = std::function<void()>;

    explicit HttpRequest(const QUrl &url = {});
    // A copy carries the settings (URL, method, fields, files, headers, time-out, user info),
    // never the running state or the callbacks.
    HttpRequest(const HttpRequest &other);
    HttpRequest &operator=(const HttpRequest &) = delete;
    virtual ~HttpRequest();

    static Ptr create(const QUrl &url) { return std::make_shared<HttpRequest>(url); }

    QUrl url() const { return url_; }
    void setUrl(const QUrl &url) { url_ = url; }
    QString requestMethod() const { return method_; }
    void setRequestMethod(const QString &method) { method_ = method.toUpper(); }
    // A GET that changes the server (stores, deletes, sends a message) goes out at most once, as
    // every other method does.
    void setSendOnce(bool on = true) { sendOnce_ = on; }
    bool sendsOnce() const { return sendOnce_ || method_ != QLatin1String("GET"); }

    // Form fields (POST). set replaces every earlier value of the key; add appends another.
    void setPostValue(const QString &key, const QString &value);
    void addPostValue(const QString &key, const QString &value);
    const QList<QPair<QString, QString>> &postFields() const { return fields_; }
    // File parts make the body multipart. setFile replaces an earlier part of the same key.
    void addFile(const QString &path, const QString &key, const QString &fileName = {},
                 const QString &contentType = {});
    void setFile(const QString &path, const QString &key);
    const QList<HttpFilePart> &files() const { return files_; }
    // A raw body instead of form fields (with its content type).
    void setPostBody(const QByteArray &body, const QString &contentType);

    void addRequestHeader(const QString &name, const QString &value);
    double timeOutSeconds() const { return timeout_; }
    void setTimeOutSeconds(double seconds) { timeout_ = seconds; }
    QVariantMap userInfo() const { return userInfo_; }
    void setUserInfo(const QVariantMap &info) { userInfo_ = info; }

    void setCompletionBlock(Callback cb) { completion_ = std::move(cb); }
    void setFailedBlock(Callback cb) { failed_ = std::move(cb); }
    void clearCallbacks();

    // Starts on the shared manager; must be called on the main thread, once.
    void startAsynchronous();
    // Stops a running request; its failure callback receives HttpCancelled unless cleared.
    void cancel();
    // Clears both callbacks, then cancels: nothing is called back.
    void clearDelegatesAndCancel();

    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }

    int responseStatusCode() const { return status_; }
    virtual QByteArray responseData() const { return body_; }
    QString responseString() const { return QString::fromUtf8(responseData()); }
    QByteArray responseHeader(const QByteArray &name) const;
    const Error &error() const { return error_; }

protected:
    // Reply hook: runs when a reply has arrived, before the completion callback. The default
    // reports success; a subclass may test the reply and call failWithError instead.
    virtual void requestFinished();
    // Failure hook: records the error and runs the failure callback.
    virtual void failWithError(const Error &error);
    void reportFinished();
    // Drops the reply's bytes (for a subclass that keeps the reply in another form).
    void releaseResponseBody() { body_ = QByteArray(); }

private:
    void startGet(const QUrl &target);
    void startExchange(const QUrl &target);
    bool buildBody(QString *unreadable);
    QList<QPair<QByteArray, QByteArray>> exchangeHeaders(const QUrl &target) const;
    void startWatchdog();
    void stopWatchdog();
    void onTimedOut();
    void endExchange();
    void onReplyFinished();
    void onExchangeFinished();
    // Starts the next leg of a 307 or 308; a 301, 302 or 303 sets the failure.
    bool followRedirect(int status, const QByteArray &location, Error *failure);
    void conclude(const Error &transportFailure);
    // Lets go of the request's hold on itself once it has finished.
    Ptr release();
    // Runs as the application object ends: drops every running request without calling back.
    static void abandonRunning();

    QUrl url_;
    QString method_ = QStringLiteral("GET");
    bool sendOnce_ = false;
    QList<QPair<QString, QString>> fields_;
    QList<HttpFilePart> files_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QByteArray rawBody_;
    QString rawContentType_;
    bool hasRawBody_ = false;
    double timeout_ = 10.0;
    QVariantMap userInfo_;

    Callback completion_;
    Callback failed_;

    QPointer<QNetworkReply> reply_;        // a GET
    QPointer<HttpExchange> exchange_;      // any other method
    QUrl target_;                          // where the running leg goes (after redirects)
    int redirects_ = 0;
    QByteArray sentBody_;
    QByteArray sentContentType_;
    QTimer *watchdog_ = nullptr;
    Ptr self_;   // keeps a running request alive
    bool executing_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool timedOut_ = false;
    bool outcomeUnknown_ = false;   // the exchange had sent the whole request when it timed out
    int status_ = 0;
    QByteArray body_;
    QList<QPair<QByteArray, QByteArray>> responseHeaders_;
    QList<int> sslErrors_;   // certificate faults met by a GET
    Error error_;
};

class HttpClient {
public:
    // The shared manager of the main thread (its cookie jar is the process-wide cookie store).
    static QNetworkAccessManager *manager();
    static void setUserAgent(const QString &ua);
    static QString userAgent();
    // Time-outs that wait on the outside (a server, a page load) are multiplied by this factor
    // (tests), independent of the time scale of the app's own delays and animations.
    static void setTimeoutScale(double factor);
    static double timeoutScale();
    // A time-out of that kind in milliseconds, scaled (at least 1).
    static int timeoutMilliseconds(double seconds);
    // Drops every cookie (a fresh sandbox).
    static void resetCookies();
    // Adds the certificates of a PEM bundle to the trusted roots (setting network/caBundle).
    static bool addCaBundle(const QString &path);
};

} // namespace kit
