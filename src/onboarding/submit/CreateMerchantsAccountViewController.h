#pragma once
// CreateMerchantsAccountViewController: the merchant's mobile only. "下一步" checks that the
// mobile is free for a new application (acc_status), requests an SMS code on the SMS
// registration server and opens the code page (or, for a mobile already registered there, the
// legal-person step). The application record is keyed like every new application,
// "<staff id>_<mobile>", so a correction's record of the same mobile is never touched.
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

enum CreateMerchantsAccountAlertTag {
    CreateMerchantsAccountAlertSyncPassword = 2,
};

class CreateMerchantsAccountViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    explicit CreateMerchantsAccountViewController(QObject *parent = nullptr);
    ~CreateMerchantsAccountViewController() override;

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    RegisterFormRow *accountRowView() const { return accountRowView_; }
    kit::TextField *accountTextField() const { return accountTextField_; }
    bool isNeedSendMsg() const { return isNeedSendMsg_; }
    bool isRequestRunning() const { return running_.isRunning(); }

    void nextStepAction();
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void requestCode(const QString &mobile);
    void setUpRecord();
    void openCodePage();
    // CreateMerchantsJudicialInfoViewController, the legal-person step, is pushed here once built.
    void openJudicialInfoStep();

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<RegisterFormLeftLabelRow> accountRowView_;
    QPointer<kit::TextField> accountTextField_;
    bool isNeedSendMsg_ = true;
    ScreenRequest running_{this};
};
