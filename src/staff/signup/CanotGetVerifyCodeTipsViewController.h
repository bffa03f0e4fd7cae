#pragma once
// CanotGetVerifyCodeTipsViewController: the help page for a member whose SMS codes do not arrive
// ("收不到验证码"): what to check, and a button that calls the service hotline.
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>

class CanotGetVerifyCodeTipsViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit CanotGetVerifyCodeTipsViewController(QObject *parent = nullptr);

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Button *contactButton() const { return contactButton_; }

    void popBack();
    void contactCustomerService();

protected:
    void viewDidLoad() override;

private:
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::Button> contactButton_;
};
