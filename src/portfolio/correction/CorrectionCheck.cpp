/*
 * Decides whether a corrected merchant application may be sent again, and which rejected photos
 * were not taken again. checkCorrection runs its tests in a fixed order and returns at the first
 * failure. The merchant-only tests (type 2) run before the tests common to both types, and photo
 * titles are collected along the way. Audit status is read from the record by audit key. Whether a
 * photo lies on the device is asked through the caller's PhotoPresent, by the photo index that
 * photoIndexOfKey finds for the key. correctionPhotosPassed stands apart and reads audit statuses
 * only.
 */
#include "portfolio/correction/CorrectionCheck.h"

#include "core/Validators.h"
#include "core/merchants/MerchantAuditKey.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The photo index of an audit key, or -1.
int photoIndexOfKey(int auditKey)
{
    // Linear search over the MerchantsPhotoCount slots. The first slot whose audit key matches
    // wins, so a key shared by two slots maps to the lower index.
    for (int i = 0; i < MerchantsPhotoCount; ++i)
        if (MerchantsInfo::photo(i).auditKey == auditKey)
            return i;
    // A key with no slot yields -1, which here() passes on to the caller's PhotoPresent as it is.
    return -1;
}

// A photo that is listed by its UTF-8 title when the audit rejected it and it was not taken again.
struct TitledPhoto {
    int auditKey;
    const char *title;
};

struct RegistrationNumber {
    QString number;
    QString serverNumber;
    int numberKey;   // the audit key of the number
    int photoKey;    // the audit key of its certificate's photo
    // Format test for the number, run only when the number counts as touched.
    bool (*valid)(const QString &);
    const char *message;
};

} // namespace

bool correctionPhotosPassed(const MerchantsInfo &record)
{
    static constexpr std::array<int, 6> individual{16, 17, 18, 19, 23, 36};
    static constexpr std::array<int, 15> merchant{16, 17, 18, 19, 20, 31, 32, 33, 21, 22, 23, 24, 25, 36, 30};
    // Stops at the first key whose audit status is false, so the set passes only when every key
    // passed.
    auto passed = [&record](const auto &keys) {
        for (int key : keys)
            if (!record.auditStatusForKey(key))
                return false;
        return true;
    };
    // Type 1 checks the six-key set. Every other type value, not only 2, checks the fifteen-key
    // set.
    return record.merchantType() == 1 ? passed(individual) : passed(merchant);
}

CorrectionCheck checkCorrection(const MerchantsInfo &record, bool isModifyPictureSuccess, const PhotoPresent &present,
                                const ServerCopy &server)
{
    CorrectionCheck out;
    auto here = [&present](int auditKey) { return present(photoIndexOfKey(auditKey)); };
    // A passed photo is never listed, and neither is a rejected one whose new copy lies here.
    auto rejectedAndAbsent = [&](int auditKey) { return !record.auditStatusForKey(auditKey) && !here(auditKey); };
    const MerchantsAddress::Ptr address = record.merchantShopAddress();

    // Only type 2 runs the shop name, registration number, scope and licence-or-lease tests. Other
    // types go straight to the common tests.
    if (record.merchantType() == 2) {
        if (record.merchantShopName().size() < 2)
            return {u"请先填写正确的商铺名称"_s, {}};
        const std::array<RegistrationNumber, 3> numbers{{
            {record.businessLicenceCodeNumber(), server.businessLicenceCodeNumber, MerchantAuditKeyBusinessLicenseNo,
             MerchantAuditKeyBusinessLicense, isValidBusinessLicenceNumber, "请先填写正确的营业执照号"},
            {record.organizationCodeNumber(), server.organizationCodeNumber, MerchantAuditKeyOrganizationcode,
             MerchantAuditKeyOrgCode, isValidOrganizationCode, "请先填写正确的组织机构代码"},
            {record.taxRegistrationCertificateNumber(), server.taxRegistrationCertificateNumber,
             MerchantAuditKeyTaxRegistrationNo, MerchantAuditKeyTaxRegistration, isValidTaxRegistrationNumber,
             "请先填写正确的税务登记号"},
        }};
        // A number the staff member changed or the audit rejected is tested when it is there or
        // its photo lies here; one kept as the server sent it goes back as it came.
        for (const RegistrationNumber &n : numbers) {
            // For example, a licence number equal to the server's copy and passed by the audit is
            // untouched, so it is not tested even if the app's validator would reject it. Changing
            // one character makes it touched.
            const bool touched = n.number != n.serverNumber || !record.auditStatusForKey(n.numberKey);
            // A touched but empty number whose photo is not here passes, so a number may be
            // cleared when neither it nor its photo is given.
            if (touched && (here(n.photoKey) || !n.number.isEmpty()) && !n.valid(n.number))
                return {QString::fromUtf8(n.message), {}};
        }
        if (record.businessScopeName().size() < 2)
            return {u"请先选择经营范围"_s, {}};

        static constexpr std::array<TitledPhoto, 5> merchantPhotos{{{20, "营业执照"},
                                                                   {31, "组织机构代码照"},
                                                                   {32, "税务登记证照"},
                                                                   {33, "开户许可证照"},
                                                                   {21, "租赁协议照"}}};
        // Titles are added in this array's order, and only after the number and scope tests have
        // passed.
        for (const TitledPhoto &p : merchantPhotos)
            if (rejectedAndAbsent(p.auditKey))
                out.rejectedPhotoTitles << QString::fromUtf8(p.title);

        const bool licenceRejected = !record.auditStatusForKey(MerchantAuditKeyBusinessLicense);
        const bool leaseRejected = !record.auditStatusForKey(MerchantAuditKeyLeaseAgreement);
        const bool licenceHere = here(MerchantAuditKeyBusinessLicense);
        const bool leaseHere = here(MerchantAuditKeyLeaseAgreement);
        bool oneStands = true;
        // When exactly one of licence and lease was rejected and not taken again, the other must
        // lie here or have a back image path. If both were rejected, or neither was, this test
        // passes.
        if (licenceRejected && !licenceHere && !leaseRejected)
            oneStands = leaseHere || !record.backLeaseAgreementImagePath().isEmpty();
        else if (leaseRejected && !leaseHere && !licenceRejected)
            oneStands = licenceHere || !record.backBusinessLicenceImagePath().isEmpty();
        if (!oneStands)
            return {u"营业执照和租赁协议至少有一张"_s, {}};
    }

    // Every entry is evaluated at once, but only the first false entry's message is returned, so
    // this order is the order in which the user meets failures.
    const std::array<std::pair<bool, const char *>, 13> common{{
        {record.applierName().size() >= 2, "请先填写正确的法人姓名"},
        {record.identifyID().size() == 18, "请先填写正确的法人身份证号"},
        {record.snNumber().size() == 12, "请先填写正确的LumioSN号"},
        // A serial never checked and bound to this merchant is not sent.
        {record.snNumber() == server.boundSerial, "该LumioSN号未绑定,请先绑定"},
        {!address->countyName().isEmpty(), "请先选择的经营所在城市"},
        {!address->detailAddress().isEmpty(), "请先填写正确的经营详细地址"},
        {!record.settlementRateName().isEmpty(), "请先选择结算类型"},
        {!record.settlementCycleName().isEmpty(), "请先选择结算类型"},
        {!record.accountBankCityName().isEmpty(), "请先选择支行所在地区"},
        {!record.accountNumber().isEmpty(), "请先填写正确的收款银行"},
        {!record.bankName().isEmpty(), "请先选择银行名称"},
        {!record.accountBranchBankName().isEmpty(), "请先填写正确的支行名称"},
        {isModifyPictureSuccess, "请先修改商户照片"},
    }};
    for (const auto &[passed, message] : common)
        if (!passed)
            return {QString::fromUtf8(message), {}};

    // These two titles come after any merchant photo titles, and are added only once every test
    // has passed.
    if (rejectedAndAbsent(MerchantAuditKeyUserMerchantPic))
        out.rejectedPhotoTitles << u"商户合影照"_s;
    if (rejectedAndAbsent(MerchantAuditKeyPicture7))
        out.rejectedPhotoTitles << u"补充资料"_s;
    return out;
}
