#pragma once
// RegisterChannelViewController: the last data step of the staff sign-up ("代理机构信息5/5").
// The member names the agency they work for, by the referrer's mobile number or the agency's
// number; the server says which agency that is, and once the member confirms it the submission
// page opens. The typed entry goes into the registration record as it stands.
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

inline constexpr int RegisterChannelConfirmAlertTag = 4;

class RegisterChannelViewController : public kit::ViewController,
                                      public kit::TextFieldDelegate,
                                      public kit::AlertViewDelegate {
    Q_OBJECT
public:
    explicit RegisterChannelViewController(QObject *parent = nullptr);
    ~RegisterChannelViewController() override;

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    RegisterFormLeftLabelRow *merchantsSNNumberRow() const { return merchantsSNNumberRow_; }
    kit::TextField *merchantsSNNumberTextField() const { return merchantsSNNumberRow_ ? merchantsSNNumberRow_->textField() : nullptr; }
    kit::Label *subTitle() const { return subTitle_; }
    kit::Button *continuBtn() const { return continuBtn_; }
    bool isRequestRunning() const { return running_.isRunning(); }
    LMRequest::Ptr runningRequest() const { return running_.request(); }

    void continuInputInfoAction();
    void navigationBack();

    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void updateNextButtonStatus();
    void validationSNNumberAvailable();
    // The sign-up's submission page (RegisterSubmitInfoVC); connected once that screen is part
    // of the app.
    void openSubmitPage();

    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<RegisterFormLeftLabelRow> merchantsSNNumberRow_;
    QPointer<kit::Label> subTitle_;
    QPointer<kit::Button> continuBtn_;
    ScreenRequest running_{this};
};
