#pragma once
// DeviceAuthorizedSuccessViewController ("我的信息", short form): the login name, identity number
// and real name its creator hands over before it loads, a button that calls customer service, and
// the same logout as the full information page. "返回" asks for the device binding again and
// returns the home stack to its root. No screen opens it yet.
//
//     auto *page = new DeviceAuthorizedSuccessViewController;
//     page->setAccountNumStr(name);
//     page->setIdcardStr(idNumber);
//     page->setUserNameStr(realName);
//     nav->pushViewController(page, true);
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QList>
#include <QPointer>

class DeviceAuthorizedSuccessViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    enum AlertTag { AlertLogout = 1001 };

    explicit DeviceAuthorizedSuccessViewController(QObject *parent = nullptr);

    QString accountNumStr() const { return accountNumStr_; }
    void setAccountNumStr(const QString &v) { accountNumStr_ = v; }
    QString idcardStr() const { return idcardStr_; }
    void setIdcardStr(const QString &v) { idcardStr_ = v; }
    QString userNameStr() const { return userNameStr_; }
    void setUserNameStr(const QString &v) { userNameStr_ = v; }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    // The value label of a row: 0 login name, 1 identity number, 2 real name.
    kit::Label *valueLabel(int row) const { return valueLabels_.value(row); }
    kit::Button *telePhoneButton() const { return telePhoneButton_; }

    void logoutAction();
    void backButtonClicked();
    void telePhoneAction(kit::Button *sender = nullptr);

    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;

private:
    QString accountNumStr_;
    QString idcardStr_;
    QString userNameStr_;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QList<kit::Label *> valueLabels_;
    QPointer<kit::Button> telePhoneButton_;
};
