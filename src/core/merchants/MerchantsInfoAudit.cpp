// The correction of a rejected application: the server's copy of the application loaded into the
// shared record, the audit marks of the rejected items and the staff member's opened marks.
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/merchants/BusinessScope.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/refdata/Region.h"
#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// What a rejected detail looks like in a log line: the identity and card numbers are masked.
QString loggable(const QJsonObject &detail)
{
    return redact::text(QString::fromUtf8(QJsonDocument(detail).toJson(QJsonDocument::Compact)));
}

} // namespace

QString MerchantsInfo::localMerchantsAuditKeyForServerSideName(const QString &name)
{
    const int key = merchantAuditKeyForServerFieldName(name);
    return key ? merchantAuditKeyText(key) : QStringLiteral("");
}

QVariantMap MerchantsInfo::parseAuditStatusDic(const QJsonObject &detail)
{
    QVariantMap marks;
    const QJsonArray remarks = arrayValueForKey(detail, "remark"_L1);
    for (auto it = remarks.constBegin(); it != remarks.constEnd(); ++it) {
        const QJsonObject remark = it->toObject();
        const QString key = localMerchantsAuditKeyForServerSideName(stringValueForKey(remark, "field"_L1));
        if (!key.isEmpty() && intValueForKey(remark, "status"_L1) == 1)
            marks.insert(key, false);
    }
    // A rejected account number means the bank card photo must be taken again.
    if (marks.contains(merchantAuditKeyText(MerchantAuditKeyBankAccout)))
        marks.insert(merchantAuditKeyText(MerchantAuditKeyBankCardPositive), false);
    return marks;
}

void MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(const QJsonObject &detail)
{
    if (intValueForKey(detail, "auditStatus"_L1) != 3) {
        KIT_LOG_ERROR("返回的审核相关信息不正确,审核状态不为1,2,3,4%1", loggable(detail));
        return;
    }
    // The merchant's mobile names the correction's record, its cache entry and its photo folder.
    const QString key = stringValueForKey(detail, "mobile"_L1);
    if (!isPlainFolderName(key)) {
        KIT_LOG_ERROR("返回的审核相关信息不正确,商户手机号不可用%1", loggable(detail));
        return;
    }

    setupSharedMerchantsInfoWithMemberId(key);
    const Ptr record = sharedMerchantsInfo();
    auto text = [&detail](const char *name) { return stringValueForKey(detail, QLatin1StringView(name)); };

    record->setAuditStatus(false);
    const int type = intValueForKey(detail, "level"_L1) == 7 ? 1 : 2;
    record->setMerchantType(type);
    record->setOriginalMerchantType(type);

    record->setPayDayLimited(text("saLimitAmt"));
    record->setAccount(text("mobile"));
    record->setApplierName(text("merchantContact"));
    record->setIdentifyID(text("cardId"));
    record->setBusinessScopeName(text("servicesScope"));
    record->setMCCTypeName(text("mccGroupDescr"));
    record->setCodeid(text("mccGroup"));
    record->setMCCName(text("mccDescr"));
    record->setMCCcode(BusinessScope::mccCodeText(detail.value("mccCode"_L1)));
    record->setMerchantShopName(text("merchantName"));
    record->setNotes(text("applyRemark"));
    record->setBusinessScope(intValueForKey(detail, "serviceType"_L1));

    // Without a licence number the merchant has no licence; the number typed earlier is kept.
    const QString licence = text("businessLicenseNo");
    if (licence.isEmpty()) {
        record->setHasBusinessLicense(false);
    } else {
        record->setBusinessLicenceCodeNumber(licence);
        record->setHasBusinessLicense(true);
    }
    record->setOrganizationCodeNumber(text("organizationcode"));
    record->setTaxRegistrationCertificateNumber(text("taxRegistrationNo"));

    // The region's name comes from the region store, so that it is the name the region pickers
    // show for the code; a code the store does not hold leaves no name (the section is then
    // incomplete and the staff member picks the region again).
    const MerchantsAddress::Ptr address = record->merchantShopAddress();
    address->setCountyCode(text("businessRegionCode"));
    address->setCountyName(County::getCountyFullNameByCode(address->countyCode()));
    address->setDetailAddress(text("businessAddress"));

    record->setBankName(text("bankName"));
    record->setBankAccountNameSelectType(intValueForKey(detail, "accoutType"_L1) == 2 ? 3 : 2);
    record->setAccountBankCityName(text("bankRegionName"));
    record->setAccountBankCityCode(text("bankRegionCode"));
    record->setAccountNumber(text("bankAccout"));
    record->setAccountBankCode(text("collectBankCode"));
    record->setAccountBranchBankID(text("unionNo"));
    record->setAccountBranchBankName(text("oaaBankName"));
    record->setSettlementRate(text("rateId"));
    record->setSettlementRateName(text("settlementRate"));
    record->setSettlementCycle(text("settlementDate"));
    record->setSettlementCycleName(text("settlementInterval"));
    record->setSnNumber(text("applySn"));

    for (int i = 0; i < MerchantsPhotoCount; ++i) {
        const MerchantsPhoto &p = photo(i);
        record->setBackImagePath(i, text(p.serverKey));
        record->setImageSource(i, text(p.sourceKey));
    }
    record->setBackContractSignImagePath(text(contractSignPhoto().serverKey));

    record->setAuditStatusDic(parseAuditStatusDic(detail));
    record->setRejectReason(text("rejectReason"));
    record->clearErrorClickedDic();
    record->setImageUploadStatus(QList<int>(MerchantsUploadStateCount, MerchantsUploadNotSent));
    record->setMerchantId(text("merchantId"));

    record->saveToCache();
}

bool MerchantsInfo::auditStatusForKey(int key) const
{
    if (!auditStatusDic_)
        return false;
    const auto it = auditStatusDic_->constFind(merchantAuditKeyText(key));
    return it == auditStatusDic_->constEnd() || it->toBool();
}

QVariantMap &MerchantsInfo::errorClickedDic()
{
    if (!errorClickedDic_) {
        errorClickedDic_.emplace();
        if (auditStatusDic_)
            for (int key = MerchantAuditKeyFirst; key <= MerchantAuditKeyLast; ++key)
                errorClickedDic_->insert(merchantAuditKeyText(key), auditStatusForKey(key));
    }
    return *errorClickedDic_;
}

bool MerchantsInfo::errorClickedForKey(int key)
{
    const QVariantMap &marks = errorClickedDic();
    const auto it = marks.constFind(merchantAuditKeyText(key));
    return it == marks.constEnd() || it->toBool();
}

void MerchantsInfo::setErrorClickedForKey(int key)
{
    errorClickedDic().insert(merchantAuditKeyText(key), true);
}
