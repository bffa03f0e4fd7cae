// The local business server with a state folder (--state): what it was told survives a restart,
// even one without a clean stop; --fresh forgets it; a damaged state file is set aside and the
// server starts from its demo data, or from what of it reads; one server at a time uses a folder.
#include "RunningServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using test::RunningServer;

QStringList stateSwitches(const QString &dir, bool fresh = false)
{
    QStringList s{QStringLiteral("--state"), dir};
    if (fresh)
        s << QStringLiteral("--fresh");
    return s;
}

QJsonObject result(const QJsonObject &reply) { return reply[QStringLiteral("result")].toObject(); }

bool hasProspect(const RunningServer &server, const std::string &token, const QString &name)
{
    const QJsonObject reply = server.post("latent_merchant_list", {{"access_token", token}});
    for (const QJsonValue &p : reply[QStringLiteral("result")].toArray())
        if (p[QStringLiteral("mchName")].toString() == name)
            return true;
    return false;
}

// A picture of the shop-photo site at its server path, as a page of that site asks for it.
QByteArray sitePicture(const RunningServer &server, const QString &path)
{
    httplib::Client site("127.0.0.1", server.photoPort);
    const std::string referer = "http://127.0.0.1:" + std::to_string(server.photoPort) + "/";
    const auto res = site.Get(("/img" + path.toStdString()).c_str(), httplib::Headers{{"Referer", referer}});
    return res && res->status == 200 ? QByteArray::fromStdString(res->body) : QByteArray();
}

} // namespace

// A prospect, a sign-up, an uploaded photo, an application sent with its reader and a session:
// all there after the server was killed and started again on the same folder, and gone with
// --fresh.
TEST(ServerRestart, WhatItWasToldSurvivesARestartUntilItStartsFresh)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    std::string session;
    QString photoPath;
    const QByteArray photo("\xFF\xD8\xFF\xE0" " a kept photo");
    {
        RunningServer first(stateSwitches(state));
        ASSERT_TRUE(first.waitUntilListening()) << first.log().toStdString();
        session = first.login();
        ASSERT_FALSE(session.empty());
        ASSERT_EQ(RunningServer::code(first.post("enter_latent_merchant", {{"access_token", session}, {"mchName", "留存商户"},
                                                                           {"phone", "13812340000"}, {"status", "1"}})), 0);
        httplib::Params signUp{
            {"userName", "周十"}, {"systemName", "zhoushi"}, {"cardId", "110105199003078510"}, {"phone", "13712340010"},
            {"password", RunningServer::md5("kept1")}, {"cardwhithManImg", "/upload/a.png"},
            {"legalIdPositiveImg", "/upload/b.png"}, {"legalIdNegativeImg", "/upload/c.png"}, {"proxyId", "3001"},
            {"bankCardId", "6222020200112233445"}, {"bankName", "中国工商银行"}, {"bankId", "ICBC"}, {"branchId", ""},
            {"branchName", "中国工商银行北京东城支行"}, {"bankCardImg", "/upload/d.png"}};
        signUp.emplace("smsToken", first.signUpToken("13712340010"));
        ASSERT_EQ(RunningServer::code(first.post("regist_user", signUp)), 0);
        const auto uploaded = first.client().Post("/Corvella-Miravo/upload_file",
                                                  httplib::MultipartFormDataItems{{"imageName", "picture1", "", ""},
                                                                                  {"image", photo.toStdString(), "shop.jpg", "image/jpeg"}});
        ASSERT_TRUE(uploaded);
        photoPath = result(RunningServer::parse(uploaded))[QStringLiteral("imagePath")].toString();
        ASSERT_FALSE(photoPath.isEmpty());
        httplib::Params application = RunningServer::application("", "880000000002", photoPath.toStdString());
        application.emplace("access_token", session);
        ASSERT_EQ(RunningServer::code(first.post("enter_mch_material", application)), 0);
        first.kill();
    }

    RunningServer second(stateSwitches(state));
    ASSERT_TRUE(second.waitUntilListening()) << second.log().toStdString();
    EXPECT_TRUE(second.log().contains(QStringLiteral("state restored from"))) << second.log().toStdString();
    EXPECT_TRUE(hasProspect(second, session, QStringLiteral("留存商户"))) << "the session and the prospect were kept";
    EXPECT_FALSE(second.login("zhoushi", "kept1").empty()) << "the sign-up was kept";
    const QJsonObject page = result(second.post("first_mch_page2", {{"access_token", session}}));
    const QJsonObject head = page[QStringLiteral("auditingAndAuditedList")].toArray().first().toObject();
    EXPECT_EQ(head[QStringLiteral("merchantName")].toString(), QStringLiteral("周敏"));
    EXPECT_EQ(head[QStringLiteral("status")].toInt(), 1);
    EXPECT_EQ(RunningServer::errorNo(second.post("sn_status/880000000002", {{"access_token", session}})), QStringLiteral("2302"))
        << "its reader stays bound";
    EXPECT_EQ(sitePicture(second, photoPath), photo) << "the photo was kept";
    // A new prospect after the restart takes a new id.
    ASSERT_EQ(RunningServer::code(second.post("enter_latent_merchant", {{"access_token", session}, {"mchName", "再来一户"},
                                                                        {"phone", "13812340001"}, {"status", "0"}})), 0);
    QSet<int> ids;
    for (const QJsonValue &p : second.post("latent_merchant_list", {{"access_token", session}})[QStringLiteral("result")].toArray())
        ids.insert(p[QStringLiteral("id")].toInt());
    EXPECT_EQ(ids.size(), 7);
    EXPECT_EQ(second.stop(), 0);

    RunningServer fresh(stateSwitches(state, true));
    ASSERT_TRUE(fresh.waitUntilListening()) << fresh.log().toStdString();
    const std::string again = fresh.login();
    EXPECT_FALSE(hasProspect(fresh, again, QStringLiteral("留存商户")));
    EXPECT_TRUE(fresh.login("zhoushi", "kept1").empty());
    EXPECT_EQ(RunningServer::code(fresh.post("sn_status/880000000002", {{"access_token", again}})), 0);
    EXPECT_TRUE(sitePicture(fresh, photoPath).isEmpty());
    EXPECT_EQ(RunningServer::errorNo(fresh.post("latent_merchant_list", {{"access_token", session}})), QStringLiteral("1006"))
        << "the old session is gone too";
}

// A state file that cannot be read is set aside untouched, the server says so and starts from its
// demo data, and writes a good state file again. Parts of a readable file that hold the wrong
// kind of value are skipped without harm, and the file is kept whole beside the new one.
TEST(ServerRestart, ADamagedStateFileIsSetAsideAndTheServerStartsFromTheDemoData)
{
    struct Case {
        const char *what;
        QByteArray content;
        bool readable;   // read, with parts skipped: copied aside rather than renamed
    } const cases[] = {
        {"bytes that are not JSON", QByteArray("\x00\x01garbage{", 10), false},
        {"a file cut short", QByteArray(R"({"kind":"miravo-devserver state","version":1,"parts":{"members":[{"systemId":1001,"login)"), false},
        {"another program's JSON", QByteArray(R"({"hello":"world"})"), false},
        {"a later version", QByteArray(R"({"kind":"miravo-devserver state","version":99,"parts":{}})"), false},
        {"an empty file", QByteArray(), false},
        {"parts of the wrong kind", QByteArray(R"({"kind":"miravo-devserver state","version":1,"parts":{"members":5,)"
                                               R"("sessions":[1,2],"prospects":{"list":{"0":7},"nextProspectId":"a"},)"
                                               R"("data.applications":[1],"readers":{"readerBindings":"x","merchantReaders":{}}}})"),
         true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();

        RunningServer server(stateSwitches(dir.path()));
        ASSERT_TRUE(server.waitUntilListening()) << c.what << ": " << server.log().toStdString();
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("state.json.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.what << ": " << server.log().toStdString();
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.content) << c.what << ": set aside as it was";
        if (!c.readable) {
            EXPECT_TRUE(server.log().contains(QStringLiteral("was damaged"))) << c.what << ": " << server.log().toStdString();
        } else {
            EXPECT_TRUE(server.log().contains(QStringLiteral("copied aside as"))) << c.what << ": " << server.log().toStdString();
            for (const char *part : {"members", "sessions", "prospects", "readers", "data.applications"})
                EXPECT_TRUE(QRegularExpression(QStringLiteral("left at the demo data: .*\\b%1\\b").arg(QLatin1String(part)))
                                .match(server.log()).hasMatch())
                    << c.what << ": " << part << " in " << server.log().toStdString();
        }
        // The demo data answers.
        const std::string token = server.login();
        ASSERT_FALSE(token.empty()) << c.what;
        EXPECT_TRUE(hasProspect(server, token, QStringLiteral("王小明"))) << c.what;
        EXPECT_EQ(RunningServer::errorNo(server.post("sn_status/880000002001", {{"access_token", token}})), QStringLiteral("2302")) << c.what;
        EXPECT_EQ(RunningServer::code(server.post("first_mch_page2", {{"access_token", token}})), 0) << c.what;
        ASSERT_EQ(RunningServer::code(server.post("enter_latent_merchant", {{"access_token", token}, {"mchName", "新商户"},
                                                                            {"phone", "13812340002"}, {"status", "1"}})), 0);
        EXPECT_TRUE(server.running()) << c.what;
        // A good state file again.
        QFile rewritten(dir.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(rewritten.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << c.what;
        EXPECT_EQ(doc[QStringLiteral("version")].toInt(), 1) << c.what;
    }
}

// A state file that reads but holds entries of a list that this server cannot take: the entries
// that read are kept, each one dropped is named in the log, and the file is copied aside whole, as
// it was, before the server writes its state again. The state written then reads without loss.
TEST(ServerRestart, TheEntriesThatReadAreKeptAndEachDroppedOneIsNamed)
{
    QTemporaryDir dir;
    std::string session;
    {
        RunningServer first(stateSwitches(dir.path()));
        ASSERT_TRUE(first.waitUntilListening()) << first.log().toStdString();
        session = first.login();
        ASSERT_EQ(RunningServer::code(first.post("enter_latent_merchant", {{"access_token", session}, {"mchName", "留存商户"},
                                                                           {"phone", "13812340004"}, {"status", "1"}})), 0);
        first.kill();
    }

    // Entries of the wrong shape among the good ones: three prospects and a member.
    QFile file(dir.filePath(QStringLiteral("state.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject parts = top[QStringLiteral("parts")].toObject();
    QJsonObject prospects = parts[QStringLiteral("prospects")].toObject();
    QJsonArray list = prospects[QStringLiteral("list")].toArray();
    ASSERT_GE(list.size(), 6);
    list.insert(1, 7);
    list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("remarks"), QJsonArray()}});
    list.append(QJsonObject{{QStringLiteral("id"), 1999}, {QStringLiteral("mchName"), QStringLiteral("无备注")}});
    prospects[QStringLiteral("list")] = list;
    parts[QStringLiteral("prospects")] = prospects;
    QJsonArray members = parts[QStringLiteral("members")].toArray();
    QJsonObject added;   // with the demo member's password
    for (const QJsonValue &m : std::as_const(members))
        if (m[QStringLiteral("loginName")].toString() == QStringLiteral("demo"))
            added = m.toObject();
    ASSERT_FALSE(added.isEmpty());
    added[QStringLiteral("systemId")] = 4242;
    added[QStringLiteral("loginName")] = QStringLiteral("kept4242");
    QJsonObject unreadable = added;
    unreadable[QStringLiteral("systemId")] = QStringLiteral("4243");
    unreadable[QStringLiteral("loginName")] = QStringLiteral("dropped4243");
    members.insert(0, unreadable);
    members.append(added);
    parts[QStringLiteral("members")] = members;
    top[QStringLiteral("parts")] = parts;
    const QByteArray edited = QJsonDocument(top).toJson();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(edited);
    file.close();

    {
        RunningServer second(stateSwitches(dir.path()));
        ASSERT_TRUE(second.waitUntilListening()) << second.log().toStdString();
        const QString log = second.log();
        const int lastProspect = int(list.size()) - 1;
        for (const QString &named : {QStringLiteral("prospects: list[1] "), QStringLiteral("prospects: list[%1] ").arg(lastProspect - 1),
                                     QStringLiteral("prospects: list[%1] ").arg(lastProspect), QStringLiteral("members: [0] ")})
            EXPECT_TRUE(log.contains(QStringLiteral("state entry dropped, ") + named)) << named.toStdString() << " in " << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("state entry dropped")), 4) << log.toStdString();

        EXPECT_TRUE(hasProspect(second, session, QStringLiteral("留存商户"))) << "the list's other entries were kept";
        EXPECT_TRUE(hasProspect(second, session, QStringLiteral("王小明")));
        EXPECT_FALSE(hasProspect(second, session, QStringLiteral("无备注")));
        EXPECT_FALSE(second.login("kept4242", "miravo123").empty()) << "the members' other entries were kept";
        EXPECT_TRUE(second.login("dropped4243", "miravo123").empty());

        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("state.json.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << log.toStdString();
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), edited) << "copied aside as it was";
        EXPECT_EQ(second.stop(), 0);
    }

    // What was written then is whole: the next start drops nothing and sets nothing aside.
    RunningServer third(stateSwitches(dir.path()));
    ASSERT_TRUE(third.waitUntilListening()) << third.log().toStdString();
    EXPECT_FALSE(third.log().contains(QStringLiteral("state entry dropped"))) << third.log().toStdString();
    EXPECT_FALSE(third.log().contains(QStringLiteral("not of their shape"))) << third.log().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("state.json.damaged-*")}, QDir::Files).size(), 1);
    EXPECT_TRUE(hasProspect(third, session, QStringLiteral("留存商户")));
    EXPECT_FALSE(third.login("kept4242", "miravo123").empty());
}

// What reads as JSON and yet would not come back from the state the server writes again: a part
// that this server does not know, a second member under one systemId, a member's field that holds
// another kind of value than the server keeps there. Each is named in the log and the file is
// copied aside whole before it is written over; the good entries are kept.
TEST(ServerRestart, WhatWouldNotBeWrittenBackIsNamedAndTheFileCopiedAside)
{
    QTemporaryDir base;
    {
        RunningServer first(stateSwitches(base.path()));
        ASSERT_TRUE(first.waitUntilListening()) << first.log().toStdString();
        first.kill();
    }
    QFile written(base.filePath(QStringLiteral("state.json")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject top = QJsonDocument::fromJson(written.readAll()).object();
    const QJsonObject parts = top[QStringLiteral("parts")].toObject();
    const QJsonArray members = parts[QStringLiteral("members")].toArray();
    qsizetype demoAt = -1;
    for (qsizetype i = 0; i < members.size(); ++i)
        if (members[i][QStringLiteral("loginName")].toString() == QStringLiteral("demo"))
            demoAt = i;
    ASSERT_GE(demoAt, 0);
    const QJsonObject demo = members[demoAt].toObject();

    struct Case {
        const char *what;
        std::function<void(QJsonObject &parts, QJsonArray &members)> damage;
        QString named;   // what the log names
    };
    const QString twinAt = QStringLiteral("members: [%1] ").arg(members.size());
    const QString demoEntry = QStringLiteral("members: [%1] ").arg(demoAt);
    const Case cases[] = {
        {"a part this server does not know",
         [](QJsonObject &p, QJsonArray &) { p.insert(QStringLiteral("laterPart"), QJsonObject{{QStringLiteral("n"), 1}}); },
         QStringLiteral("laterPart")},
        {"a second member under the demo member's systemId",
         [&](QJsonObject &, QJsonArray &m) {
             QJsonObject twin = demo;
             twin[QStringLiteral("loginName")] = QStringLiteral("twin");
             m.append(twin);
         },
         twinAt},
        {"a member's status written as a number",
         [&](QJsonObject &, QJsonArray &m) {
             QJsonObject changed = demo;
             changed[QStringLiteral("authStatus")] = 2;
             m[demoAt] = changed;
         },
         demoEntry},
        {"a member's bank written as a text",
         [&](QJsonObject &, QJsonArray &m) {
             QJsonObject changed = demo;
             changed[QStringLiteral("bank")] = QStringLiteral("招商银行");
             m[demoAt] = changed;
         },
         demoEntry},
    };
    for (const Case &c : cases) {
        QJsonObject damagedParts = parts;
        QJsonArray damagedMembers = members;
        c.damage(damagedParts, damagedMembers);
        damagedParts[QStringLiteral("members")] = damagedMembers;
        QJsonObject damagedTop = top;
        damagedTop[QStringLiteral("parts")] = damagedParts;
        const QByteArray content = QJsonDocument(damagedTop).toJson();

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        RunningServer server(stateSwitches(dir.path()));
        ASSERT_TRUE(server.waitUntilListening()) << c.what << ": " << server.log().toStdString();
        const QString log = server.log();
        EXPECT_TRUE(log.contains(c.named)) << c.what << ": " << c.named.toStdString() << " in " << log.toStdString();
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("state.json.damaged-*")}, QDir::Files);
        EXPECT_FALSE(server.login().empty()) << c.what << ": the demo member was kept";
        EXPECT_EQ(aside.size(), 1) << c.what << ": " << log.toStdString();
        if (aside.size() != 1)
            continue;
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content) << c.what << ": copied aside as it was";
    }
}

// A second server on a folder in use is refused and leaves the first one's state alone; once the
// first has stopped, the folder is free again.
TEST(ServerRestart, OneServerAtATimeUsesAStateFolder)
{
    QTemporaryDir dir;
    RunningServer first(stateSwitches(dir.path()));
    ASSERT_TRUE(first.waitUntilListening()) << first.log().toStdString();
    const std::string token = first.login();
    ASSERT_EQ(RunningServer::code(first.post("enter_latent_merchant", {{"access_token", token}, {"mchName", "先来的"},
                                                                       {"phone", "13812340003"}, {"status", "1"}})), 0);

    RunningServer second(stateSwitches(dir.path(), true));
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(second.log().contains(QStringLiteral("in use by another devserver"))) << second.log().toStdString();
    EXPECT_TRUE(hasProspect(first, token, QStringLiteral("先来的"))) << "--fresh of the refused one dropped nothing";
    EXPECT_EQ(first.stop(), 0);

    RunningServer third(stateSwitches(dir.path()));
    ASSERT_TRUE(third.waitUntilListening()) << third.log().toStdString();
    EXPECT_TRUE(hasProspect(third, token, QStringLiteral("先来的")));
}
