/*
 * Runs the SMS code entry for two flows chosen by isCreateMerchants_. In merchant creation, Next
 * registers the phone with the code and pushes the judicial info step. Otherwise, Next keeps the
 * code and opens the certification photo form. Resends go through the countdown button, and
 * running_ carries every request, so only one runs at a time. Leaving the page cancels the
 * request, resets the countdown, clears the field and disables Next.
 */
#include "onboarding/submit/CertificationValidationMessageViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"

#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "onboarding/submit/SignUpForm.h"
#include "onboarding/submit/SmsRegistration.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

CertificationValidationMessageViewController::CertificationValidationMessageViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

CertificationValidationMessageViewController::~CertificationValidationMessageViewController() = default;

void CertificationValidationMessageViewController::viewDidLoad()
{
    const qreal w = view()->width();
    ScreenNavigationBar look;
    look.title = QStringLiteral("输入验证码");
    look.rightTitle = QStringLiteral("下一步");
    look.rightAction = [this] { completeAction(); };
    ImitateNavigationBarView *bar = nullptr;
    // buildPage returns the content view and hands the bar back through its out parameter.
    wrapContentView_ = SignUpForm::buildPage(this, bar, look);
    navigationBarView_ = bar;

    tipTitlelabel_ = new kit::Label(QRectF(15, 56, w - 30, 20), wrapContentView_);
    tipTitlelabel_->setFont(kit::systemFont(14));
    tipTitlelabel_->setTextColor(QColor(105, 105, 105));
    // isCreateMerchants_ and phoneStr_ are read when the view loads, so they must be set before
    // that.
    tipTitlelabel_->setText(isCreateMerchants_ ? QStringLiteral("验证码已通过短信发送到商户手机")
                                               : QStringLiteral("验证码已通过短信发送到手机号"));
    showPhoneStrLab_ = new kit::Label(QRectF(15, 78, w - 30, 24), wrapContentView_);
    showPhoneStrLab_->setFont(kit::boldSystemFont(17));
    showPhoneStrLab_->setText(phoneStr_);

    messageRowView_ = SignUpForm::labelRow(QRectF(0, 112, w, 44), wrapContentView_, QStringLiteral("验证码"),
                                           QStringLiteral("请输入验证短信"), kit::KeyboardType::NumberPad);
    messageTextField_ = messageRowView_->textField();
    // Next is rechecked 0.1 s after each edit, and again when editing ends.
    messageTextField_->addTarget(this, [this] { kit::after(0.1, [this] { updateNextButton(); }, this); },
                                 kit::ControlEvent::EditingChanged);
    messageTextField_->addTarget(this, [this] { updateNextButton(); }, kit::ControlEvent::EditingDidEnd);

    getVerifyCodeButton_ = new kit::Button(QRectF(15, 170, w - 30, 30), wrapContentView_);
    getVerifyCodeButton_->setTitleColor(QColor(30, 185, 243));
    getVerifyCodeButton_->setTitleColor(QColor(140, 140, 140), kit::ControlState::Disabled);
    countdown_ = new VerifyCodeCountdown(getVerifyCodeButton_,
                                         {QStringLiteral("接收短信大概需要%1秒"), QStringLiteral("接收短信大概需要%1秒钟"),
                                          QStringLiteral("重新获取验证码"), true},
                                         this);
    countdown_->onResend = [this] { getVerifyButtonClicked(); };
    countdown_->onTipsPage = [this] { openCanotGetVerifyCodeTips(); };


    // The countdown runs from the moment the page loads, before any resend.
    countdown_->start();
}

void CertificationValidationMessageViewController::updateNextButton()
{
    // Next only needs a non-empty field; the code's length is not checked here.
    if (kit::Button *next = navigationBarView_->rightButton())
        next->setEnabled(!messageTextField_->text().isEmpty());
}

void CertificationValidationMessageViewController::resendFailed()
{
    // A failed send stops the countdown and lets setButtonBySendCount choose the button's state.
    countdown_->stop();
    countdown_->setButtonBySendCount();
}

void CertificationValidationMessageViewController::getVerifyButtonClicked()
{
    // A tap during a running request is ignored.
    if (running_.isRunning())
        return;
    // Next stays disabled until the field is edited again.
    navigationBarView_->rightButton()->setEnabled(false);
    countdown_->start();
    if (isCreateMerchants_) {
        running_.startWithReplyBlock(SmsRegistration::sendCodeRequest(phoneStr_), [this](const QJsonObject &reply, const kit::Error &error) {
            const SmsRegistration::Outcome outcome = SmsRegistration::outcome(reply, error);
            if (outcome.failed) {
                view()->endEditing(true);
                Tips::showNetworkErrorTip();
                resendFailed();
            } else if (outcome.status != SmsRegistration::StatusDone) {
                KIT_LOG_INFO("%1", outcome.remark);
                showAlert(QStringLiteral("验证码发送失败"), outcome.remark);
                resendFailed();
            }
        });
        return;
    }
    // The other flow asks the server to send the code, signed with the current access token.
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("send_verify_code")),
        QVariantMap{{QStringLiteral("mobile"), phoneStr_},
                    {QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
        QStringLiteral("POST"));
    request->setRequestPageName(QStringLiteral("忘记密码--发送验证码"));
    running_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        const ServerReply read = readServerReply(reply, error);
        // An expired session is no answer to the request either: the page keeps the user here.
        if (!read.answered()) {
            view()->endEditing(true);
            Tips::showNetworkErrorTip();
            resendFailed();
        } else if (read.refused()) {
            showRefusalAlert(read);
        }
    });
}

void CertificationValidationMessageViewController::completeAction()
{
    view()->endEditing(true);
    const QString code = messageTextField_->text();
    // In this flow the code is not checked here; it is carried to the photo step.
    if (!isCreateMerchants_) {
        verifyCode_ = code;
        openCertificationPhotoStep();
        return;
    }
    if (running_.isRunning())
        return;
    Tips::showTipWithImage(QImage(), QStringLiteral("正在注册..."), TipIntervalUntilHidden);
    running_.startWithReplyBlock(SmsRegistration::registerRequest(phoneStr_, code), [this](const QJsonObject &reply, const kit::Error &error) {
        // readRegistration returns false when it has already handled a failure, given the message
        // for a phone number that is already registered.
        if (!SmsRegistration::readRegistration(this, reply, error, QStringLiteral("该手机号码已被注册，请返回登录")))
            return;
        view()->endEditing(true);
        openJudicialInfoStep();
    });
}

void CertificationValidationMessageViewController::openCanotGetVerifyCodeTips()
{
    Shell::current().openVerifyCodeTips(this);
}

void CertificationValidationMessageViewController::openCertificationPhotoStep()
{
    Shell::current().openCertificationPhotoForm(this, verifyCode_);
}

void CertificationValidationMessageViewController::openJudicialInfoStep()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsJudicialInfoViewController, true);
}

void CertificationValidationMessageViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Cancelling keeps a late reply from acting on a page that has gone, and a return to the page
    // starts with an empty field and Next disabled.
    running_.cancel();
    countdown_->resetButton();
    messageTextField_->setText(QString());
    navigationBarView_->rightButton()->setEnabled(false);
}
