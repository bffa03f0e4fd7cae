#pragma once
// TwoWeiViewController: "关注Lumio", the page that invites the staff member to follow the company
// on WeChat (the button opens WeChat's QR-code scanner, or says that WeChat is missing) and on
// Weibo (the company's page in the in-app web page).
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QUrl>

#include "ui/ImitateNavigationBarView.h"

class TwoWeiViewController : public kit::ViewController {
    Q_OBJECT
public:
    // WeChat's own link to its QR-code scanner.
    static const QUrl WeixinScanUrl;

    explicit TwoWeiViewController(QObject *parent = nullptr);

    // The company's page on the Weibo mobile site (setting web/weiboPage).
    static QUrl weiboPage();

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Button *weixinButton() const { return weixinButton_; }
    kit::Button *weiBoButton() const { return weiBoButton_; }

    void backButtonClicked();
    void weixinBtnAction(kit::Button *sender = nullptr);
    void weiBoBtnAction(kit::Button *sender = nullptr);

protected:
    void viewDidLoad() override;

private:
    kit::Button *makeBlock(qreal y, const QString &imageName, const QString &heading, const QString &text,
                           const QString &buttonTitle);

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::Button> weixinButton_;
    QPointer<kit::Button> weiBoButton_;
};
