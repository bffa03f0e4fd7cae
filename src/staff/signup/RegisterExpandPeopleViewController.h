#pragma once
// RegisterExpandPeopleViewController: step 1 of the staff sign-up ("注册用户1/5") and of the
// password retrieval ("找回密码"), chosen by the title the login screen sets before pushing it.
// Its countdown goes on while a later step is on top.
#include "staff/signup/StaffVerifyCodePage.h"

inline const QString RegisterExpandPeopleSignUpTitle = QStringLiteral("注册用户1/5");
inline const QString RegisterExpandPeopleRetrievalTitle = QStringLiteral("找回密码");

class RegisterExpandPeopleViewController : public StaffVerifyCodePage {
    Q_OBJECT
public:
    explicit RegisterExpandPeopleViewController(QObject *parent = nullptr);

    QString titleStr() const { return titleStr_; }
    void setTitleStr(const QString &title) { titleStr_ = title; }

    Mode mode() const override
    {
        return titleStr_ == RegisterExpandPeopleRetrievalTitle ? Mode::Retrieval : Mode::SignUp;
    }

protected:
    QString pageTitle() const override { return titleStr_; }

private:
    QString titleStr_;
};
