/*
 * Runs the last password-retrieval step on top of the two-row form. Both rows must hold valid
 * passwords that match before 确认 is enabled. The submit sends the mobile and the SMS code from the
 * shared registration record together with the MD5 of the new password. On success it shows a
 * toast, posts clearPassWord and pops to the root.
 */
#include "staff/signup/RetrievePasswordViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/ProgressHUD.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/StaffSignupRequests.h"
#include "ui/Alerts.h"
#include "ui/Tips.h"

RetrievePasswordViewController::RetrievePasswordViewController(QObject *parent)
    : StaffTwoRowForm({QStringLiteral("设置新密码"),
                       QStringLiteral("确认"),
                       false,
                       {QStringLiteral("新密码:"), QStringLiteral("至少六位数字或字母"), true},
                       {QStringLiteral("确认密码:"), QStringLiteral("重新输入新密码"), true}},
                      parent)
{
}

// Both rows are checked with the same password rule, so each gets the same error text.
bool RetrievePasswordViewController::isValidText(const kit::TextField *field) const
{
    return isValidPassword(field->text());
}

bool RetrievePasswordViewController::bothValid() const
{
    return isValidPassword(systemTextField()->text()) && isValidPassword(passwordTextField()->text());
}

void RetrievePasswordViewController::updateNextStepButtonState()
{
    // Enabled only when both passwords are valid and the two texts are identical.
    if (kit::Button *confirm = nextStepButton())
        confirm->setEnabled(bothValid() && systemTextField()->text() == passwordTextField()->text());
}

void RetrievePasswordViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    StaffTwoRowForm::textFieldDidBeginEditing(field);
    // Confirm stays disabled while a field is being edited; afterEndEditing turns it back on
    // through updateNextStepButtonState.
    if (kit::Button *confirm = nextStepButton())
        confirm->setEnabled(false);
}

void RetrievePasswordViewController::afterEndEditing()
{
    const bool differ = systemTextField()->text() != passwordTextField()->text();
    // The mismatch alert appears only once both entries are valid, so a half-typed second password
    // raises no alert.
    if (bothValid() && differ)
        showAlert(QString(), QStringLiteral("两次密码不一致"));
    updateNextStepButtonState();
}

void RetrievePasswordViewController::nextStepButtonClicked()
{
    if (running_.isRunning())
        return;
    // The same checks run again here, so a tap that arrives while the button is still enabled
    // sends nothing unless the passwords are valid and equal.
    if (!bothValid() || systemTextField()->text() != passwordTextField()->text())
        return;
    Registerinfo::Ptr record = Registerinfo::sharedRegisterinfo();
    running_.startWithReplyBlock(
        StaffSignupRequests::changePassword(record->retrieveMobile(), record->verifyCode(),
                                            MD5Hash::md5(passwordTextField()->text())),
        [this](const QJsonObject &reply, const kit::Error &error) {
            Tips::hideShowingTip();
            switch (StaffSignupRequests::outcomeOf(reply, error)) {
            case StaffSignupRequests::Outcome::Accepted:
                kit::Toast::show(QStringLiteral("密码修改成功"), 2.0, kit::Toast::Position::Center);
                // The notification is posted before the stack pops to the root screen.
                kit::NotificationCenter::defaultCenter().postNotificationName(StaffClearPassWordNotification);
                if (kit::NavigationController *nav = navigationController())
                    nav->popToRootViewController(true);
                break;
            case StaffSignupRequests::Outcome::Refused:
                showAlert(QString(), stringValueForKey(reply, QStringLiteral("errorInfo")));
                break;
            case StaffSignupRequests::Outcome::Failed:
                showTransportFailure();
                break;
            }
        });
}
