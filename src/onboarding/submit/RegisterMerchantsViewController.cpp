/*
 * Runs the first step of a merchant sign-up: the merchant's mobile number and an SMS code.
 * getVerifyButtonClicked asks for a code and starts a countdown that locks the mobile field.
 * Depending on the reply it keeps counting, checks the account, or offers to continue without a
 * code. submitBtnAction skips registration when a cached record under the number's application key
 * has the same account; otherwise it registers and writes a draft entry. Both routes end in
 * openAgreementPage, which starts the shared application record and pushes the contract page.
 * Leaving the page cancels running_ and resets the countdown.
 */
#include "onboarding/submit/RegisterMerchantsViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/drafts/DraftIndex.h"
#include "onboarding/submit/ContractViewController.h"
#include "onboarding/submit/SignUpForm.h"
#include "onboarding/submit/SmsRegistration.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "ui/Alerts.h"
#include "ui/CommonUIButton.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

#include <QDateTime>

RegisterMerchantsViewController::RegisterMerchantsViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

RegisterMerchantsViewController::~RegisterMerchantsViewController() = default;

void RegisterMerchantsViewController::viewDidLoad()
{
    const qreal w = view()->width();
    ScreenNavigationBar look;
    // A merchantsType_ of "7" is the seven-step flow; any other value, including an empty one, is
    // the nine-step flow.
    look.title = merchantsType_ == QLatin1String("7") ? QStringLiteral("注册商户(1/7)") : QStringLiteral("注册商户(1/9)");
    ImitateNavigationBarView *bar = nullptr;
    wrapContentView_ = SignUpForm::buildPage(this, bar, look);
    navigationBarView_ = bar;

    const bool individual = merchantsType_ == QLatin1String("7");
    progressView_ = new CreateMerchantsProgressView(QRectF(0, 44, w, 4), wrapContentView_);
    // The bar starts at the first step: 1/7 ≈ 0.143 or 1/9 ≈ 0.111, matching the title's count.
    progressView_->setValue(individual ? 1.0f / 7 : 1.0f / 9);

    mobileRow_ = SignUpForm::labelRow(QRectF(0, 68, w, 44), wrapContentView_, QStringLiteral("商户的手机号:"),
                                      QStringLiteral("请输入商户手机号"), kit::KeyboardType::NumberPad);
    mobileTextField_ = mobileRow_->textField();
    verifyCodeRow_ = SignUpForm::labelRow(QRectF(0, 132, w, 44), wrapContentView_, QStringLiteral("验证码:"),
                                          QStringLiteral("请输入验证码"), kit::KeyboardType::NumberPad);
    verifyCodeTextField_ = verifyCodeRow_->textField();
    // The field gives up 100 points so the code button, placed at w - 110 with width 100 inside
    // the row's input view, does not overlap it.
    verifyCodeTextField_->setWidth(verifyCodeTextField_->width() - 100);

    getVerifyCodeButton_ = VerifyCodeCountdown::makeButton(QRectF(w - 110, 0, 100, 44), verifyCodeRow_->formInputView(), 14);
    countdown_ = new VerifyCodeCountdown(getVerifyCodeButton_,
                                         {QStringLiteral("%1秒后可重发"), QStringLiteral("%1秒后可重发"),
                                          QStringLiteral("重获验证码"), false},
                                         this);
    countdown_->onResend = [this] { getVerifyButtonClicked(); };
    countdown_->onTipsPage = [this] { openCanotGetVerifyCodeTips(); };
    // When the countdown ends by itself the mobile field, locked while a code was pending, becomes
    // editable again.
    countdown_->onEnded = [this] { mobileTextField_->setEnabled(true); };

    auto *submit = new CommonUIButton(QRectF(15, 200, w - 30, 44), wrapContentView_);
    submit->setButtonColor(1);
    submit->setTitle(QStringLiteral("提交"));
    submit->setEnabled(false);
    submit->addTarget(this, &RegisterMerchantsViewController::submitBtnAction);
    submitButton_ = submit;

    // Every edit of either field goes through fieldChanged, which re-evaluates both buttons.
    for (kit::TextField *field : {mobileTextField_.data(), verifyCodeTextField_.data()})
        field->addTarget(this, [this, field] { fieldChanged(field); }, kit::ControlEvent::EditingChanged);
    mobileTextField_->addTarget(this, [this] { SignUpForm::checkMobileOnEnd(mobileRow_, mobileTextField_); },
                                kit::ControlEvent::EditingDidEnd);

    // The step's title with its count is wider than the bar's usual title; there is no right button.
    navigationBarView_->titleLabel()->setFrame(QRectF(70, 0, w - 140, 44));
}

void RegisterMerchantsViewController::fieldChanged(kit::TextField *field)
{
    if (field == mobileTextField_)
        SignUpForm::reformatMobile(mobileTextField_);
    // The button state is recomputed 0.1 s later rather than at once.
    kit::after(0.1, [this] { updateButtons(); }, this);
}

void RegisterMerchantsViewController::updateButtons()
{
    const bool valid = isMobileNumber(SignUpForm::mobileOf(mobileTextField_));
    // While the countdown runs, or while the button has another role, its enabled state is left to
    // the countdown.
    if (!countdown_->isCounting() && countdown_->buttonRole() == VerifyCodeCountdown::ButtonRole::Resend)
        getVerifyCodeButton_->setEnabled(valid);
    // Submitting needs a valid number and a non-empty code; the code's format is not checked here.
    submitButton_->setEnabled(valid && !verifyCodeTextField_->text().isEmpty());
    // Any edit clears the error that a refused account check put under the mobile row, and its red
    // text.
    if (mobileRow_->showingErrorView())
        mobileRow_->hideErrorView();
    mobileTextField_->setTextColor(Qt::black);
}

void RegisterMerchantsViewController::stopCountdown()
{
    mobileTextField_->setEnabled(true);
    countdown_->resetButton();
    updateButtons();
}

void RegisterMerchantsViewController::getVerifyButtonClicked()
{
    // A tap while a request is still running is ignored; the countdown does not restart.
    if (running_.isRunning())
        return;
    const QString mobile = SignUpForm::mobileOf(mobileTextField_);
    // The countdown and the lock on the mobile field begin before any reply, so the code always
    // belongs to the number that was sent.
    countdown_->start();
    mobileTextField_->setEnabled(false);
    verifyCodeTextField_->becomeFirstResponder();
    running_.startWithReplyBlock(SmsRegistration::sendCodeRequest(mobile), [this, mobile](const QJsonObject &reply, const kit::Error &error) {
        const SmsRegistration::Outcome outcome = SmsRegistration::outcome(reply, error);
        if (outcome.failed) {
            view()->endEditing(true);
            Tips::showNetworkErrorTip();
        } else if (outcome.status == SmsRegistration::StatusDone) {
            // A sent code returns before stopCountdown, so the countdown keeps running and the
            // field stays locked until onEnded.
            return;
        } else if (outcome.status == SmsRegistration::StatusAlreadyRegistered) {
            // The account check is started from the run loop, after this reply block has returned.
            kit::after(0, [this, mobile] { checkAccount(mobile); }, this);
        } else if (outcome.status == SmsRegistration::StatusNoCodeNeeded) {
            // "继续" on this alert is handled in clickedButtonAtIndex through its tag.
            auto *alert = new kit::AlertView(QString(), QStringLiteral("该手机号无须验证，点击”继续“进入下一步"), this,
                                             QStringLiteral("取消"), {QStringLiteral("继续")});
            alert->setTag(RegisterMerchantsAlertNoCode);
            alert->show();
        } else {
            showAlert(QStringLiteral("验证码发送失败"), outcome.remark);
        }
        // Every outcome that reaches here, failures included, resets the countdown so a new code
        // can be asked for at once.
        stopCountdown();
    });
}

void RegisterMerchantsViewController::checkAccount(const QString &mobile)
{
    running_.startWithReplyBlock(SignUpForm::accountStatusRequest(mobile), [this](const QJsonObject &reply, const kit::Error &error) {
        const std::optional<ServerReply> read = SignUpForm::readAccountStatus(reply, error);
        // Without a readable reply nothing is shown here.
        if (!read) {
            return;
        } else if (read->refused()) {
            // A refusal shows the server's errorInfo under the row; the next edit hides it through
            // updateButtons.
            mobileRow_->errorReasonLabel()->setText(read->errorInfo);
            mobileRow_->showErrorView();
            mobileTextField_->setTextColor(SignUpForm::ErrorRed);
        } else {
            auto *alert = new kit::AlertView(QString(), QStringLiteral("该手机号已经注册,但没有提交完整的资料，是否继续录入资料。"), this,
                                             QStringLiteral("取消"), {QStringLiteral("继续")});
            alert->setTag(RegisterMerchantsAlertUnfinished);
            alert->show();
        }
    });
}

void RegisterMerchantsViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Only index 1, "继续", acts; index 0, "取消", leaves the page as it is.
    if (buttonIndex != 1)
        return;
    // Both alerts lead to the same place: a draft entry under the number's key, then the agreement
    // page.
    if (alertView->tag() == RegisterMerchantsAlertUnfinished || alertView->tag() == RegisterMerchantsAlertNoCode) {
        writeDraftEntry(MerchantsInfo::newApplicationKey(SignUpForm::mobileOf(mobileTextField_)));
        openAgreementPage();
    }
}

void RegisterMerchantsViewController::submitBtnAction(kit::Button *)
{
    view()->endEditing(true);
    const QString mobile = SignUpForm::mobileOf(mobileTextField_);
    const QString key = MerchantsInfo::newApplicationKey(mobile);
    const MerchantsInfo::Ptr cached = MerchantsInfo::searchMerchantsInfoWithMemberId(key);
    // A cached record with the same account means this number was already registered from this
    // device, so no request is sent and no draft entry is written.
    if (cached && cached->account() == mobile) {
        openAgreementPage();
        return;
    }
    // The countdown is reset even when the submission is then dropped because a request is
    // running.
    stopCountdown();
    if (running_.isRunning())
        return;
    Tips::showTipWithImage(QImage(), QStringLiteral("正在注册..."), TipIntervalUntilHidden);
    const QString code = verifyCodeTextField_->text();
    running_.startWithReplyBlock(SmsRegistration::registerRequest(mobile, code), [this, key](const QJsonObject &reply, const kit::Error &error) {
        // On a failed or refused registration nothing more happens here; the text given is the
        // message for a number that already has a Lumio account.
        if (!SmsRegistration::readRegistration(this, reply, error, QStringLiteral("该手机号码已经是Lumio用户，请直接在Lumio登录")))
            return;
        writeDraftEntry(key);
        openAgreementPage();
    });
}

void RegisterMerchantsViewController::writeDraftEntry(const QString &key)
{
    // A failed write is logged; the sign-up still goes on to the agreement page.
    draftindex::addIfMissing(key, DraftModel::WaitingToBeModified, draftindex::Position::Last);
}

void RegisterMerchantsViewController::openAgreementPage()
{
    const QString mobile = SignUpForm::mobileOf(mobileTextField_);
    // The application record is started with the type and pay-day flag before the contract page
    // opens.
    draftindex::startApplicationRecord(mobile, merchantsType_, payDayLimited_);
    // Without a navigation controller the record is still started but no page opens.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new ContractViewController, true);
}

void RegisterMerchantsViewController::openCanotGetVerifyCodeTips()
{
    Shell::current().openVerifyCodeTips(this);
}

void RegisterMerchantsViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Leaving cancels the running request with its reply block and unlocks the mobile field
    // through stopCountdown.
    running_.cancel();
    stopCountdown();
}
