#pragma once
// DeviceAuthorizedViewController ("我的信息"): the staff member's own account as the server knows
// it - login name, mobile, real name, identity number, agency and bank card, the personal numbers
// partly masked. Each time the page comes on screen it refreshes the session (real_name_auth_info)
// and then stops a blocked account (alert, logout), offers the card's change or addition on the
// bank-card page, and for an account whose certification data must be redone leads to the
// certification intro page ("修改资料"); for any other account the bottom button calls the
// service hotline. "注销" logs out.
//
//     auto *page = new DeviceAuthorizedViewController;
//     page->setType(InformationPage::typeFor(*AccountInfo::sharedAccountInfo()));
//     nav->pushViewController(page, true);
#include "core/LMRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QList>
#include <QPointer>
#include <functional>

class DeviceAuthorizedViewController : public kit::ViewController, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    enum AlertTag { AlertLogout = 1001, AlertServiceCall = 1002, AlertBlocked = 1003 };

    explicit DeviceAuthorizedViewController(QObject *parent = nullptr);
    ~DeviceAuthorizedViewController() override;

    // 1 normal account, 2 certification data to be redone (InformationPage::Type).
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // The bank-card page's id the card button opens: 3 change, 4 add; 0 before the first
    // successful refresh (the button is then hidden and does nothing).
    int addOrModifyVal() const { return addOrModifyVal_; }

    // The caption (at the left) and the empty value label (103 points from the left, valueWidth
    // wide) of one row of the page, in black system type of fontPoints; returns the value label.
    static kit::Label *addInformationRowLabels(RegisterFormRow *row, const QString &caption, qreal fontPoints,
                                               qreal valueWidth);

    // The bar of the information pages on the screen's view: "我的信息", "返回" and "注销".
    static ImitateNavigationBarView *addInformationBar(kit::ViewController *screen, kit::View *wrapContentView,
                                                       std::function<void()> back, std::function<void()> logout);
    // "拨打客服电话" followed by a blank and the service number when one is configured.
    static QString hotlineButtonTitle();

    // Masked forms of the rows' values ("无" for a missing value).
    static QString maskedMobile(const QString &mobile);
    static QString maskedIdCard(const QString &idCard);
    static QString maskedBankNumber(const QString &number);

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::ScrollView *wrapContentScroll() const { return wrapContentScroll_; }
    kit::View *showTipsView() const { return showTipsView_; }
    kit::Label *titleTipslabel() const { return titleTipslabel_; }
    kit::Label *tipslabel() const { return tipslabel_; }
    // The value label of a row: 0 account, 1 mobile, 2 name, 3 identity card, 4 agency, 5 card
    // number, 6 bank, 7 branch.
    kit::Label *valueLabel(int row) const { return valueLabels_.value(row); }
    kit::Button *addOrModifyBankNumberButton() const { return addOrModifyBankNumberButton_; }
    kit::Button *authorizedORTeleButton() const { return authorizedORTeleButton_; }
    bool isRefreshing() const { return refresh_.isRunning(); }

    void logoutAction();
    void backButtonClicked();
    void addOrModifyBankNumberAction();
    void authorizedOTeleAction(kit::Button *sender = nullptr);
    void pushCertificationInfoVC();
    void logout();
    void showTipsAlertView(const QString &title);

    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void updateUI();
    void showTipsAction();
    void refresh();
    void initData();
    void layoutBottomButton();

    int type_ = 1;
    int addOrModifyVal_ = 0;
    ScreenRequest refresh_{this};

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapContentScroll_;
    QPointer<kit::View> showTipsView_;
    QPointer<kit::Label> titleTipslabel_;
    QList<RegisterFormRow *> rows_;
    QList<kit::Label *> valueLabels_;
    QPointer<kit::Label> tipslabel_;
    QPointer<kit::Button> addOrModifyBankNumberButton_;
    QPointer<kit::Button> authorizedORTeleButton_;
};
