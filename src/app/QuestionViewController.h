#pragma once
// QuestionViewController: the help page ("Miravo"): a link to the tutorial web page and the
// service hotline.
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include "ui/ImitateNavigationBarView.h"
#include "platform/ui/Button.h"


class QuestionViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    explicit QuestionViewController(QObject *parent = nullptr);

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Button *helpBtn() const { return helpBtn_; }
    kit::Button *weixinBtn() const { return weixinBtn_; }
    kit::Button *weiboBtn() const { return weiboBtn_; }
    kit::Button *serviceLineBtn() const { return serviceLineBtn_; }

    // Pushes the tutorial page titled "常用帮助".
    void helpBtnTapped(kit::Button *sender = nullptr);
    void weixinBtnTapped(kit::Button *sender = nullptr);
    void weiboBtnTapped(kit::Button *sender = nullptr);
    // Asks to confirm dialling the hotline (nothing where no telephone is available).
    void serviceLineButtonClicked();
    void backButtonClicked();
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;

private:
    void _initView();

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::Button> helpBtn_;
    QPointer<kit::Button> weixinBtn_;
    QPointer<kit::Button> weiboBtn_;
    QPointer<kit::Button> serviceLineBtn_;
};
