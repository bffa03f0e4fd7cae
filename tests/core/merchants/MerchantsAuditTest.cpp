/*
 * Tests how MerchantsInfo turns a server's application detail into the shared correction record.
 * The checks cover the audit key table that maps server fields to items 1 to 41, the remarks that
 * mark items rejected, the marks of opened items, how field values are read, the merge with a
 * cached earlier record, and the refusal of unsuitable details. Each case edits the fixture's
 * rejectedDetail through detailWith, runs parseMerchantsInfoAndAuditStatusFromDic, and inspects
 * sharedMerchantsInfo. Tests that need an earlier record save it to the cache first; one test also
 * clears memory, so the parse has to read that record back from the cache.
 */
#include "MerchantsFixture.h"
#include "core/DictionaryAdditions.h"
#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/ObjectCache.h"

#include <QJsonArray>
#include <QSet>
#include <gtest/gtest.h>

using namespace merchantstest;

namespace {

// Uses the MerchantsTest fixture unchanged; the separate name only groups these tests.
class MerchantsAudit : public MerchantsTest {};

// Builds one element of the detail's remark array; field and status take any JSON value, so cases
// can feed numbers, texts or nulls where names and statuses are expected.
QJsonObject remark(const QJsonValue &field, const QJsonValue &status)
{
    return QJsonObject{{QStringLiteral("field"), field}, {QStringLiteral("status"), status},
                       {QStringLiteral("remark"), QStringLiteral("请重新提交")}};
}

// The keys that read NO, of 1 to 41 (plus 0 and 42, which no remark can name).
QSet<int> rejectedKeys(const MerchantsInfo &record)
{
    QSet<int> out;
    // Scans keys 0 and 42 too, so a key outside the table that reads NO still shows up: these two
    // read YES on a correction but NO on a new application.
    for (int key = 0; key <= 42; ++key)
        if (!record.auditStatusForKey(key))
            out.insert(key);
    return out;
}

// Every key from 0 to 42, which is the rejected set a new application must give.
QSet<int> allKeys()
{
    QSet<int> out;
    for (int key = 0; key <= 42; ++key)
        out.insert(key);
    return out;
}

// Values to put into the fixture's detail; kRemove takes the key out.
using Changes = QList<std::pair<QString, QJsonValue>>;
// Marker only: detailWith removes the key instead of storing this value.
const QJsonValue kRemove = QJsonValue(QJsonValue::Undefined);

// Starts from a fresh copy of the fixture detail on every call, so changes never build up between
// cases; pairs apply in list order, and a later pair for the same key wins.
QJsonObject detailWith(const Changes &changes)
{
    QJsonObject d = rejectedDetail();
    for (const auto &[key, value] : changes) {
        if (value.isUndefined())
            d.remove(key);
        else
            d.insert(key, value);
    }
    return d;
}

} // namespace

// fields lists the server names in key order, so index i names audit key i + 1 and the list length
// must equal MerchantAuditKeyLast. The lookup is exact: wrong case, a leading blank, a near
// spelling or an empty name gives an empty string, and keys 0 and 42 name no field.
TEST(MerchantAuditKeyTable, NamesEachOfTheFortyOneItemsByItsServerField)
{
    const QStringList fields{
        "level", "merchantContact", "cardId", "serviceType", "merchantName", "businessLicenseNo",
        "businessRegionCode", "businessAddress", "bankRegionCode", "bankAccName", "bankAccout", "collectBankCode",
        "unionNo", "unionName", "accoutType", "legalIdPositive", "legalIdNegative", "picture1", "bankCardPositive",
        "businessLicense", "leaseAgreement", "picture2", "userMerchantPic", "picture4", "picture5", "rateId",
        "settlementDate", "terminalNo", "signContract", "picture3", "orgCode", "taxRegistration", "picture6",
        "organizationcode", "taxRegistrationNo", "picture7", "mccGroupDescr", "mccGroup", "mccDescr", "mccCode",
        "applyRemark"};
    ASSERT_EQ(fields.size(), MerchantAuditKeyLast);
    for (int i = 0; i < fields.size(); ++i) {
        // The local key is the decimal text of the number, so bankAccout, eleventh in the list,
        // maps to "11".
        EXPECT_EQ(MerchantsInfo::localMerchantsAuditKeyForServerSideName(fields[i]), QString::number(i + 1)) << fields[i].toStdString();
        EXPECT_EQ(merchantAuditServerFieldName(i + 1), fields[i]);
    }
    // Each spelling sits one edit away from a real entry, which shows that no case folding,
    // trimming or spelling correction takes place.
    for (const char *unknown : {"", "Level", "picture8", "Picture7", "bankAccount", " level"})
        EXPECT_EQ(MerchantsInfo::localMerchantsAuditKeyForServerSideName(QString::fromLatin1(unknown)), QString()) << unknown;
    EXPECT_TRUE(merchantAuditServerFieldName(0).isEmpty());
    EXPECT_TRUE(merchantAuditServerFieldName(42).isEmpty());

    // The photo index and the audit table agree on every photo's key.
    for (int i = 0; i < MerchantsPhotoCount; ++i) {
        // Each photo entry carries its server field, its audit key and a source field named by
        // appending "Source"; the audit table must give the same key for that server field.
        const MerchantsPhoto &p = MerchantsInfo::photo(i);
        EXPECT_EQ(merchantAuditKeyForServerFieldName(QString::fromLatin1(p.serverKey)), p.auditKey) << p.serverKey;
        EXPECT_EQ(QString::fromLatin1(p.sourceKey), QString::fromLatin1(p.serverKey) + QStringLiteral("Source"));
    }
    // The contract photo is reached through its own accessor and must agree with the table too.
    EXPECT_EQ(merchantAuditKeyForServerFieldName(u"signContract"), MerchantsInfo::contractSignPhoto().auditKey);
}

// Only remarks with status 1, given as a number or as text, mark a key rejected, and the account
// number field (11) also marks the bank card photo (19). A later status-2 remark for the same
// field does not clear a mark. Unknown fields, a numeric field, malformed elements, and a remark
// value that is missing or not an array mark nothing and do not fail the parse.
TEST_F(MerchantsAudit, MarksComeFromRemarksWithStatusOne)
{
    struct Case {
        const char *what;
        QJsonValue remarks;
        QSet<int> rejected;   // of a correction: every other key, 0 and 42 too, reads YES
    };
    const Case cases[] = {
        {"account number alone rejects the bank card photo too",
         QJsonArray{remark(QStringLiteral("bankAccout"), 1)}, {11, 19}},
        {"status 2 passes", QJsonArray{remark(QStringLiteral("merchantName"), 2)}, {}},
        {"status as text", QJsonArray{remark(QStringLiteral("merchantName"), QStringLiteral("1"))}, {5}},
        {"a field outside the table", QJsonArray{remark(QStringLiteral("shopLevel"), 1)}, {}},
        {"list order does not matter",
         QJsonArray{remark(QStringLiteral("picture7"), 1), remark(QStringLiteral("level"), 1),
                    remark(QStringLiteral("picture7"), 2)},
         {1, 36}},
        {"no remarks", QJsonArray{}, {}},
        {"remark missing", kRemove, {}},
        {"remark not a list", QJsonObject{{QStringLiteral("field"), QStringLiteral("level")}}, {}},
        {"remark a text", QStringLiteral("bankAccout"), {}},
        {"elements that are not objects or lack a field",
         QJsonArray{QStringLiteral("bankAccout"), 1, QJsonValue(), QJsonObject{{QStringLiteral("status"), 1}},
                    remark(QJsonValue(), 1), remark(11, 1), remark(QStringLiteral("cardId"), QJsonValue())},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass parses into the shared record again, replacing the marks of the previous case.
        MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(detailWith({{QStringLiteral("remark"), c.remarks}}));
        const auto record = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(record);
        ASSERT_TRUE(record->auditStatusDic().has_value());
        EXPECT_EQ(rejectedKeys(*record), c.rejected);
        // The stored audit dictionary must equal what parseAuditStatusDic computes from the same
        // detail alone.
        EXPECT_EQ(*record->auditStatusDic(), MerchantsInfo::parseAuditStatusDic(detailWith({{QStringLiteral("remark"), c.remarks}})));
    }
}

// A record set up under newApplicationKey reads NO for every key, 0 and 42 included, yet counts
// every item as opened while its opened dictionary stays empty, so no item shows as unseen.
TEST_F(MerchantsAudit, ANewApplicationReadsRejectedForEveryKeyAndOpenedForEveryKey)
{
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(kMobile));
    const auto r = MerchantsInfo::sharedMerchantsInfo();
    EXPECT_EQ(rejectedKeys(*r), allKeys());
    for (int key = 1; key <= MerchantAuditKeyLast; ++key)
        EXPECT_TRUE(r->errorClickedForKey(key)) << key;
    EXPECT_TRUE(r->errorClickedDic().isEmpty());
}

// After the fixture detail is parsed, only the rejected keys 11, 19 and 22 read unopened, and the
// opened dictionary holds an entry for each of the 41 keys. Opening one item changes only that
// item's mark.
TEST_F(MerchantsAudit, RejectedItemsReadUnopenedUntilOpenedAndAgainAfterTheNextSetUp)
{
    MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(rejectedDetail());
    auto r = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(r);
    const QSet<int> rejected{11, 19, 22};
    for (int key = 1; key <= MerchantAuditKeyLast; ++key)
        EXPECT_EQ(r->errorClickedForKey(key), !rejected.contains(key)) << key;
    EXPECT_EQ(r->errorClickedDic().size(), MerchantAuditKeyLast);

    // MerchantAuditKeyBankAccout is key 11, the account number item.
    r->setErrorClickedForKey(MerchantAuditKeyBankAccout);
    EXPECT_TRUE(r->errorClickedForKey(11));
    EXPECT_FALSE(r->errorClickedForKey(19));
    // Opening an item does not pass it.
    EXPECT_FALSE(r->auditStatusForKey(11));

    // Even after this save, setting the record up again from the cache makes the rejected items
    // read unopened again, while passed items stay opened.
    r->saveToCache();
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(kMobile);
    r = MerchantsInfo::sharedMerchantsInfo();
    EXPECT_FALSE(r->errorClickedForKey(11));
    EXPECT_FALSE(r->errorClickedForKey(22));
    EXPECT_TRUE(r->errorClickedForKey(5));
}

// Fields the detail carries overwrite the cached record, the applier name included, while fields
// it lacks keep their cached values. Marks, the opened dictionary and the upload states start
// afresh, and the merged record is written back to the cache.
TEST_F(MerchantsAudit, ARejectedApplicationBecomesTheSharedCorrectionRecord)
{
    // The staff member had opened this correction before: the device holds its record with
    // fields the detail does not carry, and photo states of an interrupted upload.
    auto earlier = std::make_shared<MerchantsInfo>();
    earlier->setMemberId(kMobile);
    earlier->setCreateTime(QStringLiteral("2026-02-27 10:15"));
    earlier->setIsTakePictre({QStringLiteral("1"), QStringLiteral("0")});
    earlier->setHasOrganizationCode(true);
    earlier->setLocationProvinceStr(QStringLiteral("河南省"));
    earlier->setLocationCityStr(QStringLiteral("郑州市"));
    // Sixteen slots marked sent; after the parse all sixteen must read not sent.
    earlier->setImageUploadStatus(QList<int>(16, MerchantsUploadSent));
    earlier->setApplierName(QStringLiteral("旧名字"));
    ASSERT_TRUE(earlier->saveToCache());

    MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(rejectedDetail());
    const auto r = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->memberId(), kMobile);
    // The image folder path is derived from the member id under the documents directory.
    EXPECT_EQ(r->merchantsImageFileFolder(), QDir(kit::Paths::documents()).filePath(QStringLiteral("demo/13912345678")));
    EXPECT_FALSE(r->auditStatus());
    EXPECT_EQ(r->merchantType(), 2);
    EXPECT_EQ(r->originalMerchantType(), 2);

    // Pairs of actual and expected text, checked in the loop below. Null and "null" in the reply
    // both read as empty text.
    const QList<std::pair<QString, QString>> texts{
        {r->payDayLimited(), QStringLiteral("50,000")},
        {r->account(), kMobile},
        {r->applierName(), QStringLiteral("张晓明")},
        {r->identifyID(), QStringLiteral("41010519880315002X")},
        {r->businessScopeName(), QStringLiteral("宠物医疗")},
        {r->MCCTypeName(), QStringLiteral("民生类")},
        {r->codeid(), QStringLiteral("03")},
        {r->MCCName(), QStringLiteral("兽医服务")},
        {r->MCCcode(), QStringLiteral("0742")},
        {r->merchantShopName(), QStringLiteral("郑州市金水区晓明宠物诊所")},
        {r->notes(), QStringLiteral("周末照常营业")},
        {r->businessLicenceCodeNumber(), QStringLiteral("91410105MA3X8K2Q1N")},
        {r->organizationCodeNumber(), QStringLiteral("MA3X8K2Q-1")},
        {r->taxRegistrationCertificateNumber(), QStringLiteral("410105MA3X8K2Q1N")},
        {r->merchantShopAddress()->countyCode(), QStringLiteral("410105")},
        // The region store's full name, not the server's short one.
        {r->merchantShopAddress()->countyName(), QStringLiteral("河南省郑州市金水区")},
        {r->merchantShopAddress()->detailAddress(), QStringLiteral("花园路38号院1号楼104")},
        {r->bankName(), QStringLiteral("中国工商银行")},
        {r->accountBankCityName(), QStringLiteral("河南省郑州市")},
        {r->accountBankCityCode(), QStringLiteral("410100")},
        {r->accountNumber(), QStringLiteral("6222021702041234567")},
        {r->accountBankCode(), QStringLiteral("102")},
        {r->accountBranchBankID(), QStringLiteral("102491000056")},
        {r->accountBranchBankName(), QStringLiteral("中国工商银行郑州花园路支行")},
        {r->settlementRate(), QStringLiteral("3")},
        {r->settlementRateName(), QStringLiteral("0.60%")},
        {r->settlementCycle(), QStringLiteral("1")},
        {r->settlementCycleName(), QStringLiteral("1")},
        {r->snNumber(), QStringLiteral("000012345678")},
        {r->merchantId(), QStringLiteral("20931")},
        {r->rejectReason(), QStringLiteral("银行卡号与开户名不符；店铺门头照不清晰")},
        {r->backIdentifyFaceImagePath(), QStringLiteral("/upload/mch/202602/13912345678/legalIdPositive_0227101533.jpg")},
        {r->backBankCardImagePath(), QStringLiteral("/upload/mch/202602/13912345678/bankCardPositive_0227101538.jpg")},
        {r->backShopsDoorHeaderImagePath(), QStringLiteral("/upload/mch/202602/13912345678/shopsDoorHeader_0227101547.jpg")},
        {r->backPartnersImagePath(), QStringLiteral("/upload/mch/202602/13912345678/partners_0227101554.jpg")},
        {r->backLeaseAgreementImagePath(), QStringLiteral("")},   // null in the reply
        {r->backSupplementaryImagePath(), QStringLiteral("")},    // "null" in the reply
        {r->backContractSignImagePath(), QStringLiteral("/upload/mch/202602/13912345678/signContract_0227101602.png")},
        {r->bankCardPositiveSource(), QStringLiteral("0")},
        {r->picture6Source(), QStringLiteral("0")},
        {r->leaseAgreementSource(), QStringLiteral("3")},
        {r->picture2Source(), QStringLiteral("1")},
        {r->picture7Source(), QStringLiteral("3")},
    };
    // The failure message gives only the index, so a failing row is found by counting entries in
    // texts.
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].first, texts[i].second) << "text " << i;
    // bankAccountNameSelectType 3 is the value that the accoutType-2 case further down calls
    // corporate.
    EXPECT_EQ(r->businessScope(), 12);
    EXPECT_TRUE(r->hasBusinessLicense());
    EXPECT_EQ(r->bankAccountNameSelectType(), 3);
    const QJsonObject d = rejectedDetail();
    // Each indexed photo's path and source must equal the detail's text under its server field and
    // its source field.
    for (int i = 0; i < MerchantsPhotoCount; ++i) {
        const MerchantsPhoto &p = MerchantsInfo::photo(i);
        EXPECT_EQ(r->backImagePath(i), stringValueForKey(d, QLatin1StringView(p.serverKey))) << p.serverKey;
        EXPECT_EQ(r->imageSource(i), stringValueForKey(d, QLatin1StringView(p.sourceKey))) << p.sourceKey;
    }

    // Marks, opened marks and photo states start afresh.
    EXPECT_EQ(rejectedKeys(*r), (QSet<int>{11, 19, 22}));
    EXPECT_FALSE(r->hasErrorClickedDic());
    EXPECT_EQ(r->imageUploadStatus(), QList<int>(16, MerchantsUploadNotSent));

    // What the detail does not carry keeps the values of the earlier record.
    EXPECT_EQ(r->createTime(), QStringLiteral("2026-02-27 10:15"));
    EXPECT_EQ(r->isTakePictre(), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_TRUE(r->hasOrganizationCode());
    EXPECT_EQ(r->locationProvinceStr(), QStringLiteral("河南省"));
    EXPECT_EQ(r->locationCityStr(), QStringLiteral("郑州市"));

    // And the whole record is in the cache.
    const auto cached = MerchantsInfo::loadMerchantsInfoWithMemberId(kMobile);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->isEqual(*r));
}

// Each case seeds the cache with an earlier record that holds only a member id and a typed licence
// number, applies its changes to the fixture detail, and checks how the parse reads the fields.
TEST_F(MerchantsAudit, DetailValuesAreReadAsTheirFieldsDefine)
{
    struct Case {
        const char *what;
        Changes changes;
        std::function<void(const MerchantsInfo &)> check;
    };
    // Level 7, as a number or as text, gives type 1; any other level, or none, gives 2. accoutType
    // 2 gives 3, and 1 or a missing value gives 2. An MCC number is zero-padded to four digits
    // (742 becomes "0742"). A numeric limit is written as plain digits with nothing rounded, so
    // 16777217.01 keeps its last digit and its fen. Text with trailing letters gives its leading
    // number.
    const Case cases[] = {
        {"level 7 is an individual", {{QStringLiteral("level"), 7}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.merchantType(), 1); EXPECT_EQ(r.originalMerchantType(), 1); }},
        {"level as text 7", {{QStringLiteral("level"), QStringLiteral("7")}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.merchantType(), 1); }},
        {"level missing is a merchant", {{QStringLiteral("level"), kRemove}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.merchantType(), 2); EXPECT_EQ(r.originalMerchantType(), 2); }},
        {"level not a number", {{QStringLiteral("level"), QJsonObject{}}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.merchantType(), 2); }},
        {"accoutType 1 is private", {{QStringLiteral("accoutType"), 1}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.bankAccountNameSelectType(), 2); }},
        {"accoutType missing is private", {{QStringLiteral("accoutType"), kRemove}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.bankAccountNameSelectType(), 2); }},
        {"accoutType number 2 is corporate", {{QStringLiteral("accoutType"), 2}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.bankAccountNameSelectType(), 3); }},
        {"licence null: no licence, the number typed earlier stays", {{QStringLiteral("businessLicenseNo"), QJsonValue()}},
         [](const MerchantsInfo &r) {
             EXPECT_FALSE(r.hasBusinessLicense());
             // When the detail's licence number is null, the parse leaves the cached number in
             // place.
             EXPECT_EQ(r.businessLicenceCodeNumber(), QStringLiteral("typed earlier"));
         }},
        {"licence \"null\"", {{QStringLiteral("businessLicenseNo"), QStringLiteral("null")}},
         [](const MerchantsInfo &r) { EXPECT_FALSE(r.hasBusinessLicense()); }},
        {"licence missing", {{QStringLiteral("businessLicenseNo"), kRemove}},
         [](const MerchantsInfo &r) { EXPECT_FALSE(r.hasBusinessLicense()); }},
        {"a county code the store does not hold leaves no county name",
         {{QStringLiteral("businessRegionCode"), QStringLiteral("999999")}},
         [](const MerchantsInfo &r) {
             EXPECT_EQ(r.merchantShopAddress()->countyCode(), QStringLiteral("999999"));
             // A county code that the region store lacks is still kept, but its name is null
             // rather than empty.
             EXPECT_TRUE(r.merchantShopAddress()->countyName().isNull());
         }},
        {"MCC code as a number keeps its four digits", {{QStringLiteral("mccCode"), 742}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.MCCcode(), QStringLiteral("0742")); }},
        {"MCC code text is kept as it is", {{QStringLiteral("mccCode"), QStringLiteral("5812")}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.MCCcode(), QStringLiteral("5812")); }},
        {"a large daily limit number is written exactly", {{QStringLiteral("saLimitAmt"), 20000000}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.payDayLimited(), QStringLiteral("20000000")); }},
        {"a limit with fen is written exactly", {{QStringLiteral("saLimitAmt"), 16777217.01}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.payDayLimited(), QStringLiteral("16777217.01")); }},
        {"serviceType as text with garbage", {{QStringLiteral("serviceType"), QStringLiteral("12ab")}},
         [](const MerchantsInfo &r) { EXPECT_EQ(r.businessScope(), 12); }},
        {"texts of the wrong kind give empty texts",
         {{QStringLiteral("merchantName"), QJsonObject{{QStringLiteral("x"), 1}}},
          {QStringLiteral("merchantContact"), QJsonArray{1, 2}},
          {QStringLiteral("applySn"), QJsonValue()},
          {QStringLiteral("bankAccout"), kRemove}},
         [](const MerchantsInfo &r) {
             EXPECT_EQ(r.merchantShopName(), QStringLiteral(""));
             EXPECT_EQ(r.applierName(), QStringLiteral(""));
             EXPECT_EQ(r.snNumber(), QStringLiteral(""));
             EXPECT_EQ(r.accountNumber(), QStringLiteral(""));
             // A missing or wrongly typed text reads as an empty, non-null string, unlike the null
             // county name.
             EXPECT_FALSE(r.accountNumber().isNull());
         }},
        {"a boolean where a number is expected", {{QStringLiteral("unionNo"), true}, {QStringLiteral("serviceType"), true}},
         [](const MerchantsInfo &r) {
             // Boolean true is read as the number 1, both in a text field and in a number field.
             EXPECT_EQ(r.accountBranchBankID(), QStringLiteral("1"));
             EXPECT_EQ(r.businessScope(), 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto earlier = std::make_shared<MerchantsInfo>();
        earlier->setMemberId(kMobile);
        earlier->setBusinessLicenceCodeNumber(QStringLiteral("typed earlier"));
        ASSERT_TRUE(earlier->saveToCache());
        // Drops the shared record, so the parse can reach the earlier record only through the
        // cache.
        MerchantsInfo::deleteFromMemory();

        MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(detailWith(c.changes));
        const auto r = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(r);
        // Every case still parses as a rejection, whatever its changes.
        EXPECT_FALSE(r->auditStatus());
        c.check(*r);
    }
}

// Each detail here is refused: the audit status is 2, missing or text; the mobile is missing, null
// or a path part that climbs out of a folder; or the detail is empty. The shared record object
// stays the same, with its audit status true and its applier name as typed, and nothing is cached
// under the mobile.
TEST_F(MerchantsAudit, ADetailThatIsNotARejectionOrNamesNoMobileChangesNothing)
{
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(kMobile));
    const auto before = MerchantsInfo::sharedMerchantsInfo();
    before->setApplierName(QStringLiteral("正在填写"));

    const QJsonObject cases[] = {
        detailWith({{QStringLiteral("auditStatus"), 2}}),
        detailWith({{QStringLiteral("auditStatus"), kRemove}}),
        detailWith({{QStringLiteral("auditStatus"), QStringLiteral("已驳回")}}),
        detailWith({{QStringLiteral("mobile"), kRemove}}),
        detailWith({{QStringLiteral("mobile"), QJsonValue()}}),
        detailWith({{QStringLiteral("mobile"), QStringLiteral("../../Library")}}),
        detailWith({{QStringLiteral("mobile"), QStringLiteral("..")}}),
        QJsonObject{},
    };
    // Collects what the parses log, for the checks after the loop.
    refdatatest::LogCapture log;
    for (const QJsonObject &d : cases) {
        MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(d);
        EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), before);
        EXPECT_TRUE(before->auditStatus());
        EXPECT_EQ(before->applierName(), QStringLiteral("正在填写"));
    }
    // No refused detail reached the cache under the mobile.
    EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(kMobile));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("返回的审核相关信息不正确,审核状态不为1,2,3,4")));
    // The refused detail is logged without the contact's name and the identity and card numbers.
    EXPECT_TRUE(text.contains(QStringLiteral("宠物医疗")));
    // The scope name above shows that the detail itself was logged, so these absences show that
    // the three values are left out rather than that nothing was logged.
    EXPECT_FALSE(text.contains(QStringLiteral("张晓明")));
    EXPECT_FALSE(text.contains(QStringLiteral("41010519880315002X")));
    EXPECT_FALSE(text.contains(QStringLiteral("6222021702041234567")));
}
