/*
 * Runs sign-up step 2 on the two-row form. Row one is the login name and row two the password, and
 * each has its own rule and error text. Next saves the name and the password's MD5 into the shared
 * registration record. It then asks the server whether the name is free, and only an accepted
 * reply opens the identity photo step.
 */
#include "staff/signup/SettingLoginInfoVC.h"

#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "platform/Log.h"
#include "staff/certification/StaffIdentityPhotoViewController.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/StaffSignupRequests.h"
#include "ui/Alerts.h"
#include "ui/Tips.h"

SettingLoginInfoVC::SettingLoginInfoVC(QObject *parent)
    : StaffTwoRowForm({QStringLiteral("设置登录信息2/5"),
                       QStringLiteral("下一步"),
                       true,
                       {QStringLiteral("用户名:"), QStringLiteral("4~18位，需以字母开头"), false},
                       {QStringLiteral("登录密码:"), QStringLiteral("至少六位数字或字母"), true}},
                      parent)
{
}

bool SettingLoginInfoVC::isValidText(const kit::TextField *field) const
{
    // The rows are told apart by pointer identity: the system field gets the name rule, and any
    // other field gets the password rule.
    return field == systemTextField() ? isValidUserName(field->text()) : isValidPassword(field->text());
}

QString SettingLoginInfoVC::errorTextFor(const kit::TextField *field) const
{
    return field == systemTextField() ? QStringLiteral("4-18位，需以字母开头加数字或下划线")
                                      : QStringLiteral("密码至少六位数字或字母");
}

void SettingLoginInfoVC::updateNextStepButtonState()
{
    if (kit::Button *next = nextStepButton())
        next->setEnabled(isValidUserName(systemTextField()->text()) && isValidPassword(passwordTextField()->text()));
}

void SettingLoginInfoVC::savePageData()
{
    Registerinfo::Ptr record = Registerinfo::sharedRegisterinfo();
    record->setSystem(systemTextField()->text());
    record->setPassword(MD5Hash::md5(passwordTextField()->text()));
}

void SettingLoginInfoVC::nextStepButtonClicked()
{
    if (!isValidUserName(systemTextField()->text()) || !isValidPassword(passwordTextField()->text()))
        return;
    // The record is written before the running-request guard, so a tap during a check still
    // overwrites the stored name and hash.
    savePageData();
    if (running_.isRunning())
        return;
    running_.startWithReplyBlock(StaffSignupRequests::userSystemName(systemTextField()->text()),
                                 [this](const QJsonObject &reply, const kit::Error &error) {
        Tips::hideShowingTip();
        switch (StaffSignupRequests::outcomeOf(reply, error)) {
        case StaffSignupRequests::Outcome::Accepted:
            // Saving again on acceptance stores whatever the fields hold when the reply arrives,
            // so the record matches the fields at the moment the next step opens.
            savePageData();
            openIdentityPhotoStep();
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

void SettingLoginInfoVC::openIdentityPhotoStep()
{
    navigationController()->pushViewController(new CreateNewUserUploadPhotoViewController, true);
}
