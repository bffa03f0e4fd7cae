#pragma once
// ContractViewController: the card reader's service agreement, a page of the maker's web site
// shown inside the app ("Lumio服务协议"). It only displays; agreeing is the hub's tick box. Its
// views are built in code. The maker's web site is a deployment setting (web/makerSite,
// default the business server).
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>
#include <QUrl>
#include <functional>

class ContractViewController : public kit::ViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    static constexpr double LoadTimeOutSeconds = 10;

    explicit ContractViewController(QObject *parent = nullptr);
    ~ContractViewController() override;

    // The agreement's address: <maker's web site>/3g/other/lm_agreement.html.
    static QUrl agreementUrl();
    // Whether a system version counts as the newer system (numerically greater than 7.0): the
    // content then sits below the status bar, otherwise it grows by the bar's height.
    static bool isNewerSystem(const QString &systemVersion);

    bool ismodifyMerchants() const { return ismodifyMerchants_; }
    void setIsmodifyMerchants(bool on) { ismodifyMerchants_ = on; }
    std::function<void(bool)> modifySignPictureDidFinished() const { return modifySignPictureDidFinished_; }
    void setModifySignPictureDidFinished(std::function<void(bool)> fn) { modifySignPictureDidFinished_ = std::move(fn); }

    kit::View *contentView() const { return contentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::WebView *webView() const { return webView_; }

    void navigationBack();
    // The hand-over to the merchant's signature page, with this page's two properties. Nothing
    // in the app invokes it; the signature page is opened here once it is built.
    void agreeContract();

    void webViewDidStartLoad(kit::WebView *webView) override;
    void webViewDidFinishLoad(kit::WebView *webView) override;
    void didFailLoadWithError(kit::WebView *webView, const kit::Error &error) override;

protected:
    void loadView() override;

private:
    bool ismodifyMerchants_ = false;
    std::function<void(bool)> modifySignPictureDidFinished_;
    QPointer<kit::View> contentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::WebView> webView_;
};
