#include "platform/Http.h"
#include "platform/Config.h"
#include "platform/HttpExchange.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QSslError>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <vector>

namespace kit {
namespace {
QString userAgentText;
std::atomic<double> timeoutFactor{1.0};
QPointer<QNetworkAccessManager> sharedManager;
bool caLoaded = false;
// The requests that hold themselves alive, and whether the routine that drops them as the
// application object ends is registered with it (Qt forgets its routines with each object).
QList<HttpRequest *> runningRequests;
bool abandonRoutineAdded = false;

constexpr int MaxRedirects = 50;   // as the network manager

QByteArray formEncode(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}

// A name or file name inside the quotes of a part's Content-Disposition, escaped as browsers do.
QByteArray partName(const QString &s)
{
    QByteArray out = s.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

// A transport failure: the network error (a QNetworkReply::NetworkError) and, when a certificate
// was refused, its faults (QSslError::SslError) under "sslErrors".
Error connectionFailure(const QString &text, int networkError, const QList<int> &sslErrors)
{
    QVariantMap info{{QStringLiteral("networkError"), networkError}};
    if (!sslErrors.isEmpty()) {
        QVariantList codes;
        for (int e : sslErrors)
            codes.append(e);
        info.insert(QStringLiteral("sslErrors"), codes);
    }
    return Error(HttpErrorDomain, HttpConnectionFailure, QStringLiteral("A connection failure occurred: %1").arg(text),
                 info);
}

// The languages the network manager asks for: the system's, then English, then any.
QByteArray acceptLanguage()
{
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toLatin1() + ",*";
    return locale.toLatin1() + ",en,*";
}
} // namespace

HttpRequest::HttpRequest(const QUrl &url) : url_(url) {}

HttpRequest::HttpRequest(const HttpRequest &other)
    : std::enable_shared_from_this<HttpRequest>(),
      url_(other.url_), method_(other.method_), sendOnce_(other.sendOnce_), fields_(other.fields_), files_(other.files_),
      headers_(other.headers_), rawBody_(other.rawBody_), rawContentType_(other.rawContentType_),
      hasRawBody_(other.hasRawBody_), timeout_(other.timeout_), userInfo_(other.userInfo_)
{
}

HttpRequest::~HttpRequest()
{
    // Never listed among the running: a running request holds itself until it is taken off.
    if (reply_) {
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }
    if (exchange_) {
        exchange_->abort();
        exchange_->deleteLater();
    }
    delete watchdog_;
}

void HttpRequest::setPostValue(const QString &key, const QString &value)
{
    fields_.removeIf([&](const QPair<QString, QString> &p) { return p.first == key; });
    fields_.append({key, value});
}

void HttpRequest::addPostValue(const QString &key, const QString &value)
{
    fields_.append({key, value});
}

void HttpRequest::addFile(const QString &path, const QString &key, const QString &fileName,
                          const QString &contentType)
{
    files_.append({key, path, fileName.isEmpty() ? QFileInfo(path).fileName() : fileName, contentType});
}

void HttpRequest::setFile(const QString &path, const QString &key)
{
    files_.removeIf([&](const HttpFilePart &f) { return f.key == key; });
    addFile(path, key);
}

void HttpRequest::setPostBody(const QByteArray &body, const QString &contentType)
{
    rawBody_ = body;
    rawContentType_ = contentType;
    hasRawBody_ = true;
}

void HttpRequest::addRequestHeader(const QString &name, const QString &value)
{
    headers_.append({name.toUtf8(), value.toUtf8()});
}

void HttpRequest::clearCallbacks()
{
    completion_ = nullptr;
    failed_ = nullptr;
}

QByteArray HttpRequest::responseHeader(const QByteArray &name) const
{
    for (const auto &h : responseHeaders_)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

void HttpRequest::startAsynchronous()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (executing_ || finished_)
        return;
    self_ = shared_from_this();
    executing_ = true;
    runningRequests.append(this);
    if (!abandonRoutineAdded) {
        abandonRoutineAdded = true;
        qAddPostRoutine(&HttpRequest::abandonRunning);
    }

    if (!url_.isValid() || url_.scheme().isEmpty()) {
        QTimer::singleShot(0, [self = self_] {
            self->failWithError(Error(HttpErrorDomain, HttpUnableToCreate,
                                      QStringLiteral("Unable to create request (bad url?)")));
        });
        return;
    }
    if (!sendsOnce()) {
        startGet(url_);
        return;
    }
    QString unreadable;
    if (!buildBody(&unreadable)) {
        QTimer::singleShot(0, [self = self_, unreadable] {
            self->failWithError(Error(HttpErrorDomain, HttpBuildFailure,
                                      QStringLiteral("Cannot read the file %1").arg(unreadable)));
        });
        return;
    }
    startExchange(url_);
}

void HttpRequest::startGet(const QUrl &target)
{
    target_ = target;
    QNetworkRequest req(target);
    if (!userAgentText.isEmpty())
        req.setRawHeader("User-Agent", userAgentText.toUtf8());
    for (const auto &h : headers_)
        req.setRawHeader(h.first, h.second);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic);

    QNetworkReply *reply = HttpClient::manager()->get(req);
    reply_ = reply;
    // The time-out counts from the last sign of progress, as a stalled transfer is what it catches.
    auto restart = [this](qint64, qint64) { if (watchdog_) watchdog_->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, restart);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { onReplyFinished(); });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            sslErrors_.append(int(e.error()));
    });
    startWatchdog();
}

bool HttpRequest::buildBody(QString *unreadable)
{
    QByteArray body;
    if (method_ == QLatin1String("GET") || method_ == QLatin1String("HEAD")) {
        sentContentType_.clear();   // its parameters travel in the query
    } else if (!files_.isEmpty()) {
        const QByteArray boundary = "miravo-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                                    + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const QByteArray delimiter = "--" + boundary + "\r\n";
        for (const auto &f : fields_) {
            body += delimiter + "Content-Disposition: form-data; name=\"" + partName(f.first) + "\"\r\n\r\n";
            body += f.second.toUtf8() + "\r\n";
        }
        for (const auto &f : files_) {
            QFile file(f.path);
            QByteArray content;
            if (file.open(QIODevice::ReadOnly))
                content = file.readAll();
            if (!file.isOpen() || file.error() != QFileDevice::NoError) {
                *unreadable = f.path;
                return false;
            }
            QString type = f.contentType;
            if (type.isEmpty())
                type = QMimeDatabase().mimeTypeForFile(f.fileName, QMimeDatabase::MatchExtension).name();
            body += delimiter + "Content-Type: " + type.toUtf8() + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + partName(f.key) + "\"; filename=\""
                    + partName(f.fileName) + "\"\r\n\r\n";
            body += content + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        sentContentType_ = "multipart/form-data; boundary=" + boundary;
    } else if (hasRawBody_) {
        body = rawBody_;
        sentContentType_ = rawContentType_.toUtf8();
    } else {
        for (const auto &f : fields_) {
            if (!body.isEmpty())
                body += '&';
            body += formEncode(f.first) + '=' + formEncode(f.second);
        }
        sentContentType_ = "application/x-www-form-urlencoded; charset=utf-8";
    }
    sentBody_ = body;
    return true;
}

QList<QPair<QByteArray, QByteArray>> HttpRequest::exchangeHeaders(const QUrl &target) const
{
    QList<QPair<QByteArray, QByteArray>> out;
    // A later value of a name replaces an earlier one, as on a QNetworkRequest.
    auto set = [&out](const QByteArray &name, const QByteArray &value) {
        out.removeIf([&](const QPair<QByteArray, QByteArray> &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        out.append({name, value});
    };
    auto has = [&out](const QByteArray &name) {
        return std::any_of(out.cbegin(), out.cend(), [&](const QPair<QByteArray, QByteArray> &h) {
            return h.first.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // What the network manager sends with a request when the caller has not said otherwise.
    set("User-Agent", userAgentText.isEmpty() ? QByteArray("Mozilla/5.0") : userAgentText.toUtf8());
    set("Accept-Language", acceptLanguage());
    for (const auto &h : headers_)
        set(h.first, h.second);
    if (!sentContentType_.isEmpty())
        set("Content-Type", sentContentType_);
    if (sentContentType_.startsWith("multipart/") && !has("MIME-Version"))
        set("MIME-Version", "1.0");
    if (!has("Cookie")) {
        QByteArray cookies;
        for (const QNetworkCookie &c : HttpClient::manager()->cookieJar()->cookiesForUrl(target)) {
            if (!cookies.isEmpty())
                cookies += "; ";
            cookies += c.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        if (!cookies.isEmpty())
            set("Cookie", cookies);
    }
    return out;
}

void HttpRequest::startExchange(const QUrl &target)
{
    target_ = target;
    const auto headers = exchangeHeaders(target);   // loads the CA bundle with the shared manager
    auto *exchange = new HttpExchange;
    exchange_ = exchange;
    exchange->onProgress = [this] { if (watchdog_) watchdog_->start(); };
    exchange->onFinished = [this] { onExchangeFinished(); };
    startWatchdog();
    exchange->start(method_.toLatin1(), target, headers, sentBody_);
}

void HttpRequest::startWatchdog()
{
    if (!watchdog_) {
        watchdog_ = new QTimer;
        watchdog_->setSingleShot(true);
        QObject::connect(watchdog_, &QTimer::timeout, watchdog_, [this] { onTimedOut(); });
    }
    watchdog_->setInterval(HttpClient::timeoutMilliseconds(timeout_));
    watchdog_->start();
}

void HttpRequest::stopWatchdog()
{
    if (watchdog_) {
        watchdog_->stop();
        watchdog_->deleteLater();   // this may run from its own timeout
        watchdog_ = nullptr;
    }
}

void HttpRequest::onTimedOut()
{
    timedOut_ = true;
    if (reply_) {
        reply_->abort();   // finished() follows at once and reports the time-out
    } else if (exchange_) {
        outcomeUnknown_ = exchange_->sentWhole();
        endExchange();
    }
}

void HttpRequest::endExchange()
{
    exchange_->abort();
    exchange_->deleteLater();
    exchange_ = nullptr;
    stopWatchdog();
    conclude(Error());   // reports the time-out or the cancellation
}

void HttpRequest::onReplyFinished()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    stopWatchdog();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    status_ = status.isValid() ? status.toInt() : 0;
    body_ = reply->isOpen() ? reply->readAll() : QByteArray();   // an aborted reply is closed
    responseHeaders_.clear();
    for (const auto &h : reply->rawHeaderPairs())
        responseHeaders_.append(h);

    // An HTTP reply of any status is a finished request; only a transport fault is a failure.
    Error failure;
    if (reply->error() != QNetworkReply::NoError && status_ == 0)
        failure = connectionFailure(reply->errorString(), int(reply->error()), sslErrors_);
    conclude(failure);
}

void HttpRequest::onExchangeFinished()
{
    HttpExchange *exchange = exchange_;
    if (!exchange)
        return;
    exchange_ = nullptr;
    stopWatchdog();
    exchange->deleteLater();

    if (exchange->failed()) {
        status_ = 0;
        body_ = QByteArray();
        responseHeaders_.clear();
        Error failure = connectionFailure(exchange->errorString(), exchange->networkError(), exchange->sslErrors());
        // Cut off after the whole request went out (a reply that came but does not parse is an
        // answer, if a bad one).
        if (exchange->sentWhole() && exchange->networkError() != QNetworkReply::ProtocolFailure)
            failure.setOutcomeUnknown();
        conclude(failure);
        return;
    }
    status_ = exchange->statusCode();
    body_ = exchange->takeBody();
    responseHeaders_ = exchange->responseHeaders();
    QList<QNetworkCookie> cookies;
    for (const auto &h : responseHeaders_)
        if (h.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookies += QNetworkCookie::parseCookies(h.second);
    if (!cookies.isEmpty())
        HttpClient::manager()->cookieJar()->setCookiesFromUrl(cookies, target_);
    Error failure;
    if (followRedirect(status_, responseHeader("Location"), &failure))
        return;
    conclude(failure);
}

bool HttpRequest::followRedirect(int status, const QByteArray &location, Error *failure)
{
    if ((status < 301 || status > 303) && status != 307 && status != 308)
        return false;
    if (status != 307 && status != 308) {
        // Continuing with a GET would take another page's reply for this request's answer.
        Error error(HttpErrorDomain, HttpRedirected,
                    QStringLiteral("The server redirected the request (%1)").arg(status),
                    {{QStringLiteral("status"), status}});
        if (status == 303)
            error.setOutcomeUnknown();   // "see other": the server acted and answers elsewhere
        *failure = error;
        return false;
    }
    if (location.isEmpty() || redirects_ >= MaxRedirects)
        return false;
    const QUrl next = target_.resolved(QUrl::fromEncoded(location));
    const QString scheme = next.scheme().toLower();
    if (!next.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (target_.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
        return false;   // never less safe than asked for
    ++redirects_;
    startExchange(next);   // the same method and body, as the server asks
    return true;
}

void HttpRequest::conclude(const Error &transportFailure)
{
    // Read in growing chunks, the body may hold far more room than its bytes; it is kept as long
    // as the request (a screen keeps its last one), so the spare room goes back now.
    body_.squeeze();
    if (timedOut_) {
        Error timeout(HttpErrorDomain, HttpTimedOut, QStringLiteral("The request timed out"));
        if (outcomeUnknown_)
            timeout.setOutcomeUnknown();
        failWithError(timeout);
        return;
    }
    if (cancelled_) {
        failWithError(Error(HttpErrorDomain, HttpCancelled, QStringLiteral("The request was cancelled")));
        return;
    }
    if (!transportFailure.isNull()) {
        failWithError(transportFailure);
        return;
    }
    requestFinished();
}

void HttpRequest::requestFinished()
{
    reportFinished();
}

void HttpRequest::reportFinished()
{
    auto cb = std::move(completion_);
    auto keep = release();
    executing_ = false;
    finished_ = true;
    clearCallbacks();
    if (cb)
        cb();
}

void HttpRequest::failWithError(const Error &error)
{
    error_ = error;
    auto cb = std::move(failed_);
    auto keep = release();
    executing_ = false;
    finished_ = true;
    clearCallbacks();
    if (cb)
        cb();
}

HttpRequest::Ptr HttpRequest::release()
{
    runningRequests.removeOne(this);
    return std::move(self_);
}

void HttpRequest::abandonRunning()
{
    // Inside the application object's destructor, while the network manager still exists. The
    // event loop is over: a reply or a time-out can no longer come, and deleteLater would never
    // run. Every request is held here until all are taken apart, as dropping one's callbacks may
    // let go of another.
    abandonRoutineAdded = false;
    std::vector<Ptr> held;
    while (!runningRequests.isEmpty()) {
        HttpRequest *r = runningRequests.takeFirst();
        held.push_back(std::move(r->self_));
        r->clearCallbacks();
        if (QNetworkReply *reply = r->reply_) {
            r->reply_ = nullptr;
            reply->disconnect();   // nothing of it runs any more
            reply->abort();
            delete reply;
        }
        if (HttpExchange *exchange = r->exchange_) {
            r->exchange_ = nullptr;
            delete exchange;   // closes its connection without calling back
        }
        delete r->watchdog_;
        r->watchdog_ = nullptr;
        r->executing_ = false;
        r->cancelled_ = true;
    }
}

void HttpRequest::cancel()
{
    if (!executing_ || cancelled_)
        return;
    cancelled_ = true;
    if (reply_)
        reply_->abort();   // finished() follows at once and reports the cancellation
    else if (exchange_)
        endExchange();
}

void HttpRequest::clearDelegatesAndCancel()
{
    clearCallbacks();
    cancel();
}

QNetworkAccessManager *HttpClient::manager()
{
    if (!sharedManager) {
        if (!caLoaded) {
            caLoaded = true;
            const QString bundle = Config::string(QStringLiteral("network/caBundle"));
            if (!bundle.isEmpty())
                addCaBundle(bundle);
        }
        sharedManager = new QNetworkAccessManager(QCoreApplication::instance());
        sharedManager->setCookieJar(new QNetworkCookieJar(sharedManager));
        sharedManager->setTransferTimeout(0);
    }
    return sharedManager;
}

void HttpClient::setUserAgent(const QString &ua) { userAgentText = ua; }
QString HttpClient::userAgent() { return userAgentText; }
void HttpClient::setTimeoutScale(double f) { timeoutFactor.store(f); }
double HttpClient::timeoutScale() { return timeoutFactor.load(); }

int HttpClient::timeoutMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0 * timeoutScale();
    return ms < 1 ? 1 : int(ms > 2e9 ? 2e9 : ms);
}

void HttpClient::resetCookies()
{
    manager()->setCookieJar(new QNetworkCookieJar(manager()));
}

bool HttpClient::addCaBundle(const QString &path)
{
    const auto certs = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certs.isEmpty())
        return false;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(conf);
    return true;
}

} // namespace kit
