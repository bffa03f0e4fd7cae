#pragma once
// PreCertificationViewController ("修改资料"): the short intro before a staff member's real-name
// certification. Its button leads to the first certification step, the mobile verification.
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>

class PreCertificationViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit PreCertificationViewController(QObject *parent = nullptr);

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Button *certificationButton() const { return certificationButton_; }

    void certificationAction(kit::Button *sender = nullptr);

protected:
    void viewDidLoad() override;

private:
    // The certification code page (CertifyValidationMSGViewController) of the sign-up screens is
    // pushed here once it is built.
    void openCertificationCodeStep();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::Button> certificationButton_;
};
