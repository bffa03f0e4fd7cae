// The local business server's prospect actions and its shop-photo site, over HTTP against the
// built server: the demo prospects, a prospect added with an uploaded photo, its status and
// remarks, and the photos the site serves.
#include "RunningServer.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A fixture that starts a fresh server for each test, waits for it to listen, logs in and keeps
// the token, a client for the action API and the port of the separate photo site. Action calls go
// through call, which adds the token and either posts a form or builds a GET query; list and
// prospect unwrap the reply's "result" member. Photos are fetched with a separate short-lived
// client on the photo port, under the "/img" prefix. The tests use these helpers to check the demo
// data, then run an added prospect through status, remark and field changes.
class ProspectActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The photo site listens from the start, on a free port of its own.
        server = std::make_unique<test::RunningServer>();
        // Each failed assertion prints the server log, and an ASSERT here stops the test before
        // any helper uses an unset port, token or client.
        ASSERT_TRUE(server->waitUntilListening()) << server->log().toStdString();
        ASSERT_NE(server->photoPort, 0) << server->log().toStdString();
        // The port is checked to be non-zero before it is narrowed to quint16.
        imgPort = quint16(server->photoPort);
        token = server->login();
        ASSERT_FALSE(token.empty());
        client = std::make_unique<httplib::Client>(server->client());
    }

    // params is taken by value, so adding the token never alters the caller's map; GET encodes
    // every parameter, token included, into the query string.
    QJsonObject call(const std::string &action, httplib::Params params, bool post = false)
    {
        params.emplace("access_token", token);
        const std::string path = "/Corvella-Miravo/" + action;
        return test::RunningServer::parse(post ? client->Post(path.c_str(), params)
                                               : client->Get((path + "?" + httplib::detail::params_to_query_str(params)).c_str()));
    }
    static int code(const QJsonObject &reply) { return test::RunningServer::code(reply); }
    // If the reply has no "result", toArray and toObject return an empty array or object, so these
    // helpers never throw on a failed call.
    QJsonArray list() { return call("latent_merchant_list", {})[QStringLiteral("result")].toArray(); }
    QJsonObject prospect(int id) { return call("latent_merchant", {{"id", std::to_string(id)}})[QStringLiteral("result")].toObject(); }
    // A new client per request, with a two-second connect timeout, so an unreachable photo site
    // fails quickly instead of hanging the test.
    httplib::Result image(const std::string &path)
    {
        httplib::Client site("127.0.0.1", imgPort);
        site.set_connection_timeout(2);
        return site.Get(("/img" + path).c_str());
    }

    std::unique_ptr<test::RunningServer> server;
    std::unique_ptr<httplib::Client> client;
    std::string token;
    quint16 imgPort = 0;
};

// The list entries must leave out "remarks" while the detail of the first prospect includes them.
TEST_F(ProspectActionsTest, TheDemoHasProspectsInEveryStatusWithRemarksAndPhotos)
{
    const QJsonArray all = list();
    QSet<int> statuses;
    QString photo;
    for (const QJsonValue &v : all) {
        statuses.insert(v[QStringLiteral("status")].toInt());
        EXPECT_FALSE(v.toObject().contains(QStringLiteral("remarks")));
        // Keeps the first non-empty shopPIC found.
        if (photo.isEmpty())
            photo = v[QStringLiteral("shopPIC")].toString();
    }
    EXPECT_EQ(statuses, (QSet<int>{0, 1, 2, 3}));
    const QJsonObject first = prospect(all.first()[QStringLiteral("id")].toInt());
    EXPECT_FALSE(first[QStringLiteral("remarks")].toArray().isEmpty());
    ASSERT_FALSE(photo.isEmpty());
    const auto res = image(photo.toStdString());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(res->body), "JPG").isNull());
    // A path that climbs out with ".." must get 404, not a file.
    EXPECT_EQ(image("/upload/../../etc/passwd")->status, 404);
    // The raw client is used here so that call cannot add the valid token.
    const auto anonymous = client->Get("/Corvella-Miravo/latent_merchant_list?access_token=wrong");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(anonymous->body)).object()[QStringLiteral("errorNo")].toString(),
              QStringLiteral("1006"));
}

TEST_F(ProspectActionsTest, AProspectIsAddedWithItsPhotoFollowedUpAndItsRemarksChanged)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The image part sends the phone number as its filename, with a generic content type, even
    // though the bytes are PNG.
    httplib::MultipartFormDataItems parts{{"imageName", "myBusinesspicture", "", ""},
                                          {"image", png.toStdString(), "13800138000", "application/octet-stream"}};
    // Posted without an access_token.
    const auto uploadRes = client->Post("/Corvella-Miravo/upload_file", parts);
    ASSERT_TRUE(uploadRes);
    const QString shopPIC = QJsonDocument::fromJson(QByteArray::fromStdString(uploadRes->body))
                                .object()[QStringLiteral("result")][QStringLiteral("imagePath")].toString();
    ASSERT_FALSE(shopPIC.isEmpty());

    const int before = int(list().size());
    ASSERT_EQ(code(call("enter_latent_merchant", {{"mchName", "孙丽"}, {"phone", "13800138000"}, {"shopName", ""}, {"serviceType", ""},
                                                  {"merchantAddr", ""}, {"shopPIC", shopPIC.toStdString()}, {"status", "3"},
                                                  {"remark", "第一次拜访"}}, true)), 0);
    const QJsonArray all = list();
    ASSERT_EQ(all.size(), before + 1);
    // Assumes the new prospect is listed last.
    const int id = all.last()[QStringLiteral("id")].toInt();
    QJsonObject added = prospect(id);
    // The "remark" given at creation becomes the prospect's first remark entry.
    EXPECT_EQ(added[QStringLiteral("remarks")].toArray().size(), 1);
    const auto uploaded = image(shopPIC.toStdString());
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->status, 200);

    EXPECT_EQ(code(call("up_latent_mch_status", {{"id", std::to_string(id)}, {"status", "0"}})), 0);
    // Status 9 lies outside the demo's 0 to 3 range and is rejected, leaving the stored status at
    // 0.
    EXPECT_NE(code(call("up_latent_mch_status", {{"id", std::to_string(id)}, {"status", "9"}})), 0);
    EXPECT_EQ(prospect(id)[QStringLiteral("status")].toInt(), 0);

    EXPECT_EQ(code(call("add_latent_mch_remark", {{"latentMerchantID", std::to_string(id)}, {"remark", "第二行\n备注"}})), 0);
    added = prospect(id);
    const QJsonArray remarks = added[QStringLiteral("remarks")].toArray();
    ASSERT_EQ(remarks.size(), 2);
    EXPECT_EQ(remarks.last()[QStringLiteral("remark")].toString(), QStringLiteral("第二行\n备注"));
    // Deletes the creation remark; deleting the same id again must fail.
    const std::string remarkId = std::to_string(remarks.first()[QStringLiteral("id")].toInt());
    EXPECT_EQ(code(call("del_latent_mch_remark", {{"id", remarkId}})), 0);
    EXPECT_NE(code(call("del_latent_mch_remark", {{"id", remarkId}})), 0);
    EXPECT_EQ(prospect(id)[QStringLiteral("remarks")].toArray().size(), 1);

    // An update keeps the remarks and changes the fields.
    EXPECT_EQ(code(call("enter_latent_merchant", {{"id", std::to_string(id)}, {"mchName", "孙丽丽"}, {"phone", "13800138000"},
                                                  {"shopName", "丽丽超市"}, {"serviceType", "5"}, {"merchantAddr", "无\t路 1 号"},
                                                  {"shopPIC", shopPIC.toStdString()}, {"status", "1"}}, true)), 0);
    // The update sends no "remark", so a count still at 1 shows it neither added nor dropped
    // remarks.
    added = prospect(id);
    EXPECT_EQ(added[QStringLiteral("mchName")].toString(), QStringLiteral("孙丽丽"));
    EXPECT_EQ(added[QStringLiteral("status")].toInt(), 1);
    EXPECT_EQ(added[QStringLiteral("remarks")].toArray().size(), 1);
}

} // namespace
