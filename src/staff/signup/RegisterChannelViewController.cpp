/*
 * Runs the agency step of the staff sign-up. It reads one entry, either the referrer's mobile or
 * an agency number, and keeps 继续 enabled only while the trimmed entry is non-empty. It stores the
 * entry in the shared registration record, then asks the server to validate it. An accepted reply
 * that names a proxyNo raises a confirmation alert, and its 继续 button pushes the submission page.
 * Only one validation runs at a time, and leaving the page cancels it.
 */
#include "staff/signup/RegisterChannelViewController.h"

#include "core/DictionaryAdditions.h"
#include "onboarding/submit/SignUpForm.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/StaffSignupRequests.h"
#include "ui/Alerts.h"
#include "ui/CommonUIButton.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

RegisterChannelViewController::RegisterChannelViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

RegisterChannelViewController::~RegisterChannelViewController() = default;

void RegisterChannelViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    ScreenNavigationBar look;
    look.title = QStringLiteral("代理机构信息5/5");
    ImitateNavigationBarView *bar = nullptr;
    kit::View *wrap = SignUpForm::buildPage(this, bar, look);
    navigationBar_ = bar;
    kit::Label *title = navigationBar_->titleLabel();
    // The title label is widened by 15 on each side, 30 in all, so the longer step title fits.
    title->setFrame(title->frame().adjusted(-15, 0, 15, 0));

    merchantsSNNumberRow_ = SignUpForm::labelRow(QRectF(0, 64, w, 44), wrap, QStringLiteral("绑定代理机构"),
                                                 QStringLiteral("推荐人手机号/代理机构号"), kit::KeyboardType::NumberPad);
    kit::TextField *field = merchantsSNNumberTextField();
    field->setDelegate(this);
    field->setReturnKeyType(kit::ReturnKeyType::Done);
    field->setAutocapitalizationEnabled(false);
    field->setAutocorrectionEnabled(false);
    field->addTarget(this, [this] {
        // The stamp is taken when the edit happens. If an error view is shown during the 0.1 s
        // delay, it is shown later than the stamp and stays up; an older one is hidden. The button
        // state is updated after the same delay.
        kit::after(0.1, [this, stamp = merchantsSNNumberRow_->errorViewStamp()] {
            merchantsSNNumberRow_->hideErrorViewUnlessShownSince(stamp);
            updateNextButtonStatus();
        }, this);
    }, kit::ControlEvent::EditingChanged);

    subTitle_ = new kit::Label(QRectF(15, 116, w - 30, 36), wrap);
    subTitle_->setFont(kit::systemFont(13));
    subTitle_->setTextColor(QColor(105, 105, 105));
    subTitle_->setNumberOfLines(0);
    subTitle_->setText(QStringLiteral("请输入推荐您的人的手机号码，或您所属代理机构的编号"));

    auto *button = new CommonUIButton(QRectF(15, 166, w - 30, 44), wrap);
    button->setButtonColor(1);
    button->setTitle(QStringLiteral("继续"));
    button->addTarget(this, &RegisterChannelViewController::continuInputInfoAction);
    button->setEnabled(false);
    continuBtn_ = button;

    // The subtitle and the button are the views below the row, so they are the ones affected when
    // the row's error view shows or hides.
    merchantsSNNumberRow_->setUnderViews({subTitle_.data(), continuBtn_.data()});
}

void RegisterChannelViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    merchantsSNNumberTextField()->becomeFirstResponder();
}

void RegisterChannelViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Cancelling on disappear stops a reply from raising alerts or pushing pages over a screen
    // that is no longer shown.
    running_.cancel();
}

void RegisterChannelViewController::navigationBack()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void RegisterChannelViewController::updateNextButtonStatus()
{
    continuBtn_->setEnabled(!merchantsSNNumberTextField()->text().trimmed().isEmpty());
}

void RegisterChannelViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    field->setTextColor(Qt::black);
}

// An empty field is never marked. Any other entry is marked if its trimmed length is outside 1 to
// 14. For example, "   " trims to length 0 and shows the error, a 15-character entry shows it too,
// and an 11-digit mobile passes.
void RegisterChannelViewController::textFieldDidEndEditing(kit::TextField *field)
{
    if (field->text().isEmpty())
        return;
    const int length = int(field->text().trimmed().size());
    if (length >= 1 && length <= 14)
        return;
    field->setTextColor(SignUpForm::ErrorRed);
    merchantsSNNumberRow_->errorReasonLabel()->setText(QStringLiteral("请输入正确的推荐人手机号码/代理机构号"));
    merchantsSNNumberRow_->showErrorView();
}

void RegisterChannelViewController::continuInputInfoAction()
{
    // The stored value and the validation request both use the text untrimmed; only the emptiness
    // check trims it.
    const QString entry = merchantsSNNumberTextField()->text();
    if (entry.trimmed().isEmpty())
        return;
    // savePageData: the entry as typed; the agency number of the reply is only shown.
    Registerinfo::sharedRegisterinfo()->setProxyNo(entry);
    view()->endEditing(true);
    validationSNNumberAvailable();
}

void RegisterChannelViewController::validationSNNumberAvailable()
{
    // A second tap while a validation is running does nothing, so at most one request is in
    // flight.
    if (running_.isRunning())
        return;
    running_.startWithReplyBlock(StaffSignupRequests::validateProxy(merchantsSNNumberTextField()->text()),
                                 [this](const QJsonObject &reply, const kit::Error &error) {
        Tips::hideShowingTip();
        // An expired session is handled before the outcome is read: the login screen is presented
        // and no error alert appears.
        if (isSessionExpired(error)) {
            Shell::current().presentLogin(this);
            return;
        }
        const QString proxyNo = stringValueForKey(reply.value(QStringLiteral("result")).toObject(), QStringLiteral("proxyNo"));
        // A Failed outcome breaks out of the switch to the network-failure alert below, while the
        // other two cases return on their own.
        switch (StaffSignupRequests::outcomeOf(reply, error)) {
        case StaffSignupRequests::Outcome::Accepted:
            if (!proxyNo.isEmpty()) {
                auto *alert = new kit::AlertView(
                    QString(), QStringLiteral("您选择的代理机构编号为:%1，点击[继续]，马上使用Miravo").arg(proxyNo), this,
                    QStringLiteral("取消"), {QStringLiteral("继续")});
                alert->setTag(RegisterChannelConfirmAlertTag);
                alert->show();
                return;
            }
            // An answer that names no agency confirms nothing.
            showAlert(QStringLiteral("代理机构编号出错"), Tips::incompleteAnswerText());
            return;
        case StaffSignupRequests::Outcome::Refused:
            showRefusalAlert(reply);
            return;
        case StaffSignupRequests::Outcome::Failed:
            break;
        }
        showAlert(QStringLiteral("代理机构编号出错"), QStringLiteral("连接失败,请检查你的网络设置"));
    });
}

void RegisterChannelViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Only the confirmation alert's button at index 1, the one other than 取消, opens the submission
    // page; any other button, or an alert with another tag, does nothing.
    if (alertView->tag() == RegisterChannelConfirmAlertTag && buttonIndex == 1)
        openSubmitPage();
}

void RegisterChannelViewController::openSubmitPage()
{
    navigationController()->pushViewController(new RegisterSubmitInfoVC, true);
}
