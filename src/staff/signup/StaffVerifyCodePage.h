#pragma once
// The SMS-code page of the staff account's flows: the mobile number, a code sent to it and the
// code button's 30-second countdown. One design serves three flows, each with its own requests
// and next step: the sign-up (the code is checked here, then the login name step), the password
// retrieval (the code goes along with the new password) and the certification of a logged-in
// member (the code is checked here, then the identity photos).
#include "onboarding/submit/VerifyCodeCountdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

class StaffVerifyCodePage : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    enum class Mode { SignUp, Retrieval, Certification };

    ~StaffVerifyCodePage() override;

    virtual Mode mode() const = 0;

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *wrapScrollview() const { return wrapScrollview_; }   // null in certification
    RegisterFormLeftLabelRow *mobileRow() const { return mobileRow_; }
    RegisterFormRow *verifyCodeRow() const { return verifyCodeRow_; }
    kit::TextField *mobileTextField() const { return mobileTextField_; }
    kit::TextField *verifyCodeTextField() const { return verifyCodeTextField_; }
    kit::Button *getVerifyCodeButton() const { return getVerifyCodeButton_; }
    kit::Button *nextStepButton() const { return navigationBarView_ ? navigationBarView_->rightButton() : nullptr; }
    VerifyCodeCountdown *countdown() const { return countdown_; }
    // The smsToken of the last accepted sign-up code request; empty until one.
    QString SMSTOKEN() const { return smsToken_; }
    bool isRequestRunning() const { return running_.isRunning(); }
    LMRequest::Ptr runningRequest() const { return running_.request(); }

    // The 11 digits of the mobile field, or empty when they are not a mobile number.
    QString mobileNumber() const;

    void getVerifyCode();
    void nextStepButtonClicked();

    // --- text field delegate ---
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;

protected:
    explicit StaffVerifyCodePage(QObject *parent);
    void viewDidLoad() override;
    // The title of the top bar.
    virtual QString pageTitle() const = 0;
    // Stops the countdown: mobile field enabled again, the button back to "重获验证码".
    void stopCountdown();
    void cancelRunningRequest() { running_.cancel(); }

private:
    void buildRows(kit::View *container);
    void fieldChanged(kit::TextField *field);
    void updateNextStepButtonState();
    void formatMobileField();
    void startCountdown();
    void scrollToTop();
    void refuseMobile(const QString &errorInfo);
    void openTipsPage();

    void requestSignUpCode(const QString &mobile);
    void requestRetrievalCode(const QString &mobile);
    void requestCertificationCode(const QString &mobile);
    void requestCodeCountingDown(LMRequest::Ptr request, std::function<void(const QJsonObject &)> accepted);
    void nextSignUp();
    void nextRetrieval();
    void nextCertification();
    // The certification's identity photo step; connected once that screen exists.
    void pushCertifyUploadPictureVC();
    // The sign-up's login name step.
    void openLoginNameStep();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapScrollview_;
    QPointer<RegisterFormLeftLabelRow> mobileRow_;
    QPointer<RegisterFormRow> verifyCodeRow_;
    QPointer<kit::TextField> mobileTextField_;
    QPointer<kit::TextField> verifyCodeTextField_;
    QPointer<kit::Button> getVerifyCodeButton_;
    QPointer<VerifyCodeCountdown> countdown_;
    QString smsToken_;
    ScreenRequest running_{this};
};
