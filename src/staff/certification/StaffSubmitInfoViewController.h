#pragma once
// The pages that end the two staff flows by sending what the flow collected: the three identity
// photos, one upload each (upload_file with imageName, no access token), then the text record. A
// progress bar, a percentage and a status line show how far it got. What has been sent is kept in
// the flow's record, so a page opened again goes on where the last one stopped and never sends a
// sent item again.
//
// The walk stops at the first item that fails - a refusal, a reply without the photo's server
// path, a failed request - marks it failed and says so; the text record is posted only once the
// three photos are on the server.
//
// RegisterSubmitInfoVC ends the sign-up (Registerinfo, regist_user; success stores the login and
// hands over to the login screen); CertificationSubmitInfoViewController ends the certification
// (CertificationPersonInfo, modify_system_user_info with access_token; success releases the record
// and back returns to the information page, or to the home).
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ImitateNavigationBarView.h"
#include "core/LMRequest.h"

#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class StaffSubmitInfoViewController : public kit::ViewController {
    Q_OBJECT
public:
    ~StaffSubmitInfoViewController() override;

    static const QStringList &titleTipsArray();
    unsigned currentUploadimageIndex() const { return currentUploadimageIndex_; }
    unsigned uploadprogress() const { return uploadprogress_; }
    bool isUploadingSuccessAllInfo() const { return isUploadingSuccessAllInfo_; }
    bool isWalking() const { return running_ != nullptr; }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    CreateMerchantsProgressView *progressView() const { return progressView_; }
    kit::Label *progressTipsLab() const { return progressTipsLab_; }
    kit::Label *showSubmitInfoTipsLab() const { return showSubmitInfoTipsLab_; }
    kit::Button *breakAndBackBtn() const { return breakAndBackBtn_; }

    void backButtonClicked();
    void backToMyInfoAction(kit::Button *sender = nullptr);
    // Starts the walk at the next item now (it also starts 1 s after the page is built).
    void submitInfoWithIndex(unsigned index);

protected:
    explicit StaffSubmitInfoViewController(QObject *parent = nullptr);

    // What differs between the flows.
    virtual QStringList statusTips() const = 0;
    virtual int uploadState(int slot) const = 0;
    virtual void setUploadState(int state, int slot) = 0;
    virtual QString localPhotoPath(int slot) const = 0;
    virtual QString serverPhotoPath(int slot) const = 0;
    virtual void setServerPhotoPath(int slot, const QString &path) = 0;
    virtual QString textRecordAction() const = 0;
    virtual QVariantMap textRecordParams() const = 0;
    virtual QString completionText() const = 0;
    // After the text record was accepted (the progress already shows every item sent).
    virtual void textRecordAccepted() = 0;
    // The record ends with the flow: called once every item is sent.
    virtual void flowCompleted() = 0;
    // Whether a walk ends for good when the page disappears (its requests cancelled).
    virtual bool cancelsWhenLeaving() const = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void updateUploadImageOrTextInfoStatus();
    void stopWithFailure(int slot, const QString &text);
    // Drops the request in flight without calling back; its slot, still "sending", counts as
    // failed. Each flow's page calls it when it goes (the record is the flow's).
    void cancelRunning();

private:
    void uploadImage(unsigned item);
    void submitPersonInfo();

    unsigned currentUploadimageIndex_ = 0;
    unsigned uploadprogress_ = 0;
    bool isUploadingSuccessAllInfo_ = false;
    bool cancelUploadOperation_ = false;
    bool completed_ = false;
    LMRequest::Ptr running_;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<CreateMerchantsProgressView> progressView_;
    QPointer<kit::Label> progressTipsLab_;
    QPointer<kit::Label> showSubmitInfoTipsLab_;
    QPointer<kit::Button> breakAndBackBtn_;
};

// What both flows' pages do the same way on their own record: the upload states, the photo files
// and the server paths of the three photos (getter and setter of each slot's field).
template <class Record>
class StaffSubmitFlow : public StaffSubmitInfoViewController {
protected:
    struct ServerPathField {
        QString (Record::*get)() const;
        void (Record::*set)(const QString &);
    };

    StaffSubmitFlow(std::shared_ptr<Record> record, std::array<ServerPathField, 3> fields, QObject *parent)
        : StaffSubmitInfoViewController(parent), record_(std::move(record)), fields_(fields)
    {
    }
    ~StaffSubmitFlow() override { cancelRunning(); }

    int uploadState(int slot) const override { return record_->imageUploadStatusForImage(slot); }
    void setUploadState(int state, int slot) override { record_->setImageUploadStatus(state, slot); }
    QString localPhotoPath(int slot) const override { return record_->localImagePath(slot); }
    QString serverPhotoPath(int slot) const override
    {
        return slot >= 0 && slot < 3 ? ((*record_).*fields_[size_t(slot)].get)() : QString();
    }
    void setServerPhotoPath(int slot, const QString &path) override
    {
        if (slot >= 0 && slot < 3)
            ((*record_).*fields_[size_t(slot)].set)(path);
    }

    // The page keeps the record it sends, also once the flow has released it.
    std::shared_ptr<Record> record_;

private:
    std::array<ServerPathField, 3> fields_;
};

class RegisterSubmitInfoVC final : public StaffSubmitFlow<Registerinfo> {
    Q_OBJECT
public:
    explicit RegisterSubmitInfoVC(QObject *parent = nullptr);
    // The success alert's hand-over to the login screen.
    void handOverToLogin();

protected:
    QStringList statusTips() const override;
    QString textRecordAction() const override { return QStringLiteral("regist_user"); }
    QVariantMap textRecordParams() const override;
    QString completionText() const override;
    void textRecordAccepted() override;
    void flowCompleted() override {}
    bool cancelsWhenLeaving() const override { return true; }
};

class CertificationSubmitInfoViewController final : public StaffSubmitFlow<CertificationPersonInfo> {
    Q_OBJECT
public:
    explicit CertificationSubmitInfoViewController(QObject *parent = nullptr);

protected:
    QStringList statusTips() const override;
    QString textRecordAction() const override { return QStringLiteral("modify_system_user_info"); }
    QVariantMap textRecordParams() const override;
    QString completionText() const override;
    void textRecordAccepted() override {}
    void flowCompleted() override;
    bool cancelsWhenLeaving() const override { return false; }
};
