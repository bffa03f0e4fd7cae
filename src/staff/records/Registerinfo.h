#pragma once
// Registerinfo: the self-registration record. The sign-up steps each write their page into the
// one shared record and later steps read it; the final submission sends it with regist_user. The
// password retrieval keeps its mobile number and code here too. Held in memory; its photos live in
// Documents/registerImage. It can also be kept in the object cache under its mobile number
// (saveToCache), though no flow does so yet: a logout removes such entries with the photos.
//
// The record belongs to the session it was made in: after a logout, or once another member has
// logged in, the next sharedRegisterinfo() releases it with its photo folder and starts afresh,
// so nobody's data reaches the next member. Within one flow it stays, photos included.
#include "platform/KeyedArchive.h"
#include "staff/records/StaffRecordSupport.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <memory>

class Registerinfo : public kit::ModelOf<Registerinfo>, public staffrecords::StaffRecordBase {
    Q_GADGET
    Q_PROPERTY(QString system READ system WRITE setSystem)
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString userIdcard READ userIdcard WRITE setUserIdcard)
    Q_PROPERTY(QString userMobile READ userMobile WRITE setUserMobile)
    Q_PROPERTY(QString verifyCode READ verifyCode WRITE setVerifyCode)
    Q_PROPERTY(QString smstoken READ smstoken WRITE setSmstoken)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString proxyNo READ proxyNo WRITE setProxyNo)
    Q_PROPERTY(QString accountNumber READ accountNumber WRITE setAccountNumber)
    Q_PROPERTY(QString bankName READ bankName WRITE setBankName)
    Q_PROPERTY(QString bankID READ bankID WRITE setBankID)
    Q_PROPERTY(QString accountBranchBankID READ accountBranchBankID WRITE setAccountBranchBankID)
    Q_PROPERTY(QString accountBranchBankName READ accountBranchBankName WRITE setAccountBranchBankName)
    Q_PROPERTY(QString regist_backUserAndIdentifyImagePath READ regist_backUserAndIdentifyImagePath WRITE setRegist_backUserAndIdentifyImagePath)
    Q_PROPERTY(QString regist_backIdentifyFaceImagePath READ regist_backIdentifyFaceImagePath WRITE setRegist_backIdentifyFaceImagePath)
    Q_PROPERTY(QString regist_backIdentifyReverseImagePath READ regist_backIdentifyReverseImagePath WRITE setRegist_backIdentifyReverseImagePath)
    Q_PROPERTY(QString regist_callBackImagePath READ regist_callBackImagePath WRITE setRegist_callBackImagePath)
    Q_PROPERTY(QString retrieveMobile READ retrieveMobile WRITE setRetrieveMobile)
    Q_PROPERTY(QString newPassWord READ newPassWord WRITE setNewPassWord)
    Q_PROPERTY(QVariantList imageUploadStatus READ imageUploadStatusList WRITE setImageUploadStatusList)

public:
    using Ptr = std::shared_ptr<Registerinfo>;
    // How long a cached record is kept: 730 days.
    static constexpr double CacheLifetimeSeconds = 63072000;

    // The one record, created on first use with every field empty, four states 1 and the photo
    // folder made when missing (files already in it are kept).
    static Ptr sharedRegisterinfo();
    // The record when one exists (and still belongs to the session), else null; creates nothing.
    static Ptr existingRegisterinfo();
    // Removes the photo folder and the record's cache entry, and forgets the record; nothing when
    // there is none.
    static void deleteFromMemory();
    // Writes the image as PNG to path (inside the photo folder), atomically; logs the outcome and
    // returns it.
    static bool saveImage(const QImage &image, const QString &path);
    // Draws the image upright and scaled to fit 640 x 640, then writes it as saveImage does on a
    // background thread; the future gives the outcome.
    static QFuture<bool> compressAndSaveImage(const QImage &image, const QString &path);

    // Documents/registerImage.
    static QString merchantsImageFileFolder();
    static bool creatImageFolderIfNecessary();
    static bool deleteImageFolder();

    // Stores the record in the object cache under its userMobile for 730 days, without the
    // password hash, which stays out of plain files. False when userMobile is empty or the entry
    // cannot be written.
    bool saveToCache() const;
    // Removes the photo folder and the record's cache entry.
    void deleteFromCache() const;

    // Removes what a record leaves on disk: the photo folder and its cache entry (called when the
    // record is dropped).
    static void discard(const Registerinfo &record);
    // Removes the photo folder and the cache entries that no record of the current session holds.
    static void removeUnheldFiles();

    // Local photo files, built from userMobile and system on every read: slot 0, 1 and 2. Empty
    // when the two do not make one plain file name.
    QString regist_identifyFaceImagePath() const;
    QString regist_identifyReverseImagePath() const;
    QString regist_userAndIdentifyImagePath() const;
    // The local file of slot 0 to 2 (empty for any other).
    QString localImagePath(int slot) const;

    // userName, userIdcard, userMobile, verifyCode, the bank card and regist_callBackImagePath:
    // StaffPersonFields.
    QString system() const { return system_; }
    void setSystem(const QString &v) { system_ = v; }
    QString smstoken() const { return smstoken_; }
    void setSmstoken(const QString &v) { smstoken_ = v; }
    QString password() const { return password_; }
    void setPassword(const QString &v) { password_ = v; }
    QString proxyNo() const { return proxyNo_; }
    void setProxyNo(const QString &v) { proxyNo_ = v; }
    QString regist_backUserAndIdentifyImagePath() const { return regist_backUserAndIdentifyImagePath_; }
    void setRegist_backUserAndIdentifyImagePath(const QString &v) { regist_backUserAndIdentifyImagePath_ = v; }
    QString regist_backIdentifyFaceImagePath() const { return regist_backIdentifyFaceImagePath_; }
    void setRegist_backIdentifyFaceImagePath(const QString &v) { regist_backIdentifyFaceImagePath_ = v; }
    QString regist_backIdentifyReverseImagePath() const { return regist_backIdentifyReverseImagePath_; }
    void setRegist_backIdentifyReverseImagePath(const QString &v) { regist_backIdentifyReverseImagePath_ = v; }
    QString retrieveMobile() const { return retrieveMobile_; }
    void setRetrieveMobile(const QString &v) { retrieveMobile_ = v; }
    QString newPassWord() const { return newPassWord_; }
    void setNewPassWord(const QString &v) { newPassWord_ = v; }

private:
    QString system_;
    QString smstoken_;
    QString password_;
    QString proxyNo_;
    QString regist_backUserAndIdentifyImagePath_;
    QString regist_backIdentifyFaceImagePath_;
    QString regist_backIdentifyReverseImagePath_;
    QString retrieveMobile_;
    QString newPassWord_;
};
