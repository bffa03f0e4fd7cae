#include "fieldtools/LMWebViewController.h"

#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "core/refdata/Region.h"
#include "onboarding/SelectProvinceViewController.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/WidgetLoading.h"

#include <QStringList>

const QString LMWebViewController::BridgeAcknowledgement = QStringLiteral("received");
const QString LMWebViewController::RefusedAddressText = QStringLiteral("链接地址无效，无法打开此页面");

namespace {

const QString OrderTitle = QStringLiteral("订购Lumio");
const QString SummaryTitle = QStringLiteral("交易汇总");
const QString OpenAddressHandler = QStringLiteral("openAddressHandler");

// Titles whose pages never show the page bar once loaded.
const QStringList &titlesWithoutPageBar()
{
    static const QStringList titles = {SummaryTitle,
                                       QStringLiteral("新增商户数"),
                                       QStringLiteral("交易总额"),
                                       QStringLiteral("新增商户排行榜"),
                                       QStringLiteral("商户活跃率排行榜"),
                                       QStringLiteral("视频介绍")};
    return titles;
}

// The last component of an address's path, the way the platform names it: "" for no path, "/" for
// the root, otherwise the part after the last slash (a trailing slash is ignored). Percent-encoded,
// so that it compares with the encoded text of a request.
QString lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return {};
    if (path == QLatin1String("/"))
        return path;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

LMWebViewController::LMWebViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

LMWebViewController::~LMWebViewController()
{
    if (webview_)
        webview_->setDelegate(nullptr);
}

void LMWebViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    containerView_ = new kit::View(QRectF(0, 0, w, h), root);
    containerView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    webview_ = new kit::WebView(QRectF(0, 44, w, h - 44 - PageBarHeight), containerView_);
    webview_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // The page bar under the web view: back, refresh and the spinner in the refresh button's place.
    navView_ = new kit::View(QRectF(0, h - PageBarHeight, w, PageBarHeight), containerView_);
    navView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
    navView_->setBackgroundColor(Palette::rgb(247, 247, 247));
    backPageButton_ = new kit::Button(QRectF(10, 0, 80, PageBarHeight), navView_);
    backPageButton_->setTitle(QStringLiteral("后退"));
    backPageButton_->setTitleColor(Palette::accentBlue());
    backPageButton_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    backPageButton_->addTarget(this, &LMWebViewController::prePage);
    refreshButton_ = new kit::Button(QRectF(w - 90, 0, 80, PageBarHeight), navView_);
    refreshButton_->setTitle(QStringLiteral("刷新"));
    refreshButton_->setTitleColor(Palette::accentBlue());
    refreshButton_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    refreshButton_->addTarget(this, &LMWebViewController::refresh);
    activityView_ = new kit::ActivityIndicator(kit::ActivityIndicator::Style::Gray, navView_);
    activityView_->setFrame(QRectF(w - 60, 12, 20, 20));

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);

    // 1-3: black view, the bar with the opener's title and "返回"; "我的订单" for the order page only.
    ScreenNavigationBar look;
    look.title = title();
    look.leftAction = [this] { backButtonClicked(); };
    if (title() == OrderTitle) {
        look.rightTitle = QStringLiteral("我的订单");
        look.rightAction = [this] { rightButtonClicked(); };
    }
    setupScreenNavigationBar(navigationBarView_, root, nullptr, look, this);
    containerView_->setBackgroundColor(Palette::pageBackground());

    // 4: the spinner is grey and hidden until a load starts.
    activityView_->setStyle(kit::ActivityIndicator::Style::Gray);
    activityView_->setHidden(true);

    webviewOriginalFrame_ = webview_->frame();
    loadWebView();
}

void LMWebViewController::loadWebView()
{
    if (!webview_)
        return;
    webview_->setBackgroundColor(Qt::transparent);
    webview_->setOpaque(true);
    webview_->setDelegate(this);
    if (navigationBarView_ && navigationBarView_->titleLabel()->text() == SummaryTitle)
        webview_->setBounces(false);
    if (!url_.isValid() || url_.isEmpty()) {
        // The opener refused the address (not a web address): say so rather than show a blank page.
        KIT_LOG_WARN("web page opened without an address");
        if (!refusedAddressLabel_) {
            refusedAddressLabel_ = new kit::Label(webview_->frame(), containerView_);
            refusedAddressLabel_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
            refusedAddressLabel_->setText(RefusedAddressText);
            refusedAddressLabel_->setTextAlignment(kit::TextAlignment::Center);
            refusedAddressLabel_->setTextColor(Palette::secondaryText());
            refusedAddressLabel_->setNumberOfLines(0);
            refusedAddressLabel_->setBackgroundColor(Qt::transparent);
        }
        return;
    }
    webview_->loadRequest(url_, LoadTimeOutSeconds);
}

void LMWebViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    if (!webview_)
        return;
    // The frame the web view has while the page bar shows. When the bar is hidden the web view is
    // taller by the bar's height; taking that frame as the original would grow it on every return.
    const QRectF frame = webview_->frame();
    webviewOriginalFrame_ = pageBarShown_ ? frame : frame.adjusted(0, 0, 0, -PageBarHeight);

    if (!bridge_) {
        bridge_ = webview_->bridge();
        QPointer<LMWebViewController> self(this);
        bridge_->setDefaultHandler([self](const QVariant &data, kit::WebBridge::Reply reply) {
            if (self)
                self->handlePageMessage(data, reply);
            else if (reply)
                reply(BridgeAcknowledgement);
        });
    }
}

void LMWebViewController::handlePageMessage(const QVariant &data, const kit::WebBridge::Reply &reply)
{
    // Every message is answered at once, before it is acted on.
    if (reply)
        reply(BridgeAcknowledgement);
    // Only texts mean something: null and other kinds (numbers, objects) are ignored.
    if (data.typeId() != QMetaType::QString)
        return;
    const QString text = data.toString();
    if (text == OpenAddressHandler) {
        selectBusinessCityButtonClicked();
        return;
    }
    setTitle(text);
    updateTitle();
}

void LMWebViewController::updateTitle()
{
    if (navigationBarView_)
        navigationBarView_->titleLabel()->setText(title());
    // Pages that name themselves are the transactions summary's: going back restores its name.
    setTitle(SummaryTitle);
}

void LMWebViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void LMWebViewController::rightButtonClicked()
{
    if (!webview_)
        return;
    const QString token = AccountInfo::sharedAccountInfo()->accessToken();
    webview_->loadRequest(ServerAddress::url(QStringLiteral("/Corvella-Miravo/mall/findOrderList"), {{QStringLiteral("tikct"), token}}),
                          DefaultTimeOutSeconds);
}

void LMWebViewController::prePage(kit::Button *)
{
    if (!webview_)
        return;
    webview_->goBack();
    if (navigationBarView_)
        navigationBarView_->titleLabel()->setText(title());
    hideWebViewNavigation();
}

void LMWebViewController::refresh(kit::Button *)
{
    if (webview_)
        webview_->reload();
}

bool LMWebViewController::isPageBarShown() const
{
    return pageBarShown_;
}

void LMWebViewController::setPageBarShown(bool shown)
{
    if (!webview_ || !navView_)
        return;
    pageBarShown_ = shown;
    QPointer<kit::View> bar(navView_);
    QPointer<kit::WebView> web(webview_);
    const QRectF target = shown ? webviewOriginalFrame_ : webviewOriginalFrame_.adjusted(0, 0, 0, PageBarHeight);
    if (shown)
        navView_->setHidden(false);
    kit::View::animate(0.4, [web, target] {
        if (web)
            web->setFrame(target);
    });
    if (!shown)
        navView_->setHidden(true);
}

void LMWebViewController::hideWebViewNavigation()
{
    setPageBarShown(false);
}

void LMWebViewController::showWebViewNavigation()
{
    setPageBarShown(true);
}

bool LMWebViewController::shouldStartLoadWithRequest(kit::WebView *, const QUrl &request, kit::WebViewNavigationType)
{
    // The starting page hides the page bar, every other page shows it; the load always goes ahead.
    if (request.toString(QUrl::FullyEncoded).endsWith(lastPathComponent(url_)))
        hideWebViewNavigation();
    else
        showWebViewNavigation();
    return true;
}

void LMWebViewController::webViewDidStartLoad(kit::WebView *)
{
    if (refreshButton_)
        refreshButton_->setHidden(true);
    if (activityView_) {
        activityView_->setHidden(false);
        activityView_->startAnimating();
    }
}

void LMWebViewController::endLoadLook()
{
    if (refreshButton_)
        refreshButton_->setHidden(false);
    if (activityView_) {
        activityView_->stopAnimating();
        activityView_->setHidden(true);
    }
}

void LMWebViewController::webViewDidFinishLoad(kit::WebView *)
{
    endLoadLook();
    if (navigationBarView_ && titlesWithoutPageBar().contains(navigationBarView_->titleLabel()->text()))
        hideWebViewNavigation();
}

void LMWebViewController::didFailLoadWithError(kit::WebView *, const kit::Error &error)
{
    // The page stays as it was; the refresh button is back so that the user can retry.
    KIT_LOG_INFO("web page failed to load: %1 %2", error.domain, QString::number(error.code));
    endLoadLook();
}

void LMWebViewController::selectBusinessCityButtonClicked()
{
    SelectProvinceViewController::presentOver(this, [this](const County &county) { countySelected(county); });
}

void LMWebViewController::countySelected(const County &county)
{
    if (!bridge_)
        return;
    QString provinceName;
    QString cityName;
    if (const std::optional<City> city = county.city()) {
        cityName = city->name();
        if (const std::optional<Province> province = city->province())
            provinceName = province->name();
    }
    const QVariantMap address{
        {QStringLiteral("addressCode"), county.code()},
        {QStringLiteral("addressName"), QStringLiteral("%1,%2,%3").arg(provinceName, cityName, county.name())},
    };
    bridge_->callHandler(OpenAddressHandler, address);
}
