// The local business server's staff sign-up actions over HTTP against the built server: the code
// it prints, the token that ties a code to its check, taken and free names, agencies, and a
// retrieved password that the next login takes.
#include "support/Harness.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

namespace {

class StaffActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int attempt = 0; attempt < 5 && !client; ++attempt) {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            const QString nonce = QUuid::createUuid().toString(QUuid::Id128);
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->setStandardOutputFile(logDir.filePath(QStringLiteral("devserver.log")));
            process->start(QStringLiteral(MIRAVO_DEVSERVER),
                           {QStringLiteral("--port"), QString::number(port), QStringLiteral("--set"),
                            QStringLiteral("client_latest_version=") + nonce});
            auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
            c->set_connection_timeout(1);
            const bool up = test::waitUntil([&] {
                if (process->state() == QProcess::NotRunning)
                    return true;
                const auto res = c->Get("/Corvella-Miravo/check_client_version");
                return res && res->body.find(nonce.toStdString()) != std::string::npos;
            }, 10000);
            if (up && process->state() == QProcess::Running) {
                server = std::move(process);
                client = std::move(c);
            }
        }
        ASSERT_NE(client, nullptr) << "the devserver did not start: " << log().toStdString();
    }
    void TearDown() override
    {
        client.reset();
        if (server) {
            server->terminate();
            if (!server->waitForFinished(5000)) {
                server->kill();
                server->waitForFinished(5000);
            }
        }
    }

    QString log() const
    {
        QFile f(logDir.filePath(QStringLiteral("devserver.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QJsonObject parse(const httplib::Result &res)
    {
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object() : QJsonObject();
    }
    QJsonObject get(const QString &pathAndQuery)
    {
        return parse(client->Get(("/Corvella-Miravo/" + pathAndQuery.toStdString()).c_str()));
    }
    // An action with a typed value as one encoded path segment.
    QJsonObject getWithValue(const QString &action, const QString &value)
    {
        return get(action + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    QJsonObject post(const std::string &action, const httplib::Params &params)
    {
        return parse(client->Post(("/Corvella-Miravo/" + action).c_str(), params));
    }
    static int code(const QJsonObject &reply) { return reply[QStringLiteral("returnCode")].toInt(-1); }
    static std::string md5(const char *text)
    {
        return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper().toStdString();
    }

    QTemporaryDir logDir;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST_F(StaffActions, SignUpCodeIsPrintedAndCheckedWithItsToken)
{
    const QJsonObject sent = get(QStringLiteral("send_regist_verify_code?mobile=13912345678"));
    ASSERT_EQ(code(sent), 0);
    const std::string token = sent[QStringLiteral("result")][QStringLiteral("smsToken")].toString().toStdString();
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(test::waitUntil([&] { return log().contains(QStringLiteral("13912345678: 123456")); }, 5000)) << log().toStdString();

    EXPECT_EQ(code(get(QStringLiteral("send_regist_verify_code?mobile=13800138000"))), 1) << "the demo's mobile is taken";
    EXPECT_EQ(code(get(QStringLiteral("send_regist_verify_code?mobile=1391234"))), 1);

    EXPECT_EQ(code(post("check_regist_verify_code", {{"phone", "13912345678"}, {"verifyCode", "000000"}, {"smsToken", token}})), 1);
    EXPECT_EQ(code(post("check_regist_verify_code", {{"phone", "13912345678"}, {"verifyCode", "123456"}, {"smsToken", "other"}})), 1);
    EXPECT_EQ(code(post("check_regist_verify_code", {{"phone", "13912345678"}, {"verifyCode", "123456"}, {"smsToken", token}})), 0);
}

TEST_F(StaffActions, LoginNamesAndAgencies)
{
    EXPECT_EQ(code(getWithValue(QStringLiteral("user_systemName"), QStringLiteral("demo"))), 1);
    EXPECT_EQ(code(getWithValue(QStringLiteral("user_systemName"), QStringLiteral("li张三"))), 0);

    const QJsonObject agency = getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("13700137000"));
    ASSERT_EQ(code(agency), 0);
    EXPECT_EQ(agency[QStringLiteral("result")][QStringLiteral("proxyNo")].toString(), QStringLiteral("8001"));
    EXPECT_EQ(code(getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("8002"))), 0);
    EXPECT_EQ(code(getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("9999"))), 1);
    EXPECT_EQ(code(getWithValue(QStringLiteral("validate/proxy"), QStringLiteral("8001/../x?y"))), 1);
}

TEST_F(StaffActions, RetrievedPasswordIsTheDemosNextPassword)
{
    EXPECT_EQ(code(getWithValue(QStringLiteral("send_changePWD_verify_code"), QStringLiteral("13900000000"))), 1);
    ASSERT_EQ(code(getWithValue(QStringLiteral("send_changePWD_verify_code"), QStringLiteral("13800138000"))), 0);
    EXPECT_EQ(code(post("change_password", {{"mobile", "13800138000"}, {"verifyCode", "111111"}, {"newPWD", md5("newpass1")}})), 1);
    EXPECT_EQ(code(post("change_password", {{"mobile", "13800138000"}, {"verifyCode", "123456"}, {"newPWD", "newpass1"}})), 1)
        << "only a hash is taken";
    ASSERT_EQ(code(post("change_password", {{"mobile", "13800138000"}, {"verifyCode", "123456"}, {"newPWD", md5("newpass1")}})), 0);

    EXPECT_EQ(code(post("login", {{"systemName", "demo"}, {"systemPW", md5("miravo123")}})), 1);
    EXPECT_EQ(code(post("login", {{"systemName", "demo"}, {"systemPW", md5("newpass1")}})), 0);
}
