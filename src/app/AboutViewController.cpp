/*
 * Builds the about page from fixed frames and drives two flows from its buttons. The upgrade
 * button sends one version check at a time through running_ and puts up a busy tip that the reply
 * or failure handler hides. The check then ends in a latest-version alert, a forced or optional
 * upgrade alert, a refusal alert or a network tip. The hotline button either asks before dialing
 * or goes straight to showing the number. Every alert comes back to clickedButtonAtIndex, which
 * tells them apart by tag; the upgrade alerts rely on urlAtAppStore_ as set by the last reply.
 */
#include "app/AboutViewController.h"
#include "core/ServerAddress.h"

#include "platform/ui/ProgressHUD.h"
#include "ui/Alerts.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QStringList>

namespace {

QString hotlineNumber()
{
    // Surrounding spaces are cut, so a setting of only blanks counts as no number.
    return kit::Config::string(QStringLiteral("service/hotline")).trimmed();
}

// Whether the system can dial the service hotline (a number is configured and tel: can be opened).
bool canCallHotline()
{
    const QString number = hotlineNumber();
    return !number.isEmpty() && kit::UrlOpener::canOpenURL(QUrl(QStringLiteral("tel:") + number));
}

void showNetworkTip(const QString &text)
{
    // Every network tip of this page uses the same image and the same 1.5 display interval; only
    // the text differs.
    Tips::showTipWithImage(kit::Image::imageNamed(QStringLiteral("network.png")), text, 1.5);
}

} // namespace

AboutViewController::AboutViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

// The page's running check is cancelled with the page (ScreenRequest): no callback reaches a
// destroyed page, and the busy tip it put up does not stay over the window.
AboutViewController::~AboutViewController() = default;

QString AboutViewController::clientOsVersion()
{
    const QString model = kit::DeviceInfo::model();
    // Families are tried in this order, so a model naming more than one takes the earliest of the
    // list; a model "iPad Air" on system 8.1 gives "iPad-8.1".
    for (const char *family : {"iPod", "iPad", "iPhone"}) {
        if (model.contains(QLatin1String(family)))
            return QStringLiteral("%1-%2").arg(QLatin1String(family), kit::DeviceInfo::systemVersion());
    }
    return QString(QLatin1String(""));
}

void AboutViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    // Wrapper the size of the root that resizes with it; it is handed together with the root to
    // the navigation bar setup below.
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // Starts at 64, below the 44-point bar; the upgrade button at 80 and the hotline button at 140
    // are both 44 high, leaving 16 points between them inside the 230-point block.
    mainInfoView_ = new kit::View(QRectF(0, 64, w, 230), wrapContentView_);
    currentVersionLabel_ = new kit::Label(QRectF(20, 20, w - 40, 30), mainInfoView_);
    currentVersionLabel_->setTextAlignment(kit::TextAlignment::Center);
    currentVersionLabel_->setFont(kit::systemFont(17));
    currentVersionLabel_->setTextColor(Palette::secondaryText());

    upgradeBtn_ = new kit::Button(QRectF(15, 80, w - 30, 44), mainInfoView_);
    upgradeBtn_->setTitle(QStringLiteral("检查新版本"));
    upgradeBtn_->setTitleColor(Qt::white);
    upgradeBtn_->setBackgroundColor(Palette::accentBlue());
    upgradeBtn_->setCornerRadius(4);
    upgradeBtn_->addTarget(this, &AboutViewController::softwareUpgradeButtonTapped);

    serviceLineBtn_ = new kit::Button(QRectF(15, 140, w - 30, 44), mainInfoView_);
    serviceLineBtn_->setTitle(QStringLiteral("客服热线"));
    serviceLineBtn_->setTitleColor(Palette::accentBlue());
    serviceLineBtn_->setBackgroundColor(Qt::white);
    serviceLineBtn_->setCornerRadius(4);
    serviceLineBtn_->addTarget(this, &AboutViewController::serviceLineButtonClicked);

    // Placed 70 points above the bottom; the flexible top margin keeps that distance from the
    // bottom when the wrapper changes height.
    copyrightLabel_ = new kit::Label(QRectF(10, h - 70, w - 20, 50), wrapContentView_);
    copyrightLabel_->setAutoresizingMask(kit::FlexibleTopMargin);
    copyrightLabel_->setNumberOfLines(0);
    copyrightLabel_->setFont(kit::systemFont(12));
    copyrightLabel_->setTextAlignment(kit::TextAlignment::Center);
    copyrightLabel_->setText(QStringLiteral("Copyright © Corvella 版权所有\n本软件仅供 Corvella 及其代理商员工使用"));

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("关于软件");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);

    // The version text comes from the installed app's short version string, so no request is
    // needed to fill it.
    currentVersionLabel_->setText(QStringLiteral("MiravoiPhone版：V%1").arg(kit::DeviceInfo::shortVersionString()));
    copyrightLabel_->setTextColor(Palette::rgb(140, 140, 145));
}

void AboutViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The tall layout moves the version block down once, not on every appearance.
    if (!movedForTallScreen_ && mainInfoView_ && kit::Window::screenBounds().height() == 568) {
        // The flag is set only when the move happens, so on a screen of any other height the block
        // stays at 64.
        mainInfoView_->setY(mainInfoView_->y() + TallScreenOffset);
        movedForTallScreen_ = true;
    }
}

void AboutViewController::backButtonClicked()
{
    // Without a navigation controller the button does nothing.
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void AboutViewController::softwareUpgradeButtonTapped(kit::Button *)
{
    checkLatestVersion();
}

void AboutViewController::checkLatestVersion()
{
    // A second tap while a check is pending is ignored, so only one busy tip and one answer
    // appear.
    if (running_.isRunning())
        return;
    // Each parameter is its own one-entry map inside the list, kept in this order.
    const QVariantList params{
        QVariantMap{{QStringLiteral("clientOs"), QStringLiteral("iphone")}},
        QVariantMap{{QStringLiteral("clientOsVersion"), clientOsVersion()}},
        QVariantMap{{QStringLiteral("clientVersion"), kit::DeviceInfo::shortVersionString()}},
    };
    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("check_client_version")),
                                                       params, QStringLiteral("GET"));
    request->setRequestPageName(QStringLiteral("检查版本"));
    // The tip stays until versionReplyReceived or versionRequestFailed hides it.
    Tips::showTipWithImage(QImage(), QStringLiteral("检测中..."), TipIntervalUntilHidden);
    // Any error goes to the failure handler; only a reply without an error is read.
    running_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        if (error.isNull())
            versionReplyReceived(reply);
        else
            versionRequestFailed(error);
    });
}

void AboutViewController::versionReplyReceived(const QJsonObject &reply)
{
    // Hidden first so the alert or tip that follows does not appear under the busy tip.
    Tips::hideShowingTip();
    KIT_LOG_VERBOSE("check_client_version reply %1", redact::json(reply));

    const ServerReply read = readServerReply(reply);
    if (read.failed()) {   // no answer of the server, as a lost connection
        // A null error leads to the generic network message, never to the time-out one.
        versionRequestFailed(kit::Error());
        return;
    }
    if (!read.succeeded()) {
        showRefusalAlert(read);
        return;
    }
    const QJsonObject result = dictionaryValueForKey(reply, u"result");
    const int status = intValueForKey(result, u"status");
    // Status 0 means up to date, 2 a required update whose alert has no cancel button, and 1 an
    // optional one; any other status shows nothing.
    if (status == 0) {
        showAlert(QStringLiteral("您使用的版本为最新版本"), QString());
        return;
    }
    // Stored for every nonzero status before the alert is chosen, so clickedButtonAtIndex opens
    // the address of this reply.
    urlAtAppStore_ = stringValueForKey(result, u"fileURL");
    const QString title = stringValueForKey(result, u"lastestVersion");
    const QString content = stringValueForKey(result, u"content");
    kit::AlertView *alert = nullptr;
    if (status == 2) {
        alert = new kit::AlertView(title, content, this, QString(), {QStringLiteral("立即更新")});
        alert->setTag(AboutAlertForcedUpgrade);
    } else if (status == 1) {
        alert = new kit::AlertView(title, content, this, QStringLiteral("取消"), {QStringLiteral("立即更新")});
        alert->setTag(AboutAlertOptionalUpgrade);
    }
    if (alert)
        alert->show();
}

void AboutViewController::versionRequestFailed(const kit::Error &error)
{
    Tips::hideShowingTip();
    // Only an HTTP time-out gets its own text; every other error, including the null one from a
    // reply with no server answer, gets the generic one.
    if (error.is(kit::HttpErrorDomain, kit::HttpTimedOut))
        showNetworkTip(QStringLiteral("网络连接超时,请稍后重试!"));
    else
        showNetworkTip(QStringLiteral("网络连接异常,请稍后重试!"));
}

void AboutViewController::serviceLineButtonClicked()
{
    // Without a number the user is told so; a system that cannot dial shows the number to be copied
    // at once instead of asking first.
    if (!canCallHotline()) {
        callServiceHotlineOrShowIt();
        return;
    }
    // The alert's message is the number itself; its tag routes the tap back to
    // clickedButtonAtIndex.
    auto *alert = new kit::AlertView(QString(), hotlineNumber(), this, QStringLiteral("取消"), {QStringLiteral("呼叫")});
    alert->setTag(AboutAlertHotline);
    alert->show();
}

void AboutViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Alerts are told apart only by tag; an alert with any other tag is ignored.
    switch (alertView->tag()) {
    case AboutAlertForcedUpgrade:
    case AboutAlertOptionalUpgrade:
        // The alert closes in every case, so the page never holds the user, even for a required update.
        // Only a web address from the server is handed to the system.
        if (buttonIndex != alertView->cancelButtonIndex() && (buttonIndex == 0 || buttonIndex == 1))
            openWebAddressOrShowIt(urlAtAppStore_);
        break;
    case AboutAlertHotline:
        // Index 1 is taken as the call button, so the cancel button dials nothing.
        if (buttonIndex == 1)
            callServiceHotlineOrShowIt();
        break;
    default:
        break;
    }
}
