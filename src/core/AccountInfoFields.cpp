/*
 * Turns the two server replies into AccountInfoFields and supplies the member-id and status
 * helpers that the screens share. The login parse validates systemId first and writes nothing
 * unless it passes; it then overwrites every login field and derives certifyStatus from the
 * numeric authStatus. The real-name parse is a partial update: keys it does not carry keep their
 * earlier values, while the agency and bank-card fields are rewritten from whatever objects are
 * present. All reads go through the lenient DictionaryAdditions getters.
 */
#include "core/AccountInfoFields.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerReply.h"

namespace {

// A value that the real-name reply carries: present and not JSON null.
bool carries(const QJsonObject &o, QStringView key)
{
    // A key that is missing gives Undefined, and a JSON null gives Null; both count as not
    // carried.
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

} // namespace

std::optional<int> memberIdOf(const QJsonValue &value)
{
    const std::optional<int> id = strictIntegerOf(value);
    if (!id || *id <= 0)
        return std::nullopt;
    // The text must be exactly the decimal form of the id. If "012" is read as 12, it differs from
    // "12" and is refused.
    if (value.isString() && value.toString() != QString::number(*id))
        return std::nullopt;
    return id;
}

namespace AccountStatus {

// The text is wrapped as a JSON string, so it goes through the leading-integer reading: "12ab"
// gives 12, and "abc" or "null" gives 0.
int value(const QString &text) { return intValue(QJsonValue(text)); }

bool isBlockedAuthStatus(int authStatus)
{
    switch (authStatus) {
    case 10: case 11: case 12: case 16: case 17: case 18:
        return true;
    default:
        return false;
    }
}

bool isAuditRefusedData(int authStatus) { return authStatus == 2 || authStatus == 4 || authStatus == 6; }

} // namespace AccountStatus

bool AccountInfoFields::parseInfoWithInfoDictionary(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject result = value.toObject();
    // This is checked before any field is written, so a refused reply leaves the earlier session
    // untouched.
    const std::optional<int> memberId = memberIdOf(result.value(u"systemId"));
    if (!memberId)
        return false;
    memberId_ = *memberId;
    account_ = stringValueForKey(result, u"userName");
    accountName_ = stringValueForKey(result, u"systemName");
    // stringValueForKey turns both JSON null and the text "null" into its default, so the null
    // case is recorded here apart from the name.
    accountNameIsNull_ = isNullValueForKey(result, u"systemName");
    adminFlag_ = stringValueForKey(result, u"adminFlag");
    proxyAdminFlag_ = stringValueForKey(result, u"proxyAdminFlag");
    proxyLevel_ = intValueForKey(result, u"proxyLevel");
    proxyAreaId_ = stringValueForKey(result, u"proxyAreaId");
    mobile_ = stringValueForKey(result, u"mobile");
    idCard_ = stringValueForKey(result, u"cardId");
    authStatus_ = stringValueForKey(result, u"authStatus");
    userStatus_ = stringValueForKey(result, u"userStatus");
    dataStatus_ = stringValueForKey(result, u"dataStatus");
    accessToken_ = stringValueForKey(result, u"access_token");

    // 0 -> 1, 1 -> 4, 2 -> 3; any other state leaves it as it was.
    switch (intValueForKey(result, u"authStatus")) {
    // authStatus is read as an integer, so the text "2" and the number 2 both give certifyStatus
    // 3.
    case 0: certifyStatus_ = 1; break;
    case 1: certifyStatus_ = 4; break;
    case 2: certifyStatus_ = 3; break;
    default: break;
    }
    return true;
}

void AccountInfoFields::applyRealNameAuthInfo(const QJsonObject &result)
{
    // Replaced only when the reply carries them (a JSON null counts as not carried).
    if (carries(result, u"realName"))
        account_ = stringValueForKey(result, u"realName");
    if (carries(result, u"auditStatus"))
        authStatus_ = stringValueForKey(result, u"auditStatus");
    if (carries(result, u"dataStatus"))
        dataStatus_ = stringValueForKey(result, u"dataStatus");
    if (carries(result, u"userStatus"))
        userStatus_ = stringValueForKey(result, u"userStatus");
    if (carries(result, u"remark"))
        remark_ = stringValueForKey(result, u"remark");
    // A missing or non-object systemUser reads as an empty object, so mobile and idCard keep their
    // values.
    const QJsonObject systemUser = dictionaryValueForKey(result, u"systemUser");
    if (carries(systemUser, u"mobile"))
        mobile_ = stringValueForKey(systemUser, u"mobile");
    if (carries(systemUser, u"cardNo"))
        idCard_ = stringValueForKey(systemUser, u"cardNo");

    // Always written: an absent (or null) agency or bank card clears them.
    const QJsonObject proxy = dictionaryValueForKey(result, u"proxy");
    proxyId_ = intValueForKey(proxy, u"proxyNo");
    proxyAdminName_ = stringValueForKey(proxy, u"proxyName");
    const QJsonObject bank = dictionaryValueForKey(result, u"systemUserBank");
    bindID_ = intValueForKey(bank, u"id");
    bankNumber_ = stringValueForKey(bank, u"cardId");
    bankID_ = stringValueForKey(bank, u"bankId");
    bankName_ = stringValueForKey(bank, u"bankName");
    branchName_ = stringValueForKey(bank, u"branchName");
    branchId_ = stringValueForKey(bank, u"branchId");

    const QJsonObject rank = dictionaryValueForKey(result, u"performanceRank");
    const QJsonValue merchant = rank.value(u"merchant");
    // For example, a merchant of "15" is stored as the text "15", while 0, a negative value or
    // null keeps the earlier count.
    if (!merchant.isNull() && intValue(merchant) > 0)
        marketStaffIdCNT_ = stringValue(merchant);
    const QJsonValue win = rank.value(u"winPercent");
    // Unlike merchant, a winPercent of 0 is accepted; only a negative value or null keeps the
    // earlier one.
    if (!win.isNull() && intValue(win) >= 0)
        winPercent_ = stringValue(win);
}
