// The local business server run as its own process: the port it takes, the pages it serves, the
// uploads it keeps and the temporary folder it leaves behind.
#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// One devserver with a temporary folder of its own (TMPDIR).
class DevServer {
public:
    explicit DevServer(const QString &tmpDir, QStringList args = {QStringLiteral("--port"), QStringLiteral("0")})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmpDir);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MIRAVO_DEVSERVER), args);
    }
    ~DevServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits for the lines the server prints once it listens; false when it ended instead.
    bool waitUntilListening()
    {
        QElapsedTimer t;
        t.start();
        const QRegularExpression listening(QStringLiteral(R"(on http://127\.0\.0\.1:(\d+)/)"));
        const QRegularExpression kept(QStringLiteral(R"(uploads kept in (\S+))"));
        while (t.elapsed() < 10000) {
            out += QString::fromUtf8(process.readAllStandardOutput());
            const auto a = listening.match(out);
            const auto b = kept.match(out);
            if (a.hasMatch() && b.hasMatch()) {
                port = a.captured(1).toInt();
                uploadDir = b.captured(1);
                return true;
            }
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
        }
        return false;
    }

    // Waits for the process to end; its exit code, or -1 when it did not end.
    int waitForExit()
    {
        if (!process.waitForFinished(10000))
            return -1;
        err += QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        return c;
    }

    QProcess process;
    QString out;
    QString err;
    int port = 0;
    QString uploadDir;
};

QJsonObject upload(const DevServer &server, const std::string &content)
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
    DevServer first(tmp.path());
    ASSERT_TRUE(first.waitUntilListening()) << first.out.toStdString();

    DevServer second(tmp.path(), {QStringLiteral("--port"), QString::number(first.port)});
    EXPECT_EQ(second.waitForExit(), 1) << "a second server on the same port must not start";
    EXPECT_TRUE(second.err.contains(QStringLiteral("port %1").arg(first.port)) && second.err.contains(QStringLiteral("in use")))
        << second.err.toStdString();

    // Every request still reaches the first server.
    for (int i = 0; i < 8; ++i) {
        auto res = first.client().Get("/Corvella-Miravo/3g/tutorial.html");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST(DevServer, TutorialIsForUsersAndTheBridgePageHasAPathOfItsOwn)
{
    QTemporaryDir tmp;
    DevServer server(tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.out.toStdString();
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
    DevServer server(tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.out.toStdString();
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

    server.process.terminate();   // SIGTERM, as the run script stops it
    EXPECT_EQ(server.waitForExit(), 0) << server.err.toStdString();
    EXPECT_TRUE(leftovers(tmp).isEmpty()) << leftovers(tmp).join(QLatin1Char(' ')).toStdString();
}

TEST(DevServer, AnUploadThatCannotBeWrittenIsRefused)
{
    QTemporaryDir tmp;
    DevServer server(tmp.path());
    ASSERT_TRUE(server.waitUntilListening()) << server.out.toStdString();
    // The folder vanishes under the server (a cleaner, a full or unmounted disk).
    ASSERT_TRUE(QDir(server.uploadDir).removeRecursively());

    const QJsonObject reply = upload(server, std::string(1000, 'x'));
    ASSERT_FALSE(reply.isEmpty()) << "an envelope, not a broken reply";
    EXPECT_NE(reply.value(QStringLiteral("returnCode")).toInt(0), 0);
    EXPECT_EQ(reply.value(QStringLiteral("errorNo")).toString(), QStringLiteral("2003"));
    EXPECT_FALSE(reply.value(QStringLiteral("errorInfo")).toString().isEmpty());
    EXPECT_FALSE(reply.value(QStringLiteral("result")).toObject().contains(QStringLiteral("imagePath")));
}
