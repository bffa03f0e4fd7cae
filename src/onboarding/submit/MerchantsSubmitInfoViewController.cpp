/*
 * Sends a prepared application one item at a time: each listed photo goes as a file upload, then
 * the text record as a form post. A list of item titles is built from the shared record, and
 * positions in it drive the run. submitInfoWithIndex skips items already sent and starts one, and
 * each reply stores the item's status in the record and calls back with the next position. The
 * statuses are cached, so a later visit resumes from the first unsent item. At the end of the list
 * the page opens the success page, which removes the cached record and its draft entry, or the
 * failure page.
 */
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"

#include "core/AccountInfo.h"
#include "core/LocationManager.h"
#include "core/PhotoUploadReply.h"
#include "core/ServerAddress.h"
#include "core/merchants/MerchantsSubmitParam.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Fonts.h"
#include "ui/Alerts.h"
#include "ui/CommonUIButton.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

#include <QJsonValue>

namespace {

// One row of the upload table: the list title, which is also the key looked up by title, the
// photo's upload tag, and the progress caption.
struct UploadItem {
    const char *title;
    const char *imageName;      // the tag the upload carries; the text record has none
    const char *caption;
};

// Indexed by photo index; 15 is the text record.
constexpr UploadItem uploadItems[MerchantsUploadStateCount] = {
    {"身份证正面照", "legalIdPositive", "正在上传商户身份证正面照片"},
    {"身份证反面照", "legalIdNegative", "正在上传商户身份证反面照片"},
    {"手持身份证照", "userAndIdentify", "正在上传商户身手持份证照片"},
    {"银行卡照", "bankCardPositive", "正在上传商户银行卡正面照片"},
    {"营业执照", "businessLicence", "正在上传商户营业执照正面照片"},
    {"组织机构代码照", "organizationCode", "正在上传商户组织机构代码照片"},
    {"税务登记证照", "taxRegistrationCertificate", "正在上传商户税务登记证照片"},
    {"开户许可证照", "opensAccountLicence", "正在上传商户开户许可证照片"},
    {"租赁协议照", "leaseAgreement", "正在上传商户租赁协议正面照片"},
    {"店铺门头照", "shopsDoorHeader", "正在上传商户店铺门头照片"},
    {"店铺全景照", "ShopsOverallView", "正在上传商户店铺全景照片"},
    {"产品照", "Product", "正在上传商户产品照片"},
    {"收银台照", "CheckoutCounter", "正在上传商户收银台照片"},
    {"商户合影照", "partners", "正在上传商户和拓展员照片"},
    {"补充资料", "supplementary", "正在上传补充资料照片"},
    {"文本资料", nullptr, "正在上传商户基本资料"},
};

// There is no range check here; index must be a valid row of the table.
QString titleOf(int index)
{
    return QString::fromUtf8(uploadItems[index].title);
}

// Appends the title of each index, or only of those whose photo is on the device.
void appendTitles(QStringList &list, const MerchantsInfo &record, const QList<int> &indices, bool onlyPresent)
{
    // The order of indices is the order in which the items are sent. Example: with onlyPresent set
    // and only the partners photo on the device, only its title is appended.
    for (int index : indices) {
        if (!onlyPresent || record.photoPresent(index))
            list.append(titleOf(index));
    }
}

// The groups are listed in sending order, and the text record is always appended last.
const QList<int> basicPhotos{MerchantsImageIdentifyFace, MerchantsImageIdentifyReverse, MerchantsImageUserAndIdentify,
                              MerchantsImageBankCard};
const QList<int> certificatePhotos{MerchantsImageBusinessLicence, MerchantsImageOrganizationCode,
                                    MerchantsImageTaxRegistrationCertificate, MerchantsImageOpensAccountLicence,
                                    MerchantsImageLeaseAgreement};
const QList<int> shopPhotos{MerchantsImageShopsDoorHeader, MerchantsImageShopsOverallView, MerchantsImageProduct,
                             MerchantsImageCheckoutCounter};
const QList<int> optionalPhotos{MerchantsImagePartners, MerchantsImageSupplementary};

const QString TipsTitle = QStringLiteral("温馨提示");
const QString Cancel = QStringLiteral("取消");

} // namespace

MerchantsSubmitInfoViewController::MerchantsSubmitInfoViewController(Mode mode, QObject *parent)
    : kit::ViewController(parent), isModifyChants_(mode == Correction), record_(MerchantsInfo::sharedMerchantsInfo())
{
    if (record_)
        titleTipsArray_ = uploadTitles(*record_);
    else
        titleTipsArray_ = QStringList{textRecordTitle()};
    // The timer is created unscheduled; runWatchdog schedules it for each item.
    progressTimer_ = new kit::Timer(this);
}

MerchantsSubmitInfoViewController::~MerchantsSubmitInfoViewController()
{
    // The observer is removed first, so no relogin notification reaches the page while it is being
    // destroyed. Waiting for the writer lets a background snapshot write finish before the writer
    // member goes away.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    cancelRequests();
    writer_.waitForDone();
    if (progressTimer_)
        progressTimer_->invalidate();
}

// ---- the upload list ----

int MerchantsSubmitInfoViewController::getCurrentUploadAuditIndexWithTitleTipsArray(const QString &title)
{
    // A linear search by title. The table's titles are distinct, so a title maps to one index, and
    // an unknown title gives −1.
    for (int i = 0; i < MerchantsUploadStateCount; ++i) {
        if (title == titleOf(i))
            return i;
    }
    return -1;
}

QString MerchantsSubmitInfoViewController::tipsStringWithType(int index)
{
    if (index < 0 || index >= MerchantsUploadStateCount)
        return {};
    return QString::fromUtf8(uploadItems[index].caption);
}

QString MerchantsSubmitInfoViewController::uploadImageName(int index)
{
    // Only photo indices have an upload tag; the text record and anything out of range give an
    // empty string.
    if (index < 0 || index >= MerchantsPhotoCount)
        return {};
    return QString::fromUtf8(uploadItems[index].imageName);
}

QStringList MerchantsSubmitInfoViewController::uploadTitles(const MerchantsInfo &record)
{
    QStringList list;
    // Basic photos are listed whether present or not, so a missing one stops the run at its turn
    // with the "shoot again" alert. Example: an individual with only the partners photo among the
    // optional ones gets 4 + 1 + 1 = 6 items.
    appendTitles(list, record, basicPhotos, false);
    // A merchant (type 2) adds certificate photos only if they were taken, and all four shop
    // photos, which uploadImage then requires on the device.
    if (record.merchantType() == 2) {
        appendTitles(list, record, certificatePhotos, true);
        appendTitles(list, record, shopPhotos, false);
    }
    appendTitles(list, record, optionalPhotos, true);
    list.append(textRecordTitle());
    return list;
}

QStringList MerchantsSubmitInfoViewController::correctionTitles(const MerchantsInfo &record)
{
    QStringList list;
    // In correction, only basic photos that are on the device are sent again.
    appendTitles(list, record, basicPhotos, true);
    // Here any type other than 1 counts as a merchant, unlike uploadTitles, which checks for type
    // 2.
    if (record.merchantType() != 1) {
        if (record.isAddPic()) {
            // The type changed to merchant: the shop photos are new and always go.
            appendTitles(list, record, certificatePhotos, true);
            appendTitles(list, record, shopPhotos, false);
        } else {
            appendTitles(list, record, certificatePhotos, true);
            appendTitles(list, record, shopPhotos, true);
        }
    }
    appendTitles(list, record, optionalPhotos, true);
    list.append(textRecordTitle());
    return list;
}

void MerchantsSubmitInfoViewController::auditFailureNeedUploadInfo()
{
    if (record_)
        titleTipsArray_ = correctionTitles(*record_);
}

bool MerchantsSubmitInfoViewController::isItemSent(int index) const
{
    // Sent means the status MerchantsUploadSent and, for a photo, a server path that is neither
    // empty nor the text "null"; the text record needs only the status.
    if (!record_ || record_->imageUploadStatusForImage(index) != MerchantsUploadSent)
        return false;
    if (index == MerchantsImageTextRecord)
        return true;
    const QString path = record_->backImagePath(index);
    return !path.isEmpty() && path != QLatin1String("null");
}

int MerchantsSubmitInfoViewController::returnBeginUploadIndex() const
{
    // Gives the position of the first item not sent, or 0 when all are sent or a title is unknown.
    // Example: with the first two sent and the third not, the result is 2.
    for (int p = 0; p < titleTipsArray_.size(); ++p) {
        const int index = getCurrentUploadAuditIndexWithTitleTipsArray(titleTipsArray_.at(p));
        if (index < 0)
            return 0;
        if (!isItemSent(index))
            return p;
    }
    return 0;
}

bool MerchantsSubmitInfoViewController::isWatchdogRunning() const
{
    return progressTimer_ && progressTimer_->isValid();
}

// ---- look and life cycle ----

void MerchantsSubmitInfoViewController::loadView()
{
    kit::ViewController::loadView();
    kit::View *root = view();
    const qreal w = root->width();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, root->height()), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // The captions and the bar sit in a column 20 points in from each side; the upper label names
    // the item being sent, and the lower one shows the percentage.
    showSubmitInfoTipsLab_ = new kit::Label(QRectF(20, 180, w - 40, 24), wrapContentView_);
    showSubmitInfoTipsLab_->setFont(kit::systemFont(15));
    showSubmitInfoTipsLab_->setTextColor(QColor(51, 51, 51));
    showSubmitInfoTipsLab_->setTextAlignment(kit::TextAlignment::Center);

    progressView_ = new CreateMerchantsProgressView(QRectF(20, 220, w - 40, 10), wrapContentView_);

    progressTipsLab_ = new kit::Label(QRectF(20, 240, w - 40, 24), wrapContentView_);
    progressTipsLab_->setFont(kit::systemFont(14));
    progressTipsLab_->setTextColor(QColor(102, 102, 102));
    progressTipsLab_->setTextAlignment(kit::TextAlignment::Center);

    auto *stop = new CommonUIButton(QRectF(20, 320, w - 40, 44), wrapContentView_);
    stop->setButtonColor(2);
    breakAndBackBtn_ = stop;
    breakAndBackBtn_->addTarget(this, &MerchantsSubmitInfoViewController::breakAndBackAction);
}

void MerchantsSubmitInfoViewController::viewDidLoad()
{
    initView();
    // Correction replaces the list before any sending starts.
    if (isModifyChants_)
        auditFailureNeedUploadInfo();
    if (record_ && !record_->memberId().isEmpty()) {
        // Sending starts a second later and reads currentUploadimageIndex_ only then, so it uses
        // the position viewDidAppear set if that ran in between.
        kit::after(1.0, [this] { uploadPictureOrTextInfo(); }, this);
    } else {
        ::showAlert(TipsTitle, QStringLiteral("资料上传已完整，请返回！"));
    }
    currentUploadimageIndex_ = 0;
    // The relogin notification matters only after itemFailed has set isRequestTimeoutError_.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, reloginNotificationName(), [this](const kit::Notification &) { timeOutReloginAction(); });
}

void MerchantsSubmitInfoViewController::initView()
{
    view()->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(QColor(239, 239, 244));
    progressView_->setCornerRadius(5);
    progressView_->setClipsToBounds(true);
    progressView_->setValue(0);
    progressTipsLab_->setText(QStringLiteral("0%"));
    currentUploadimageIndex_ = 0;
    breakAndBackBtn_->setTitle(isModifyChants_ ? QStringLiteral("中断上传并返回") : QStringLiteral("中断上传并返回资料柜"));
}

void MerchantsSubmitInfoViewController::viewDidAppear(bool)
{
    // Clears the flag that viewWillDisappear set, so sending may run again.
    cancelUploadOperation_ = false;
    const bool cameBackFromFailurePage = failurePageShown_;
    // The flag is cleared here, so only the first appearance after the failure page counts as a
    // return from it.
    failurePageShown_ = false;
    updateUploadImageOrTextInfoStatus();
    // The progress is redrawn from the record's statuses, and the position is put at the first
    // unsent item.
    currentUploadimageIndex_ = returnBeginUploadIndex();
    // Back from the failure page ("重新提交"), or a resume asked for while the login was up: send
    // again from the first item not sent rather than stand idle.
    if (cameBackFromFailurePage || resumeWhenVisible_) {
        resumeWhenVisible_ = false;
        uploadPictureOrTextInfo();
    }
}

void MerchantsSubmitInfoViewController::viewWillDisappear(bool)
{
    pauseWatchdog();
    // The flag stops submitInfoWithIndex from starting another item; cancelRequests marks any item
    // in flight as failed.
    cancelUploadOperation_ = true;
    cancelRequests();
}

// ---- sending ----

void MerchantsSubmitInfoViewController::uploadPictureOrTextInfo()
{
    if (record_ && !record_->memberId().isEmpty())
        submitInfoWithIndex(currentUploadimageIndex_);
}

void MerchantsSubmitInfoViewController::submitInfoWithIndex(int position)
{
    for (;;) {
        // Stops outside the list or once the page has been left.
        if (position < 0 || position >= titleTipsArray_.size() || cancelUploadOperation_)
            return;
        // The watchdog count restarts for each item, so the slow-network limit applies per item
        // rather than to the whole run.
        timeCount_ = 0;
        runWatchdog();
        const int index = getCurrentUploadAuditIndexWithTitleTipsArray(titleTipsArray_.at(position));
        // An index past the text record has no table row, so the run stops.
        if (index < 0 || index > MerchantsImageTextRecord)
            return;
        if (!isItemSent(index))
            break;
        // Already on the server: never sent twice.
        currentUploadimageIndex_ = ++position;
        if (position == titleTipsArray_.size()) {
            // Everything was on the server already (the app stopped right after the last reply).
            pauseWatchdog();
            // With the position at the list's end, this update finds every item sent and opens the
            // success page.
            updateUploadImageOrTextInfoStatus();
            return;
        }
    }
    const int index = getCurrentUploadAuditIndexWithTitleTipsArray(titleTipsArray_.at(position));
    showSubmitInfoTipsLab_->setText(tipsStringWithType(index));
    if (index == MerchantsImageTextRecord)
        submitTextInfo();
    else
        uploadImage(index);
}

void MerchantsSubmitInfoViewController::uploadImage(int index)
{
    // The position moves on before the request, so photoReplied continues with the next item.
    ++currentUploadimageIndex_;
    const QString file = record_->localImagePath(index);
    if (!record_->photoPresent(index)) {
        // A listed photo that is not on the device cannot be sent, and retrying would not help.
        pauseWatchdog();
        // Marked failed and saved, so it stays the first unsent item on the next visit.
        record_->setImageUploadStatus(MerchantsUploadFailed, index);
        saveRecord();
        showAlert(MerchantsSubmitAlertRefused, TipsTitle,
                  QStringLiteral("%1不存在，请返回重新拍摄").arg(titleOf(index)), Cancel, {QStringLiteral("返回修改")});
        return;
    }
    // The parameters go as a list of one-key maps; a null mobile is sent as an empty string.
    const QVariantList params{
        QVariantMap{{QStringLiteral("imageName"), uploadImageName(index)}},
        QVariantMap{{QStringLiteral("mobile"), record_->account().isNull() ? QString(QLatin1String("")) : record_->account()}},
        QVariantMap{{QStringLiteral("imgType"), 1}},
        QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
    };
    LMRequest::Ptr request = LMRequest::uploadRequestWithParams(params, file);
    if (!request)
        return;
    record_->setImageUploadStatus(MerchantsUploadSending, index);
    requests_.append(request);
    // The reply block holds only a weak pointer, so the request kept in requests_ is not kept
    // alive by its own block; an expired pointer means cancelRequests has already dropped it.
    std::weak_ptr<LMRequest> weak = request;
    request->startWithReplyBlock([this, index, weak](const QJsonObject &reply, const kit::Error &error) {
        forget(weak.lock());
        photoReplied(index, reply, error);
    });
}

void MerchantsSubmitInfoViewController::photoReplied(int index, const QJsonObject &reply, const kit::Error &error)
{
    // Each reply stops the watchdog, and submitInfoWithIndex restarts it for the next item.
    pauseWatchdog();
    const QString failed = QStringLiteral("上传失败请重试……！");
    // The checks go in order: no answer leads to the retry alert, a refusal leads to the edit
    // alert, and an answer without a path leads to the retry alert.
    const PhotoUploadReply upload = readPhotoUploadReply(reply, error);
    if (!upload.read.answered()) {
        itemFailed(index, error, failed);
        return;
    }
    if (upload.read.refused()) {
        itemRefused(index, upload.read);
        return;
    }
    // Without the stored photo's server path the application could not name it: not sent.
    if (!upload.stored()) {
        KIT_LOG_ERROR("upload_file answered without imagePath for %1", uploadImageName(index));
        itemFailed(index, {}, failed);
        return;
    }
    // The path goes in before the status, since isItemSent needs both.
    saveImageUploadSuccess(index, upload.imagePath);
    record_->setImageUploadStatus(MerchantsUploadSent, index);
    // A snapshot is written in the background, so the next upload starts without waiting for the
    // disk.
    saveRecordInBackground();
    updateUploadImageOrTextInfoStatus();
    submitInfoWithIndex(currentUploadimageIndex_);
}

void MerchantsSubmitInfoViewController::submitTextInfo()
{
    // A text post that is still running is not started a second time.
    if (runningRequest_ && runningRequest_->isExecuting())
        return;
    const QVariantMap form = formateSubmitParam(*record_, AccountInfo::sharedAccountInfo()->accessToken(),
                                                LocationManager::sharedLocationManager()->latestCoordinate(),
                                                isModifyChants_);
    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("enter_mch_material")),
                                                       form, QStringLiteral("POST"));
    if (!request)
        return;
    // The position moves on only once a request exists, so when no request could be built the text
    // record stays the current item.
    ++currentUploadimageIndex_;
    // The interrupt button is disabled while the text record is in flight, and textReplied enables
    // it again.
    breakAndBackBtn_->setUserInteractionEnabled(false);
    record_->setImageUploadStatus(MerchantsUploadSending, MerchantsImageTextRecord);
    request->setRequestPageName(QStringLiteral("提交Miravo注册的资料"));
    request->setTimeOutSeconds(LMRequest::UploadTimeOutSeconds);
    runningRequest_ = request;
    requests_.append(request);
    std::weak_ptr<LMRequest> weak = request;
    request->startWithReplyBlock([this, weak](const QJsonObject &reply, const kit::Error &error) {
        forget(weak.lock());
        textReplied(reply, error);
    });
}

void MerchantsSubmitInfoViewController::textReplied(const QJsonObject &reply, const kit::Error &error)
{
    Tips::hideShowingTip();
    breakAndBackBtn_->setUserInteractionEnabled(true);
    pauseWatchdog();
    // Only a reply whose code reads as the integer 0 is an accepted application: a reply without
    // one (null, "E500", {} ...) is no answer, and the draft, the record and the photos stay.
    const ServerReply read = readServerReply(reply, error);
    if (!read.answered()) {
        KIT_LOG_ERROR("上传资料失败");
        if (error.outcomeUnknown()) {
            // Sent whole and never answered: the server may hold the application. Nothing is
            // deleted on a guess; the staff member is told to look before sending it again.
            textOutcomeUnknown_ = true;
            // textOutcomeUnknown_ stays set for the rest of the page's life, so any later refusal
            // of the text record carries the extra line.
            itemFailed(MerchantsImageTextRecord, error, outcomeUnknownMessage());
            return;
        }
        itemFailed(MerchantsImageTextRecord, error, QStringLiteral("上传资料失败,请稍后重试……！"));
        return;
    }
    if (read.refused()) {
        KIT_LOG_ERROR("上传资料失败, %1", read.errorInfo);
        // Refused: the record was not accepted, so it must be sent again next time.
        itemRefused(MerchantsImageTextRecord, read);
        return;
    }
    KIT_LOG_INFO("上传资料成功");
    // saveRecord waits for background writes first. Then the update, with the position now at the
    // list's end, opens the success page.
    record_->setImageUploadStatus(MerchantsUploadSent, MerchantsImageTextRecord);
    saveRecord();
    updateUploadImageOrTextInfoStatus();
}

void MerchantsSubmitInfoViewController::itemFailed(int index, const kit::Error &error, const QString &failureMessage)
{
    // The status is saved at once, so a retry or a later visit starts again from this item.
    record_->setImageUploadStatus(MerchantsUploadFailed, index);
    saveRecord();
    if (isSessionExpired(error)) {
        // The item is sent again after the new login, so the page must not read as finished when
        // it comes back into view from the login.
        isRequestTimeoutError_ = true;
        currentUploadimageIndex_ = returnBeginUploadIndex();
        // The relogin notification that follows reaches timeOutReloginAction, which offers to
        // continue.
        Shell::current().presentLogin(this);
        return;
    }
    // Button 1 ("重试") leads through clickedButtonAtIndex to resumeFromFirstUnsent.
    showAlert(MerchantsSubmitAlertFailed, TipsTitle, failureMessage, Cancel, {QStringLiteral("重试")});
}

void MerchantsSubmitInfoViewController::itemRefused(int index, const ServerReply &reply)
{
    record_->setImageUploadStatus(MerchantsUploadFailed, index);
    saveRecord();
    // The server's error number goes into the message, and its error text becomes the alert's
    // title.
    QString message = QStringLiteral("错误编码：%1").arg(reply.errorNo);
    // A refusal of the record sent again after an unanswered sending may be the server refusing it
    // as a second copy (the reader is bound already, the mobile taken): the first may have arrived.
    if (index == MerchantsImageTextRecord && textOutcomeUnknown_)
        message += QStringLiteral("\n") + earlierSendingMayHaveArrivedMessage();
    showAlert(MerchantsSubmitAlertRefused, reply.errorInfo, message, Cancel, {QStringLiteral("返回修改")});
}

void MerchantsSubmitInfoViewController::saveRecordInBackground()
{
    // A durable write waits for the disk; the uploads go on meanwhile. The writer takes one
    // snapshot after the other, so the cache always ends with the latest.
    auto snapshot = std::static_pointer_cast<MerchantsInfo>(record_->copy());
    writer_.start([snapshot] { snapshot->saveToCache(); });
}

void MerchantsSubmitInfoViewController::saveRecord()
{
    // Waiting for background writes first means an older snapshot cannot land after this write and
    // undo it.
    writer_.waitForDone();
    record_->saveToCache();
}

void MerchantsSubmitInfoViewController::saveImageUploadSuccess(int index, const QString &serverPath)
{
    if (index < 0 || index >= MerchantsPhotoCount)
        return;
    record_->setBackImagePath(index, serverPath);
}

// ---- progress and the end ----

void MerchantsSubmitInfoViewController::updateUploadImageOrTextInfoStatus()
{
    if (!record_ || titleTipsArray_.isEmpty())
        return;
    // Counts the sent items in the list rather than positions passed, so items skipped as already
    // sent count too. Example: with 6 items and 1 sent, the ratio is 1/6, shown as "17%" because
    // %.f rounds to no decimals.
    int sent = 0;
    for (const QString &title : std::as_const(titleTipsArray_)) {
        const int index = getCurrentUploadAuditIndexWithTitleTipsArray(title);
        if (index >= 0 && isItemSent(index))
            ++sent;
    }
    uploadprogress_ = sent;
    const bool allSent = sent == titleTipsArray_.size();
    const float ratio = float(sent) / float(titleTipsArray_.size());
    progressView_->setValue(ratio);
    progressTipsLab_->setText(QString::asprintf("%.f%%", double(ratio) * 100.0));
    jumpNextVCWithCurrentUploadIndex(currentUploadimageIndex_, allSent);
}

void MerchantsSubmitInfoViewController::jumpNextVCWithCurrentUploadIndex(int position, bool allSent)
{
    // Acts only when the position equals the list's size; at any earlier position only the
    // progress changes.
    if (position != titleTipsArray_.size())
        return;
    if (allSent) {
        // The record goes before its entry: a clean-up cut short between the two leaves an entry
        // without a record, which the draft box does not list, so a sent application never comes
        // back as a draft.
        if (deleteMerchantsInfoCacheData())
            deleteDraftMerchantsData();
        pushCreateMerchantsSubmitSuccessVC();
    } else {
        pushCreateMerchantsSubmitFailureVC();
    }
}

QString MerchantsSubmitInfoViewController::draftKey() const
{
    return MerchantsInfo::newApplicationKey(AccountInfo::sharedAccountInfo()->memberId(),
                                            record_ ? record_->account() : QString());
}

void MerchantsSubmitInfoViewController::deleteDraftMerchantsData()
{
    if (draftindex::removeEntry(draftKey()))
        KIT_LOG_VERBOSE("成功删除文件%1", draftKey());
    else
        KIT_LOG_ERROR("删除文件失败%1", draftKey());
}

bool MerchantsSubmitInfoViewController::deleteMerchantsInfoCacheData()
{
    writer_.waitForDone();   // no write still on its way may bring the entry back
    const bool removed = record_->deleteFromCache();
    // The shared in-memory record is dropped only if it is still this page's record, so a
    // different application opened since is left alone.
    if (MerchantsInfo::sharedMerchantsInfo() == record_)
        MerchantsInfo::deleteFromMemory();
    return removed;
}

void MerchantsSubmitInfoViewController::pushCreateMerchantsSubmitSuccessVC()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsSubmitSuccessViewController, true);
}

void MerchantsSubmitInfoViewController::pushCreateMerchantsSubmitFailureVC()
{
    failurePageShown_ = true;
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsSubmitFailureViewController, true);
}

void MerchantsSubmitInfoViewController::pushDraftBoxVC()
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Pops back to a draft box already on the stack rather than piling a second one on top.
    for (kit::ViewController *screen : nav->viewControllers()) {
        if (qobject_cast<DraftBoxViewController *>(screen)) {
            nav->popToViewController(screen, true);
            return;
        }
    }
    nav->pushViewController(new DraftBoxViewController, true);
}

// ---- the watchdog ----

void MerchantsSubmitInfoViewController::runWatchdog()
{
    // Scheduled only when not already running, so calling this once per item keeps a single
    // one-second repeating timer.
    if (progressTimer_ && !progressTimer_->isValid())
        progressTimer_->schedule(1.0, true, [this] { progressViewMoveOnAction(); });
}

void MerchantsSubmitInfoViewController::pauseWatchdog()
{
    if (progressTimer_)
        progressTimer_->invalidate();
}

void MerchantsSubmitInfoViewController::progressViewMoveOnAction()
{
    // After WatchdogTicks seconds on one item the alert shows, and pressing its only button
    // cancels the requests and goes back.
    if (timeCount_ >= WatchdogTicks) {
        pauseWatchdog();
        showAlert(MerchantsSubmitAlertSlowNetwork, TipsTitle,
                  QStringLiteral("您好，当前的网络速度不是很好，请更换网络或稍后重试……"), QString(), {QStringLiteral("确定")});
    }
    ++timeCount_;
}

// ---- interruptions ----

void MerchantsSubmitInfoViewController::timeOutReloginAction()
{
    // Acts only on a login that this page asked for after an expired session.
    if (!isRequestTimeoutError_)
        return;
    isRequestTimeoutError_ = false;
    showAlert(MerchantsSubmitAlertResume, TipsTitle, QStringLiteral("您好，是否继续上传资料……"), Cancel,
              {QStringLiteral("继续")});
}

void MerchantsSubmitInfoViewController::resumeFromFirstUnsent()
{
    currentUploadimageIndex_ = returnBeginUploadIndex();
    // While the page is hidden or has been left, the resume waits for viewDidAppear, which checks
    // resumeWhenVisible_.
    if (cancelUploadOperation_ || !isVisible()) {
        resumeWhenVisible_ = true;
        return;
    }
    submitInfoWithIndex(currentUploadimageIndex_);
}

void MerchantsSubmitInfoViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Index 1 is taken as the alert's action button (retry, continue, back to edit); the cancel
    // button does nothing, except in the draft alert.
    switch (alertView->tag()) {
    case MerchantsSubmitAlertFailed:
    case MerchantsSubmitAlertResume:
        if (buttonIndex == 1)
            resumeFromFirstUnsent();
        break;
    case MerchantsSubmitAlertRefused:
        if (buttonIndex == 1) {
            cancelRequests();
            goBack();
        }
        break;
    // This alert has only one button, so any press cancels the requests and leaves the page.
    case MerchantsSubmitAlertSlowNetwork:
        cancelRequests();
        goBack();
        break;
    case MerchantsSubmitAlertDraftNotKept:
        // When the draft was not kept, "继续上传" resumes sending and "返回" leaves the page.
        if (buttonIndex == 1)
            resumeFromFirstUnsent();
        else
            goBack();
        break;
    default:
        break;
    }
}

void MerchantsSubmitInfoViewController::breakAndBackAction(kit::Button *)
{
    cancelRequests();
    pauseWatchdog();
    // In correction the draft entry is not touched, and the page just goes back.
    if (isModifyChants_) {
        goBack();
        return;
    }
    if (!record_)
        return;
    // Logged by the writer either way. Without its entry the application would not be in the
    // draft box: the staff member is told, and may go back or send again.
    if (draftindex::keepForSubmission(draftKey())) {
        pushDraftBoxVC();
        return;
    }
    showAlert(MerchantsSubmitAlertDraftNotKept, TipsTitle, draftNotKeptMessage(), QStringLiteral("返回"),
              {QStringLiteral("继续上传")});
}

void MerchantsSubmitInfoViewController::cancelRequests()
{
    // Works on a copy with the member cleared first, so changes to requests_ during cancelling
    // cannot disturb the loop.
    const auto running = requests_;
    requests_.clear();
    for (const LMRequest::Ptr &request : running)
        request->clearDelegatesAndCancel();
    // Nothing is being sent any more: an item left "sending" would read as in flight for good.
    if (!record_)
        return;
    bool changed = false;
    // Example: a photo still marked sending when the page is left becomes failed, so
    // returnBeginUploadIndex starts from it next time.
    for (int i = 0; i < MerchantsUploadStateCount; ++i) {
        if (record_->imageUploadStatusForImage(i) == MerchantsUploadSending) {
            record_->setImageUploadStatus(MerchantsUploadFailed, i);
            changed = true;
        }
    }
    // A record released after its submission is not written back.
    if (changed && MerchantsInfo::sharedMerchantsInfo() == record_)
        saveRecord();
}

void MerchantsSubmitInfoViewController::forget(const LMRequest::Ptr &finished)
{
    // A finished request holds its reply; the page keeps only those still running.
    if (finished)
        requests_.removeAll(finished);
}

void MerchantsSubmitInfoViewController::showAlert(int tag, const QString &title, const QString &message,
                                                  const QString &cancel, const QStringList &others)
{
    // This page is the alert's delegate, so presses arrive in clickedButtonAtIndex, which tells
    // the alerts apart by tag.
    auto *alert = new kit::AlertView(title, message, this, cancel, others);
    alert->setTag(tag);
    alert->show();
}

void MerchantsSubmitInfoViewController::goBack()
{
    // Only from the top: a reply that came while the alert was up may have opened a result page.
    kit::NavigationController *nav = navigationController();
    if (nav && nav->topViewController() == this)
        nav->popViewController(true);
}
