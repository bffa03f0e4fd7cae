/*
 * Sends one HTTP/1.1 request over a socket of its own and parses the reply as it arrives, then
 * calls onFinished. start builds the whole request text, picks the proxy, opens a plain or TLS
 * socket and waits in Sending. onConnected writes the text and moves to StatusLine. onReadable and
 * onClosed feed bytes into parse, a state machine that runs StatusLine, Headers, then Body, the
 * chunk states or UntilClose. receive runs the same parser on given pieces with no socket. succeed
 * and fail both end in finish, which aborts the socket and then calls back, while noteWritten
 * records whether the whole request has left (sentWhole_).
 */
#include "platform/HttpExchange.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslSocket>
#include <algorithm>

namespace kit {
namespace {
// A reply whose status line, one header line or a chunk-size line runs longer, or whose header
// section grows beyond the second limit, is not an HTTP reply worth reading.
constexpr qsizetype MaxLine = 64 * 1024;
constexpr qsizetype MaxHeaderBytes = 1024 * 1024;

// Empty is rejected, so a missing status code or Content-Length value never counts as a number.
bool isDigits(const QByteArray &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Chunk sizes may use either letter case.
bool isHexDigits(const QByteArray &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// "HTTP/1.x DDD reason": the status, or 0 when the line is something else.
int statusOf(const QByteArray &line)
{
    // For "HTTP/1.1 200 OK", index 8 is the space, 9 to 11 hold "200" and index 12 is a space.
    // "HTTP/1.1 200" with no reason is accepted, "HTTP/1.1 2000" is not, and "HTTP/1.1 099" gives
    // 0.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
        return 0;
    if (line.size() > 12 && line.at(12) != ' ')
        return 0;
    const QByteArray code = line.mid(9, 3);
    return isDigits(code) && code.at(0) != '0' ? code.toInt() : 0;
}

// A caller's header with CR or LF is dropped, since it would add lines of its own to the request
// text.
bool unsafeInHeader(const QByteArray &s)
{
    return s.contains('\r') || s.contains('\n');
}

// Socket errors become QNetworkReply codes, as a read's failures are; any other error is
// UnknownNetworkError.
int networkErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}
} // namespace

HttpExchange::HttpExchange(QObject *parent) : QObject(parent) {}

HttpExchange::~HttpExchange()
{
    // Clears the callbacks and disconnects the socket before its child socket goes, so nothing
    // calls back during destruction.
    abort();
}

void HttpExchange::start(const QByteArray &method, const QUrl &url, const HttpHeaderList &headers,
                         const QByteArray &body)
{
    // An exchange is started once.
    Q_ASSERT(state_ == State::Idle);
    tls_ = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    head_ = method == "HEAD";
    const int defaultPort = tls_ ? 443 : 80;
    const int port = url.port(defaultPort);
    const QString hostName = url.host(QUrl::FullyEncoded);

    QByteArray host = hostName.toLatin1();
    // An IPv6 literal is bracketed: ::1 becomes [::1].
    if (host.contains(':'))
        host = '[' + host + ']';
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);
    // Path and query only, e.g. "/a?b=1"; an empty path becomes "/".
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');

    // The proxy the network manager takes for the same address (the environment's; none for
    // loopback). Plain http is forwarded by the proxy (the whole address as the target), as a read
    // is; https goes through a tunnel the socket asks for (CONNECT), as a read's does.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    // Takes the first usable proxy: none, SOCKS5, any HTTP proxy for plain http, and for https
    // only a plain HttpProxy. When none fits, the connection is direct.
    for (const QNetworkProxy &p : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
        const bool http = p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::HttpCachingProxy;
        if (p.type() == QNetworkProxy::NoProxy || p.type() == QNetworkProxy::Socks5Proxy
            || (http && !tls_) || (p.type() == QNetworkProxy::HttpProxy && tls_)) {
            proxy = p;
            break;
        }
    }
    // Plain http through an HTTP proxy: the socket connects to the proxy itself and the request
    // line carries the absolute URL, without user info or fragment.
    const bool forwarded = !tls_ && proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::Socks5Proxy;
    if (forwarded) {
        QUrl absolute = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
        if (absolute.path().isEmpty())
            absolute.setPath(QStringLiteral("/"));
        target = absolute.toEncoded();
    }

    request_ = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // Proxy credentials are written here only for a forwarded request; for a tunnel the socket's
    // proxy setting carries them.
    if (forwarded && !proxy.user().isEmpty())
        request_ += "Proxy-Authorization: Basic "
                    + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() + "\r\n";
    for (const auto &h : headers) {
        // Names are compared in lower case; the exchange writes Host, Content-Length and
        // Connection itself and never sends Transfer-Encoding, so a caller's copies are skipped.
        const QByteArray name = h.first.toLower();
        if (name == "host" || name == "content-length" || name == "connection" || name == "transfer-encoding"
            || unsafeInHeader(h.first) || unsafeInHeader(h.second))
            continue;
        request_ += h.first + ": " + h.second + "\r\n";
    }
    // A POST with an empty body still says "Content-Length: 0"; a GET or HEAD without a body sends
    // no length.
    if (!body.isEmpty() || (method != "GET" && method != "HEAD"))
        request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The server closes after its reply, so a reply without a length ends at the close
    // (UntilClose) and the connection is never reused.
    request_ += "Connection: close\r\n\r\n";
    request_ += body;

    // A TLS socket only for https: making one loads and starts the TLS library, which a plain
    // exchange has no use for (megabytes of memory and time at the app's first request).
    auto progress = [this](qint64) {
        if (onProgress)
            onProgress();
    };
    QSslSocket *tlsSocket = nullptr;
    if (tls_) {
        tlsSocket = new QSslSocket(this);
        socket_ = tlsSocket;
        connect(tlsSocket, &QSslSocket::encrypted, this, &HttpExchange::onConnected);
        // Over TLS the text is encrypted at once and the encrypted bytes leave later, bit by bit.
        connect(tlsSocket, &QSslSocket::encryptedBytesWritten, this, progress);
        connect(tlsSocket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
            for (const QSslError &e : errors)
                sslErrors_.append(int(e.error()));
        });
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QAbstractSocket::connected, this, &HttpExchange::onConnected);
    }
    // Progress fires for plain bytes and, over TLS, also for encrypted ones.
    connect(socket_, &QIODevice::bytesWritten, this, progress);
    connect(socket_, &QIODevice::bytesWritten, this, &HttpExchange::noteWritten);
    if (tlsSocket)
        connect(tlsSocket, &QSslSocket::encryptedBytesWritten, this, [this](qint64) { noteWritten(0); });
    connect(socket_, &QIODevice::readyRead, this, &HttpExchange::onReadable);
    connect(socket_, &QAbstractSocket::disconnected, this, &HttpExchange::onClosed);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &HttpExchange::onSocketError);
    // Sending lasts until connected (or encrypted, for TLS); onConnected ignores any other state.
    state_ = State::Sending;
    if (forwarded) {
        // The proxy is the destination here, so the socket itself goes direct.
        socket_->setProxy(QNetworkProxy::NoProxy);
        socket_->connectToHost(proxy.hostName(), proxy.port());
        return;
    }
    socket_->setProxy(proxy);
    if (tlsSocket)
        tlsSocket->connectToHostEncrypted(hostName, quint16(port));
    else
        socket_->connectToHost(hostName, quint16(port));
}

void HttpExchange::abort()
{
    // Done first, so signals and calls that arrive later return at once; abort may run more than
    // once.
    state_ = State::Done;
    onFinished = nullptr;
    onProgress = nullptr;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void HttpExchange::onConnected()
{
    if (state_ != State::Sending)
        return;
    state_ = State::StatusLine;
    // The length is kept for noteWritten before the text is dropped.
    requestBytes_ = request_.size();
    socket_->write(request_);
    request_ = QByteArray();
}

void HttpExchange::noteWritten(qint64 bytes)
{
    written_ += bytes;
    // Nothing counts before the request is written; once sentWhole_ is true it stays true.
    if (sentWhole_ || state_ == State::Idle || state_ == State::Sending || written_ < requestBytes_)
        return;
    // Over TLS the plain bytes count as written once encrypted; the encrypted ones leave later.
    auto *tlsSocket = tls_ ? static_cast<QSslSocket *>(socket_) : nullptr;
    // Both the plain and, over TLS, the encrypted buffers must be empty.
    sentWhole_ = socket_->bytesToWrite() == 0 && (!tlsSocket || tlsSocket->encryptedBytesToWrite() == 0);
}

void HttpExchange::onReadable()
{
    if (state_ == State::Done)
        return;
    in_ += socket_->readAll();
    // The callback lets the owner see activity on every read; it may end the exchange, hence the
    // check below.
    if (onProgress)
        onProgress();
    // parse returns false only for a malformed reply.
    if (state_ != State::Done && !parse())
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's reply is not valid HTTP"));
}

void HttpExchange::onSocketError()
{
    if (state_ == State::Done)
        return;
    // A remote close is the end of the stream, not an error: a reply without a length ends there.
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    fail(networkErrorOf(socket_->error()), socket_->errorString());
}

void HttpExchange::onClosed()
{
    if (state_ == State::Done)
        return;
    // No socket when called from receive.
    if (socket_)
        in_ += socket_->readAll();
    if (!parse()) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's reply is not valid HTTP"));
        return;
    }
    if (state_ == State::Done)
        return;
    // In UntilClose the close marks the end of the body: success.
    if (state_ == State::UntilClose) {
        succeed();
        return;
    }
    // The request may well have reached the server: it is not sent again.
    fail(QNetworkReply::RemoteHostClosedError,
         state_ == State::Sending || (state_ == State::StatusLine && status_ == 0)
             ? QStringLiteral("The server closed the connection without replying")
             : QStringLiteral("The server closed the connection before the reply was complete"));
}

// Replays a reply without a socket, piece by piece, stopping once the exchange is done; closed
// ends it as a close would.
void HttpExchange::receive(const QByteArray &method, const QList<QByteArray> &pieces, bool closed)
{
    Q_ASSERT(state_ == State::Idle && !socket_);
    head_ = method == "HEAD";
    state_ = State::StatusLine;
    for (const QByteArray &piece : pieces) {
        if (state_ == State::Done)
            return;
        in_ += piece;
        if (!parse()) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's reply is not valid HTTP"));
            return;
        }
    }
    if (closed)
        onClosed();
}

// A line ends at LF and a trailing CR is dropped, so CRLF and bare LF both work. Without an LF
// nothing is taken.
bool HttpExchange::takeLine(QByteArray *line)
{
    const qsizetype end = in_.indexOf('\n');
    if (end < 0)
        return false;
    *line = in_.left(end);
    if (line->endsWith('\r'))
        line->chop(1);
    in_.remove(0, end + 1);
    return true;
}

QByteArray HttpExchange::responseHeader(const QByteArray &name) const
{
    for (const auto &h : responseHeaders_)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Returns false only for malformed input; true means more bytes are needed or the exchange is
// done. Each state consumes what it can and loops.
bool HttpExchange::parse()
{
    QByteArray line;
    for (;;) {
        switch (state_) {
        case State::Idle:
        case State::Sending:
        case State::Done:
            // Bytes before the request is written are invalid.
            return in_.isEmpty() || state_ == State::Done;
        case State::StatusLine:
            if (!takeLine(&line))
                return in_.size() <= MaxLine;
            status_ = statusOf(line);
            if (status_ == 0)
                return false;
            responseHeaders_.clear();
            headerBytes_ = 0;
            state_ = State::Headers;
            break;
        case State::Headers:
            if (!takeLine(&line))
                return in_.size() <= MaxLine;
            // Counts line contents only, without line ends.
            headerBytes_ += line.size();
            if (headerBytes_ > MaxHeaderBytes)
                return false;
            if (line.isEmpty()) {
                if (!endOfHeaders())
                    return false;
                if (state_ == State::Done)
                    return true;
            } else if ((line.at(0) == ' ' || line.at(0) == '\t') && !responseHeaders_.isEmpty()) {
                // A continuation line is joined to the previous value with one space; one before
                // any header falls to the colon test.
                responseHeaders_.last().second += ' ' + line.trimmed();   // a folded line
            } else {
                const qsizetype colon = line.indexOf(':');
                // A line without a colon, or with an empty name, is rejected.
                if (colon <= 0)
                    return false;
                responseHeaders_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            break;
        case State::Body:
        case State::ChunkData: {
            // Takes at most remaining_ bytes; bytes after the end of a Body are left in in_ and
            // never read.
            const qsizetype take = qsizetype(std::min<qint64>(remaining_, in_.size()));
            body_ += in_.left(take);
            in_.remove(0, take);
            remaining_ -= take;
            if (remaining_ > 0)
                return true;
            if (state_ == State::Body) {
                succeed();
                return true;
            }
            state_ = State::ChunkEnd;
            break;
        }
        case State::ChunkSize: {
            if (!takeLine(&line))
                return in_.size() <= MaxLine;
            const qsizetype semicolon = line.indexOf(';');
            const QByteArray size = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            // Extensions after ';' are ignored; 15 hex digits keep the size within qint64.
            // "1a;x=y" gives 26.
            if (!isHexDigits(size) || size.size() > 15)
                return false;
            remaining_ = size.toLongLong(nullptr, 16);
            // A zero-size chunk ends the data; trailer lines follow.
            state_ = remaining_ == 0 ? State::Trailer : State::ChunkData;
            break;
        }
        case State::ChunkEnd:
            if (!takeLine(&line))
                return in_.size() <= 2;
            if (!line.isEmpty())
                return false;
            state_ = State::ChunkSize;
            break;
        case State::Trailer:
            if (!takeLine(&line))
                return in_.size() <= MaxLine;
            // Trailer lines are skipped until the empty line.
            if (line.isEmpty()) {
                succeed();
                return true;
            }
            break;
        case State::UntilClose:
            // Everything goes to the body until onClosed.
            body_ += in_;
            in_.clear();
            return true;
        }
    }
}

bool HttpExchange::endOfHeaders()
{
    // An interim reply such as 100 is dropped; the next status line clears its headers.
    if (status_ < 200) {   // an interim reply; the real one follows
        status_ = 0;
        state_ = State::StatusLine;
        return true;
    }
    // HEAD, 204 and 304 have no body.
    if (head_ || status_ == 204 || status_ == 304) {
        succeed();
        return true;
    }
    const QByteArray coding = responseHeader("transfer-encoding");
    if (!coding.isEmpty()) {
        // Transfer-Encoding wins over Content-Length, and only its last coding counts: "gzip,
        // chunked" is chunked, any other reads until close.
        const QByteArray last = coding.mid(coding.lastIndexOf(',') + 1).trimmed().toLower();
        state_ = last == "chunked" ? State::ChunkSize : State::UntilClose;
        return true;
    }
    QByteArray length;
    for (const auto &h : responseHeaders_) {
        if (h.first.compare("content-length", Qt::CaseInsensitive) != 0)
            continue;
        // Repeated lengths must be the same text: "10" twice passes, "10" and "12" fail.
        if (!isDigits(h.second) || h.second.size() > 15 || (!length.isEmpty() && length != h.second))
            return false;
        length = h.second;
    }
    if (length.isEmpty()) {
        state_ = State::UntilClose;
        return true;
    }
    remaining_ = length.toLongLong();
    // A zero length ends the reply at once.
    if (remaining_ == 0)
        succeed();
    else
        state_ = State::Body;
    return true;
}

void HttpExchange::succeed()
{
    finish();
}

void HttpExchange::fail(int networkError, const QString &text)
{
    // The first outcome stands; partial bytes are dropped so a failure carries no body.
    if (state_ == State::Done)
        return;
    failed_ = true;
    networkError_ = networkError;
    errorString_ = text;
    body_ = QByteArray();
    finish();
}

void HttpExchange::finish()
{
    // The callback is taken before abort clears it and runs after the socket is aborted, with the
    // state Done so later signals are ignored.
    auto done = std::move(onFinished);
    abort();
    if (done)
        done();
}

} // namespace kit
