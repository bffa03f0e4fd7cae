#pragma once
// RegisterMerchantsViewController: registers the merchant's account by an SMS code on the SMS
// registration server, then sets up the application record ("<staff id>_<mobile>") and opens
// the service agreement page. One page: the merchant's mobile, the code and a submit button.
#include "onboarding/submit/VerifyCodeCountdown.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

enum RegisterMerchantsAlertTag {
    RegisterMerchantsAlertUnfinished = 1,   // registered without a complete application
    RegisterMerchantsAlertNoCode = 2,       // the mobile needs no code
};

class RegisterMerchantsViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    explicit RegisterMerchantsViewController(QObject *parent = nullptr);
    ~RegisterMerchantsViewController() override;

    // "7" an individual, otherwise a merchant.
    QString merchantsType() const { return merchantsType_; }
    void setMerchantsType(const QString &type) { merchantsType_ = type; }
    QString payDayLimited() const { return payDayLimited_; }
    void setPayDayLimited(const QString &limit) { payDayLimited_ = limit; }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    CreateMerchantsProgressView *progressView() const { return progressView_; }
    RegisterFormRow *mobileRow() const { return mobileRow_; }
    RegisterFormRow *verifyCodeRow() const { return verifyCodeRow_; }
    kit::TextField *mobileTextField() const { return mobileTextField_; }
    kit::TextField *verifyCodeTextField() const { return verifyCodeTextField_; }
    kit::Button *getVerifyCodeButton() const { return getVerifyCodeButton_; }
    kit::Button *submitButton() const { return submitButton_; }
    VerifyCodeCountdown *countdown() const { return countdown_; }
    bool isRequestRunning() const { return running_.isRunning(); }

    void getVerifyButtonClicked();
    void submitBtnAction(kit::Button *sender = nullptr);
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void fieldChanged(kit::TextField *field);
    void updateButtons();
    void stopCountdown();
    void checkAccount(const QString &mobile);
    // Appends the draft-index entry (status 1) of the key unless one exists.
    void writeDraftEntry(const QString &key);
    void openAgreementPage();
    void openCanotGetVerifyCodeTips();

    QString merchantsType_;
    QString payDayLimited_;
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<CreateMerchantsProgressView> progressView_;
    QPointer<RegisterFormLeftLabelRow> mobileRow_;
    QPointer<RegisterFormLeftLabelRow> verifyCodeRow_;
    QPointer<kit::TextField> mobileTextField_;
    QPointer<kit::TextField> verifyCodeTextField_;
    QPointer<kit::Button> getVerifyCodeButton_;
    QPointer<kit::Button> submitButton_;
    QPointer<VerifyCodeCountdown> countdown_;
    ScreenRequest running_{this};
};
