// The prospect records as screens read them, the address text both ways, and where shop photos
// are fetched from and kept.
#include "core/Units.h"
#include "platform/Config.h"
#include "platform/Paths.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QDir>
#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A region, a street, and the single text that combines them.
struct AddressCase {
    const char *region;
    const char *street;
    const char *text;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

// Each case is checked both ways: composing must give the text, and reading the text must give
// back the same two parts.
TEST_P(AddressTest, ComposesAndReadsBack)
{
    const AddressCase c = GetParam();
    const QString region = QString::fromUtf8(c.region), street = QString::fromUtf8(c.street);
    EXPECT_EQ(LatentMerchantAddress::compose(region, street), QString::fromUtf8(c.text));
    const LatentMerchantAddress::Parts parts = LatentMerchantAddress::read(QString::fromUtf8(c.text));
    EXPECT_EQ(parts.region, region);
    EXPECT_EQ(parts.street, street);
}

// An empty part is written as 无, with the tab kept between the parts; when both parts are empty,
// the text itself is empty.
INSTANTIATE_TEST_SUITE_P(Addresses, AddressTest,
                         ::testing::Values(AddressCase{"北京市北京市东城区", "东直门 12 号", "北京市北京市东城区\t东直门 12 号"},
                                           AddressCase{"北京市北京市东城区", "", "北京市北京市东城区\t无"},
                                           AddressCase{"", "东直门 12 号", "无\t东直门 12 号"},
                                           AddressCase{"", "", ""}));

// Text with no tab is read wholly as the region with an empty street, and 无 alone reads as an
// empty region.
TEST(AddressReadTest, TextWithoutTabIsTheRegion)
{
    EXPECT_EQ(LatentMerchantAddress::read(QStringLiteral("天津市天津市和平区")).region, QStringLiteral("天津市天津市和平区"));
    EXPECT_TRUE(LatentMerchantAddress::read(QStringLiteral("天津市天津市和平区")).street.isEmpty());
    EXPECT_TRUE(LatentMerchantAddress::read(QStringLiteral("无")).region.isEmpty());
}

// The id sent as the text "42" reads as the number 42, and the status "2" reads as 2. The numeric
// serviceType 7 reads as the text "7". A null name becomes an empty string, and an array entry
// that is not an object is skipped, leaving one remark.
TEST(LatentMerchantRecordTest, ReadsMissingAndNullAsEmptyAndTextNumbers)
{
    const QJsonObject json{{QStringLiteral("id"), QStringLiteral("42")},
                           {QStringLiteral("mchName"), QJsonValue::Null},
                           {QStringLiteral("status"), QStringLiteral("2")},
                           {QStringLiteral("serviceType"), 7},
                           {QStringLiteral("remarks"),
                            QJsonArray{QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("remark"), QStringLiteral("a\nb")}},
                                       QStringLiteral("not an object")}}};
    const LatentMerchant m = LatentMerchant::fromJson(json);
    EXPECT_EQ(m.id, 42);
    EXPECT_EQ(m.mchName, QString(""));
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(m.serviceType, QStringLiteral("7"));
    ASSERT_EQ(m.remarks.size(), 1);
    EXPECT_EQ(m.remarks.first().id, QStringLiteral("9"));
    EXPECT_EQ(m.remarks.first().remark, QStringLiteral("a\nb"));
}

// A full update timestamp loses its year and seconds, and a remark time loses its seconds and
// fraction. A value too short for the cut is shown as it came.
TEST(LatentMerchantRecordTest, TimesAreCutOnlyWhereTheyReach)
{
    LatentMerchant m;
    m.updateTime = QStringLiteral("2015-03-09 14:05:59");
    EXPECT_EQ(m.shownUpdateTime(), QStringLiteral("03-09 14:05"));
    m.updateTime = QStringLiteral("03-09");   // too short to cut: shown as it came
    EXPECT_EQ(m.shownUpdateTime(), QStringLiteral("03-09"));
    LatentMerchantRemark r;
    r.createTime = QStringLiteral("2015-03-09 14:05:59.0");
    EXPECT_EQ(r.shownTime(), QStringLiteral("2015-03-09 14:05"));
    r.createTime = QStringLiteral("2015-03-09");
    EXPECT_EQ(r.shownTime(), QStringLiteral("2015-03-09"));
}

// The same status value has different names per screen: 0 is 关闭 in the list and 放弃跟进 on the
// follow-up page. An unknown value (4) has an empty list name, and a name that is not a picker
// text maps to a null string.
TEST(LatentMerchantStatusTest, NamesAndPickerValues)
{
    EXPECT_EQ(LatentMerchantStatusText::pickerTexts(),
              (QStringList{QStringLiteral("跟进中"), QStringLiteral("待联系"), QStringLiteral("已开通"), QStringLiteral("放弃跟进")}));
    EXPECT_EQ(LatentMerchantStatusText::listName(0), QStringLiteral("关闭"));
    EXPECT_EQ(LatentMerchantStatusText::followUpName(0), QStringLiteral("放弃跟进"));
    EXPECT_TRUE(LatentMerchantStatusText::listName(4).isEmpty());
    EXPECT_EQ(LatentMerchantStatusText::valueOfPickerText(QStringLiteral("放弃跟进")), QStringLiteral("0"));
    EXPECT_TRUE(LatentMerchantStatusText::valueOfPickerText(QStringLiteral("关闭")).isNull());
}

class PhotoPlacesTest : public ::testing::Test {
protected:
    // Points the photo site setting at a fixed host; TearDown clears the override, so later tests
    // do not see it.
    void SetUp() override { kit::Config::setOverride(LatentMerchantPhotos::CompanySiteKey, QStringLiteral("http://site.example:8809/")); }
    void TearDown() override { kit::Config::clearOverrides(); }
};

// Every path segment is percent-encoded under the site's img prefix, so ? and # become part of the
// file name rather than a query or fragment. A path with .. segments, or an empty path, yields an
// empty URL.
TEST_F(PhotoPlacesTest, DownloadAddressEncodesEverySegmentAndRefusesDotSegments)
{
    EXPECT_EQ(LatentMerchantPhotos::downloadUrl(QStringLiteral("/upload/a b.png")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://site.example:8809/img/upload/a%20b.png"));
    EXPECT_EQ(LatentMerchantPhotos::downloadUrl(QStringLiteral("/upload/x.png?y=1#z")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://site.example:8809/img/upload/x.png%3Fy%3D1%23z"));
    EXPECT_TRUE(LatentMerchantPhotos::downloadUrl(QStringLiteral("/upload/../../etc/passwd")).isEmpty());
    EXPECT_TRUE(LatentMerchantPhotos::downloadUrl(QString()).isEmpty());
}

// Whatever the path, the local copy lands directly in the photo folder. Files of the same name in
// different folders get different copies, and a path of only .. gets no copy.
TEST_F(PhotoPlacesTest, LocalCopyStaysInTheFolderAndDiffersPerPath)
{
    const QString folder = Units::saveMyBusinessImageFolderPath();
    const QString a = LatentMerchantPhotos::localCopyPath(QStringLiteral("/a/shop.png"));
    const QString b = LatentMerchantPhotos::localCopyPath(QStringLiteral("/b/shop.png"));
    const QString hostile = LatentMerchantPhotos::localCopyPath(QStringLiteral("../../Library/keep.plist"));
    for (const QString &p : {a, b, hostile}) {
        ASSERT_FALSE(p.isEmpty());
        EXPECT_EQ(QFileInfo(p).absolutePath(), QFileInfo(folder).absoluteFilePath()) << qPrintable(p);
    }
    EXPECT_NE(a, b);
    EXPECT_TRUE(LatentMerchantPhotos::localCopyPath(QStringLiteral("..")).isEmpty());
}

} // namespace

// The follow-up's changes go as GETs (status, remark saved, remark deleted), yet a connection cut
// after the server read one must not make the network manager send it again: the server would store
// the remark twice. Over a fresh connection and over one kept alive by an earlier read alike.
TEST(LatentMerchantRequestsTest, ChangesSentAsGetsGoOutOnceWhenTheConnectionIsCut)
{
    using test::FakeServer;
    // One change request: how to build it, and the action path it is sent to.
    struct Case {
        const char *name;
        std::function<LMRequest::Ptr()> make;
        const char *action;
    };
    const Case cases[] = {
        {"StatusChange", [] { return LatentMerchantRequests::updateStatus(31, QStringLiteral("2")); }, "up_latent_mch_status"},
        {"RemarkSaved", [] { return LatentMerchantRequests::addRemark(31, QStringLiteral("备注")); }, "add_latent_mch_remark"},
        {"RemarkDeleted", [] { return LatentMerchantRequests::deleteRemark(QStringLiteral("74")); }, "del_latent_mch_remark"},
    };
    // Every change is tried once over a connection per request and once over a connection kept
    // alive by the earlier read.
    for (const auto connections : {FakeServer::Connections::OnePerRequest, FakeServer::Connections::KeptAlive}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (connections == FakeServer::Connections::KeptAlive ? " kept alive" : " fresh"));
            // A new server for each case, so the counts below cover only this case's requests.
            FakeServer server(FakeServer::Mode::Http, connections);
            server.useAsBusinessServer();
            const QString actionPath = QStringLiteral("/Corvella-Miravo/") + QLatin1String(c.action);
            server.on(QStringLiteral("/Corvella-Miravo/latent_merchant_list"), test::Reply::ok(QJsonArray()));
            // The server reads the change request and then closes the connection without
            // answering.
            server.on(actionPath, test::Reply::closeUnanswered());
            // A read first, so that a kept-alive connection is there to be reused.
            auto read = LatentMerchantRequests::list();
            read->startAsynchronous();
            ASSERT_TRUE(test::waitUntil([&] { return read->isFinished(); }));

            LMRequest::Ptr change = c.make();
            // The change must be a GET, which is the method the retry concern applies to.
            ASSERT_EQ(change->requestMethod(), QStringLiteral("GET"));
            int failures = 0, completions = 0;
            change->setFailedBlock([&] { ++failures; });
            change->setCompletionBlock([&] { ++completions; });
            change->startAsynchronous();
            ASSERT_TRUE(test::waitUntil([&] { return change->isFinished(); }));
            test::spin(50);   // a resend would show here
            // The cut must end in exactly one failure callback and no completion, with the server
            // having seen the request only once, as a GET.
            EXPECT_EQ(failures, 1);
            EXPECT_EQ(completions, 0);
            EXPECT_EQ(server.count(actionPath), 1);
            EXPECT_EQ(server.last(actionPath).method, QStringLiteral("GET"));
        }
    }
}
