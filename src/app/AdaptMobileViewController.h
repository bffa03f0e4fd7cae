#pragma once
// AdaptMobileViewController: the "适配机型" page. It shows the business server's list of phones
// the card reader works with (3g/phones.html) and leads to the report of a phone that is not on it.
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

#include <QPointer>
#include "ui/ImitateNavigationBarView.h"
#include "platform/ui/Button.h"


class AdaptMobileViewController : public kit::ViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    // Time-out of the page, in seconds.
    static constexpr double LoadTimeOutSeconds = 20.0;

    explicit AdaptMobileViewController(QObject *parent = nullptr);
    ~AdaptMobileViewController() override;

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::WebView *webView() const { return webView_; }
    kit::Button *reportButton() const { return reportButton_; }

    void updateUI();
    void backButtonClicked();
    // Pushes the report form.
    void reportNotAdaptMobile(kit::Button *sender = nullptr);

    // WebViewDelegate
    void webViewDidStartLoad(kit::WebView *webView) override;
    void webViewDidFinishLoad(kit::WebView *webView) override;
    void didFailLoadWithError(kit::WebView *webView, const kit::Error &error) override;

protected:
    void viewDidLoad() override;

private:
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::WebView> webView_;
    QPointer<kit::Button> reportButton_;
};
