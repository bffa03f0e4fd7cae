#pragma once
// The fields of the login session and the two parses that fill them (the login reply and the
// real-name information). Kept apart from AccountInfo so that the parses run without a network.
//
// The status and flag fields hold the reply's value as text ("1", whether the server sent a number
// or a numeric text); readers compare their integer value. Every value is read through the typed
// getters, so a missing or null value gives "" or 0, never a crash later.
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The member id of a reply value: a whole number above 0 that an int holds, given as a JSON number
// or as the id's own decimal text ("12"); nothing for anything else. Everything kept per member
// (drafts, messages, their keys and folders) is named by that text, so a text is taken only in
// exactly that form: "+12", " 12" or "012" is not how member 12 is named, and the lenient integer
// reading ("abc" or null -> 0, "12ab" -> 12, -5, 1e12 -> 2147483647) would make one member another
// or give keys no member owns.
std::optional<int> memberIdOf(const QJsonValue &value);

// The account gates of the screens (home tiles, login, information page, certification) read the
// status texts one way and share the authStatus sets below; each keeps its own userStatus rule.
namespace AccountStatus {

// The integer value of a status text: its leading integer, held within the int range; "", "null"
// and a text without digits read as 0.
int value(const QString &text);
// authStatus 10, 11, 12, 16, 17 or 18: the account is blocked.
bool isBlockedAuthStatus(int authStatus);
// authStatus 2, 4 or 6: the audit refused the certification data, which must be redone.
bool isAuditRefusedData(int authStatus);

} // namespace AccountStatus

class AccountInfoFields {
public:
    // Fills the fields that come from the login reply's `result` and answers true. Answers false
    // and changes nothing when it is not an object or its systemId is not a member id (memberIdOf):
    // such a reply cannot be a member's session.
    bool parseInfoWithInfoDictionary(const QJsonValue &result);
    // Updates the session from the `result` of a successful real_name_auth_info reply.
    void applyRealNameAuthInfo(const QJsonObject &result);

    int memberId() const { return memberId_; }
    void setMemberId(int v) { memberId_ = v; }
    QString account() const { return account_; }
    void setAccount(const QString &v) { account_ = v; }
    QString accountName() const { return accountName_; }
    void setAccountName(const QString &v) { accountName_ = v; accountNameIsNull_ = false; }
    // The login reply gave the login name as null (JSON null or the text "null"), which the
    // information page shows apart from a name not given at all; accountName() is then "".
    bool accountNameIsNull() const { return accountNameIsNull_; }
    void setAccountNameIsNull(bool v) { accountNameIsNull_ = v; }
    int proxyId() const { return proxyId_; }
    void setProxyId(int v) { proxyId_ = v; }
    QString proxyAdminName() const { return proxyAdminName_; }
    void setProxyAdminName(const QString &v) { proxyAdminName_ = v; }
    QString adminFlag() const { return adminFlag_; }
    void setAdminFlag(const QString &v) { adminFlag_ = v; }
    QString proxyAdminFlag() const { return proxyAdminFlag_; }
    void setProxyAdminFlag(const QString &v) { proxyAdminFlag_ = v; }
    int proxyLevel() const { return proxyLevel_; }
    void setProxyLevel(int v) { proxyLevel_ = v; }
    QString proxyAreaId() const { return proxyAreaId_; }
    void setProxyAreaId(const QString &v) { proxyAreaId_ = v; }
    QString mobile() const { return mobile_; }
    void setMobile(const QString &v) { mobile_ = v; }
    QString idCard() const { return idCard_; }
    void setIdCard(const QString &v) { idCard_ = v; }
    QString authStatus() const { return authStatus_; }
    void setAuthStatus(const QString &v) { authStatus_ = v; }
    QString userStatus() const { return userStatus_; }
    void setUserStatus(const QString &v) { userStatus_ = v; }
    QString dataStatus() const { return dataStatus_; }
    void setDataStatus(const QString &v) { dataStatus_ = v; }
    QString accessToken() const { return accessToken_; }
    void setAccessToken(const QString &v) { accessToken_ = v; }
    QString remark() const { return remark_; }
    void setRemark(const QString &v) { remark_ = v; }
    int bindID() const { return bindID_; }
    void setBindID(int v) { bindID_ = v; }
    QString bankNumber() const { return bankNumber_; }
    void setBankNumber(const QString &v) { bankNumber_ = v; }
    QString bankID() const { return bankID_; }
    void setBankID(const QString &v) { bankID_ = v; }
    QString bankName() const { return bankName_; }
    void setBankName(const QString &v) { bankName_ = v; }
    QString branchName() const { return branchName_; }
    void setBranchName(const QString &v) { branchName_ = v; }
    QString branchId() const { return branchId_; }
    void setBranchId(const QString &v) { branchId_ = v; }
    QString marketStaffIdCNT() const { return marketStaffIdCNT_; }
    void setMarketStaffIdCNT(const QString &v) { marketStaffIdCNT_ = v; }
    QString winPercent() const { return winPercent_; }
    void setWinPercent(const QString &v) { winPercent_ = v; }
    QDateTime leastSucessDate() const { return leastSucessDate_; }
    void setLeastSucessDate(const QDateTime &v) { leastSucessDate_ = v; }
    unsigned int certifyStatus() const { return certifyStatus_; }
    void setCertifyStatus(unsigned int v) { certifyStatus_ = v; }

private:
    int memberId_ = 0;
    QString account_;
    QString accountName_;
    bool accountNameIsNull_ = false;
    int proxyId_ = 0;
    QString proxyAdminName_;
    QString adminFlag_;
    QString proxyAdminFlag_;
    int proxyLevel_ = 0;
    QString proxyAreaId_;
    QString mobile_;
    QString idCard_;
    QString authStatus_;
    QString userStatus_;
    QString dataStatus_;
    QString accessToken_;
    QString remark_;
    int bindID_ = 0;
    QString bankNumber_;
    QString bankID_;
    QString bankName_;
    QString branchName_;
    QString branchId_;
    QString marketStaffIdCNT_;
    QString winPercent_;
    QDateTime leastSucessDate_;
    unsigned int certifyStatus_ = 0;
};
