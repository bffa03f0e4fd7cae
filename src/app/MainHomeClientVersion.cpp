// The home dashboard's client-version check and the forced upgrade.
#include "app/AppDelegate.h"
#include "core/ServerAddress.h"
#include "app/MainHomeViewController.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/ServerReply.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "ui/Alerts.h"

#include <QCoreApplication>

namespace {
// The button title, looked up in the app's localised texts with itself as the key.
QString updateNowTitle() { return QCoreApplication::translate("Localizable", "立即更新"); }
} // namespace

// The device words are checked in the order listed, and the first one found in the model name
// becomes the prefix. For example, a model containing "iPad" on system version 9.3 gives
// "iPad-9.3". Any other model gets an empty result.
QString MainHomeViewController::clientOsVersion()
{
    const QString model = kit::DeviceInfo::model();
    for (const QString &word : {QStringLiteral("iPod"), QStringLiteral("iPad"), QStringLiteral("iPhone")})
        if (model.contains(word))
            return QStringLiteral("%1-%2").arg(word, kit::DeviceInfo::systemVersion());
    return QString(QLatin1String(""));
}

LMRequest::Ptr MainHomeViewController::checkClientVersionWithResultBlock(ClientVersionResultBlock resultBlock)
{
    const QVariantMap params{
        {QStringLiteral("clientOs"), QStringLiteral("iphone")},
        {QStringLiteral("clientOsVersion"), clientOsVersion()},
        {QStringLiteral("clientVersion"), kit::DeviceInfo::shortVersionString()},
    };
    KIT_LOG_VERBOSE("check_client_version params: %1", QVariant(params));
    // The check is a POST to the server's check_client_version action, carrying a fixed client OS
    // name, the OS text above and the app's short version string.
    LMRequest::Ptr req = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("check_client_version")), params, QStringLiteral("POST"));
    req->setRequestPageName(QStringLiteral("检查客户端版本"));
    // The check is the home's running request: a new one replaces it, and it ends with the home.
    running_.startWithReplyBlock(req, std::move(resultBlock));
    return req;
}

// This is the form of the check used when the dashboard loads. Its reply goes straight to
// parseReceivedClientVersionInfo.
void MainHomeViewController::sendCheckClientVersion()
{
    checkClientVersionWithResultBlock([this](const QJsonObject &reply, const kit::Error &error) {
        // A failed check ends without a message.
        if (error.isNull())
            parseReceivedClientVersionInfo(reply);
    });
}

void MainHomeViewController::parseReceivedClientVersionInfo(const QJsonObject &reply)
{
    KIT_LOG_VERBOSE("dict %1", redact::json(reply));
    // A reply that the server marks as failed is ignored in full, including its fileURL.
    if (!readServerReply(reply).succeeded())
        return;
    const QJsonObject result = dictionaryValueForKey(reply, u"result");
    const int status = intValueForKey(result, u"status");
    const QString lastestVersion = stringValueForKey(result, u"lastestVersion");
    const QString content = stringValueForKey(result, u"content");
    // Passing a null default lets a reply without fileURL be told apart, and in that case the
    // address kept from an earlier reply stays as it was.
    const QString fileURL = stringValueForKey(result, u"fileURL", QString());
    if (!fileURL.isNull())
        urlString_ = fileURL;

    // Status 2 is a forced upgrade and status 1 an optional one. Any other status shows nothing
    // and saves nothing.
    if (status == 2) {
        // Only the forced case is written to user defaults. That lets forcedToUpgradeVersion raise
        // the alert again each time the app becomes active, and on later launches too.
        saveLocalVersionsInfowithStatus(2, lastestVersion, content);
        showUpgradeAlert(MainHomeAlertForcedUpgrade, lastestVersion, content);
    } else if (status == 1) {
        showUpgradeAlert(MainHomeAlertOptionalUpgrade, lastestVersion, content);
    }
}

void MainHomeViewController::saveLocalVersionsInfowithStatus(int status, const QString &versions, const QString &content)
{
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    // Each of the three keys is removed and then written again, and synchronize writes the
    // defaults out before the alert is shown.
    defaults.removeObjectForKey(UserDefaultsKeyUpgradeStatus);
    defaults.setInteger(status, UserDefaultsKeyUpgradeStatus);
    defaults.removeObjectForKey(UserDefaultsKeyUpgradeVersions);
    defaults.setObject(versions, UserDefaultsKeyUpgradeVersions);
    defaults.removeObjectForKey(UserDefaultsKeyUpgradeContent);
    defaults.setObject(content, UserDefaultsKeyUpgradeContent);
    defaults.synchronize();
}

void MainHomeViewController::forcedToUpgradeVersion()
{
    // One forced alert at a time: becoming active again while it is up adds none.
    if (kit::AlertView *shown = kit::AlertView::visibleAlert(); shown && shown->tag() == MainHomeAlertForcedUpgrade)
        return;
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    const QString versions = defaults.stringForKey(UserDefaultsKeyUpgradeVersions);
    // The stored forced alert comes back while the stored status is 2 and the running version
    // differs from the stored latest version. For example, with 2.1 stored and 2.0 running the
    // alert is shown again; once the app itself reports 2.1, it no longer appears.
    if (defaults.integerForKey(UserDefaultsKeyUpgradeStatus) == 2 && kit::DeviceInfo::shortVersionString() != versions)
        showUpgradeAlert(MainHomeAlertForcedUpgrade, versions, defaults.stringForKey(UserDefaultsKeyUpgradeContent));
}

void MainHomeViewController::showUpgradeAlert(int tag, const QString &title, const QString &message)
{
    // Only the optional alert is given a cancel title. The forced one gets none, which leaves the
    // update button as its choice.
    const QString cancel = tag == MainHomeAlertOptionalUpgrade ? QStringLiteral("取消") : QString();
    auto *alert = new kit::AlertView(title, message, this, cancel, {updateNowTitle()});
    alert->setTag(tag);
    alert->show();
}

bool MainHomeViewController::openUpgradeAddress(std::function<void()> whenShownAlertClosed)
{
    // Only a web address from the server is handed to the system.
    return openWebAddressOrShowIt(urlString_, std::move(whenShownAlertClosed)) != AddressOutcome::Shown;
}
