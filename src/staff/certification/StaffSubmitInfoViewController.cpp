/*
 * Uploads a staff flow's three identity photos one at a time, then posts the text record that
 * names them by their server paths, showing progress in quarters. Items 0 to 2 are the photos and
 * item 3 is the text record. Their upload states move to 2 while running, 3 when accepted and 4 on
 * failure. submitInfoWithIndex jumps to the first item not at 3 and starts it, and each photo
 * reply stores the server path and calls submitInfoWithIndex again, so the chain ends with the
 * text record. Only one request runs at a time, held in running_. Each subclass binds the shared
 * record and its per-slot server-path getter and setter, and supplies its own tips, parameters,
 * completion text and success actions.
 */
#include "staff/certification/StaffSubmitInfoViewController.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "core/DictionaryAdditions.h"
#include "core/PhotoUploadReply.h"
#include "core/ServerAddress.h"
#include "platform/Image.h"
#include "platform/Keychain.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/InformationPageType.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/ViewControllers.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

namespace {

// The text record's item index; loops use <= TextItem to cover all four items.
constexpr unsigned TextItem = 3;
// Indexed by photo slot and sent as the upload's imageName.
const QStringList ImageNames{u"legalIdPositive"_s, u"legalIdNegative"_s, u"userAndIdentify"_s};

} // namespace

const QStringList &StaffSubmitInfoViewController::titleTipsArray()
{
    // Static, so the returned reference stays valid; the fourth title names the text item.
    static const QStringList titles{u"身份证正面照"_s, u"身份证反面照"_s, u"手持身份证照"_s, u"文本资料"_s};
    return titles;
}

StaffSubmitInfoViewController::StaffSubmitInfoViewController(QObject *parent) : kit::ViewController(parent) {}

StaffSubmitInfoViewController::~StaffSubmitInfoViewController()
{
    // Detaches and cancels a request still running when the controller goes away.
    if (running_)
        running_->clearDelegatesAndCancel();
}

void StaffSubmitInfoViewController::cancelRunning()
{
    if (!running_)
        return;
    running_->clearDelegatesAndCancel();
    running_.reset();
    // An item left at 2 (running) is turned into 4 (failed), so no item stays marked in flight
    // after its request is gone.
    for (int slot = 0; slot <= int(TextItem); ++slot)
        if (uploadState(slot) == 2)
            setUploadState(4, slot);
}

void StaffSubmitInfoViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    auto *content = new kit::View(QRectF(0, 0, w, h), root);

    auto *caption = new kit::Label(QRectF(20, 84, 280, 24), content);
    caption->setFont(kit::systemFont(15));
    caption->setTextColor(Palette::secondaryText());
    caption->setText(u"正在提交您的资料，请勿离开本页面"_s);
    progressView_ = new CreateMerchantsProgressView(QRectF(20, 124, 230, 14), content);
    progressView_->setCornerRadius(5);
    progressView_->setClipsToBounds(true);
    progressView_->setValue(0);
    progressTipsLab_ = new kit::Label(QRectF(255, 117, 50, 28), content);
    progressTipsLab_->setFont(kit::systemFont(15));
    progressTipsLab_->setTextAlignment(kit::TextAlignment::Right);
    showSubmitInfoTipsLab_ = new kit::Label(QRectF(20, 156, 280, 90), content);
    showSubmitInfoTipsLab_->setFont(kit::systemFont(15));
    showSubmitInfoTipsLab_->setNumberOfLines(0);
    showSubmitInfoTipsLab_->setTextColor(Qt::black);
    breakAndBackBtn_ = new kit::Button(QRectF(15, 270, 290, 44), content);
    breakAndBackBtn_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290"_s));
    breakAndBackBtn_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_hl"_s), kit::ControlState::Highlighted);
    breakAndBackBtn_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_disabled"_s), kit::ControlState::Disabled);
    breakAndBackBtn_->setTitle(u"返回"_s);
    breakAndBackBtn_->setTitleColor(Qt::white);
    breakAndBackBtn_->titleLabel()->setFont(kit::systemFont(18));
    breakAndBackBtn_->addTarget(this, &StaffSubmitInfoViewController::backToMyInfoAction);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = u"资料提交"_s;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, content, look, this);

    QPointer<StaffSubmitInfoViewController> self(this);
    // The first upload starts one second after load, from whatever index is stored when the timer
    // fires. The QPointer drops the call if the controller is gone.
    kit::after(1.0, [self] {
        if (self)
            self->submitInfoWithIndex(self->currentUploadimageIndex_);
    }, this);
}

void StaffSubmitInfoViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Once finished or while a request runs, reappearing changes nothing.
    if (completed_ || running_)
        return;
    currentUploadimageIndex_ = 0;
    // This can complete the flow at once when all four items were already accepted.
    updateUploadImageOrTextInfoStatus();
    // Picks the first unfinished item. For example, states 3, 3, 4, 0 give index 2.
    for (unsigned item = 0; item <= TextItem; ++item) {
        if (uploadState(int(item)) != 3) {
            currentUploadimageIndex_ = item;
            break;
        }
    }
}

void StaffSubmitInfoViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Only flows whose cancelsWhenLeaving() is true stop here. The flag then blocks every later
    // submitInfoWithIndex.
    if (!cancelsWhenLeaving())
        return;
    cancelUploadOperation_ = true;
    cancelRunning();
}

void StaffSubmitInfoViewController::updateUploadImageOrTextInfoStatus()
{
    if (completed_)
        return;
    // Counts accepted items. For example, 2 of 4 sets the bar to 0.5 and the label to "50%", since
    // %.f prints no decimals.
    unsigned count = 0;
    for (int slot = 0; slot <= int(TextItem); ++slot)
        if (uploadState(slot) == 3)
            ++count;
    uploadprogress_ = count;
    progressView_->setValue(float(count) / 4);
    progressTipsLab_->setText(QString::asprintf("%.f%%", double(count) / 4 * 100));
    // completed_ makes this method, viewWillAppear and submitInfoWithIndex no-ops from now on;
    // flowCompleted is the subclass hook.
    if (count == 4) {
        showSubmitInfoTipsLab_->setText(completionText());
        isUploadingSuccessAllInfo_ = true;
        completed_ = true;
        flowCompleted();
    }
}

void StaffSubmitInfoViewController::stopWithFailure(int slot, const QString &text)
{
    // No further submit is called, so the walk stops at the failed item until the user returns and
    // resubmits.
    setUploadState(4, slot);
    showSubmitInfoTipsLab_->setText(text);
}

void StaffSubmitInfoViewController::submitInfoWithIndex(unsigned index)
{
    // A cancelled, finished or busy controller starts nothing; only one request at a time.
    if (cancelUploadOperation_ || completed_ || running_)
        return;
    // Items already on the server are passed over: the walk goes on with the first one that is not.
    while (index <= TextItem && uploadState(int(index)) == 3)
        ++index;
    // Stored even when past TextItem, which then means nothing is left to send.
    currentUploadimageIndex_ = index;
    if (index > TextItem)
        return;
    showSubmitInfoTipsLab_->setText(statusTips().value(int(index)));
    if (index < TextItem)
        uploadImage(index);
    else
        submitPersonInfo();
}

void StaffSubmitInfoViewController::uploadImage(unsigned item)
{
    const int slot = int(item);
    // Advanced before the request, so the reply continues with the next item.
    currentUploadimageIndex_ = item + 1;
    auto request = LMRequest::uploadRequestWithParams(QVariantMap{{u"imageName"_s, ImageNames.value(slot)}}, localPhotoPath(slot));
    // Without a request the method returns before any state change or message, and the walk halts.
    if (!request)
        return;
    // State 2 and running_ are set together; running_ is what blocks other submissions.
    setUploadState(2, slot);
    running_ = request;
    QPointer<StaffSubmitInfoViewController> self(this);
    const QString title = titleTipsArray().value(slot);
    request->startWithReplyBlock([self, slot, title](const QJsonObject &reply, const kit::Error &error) {
        if (!self)
            return;
        // running_ is cleared first, or the submitInfoWithIndex call at the end would return at
        // once.
        self->running_.reset();
        const PhotoUploadReply upload = readPhotoUploadReply(reply, error);
        // With no usable answer, an expired session leads to the login screen and anything else to
        // a network tip.
        if (!upload.read.answered()) {
            self->stopWithFailure(slot, u"%1上传失败，请返回后重新提交"_s.arg(title));
            if (upload.read.expired())
                Shell::current().presentLogin(self);
            else
                Tips::showNetworkErrorTip();
            return;
        }
        if (upload.read.refused()) {
            self->stopWithFailure(slot, u"%1上传失败，请返回后重新提交"_s.arg(title));
            showRefusalAlert(upload.read);
            return;
        }
        const QString path = upload.imagePath;
        if (path.isEmpty()) {
            // Without the server's path the photo cannot be named in the text record.
            self->stopWithFailure(slot, u"%1上传失败，请返回后重新提交"_s.arg(title));
            Tips::showNetworkErrorTip();
            return;
        }
        // The path is stored before state 3, because submitPersonInfo requires both for each
        // photo.
        self->setServerPhotoPath(slot, path);
        self->setUploadState(3, slot);
        self->updateUploadImageOrTextInfoStatus();
        self->submitInfoWithIndex(self->currentUploadimageIndex_);
    });
}

void StaffSubmitInfoViewController::submitPersonInfo()
{
    // Every photo must be accepted and have a server path. The first one missing is named, and no
    // request is made.
    for (int slot = 0; slot < int(TextItem); ++slot) {
        if (uploadState(slot) != 3 || serverPhotoPath(slot).isEmpty()) {
            showSubmitInfoTipsLab_->setText(u"%1尚未上传，请返回后重新提交"_s.arg(titleTipsArray().value(slot)));
            return;
        }
    }
    // The back button is disabled during the post only in flows that cancel on leaving. It is
    // enabled again if no request can be built or when the reply arrives.
    const bool holdsBack = cancelsWhenLeaving();
    if (holdsBack)
        breakAndBackBtn_->setEnabled(false);
    auto request = LMRequest::requestWithURL(ServerAddress::action(textRecordAction()), textRecordParams(), u"POST"_s);
    if (!request) {
        breakAndBackBtn_->setEnabled(true);
        return;
    }
    setUploadState(2, int(TextItem));
    running_ = request;
    QPointer<StaffSubmitInfoViewController> self(this);
    request->startWithReplyBlock([self](const QJsonObject &reply, const kit::Error &error) {
        if (!self)
            return;
        self->running_.reset();
        self->breakAndBackBtn_->setEnabled(true);
        // Only a reply whose code reads as 0 has taken the record: one without a code is no
        // answer, and the record and its photos stay for another try.
        const ServerReply read = readServerReply(reply, error);
        if (!read.answered()) {
            self->stopWithFailure(int(TextItem), u"资料提交失败，请稍后重试"_s);
            if (read.expired())
                Shell::current().presentLogin(self);
            else
                Tips::showNetworkErrorTip();
            return;
        }
        if (read.refused()) {
            self->stopWithFailure(int(TextItem), u"资料提交失败，请稍后重试"_s);
            showRefusalAlert(read);
            return;
        }
        // Accepting item 3 brings the count to 4, so completion text and flowCompleted run before
        // textRecordAccepted.
        self->setUploadState(3, int(TextItem));
        self->updateUploadImageOrTextInfoStatus();
        self->textRecordAccepted();
    });
}

void StaffSubmitInfoViewController::backToMyInfoAction(kit::Button *) { backButtonClicked(); }

void StaffSubmitInfoViewController::backButtonClicked()
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Before everything is accepted, back just pops. Afterwards it sets the certification flag and
    // returns to DeviceAuthorizedViewController if it is on the stack, otherwise to the shell's
    // root.
    if (!isUploadingSuccessAllInfo_) {
        nav->popViewController(true);
        return;
    }
    AppFlags::shared().setIsNeedCertification(true);
    if (auto *info = ViewControllers::viewControllerForClass<DeviceAuthorizedViewController>(nav))
        nav->popToViewController(info, true);
    else
        Shell::current().mainToRoot();
}

// ---- sign-up ----

RegisterSubmitInfoVC::RegisterSubmitInfoVC(QObject *parent)
    : StaffSubmitFlow(Registerinfo::sharedRegisterinfo(),
                      {{{&Registerinfo::regist_backIdentifyFaceImagePath, &Registerinfo::setRegist_backIdentifyFaceImagePath},
                        {&Registerinfo::regist_backIdentifyReverseImagePath, &Registerinfo::setRegist_backIdentifyReverseImagePath},
                        {&Registerinfo::regist_backUserAndIdentifyImagePath, &Registerinfo::setRegist_backUserAndIdentifyImagePath}}},
                      parent)
{
    setObjectName(u"RegisterSubmitInfoVC"_s);
}

QStringList RegisterSubmitInfoVC::statusTips() const
{
    // One tip per item, in item order; submitInfoWithIndex shows the one for the item it starts.
    return {u"正在上传身份证正面照片"_s, u"正在上传身份证反面照片"_s, u"正在上传身手持份证照片"_s, u"正在上传文本资料"_s};
}

QVariantMap RegisterSubmitInfoVC::textRecordParams() const
{
    const Registerinfo &r = *record_;
    return {
        {u"userName"_s, r.userName()},
        {u"systemName"_s, r.system()},
        {u"cardId"_s, r.userIdcard()},
        {u"phone"_s, r.userMobile()},
        {u"password"_s, r.password()},
        {u"cardwhithManImg"_s, r.regist_backUserAndIdentifyImagePath()},
        {u"legalIdPositiveImg"_s, r.regist_backIdentifyFaceImagePath()},
        {u"legalIdNegativeImg"_s, r.regist_backIdentifyReverseImagePath()},
        {u"proxyId"_s, r.proxyNo()},
        {u"smsToken"_s, r.smstoken()},
        {u"bankCardId"_s, r.accountNumber()},
        {u"bankName"_s, r.bankName()},
        {u"bankId"_s, r.bankID()},
        {u"branchId"_s, r.accountBranchBankID()},
        {u"branchName"_s, r.accountBranchBankName()},
        {u"bankCardImg"_s, r.regist_callBackImagePath()},
    };
}

QString RegisterSubmitInfoVC::completionText() const { return u"上传资料成功，请返回"_s; }

void RegisterSubmitInfoVC::textRecordAccepted()
{
    QPointer<RegisterSubmitInfoVC> self(this);
    // The alert's button index is ignored, and the hand-over runs only if the controller still
    // exists.
    kit::AlertView::show(QString(), u"恭喜您，注册成功，可以返回登录界面登录"_s, u"确定"_s, {}, [self](int) {
        if (self)
            self->handOverToLogin();
    });
}

void RegisterSubmitInfoVC::handOverToLogin()
{
    const QString name = record_->system();
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    // Stores the system name as the remembered account along with the remember-password flag.
    defaults.setObject(name, u"account"_s);
    defaults.setBool(true, u"remberPassWord"_s);
    kit::Error error;
    // If the keychain write fails, the password from the record is handed to the session so the
    // next login can still use it.
    if (!kit::Keychain::setPassword(record_->password(), u"Miravo_Service"_s, name, &error)) {
        // The login that follows still has the hash: the session keeps it for that one login.
        KIT_LOG_WARN("keychain item not stored: %1", error.description());
        AccountInfo::sharedAccountInfo()->handOverSignUpHash(name, record_->password());
    }
    defaults.synchronize();
    if (kit::NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
    // The record is cleared only after reading name and password and popping to root; the
    // notification comes last.
    Registerinfo::deleteFromMemory();
    kit::NotificationCenter::defaultCenter().postNotificationName(u"registerSucceedAndLogin"_s);
}

// ---- certification ----

CertificationSubmitInfoViewController::CertificationSubmitInfoViewController(QObject *parent)
    : StaffSubmitFlow(CertificationPersonInfo::sharedCertificationPersonInfo(),
                      {{{&CertificationPersonInfo::callbackIdentifyFaceImagePath, &CertificationPersonInfo::setCallbackIdentifyFaceImagePath},
                        {&CertificationPersonInfo::callbackIdentifyReverseImagePath, &CertificationPersonInfo::setCallbackIdentifyReverseImagePath},
                        {&CertificationPersonInfo::callbackUserAndIdentifyImagePath, &CertificationPersonInfo::setCallbackUserAndIdentifyImagePath}}},
                      parent)
{
    setObjectName(u"CertificationSubmitInfoViewController"_s);
}

QStringList CertificationSubmitInfoViewController::statusTips() const
{
    return {u"正在上传商户身份证正面照片"_s, u"正在上传商户身份证反面照片"_s, u"正在上传商户身手持份证照片"_s,
            u"正在上传商户基本资料"_s};
}

QVariantMap CertificationSubmitInfoViewController::textRecordParams() const
{
    const CertificationPersonInfo &r = *record_;
    return {
        {u"realName"_s, r.userName()},
        {u"cardNo"_s, r.userIdcard()},
        {u"mobile"_s, r.userMobile()},
        {u"cardwhithManImg"_s, r.callbackUserAndIdentifyImagePath()},
        {u"legalIdPositiveImg"_s, r.callbackIdentifyFaceImagePath()},
        {u"legalIdNegativeImg"_s, r.callbackIdentifyReverseImagePath()},
        {u"bankCardImg"_s, r.regist_callBackImagePath()},
        {u"cardId"_s, r.accountNumber()},
        {u"bankName"_s, r.bankName()},
        {u"bankId"_s, r.bankID()},
        {u"branchId"_s, r.accountBranchBankID()},
        {u"branchName"_s, r.accountBranchBankName()},
        {u"access_token"_s, AccountInfo::sharedAccountInfo()->accessToken()},
    };
}

QString CertificationSubmitInfoViewController::completionText() const
{
    const AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // The checks are tried in order and the first match wins: refused audit data, then admin flag
    // 3, then proxy level 1, then the default message.
    const int authStatus = AccountStatus::value(session->authStatus());
    if (AccountStatus::isAuditRefusedData(authStatus))
        return u"上传资料成功，请联系您所属的代理商，尽快审核资料"_s;
    if (AccountStatus::value(session->proxyAdminFlag()) == 3)
        return u"请尽快联系您的直属代理对您的账号进行审核，否则日后无法收到活动的奖励。"_s;
    if (session->proxyLevel() == 1)
        return u"请尽快联系您的渠道经理对您的账号进行审核，否则日后无法收到活动的奖励。"_s;
    return u"请尽快联系您的上级代理对您的账号进行审核，否则日后无法收到活动的奖励。"_s;
}

void CertificationSubmitInfoViewController::flowCompleted()
{
    // Only this flow's record goes: a newer certification started meanwhile keeps its own.
    if (CertificationPersonInfo::existingCertificationPersonInfo() == record_)
        CertificationPersonInfo::deleteFromMemory();
}
