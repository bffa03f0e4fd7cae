/*
 * Maps audit keys 1 to 41 to server field names and back. Forward lookups index the constant array
 * directly, and reverse lookups use a hash built from that same array, so both directions stay in
 * step.
 */
#include "core/merchants/MerchantAuditKey.h"

#include <QHash>
#include <array>

namespace {

// Index i holds the server field of key i + 1.
constexpr std::array<const char *, MerchantAuditKeyLast> kServerFields = {
    "level", "merchantContact", "cardId", "serviceType", "merchantName", "businessLicenseNo",
    "businessRegionCode", "businessAddress", "bankRegionCode", "bankAccName", "bankAccout",
    "collectBankCode", "unionNo", "unionName", "accoutType", "legalIdPositive", "legalIdNegative",
    "picture1", "bankCardPositive", "businessLicense", "leaseAgreement", "picture2", "userMerchantPic",
    "picture4", "picture5", "rateId", "settlementDate", "terminalNo", "signContract", "picture3",
    "orgCode", "taxRegistration", "picture6", "organizationcode", "taxRegistrationNo", "picture7",
    "mccGroupDescr", "mccGroup", "mccDescr", "mccCode", "applyRemark",
};

// Built once, at the first lookup, and kept for the life of the process.
const QHash<QString, int> &keysByServerField()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        // Each name is stored under its position plus one, so "level" at index 0 maps to key 1 and
        // "applyRemark" at index 40 maps to 41.
        for (int i = 0; i < int(kServerFields.size()); ++i)
            t.insert(QString::fromLatin1(kServerFields[i]), i + 1);
        return t;
    }();
    return table;
}

} // namespace

QString merchantAuditServerFieldName(int key)
{
    // Checking the range first keeps kServerFields[key - 1] inside the array; a key of 0 gives the
    // empty text.
    if (key < MerchantAuditKeyFirst || key > MerchantAuditKeyLast)
        return {};
    return QString::fromLatin1(kServerFields[key - 1]);
}

int merchantAuditKeyForServerFieldName(QStringView name)
{
    return keysByServerField().value(name.toString(), 0);
}
