#include "platform/Http.h"
#include "platform/Config.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <atomic>

namespace kit {
namespace {
QString userAgentText;
std::atomic<double> timeoutFactor{1.0};
QPointer<QNetworkAccessManager> sharedManager;
bool caLoaded = false;

QByteArray formEncode(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}
} // namespace

HttpRequest::HttpRequest(const QUrl &url) : url_(url) {}

HttpRequest::HttpRequest(const HttpRequest &other)
    : std::enable_shared_from_this<HttpRequest>(),
      url_(other.url_), method_(other.method_), fields_(other.fields_), files_(other.files_),
      headers_(other.headers_), rawBody_(other.rawBody_), rawContentType_(other.rawContentType_),
      hasRawBody_(other.hasRawBody_), timeout_(other.timeout_), userInfo_(other.userInfo_)
{
}

HttpRequest::~HttpRequest()
{
    if (reply_) {
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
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

    if (!url_.isValid() || url_.scheme().isEmpty()) {
        QTimer::singleShot(0, [self = self_] {
            self->failWithError(Error(HttpErrorDomain, HttpUnableToCreate,
                                      QStringLiteral("Unable to create request (bad url?)")));
        });
        return;
    }

    QNetworkRequest req(url_);
    if (!userAgentText.isEmpty())
        req.setRawHeader("User-Agent", userAgentText.toUtf8());
    for (const auto &h : headers_)
        req.setRawHeader(h.first, h.second);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic);

    QNetworkAccessManager *nam = HttpClient::manager();
    QNetworkReply *reply = nullptr;
    if (method_ == QLatin1String("GET")) {
        reply = nam->get(req);
    } else if (!files_.isEmpty()) {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &f : fields_) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(f.first));
            part.setBody(f.second.toUtf8());
            multi->append(part);
        }
        for (const auto &f : files_) {
            auto *file = new QFile(f.path, multi);
            if (!file->open(QIODevice::ReadOnly)) {
                delete multi;
                QTimer::singleShot(0, [self = self_, path = f.path] {
                    self->failWithError(Error(HttpErrorDomain, HttpBuildFailure,
                                              QStringLiteral("Cannot read the file %1").arg(path)));
                });
                return;
            }
            QHttpPart part;
            QString type = f.contentType;
            if (type.isEmpty())
                type = QMimeDatabase().mimeTypeForFile(f.fileName, QMimeDatabase::MatchExtension).name();
            part.setHeader(QNetworkRequest::ContentTypeHeader, type);
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(f.key, f.fileName));
            part.setBodyDevice(file);
            multi->append(part);
        }
        reply = nam->sendCustomRequest(req, method_.toLatin1(), multi);
        multi->setParent(reply);
    } else {
        QByteArray body;
        if (hasRawBody_) {
            body = rawBody_;
            req.setHeader(QNetworkRequest::ContentTypeHeader, rawContentType_);
        } else {
            for (const auto &f : fields_) {
                if (!body.isEmpty())
                    body += '&';
                body += formEncode(f.first) + '=' + formEncode(f.second);
            }
            req.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        }
        reply = nam->sendCustomRequest(req, method_.toLatin1(), body);
    }
    reply_ = reply;

    watchdog_ = new QTimer;
    watchdog_->setSingleShot(true);
    watchdog_->setInterval(HttpClient::timeoutMilliseconds(timeout_));
    QObject::connect(watchdog_, &QTimer::timeout, reply, [this] {
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
    // The time-out counts from the last sign of progress, as a stalled transfer is what it catches.
    auto restart = [this](qint64, qint64) { if (watchdog_) watchdog_->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, restart);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { onReplyFinished(); });
    watchdog_->start();
}

void HttpRequest::onReplyFinished()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    if (watchdog_) {
        watchdog_->stop();
        watchdog_->deleteLater();
        watchdog_ = nullptr;
    }
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    status_ = status.isValid() ? status.toInt() : 0;
    body_ = reply->isOpen() ? reply->readAll() : QByteArray();   // an aborted reply is closed
    // Read in growing chunks, the body may hold far more room than its bytes; it is kept as long
    // as the request (a screen keeps its last one), so the spare room goes back now.
    body_.squeeze();
    responseHeaders_.clear();
    for (const auto &h : reply->rawHeaderPairs())
        responseHeaders_.append(h);

    if (timedOut_) {
        failWithError(Error(HttpErrorDomain, HttpTimedOut, QStringLiteral("The request timed out")));
        return;
    }
    if (cancelled_) {
        failWithError(Error(HttpErrorDomain, HttpCancelled, QStringLiteral("The request was cancelled")));
        return;
    }
    // An HTTP reply of any status is a finished request; only a transport fault is a failure.
    if (reply->error() != QNetworkReply::NoError && status_ == 0) {
        failWithError(Error(HttpErrorDomain, HttpConnectionFailure,
                            QStringLiteral("A connection failure occurred: %1").arg(reply->errorString()),
                            {{QStringLiteral("networkError"), int(reply->error())}}));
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
    auto keep = std::move(self_);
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
    auto keep = std::move(self_);
    executing_ = false;
    finished_ = true;
    clearCallbacks();
    if (cb)
        cb();
}

void HttpRequest::cancel()
{
    if (!executing_ || cancelled_)
        return;
    cancelled_ = true;
    if (reply_)
        reply_->abort();   // finished() follows at once and reports the cancellation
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
