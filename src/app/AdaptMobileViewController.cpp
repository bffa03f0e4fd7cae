/*
 * Builds a page with a web view between a 44-point navigation bar and a 54-point strip that holds
 * a report button, and loads the server's phones page into it with a time-out. The controller is
 * the web view's delegate. A load that starts with neither Wi-Fi nor internet shows a network tip;
 * a finish or a failure hides the app's showing tip, and a failure other than an intentional stop
 * shows a load error. The report button pushes the report form onto the same navigation stack.
 */
#include "app/AdaptMobileViewController.h"
#include "core/ServerAddress.h"

#include "platform/ui/ProgressHUD.h"
#include "app/AppDelegate.h"
#include "app/ReportNotAdaptMobileViewController.h"
#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Reachability.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/WidgetLoading.h"

namespace {
void showNetworkTip(const QString &text)
{
    // Shown through the app delegate, whose hideShowingTip in the load callbacks clears it.
    AppDelegate::sharedAppDelegate()->showTipWithImage(kit::Image::imageNamed(QStringLiteral("network.png")), text, 1.5);
}
} // namespace

AdaptMobileViewController::AdaptMobileViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

AdaptMobileViewController::~AdaptMobileViewController()
{
    // Detaches this controller as delegate first, so the web view sends no later load callbacks to
    // it; the null check covers a view that was never loaded.
    if (webView_)
        webView_->setDelegate(nullptr);
}

void AdaptMobileViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    // With a root 480 high, the web view spans y 44 to 426 (382 high) and the report button sits
    // at y 431, leaving 5 points above and below it in the strip.
    const qreal reportHeight = 54;

    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    webView_ = new kit::WebView(QRectF(0, 44, w, h - 44 - reportHeight), wrapContentView_);
    webView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    reportButton_ = new kit::Button(QRectF(15, h - reportHeight + 5, w - 30, 44), wrapContentView_);
    reportButton_->setAutoresizingMask(kit::FlexibleTopMargin);
    reportButton_->setTitle(QStringLiteral("我的手机不在列表中，去上报"));
    reportButton_->setTitleColor(Qt::white);
    reportButton_->setBackgroundColor(Palette::accentBlue());
    reportButton_->setCornerRadius(4);
    reportButton_->addTarget(this, &AdaptMobileViewController::reportNotAdaptMobile);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    // updateUI sets up the bar and starts the load; each further call loads the page again.
    updateUI();
}

void AdaptMobileViewController::updateUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("适配机型");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);

    webView_->setBackgroundColor(Qt::transparent);
    webView_->setScalesPageToFit(true);
    webView_->setOpaque(true);
    webView_->setDelegate(this);
    // The path is resolved against the server address, and the load gives up after
    // LoadTimeOutSeconds.
    webView_->loadRequest(ServerAddress::url(QStringLiteral("/Corvella-Miravo/3g/phones.html")),
                          LoadTimeOutSeconds);
}

void AdaptMobileViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void AdaptMobileViewController::reportNotAdaptMobile(kit::Button *)
{
    // Without a navigation controller the form is not created.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new ReportNotAdaptMobileViewController, true);
}

void AdaptMobileViewController::webViewDidStartLoad(kit::WebView *)
{
    // Only warns: the load goes on and still ends in the finish or failure callback.
    if (!kit::Reachability::isLocalWiFiReachable() && !kit::Reachability::isInternetReachable())
        showNetworkTip(QStringLiteral("网络连接异常,请稍后重试!"));
}

void AdaptMobileViewController::webViewDidFinishLoad(kit::WebView *)
{
    // Hides whatever tip the app delegate is showing, including a network tip put up when the load
    // started.
    AppDelegate::sharedAppDelegate()->hideShowingTip();
}

void AdaptMobileViewController::didFailLoadWithError(kit::WebView *, const kit::Error &error)
{
    KIT_LOG_INFO("supported phones page failed to load: %1 %2", error.domain, QString::number(error.code));
    AppDelegate::sharedAppDelegate()->hideShowingTip();
    // A load stopped on purpose (a newer load took its place) is not a failure.
    if (error.code == -999)
        return;
    showNetworkTip(QStringLiteral("数据加载失败,请稍后再试"));
}
