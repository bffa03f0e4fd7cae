#pragma once
// MerchantsInfo: the one record of a merchant application.
//
// Every onboarding screen, and the correction of a rejected application, reads and writes the same
// shared record (sharedMerchantsInfo); screens pass only small values between them. Between
// screens and between launches the record lives in the object cache under its record key
// (memberId), for 730 days from its last save; its photos are JPEG files with fixed names in a
// folder of their own (Documents/<login name>/<record key>).
//
// Record keys:
//   - a new application: "<staff member id>_<merchant mobile>" (newApplicationKey), e.g.
//     "1001_13800138000";
//   - the correction of a rejected application: the merchant's mobile alone.
//
// Typical use:
//
//     MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(mobile));
//     auto record = MerchantsInfo::sharedMerchantsInfo();
//     record->setAccount(mobile);
//     record->saveToCache();
//
// Text fields are null until something sets them; null and the empty text are kept apart through
// the cache, so a reader can tell a field never filled from one cleared on purpose. A writer that
// did not show a field to the staff member should leave it alone rather than store "" over it.
//
// The record archives every property below under its own name (kit::ModelOf), so the cache entry,
// copies and equality cover every field. Writes of the cache entry and of photos are atomic.
//
// Threads: the set-up and the shared reference are guarded by a lock; everything else runs on the
// main thread. saveImage touches no shared state and may run on any thread.
#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/MerchantsAddress.h"
#include "platform/KeyedArchive.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <memory>
#include <optional>

// The photo indices of an application; index 15 stands for the text record (the application post
// itself) in the upload states. The merchant's contract signature has a file and a server path but
// no index.
enum MerchantsImageIndex : int {
    MerchantsImageIdentifyFace = 0,             // ID card front
    MerchantsImageIdentifyReverse = 1,          // ID card back
    MerchantsImageUserAndIdentify = 2,          // legal person holding the ID card
    MerchantsImageBankCard = 3,                 // bank card
    MerchantsImageBusinessLicence = 4,          // business licence
    MerchantsImageOrganizationCode = 5,         // organisation code certificate
    MerchantsImageTaxRegistrationCertificate = 6,   // tax registration certificate
    MerchantsImageOpensAccountLicence = 7,      // account-opening licence
    MerchantsImageLeaseAgreement = 8,           // lease agreement
    MerchantsImageShopsDoorHeader = 9,          // shop front
    MerchantsImageShopsOverallView = 10,        // shop overall view
    MerchantsImageProduct = 11,                 // products
    MerchantsImageCheckoutCounter = 12,         // checkout counter
    MerchantsImagePartners = 13,                // merchant with the staff member
    MerchantsImageSupplementary = 14,           // supplementary material
    MerchantsImageTextRecord = 15,              // the text record (upload state only)
};
inline constexpr int MerchantsPhotoCount = 15;          // photo indices 0 to 14
inline constexpr int MerchantsUploadStateCount = 16;    // upload states of indices 0 to 15

// Upload state of one index.
enum MerchantsUploadState : int {
    MerchantsUploadNotSent = 1,
    MerchantsUploadSending = 2,
    MerchantsUploadSent = 3,
    MerchantsUploadFailed = 4,
};

// One row of the photo index.
struct MerchantsPhoto {
    int index;                  // 0 to 14; -1 for the contract signature
    const char *title;          // UTF-8: the item's title on the submission page ("身份证正面照")
    const char *fileName;       // the fixed file name in the record's photo folder
    const char *serverKey;      // names the server path in the detail reply, the post and the remarks
    int auditKey;               // MerchantAuditKey of the photo
    const char *sourceKey;      // serverKey followed by "Source"; null for the signature
};

class MerchantsInfo : public kit::ModelOf<MerchantsInfo> {
    Q_GADGET
    Q_PROPERTY(bool auditStatus READ auditStatus WRITE setAuditStatus)
    Q_PROPERTY(bool isAddPic READ isAddPic WRITE setIsAddPic)
    Q_PROPERTY(int merchantType READ merchantType WRITE setMerchantType)
    Q_PROPERTY(int originalMerchantType READ originalMerchantType WRITE setOriginalMerchantType)
    Q_PROPERTY(QString createTime READ createTime WRITE setCreateTime)
    Q_PROPERTY(QString payDayLimited READ payDayLimited WRITE setPayDayLimited)
    Q_PROPERTY(QString memberId READ memberId WRITE setMemberId)
    Q_PROPERTY(QString account READ account WRITE setAccount)
    Q_PROPERTY(QString applierName READ applierName WRITE setApplierName)
    Q_PROPERTY(QString identifyID READ identifyID WRITE setIdentifyID)
    Q_PROPERTY(int businessScope READ businessScope WRITE setBusinessScope)
    Q_PROPERTY(QString MCCTypeName READ MCCTypeName WRITE setMCCTypeName)
    Q_PROPERTY(QString codeid READ codeid WRITE setCodeid)
    Q_PROPERTY(QString MCCName READ MCCName WRITE setMCCName)
    Q_PROPERTY(QString MCCcode READ MCCcode WRITE setMCCcode)
    Q_PROPERTY(QString businessScopeName READ businessScopeName WRITE setBusinessScopeName)
    Q_PROPERTY(bool hasBusinessLicense READ hasBusinessLicense WRITE setHasBusinessLicense)
    Q_PROPERTY(bool hasOrganizationCode READ hasOrganizationCode WRITE setHasOrganizationCode)
    Q_PROPERTY(bool hasTaxRegistrationCertificate READ hasTaxRegistrationCertificate WRITE setHasTaxRegistrationCertificate)
    Q_PROPERTY(QString merchantShopName READ merchantShopName WRITE setMerchantShopName)
    Q_PROPERTY(QString businessLicenceCodeNumber READ businessLicenceCodeNumber WRITE setBusinessLicenceCodeNumber)
    Q_PROPERTY(QString organizationCodeNumber READ organizationCodeNumber WRITE setOrganizationCodeNumber)
    Q_PROPERTY(QString taxRegistrationCertificateNumber READ taxRegistrationCertificateNumber WRITE setTaxRegistrationCertificateNumber)
    Q_PROPERTY(kit::ModelPtr merchantShopAddress READ merchantShopAddressModel WRITE setMerchantShopAddressModel)
    Q_PROPERTY(QString locationProvinceStr READ locationProvinceStr WRITE setLocationProvinceStr)
    Q_PROPERTY(QString locationCityStr READ locationCityStr WRITE setLocationCityStr)
    Q_PROPERTY(int bankAccountNameSelectType READ bankAccountNameSelectType WRITE setBankAccountNameSelectType)
    Q_PROPERTY(QString accountBankCityCode READ accountBankCityCode WRITE setAccountBankCityCode)
    Q_PROPERTY(QString accountBankCityName READ accountBankCityName WRITE setAccountBankCityName)
    Q_PROPERTY(QString bankName READ bankName WRITE setBankName)
    Q_PROPERTY(QString accountNumber READ accountNumber WRITE setAccountNumber)
    Q_PROPERTY(QString accountBankCode READ accountBankCode WRITE setAccountBankCode)
    Q_PROPERTY(QString accountBranchBankID READ accountBranchBankID WRITE setAccountBranchBankID)
    Q_PROPERTY(QString accountBranchBankName READ accountBranchBankName WRITE setAccountBranchBankName)
    Q_PROPERTY(QStringList isTakePictre READ isTakePictre WRITE setIsTakePictre)
    Q_PROPERTY(QString settlementRate READ settlementRate WRITE setSettlementRate)
    Q_PROPERTY(QString settlementRateName READ settlementRateName WRITE setSettlementRateName)
    Q_PROPERTY(QString settlementCycle READ settlementCycle WRITE setSettlementCycle)
    Q_PROPERTY(QString settlementCycleName READ settlementCycleName WRITE setSettlementCycleName)
    Q_PROPERTY(QString snNumber READ snNumber WRITE setSnNumber)
    Q_PROPERTY(QString notes READ notes WRITE setNotes)
    Q_PROPERTY(QString merchantId READ merchantId WRITE setMerchantId)
    Q_PROPERTY(QString rejectReason READ rejectReason WRITE setRejectReason)
    Q_PROPERTY(QVariantList imageUploadStatus READ imageUploadStatusList WRITE setImageUploadStatusList)
    Q_PROPERTY(QVariant auditStatusDic READ auditStatusDicValue WRITE setAuditStatusDicValue)
    Q_PROPERTY(QVariant errorClickedDic READ errorClickedDicValue WRITE setErrorClickedDicValue)
    // Server paths of the photos (the imagePath an upload returned, or the reply's value).
    Q_PROPERTY(QString backIdentifyFaceImagePath READ backIdentifyFaceImagePath WRITE setBackIdentifyFaceImagePath)
    Q_PROPERTY(QString backIdentifyReverseImagePath READ backIdentifyReverseImagePath WRITE setBackIdentifyReverseImagePath)
    Q_PROPERTY(QString backUserAndIdentifyImagePath READ backUserAndIdentifyImagePath WRITE setBackUserAndIdentifyImagePath)
    Q_PROPERTY(QString backBankCardImagePath READ backBankCardImagePath WRITE setBackBankCardImagePath)
    Q_PROPERTY(QString backBusinessLicenceImagePath READ backBusinessLicenceImagePath WRITE setBackBusinessLicenceImagePath)
    Q_PROPERTY(QString backOrganizationCodeImagePath READ backOrganizationCodeImagePath WRITE setBackOrganizationCodeImagePath)
    Q_PROPERTY(QString backTaxRegistrationCertificateImagePath READ backTaxRegistrationCertificateImagePath WRITE setBackTaxRegistrationCertificateImagePath)
    Q_PROPERTY(QString backOpensAccountLicenceImagePath READ backOpensAccountLicenceImagePath WRITE setBackOpensAccountLicenceImagePath)
    Q_PROPERTY(QString backLeaseAgreementImagePath READ backLeaseAgreementImagePath WRITE setBackLeaseAgreementImagePath)
    Q_PROPERTY(QString backShopsDoorHeaderImagePath READ backShopsDoorHeaderImagePath WRITE setBackShopsDoorHeaderImagePath)
    Q_PROPERTY(QString backShopsOverallViewImagePath READ backShopsOverallViewImagePath WRITE setBackShopsOverallViewImagePath)
    Q_PROPERTY(QString backProductImagePath READ backProductImagePath WRITE setBackProductImagePath)
    Q_PROPERTY(QString backMerchantsToTheCheckoutCounterImagePath READ backMerchantsToTheCheckoutCounterImagePath WRITE setBackMerchantsToTheCheckoutCounterImagePath)
    Q_PROPERTY(QString backPartnersImagePath READ backPartnersImagePath WRITE setBackPartnersImagePath)
    Q_PROPERTY(QString backSupplementaryImagePath READ backSupplementaryImagePath WRITE setBackSupplementaryImagePath)
    Q_PROPERTY(QString backContractSignImagePath READ backContractSignImagePath WRITE setBackContractSignImagePath)
    // Source flags of a rejected application's photos, as the server holds them.
    Q_PROPERTY(QString legalIdPositiveSource READ legalIdPositiveSource WRITE setLegalIdPositiveSource)
    Q_PROPERTY(QString legalIdNegativeSource READ legalIdNegativeSource WRITE setLegalIdNegativeSource)
    Q_PROPERTY(QString picture1Source READ picture1Source WRITE setPicture1Source)
    Q_PROPERTY(QString bankCardPositiveSource READ bankCardPositiveSource WRITE setBankCardPositiveSource)
    Q_PROPERTY(QString businessLicenseSource READ businessLicenseSource WRITE setBusinessLicenseSource)
    Q_PROPERTY(QString orgCodeSource READ orgCodeSource WRITE setOrgCodeSource)
    Q_PROPERTY(QString taxRegistrationSource READ taxRegistrationSource WRITE setTaxRegistrationSource)
    Q_PROPERTY(QString picture6Source READ picture6Source WRITE setPicture6Source)
    Q_PROPERTY(QString leaseAgreementSource READ leaseAgreementSource WRITE setLeaseAgreementSource)
    Q_PROPERTY(QString picture2Source READ picture2Source WRITE setPicture2Source)
    Q_PROPERTY(QString picture4Source READ picture4Source WRITE setPicture4Source)
    Q_PROPERTY(QString picture5Source READ picture5Source WRITE setPicture5Source)
    Q_PROPERTY(QString picture3Source READ picture3Source WRITE setPicture3Source)
    Q_PROPERTY(QString userMerchantPicSource READ userMerchantPicSource WRITE setUserMerchantPicSource)
    Q_PROPERTY(QString picture7Source READ picture7Source WRITE setPicture7Source)
public:
    using Ptr = std::shared_ptr<MerchantsInfo>;

    // Lifetime of the cache entry: 730 days from the last save.
    static constexpr double CacheLifetimeSeconds = 63072000.0;

    // A new record with the defaults of a new application: auditStatus YES, businessScope -1,
    // hasBusinessLicense YES, bankAccountNameSelectType 2, an empty address and sixteen upload
    // states of 1 (not sent); everything else null, 0 or NO.
    MerchantsInfo();

    // ---- record keys ----
    // "<staff member id>_<mobile>": the key of a new application (and of its draft-index entry).
    static QString newApplicationKey(int staffMemberId, const QString &mobile);
    // The same with the logged-in staff member's id (AccountInfo).
    static QString newApplicationKey(const QString &mobile);
    // True for a text that can name one folder of its own: not empty, not "." or "..", without
    // slashes or backslashes. Record keys and login names must be such names to get a folder.
    static bool isPlainFolderName(const QString &name);

    // ---- the shared record ----
    // Makes the record of key the shared record: the cached record of the key, or a new one when
    // there is none (or it cannot be read). Then sets memberId to key, brings the upload states to
    // sixteen (missing ones not sent), forgets the opened marks and creates the photo folder. The
    // record is not saved; fields of a cached record keep their values. A cached record that is
    // damaged is first kept aside (numbered, never replaced; see ObjectCache) with its photo folder
    // beside it (the copy's name + ".photos"), so that the new record's first save destroys
    // nothing and it starts without photos: true then, and the caller tells the staff member.
    static bool setupSharedMerchantsInfoWithMemberId(const QString &key);
    // The shared record, or null (at launch, after deleteFromMemory). Logout does not clear it.
    static Ptr sharedMerchantsInfo();
    // Replaces the shared record (null clears it).
    static void setMerchantsInfo(Ptr record);
    // Releases the shared record (after a successful submission or when its draft is deleted).
    static void deleteFromMemory();
    // The cached record of key as stored, or null when there is none, it expired or is unreadable.
    static Ptr loadMerchantsInfoWithMemberId(const QString &key);
    // A copy of the cached record of key (the draft box lists with it); the shared record is not
    // touched. Null when there is none.
    static Ptr searchMerchantsInfoWithMemberId(const QString &key);
    // True when the key's cached record is on disk but can no longer be read.
    static bool isDamagedInCache(const QString &key);

    // Writes image as a JPEG of quality 0.7 to path, atomically; logs the outcome. Any thread.
    static bool saveImage(const QImage &image, const QString &path);

    // ---- the cache ----
    // Stores the record under memberId for 730 days, replacing any earlier entry and starting its
    // lifetime again. False (logged) when the record has no key or the entry cannot be written;
    // the earlier entry is then kept.
    bool saveToCache() const;
    // Removes the cache entry, then the photo folder. False (logged) when the entry could not be
    // removed: the record and its photos are then left as they were.
    bool deleteFromCache() const;

    // ---- the photo folder and files ----
    // Documents/<login name>/<record key>. Empty when the key (or the login name) is not a single
    // plain folder name ("", ".", "..", or with a slash): such a name could reach outside the
    // staff member's folders, and a folder that could be deleted must never be Documents itself.
    QString merchantsImageFileFolder() const;
    // Creates the folder (with intermediate folders) when it does not exist; logs the outcome.
    bool creatImageFolderIfNecessary() const;
    // Removes the folder with its contents; logs the outcome (a missing folder is an error).
    bool deleteImageFolder() const;

    static const MerchantsPhoto &photo(int index);     // index 0 to 14 (clamped)
    static const MerchantsPhoto &contractSignPhoto();
    // The local file of a photo index (0 to 14): the folder joined with the fixed file name;
    // empty for other indices or without a folder. Always derived, never stored.
    QString localImagePath(int index) const;
    // Whether the photo of an index is on the device: its local file decodes as a whole image. A
    // file whose header reads but whose data is damaged is not present. Every screen that asks
    // whether a photo is there asks this.
    bool photoPresent(int index) const;
    // Whether a photo of a certificate that carries a number (business licence, organisation
    // code, tax registration) is on this phone.
    bool hasCertificatePhoto() const;
    QString identifyFaceImagePath() const { return localImagePath(MerchantsImageIdentifyFace); }
    QString identifyReverseImagePath() const { return localImagePath(MerchantsImageIdentifyReverse); }
    QString userAndIdentifyImagePath() const { return localImagePath(MerchantsImageUserAndIdentify); }
    QString bankCardImagePath() const { return localImagePath(MerchantsImageBankCard); }
    QString businessLicenceImagePath() const { return localImagePath(MerchantsImageBusinessLicence); }
    QString organizationCodeImagePath() const { return localImagePath(MerchantsImageOrganizationCode); }
    QString taxRegistrationCertificateImagePath() const { return localImagePath(MerchantsImageTaxRegistrationCertificate); }
    QString opensAccountLicenceImagePath() const { return localImagePath(MerchantsImageOpensAccountLicence); }
    QString leaseAgreementImagePath() const { return localImagePath(MerchantsImageLeaseAgreement); }
    QString shopsDoorHeaderImagePath() const { return localImagePath(MerchantsImageShopsDoorHeader); }
    QString shopsOverallViewImagePath() const { return localImagePath(MerchantsImageShopsOverallView); }
    QString productImagePath() const { return localImagePath(MerchantsImageProduct); }
    QString merchantsToTheCheckoutCounterImagePath() const { return localImagePath(MerchantsImageCheckoutCounter); }
    QString partnersImagePath() const { return localImagePath(MerchantsImagePartners); }
    QString supplementaryImagePath() const { return localImagePath(MerchantsImageSupplementary); }
    QString contractSignImagePath() const;

    // Server path of a photo index (0 to 14); null outside.
    QString backImagePath(int index) const;
    // Sets the server path of a photo index; indices outside 0 to 14 are ignored.
    void setBackImagePath(int index, const QString &path);
    // The server's source flag of a photo index (0 to 14); null outside.
    QString imageSource(int index) const;
    void setImageSource(int index, const QString &source);

    // ---- upload states ----
    // The state (MerchantsUploadState) of index 0 to 15; 0 for any other index.
    int imageUploadStatusForImage(int index) const;
    // Sets the state of index 0 to 15; other indices are ignored.
    void setImageUploadStatus(int state, int index);
    QList<int> imageUploadStatus() const { return imageUploadStatus_; }
    void setImageUploadStatus(const QList<int> &states) { imageUploadStatus_ = states; }

    // ---- audit marks of a rejected application ----
    // Loads the shared record in correction mode from the merchant detail dictionary (the
    // `result` of the detail reply) and saves it. Refused (logged, the shared record unchanged)
    // when its auditStatus is not 3 or its mobile cannot name a record.
    static void parseMerchantsInfoAndAuditStatusFromDic(const QJsonObject &detail);
    // The audit marks of a detail dictionary: NO under the key text of every remark whose status
    // is 1; a rejected account number (11) also rejects the bank card photo (19).
    static QVariantMap parseAuditStatusDic(const QJsonObject &detail);
    // The key text of a server field name, or the empty text for a name outside the table.
    static QString localMerchantsAuditKeyForServerSideName(const QString &name);

    // NO when the item was rejected. With marks present a key without a mark reads YES; a record
    // without marks (every new application) reads NO for every key, so callers that must tell the
    // two apart test auditStatus() first.
    bool auditStatusForKey(int key) const;
    // The opened marks, built at the first call: empty, then, when the record has audit marks, one
    // entry per key 1 to 41 holding auditStatusForKey of the key.
    QVariantMap &errorClickedDic();
    // The opened mark of key; YES when absent (so a rejected item reads NO until it is opened).
    bool errorClickedForKey(int key);
    // Marks key opened.
    void setErrorClickedForKey(int key);

    // ---- fields ----
    // YES a new application, NO the correction of a rejected one (set only by the correction parse).
    bool auditStatus() const { return auditStatus_; }
    void setAuditStatus(bool v) { auditStatus_ = v; }
    // In a correction, YES when the type changed from individual to merchant (photos to add).
    bool isAddPic() const { return isAddPic_; }
    void setIsAddPic(bool v) { isAddPic_ = v; }
    // 1 individual business, 2 merchant; 0 until the wizard start sets it.
    int merchantType() const { return merchantType_; }
    void setMerchantType(int v) { merchantType_ = v; }
    // The type the server holds (correction), compared by the change of type.
    int originalMerchantType() const { return originalMerchantType_; }
    void setOriginalMerchantType(int v) { originalMerchantType_ = v; }
    // "yyyy-MM-dd HH:mm", when the application was started.
    QString createTime() const { return createTime_; }
    void setCreateTime(const QString &v) { createTime_ = v; }
    // The daily limit text of the chosen type, exactly as shown or as the server gave it.
    QString payDayLimited() const { return payDayLimited_; }
    void setPayDayLimited(const QString &v) { payDayLimited_ = v; }
    // The record key.
    QString memberId() const { return memberId_; }
    void setMemberId(const QString &v) { memberId_ = v; }
    // The merchant's mobile number, 11 digits.
    QString account() const { return account_; }
    void setAccount(const QString &v) { account_ = v; }
    // The legal person's name and identity card number.
    QString applierName() const { return applierName_; }
    void setApplierName(const QString &v) { applierName_ = v; }
    QString identifyID() const { return identifyID_; }
    void setIdentifyID(const QString &v) { identifyID_ = v; }
    // Id of the business scope or MCC group; -1 none chosen.
    int businessScope() const { return businessScope_; }
    void setBusinessScope(int v) { businessScope_ = v; }
    // MCC group name and code, MCC name and code. Codes are texts as the server gives them
    // ("0742" keeps its leading zero).
    QString MCCTypeName() const { return MCCTypeName_; }
    void setMCCTypeName(const QString &v) { MCCTypeName_ = v; }
    QString codeid() const { return codeid_; }
    void setCodeid(const QString &v) { codeid_ = v; }
    QString MCCName() const { return MCCName_; }
    void setMCCName(const QString &v) { MCCName_ = v; }
    QString MCCcode() const { return MCCcode_; }
    void setMCCcode(const QString &v) { MCCcode_ = v; }
    // The business scope text shown and sent.
    QString businessScopeName() const { return businessScopeName_; }
    void setBusinessScopeName(const QString &v) { businessScopeName_ = v; }
    // Which certificates the merchant has.
    bool hasBusinessLicense() const { return hasBusinessLicense_; }
    void setHasBusinessLicense(bool v) { hasBusinessLicense_ = v; }
    bool hasOrganizationCode() const { return hasOrganizationCode_; }
    void setHasOrganizationCode(bool v) { hasOrganizationCode_ = v; }
    bool hasTaxRegistrationCertificate() const { return hasTaxRegistrationCertificate_; }
    void setHasTaxRegistrationCertificate(bool v) { hasTaxRegistrationCertificate_ = v; }
    // Merchant (shop) name and certificate numbers.
    QString merchantShopName() const { return merchantShopName_; }
    void setMerchantShopName(const QString &v) { merchantShopName_ = v; }
    QString businessLicenceCodeNumber() const { return businessLicenceCodeNumber_; }
    void setBusinessLicenceCodeNumber(const QString &v) { businessLicenceCodeNumber_ = v; }
    QString organizationCodeNumber() const { return organizationCodeNumber_; }
    void setOrganizationCodeNumber(const QString &v) { organizationCodeNumber_ = v; }
    QString taxRegistrationCertificateNumber() const { return taxRegistrationCertificateNumber_; }
    void setTaxRegistrationCertificateNumber(const QString &v) { taxRegistrationCertificateNumber_ = v; }
    // The business region and street, shared by reference with the screens that edit it. Never
    // null: setting null gives a new empty address.
    MerchantsAddress::Ptr merchantShopAddress() const { return merchantShopAddress_; }
    void setMerchantShopAddress(MerchantsAddress::Ptr v);
    // Province and city names of the last automatic location.
    QString locationProvinceStr() const { return locationProvinceStr_; }
    void setLocationProvinceStr(const QString &v) { locationProvinceStr_ = v; }
    QString locationCityStr() const { return locationCityStr_; }
    void setLocationCityStr(const QString &v) { locationCityStr_ = v; }
    // Account holder: 1 not chosen, 2 private (the legal person), 3 corporate (the merchant).
    int bankAccountNameSelectType() const { return bankAccountNameSelectType_; }
    void setBankAccountNameSelectType(int v) { bankAccountNameSelectType_ = v; }
    // The bank account: region code and name, bank name, account number (digits), bank code,
    // branch number and name.
    QString accountBankCityCode() const { return accountBankCityCode_; }
    void setAccountBankCityCode(const QString &v) { accountBankCityCode_ = v; }
    QString accountBankCityName() const { return accountBankCityName_; }
    void setAccountBankCityName(const QString &v) { accountBankCityName_ = v; }
    QString bankName() const { return bankName_; }
    void setBankName(const QString &v) { bankName_ = v; }
    QString accountNumber() const { return accountNumber_; }
    void setAccountNumber(const QString &v) { accountNumber_ = v; }
    QString accountBankCode() const { return accountBankCode_; }
    void setAccountBankCode(const QString &v) { accountBankCode_ = v; }
    QString accountBranchBankID() const { return accountBranchBankID_; }
    void setAccountBranchBankID(const QString &v) { accountBranchBankID_ = v; }
    QString accountBranchBankName() const { return accountBranchBankName_; }
    void setAccountBranchBankName(const QString &v) { accountBranchBankName_ = v; }
    // Per photo slot of the photo step, how its photo was obtained ("0" album, "1" camera or
    // server, "3" none).
    QStringList isTakePictre() const { return isTakePictre_; }
    void setIsTakePictre(const QStringList &v) { isTakePictre_ = v; }
    // The source list read for a merchant type: as stored when it fits the type's slots (15 for a
    // merchant, 6 for an individual), converted when it was written before a change of type (an
    // individual's list keeps entries 0 to 3, 13 and 14 of a merchant's; a merchant's gets, for
    // each of the nine business slots, "1" when its photo is on the device and "3" otherwise),
    // otherwise as stored.
    QStringList isTakePictreForType(int merchantType) const;
    // Stores the photo step's list of the type. An individual's six entries written over a
    // merchant's fifteen replace entries 0 to 3, 13 and 14 and keep the nine business entries.
    void setIsTakePictreForType(int merchantType, const QStringList &list);
    // Settlement rate id and name, cycle id and name.
    QString settlementRate() const { return settlementRate_; }
    void setSettlementRate(const QString &v) { settlementRate_ = v; }
    QString settlementRateName() const { return settlementRateName_; }
    void setSettlementRateName(const QString &v) { settlementRateName_ = v; }
    QString settlementCycle() const { return settlementCycle_; }
    void setSettlementCycle(const QString &v) { settlementCycle_ = v; }
    QString settlementCycleName() const { return settlementCycleName_; }
    void setSettlementCycleName(const QString &v) { settlementCycleName_ = v; }
    // The card reader's serial number (12 digits).
    QString snNumber() const { return snNumber_; }
    void setSnNumber(const QString &v) { snNumber_ = v; }
    // Special instructions.
    QString notes() const { return notes_; }
    void setNotes(const QString &v) { notes_ = v; }
    // The server's merchant id and rejection reason (corrections).
    QString merchantId() const { return merchantId_; }
    void setMerchantId(const QString &v) { merchantId_ = v; }
    QString rejectReason() const { return rejectReason_; }
    void setRejectReason(const QString &v) { rejectReason_ = v; }
    // The audit marks: key text to NO for each rejected item; no value in a new application.
    const std::optional<QVariantMap> &auditStatusDic() const { return auditStatusDic_; }
    void setAuditStatusDic(const std::optional<QVariantMap> &v) { auditStatusDic_ = v; }
    // Forgets the opened marks (built again at the next errorClickedDic call).
    void clearErrorClickedDic() { errorClickedDic_.reset(); }
    bool hasErrorClickedDic() const { return errorClickedDic_.has_value(); }

    QString backIdentifyFaceImagePath() const { return backPaths_[0]; }
    void setBackIdentifyFaceImagePath(const QString &v) { backPaths_[0] = v; }
    QString backIdentifyReverseImagePath() const { return backPaths_[1]; }
    void setBackIdentifyReverseImagePath(const QString &v) { backPaths_[1] = v; }
    QString backUserAndIdentifyImagePath() const { return backPaths_[2]; }
    void setBackUserAndIdentifyImagePath(const QString &v) { backPaths_[2] = v; }
    QString backBankCardImagePath() const { return backPaths_[3]; }
    void setBackBankCardImagePath(const QString &v) { backPaths_[3] = v; }
    QString backBusinessLicenceImagePath() const { return backPaths_[4]; }
    void setBackBusinessLicenceImagePath(const QString &v) { backPaths_[4] = v; }
    QString backOrganizationCodeImagePath() const { return backPaths_[5]; }
    void setBackOrganizationCodeImagePath(const QString &v) { backPaths_[5] = v; }
    QString backTaxRegistrationCertificateImagePath() const { return backPaths_[6]; }
    void setBackTaxRegistrationCertificateImagePath(const QString &v) { backPaths_[6] = v; }
    QString backOpensAccountLicenceImagePath() const { return backPaths_[7]; }
    void setBackOpensAccountLicenceImagePath(const QString &v) { backPaths_[7] = v; }
    QString backLeaseAgreementImagePath() const { return backPaths_[8]; }
    void setBackLeaseAgreementImagePath(const QString &v) { backPaths_[8] = v; }
    QString backShopsDoorHeaderImagePath() const { return backPaths_[9]; }
    void setBackShopsDoorHeaderImagePath(const QString &v) { backPaths_[9] = v; }
    QString backShopsOverallViewImagePath() const { return backPaths_[10]; }
    void setBackShopsOverallViewImagePath(const QString &v) { backPaths_[10] = v; }
    QString backProductImagePath() const { return backPaths_[11]; }
    void setBackProductImagePath(const QString &v) { backPaths_[11] = v; }
    QString backMerchantsToTheCheckoutCounterImagePath() const { return backPaths_[12]; }
    void setBackMerchantsToTheCheckoutCounterImagePath(const QString &v) { backPaths_[12] = v; }
    QString backPartnersImagePath() const { return backPaths_[13]; }
    void setBackPartnersImagePath(const QString &v) { backPaths_[13] = v; }
    QString backSupplementaryImagePath() const { return backPaths_[14]; }
    void setBackSupplementaryImagePath(const QString &v) { backPaths_[14] = v; }
    QString backContractSignImagePath() const { return backPaths_[15]; }
    void setBackContractSignImagePath(const QString &v) { backPaths_[15] = v; }

    QString legalIdPositiveSource() const { return sources_[0]; }
    void setLegalIdPositiveSource(const QString &v) { sources_[0] = v; }
    QString legalIdNegativeSource() const { return sources_[1]; }
    void setLegalIdNegativeSource(const QString &v) { sources_[1] = v; }
    QString picture1Source() const { return sources_[2]; }
    void setPicture1Source(const QString &v) { sources_[2] = v; }
    QString bankCardPositiveSource() const { return sources_[3]; }
    void setBankCardPositiveSource(const QString &v) { sources_[3] = v; }
    QString businessLicenseSource() const { return sources_[4]; }
    void setBusinessLicenseSource(const QString &v) { sources_[4] = v; }
    QString orgCodeSource() const { return sources_[5]; }
    void setOrgCodeSource(const QString &v) { sources_[5] = v; }
    QString taxRegistrationSource() const { return sources_[6]; }
    void setTaxRegistrationSource(const QString &v) { sources_[6] = v; }
    QString picture6Source() const { return sources_[7]; }
    void setPicture6Source(const QString &v) { sources_[7] = v; }
    QString leaseAgreementSource() const { return sources_[8]; }
    void setLeaseAgreementSource(const QString &v) { sources_[8] = v; }
    QString picture2Source() const { return sources_[9]; }
    void setPicture2Source(const QString &v) { sources_[9] = v; }
    QString picture4Source() const { return sources_[10]; }
    void setPicture4Source(const QString &v) { sources_[10] = v; }
    QString picture5Source() const { return sources_[11]; }
    void setPicture5Source(const QString &v) { sources_[11] = v; }
    QString picture3Source() const { return sources_[12]; }
    void setPicture3Source(const QString &v) { sources_[12] = v; }
    QString userMerchantPicSource() const { return sources_[13]; }
    void setUserMerchantPicSource(const QString &v) { sources_[13] = v; }
    QString picture7Source() const { return sources_[14]; }
    void setPicture7Source(const QString &v) { sources_[14] = v; }

private:
    // Archive forms of the fields whose C++ type the archive does not hold directly.
    kit::ModelPtr merchantShopAddressModel() const { return merchantShopAddress_; }
    void setMerchantShopAddressModel(const kit::ModelPtr &v);
    QVariantList imageUploadStatusList() const;
    void setImageUploadStatusList(const QVariantList &v);
    QVariant auditStatusDicValue() const;
    void setAuditStatusDicValue(const QVariant &v);
    QVariant errorClickedDicValue() const;
    void setErrorClickedDicValue(const QVariant &v);

    bool auditStatus_ = true;
    bool isAddPic_ = false;
    int merchantType_ = 0;
    int originalMerchantType_ = 0;
    QString createTime_;
    QString payDayLimited_;
    QString memberId_;
    QString account_;
    QString applierName_;
    QString identifyID_;
    int businessScope_ = -1;
    QString MCCTypeName_;
    QString codeid_;
    QString MCCName_;
    QString MCCcode_;
    QString businessScopeName_;
    bool hasBusinessLicense_ = true;
    bool hasOrganizationCode_ = false;
    bool hasTaxRegistrationCertificate_ = false;
    QString merchantShopName_;
    QString businessLicenceCodeNumber_;
    QString organizationCodeNumber_;
    QString taxRegistrationCertificateNumber_;
    MerchantsAddress::Ptr merchantShopAddress_;
    QString locationProvinceStr_;
    QString locationCityStr_;
    int bankAccountNameSelectType_ = 2;
    QString accountBankCityCode_;
    QString accountBankCityName_;
    QString bankName_;
    QString accountNumber_;
    QString accountBankCode_;
    QString accountBranchBankID_;
    QString accountBranchBankName_;
    QStringList isTakePictre_;
    QString settlementRate_;
    QString settlementRateName_;
    QString settlementCycle_;
    QString settlementCycleName_;
    QString snNumber_;
    QString notes_;
    QString merchantId_;
    QString rejectReason_;
    QList<int> imageUploadStatus_;
    std::optional<QVariantMap> auditStatusDic_;
    std::optional<QVariantMap> errorClickedDic_;
    std::array<QString, MerchantsPhotoCount + 1> backPaths_;   // 0 to 14, then the signature
    std::array<QString, MerchantsPhotoCount> sources_;
};
