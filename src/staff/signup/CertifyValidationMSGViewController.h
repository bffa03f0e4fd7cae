#pragma once
// CertifyValidationMSGViewController: step 1 of the real-name certification ("验证手机号1/4")
// of a logged-in staff member. It offers the number of an unfinished certification again, and
// whenever it is about to disappear its request and countdown stop.
#include "staff/signup/StaffVerifyCodePage.h"

class CertifyValidationMSGViewController : public StaffVerifyCodePage {
    Q_OBJECT
public:
    explicit CertifyValidationMSGViewController(QObject *parent = nullptr);

    Mode mode() const override { return Mode::Certification; }

protected:
    QString pageTitle() const override { return QStringLiteral("验证手机号1/4"); }
    void viewWillDisappear(bool animated) override;
};
