/*
 * Collects the merchant's mobile and runs the request chain that begins a merchant sign-up. Each
 * edit reformats the field and, a moment later, enables "下一步" only for a valid mobile. "下一步" sends
 * an account-status request and then, if a code is still due, an SMS send request on the same
 * ScreenRequest. Depending on the send outcome, the page opens the code page, goes straight to the
 * legal-person step, or asks before syncing the password. isNeedSendMsg_ gates the send: it is
 * cleared when a send starts, and set again when a send fails or the page disappears. setUpRecord
 * creates the shared application record, keyed by the mobile, before either next page opens.
 */
#include "onboarding/submit/CreateMerchantsAccountViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/submit/CertificationValidationMessageViewController.h"
#include "onboarding/submit/SignUpForm.h"
#include "onboarding/submit/SmsRegistration.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"

CreateMerchantsAccountViewController::CreateMerchantsAccountViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

CreateMerchantsAccountViewController::~CreateMerchantsAccountViewController() = default;

void CreateMerchantsAccountViewController::viewDidLoad()
{
    const qreal w = view()->width();
    ScreenNavigationBar look;
    look.title = QStringLiteral("商户手机号");
    look.rightTitle = QStringLiteral("下一步");
    look.rightAction = [this] { nextStepAction(); };
    ImitateNavigationBarView *bar = nullptr;
    // buildPage fills bar through its out-parameter; the bar's right button is the "下一步" from
    // look.
    wrapContentView_ = SignUpForm::buildPage(this, bar, look);
    navigationBarView_ = bar;

    // The row sits at y 64, below the bar area.
    accountRowView_ = SignUpForm::labelRow(QRectF(0, 64, w, 44), wrapContentView_, QStringLiteral("手机号码"),
                                           QStringLiteral("请输入手机号码"), kit::KeyboardType::PhonePad);
    accountTextField_ = accountRowView_->textField();
    accountTextField_->setReturnKeyType(kit::ReturnKeyType::Done);
    accountTextField_->addTarget(this, [this] {
        SignUpForm::reformatMobile(accountTextField_);
        // The check runs 0.1 s after the edit, bound to this page. The stamp is taken at edit
        // time, so an error view shown after the edit stays visible; only older ones are hidden.
        kit::after(0.1, [this, stamp = accountRowView_->errorViewStamp()] {
            if (kit::Button *next = navigationBarView_->rightButton())
                next->setEnabled(isMobileNumber(SignUpForm::mobileOf(accountTextField_)));
            accountRowView_->hideErrorViewUnlessShownSince(stamp);
            accountTextField_->setTextColor(Qt::black);
        }, this);
    }, kit::ControlEvent::EditingChanged);
    // When editing ends, the row checks the mobile and shows its error view if needed.
    accountTextField_->addTarget(this, [this] { SignUpForm::checkMobileOnEnd(accountRowView_, accountTextField_); },
                                 kit::ControlEvent::EditingDidEnd);

}

void CreateMerchantsAccountViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // The keyboard is raised only for an empty field, so coming back to a typed mobile leaves it
    // down.
    if (accountTextField_->text().isEmpty())
        accountTextField_->becomeFirstResponder();
}

void CreateMerchantsAccountViewController::nextStepAction()
{
    // Ending editing first fires the EditingDidEnd check. A second tap while a request runs is
    // ignored, so only one chain is in flight at a time.
    view()->endEditing(true);
    if (running_.isRunning())
        return;
    const QString mobile = SignUpForm::mobileOf(accountTextField_);
    running_.startWithReplyBlock(SignUpForm::accountStatusRequest(mobile), [this, mobile](const QJsonObject &reply, const kit::Error &error) {
        // An empty read ends the chain here with nothing more done.
        const std::optional<ServerReply> read = SignUpForm::readAccountStatus(reply, error);
        if (!read) {
            return;
        } else if (read->refused()) {
            showRefusalAlert(*read);
        } else if (isNeedSendMsg_) {
            // The send is deferred, so the new request on running_ starts only after this reply's
            // handler has returned. If a code was already sent and the page has not disappeared
            // since, no new code is requested.
            kit::after(0, [this, mobile] { requestCode(mobile); }, this);
        }
    });
}

void CreateMerchantsAccountViewController::requestCode(const QString &mobile)
{
    // The flag is cleared before sending so a repeated "下一步" does not send again. Only the two
    // failure branches restore it.
    isNeedSendMsg_ = false;
    running_.startWithReplyBlock(SmsRegistration::sendCodeRequest(mobile), [this](const QJsonObject &reply, const kit::Error &error) {
        const SmsRegistration::Outcome outcome = SmsRegistration::outcome(reply, error);
        if (outcome.failed) {
            isNeedSendMsg_ = true;
            showAlert(QStringLiteral("验证码发送失败"), QStringLiteral("连接失败,请检查你的网络设置"));
        } else if (outcome.status == SmsRegistration::StatusDone) {
            openCodePage();
        } else if (outcome.status == SmsRegistration::StatusAlreadyRegistered) {
            setUpRecord();
            openJudicialInfoStep();
        } else if (outcome.status == SmsRegistration::StatusNoCodeNeeded) {
            KIT_LOG_INFO("%1", outcome.remark);
            auto *alert = new kit::AlertView(QString(), QStringLiteral("该手机号已经注册了Corvella，点击继续，Corvella的登录密码会被同步修改！"),
                                             this, QStringLiteral("取消"), {QStringLiteral("继续")});
            // The tag routes this alert's buttons to clickedButtonAtIndex.
            alert->setTag(CreateMerchantsAccountAlertSyncPassword);
            alert->show();
        } else {
            isNeedSendMsg_ = true;
            showAlert(QStringLiteral("验证码发送失败"), outcome.remark);
        }
    });
}

void CreateMerchantsAccountViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Index 1 is "继续", since index 0 is the cancel button. Cancelling does nothing, and
    // isNeedSendMsg_ stays false until the page disappears.
    if (alertView->tag() == CreateMerchantsAccountAlertSyncPassword && buttonIndex == 1) {
        setUpRecord();
        openJudicialInfoStep();
    }
}

void CreateMerchantsAccountViewController::setUpRecord()
{
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(
        MerchantsInfo::newApplicationKey(SignUpForm::mobileOf(accountTextField_)));
}

void CreateMerchantsAccountViewController::openCodePage()
{
    setUpRecord();
    // setIsCreateMerchants(true) puts the code page in merchant mode.
    auto *page = new CertificationValidationMessageViewController;
    page->setPhoneStr(SignUpForm::mobileOf(accountTextField_));
    page->setIsCreateMerchants(true);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
}

void CreateMerchantsAccountViewController::openJudicialInfoStep()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsJudicialInfoViewController, true);
}

void CreateMerchantsAccountViewController::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    const QString mobile = SignUpForm::mobileOf(accountTextField_);
    // Only the record this page set up takes the mobile; another application's record is left alone.
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (record && !mobile.isEmpty() && record->memberId() == MerchantsInfo::newApplicationKey(mobile))
        record->setAccount(mobile);
    // Cancelling keeps a late reply from pushing pages after this page has left. Re-arming the
    // flag makes the next "下一步" request a fresh code.
    running_.cancel();
    isNeedSendMsg_ = true;
}
