#pragma once
// LMWebViewController: the one screen that shows web pages inside the app. An opener gives it an
// address (setUrl) and a title (setTitle) and pushes it. The screen draws its own top bar, a page
// bar under the web view (back, refresh, spinner) that shows on inner pages only, and a message
// bridge through which a page (from a configured host) can name the screen or ask the app for a
// region from the region picker. The card-reader order page also gets a "我的订单" button.
//
// Much of the behaviour is keyed to the title the opener gives (see the .cpp).
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

#include <QPointer>
#include <QRectF>
#include <QUrl>
#include "ui/ImitateNavigationBarView.h"

class County;

class LMWebViewController : public kit::ViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    // Page time-out of the starting page, in seconds.
    static constexpr double LoadTimeOutSeconds = 40.0;
    // Time-out of other loads (the order list), the platform's default.
    static constexpr double DefaultTimeOutSeconds = 60.0;
    // Height of the page bar under the web view.
    static constexpr qreal PageBarHeight = 44.0;
    // The one answer to every page message.
    static const QString BridgeAcknowledgement;

    explicit LMWebViewController(QObject *parent = nullptr);
    ~LMWebViewController() override;

    QUrl url() const { return url_; }
    void setUrl(const QUrl &url) { url_ = url; }

    // Outlets.
    kit::View *containerView() const { return containerView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::WebView *webview() const { return webview_; }
    kit::View *navView() const { return navView_; }
    kit::Button *backPageButton() const { return backPageButton_; }
    kit::Button *refreshButton() const { return refreshButton_; }
    kit::ActivityIndicator *activityView() const { return activityView_; }
    QRectF webviewOriginalFrame() const { return webviewOriginalFrame_; }
    kit::WebBridge *bridge() const { return bridge_; }
    // Shown in place of the page when the opener's address was refused (null otherwise).
    kit::Label *refusedAddressLabel() const { return refusedAddressLabel_; }
    static const QString RefusedAddressText;   // "链接地址无效，无法打开此页面"

    void loadWebView();
    void backButtonClicked();
    // Loads the member's order list in the same web view.
    void rightButtonClicked();
    // Page bar: one page back (the bar title returns to the screen's title), and reload.
    void prePage(kit::Button *sender = nullptr);
    void refresh(kit::Button *sender = nullptr);
    void hideWebViewNavigation();
    void showWebViewNavigation();
    // Opens the region picker modally (what the page's "openAddressHandler" asks for); the chosen
    // county goes to the page.
    void selectBusinessCityButtonClicked();
    // Sends a chosen county to the page handler "openAddressHandler".
    void countySelected(const County &county);
    void updateTitle();

    // Whether the page bar is out (after its animation).
    bool isPageBarShown() const;

    // WebViewDelegate
    bool shouldStartLoadWithRequest(kit::WebView *webView, const QUrl &request, kit::WebViewNavigationType type) override;
    void webViewDidStartLoad(kit::WebView *webView) override;
    void webViewDidFinishLoad(kit::WebView *webView) override;
    void didFailLoadWithError(kit::WebView *webView, const kit::Error &error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void handlePageMessage(const QVariant &data, const kit::WebBridge::Reply &reply);
    void endLoadLook();
    void setPageBarShown(bool shown);

    QUrl url_;
    QPointer<kit::View> containerView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::WebView> webview_;
    QPointer<kit::View> navView_;
    QPointer<kit::Button> backPageButton_;
    QPointer<kit::Button> refreshButton_;
    QPointer<kit::ActivityIndicator> activityView_;
    QRectF webviewOriginalFrame_;
    QPointer<kit::WebBridge> bridge_;
    QPointer<kit::Label> refusedAddressLabel_;
    bool pageBarShown_ = true;
};
