// The built business server as a child process of one test: on ports it picks itself (so that no
// two tests, nor a developer's own server, ever share one), with its output in a log of its own.
#pragma once

#include "support/Harness.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <httplib.h>

namespace test {

class RunningServer {
public:
    // `switches` come after the defaults (any free port for each listener), so they may override them.
    // `tmpDir`, when given, is the server's TMPDIR (where it keeps its uploads).
    // With `anyFreePorts` false the listeners take their default ports.
    explicit RunningServer(const QStringList &switches = {}, const QString &tmpDir = {}, bool anyFreePorts = true)
    {
        if (!tmpDir.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TMPDIR"), tmpDir);
            process_.setProcessEnvironment(env);
        }
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(logPath());
        const QStringList freePorts{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls-port"), QStringLiteral("0"),
                                    QStringLiteral("--photo-port"), QStringLiteral("0")};
        process_.start(QStringLiteral(MIRAVO_DEVSERVER), (anyFreePorts ? freePorts : QStringList()) + switches);
    }
    ~RunningServer() { stop(); }
    RunningServer(const RunningServer &) = delete;
    RunningServer &operator=(const RunningServer &) = delete;

    // Waits for the lines the server prints once it listens (its ports, its upload folder); false
    // when it ended instead.
    bool waitUntilListening(int ms = 15000)
    {
        static const QRegularExpression http(QStringLiteral(R"(^miravo-devserver on http://127\.0\.0\.1:(\d+)/)"),
                                             QRegularExpression::MultilineOption);
        static const QRegularExpression https(QStringLiteral(R"(^https on https://127\.0\.0\.1:(\d+) )"),
                                              QRegularExpression::MultilineOption);
        static const QRegularExpression photos(QStringLiteral(R"(^shop photos on http://127\.0\.0\.1:(\d+)/img/)"),
                                               QRegularExpression::MultilineOption);
        static const QRegularExpression kept(QStringLiteral(R"(^uploads kept in (\S+))"), QRegularExpression::MultilineOption);
        bool ended = false;
        waitUntil([&] {
            ended = process_.state() == QProcess::NotRunning;
            return ended || kept.match(log()).hasMatch();
        }, ms);
        const QString out = log();
        const auto listening = http.match(out);
        if (ended || !listening.hasMatch())
            return false;
        port = listening.captured(1).toInt();
        tlsPort = https.match(out).captured(1).toInt();
        photoPort = photos.match(out).captured(1).toInt();
        uploadDir = kept.match(out).captured(1);
        return true;
    }

    // Waits for the process to end; its exit code, or -1 when it did not end or crashed.
    int waitForExit()
    {
        if (!process_.waitForFinished(10000))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Stopped as the run script stops it (SIGTERM), so that it removes its upload folder; its exit
    // code, or -1 when it had to be killed or crashed.
    int stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
                return -1;
            }
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Ended at once (SIGKILL), as a crash or a power cut would end it: no clean stop.
    void kill()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    bool running() const { return process_.state() == QProcess::Running; }

    // Everything the server printed so far (start-up lines, a line per request, its errors).
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(2);
        c.set_read_timeout(10, 0);
        return c;
    }

    // A GET of an action under the business prefix: "action?query" or "action/segment".
    QJsonObject get(const std::string &actionAndQuery) const { return parse(client().Get(("/Corvella-Miravo/" + actionAndQuery).c_str())); }
    QJsonObject post(const std::string &action, const httplib::Params &params) const
    {
        return parse(client().Post(("/Corvella-Miravo/" + action).c_str(), params));
    }
    // The development switches, as `--set`, `--refuse` and the like set them at start.
    void control(const std::string &query) const { client().Get(("/__control?" + query).c_str()); }

    // A session of a staff member; empty when the login was refused.
    std::string login(const char *name = "demo", const char *password = "miravo123") const
    {
        const QJsonObject reply = post("login", {{"systemName", name}, {"systemPW", md5(password)}});
        return reply[QStringLiteral("result")][QStringLiteral("access_token")].toString().toStdString();
    }

    // The smsToken of a sign-up code sent to the mobile (empty when refused), which regist_user
    // asks for with that mobile.
    std::string signUpToken(const std::string &mobile) const
    {
        const QJsonObject reply = get("send_regist_verify_code?mobile=" + mobile);
        return reply[QStringLiteral("result")][QStringLiteral("smsToken")].toString().toStdString();
    }

    // The text record of an individual merchant's application, as the app sends it: a new one
    // (merchantId empty) or a rejected one sent again, with the reader given and the four photos
    // at `photoPath` (each at /upload/<name>.jpg when empty).
    static httplib::Params application(const std::string &merchantId, const std::string &reader, const std::string &photoPath = {})
    {
        httplib::Params record;
        for (const char *key : {"settleRate", "settlementRate", "settleCycles", "settlementInterval", "businessRegionName",
                                "businessRegionCode", "businessAddress", "bankRegionName", "bankRegionCode", "collectBankCode",
                                "bankAccout", "bankAccName", "bankName", "accoutType", "unionNo", "unionName", "latitude",
                                "longitude", "servicesScope", "applyRemark", "legalIdPositiveSource", "legalIdNegativeSource",
                                "picture1Source", "bankCardPositiveSource", "userMerchantPicSource", "picture7Source", "mccCode",
                                "mccGroup"})
            record.emplace(key, "1");
        record.emplace("account", "13912345678");
        record.emplace("mobile", "13912345678");
        record.emplace("merchantContact", "周敏");
        record.emplace("cardId", "11010519491231002X");
        record.emplace("level", "7");
        record.emplace("serviceType", "2");
        record.emplace("terminalNo", reader);
        record.emplace("merchantId", merchantId);
        for (const char *photo : {"picture1", "legalIdPositive", "legalIdNegative", "bankCardPositive"})
            record.emplace(photo, photoPath.empty() ? std::string("/upload/") + photo + ".jpg" : photoPath);
        return record;
    }

    static QJsonObject parse(const httplib::Result &res)
    {
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object() : QJsonObject();
    }
    static int code(const QJsonObject &reply) { return reply[QStringLiteral("returnCode")].toInt(-1); }
    static QString errorNo(const QJsonObject &reply) { return reply[QStringLiteral("errorNo")].toString(); }
    // How the app sends a password: unsalted MD5, upper-case hex.
    static std::string md5(const char *text)
    {
        return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper().toStdString();
    }

    int port = 0;
    int tlsPort = 0;
    int photoPort = 0;
    QString uploadDir;

private:
    QString logPath() const { return dir_.filePath(QStringLiteral("devserver.log")); }

    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace test
