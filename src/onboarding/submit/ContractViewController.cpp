/*
 * Shows the service agreement, a page of the configured web site, inside a page built entirely in
 * code. loadView stacks a black root, a grey content view, a top bar whose "返回" pops the page, and
 * a web view that starts loading the agreement address with a timeout. The web view's delegate
 * callbacks pair a busy tip shown when loading starts with hiding it when loading finishes or
 * fails. The destructor also hides that tip if the page goes away mid-load. agreeContract passes
 * this page's two modify properties on to the signature page.
 */
#include "onboarding/submit/ContractViewController.h"

#include "onboarding/sign/CreateMerchantsContractSignViewController.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Log.h"
#include "platform/ui/Fonts.h"
#include "ui/Tips.h"

#include <QVersionNumber>

ContractViewController::ContractViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

ContractViewController::~ContractViewController()
{
    // A busy tip of a load still running would otherwise stay over the window.
    if (webView_ && webView_->isLoading())
        Tips::hideShowingTip();
}

QUrl ContractViewController::agreementUrl()
{
    // The configured site is used when set; otherwise the business server's base address.
    QString site = kit::Config::string(QStringLiteral("web/makerSite"), kit::Config::serverBaseUrl());
    // Every trailing slash is stripped, so a site ending in "//" still joins the path with exactly
    // one slash.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + QStringLiteral("/3g/other/lm_agreement.html"));
}

bool ContractViewController::isNewerSystem(const QString &systemVersion)
{
    // The comparison is numeric, per segment: "8.1" and "10.0" count as newer, "6.1" does not, and
    // "7.0" itself does not, because it is not greater.
    return QVersionNumber::fromString(systemVersion) > QVersionNumber(7, 0);
}

void ContractViewController::loadView()
{
    auto *root = new kit::View(QRectF(0, 0, 320, 480));
    root->setBackgroundColor(Qt::black);
    setView(root);

    contentView_ = new kit::View(QRectF(0, 0, 320, 460), root);
    contentView_->setBackgroundColor(QColor(239, 239, 244));

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), contentView_);
    navigationBarView_->setupWithBarStyle(2);
    if (kit::Label *title = navigationBarView_->titleLabel()) {
        title->setFont(kit::boldSystemFont(14));
        title->setFrame(QRectF(90, 0, 145, 44));
        title->setText(QStringLiteral("Lumio服务协议"));
    }
    navigationBarView_->setLeftButtonStyle(2);
    if (kit::Button *left = navigationBarView_->leftButton()) {
        left->setTitle(QStringLiteral("返回"));
        left->addTarget(this, [this] { navigationBack(); });
    }
    navigationBarView_->setRightButton(nullptr);

    // The web view begins at y 44, directly under the 44-high bar, which shares the same parent.
    webView_ = new kit::WebView(QRectF(0, 44, 320, 460), contentView_);
    webView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    webView_->setBackgroundColor(Qt::transparent);
    webView_->setDelegate(this);
    // The request uses LoadTimeOutSeconds (10) as its timeout.
    webView_->loadRequest(agreementUrl(), LoadTimeOutSeconds);

    // On a newer system the content moves down 20 points, from y 0 to 20, below the status bar.
    // Otherwise its height grows from 460 to 480, filling the root.
    if (isNewerSystem(kit::DeviceInfo::systemVersion()))
        contentView_->setY(contentView_->y() + 20);
    else
        contentView_->setHeight(contentView_->height() + 20);
    // Only the height follows the root's size; the width stays fixed.
    contentView_->setAutoresizingMask(kit::FlexibleHeight);
}

void ContractViewController::navigationBack()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void ContractViewController::agreeContract()
{
    auto *sign = new CreateMerchantsContractSignViewController;
    sign->setIsmodifyMerchants(ismodifyMerchants_);
    sign->setModifySignPictureDidFinished(modifySignPictureDidFinished_);
    navigationController()->pushViewController(sign, true);
}

void ContractViewController::webViewDidStartLoad(kit::WebView *)
{
    // TipIntervalUntilHidden keeps the tip up until the finish or failure callback hides it.
    Tips::showTipWithImage(QImage(), QStringLiteral("加载中……"), TipIntervalUntilHidden);
}

void ContractViewController::webViewDidFinishLoad(kit::WebView *)
{
    Tips::hideShowingTip();
}

void ContractViewController::didFailLoadWithError(kit::WebView *, const kit::Error &error)
{
    // The busy tip is hidden before the network-error tip is shown, so the two tips never overlap.
    KIT_LOG_INFO("agreement page failed to load: %1 %2", error.domain, QString::number(error.code));
    Tips::hideShowingTip();
    Tips::showNetworkErrorTip();
}
