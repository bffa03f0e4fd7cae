/*
 * Maps the photo slots of the application screens to the record's photo indexes and reads each
 * index's texts and images from one table of 15 rows. A merchant's slot n is index n-1. An
 * individual business's slots 1-4 are indexes 0-3, and slots 5 and 6 are the partners and
 * supplementary photos. The list helpers walk the slots of a type in order and pick one field of
 * each row through a pointer to member. For an individual business they swap in its own tips where
 * the table gives one.
 */
#include "onboarding/photos/PhotoSlots.h"

#include "core/merchants/MerchantsInfo.h"

#include <array>

namespace PhotoSlots {

namespace {

// One photo index's data, in the row at that index. An empty uploadName makes isUploadable() false
// for that index, and auditKey is returned by auditKey().
struct Row {
    int auditKey;
    const char *label;
    const char *placeholder;
    const char *title;
    const char *tip;
    const char *strip;
    const char *pageTitle;
    const char *pageImage;
    const char *pageSubtitle;
    const char *uploadName;
};

// By photo index, as a merchant shows them.
const std::array<Row, 15> kRows{{
    {16, "身份证正面照", "identifyFaceHolder", "拍摄商户身份证正面照", "确保真实、清晰可辨，并与租赁协议、营业执照等信息一致",
     "templeIdentifyFaceHolder", "商户身份证正面照", "templeIdentifyFaceHolder", "确保真实、清晰可辨，并与租赁协议、营业执照等信息一致",
     "legalIdPositive"},
    {17, "身份证反面照", "identifyReverseHolder", "拍摄商户身份证反面照", "确保真实、清晰可辨", "templeIdentifyReverseHolder",
     "商户身份证反面照", "templeIdentifyReverseHolder", "确保真实、清晰可辨", "legalIdNegative"},
    {18, "手持身份证照", "userAndIdentifyImageHolder", "拍摄商户手持身份证照", "请勿遮挡身份证，并确保身份证与商户本人都清晰可辨",
     "templeUserAndIdentifyImageHolder", "商户手持身份证照", "templeUserAndIdentifyImageHolder",
     "请勿遮挡身份证，并确保身份证与商户本人都清晰可辨", "picture1"},
    {19, "银行卡正面照", "bankCardHolder", "拍摄商户银行卡照片(作为收款账户)", "确保为商户本人的银行卡并与所填写的银行账号信息一致",
     "templeBankCardHolder", "商户结算银行卡照片", "templeBankCardHolder", "确保为商户本人的银行卡并与所填写的银行账号信息一致",
     "bankCardPositive"},
    {20, "营业执照", "BusinessLicenceImageHolder", "营业执照", "有营业执照的请务必上传,营业执照与租赁协议至少上传一张",
     "templeBusinessLicenceImageHolder", "营业执照", "templeBusinessLicenceImageHolder", "有营业执照的，请务必上传营业执照",
     "businessLicence"},
    {31, "组织机构代码照(可选)", "OrganizationCodeImageHolder", "组织机构代码照（可选）",
     "有组织机构代码证的，请务必上传组织机构代码证，需要在经营信息界面填写组织机构代码", "templeOrganizationCodeImageHolder",
     "组织机构代码照（可选）", "templeOrganizationCodeImageHolder",
     "有组织机构代码证的，请务必上传组织机构代码证，需要在经营信息界面填写组织机构代码", ""},
    {32, "税务登记证照(可选)", "TaxRegistrationCertificateImageHolder", "税务登记证照（可选）",
     "有税务登记证的，请务必上传税务登记证，需要在经营信息界面填写税务登记代码", "templeTaxRegistrationCertificateImageHolder",
     "税务登记证照（可选）", "templeTaxRegistrationCertificateImageHolder",
     "有税务登记证的，请务必上传税务登记证，需要在经营信息界面填写税务登记代码", ""},
    {33, "开户许可证照(可选)", "OpensAccountLicenceImageHolder", "开户许可证照（可选）", "有开户许可证的，请务必上传开户许可证",
     "templeOpensAccountLicenceImageHolder", "开户许可证照（可选）", "templeOpensAccountLicenceImageHolder",
     "有开户许可证的，请务必上传开户许可证", ""},
    {21, "租赁协议照", "LeaseAgreementImageHolder", "租赁协议照片", "请上传完整、清晰、真实的协议，营业执照与租赁协议至少上传一张",
     "templeLeaseAgreementImageHolder", "租赁协议照", "templeLeaseAgreementImageHolder",
     "请上传完整、清晰、真实的协议，确保协议内容与提交的其他信息一致", "leaseAgreement"},
    {22, "店铺门头照", "ShopsDoorHeaderImageHolder", "店铺门头照片", "门头照片应包含店铺名称或地址门牌号等信息",
     "templeShopsDoorHeaderImageHolder", "店铺门头照", "templeShopsDoorHeaderImageHolder", "门头照片应包含店铺名称或地址门牌号等信息",
     "shopsDoorHeader"},
    {24, "店铺全景照", "ShopsOverallViewImageHolder", "商户店铺全景", "店铺内的全景照，需体现商户的经营情况",
     "templeShopsOverallViewImageHolder", "店铺全景照", "templeShopsOverallViewImageHolder", "店铺内的全景照，需体现商户的经营情况",
     "shopsOverallView"},
    {25, "商品照", "ProductImageHolder", "商品照片", "商户的主营商品，需体现商户的经营情况", "templeProductImageHolder", "商品照",
     "templeProductImageHolder", "商户的主营商品，需体现商户的经营情况", "product"},
    {30, "收银台照", "ShopsCheckstandImageHolder", "商户收银台照片", "若店铺没有收银台，可上传其他能反应商户经营情况的照片",
     "templeShopsCheckstandImageHolder", "商户收银台照片", "templeShopsCheckstandImageHolder",
     "若店铺没有收银台，可上传其他能反应商户经营情况的照片", "checkstand"},
    {23, "商户合影照(可选)", "PartanersHolder", "商户合影照（可选）", "（可选）上传与商户的合照更容易通过审核哦！", "templePartanersHolder",
     "商户合影照可选）", "templePartanersHolder", "（可选）上传与商户的合照更容易通过审核哦！", ""},
    {36, "补充资料(可选)", "supplementaryImageHolder", "补充资料（可选）", "（可选）可用于补充其他证件照片或多页的租赁协议",
     "templeSupplementaryImageHolder", "补充资料（可选）", "templePartanersHolder", "（可选）可用于补充其他证件照片或多页的租赁协议", ""},
}};

// An individual business's texts that differ from a merchant's, by photo index.
const char *individualTip(int index)
{
    // Only indexes 0 and 14 have individual-business texts; null for every other index keeps the
    // row's own text.
    switch (index) {
    case 0: return "确保真实、清晰可辨";
    case 14: return "（可选）可用于补充其他证件及照片";
    default: return nullptr;
    }
}

// Example for an individual business (count 6): slots 1 to 6 read rows 0, 1, 2, 3, then the
// partners and supplementary rows.
QStringList collect(int merchantType, const char *Row::*field, bool individualTips = false)
{
    QStringList out;
    const int count = slotCount(merchantType);
    for (int slot = 1; slot <= count; ++slot) {
        const int index = photoIndex(merchantType, slot);
        // photoIndex() cannot return -1 here because slot stays within 1 .. count.
        const char *text = kRows[size_t(index)].*field;
        // Applies only when individualTips is set, the type is not a merchant and the index has an
        // override. stepTips and pagerSubtitles set it.
        if (individualTips && !isMerchant(merchantType) && individualTip(index))
            text = individualTip(index);
        out.append(QString::fromUtf8(text));
    }
    return out;
}

} // namespace

// Only type 2 is a merchant; any other value, 1 included, is treated as an individual business.
bool isMerchant(int merchantType) { return merchantType == MerchantType; }

int slotCount(int merchantType) { return isMerchant(merchantType) ? 15 : 6; }

int photoIndex(int merchantType, int slot)
{
    if (slot < 1 || slot > slotCount(merchantType))
        return -1;
    // Examples: merchant slot 7 gives index 6; individual slot 3 gives 2; individual slot 5 gives
    // the partners index.
    if (isMerchant(merchantType) || slot <= 4)
        return slot - 1;
    return slot == 5 ? MerchantsImagePartners : MerchantsImageSupplementary;
}

// A linear search over the type's slots. It returns 0 because slots start at 1: an individual
// business has no slot for index 4, the licence, so the result is 0.
int slotOfPhotoIndex(int merchantType, int index)
{
    for (int slot = 1; slot <= slotCount(merchantType); ++slot) {
        if (photoIndex(merchantType, slot) == index)
            return slot;
    }
    return 0;
}

// Out-of-range indexes give 0. In range, e.g. index 0 gives 16 and index 14 gives 36.
int auditKey(int index) { return index >= 0 && index < int(kRows.size()) ? kRows[size_t(index)].auditKey : 0; }

// The licence and lease labels swap their optional mark: with a licence the lease is optional,
// without one the licence is.
QString overviewLabel(int index, bool hasBusinessLicense)
{
    if (index == MerchantsImageBusinessLicence)
        return hasBusinessLicense ? QStringLiteral("营业执照") : QStringLiteral("营业执照(可选)");
    if (index == MerchantsImageLeaseAgreement)
        return hasBusinessLicense ? QStringLiteral("租赁协议照(可选)") : QStringLiteral("租赁协议照");
    return index >= 0 && index < int(kRows.size()) ? QString::fromUtf8(kRows[size_t(index)].label) : QString();
}

QString overviewPlaceholder(int index)
{
    return index >= 0 && index < int(kRows.size()) ? QString::fromUtf8(kRows[size_t(index)].placeholder) : QString();
}

QStringList stepTitles(int merchantType) { return collect(merchantType, &Row::title); }
QStringList stepTips(int merchantType) { return collect(merchantType, &Row::tip, true); }
QStringList stripImages(int merchantType) { return collect(merchantType, &Row::strip); }
QStringList pagerTitles(int merchantType) { return collect(merchantType, &Row::pageTitle); }
QStringList pagerImages(int merchantType) { return collect(merchantType, &Row::pageImage); }
QStringList pagerSubtitles(int merchantType) { return collect(merchantType, &Row::pageSubtitle, true); }

// Non-empty only for rows with a form part name, e.g. index 8 gives "leaseAgreement" and index 6
// gives empty.
QString uploadImageName(int index)
{
    return index >= 0 && index < int(kRows.size()) ? QString::fromUtf8(kRows[size_t(index)].uploadName) : QString();
}

// These are slot numbers, not indexes. Merchant slots 10 to 13 are indexes 9 to 12, and slots 5
// and 9, the licence and lease, are left to isComplete's either-or check.
bool isRequired(int merchantType, int slot)
{
    if (slot >= 1 && slot <= 4)
        return true;
    return isMerchant(merchantType) && slot >= 10 && slot <= 13;
}

QString slotFilePath(const MerchantsInfo &record, int slot)
{
    // The bound is the merchant count of 15 for either type; within it, the record's own type
    // picks the photo index.
    if (slot < 1 || slot > 15)
        return QString(QLatin1String(""));
    return record.localImagePath(photoIndex(record.merchantType(), slot));
}

QString pngTwinPath(const QString &jpegPath)
{
    // Example: "a/b.jpg" keeps "a/b." and becomes "a/b.png". A path shorter than three characters
    // gives an empty result.
    if (jpegPath.size() < 3)
        return QString();
    return jpegPath.left(jpegPath.size() - 3) + QStringLiteral("png");
}

} // namespace PhotoSlots
