#pragma once
// MoreViewController: the "更多" menu with entries for the staff member's information page, the
// supported phones and the about page.
#include "platform/ui/ViewController.h"

#include <QPointer>
#include "ui/ImitateNavigationBarView.h"
#include "platform/ui/Button.h"


class MoreViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit MoreViewController(QObject *parent = nullptr);

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Button *myinfoOrDeviceAuthorizedBtn() const { return myinfoOrDeviceAuthorizedBtn_; }
    kit::Button *adaptMobileBtn() const { return adaptMobileBtn_; }
    kit::Button *aboutBtn() const { return aboutBtn_; }

    void updateUI();
    void backButtonClicked();
    // By the session's authStatus: 0 or 3 open the information page with type 2, 1 with type 1;
    // any other value does nothing.
    void myInfoDeviceAction(kit::Button *sender = nullptr);
    // Pushes the staff member's information page of the given type.
    virtual void pushDeviceAuthorizedVCWithPassed(int type);
    void adaptmobileAction(kit::Button *sender = nullptr);
    void aboutAction(kit::Button *sender = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::Button> myinfoOrDeviceAuthorizedBtn_;
    QPointer<kit::Button> adaptMobileBtn_;
    QPointer<kit::Button> aboutBtn_;
};
