// The prospect records as screens read them, the address text both ways, and where shop photos
// are fetched from and kept.
#include "core/Units.h"
#include "platform/Config.h"
#include "platform/Paths.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "support/Harness.h"

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char *region;
    const char *street;
    const char *text;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ComposesAndReadsBack)
{
    const AddressCase c = GetParam();
    const QString region = QString::fromUtf8(c.region), street = QString::fromUtf8(c.street);
    EXPECT_EQ(LatentMerchantAddress::compose(region, street), QString::fromUtf8(c.text));
    const LatentMerchantAddress::Parts parts = LatentMerchantAddress::read(QString::fromUtf8(c.text));
    EXPECT_EQ(parts.region, region);
    EXPECT_EQ(parts.street, street);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressTest,
                         ::testing::Values(AddressCase{"北京市北京市东城区", "东直门 12 号", "北京市北京市东城区\t东直门 12 号"},
                                           AddressCase{"北京市北京市东城区", "", "北京市北京市东城区\t无"},
                                           AddressCase{"", "东直门 12 号", "无\t东直门 12 号"},
                                           AddressCase{"", "", ""}));

TEST(AddressReadTest, TextWithoutTabIsTheRegion)
{
    EXPECT_EQ(LatentMerchantAddress::read(QStringLiteral("天津市天津市和平区")).region, QStringLiteral("天津市天津市和平区"));
    EXPECT_TRUE(LatentMerchantAddress::read(QStringLiteral("天津市天津市和平区")).street.isEmpty());
    EXPECT_TRUE(LatentMerchantAddress::read(QStringLiteral("无")).region.isEmpty());
}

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
    void SetUp() override { kit::Config::setOverride(LatentMerchantPhotos::CompanySiteKey, QStringLiteral("http://site.example:8809/")); }
    void TearDown() override { kit::Config::clearOverrides(); }
};

TEST_F(PhotoPlacesTest, DownloadAddressEncodesEverySegmentAndRefusesDotSegments)
{
    EXPECT_EQ(LatentMerchantPhotos::downloadUrl(QStringLiteral("/upload/a b.png")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://site.example:8809/img/upload/a%20b.png"));
    EXPECT_EQ(LatentMerchantPhotos::downloadUrl(QStringLiteral("/upload/x.png?y=1#z")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://site.example:8809/img/upload/x.png%3Fy%3D1%23z"));
    EXPECT_TRUE(LatentMerchantPhotos::downloadUrl(QStringLiteral("/upload/../../etc/passwd")).isEmpty());
    EXPECT_TRUE(LatentMerchantPhotos::downloadUrl(QString()).isEmpty());
}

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
