// The form of the text record: every key and value for both merchant types, the optional photos
// and licence numbers of new applications and corrections, the photo source flags, and the
// numbers' form under another locale.
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsSubmitParam.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kMobile = QStringLiteral("13912345678");
const QString kToken = QStringLiteral("tok-123");
const LocationCoordinate2D kShanghai{31.230416, 121.473701};

// A filled record of the type, as the wizard leaves it, with the four base photos uploaded.
MerchantsInfo::Ptr filledRecord(int type)
{
    // The shared account is filled in before the shared record is set up under the new-application
    // key of kMobile, and the record is then taken back from the shared instance. kMobile is also
    // expected back as both "account" and "mobile".
    const auto session = AccountInfo::sharedAccountInfo();
    session->setMemberId(1001);
    session->setAccountName(QStringLiteral("demo"));
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(kMobile));
    auto r = MerchantsInfo::sharedMerchantsInfo();
    r->setMerchantType(type);
    r->setAccount(kMobile);
    r->setApplierName(QStringLiteral("张三"));
    r->setIdentifyID(QStringLiteral("110101199003077777"));
    // Each setting has an id and a display name, and both are sent: "r1" goes to settleRate and
    // "0.6%" to settlementRate, "c1" to settleCycles and "T+1" to settlementInterval.
    r->setSettlementRate(QStringLiteral("r1"));
    r->setSettlementRateName(QStringLiteral("0.6%"));
    r->setSettlementCycle(QStringLiteral("c1"));
    r->setSettlementCycleName(QStringLiteral("T+1"));
    r->setSnNumber(QStringLiteral("880000000001"));
    // County code 310101 reaches the form only for a merchant. An individual's businessRegionCode
    // is expected to be the bank city's code, 310100.
    r->merchantShopAddress()->setCountyName(QStringLiteral("上海市黄浦区"));
    r->merchantShopAddress()->setCountyCode(QStringLiteral("310101"));
    r->merchantShopAddress()->setDetailAddress(QStringLiteral("南京东路1号"));
    r->setAccountBankCityName(QStringLiteral("上海市"));
    r->setAccountBankCityCode(QStringLiteral("310100"));
    r->setAccountBankCode(QStringLiteral("0102"));
    r->setAccountNumber(QStringLiteral("6222020200112233445"));
    r->setBankName(QStringLiteral("中国工商银行"));
    r->setAccountBranchBankID(QStringLiteral("102290000011"));
    r->setAccountBranchBankName(QStringLiteral("工商银行南京东路支行"));
    // The scope number is expected back as text, so 12 becomes serviceType "12" and -1 becomes
    // "-1".
    r->setBusinessScope(12);
    r->setBusinessScopeName(QStringLiteral("餐饮"));
    r->setMCCcode(QStringLiteral("5812"));
    r->setCodeid(QStringLiteral("0742"));
    r->setMerchantShopName(QStringLiteral("张三小吃"));
    // The photo indices map to keys as follows: 0 to legalIdPositive, 1 to legalIdNegative, 2 to
    // picture1 and 3 to bankCardPositive. The later cases use 4 for businessLicense, 5 orgCode, 6
    // taxRegistration, 7 picture6, 8 leaseAgreement, 13 userMerchantPic and 14 Picture7.
    for (int i : {0, 1, 2, 3})
        r->setBackImagePath(i, QStringLiteral("/upload/p%1.jpg").arg(i));
    if (type == 2) {
        // Only a merchant has these four, sent as picture2, picture4, picture5 and picture3 in
        // index order.
        for (int i : {9, 10, 11, 12})
            r->setBackImagePath(i, QStringLiteral("/upload/p%1.jpg").arg(i));
    }
    return r;
}

// Puts a photo file of index into the record's folder.
void takePhoto(const MerchantsInfo &r, int index)
{
    r.creatImageFolderIfNecessary();
    // The picture content is irrelevant; a file at this path only has to decode as an image, since
    // a file holding plain text counts as no photo.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // ASSERT_TRUE in a void helper returns only from the helper, so the failure is recorded but
    // the calling case goes on running.
    ASSERT_TRUE(MerchantsInfo::saveImage(image, r.localImagePath(index)));
}

// A correction: the record holds audit marks; keys listed are rejected.
void markRejected(MerchantsInfo &r, std::initializer_list<int> keys)
{
    // Marks are keyed by the audit key written as decimal text, with false meaning rejected. An
    // empty key list still makes the record a correction, because the audit status is set to
    // false.
    QVariantMap marks;
    for (int k : keys)
        marks.insert(QString::number(k), false);
    r.setAuditStatus(false);
    r.setAuditStatusDic(marks);
}

using Form = QVariantMap;

// Every key an individual's new application sends without its optional photos.
const Form individualForm{
    {"account", kMobile}, {"settleRate", "r1"}, {"settlementRate", "0.6%"}, {"settleCycles", "c1"},
    {"settlementInterval", "T+1"}, {"picture1", "/upload/p2.jpg"}, {"legalIdPositive", "/upload/p0.jpg"},
    {"legalIdNegative", "/upload/p1.jpg"}, {"bankCardPositive", "/upload/p3.jpg"}, {"terminalNo", "880000000001"},
    {"merchantContact", "张三"}, {"cardId", "110101199003077777"}, {"businessRegionName", "上海市黄浦区"},
    // an individual's business region is the bank account's
    {"businessRegionCode", "310100"}, {"businessAddress", "南京东路1号"}, {"bankRegionName", "上海市"},
    {"bankRegionCode", "310100"}, {"collectBankCode", "0102"}, {"bankAccout", "6222020200112233445"},
    {"bankAccName", "张三"}, {"bankName", "中国工商银行"}, {"accoutType", "1"}, {"unionNo", "102290000011"},
    {"unionName", "工商银行南京东路支行"}, {"mobile", kMobile}, {"level", "7"}, {"latitude", "31.230416"},
    {"longitude", "121.473701"}, {"serviceType", "12"}, {"servicesScope", "餐饮"}, {"applyRemark", ""},
    {"merchantId", ""}, {"legalIdPositiveSource", ""}, {"legalIdNegativeSource", ""}, {"picture1Source", ""},
    {"bankCardPositiveSource", ""}, {"userMerchantPicSource", ""}, {"picture7Source", ""}, {"mccCode", "5812"},
    {"mccGroup", "0742"}, {"access_token", kToken}, {"userMerchantPic", "clear"}, {"Picture7", "clear"},
};

// The merchant form starts from the individual's form and then overrides some keys. It switches
// businessRegionCode to the county code and level from "7" to "6". It also adds the nine extra
// source flags, the licence numbers and photos cleared, and the four required merchant photos.
Form merchantForm()
{
    // Works on a copy so individualForm stays intact; inserting a map replaces the values of keys
    // the two maps share.
    Form f = individualForm;
    f.insert({{"businessRegionCode", "310101"}, {"level", "6"}, {"businessLicenseSource", ""}, {"orgCodeSource", ""},
              {"taxRegistrationSource", ""}, {"picture6Source", ""}, {"leaseAgreementSource", ""},
              {"picture2Source", ""}, {"picture4Source", ""}, {"picture5Source", ""}, {"picture3Source", ""},
              {"businessLicenseNo", "clear"}, {"organizationcode", "clear"}, {"taxRegistrationNo", "clear"},
              {"businessLicense", "clear"}, {"leaseAgreement", "clear"}, {"orgCode", "clear"},
              {"taxRegistration", "clear"}, {"picture6", "clear"}, {"picture2", "/upload/p9.jpg"},
              {"picture4", "/upload/p10.jpg"}, {"picture5", "/upload/p11.jpg"}, {"picture3", "/upload/p12.jpg"},
              {"merchantName", "张三小吃"}});
    return f;
}

TEST(SubmitParam, ANewApplicationSendsEveryKeyOfItsType)
{
    auto individual = filledRecord(1);
    // Compares whole QVariantMaps, so this check also fails on a value of another type. The case
    // table below compares only text.
    EXPECT_EQ(formateSubmitParam(*individual, kToken, kShanghai, false), individualForm);
    EXPECT_EQ(individualForm.size(), 43);   // 41 fixed keys and the two optional photos

    auto merchant = filledRecord(2);
    EXPECT_EQ(formateSubmitParam(*merchant, kToken, kShanghai, false), merchantForm());
}

// A case changes the filled record and names the keys whose values differ from the full form;
// an invalid QVariant means the key is not sent.
struct FormCase {
    // Used as the SCOPED_TRACE label.
    const char *name;
    // 2 selects the merchant record and form, any other value the individual's.
    int type;
    // Passed as formateSubmitParam's last argument; true cases describe corrections.
    bool isModifyChants;
    std::function<void(MerchantsInfo &)> change;
    Form changed;
};

// A default-constructed QVariant is invalid, which the loop reads as "remove this key".
const QVariant absent;

const FormCase formCases[] = {
    {"corporate account of a merchant", 2, false, [](MerchantsInfo &r) { r.setBankAccountNameSelectType(3); },
     {{"bankAccName", "张三小吃"}, {"accoutType", "2"}}},
    {"corporate account of an individual stays private", 1, false,
     [](MerchantsInfo &r) { r.setBankAccountNameSelectType(3); }, {}},
    {"licence number typed without a photo", 2, false,
     [](MerchantsInfo &r) { r.setBusinessLicenceCodeNumber(QStringLiteral("91310000MA1K")); },
     {{"businessLicenseNo", "91310000MA1K"}}},
    {"lease photo taken and uploaded", 2, false,
     [](MerchantsInfo &r) { takePhoto(r, 8); r.setBackLeaseAgreementImagePath(QStringLiteral("/upload/p8.jpg")); },
     {{"leaseAgreement", "/upload/p8.jpg"}}},
    {"lease photo on the device without a server path is left out", 2, false,
     [](MerchantsInfo &r) { takePhoto(r, 8); }, {{"leaseAgreement", absent}}},
    {"licence photo on the device sends its number even when empty", 2, false,
     [](MerchantsInfo &r) { takePhoto(r, 4); r.setBackBusinessLicenceImagePath(QStringLiteral("/upload/p4.jpg")); },
     {{"businessLicense", "/upload/p4.jpg"}, {"businessLicenseNo", ""}}},
    {"a file that is no image counts as no photo", 2, false,
     [](MerchantsInfo &r) {
         // Writes text where photo 8 would be and records a server path, yet leaseAgreement stays
         // "clear", because an undecodable file is not taken as a photo.
         r.creatImageFolderIfNecessary();
         QFile f(r.localImagePath(8));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("not an image");
         r.setBackLeaseAgreementImagePath(QStringLiteral("/upload/p8.jpg"));
     },
     {}},
    {"optional photos of an individual uploaded", 1, false,
     [](MerchantsInfo &r) {
         // Both photos are on the device, but p14's server path is the text "null". So Picture7 is
         // expected to be left out while userMerchantPic is sent.
         takePhoto(r, 13); takePhoto(r, 14);
         r.setBackPartnersImagePath(QStringLiteral("/upload/p13.jpg"));
         r.setBackSupplementaryImagePath(QStringLiteral("null"));
     },
     {{"userMerchantPic", "/upload/p13.jpg"}, {"Picture7", absent}}},
    {"text null and unset fields go as empty texts", 1, false,
     [](MerchantsInfo &r) { r.setSnNumber(QStringLiteral("null")); r.setBankName(QString()); r.setNotes(QStringLiteral("请尽快")); },
     {{"terminalNo", ""}, {"bankName", ""}, {"applyRemark", "请尽快"}}},
    {"no scope chosen", 1, false, [](MerchantsInfo &r) { r.setBusinessScope(-1); }, {{"serviceType", "-1"}}},
    {"correction: supplementary rejected and not taken again", 1, true,
     [](MerchantsInfo &r) {
         // Only the supplementary photo is rejected, and no new one was taken. It goes as "clear",
         // while the partner photo keeps its old server path and the merchant id is sent.
         markRejected(r, {MerchantAuditKeyPicture7});
         r.setMerchantId(QStringLiteral("M100"));
         r.setBackPartnersImagePath(QStringLiteral("/old/p13.jpg"));
         r.setBackSupplementaryImagePath(QStringLiteral("/old/p14.jpg"));
     },
     {{"Picture7", "clear"}, {"userMerchantPic", "/old/p13.jpg"}, {"merchantId", "M100"}}},
    {"correction: supplementary taken again and uploaded", 1, true,
     [](MerchantsInfo &r) {
         markRejected(r, {MerchantAuditKeyPicture7});
         // No partner path is set and no photo 13 exists, so userMerchantPic is left out entirely.
         takePhoto(r, 14);
         r.setBackSupplementaryImagePath(QStringLiteral("/upload/p14.jpg"));
     },
     {{"Picture7", "/upload/p14.jpg"}, {"userMerchantPic", absent}}},
    {"correction: licence rejected, no new photo, empty number", 2, true,
     [](MerchantsInfo &r) {
         // With only the licence rejected, both its photo and number go as "clear". The unrejected
         // numbers go empty, and the old server paths of photos 5 to 8, 13 and 14 are sent
         // unchanged.
         markRejected(r, {MerchantAuditKeyBusinessLicense});
         for (int i : {5, 6, 7, 8, 13, 14})
             r.setBackImagePath(i, QStringLiteral("/old/p%1.jpg").arg(i));
     },
     {{"businessLicense", "clear"}, {"businessLicenseNo", "clear"}, {"organizationcode", ""},
      {"taxRegistrationNo", ""}, {"orgCode", "/old/p5.jpg"}, {"taxRegistration", "/old/p6.jpg"},
      {"picture6", "/old/p7.jpg"}, {"leaseAgreement", "/old/p8.jpg"}, {"userMerchantPic", "/old/p13.jpg"},
      {"Picture7", "/old/p14.jpg"}}},
    {"merchant's photo step flags by photo index", 2, false,
     [](MerchantsInfo &r) {
         // Even indices get "3" and odd ones "0", and index 9 is then "1". Each source flag
         // follows its photo index, so picture2Source (index 9) is "1" and picture4Source (index
         // 10) is "3".
         QStringList flags;
         for (int i = 0; i < 15; ++i)
             flags << QString::number(i % 2 ? 0 : 3);
         flags[9] = QStringLiteral("1");
         r.setIsTakePictre(flags);
     },
     {{"legalIdPositiveSource", "3"}, {"legalIdNegativeSource", "0"}, {"picture1Source", "3"},
      {"bankCardPositiveSource", "0"}, {"businessLicenseSource", "3"}, {"orgCodeSource", "0"},
      {"taxRegistrationSource", "3"}, {"picture6Source", "0"}, {"leaseAgreementSource", "3"},
      {"picture2Source", "1"}, {"picture4Source", "3"}, {"picture5Source", "0"}, {"picture3Source", "3"},
      {"userMerchantPicSource", "0"}, {"picture7Source", "3"}}},
    {"individual's flags: six slots, a short list sends empty for the missing", 1, false,
     [](MerchantsInfo &r) { r.setIsTakePictre({"1", "0", "1", "3", "0"}); },
     {{"legalIdPositiveSource", "1"}, {"legalIdNegativeSource", "0"}, {"picture1Source", "1"},
      {"bankCardPositiveSource", "3"}, {"userMerchantPicSource", "0"}, {"picture7Source", ""}}},
    {"correction without a flag list sends the server's flags", 1, true,
     [](MerchantsInfo &r) {
         // An empty rejection list makes this a correction without a flag list. Source i is set to
         // text i, so the individual's six flags expected are indices 0 to 3, 13 and 14.
         markRejected(r, {});
         for (int i = 0; i < 15; ++i)
             r.setImageSource(i, QString::number(i));
         r.setBackPartnersImagePath(QStringLiteral("/old/p13.jpg"));
         r.setBackSupplementaryImagePath(QStringLiteral("/old/p14.jpg"));
     },
     {{"legalIdPositiveSource", "0"}, {"legalIdNegativeSource", "1"}, {"picture1Source", "2"},
      {"bankCardPositiveSource", "3"}, {"userMerchantPicSource", "13"}, {"picture7Source", "14"},
      {"userMerchantPic", "/old/p13.jpg"}, {"Picture7", "/old/p14.jpg"}}},
    {"a new application ignores the server's flags", 1, false,
     [](MerchantsInfo &r) { r.setImageSource(0, QStringLiteral("1")); }, {}},
};

TEST(SubmitParam, OptionalPhotosNumbersAndSourcesFollowTheRecord)
{
    // Each case starts from a freshly filled record and from its type's full form, patched with
    // the case's changes.
    for (const FormCase &c : formCases) {
        SCOPED_TRACE(c.name);
        auto r = filledRecord(c.type);
        c.change(*r);
        Form expected = c.type == 2 ? merchantForm() : individualForm;
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it) {
            if (it.value().isValid())
                expected.insert(it.key(), it.value());
            else
                expected.remove(it.key());
        }
        const Form form = formateSubmitParam(*r, kToken, kShanghai, c.isModifyChants);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(form.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(form.keys(), expected.keys());
        // Runs after every case, since an ASSERT inside a case's change lambda returns only from
        // that lambda.
        r->deleteFromCache();
    }
}

TEST(SubmitParam, NumbersKeepTheirDecimalPointUnderAGermanLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The result is copied into a string, because the next setlocale call may overwrite the text
    // the returned pointer refers to.
    const std::string cBefore = std::setlocale(LC_NUMERIC, nullptr);
    // The result is not checked; where the machine lacks this locale, only Qt's default locale is
    // German.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");   // where the machine has it
    auto r = filledRecord(1);
    const Form form = formateSubmitParam(*r, kToken, {-0.5, 1234.25}, false);
    // Both locales are restored before the checks run, so the tests after this one run under the
    // original settings.
    std::setlocale(LC_NUMERIC, cBefore.c_str());
    QLocale::setDefault(before);
    // The expected text has a dot and six decimals whatever the locale, so -0.5 becomes
    // "-0.500000" and 1234.25 becomes "1234.250000", with no digit grouping.
    EXPECT_EQ(form.value("latitude").toString(), QStringLiteral("-0.500000"));
    EXPECT_EQ(form.value("longitude").toString(), QStringLiteral("1234.250000"));

    // A value-initialised coordinate is expected to send zeros in the same six-decimal form.
    const Form unlocated = formateSubmitParam(*r, kToken, {}, false);
    EXPECT_EQ(unlocated.value("latitude").toString(), QStringLiteral("0.000000"));
}

} // namespace
