#pragma once
// CertificationPersonInfo: the real-name certification record of a logged-in staff member. The
// certification steps each write their page into the one shared record; the submission sends it
// with modify_system_user_info. Held in memory only; its photos live in
// Documents/CertificationImage, which is emptied when the record is made.
//
// The record belongs to the session it was made in: after a logout, or once another member has
// logged in, the next sharedCertificationPersonInfo() releases it with its photo folder and starts
// afresh. An unfinished certification of the same member keeps it (the mobile number is offered
// again, the photos stay).
#include "staff/records/StaffRecordSupport.h"

#include <QImage>
#include <QString>
#include <memory>

class CertificationPersonInfo : public staffrecords::StaffRecordBase {
public:
    using Ptr = std::shared_ptr<CertificationPersonInfo>;

    // The one record, created on first use with every field empty, four states 1 and an empty
    // photo folder (whatever an earlier run left there is removed first).
    static Ptr sharedCertificationPersonInfo();
    // The record when one exists (and still belongs to the session), else null; creates nothing.
    static Ptr existingCertificationPersonInfo();
    // Removes the photo folder and forgets the record; nothing when there is none.
    static void deleteFromMemory();
    // Writes the image as PNG to path (inside the photo folder), atomically; logs the outcome and
    // returns it.
    static bool saveImage(const QImage &image, const QString &path);

    // Documents/CertificationImage.
    static QString certificationPersonImageFileFolder();
    // Removes the folder with its content, then creates it empty.
    static bool creatImageFolderIfNecessary();
    static bool deleteImageFolder();

    // Local photo files, built from userMobile on every read: slot 0, 1 and 2.
    QString identifyFaceImagePath() const;
    QString identifyReverseImagePath() const;
    QString userAndIdentifyImagePath() const;
    // The local file of slot 0 to 2 (empty for any other).
    QString localImagePath(int slot) const;

    // userName, userIdcard, userMobile, verifyCode, the bank card and regist_callBackImagePath:
    // StaffPersonFields.
    QString callbackUserAndIdentifyImagePath() const { return callbackUserAndIdentifyImagePath_; }
    void setCallbackUserAndIdentifyImagePath(const QString &v) { callbackUserAndIdentifyImagePath_ = v; }
    QString callbackIdentifyFaceImagePath() const { return callbackIdentifyFaceImagePath_; }
    void setCallbackIdentifyFaceImagePath(const QString &v) { callbackIdentifyFaceImagePath_ = v; }
    QString callbackIdentifyReverseImagePath() const { return callbackIdentifyReverseImagePath_; }
    void setCallbackIdentifyReverseImagePath(const QString &v) { callbackIdentifyReverseImagePath_ = v; }

    // Removes what a record leaves on disk: the photo folder (called when the record is dropped).
    static void discard(const CertificationPersonInfo &record);
    // Removes the photo folder when no record of the current session holds it.
    static void removeUnheldFiles();

private:
    QString callbackUserAndIdentifyImagePath_;
    QString callbackIdentifyFaceImagePath_;
    QString callbackIdentifyReverseImagePath_;
};
