// The local business server run as its own process: the port it takes, the pages it serves, the
// uploads it keeps and the temporary folder it leaves behind.
#include "RunningServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

QJsonObject upload(const test::RunningServer &server, const std::string &content)
{
    const httplib::MultipartFormDataItems items = {
        {"imageName", "idcard_front", "", ""},
        {"image", content, "../../evil name.JPG", "image/jpeg"},
    };
    auto res = server.client().Post("/Corvella-Miravo/upload_file", items);
    if (!res || res->status != 200)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
}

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
    for (auto it = link.globalMatch(page); it.hasNext(); ++topics) {
        const std::string path = "/Corvella-Miravo/3g/" + it.next().captured(1).toStdString();
        auto res = c.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_FALSE(QString::fromStdString(res->body).contains(QStringLiteral("页面桥"))) << path;
    }
    EXPECT_GE(topics, 3);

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

    const std::string photo(300000, '\xAB');
    const QJsonObject reply = upload(server, photo);
    ASSERT_EQ(reply.value(QStringLiteral("returnCode")).toInt(-1), 0) << QJsonDocument(reply).toJson().toStdString();
    const QString imagePath = reply.value(QStringLiteral("result")).toObject().value(QStringLiteral("imagePath")).toString();
    ASSERT_TRUE(imagePath.startsWith(QStringLiteral("/upload/"))) << imagePath.toStdString();
    // Stored under a name of the server's, inside its folder, with every byte; nothing else there.
    const QStringList stored = QDir(server.uploadDir).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(stored, QStringList{imagePath.mid(8)});
    EXPECT_TRUE(stored.first().endsWith(QLatin1String(".jpg")));
    QFile f(QDir(server.uploadDir).filePath(stored.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromStdString(photo));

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
    ASSERT_FALSE(reply.isEmpty()) << "an envelope, not a broken reply";
    EXPECT_NE(reply.value(QStringLiteral("returnCode")).toInt(0), 0);
    EXPECT_EQ(reply.value(QStringLiteral("errorNo")).toString(), QStringLiteral("2003"));
    EXPECT_FALSE(reply.value(QStringLiteral("errorInfo")).toString().isEmpty());
    EXPECT_FALSE(reply.value(QStringLiteral("result")).toObject().contains(QStringLiteral("imagePath")));
}
