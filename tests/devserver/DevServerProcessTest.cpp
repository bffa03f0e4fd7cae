// The local business server run as its own process: the ports its listeners take, the pages it
// serves, the uploads it keeps and the temporary folder it leaves behind.
#include "RunningServer.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTcpServer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Posts a two-part multipart form to the upload action and returns the reply's JSON object. The
// file part's name has parent segments, a space and an upper-case extension, so the caller can
// check that the server stores the bytes under a name of its own.
QJsonObject upload(const test::RunningServer &server, const std::string &content)
{
    const httplib::MultipartFormDataItems items = {
        {"imageName", "idcard_front", "", ""},
        {"image", content, "../../evil name.JPG", "image/jpeg"},
    };
    auto res = server.client().Post("/Corvella-Miravo/upload_file", items);
    // No reply or a status other than 200 gives an empty object. That lets callers tell a broken
    // reply (empty) from an error envelope. A missing returnCode then reads as the toInt default,
    // so the caller's check fails.
    if (!res || res->status != 200)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
}

// Lists whatever in the test's temporary folder matches the server's folder pattern. The server
// puts its upload folder under the path it was given, so an empty list after a stop means that
// folder is gone.
QStringList leftovers(const QTemporaryDir &tmp)
{
    return QDir(tmp.path()).entryList({QStringLiteral("miravo-devserver-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

TEST(DevServer, RefusesABusyPort)
{
    QTemporaryDir tmp;
    test::RunningServer first({}, tmp.path());
    ASSERT_TRUE(first.waitUntilListening()) << first.log().toStdString();

    // The second process is given the first one's port explicitly. It must exit with code 1 and
    // log both the port number and "in use".
    test::RunningServer second({QStringLiteral("--port"), QString::number(first.port)}, tmp.path());
    EXPECT_EQ(second.waitForExit(), 1) << "a second server on the same port must not start";
    EXPECT_TRUE(second.log().contains(QStringLiteral("port %1").arg(first.port)) && second.log().contains(QStringLiteral("in use")))
        << second.log().toStdString();

    // Every request still reaches the first server.
    for (int i = 0; i < 8; ++i) {
        auto res = first.client().Get("/Corvella-Miravo/3g/tutorial.html");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_TRUE(first.running());
}

TEST(DevServer, TutorialIsForUsersAndTheBridgePageHasAPathOfItsOwn)
{
    QTemporaryDir tmp;
    test::RunningServer server({}, tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    httplib::Client c = server.client();

    auto tutorial = c.Get("/Corvella-Miravo/3g/tutorial.html");
    ASSERT_TRUE(tutorial);
    const QString page = QString::fromStdString(tutorial->body);
    EXPECT_TRUE(page.contains(QStringLiteral("使用指南")));
    EXPECT_FALSE(page.contains(QStringLiteral("页面桥"))) << "no developer page for users";
    // Each topic it links to is there.
    const QRegularExpression link(QStringLiteral(R"re(href="(tutorial/[a-z]+\.html)")re"));
    int topics = 0;
    // The counter is bumped in the loop's increment, so it counts each link after its checks ran.
    // A failed ASSERT inside returns before the count reaches the check below.
    for (auto it = link.globalMatch(page); it.hasNext(); ++topics) {
        const std::string path = "/Corvella-Miravo/3g/" + it.next().captured(1).toStdString();
        auto res = c.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_FALSE(QString::fromStdString(res->body).contains(QStringLiteral("页面桥"))) << path;
    }
    EXPECT_GE(topics, 3);

    // The developer page lives under /__dev/, apart from the user pages, and must still answer
    // there with its own title.
    auto bridge = c.Get("/__dev/bridge-test.html");
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->status, 200);
    EXPECT_TRUE(QString::fromStdString(bridge->body).contains(QStringLiteral("页面桥测试")));
}

TEST(DevServer, KeepsUploadsWholeAndRemovesItsFolderWhenStopped)
{
    QTemporaryDir tmp;
    test::RunningServer server({}, tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    EXPECT_TRUE(server.uploadDir.startsWith(tmp.path()));

    // 300000 bytes of one value, which is not a real JPEG. The stored file can only match if the
    // server writes the bytes as received.
    const std::string photo(300000, '\xAB');
    const QJsonObject reply = upload(server, photo);
    ASSERT_EQ(reply.value(QStringLiteral("returnCode")).toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
    const QString imagePath = reply.value(QStringLiteral("result")).toObject().value(QStringLiteral("imagePath")).toString();
    // The reply names the stored file as "/upload/<name>". mid(8) strips the 8 characters of
    // "/upload/" to compare with the folder listing.
    ASSERT_TRUE(imagePath.startsWith(QStringLiteral("/upload/"))) << imagePath.toStdString();
    // Stored under a name of the server's, inside its folder, with every byte; nothing else there.
    const QStringList stored = QDir(server.uploadDir).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(stored, QStringList{imagePath.mid(8)});
    // The upload was sent as ".JPG"; the server's own name ends in lower-case ".jpg".
    EXPECT_TRUE(stored.first().endsWith(QLatin1String(".jpg")));
    QFile f(QDir(server.uploadDir).filePath(stored.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromStdString(photo));

    // A clean stop must exit with 0, and only then is the folder checked for removal.
    EXPECT_EQ(server.stop(), 0) << server.log().toStdString();
    EXPECT_TRUE(leftovers(tmp).isEmpty()) << leftovers(tmp).join(QLatin1Char(' ')).toStdString();
}

TEST(DevServer, AnUploadThatCannotBeWrittenIsRefused)
{
    QTemporaryDir tmp;
    test::RunningServer server({}, tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    // The folder vanishes under the server (a cleaner, a full or unmounted disk).
    ASSERT_TRUE(QDir(server.uploadDir).removeRecursively());

    const QJsonObject reply = upload(server, std::string(1000, 'x'));
    // upload() returns an empty object for a non-200 or unparsable reply. A non-empty object here
    // means the failure came back as a normal JSON envelope.
    ASSERT_FALSE(reply.isEmpty()) << "an envelope, not a broken reply";
    // The default 0 makes a missing returnCode count as success, so the check only passes when a
    // non-zero code is actually present.
    EXPECT_NE(reply.value(QStringLiteral("returnCode")).toInt(0), 0);
    EXPECT_EQ(reply.value(QStringLiteral("errorNo")).toString(), QStringLiteral("2003"));
    EXPECT_FALSE(reply.value(QStringLiteral("errorInfo")).toString().isEmpty());
    EXPECT_FALSE(reply.value(QStringLiteral("result")).toObject().contains(QStringLiteral("imagePath")));
}

namespace {

// Each listener answers on its port: the business server a page, the HTTPS listener the news
// service (under the CA it wrote), the shop-photo site a picture.
void expectListenersAnswer(const test::RunningServer &server, const QString &caPath)
{
    auto page = server.client().Get("/Corvella-Miravo/3g/tutorial.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);

    // Connects over TLS to the announced port and verifies the certificate against the CA file the
    // server wrote to the tls_ca path. A server that wrote no CA, or a different one, fails the
    // handshake.
    httplib::SSLClient news("127.0.0.1", server.tlsPort);
    news.enable_server_certificate_verification(true);
    news.set_ca_cert_path(caPath.toStdString().c_str());
    news.set_connection_timeout(5);
    auto bulletins = news.Post("/xiaobao/news/", httplib::Params{{"startIndex", "0"}, {"endIndex", "10"}, {"transactionID", "1"}});
    ASSERT_TRUE(bulletins);
    // parse turns the reply into JSON. The default -1 makes a missing status fail the check.
    EXPECT_EQ(test::RunningServer::parse(bulletins).value(QStringLiteral("status")).toInt(-1), 0);

    httplib::Client site("127.0.0.1", server.photoPort);
    site.set_connection_timeout(2);
    auto photo = site.Get("/img/prospects/shop-1001.jpg");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->status, 200);
    // The body must decode as an image, not merely return 200.
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(photo->body)).isNull());
}

// Tries to bind the port on the loopback address only. The probe closes when it goes out of scope,
// so a true result leaves the port free again.
bool portFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

} // namespace

TEST(DevServer, EveryListenerIsAnnouncedAndAnswersOnAPortOfItsOwn)
{
    QTemporaryDir tmp;
    const QString ca = tmp.filePath(QStringLiteral("ca.pem"));
    // --set tls_ca= tells the server where to write its CA, inside the test's folder, so the TLS
    // client can trust it.
    test::RunningServer server({QStringLiteral("--set"), QStringLiteral("tls_ca=") + ca}, tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
    // A zero port means the listener was never announced in the log.
    ASSERT_NE(server.tlsPort, 0) << server.log().toStdString();
    ASSERT_NE(server.photoPort, 0) << server.log().toStdString();
    // The set keeps distinct values only, so a size of 3 proves no two listeners share a port.
    EXPECT_EQ(QSet<int>({server.port, server.tlsPort, server.photoPort}).size(), 3);
    expectListenersAnswer(server, ca);
}

// The ports the app and the run script expect when no switch says otherwise. A test owns its
// ports: it runs only when the three are free (no developer's server, no other test on them).
TEST(DevServer, WithoutSwitchesEveryListenerIsUpOnItsDefaultPort)
{
    for (quint16 port : {8808, 8809, 8810})
        if (!portFree(port))
            GTEST_SKIP() << "port " << port << " is taken on this machine";
    QTemporaryDir tmp;
    const QString ca = tmp.filePath(QStringLiteral("ca.pem"));
    test::RunningServer server({QStringLiteral("--set"), QStringLiteral("tls_ca=") + ca}, tmp.path(), false);
    // Another process may take a default port between the probe and the start. That case is
    // skipped, and only when the log says "in use"; any other failure falls through to the running
    // check below.
    if (!server.waitUntilListening() && server.log().contains(QStringLiteral("in use")))
        GTEST_SKIP() << "a default port was taken meanwhile: " << server.log().toStdString();
    ASSERT_TRUE(server.running()) << server.log().toStdString();
    EXPECT_EQ(server.port, 8808);
    EXPECT_EQ(server.photoPort, 8809) << server.log().toStdString();
    EXPECT_EQ(server.tlsPort, 8810) << server.log().toStdString();
    expectListenersAnswer(server, ca);
}

// A listener that cannot take its port stops the start, naming the port and its switch, instead
// of a server that runs without it.
TEST(DevServer, AListenerWhosePortIsTakenStopsTheStart)
{
    QTemporaryDir tmp;
    test::RunningServer first({}, tmp.path());
    ASSERT_TRUE(first.waitUntilListening()) << first.log().toStdString();
    // Each listener's own switch is pointed at the first server's busy port. The refusal must name
    // the port, say "in use", and name that switch.
    for (const char *listener : {"--tls-port", "--photo-port"}) {
        test::RunningServer second({QLatin1String(listener), QString::number(first.port)}, tmp.path());
        EXPECT_EQ(second.waitForExit(), 1) << listener;
        const QString log = second.log();
        EXPECT_TRUE(log.contains(QStringLiteral("port %1").arg(first.port)) && log.contains(QStringLiteral("in use"))
                    && log.contains(QLatin1String(listener))) << log.toStdString();
    }
    EXPECT_TRUE(first.running());
}
