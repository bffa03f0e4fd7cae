#pragma once
// What the two staff records share: the four upload slots with their states, the photo folder
// in Documents, and the tie of a record to the session it was made in.
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <mutex>

class AccountInfo;

// Upload states of a slot.
enum StaffUploadState {
    StaffUploadNotSent = 1,
    StaffUploadSending = 2,
    StaffUploadSent = 3,
    StaffUploadFailed = 4,
};

// Slots: 0 ID front, 1 ID back, 2 ID held in hand, 3 the text record.
enum StaffUploadSlot {
    StaffSlotIdFront = 0,
    StaffSlotIdBack = 1,
    StaffSlotIdInHand = 2,
    StaffSlotText = 3,
};
inline constexpr int StaffUploadSlotCount = 4;

// The slot's title on the submission page and the imageName of its upload (empty for slot 3).
QString staffUploadSlotTitle(int slot);
QString staffUploadSlotImageName(int slot);

// The upload states of one record: four entries, each 1 at first.
class StaffUploadStates {
public:
    StaffUploadStates();
    // The state of slot 0 to 3; 0 for any other index.
    int state(int slot) const;
    // Sets the state of slot 0 to 3; other indexes change nothing.
    void setState(int state, int slot);
    QList<int> states() const { return states_; }

private:
    QList<int> states_;
};

namespace staffrecords {

// Documents/<name>.
QString folderPath(const QString &name);
// Creates the folder with its parents when missing; logs created/failed with the given texts.
bool createFolder(const QString &folder, const char *createdText, const char *failedText);
// Removes the folder with its content; logs removed/failed (a missing folder is a failure).
bool removeFolder(const QString &folder, const char *removedText, const char *failedText);
// Writes the image as PNG to path, atomically; logs "成功保存文件%1" / "保存文件失败%1". A path
// outside the folder given (or empty) is refused.
bool savePng(const QImage &image, const QString &path, const QString &folder);
// folder + "/" + fileName, or empty when fileName is not one plain file name (typed text such as
// a login name with a slash must not reach another folder).
QString photoPath(const QString &folder, const QString &fileName);

// The session a record belongs to: the session object and the member logged in when the record
// was made. A logout replaces the session object and a login of another member changes the
// member; either way the record belongs to someone else and must go.
class SessionTie {
public:
    SessionTie();
    bool stillCurrent() const;

private:
    std::weak_ptr<AccountInfo> session_;
    int memberId_ = 0;
};

// The fields both records carry: the person, the verified mobile and the bank card.
class StaffPersonFields {
public:
    QString userName() const { return userName_; }
    void setUserName(const QString &v) { userName_ = v; }
    QString userIdcard() const { return userIdcard_; }
    void setUserIdcard(const QString &v) { userIdcard_ = v; }
    QString userMobile() const { return userMobile_; }
    void setUserMobile(const QString &v) { userMobile_ = v; }
    QString verifyCode() const { return verifyCode_; }
    void setVerifyCode(const QString &v) { verifyCode_ = v; }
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
    // The server path of the bank-card photo.
    QString regist_callBackImagePath() const { return regist_callBackImagePath_; }
    void setRegist_callBackImagePath(const QString &v) { regist_callBackImagePath_ = v; }

private:
    QString userName_;
    QString userIdcard_;
    QString userMobile_;
    QString verifyCode_;
    QString accountNumber_;
    QString bankName_;
    QString bankID_;
    QString accountBranchBankID_;
    QString accountBranchBankName_;
    QString regist_callBackImagePath_;
};

// What both records have besides their own fields: the shared fields, the upload states and the
// session they belong to.
class StaffRecordBase : public StaffPersonFields {
public:
    int imageUploadStatusForImage(int slot) const { return states_.state(slot); }
    void setImageUploadStatus(int state, int slot) { states_.setState(state, slot); }
    QList<int> imageUploadStatus() const { return states_.states(); }
    // The four states as a list, for archiving; a list of another length or with a state outside
    // 1 to 4 (a damaged archive) leaves every slot to be sent again.
    QVariantList imageUploadStatusList() const;
    void setImageUploadStatusList(const QVariantList &states);
    // False once the member it was made for has logged out or another member has logged in.
    bool belongsToCurrentSession() const { return tie_.stillCurrent(); }

private:
    SessionTie tie_;
    StaffUploadStates states_;
};

// Runs hook at every sandbox reset (each test starts as a new launch does).
void onSandboxReset(std::function<void()> hook);

// The one shared instance of a record type T, which offers static creatImageFolderIfNecessary()
// and discard(const T &), removing what the record keeps on disk (its photo folder, ...). A record
// that no longer belongs to the session is discarded the next time anyone asks for it.
template <class T>
class SharedStaffRecord {
public:
    using Ptr = std::shared_ptr<T>;

    static SharedStaffRecord &instance()
    {
        static SharedStaffRecord holder;
        return holder;
    }

    Ptr existing()
    {
        Ptr stale;
        {
            std::lock_guard lock(mutex_);
            if (!record_ || record_->belongsToCurrentSession())
                return record_;
            stale = std::exchange(record_, nullptr);
        }
        // Someone else's record: its photos go with it.
        T::discard(*stale);
        return nullptr;
    }

    Ptr shared()
    {
        if (Ptr record = existing())
            return record;
        auto record = std::make_shared<T>();
        T::creatImageFolderIfNecessary();
        std::lock_guard lock(mutex_);
        if (!record_)
            record_ = record;
        return record_;
    }

    void release()
    {
        Ptr old;
        {
            std::lock_guard lock(mutex_);
            old = std::exchange(record_, nullptr);
        }
        if (old)
            T::discard(*old);
    }

private:
    SharedStaffRecord()
    {
        onSandboxReset([this] {
            std::lock_guard lock(mutex_);
            record_.reset();
        });
    }

    std::mutex mutex_;
    Ptr record_;
};

} // namespace staffrecords
