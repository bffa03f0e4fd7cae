#include "core/merchants/MerchantsSubmitParam.h"


namespace {

// A text field as sent: an unset field and the text "null" both go as "".
QString text(const QString &v)
{
    if (v.isNull() || v == QLatin1String("null"))
        return QString(QLatin1String(""));
    return v;
}

// A value sent as stored: only an unset one becomes "".
QString stored(const QString &v)
{
    return v.isNull() ? QString(QLatin1String("")) : v;
}

// One source key: its entry in the photo step's list for each type, and the photo whose server
// flag a correction without a list sends.
struct SourceKey {
    const char *key;
    int individualEntry;    // -1: not sent for an individual
    int photoIndex;         // the merchant's entry and the record's own flag
};

constexpr SourceKey sourceKeys[] = {
    {"legalIdPositiveSource", 0, MerchantsImageIdentifyFace},
    {"legalIdNegativeSource", 1, MerchantsImageIdentifyReverse},
    {"picture1Source", 2, MerchantsImageUserAndIdentify},
    {"bankCardPositiveSource", 3, MerchantsImageBankCard},
    {"userMerchantPicSource", 4, MerchantsImagePartners},
    {"picture7Source", 5, MerchantsImageSupplementary},
    {"businessLicenseSource", -1, MerchantsImageBusinessLicence},
    {"orgCodeSource", -1, MerchantsImageOrganizationCode},
    {"taxRegistrationSource", -1, MerchantsImageTaxRegistrationCertificate},
    {"picture6Source", -1, MerchantsImageOpensAccountLicence},
    {"leaseAgreementSource", -1, MerchantsImageLeaseAgreement},
    {"picture2Source", -1, MerchantsImageShopsDoorHeader},
    {"picture4Source", -1, MerchantsImageShopsOverallView},
    {"picture5Source", -1, MerchantsImageProduct},
    {"picture3Source", -1, MerchantsImageCheckoutCounter},
};

QString sourceFlag(const MerchantsInfo &record, const SourceKey &source, bool merchant, bool isModifyChants)
{
    // A list written before a change of type is read as this type's list.
    const QStringList list = record.isTakePictreForType(record.merchantType());
    if (!list.isEmpty()) {
        const int entry = merchant ? source.photoIndex : source.individualEntry;
        // A list shorter than the type's slots is not expected; a missing entry goes as "".
        return entry >= 0 && entry < list.size() ? stored(list.at(entry)) : QString(QLatin1String(""));
    }
    if (isModifyChants)
        return stored(record.imageSource(source.photoIndex));
    return QString(QLatin1String(""));
}

// An optional photo: its server path when the item passed the audit or its file is here (left
// out while the path is missing), otherwise "clear".
void addOptionalPhoto(QVariantMap &form, const MerchantsInfo &record, const char *key, int index, int auditKey)
{
    if (record.auditStatusForKey(auditKey) || record.photoPresent(index)) {
        const QString path = record.backImagePath(index);
        if (!path.isNull() && path != QLatin1String("null"))
            form.insert(QLatin1String(key), path);
        else
            form.remove(QLatin1String(key));
    } else {
        form.insert(QLatin1String(key), QLatin1String(SubmitParamClear));
    }
}

// A licence number: as stored when its item passed, its photo is here or a number was typed;
// otherwise "clear".
void addNumber(QVariantMap &form, const MerchantsInfo &record, const char *key, const QString &number,
               int index, int auditKey)
{
    if (record.auditStatusForKey(auditKey) || record.photoPresent(index) || !number.isEmpty())
        form.insert(QLatin1String(key), stored(number));
    else
        form.insert(QLatin1String(key), QLatin1String(SubmitParamClear));
}

} // namespace

QVariantMap formateSubmitParam(const MerchantsInfo &record, const QString &accessToken,
                               const LocationCoordinate2D &coordinate, bool isModifyChants)
{
    const bool merchant = record.merchantType() == 2;
    const bool corporateAccount = merchant && record.bankAccountNameSelectType() == 3;
    const MerchantsAddress::Ptr address = record.merchantShopAddress();

    QVariantMap form{
        {QStringLiteral("account"), text(record.account())},
        {QStringLiteral("settleRate"), text(record.settlementRate())},
        {QStringLiteral("settlementRate"), text(record.settlementRateName())},
        {QStringLiteral("settleCycles"), text(record.settlementCycle())},
        {QStringLiteral("settlementInterval"), text(record.settlementCycleName())},
        {QStringLiteral("picture1"), text(record.backUserAndIdentifyImagePath())},
        {QStringLiteral("legalIdPositive"), text(record.backIdentifyFaceImagePath())},
        {QStringLiteral("legalIdNegative"), text(record.backIdentifyReverseImagePath())},
        {QStringLiteral("bankCardPositive"), text(record.backBankCardImagePath())},
        {QStringLiteral("terminalNo"), text(record.snNumber())},
        {QStringLiteral("merchantContact"), text(record.applierName())},
        {QStringLiteral("cardId"), text(record.identifyID())},
        {QStringLiteral("businessRegionName"), text(address ? address->countyName() : QString())},
        {QStringLiteral("businessRegionCode"), text(address ? address->countyCode() : QString())},
        {QStringLiteral("businessAddress"), text(address ? address->detailAddress() : QString())},
        {QStringLiteral("bankRegionName"), text(record.accountBankCityName())},
        {QStringLiteral("bankRegionCode"), text(record.accountBankCityCode())},
        {QStringLiteral("collectBankCode"), text(record.accountBankCode())},
        {QStringLiteral("bankAccout"), text(record.accountNumber())},
        {QStringLiteral("bankAccName"), stored(corporateAccount ? record.merchantShopName() : record.applierName())},
        {QStringLiteral("bankName"), text(record.bankName())},
        {QStringLiteral("accoutType"), corporateAccount ? QStringLiteral("2") : QStringLiteral("1")},
        {QStringLiteral("unionNo"), text(record.accountBranchBankID())},
        {QStringLiteral("unionName"), text(record.accountBranchBankName())},
        {QStringLiteral("mobile"), text(record.account())},
        {QStringLiteral("level"), merchant ? QStringLiteral("6") : QStringLiteral("7")},
        // QString::number is locale-independent: a decimal point whatever the machine's locale.
        {QStringLiteral("latitude"), QString::number(coordinate.latitude, 'f', 6)},
        {QStringLiteral("longitude"), QString::number(coordinate.longitude, 'f', 6)},
        {QStringLiteral("serviceType"), QString::number(record.businessScope())},
        {QStringLiteral("servicesScope"), text(record.businessScopeName())},
        {QStringLiteral("applyRemark"), stored(record.notes())},
        {QStringLiteral("merchantId"), text(record.merchantId())},
        {QStringLiteral("mccCode"), text(record.MCCcode())},
        {QStringLiteral("mccGroup"), text(record.codeid())},
        {QStringLiteral("access_token"), stored(accessToken)},
    };
    for (const SourceKey &source : sourceKeys) {
        if (merchant || source.individualEntry >= 0)
            form.insert(QLatin1String(source.key), sourceFlag(record, source, merchant, isModifyChants));
    }

    addOptionalPhoto(form, record, "userMerchantPic", MerchantsImagePartners, MerchantAuditKeyUserMerchantPic);
    addOptionalPhoto(form, record, "Picture7", MerchantsImageSupplementary, MerchantAuditKeyPicture7);

    if (!merchant) {
        // An individual's business region is the region of the bank account.
        form.insert(QStringLiteral("businessRegionCode"), text(record.accountBankCityCode()));
        return form;
    }
    addNumber(form, record, "businessLicenseNo", record.businessLicenceCodeNumber(),
              MerchantsImageBusinessLicence, MerchantAuditKeyBusinessLicense);
    addNumber(form, record, "organizationcode", record.organizationCodeNumber(),
              MerchantsImageOrganizationCode, MerchantAuditKeyOrgCode);
    addNumber(form, record, "taxRegistrationNo", record.taxRegistrationCertificateNumber(),
              MerchantsImageTaxRegistrationCertificate, MerchantAuditKeyTaxRegistration);
    addOptionalPhoto(form, record, "businessLicense", MerchantsImageBusinessLicence, MerchantAuditKeyBusinessLicense);
    addOptionalPhoto(form, record, "leaseAgreement", MerchantsImageLeaseAgreement, MerchantAuditKeyLeaseAgreement);
    addOptionalPhoto(form, record, "orgCode", MerchantsImageOrganizationCode, MerchantAuditKeyOrgCode);
    addOptionalPhoto(form, record, "taxRegistration", MerchantsImageTaxRegistrationCertificate, MerchantAuditKeyTaxRegistration);
    addOptionalPhoto(form, record, "picture6", MerchantsImageOpensAccountLicence, MerchantAuditKeyPicture6);
    form.insert(QStringLiteral("picture2"), text(record.backShopsDoorHeaderImagePath()));
    form.insert(QStringLiteral("picture4"), text(record.backShopsOverallViewImagePath()));
    form.insert(QStringLiteral("picture5"), text(record.backProductImagePath()));
    form.insert(QStringLiteral("picture3"), text(record.backMerchantsToTheCheckoutCounterImagePath()));
    form.insert(QStringLiteral("merchantName"), text(record.merchantShopName()));
    return form;
}
