#pragma once
// An HTTP proxy on 127.0.0.1 for tests, running on the test's event loop: it forwards plain
// requests ("POST http://host:port/path HTTP/1.1") and opens tunnels ("CONNECT host:port"), and
// records the first line of each. Every host name it is asked for is taken as 127.0.0.1 (at the
// port asked for), so a test can address a FakeServer by a name only the proxy knows: a request
// that reaches the server by that name went through the proxy. Tunnels may be refused, as most
// proxies refuse them to port 80.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

namespace test {

class ForwardingProxy {
public:
    explicit ForwardingProxy(bool refuseTunnels = false);
    ~ForwardingProxy();
    ForwardingProxy(const ForwardingProxy &) = delete;
    ForwardingProxy &operator=(const ForwardingProxy &) = delete;

    int port() const { return int(server_.serverPort()); }
    QString url() const;   // http://127.0.0.1:PORT, for http_proxy
    // The request line of every connection made to the proxy, in order.
    QList<QByteArray> requestLines() const { return lines_; }

private:
    void accept();

    QTcpServer server_;
    bool refuseTunnels_;
    QList<QByteArray> lines_;
};

// Sets http_proxy and https_proxy to the proxy (and clears no_proxy) for its lifetime, restoring
// what was there before.
class EnvironmentProxy {
public:
    explicit EnvironmentProxy(const QString &proxyUrl);
    ~EnvironmentProxy();
    EnvironmentProxy(const EnvironmentProxy &) = delete;
    EnvironmentProxy &operator=(const EnvironmentProxy &) = delete;

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    QList<Saved> saved_;
};

} // namespace test
