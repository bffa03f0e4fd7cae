#pragma once
// MerchantsSubmitInfoViewController: sends the shared application record to the business server.
// First every photo of the upload list that is not on the server yet, one at a time
// (upload_file), keeping the server path each upload returns; then the text record
// (enter_mch_material, formateSubmitParam). A progress bar, the caption of the item being sent and
// a percentage follow it. When everything is sent the draft entry and the cached record go and the
// success page opens; a page that comes back into view after its text post started without
// everything sent opens the failure page. The stop button keeps the application as a draft and
// opens the draft box (when the draft entry cannot be written it says so, and offers to go back
// or to send again). A post of the record that went out whole and was never answered is told as
// such, not as a refusal: the server may have stored it.
//
// Each item's upload state lives in the record and is saved after every change, so an
// interrupted submission (failure, session expiry, a killed app) resumes at the first item not
// sent, and never sends a photo twice. The write after a photo's success runs on a writer thread
// while the next photo goes out (each write is atomic and they land in order); every other write
// waits for it, and so does removing the record. A photo counts as sent only with its server path in the
// record: a photo on the device without one is sent again before the text post.
//
// Correction mode (a rejected application being corrected): only the photos present on the device
// are sent, and the stop button simply goes back. The correction form opens it so:
//
//     nav->pushViewController(new MerchantsSubmitInfoViewController(MerchantsSubmitInfoViewController::Correction), true);
#include "core/LMRequest.h"
#include "core/ServerReply.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/BackgroundWriter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/RunLoop.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// The tags of the page's alerts.
enum MerchantsSubmitAlertTag {
    MerchantsSubmitAlertSlowNetwork = 512,      // the watchdog: "确定" cancels and goes back
    MerchantsSubmitAlertFailed = 1024,          // a transport failure: "重试"
    MerchantsSubmitAlertResume = 2048,          // after a new login: "继续"
    MerchantsSubmitAlertRefused = 4096,         // a refusal: "返回修改" goes back
    MerchantsSubmitAlertDraftNotKept = 8192,    // the stop button could not keep the draft: "返回", "继续上传"
};

class MerchantsSubmitInfoViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    enum Mode { NewApplication, Correction };

    // The notification the login screen posts after every successful login.
    static QString reloginNotificationName() { return QStringLiteral("UploadTimeOutNeedReLogin"); }
    // The title of the last item, the text record.
    static QString textRecordTitle() { return QStringLiteral("文本资料"); }
    // Ticks of the watchdog after which an item is given up as too slow (the alert comes on the next).
    static constexpr int WatchdogTicks = 61;
    // The record went out whole and no answer came: the server may have stored it.
    static QString outcomeUnknownMessage()
    {
        return QStringLiteral("资料已发出，但未收到服务器的答复，服务器可能已经收到。再次提交前，请先到“我的商户”中查看。");
    }
    // Added to a refusal of the record sent again after such an unanswered sending.
    static QString earlierSendingMayHaveArrivedMessage()
    {
        return QStringLiteral("上次发出的资料可能已经送达，请先到“我的商户”中查看。");
    }
    // The stop button could not write the application's draft entry.
    static QString draftNotKeptMessage() { return QStringLiteral("资料未能保存到资料柜，上传已中断。"); }

    // Builds the upload list from the shared record. Correction mode may also be set with
    // setIsModifyChants before the page loads.
    explicit MerchantsSubmitInfoViewController(Mode mode = NewApplication, QObject *parent = nullptr);
    ~MerchantsSubmitInfoViewController() override;

    bool isModifyChants() const { return isModifyChants_; }
    void setIsModifyChants(bool on) { isModifyChants_ = on; }

    // --- the upload list ---
    // The photo index of a title (15 for the text record), or -1 for a title outside the table.
    static int getCurrentUploadAuditIndexWithTitleTipsArray(const QString &title);
    // The caption shown while the item of the index is sent; empty outside 0 to 15.
    static QString tipsStringWithType(int index);
    // The imageName the upload of a photo index carries; empty outside 0 to 14.
    static QString uploadImageName(int index);
    // The list of a new application and of a correction, for the record.
    static QStringList uploadTitles(const MerchantsInfo &record);
    static QStringList correctionTitles(const MerchantsInfo &record);

    QStringList titleTipsArray() const { return titleTipsArray_; }
    int currentUploadimageIndex() const { return currentUploadimageIndex_; }
    int uploadprogress() const { return uploadprogress_; }
    int timeCount() const { return timeCount_; }
    bool isWatchdogRunning() const;

    // --- views ---
    kit::View *wrapContentView() const { return wrapContentView_; }
    CreateMerchantsProgressView *progressView() const { return progressView_; }
    kit::Label *showSubmitInfoTipsLab() const { return showSubmitInfoTipsLab_; }
    kit::Label *progressTipsLab() const { return progressTipsLab_; }
    kit::Button *breakAndBackBtn() const { return breakAndBackBtn_; }

    // --- actions ---
    // Stops every request; a new application is kept in the draft box (which opens; when its
    // entry cannot be written an alert says so and offers to go back or send again), a
    // correction simply goes back.
    void breakAndBackAction(kit::Button *sender = nullptr);
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initView();
    void auditFailureNeedUploadInfo();
    void uploadPictureOrTextInfo();
    void submitInfoWithIndex(int position);
    void uploadImage(int index);
    void submitTextInfo();
    void photoReplied(int index, const QJsonObject &reply, const kit::Error &error);
    void textReplied(const QJsonObject &reply, const kit::Error &error);
    // The item could not be sent: its state becomes failed (saved), then the alert of the cause.
    void itemFailed(int index, const kit::Error &error, const QString &failureMessage);
    void itemRefused(int index, const ServerReply &reply);
    void saveImageUploadSuccess(int index, const QString &serverPath);
    // Writes the record now, after any write still on its way.
    void saveRecord();
    // Writes a snapshot of the record on the writer thread.
    void saveRecordInBackground();
    void updateUploadImageOrTextInfoStatus();
    void jumpNextVCWithCurrentUploadIndex(int position, bool allSent);
    int returnBeginUploadIndex() const;
    // Whether the item of the index is on the server: sent, and for a photo with its server path.
    bool isItemSent(int index) const;
    // "重试" and "继续": from the first item not sent (at once, or when the page is back in view).
    void resumeFromFirstUnsent();
    void deleteDraftMerchantsData();
    // Removes the record and its photo folder and releases it; false when the record could not
    // be removed (its entry must then stay, or the record would come back as a draft).
    bool deleteMerchantsInfoCacheData();
    void pushCreateMerchantsSubmitSuccessVC();
    void pushCreateMerchantsSubmitFailureVC();
    void pushDraftBoxVC();
    void progressViewMoveOnAction();
    void timeOutReloginAction();
    // Cancels every running request with its callbacks; an item that was being sent becomes failed.
    void cancelRequests();
    void forget(const LMRequest::Ptr &finished);
    void runWatchdog();
    void pauseWatchdog();
    void showAlert(int tag, const QString &title, const QString &message, const QString &cancel,
                   const QStringList &others);
    void goBack();
    QString draftKey() const;

    bool isModifyChants_ = false;
    QStringList titleTipsArray_;
    int currentUploadimageIndex_ = 0;
    int uploadprogress_ = 0;
    int timeCount_ = 0;
    bool cancelUploadOperation_ = false;
    bool isRequestTimeoutError_ = false;
    bool textOutcomeUnknown_ = false;      // a post of the record went out whole and was never answered
    bool resumeWhenVisible_ = false;       // a resume asked for while the page was out of view
    bool failurePageShown_ = false;         // the failure page was pushed; coming back resumes
    MerchantsInfo::Ptr record_;
    QList<LMRequest::Ptr> requests_;
    LMRequest::Ptr runningRequest_;
    QPointer<kit::Timer> progressTimer_;
    kit::BackgroundWriter writer_;          // the record's writes in order

    QPointer<kit::View> wrapContentView_;
    QPointer<CreateMerchantsProgressView> progressView_;
    QPointer<kit::Label> showSubmitInfoTipsLab_;
    QPointer<kit::Label> progressTipsLab_;
    QPointer<kit::Button> breakAndBackBtn_;
};
