#pragma once
// RetrievePasswordViewController: the last step of the password retrieval ("设置新密码"). The
// new password, typed twice, is sent as its hash with the mobile number and the SMS code of the
// first step; on success the login screen is told to empty its password field ("clearPassWord")
// and the stack returns to it.
#include "staff/signup/StaffTwoRowForm.h"

inline const QString StaffClearPassWordNotification = QStringLiteral("clearPassWord");

class RetrievePasswordViewController : public StaffTwoRowForm {
    Q_OBJECT
public:
    explicit RetrievePasswordViewController(QObject *parent = nullptr);

    void nextStepButtonClicked() override;
    void textFieldDidBeginEditing(kit::TextField *field) override;

protected:
    bool isValidText(const kit::TextField *) const override;
    QString errorTextFor(const kit::TextField *) const override { return QStringLiteral("密码至少六位数字或字母"); }
    void updateNextStepButtonState() override;
    // endUpdateNextStepButtonState: two valid passwords that differ are said so.
    void afterEndEditing() override;

private:
    bool bothValid() const;
};
