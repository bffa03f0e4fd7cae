#pragma once
// The audited items of a merchant application. The server names a rejected item by its field
// name; the app knows each item by a number from 1 to 41, written as decimal text ("1" to "41")
// inside the record's mark dictionaries. Each key is named after its server field.
#include <QString>
#include <QStringView>

enum MerchantAuditKey : int {
    MerchantAuditKeyLevel = 1,               // level: merchant type
    MerchantAuditKeyMerchantContact = 2,     // legal person's name
    MerchantAuditKeyCardId = 3,              // identity card number
    MerchantAuditKeyServiceType = 4,         // business scope or MCC
    MerchantAuditKeyMerchantName = 5,        // merchant name
    MerchantAuditKeyBusinessLicenseNo = 6,   // licence number
    MerchantAuditKeyBusinessRegionCode = 7,  // business region
    MerchantAuditKeyBusinessAddress = 8,     // business address
    MerchantAuditKeyBankRegionCode = 9,      // bank region
    MerchantAuditKeyBankAccName = 10,        // account holder name
    MerchantAuditKeyBankAccout = 11,         // account number
    MerchantAuditKeyCollectBankCode = 12,    // bank
    MerchantAuditKeyUnionNo = 13,            // branch bank number
    MerchantAuditKeyUnionName = 14,          // branch bank name
    MerchantAuditKeyAccoutType = 15,         // account kind
    MerchantAuditKeyLegalIdPositive = 16,    // ID card front photo
    MerchantAuditKeyLegalIdNegative = 17,    // ID card back photo
    MerchantAuditKeyPicture1 = 18,           // photo holding the ID card
    MerchantAuditKeyBankCardPositive = 19,   // bank card photo
    MerchantAuditKeyBusinessLicense = 20,    // business licence photo
    MerchantAuditKeyLeaseAgreement = 21,     // lease agreement photo
    MerchantAuditKeyPicture2 = 22,           // shop front photo
    MerchantAuditKeyUserMerchantPic = 23,    // photo of the merchant with the staff member
    MerchantAuditKeyPicture4 = 24,           // shop overall view photo
    MerchantAuditKeyPicture5 = 25,           // products photo
    MerchantAuditKeyRateId = 26,             // settlement rate
    MerchantAuditKeySettlementDate = 27,     // settlement cycle
    MerchantAuditKeyTerminalNo = 28,         // card reader serial number
    MerchantAuditKeySignContract = 29,       // signed contract
    MerchantAuditKeyPicture3 = 30,           // checkout counter photo
    MerchantAuditKeyOrgCode = 31,            // organisation code photo
    MerchantAuditKeyTaxRegistration = 32,    // tax registration photo
    MerchantAuditKeyPicture6 = 33,           // account-opening licence photo
    MerchantAuditKeyOrganizationcode = 34,   // organisation code number
    MerchantAuditKeyTaxRegistrationNo = 35,  // tax registration number
    MerchantAuditKeyPicture7 = 36,           // supplementary photo
    MerchantAuditKeyMccGroupDescr = 37,      // MCC group name
    MerchantAuditKeyMccGroup = 38,           // MCC group code
    MerchantAuditKeyMccDescr = 39,           // MCC name
    MerchantAuditKeyMccCode = 40,            // MCC code
    MerchantAuditKeyApplyRemark = 41,        // special instructions
};

inline constexpr int MerchantAuditKeyFirst = MerchantAuditKeyLevel;
inline constexpr int MerchantAuditKeyLast = MerchantAuditKeyApplyRemark;

// The server field name of a key ("level" for 1, ...); empty outside 1 to 41.
QString merchantAuditServerFieldName(int key);
// The key of a server field name (exact, case-sensitive), or 0 for a name outside the table.
int merchantAuditKeyForServerFieldName(QStringView name);
// The decimal text under which a key is stored in the mark dictionaries.
inline QString merchantAuditKeyText(int key) { return QString::number(key); }
