#pragma once
// One HTTP/1.1 request and its reply over a connection of its own ("Connection: close"), for the
// requests that must not go out twice. Qt's network manager sends a request again by itself when
// a connection closes after the request went out but before a reply came, on a kept-alive
// connection and on a fresh one alike; for a POST that repeats the action on the server. Here the
// request is written once; whatever goes wrong afterwards ends the exchange with a failure.
//
// TLS runs on QSslSocket with the default configuration (certificates verified against the system
// roots and the CAs added to it). The reply body may be length-delimited, chunked or delimited by
// the close of the connection; interim 1xx replies are skipped. The request takes the proxy the
// network manager would take for its address.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

class QTcpSocket;

namespace kit {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

class HttpExchange : public QObject {
public:
    explicit HttpExchange(QObject *parent = nullptr);
    ~HttpExchange() override;

    // Connects and sends `method` to `url` with the headers (Host, Content-Length and Connection
    // are added here) and the body. Call once.
    void start(const QByteArray &method, const QUrl &url, const HttpHeaderList &headers,
               const QByteArray &body);
    // Closes the connection; nothing is called back afterwards.
    void abort();
    // The reply reader without a connection (for fuzzing it): reads `pieces` one after another as
    // if they had come in after `method` went out, then, when `closed`, as if the server closed the
    // connection. Call instead of start, once.
    void receive(const QByteArray &method, const QList<QByteArray> &pieces, bool closed);

    // Runs when bytes went out or came in.
    std::function<void()> onProgress;
    // Runs once, when a complete reply has arrived or the exchange failed. May destroy the owner of
    // the exchange, not the exchange itself (deleteLater).
    std::function<void()> onFinished;

    bool failed() const { return failed_; }
    QString errorString() const { return errorString_; }
    int networkError() const { return networkError_; }   // a QNetworkReply::NetworkError
    // The certificate faults (QSslError::SslError) that refused a TLS connection.
    const QList<int> &sslErrors() const { return sslErrors_; }
    // Every byte of the request has left for the server: a failure from then on (a time-out, a
    // connection closed before the whole reply) leaves unknown whether the server acted on it.
    bool sentWhole() const { return sentWhole_; }
    int statusCode() const { return status_; }
    const HttpHeaderList &responseHeaders() const { return responseHeaders_; }
    QByteArray takeBody() { return std::exchange(body_, QByteArray()); }

private:
    enum class State { Idle, Sending, StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd,
                       Trailer, UntilClose, Done };

    void onConnected();
    void noteWritten(qint64 bytes);
    void onReadable();
    void onClosed();
    void onSocketError();
    bool parse();   // false: the reply is malformed
    bool takeLine(QByteArray *line);
    bool endOfHeaders();
    QByteArray responseHeader(const QByteArray &name) const;
    void succeed();
    void fail(int networkError, const QString &text);
    void finish();

    QTcpSocket *socket_ = nullptr;   // a QSslSocket for https
    bool tls_ = false;
    bool head_ = false;
    QByteArray request_;
    qint64 requestBytes_ = 0;
    qint64 written_ = 0;
    bool sentWhole_ = false;
    State state_ = State::Idle;
    QByteArray in_;
    qint64 remaining_ = 0;
    qsizetype headerBytes_ = 0;
    int status_ = 0;
    HttpHeaderList responseHeaders_;
    QByteArray body_;
    bool failed_ = false;
    QString errorString_;
    int networkError_ = 0;
    QList<int> sslErrors_;
};

} // namespace kit
