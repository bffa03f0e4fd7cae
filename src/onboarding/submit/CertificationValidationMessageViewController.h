#pragma once
// CertificationValidationMessageViewController: the SMS code page. In merchant mode (the
// merchant sign-up) it registers the merchant on the SMS registration server with the typed code
// and goes on to the legal-person step; in certification mode (a staff member's certification)
// it keeps the code for the certification record and goes on to the certification photo step.
// The previous page sent the first code, so the countdown starts when the page loads.
#include "onboarding/submit/VerifyCodeCountdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

class CertificationValidationMessageViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit CertificationValidationMessageViewController(QObject *parent = nullptr);
    ~CertificationValidationMessageViewController() override;

    QString phoneStr() const { return phoneStr_; }
    void setPhoneStr(const QString &phone) { phoneStr_ = phone; }
    bool isCreateMerchants() const { return isCreateMerchants_; }
    void setIsCreateMerchants(bool on) { isCreateMerchants_ = on; }
    // The code typed in certification mode, for the staff certification record.
    QString verifyCode() const { return verifyCode_; }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    RegisterFormRow *messageRowView() const { return messageRowView_; }
    kit::TextField *messageTextField() const { return messageTextField_; }
    kit::Label *showPhoneStrLab() const { return showPhoneStrLab_; }
    kit::Label *tipTitlelabel() const { return tipTitlelabel_; }
    kit::Button *getVerifyCodeButton() const { return getVerifyCodeButton_; }
    VerifyCodeCountdown *countdown() const { return countdown_; }
    bool isRequestRunning() const { return running_.isRunning(); }

    void getVerifyButtonClicked();
    void completeAction();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void updateNextButton();
    void resendFailed();
    // Screens of the staff account's subsystem, pushed here once they are built.
    void openCanotGetVerifyCodeTips();
    void openCertificationPhotoStep();
    // CreateMerchantsJudicialInfoViewController, the legal-person step, is pushed here once built.
    void openJudicialInfoStep();

    QString phoneStr_;
    bool isCreateMerchants_ = false;
    QString verifyCode_;
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<RegisterFormLeftLabelRow> messageRowView_;
    QPointer<kit::TextField> messageTextField_;
    QPointer<kit::Label> showPhoneStrLab_;
    QPointer<kit::Label> tipTitlelabel_;
    QPointer<kit::Button> getVerifyCodeButton_;
    QPointer<VerifyCodeCountdown> countdown_;
    ScreenRequest running_{this};
};
