/*
 * Runs a test HTTP proxy on the caller's event loop. Each accepted connection buffers bytes until
 * the blank line that ends the request head and records its first line. It then either opens a
 * tunnel for CONNECT or rewrites an absolute target into a path and forwards the request. Both
 * cases connect upstream to LocalHost at the requested port and hand the two sockets to relay.
 * EnvironmentProxy saves six proxy variables, clears them and sets two, and its destructor
 * restores each one as it was.
 */
#include "support/ForwardingProxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace test {
namespace {
// Passes whatever arrives on one socket to the other, and closes both when either closes.
void relay(QTcpSocket *a, QTcpSocket *b)
{
    // close can run twice, once for each side's disconnected signal, so these guards skip a socket
    // that is already gone.
    QPointer<QTcpSocket> pa(a), pb(b);
    auto pass = [](QTcpSocket *from, QTcpSocket *to) { to->write(from->readAll()); };
    QObject::connect(a, &QTcpSocket::readyRead, b, [=] { if (pa && pb) pass(pa, pb); });
    QObject::connect(b, &QTcpSocket::readyRead, a, [=] { if (pa && pb) pass(pb, pa); });
    auto close = [=] {
        if (pa && pb) {
            // Drains both directions first, so bytes that arrived together with the disconnect
            // still reach the other side.
            pass(pa, pb);
            pass(pb, pa);
        }
        if (pa) { pa->disconnectFromHost(); pa->deleteLater(); }
        if (pb) { pb->disconnectFromHost(); pb->deleteLater(); }
    };
    // Using the other socket as context drops this connection once that socket is destroyed.
    QObject::connect(a, &QTcpSocket::disconnected, b, close);
    QObject::connect(b, &QTcpSocket::disconnected, a, close);
}
} // namespace

ForwardingProxy::ForwardingProxy(bool refuseTunnels) : refuseTunnels_(refuseTunnels)
{
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

ForwardingProxy::~ForwardingProxy() = default;

QString ForwardingProxy::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void ForwardingProxy::accept()
{
    while (QTcpSocket *client = server_.nextPendingConnection()) {
        // The head can arrive in several pieces; the shared buffer collects them across readyRead
        // calls for this one connection.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, head] {
            *head += client->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Once the head is complete, buffering stops; any later traffic is passed on by relay.
            QObject::disconnect(client, &QTcpSocket::readyRead, client, nullptr);
            const qsizetype lineEnd = head->indexOf("\r\n");
            const QByteArray line = head->left(lineEnd);
            lines_.append(line);
            const QList<QByteArray> words = line.split(' ');
            // For example, "CONNECT app.test:8443 HTTP/1.1" splits into exactly three words; any
            // other shape gets a 400 reply.
            if (words.size() != 3) {
                client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            // Parented to client, so it is deleted along with the client socket.
            auto *upstream = new QTcpSocket(client);
            // Without this, the upstream socket could itself go through the proxy that
            // EnvironmentProxy sets.
            upstream->setProxy(QNetworkProxy::NoProxy);
            if (words[0] == "CONNECT") {
                if (refuseTunnels_) {
                    client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    client->disconnectFromHost();
                    return;
                }
                // Bytes sent after the head, such as an early TLS hello, are written upstream once
                // it connects.
                const QByteArray rest = head->mid(end + 4);
                QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, rest] {
                    client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                    upstream->write(rest);
                    relay(client, upstream);
                });
                // The host part is ignored: "app.test:8443" connects to LocalHost at port 8443.
                const int port = words[1].mid(words[1].lastIndexOf(':') + 1).toInt();
                upstream->connectToHost(QHostAddress::LocalHost, quint16(port));
                return;
            }
            // A forwarded request: the whole address as the target becomes the path again.
            const QUrl target = QUrl::fromEncoded(words[1]);
            QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
            if (path.isEmpty())
                path = "/";
            const QByteArray forward = words[0] + ' ' + path + ' ' + words[2] + head->mid(lineEnd);
            QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, forward] {
                upstream->write(forward);
                relay(client, upstream);
            });
            // A target with no port goes to port 80.
            upstream->connectToHost(QHostAddress::LocalHost, quint16(target.port(80)));
        });
    }
}

EnvironmentProxy::EnvironmentProxy(const QString &proxyUrl)
{
    for (const char *name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"}) {
        // Records whether each variable was set, so an unset variable can be told apart from an
        // empty one when restoring.
        saved_.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qunsetenv(name);
    }
    // no_proxy stays unset, so no host bypasses the proxy.
    qputenv("http_proxy", proxyUrl.toUtf8());
    qputenv("https_proxy", proxyUrl.toUtf8());
}

EnvironmentProxy::~EnvironmentProxy()
{
    for (const Saved &v : saved_) {
        if (v.set)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
}

} // namespace test
