#pragma once
// Registerinfo: the self-registration record. The sign-up steps each write their page into the
// one shared record and later steps read it; the final submission sends it with regist_user. The
// password retrieval keeps its mobile number and code here too. Held in memory only; its photos
// live in Documents/registerImage.
//
// The record belongs to the session it was made in: after a logout, or once another member has
// logged in, the next sharedRegisterinfo() releases it with its photo folder and starts afresh,
// so nobody's data reaches the next member. Within one flow it stays, photos included.
#include "staff/records/StaffRecordSupport.h"

#include <QImage>
#include <QString>
#include <memory>

class Registerinfo : public staffrecords::StaffRecordBase {
public:
    using Ptr = std::shared_ptr<Registerinfo>;

    // The one record, created on first use with every field empty, four states 1 and the photo
    // folder made when missing (files already in it are kept).
    static Ptr sharedRegisterinfo();
    // The record when one exists (and still belongs to the session), else null; creates nothing.
    static Ptr existingRegisterinfo();
    // Removes the photo folder and forgets the record; nothing when there is none.
    static void deleteFromMemory();
    // Writes the image as PNG to path (inside the photo folder), atomically; logs the outcome and
    // returns it.
    static bool saveImage(const QImage &image, const QString &path);

    // Documents/registerImage.
    static QString merchantsImageFileFolder();
    static bool creatImageFolderIfNecessary();
    static bool deleteImageFolder();

    // Local photo files, built from userMobile and system on every read: slot 0, 1 and 2. Empty
    // when the two do not make one plain file name.
    QString regist_identifyFaceImagePath() const;
    QString regist_identifyReverseImagePath() const;
    QString regist_userAndIdentifyImagePath() const;
    // The local file of slot 0 to 2 (empty for any other).
    QString localImagePath(int slot) const;

    QString system() const { return system_; }
    void setSystem(const QString &v) { system_ = v; }
    QString userName() const { return userName_; }
    void setUserName(const QString &v) { userName_ = v; }
    QString userIdcard() const { return userIdcard_; }
    void setUserIdcard(const QString &v) { userIdcard_ = v; }
    QString userMobile() const { return userMobile_; }
    void setUserMobile(const QString &v) { userMobile_ = v; }
    QString verifyCode() const { return verifyCode_; }
    void setVerifyCode(const QString &v) { verifyCode_ = v; }
    QString smstoken() const { return smstoken_; }
    void setSmstoken(const QString &v) { smstoken_ = v; }
    QString password() const { return password_; }
    void setPassword(const QString &v) { password_ = v; }
    QString proxyNo() const { return proxyNo_; }
    void setProxyNo(const QString &v) { proxyNo_ = v; }
    QString accountNumber() const { return accountNumber_; }
    void setAccountNumber(const QString &v) { accountNumber_ = v; }
    QString bankName() const { return bankName_; }
    void setBankName(const QString &v) { bankName_ = v; }
    QString bankID() const { return bankID_; }
    void setBankID(const QString &v) { bankID_ = v; }
    QString accountBranchBankID() const { return accountBranchBankID_; }
    void setAccountBranchBankID(const QString &v) { accountBranchBankID_ = v; }
    QString accountBranchBankName() const { return accountBranchBankName_; }
    void setAccountBranchBankName(const QString &v) { accountBranchBankName_ = v; }
    QString regist_backUserAndIdentifyImagePath() const { return regist_backUserAndIdentifyImagePath_; }
    void setRegist_backUserAndIdentifyImagePath(const QString &v) { regist_backUserAndIdentifyImagePath_ = v; }
    QString regist_backIdentifyFaceImagePath() const { return regist_backIdentifyFaceImagePath_; }
    void setRegist_backIdentifyFaceImagePath(const QString &v) { regist_backIdentifyFaceImagePath_ = v; }
    QString regist_backIdentifyReverseImagePath() const { return regist_backIdentifyReverseImagePath_; }
    void setRegist_backIdentifyReverseImagePath(const QString &v) { regist_backIdentifyReverseImagePath_ = v; }
    QString regist_callBackImagePath() const { return regist_callBackImagePath_; }
    void setRegist_callBackImagePath(const QString &v) { regist_callBackImagePath_ = v; }
    QString retrieveMobile() const { return retrieveMobile_; }
    void setRetrieveMobile(const QString &v) { retrieveMobile_ = v; }
    QString newPassWord() const { return newPassWord_; }
    void setNewPassWord(const QString &v) { newPassWord_ = v; }

private:
    QString system_;
    QString userName_;
    QString userIdcard_;
    QString userMobile_;
    QString verifyCode_;
    QString smstoken_;
    QString password_;
    QString proxyNo_;
    QString accountNumber_;
    QString bankName_;
    QString bankID_;
    QString accountBranchBankID_;
    QString accountBranchBankName_;
    QString regist_backUserAndIdentifyImagePath_;
    QString regist_backIdentifyFaceImagePath_;
    QString regist_backIdentifyReverseImagePath_;
    QString regist_callBackImagePath_;
    QString retrieveMobile_;
    QString newPassWord_;
};
