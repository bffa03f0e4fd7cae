// The local business server's message centre and news service: message_list pages through its
// 5,000 messages, and the news service with its pictures answers over HTTPS under a certificate
// that only the CA the server wrote at start vouches for.
#include "RunningServer.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets its own server, started with `--set tls_ca=` pointing into a fresh temporary
// directory, so the CA file the HTTPS checks trust is the one this server wrote.
class DevServerMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test stops with the server's log if the server never listens, and again if it has no
        // TLS port, because the news test needs HTTPS.
        ASSERT_TRUE(server.waitUntilListening()) << server.log().toStdString();
        ASSERT_NE(server.tlsPort, 0) << server.log().toStdString();
        httpPort = server.port;
        httpsPort = server.tlsPort;
    }

    // Verification stays on either way, and only `withCa` loads the server's CA. A client built
    // with false has no authority for the server's certificate, so its requests fail.
    std::unique_ptr<httplib::SSLClient> tlsClient(bool withCa) const
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", httpsPort);
        client->enable_server_certificate_verification(true);
        if (withCa)
            client->set_ca_cert_path(caPath.toStdString().c_str());
        client->set_connection_timeout(5);
        return client;
    }
    static QJsonObject json(const httplib::Result &res) { return test::RunningServer::parse(res); }

    // Field order matters: `dir` is built first, `caPath` takes its path from `dir`, and `server`
    // reads `caPath`. Reordering these declarations would hand the server an unset path.
    QTemporaryDir dir;
    QString caPath = dir.filePath(QStringLiteral("ca.pem"));
    test::RunningServer server{{QStringLiteral("--set"), QStringLiteral("tls_ca=") + caPath}};
    int httpPort = 0;
    int httpsPort = 0;
};

TEST_F(DevServerMessagesTest, MessageListPagesThroughFiveThousandMessages)
{
    httplib::Client client("127.0.0.1", httpPort);
    const std::string token = server.login();
    ASSERT_FALSE(token.empty());

    // Sends `page.pn` and `page.size` as query parameters together with the session token, and
    // returns the parsed reply.
    const auto page = [&](int pn, int size) {
        return json(client.Get("/Corvella-Miravo/message_list", httplib::Params{{"page.pn", std::to_string(pn)},
                                                                                {"page.size", std::to_string(size)},
                                                                                {"access_token", token}},
                               httplib::Headers()));
    };
    const QJsonObject first = page(1, 10).value(QStringLiteral("result")).toObject();
    // 5,000 messages at 10 per page make 5,000 / 10 = 500 pages.
    EXPECT_EQ(first.value(QStringLiteral("totalPages")).toInt(), 500);
    const QJsonArray items = first.value(QStringLiteral("content")).toArray();
    ASSERT_EQ(items.size(), 10);
    const QJsonObject newest = items.first().toObject();
    for (const char *key : {"id", "msgType", "title", "content", "addtime"})
        EXPECT_TRUE(newest.contains(QLatin1String(key))) << key;
    // `addtime` must match this exact pattern; any other layout gives an invalid QDateTime and
    // fails the next check.
    const QDateTime added = QDateTime::fromString(newest.value(QStringLiteral("addtime")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(added.isValid());
    EXPECT_LE(added, QDateTime::currentDateTime())
        << "none from the future, at any hour: " << added.toString(Qt::ISODate).toStdString();

    const QJsonArray last = page(500, 10).value(QStringLiteral("result")).toObject().value(QStringLiteral("content")).toArray();
    EXPECT_EQ(last.size(), 10);
    // Page 501 is past the last of the 500 pages, so it must come back empty rather than repeat
    // page 500.
    EXPECT_TRUE(page(501, 10).value(QStringLiteral("result")).toObject().value(QStringLiteral("content")).toArray().isEmpty());
    // Without a session: the expiry answer.
    const QJsonObject expired = json(client.Get("/Corvella-Miravo/message_list?page.pn=1&page.size=10"));
    EXPECT_EQ(expired.value(QStringLiteral("errorNo")).toString(), QStringLiteral("1006"));
}

TEST_F(DevServerMessagesTest, NewsAndPicturesOverHttpsTrustOnlyTheServersCa)
{
    ASSERT_TRUE(QFile::exists(caPath));
    auto client = tlsClient(true);
    const QJsonObject reply = json(client->Post("/xiaobao/news/", httplib::Params{{"startIndex", "30"},
                                                                                  {"endIndex", "40"},
                                                                                  {"transactionID", "-4212345678900"}}));
    EXPECT_EQ(reply.value(QStringLiteral("status")).toInt(-1), 0);
    const QJsonArray list = reply.value(QStringLiteral("newsList")).toArray();
    // Indices 30 to 40 ask for ten bulletins, but with 36 in all only 30 through 35 exist, so six
    // come back.
    ASSERT_EQ(list.size(), 6) << "36 bulletins: a short last page";
    const QJsonObject item = list.first().toObject();
    const QString createTime = item.value(QStringLiteral("createTime")).toString();
    EXPECT_TRUE(createTime.size() == 10 || createTime.size() == 13) << createTime.toStdString();

    // The picture is a real image from the same HTTPS origin.
    const QUrl picture(item.value(QStringLiteral("subjectPic")).toString());
    EXPECT_EQ(picture.scheme(), QStringLiteral("https"));
    // The same client fetches the picture, so only the URL's path is sent, and the host and port
    // are those of the HTTPS server this client trusts.
    const auto res = client->Get(picture.path().toStdString());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(res->body)).isNull());

    // Without the server's CA the connection is refused.
    auto stranger = tlsClient(false);
    // A refused handshake leaves the Result empty, and an empty Result converts to false.
    EXPECT_FALSE(stranger->Post("/xiaobao/news/", httplib::Params{{"startIndex", "0"}, {"endIndex", "10"}}));
}

} // namespace
