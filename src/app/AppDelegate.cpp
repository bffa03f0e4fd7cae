#include "app/AppDelegate.h"
#include "app/AppShell.h"
#include "app/MainHomeViewController.h"
#include "app/OCRModelInfo.h"
#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/LocationManager.h"
#include "core/LogLineFormatter.h"
#include "core/LogRedaction.h"
#include "core/ServerAddress.h"
#include "core/ServerReply.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Http.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "ui/NavigationBarCategories.h"
#include "staff/account/StaffSession.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

AppDelegate *instance = nullptr;

void registerResetHook()
{
    static const bool once = [] {
        kit::Sandbox::addResetHook([] {
            delete instance;   // clears `instance`
        });
        return true;
    }();
    (void)once;
}

// The system version read as a number ("8.1" -> 8.1, "12" -> 12).
double systemVersionNumber()
{
    return kit::DeviceInfo::systemVersion().section(QLatin1Char('.'), 0, 1).toDouble();
}

} // namespace

AppDelegate *AppDelegate::sharedAppDelegate()
{
    registerResetHook();
    if (!instance)
        instance = new AppDelegate;
    return instance;
}

// A new delegate is a new run of the app: it starts logged out, with every flag off.
AppDelegate::AppDelegate()
{
    AppFlags::shared() = AppFlags();
}

AppDelegate::~AppDelegate()
{
    if (instance == this)
        instance = nullptr;
    kit::PushChannel::setDelegate(nullptr);
    // The window owns the navigation stack and with it the home dashboard.
    window_.reset();
}

kit::Window *AppDelegate::window() const { return window_.get(); }

MainHomeViewController *AppDelegate::mainController() const { return mainController_; }

// --- launch ---

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    // Log set-up, before anything of the launch can log: every sink, the one the settings name and
    // any added later, writes its lines through the app's line formatter, which masks personal
    // data (mobiles also inside record keys and paths, names, card and identity numbers, tokens,
    // device ids) whatever a call site let through.
    kit::Log::setFormatter(std::make_shared<LogLineFormatter>());
    // Screens reach the login, the home stack and the screens above their library through the
    // app's shell from here on.
    Shell::install(std::make_unique<AppShell>());
    // 1-2. Vendor services: analytics, then the map service with this object as its delegate.
    kit::Analytics::startWithAppkey(kit::Vendor::analyticsKey(), 0, QStringLiteral("web"));
    kit::MapManager::start(kit::Vendor::mapKey(), this);
    // 3. Light status bar content.
    statusBarStyle_ = 1;
    // 4. The push channel with the launch options.
    kit::PushChannel::setupWithOptions(launchOptions, this);
    // 5. No badge.
    badgeNumber_ = 0;
    // 6. Remote notifications: badge, sound and alert.
    registerForRemoteNotifications();
    // 7. The window. Every system navigation bar takes the app's bar look from here on.
    if (!UINavigationBarCustomImage::isInstalled())
        UINavigationBarCustomImage::install();
    window_ = std::make_unique<kit::Window>();
    // 8. Log set-up: done first, above. The logger reads its settings ("log/level", "log/file") by
    //    itself at its first line; without them no sink is installed and lines go nowhere.
    // 9. The User-Agent of every request.
    kit::HttpClient::setUserAgent(QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
                                      .arg(QStringLiteral("Miravo"), kit::DeviceInfo::shortVersionString(),
                                           kit::DeviceInfo::model(), kit::DeviceInfo::systemName(),
                                           kit::DeviceInfo::systemVersion(), kit::DeviceInfo::localeIdentifier(),
                                           kit::DeviceInfo::deviceIdentifier()));
    // 10. First launch ever: the first-use flags.
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(UserDefaultsKeyEverLaunched)) {
        defaults.setBool(true, UserDefaultsKeyEverLaunched);
        defaults.setBool(true, UserDefaultsKeyFirstLaunch);
        defaults.setBool(true, UserDefaultsKeyFirstDraft);
        defaults.setBool(true, UserDefaultsKeyFirstTemplateView);
    }
    // 11. The home dashboard as the root of the one navigation stack, whose bar is hidden.
    auto *home = new MainHomeViewController;
    mainController_ = home;
    auto *navigation = new kit::NavigationController(home);
    navigation->setNavigationBarHidden(true);
    window_->setRootViewController(navigation);
    window_->setBackgroundColor(Qt::white);
    window_->makeKeyAndVisible();
    // 12. A forced upgrade is only remembered within one run.
    defaults.removeObjectForKey(UserDefaultsKeyUpgradeStatus);
    defaults.removeObjectForKey(UserDefaultsKeyUpgradeVersions);
    defaults.removeObjectForKey(UserDefaultsKeyUpgradeContent);
    defaults.synchronize();
    return true;
}

void AppDelegate::applicationDidBecomeActive()
{
    active_ = true;
    kit::after(0.1, [] { LocationManager::sharedLocationManager()->updateLocation(); }, this);
    badgeNumber_ = 0;
    kit::NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification, this);
}

void AppDelegate::applicationWillResignActive()
{
    active_ = false;
}

// --- remote notifications ---

void AppDelegate::registerForRemoteNotifications()
{
    // Systems from 8.0 register through notification settings, older ones by types.
    registration_ = systemVersionNumber() >= 8.0 ? QStringLiteral("settings") : QStringLiteral("types");
    // This machine's push service answers on the next loop turn: with a token made from the
    // device identifier, or, where push is switched off (setting "push/remoteNotifications"),
    // with a failure.
    kit::after(0, [this] {
        if (!kit::Config::value(QStringLiteral("push/remoteNotifications"), true).toBool()) {
            didFailToRegisterForRemoteNotificationsWithError(
                kit::Error(QStringLiteral("PushErrorDomain"), 3010, QStringLiteral("remote notifications are not available")));
            return;
        }
        const QByteArray token = QCryptographicHash::hash(kit::DeviceInfo::deviceIdentifier().toUtf8(), QCryptographicHash::Sha256);
        didRegisterForRemoteNotificationsWithDeviceToken(token);
    }, this);
}

QString AppDelegate::deviceTokenDescription(const QByteArray &deviceToken)
{
    QString text = QStringLiteral("<");
    const QByteArray hex = deviceToken.toHex();
    for (int i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(hex.mid(i, 8));
    }
    return text + QLatin1Char('>');
}

QString AppDelegate::deviceTokenStringFromDescription(const QString &description)
{
    int start = 0;
    int end = int(description.size());
    const auto isBracket = [](QChar c) { return c == QLatin1Char('<') || c == QLatin1Char('>'); };
    while (start < end && isBracket(description.at(start)))
        ++start;
    while (end > start && isBracket(description.at(end - 1)))
        --end;
    QString text = description.mid(start, end - start);
    text.remove(QLatin1Char(' '));
    return text;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken)
{
    deviceTokenString_ = deviceTokenStringFromDescription(deviceTokenDescription(deviceToken));
    // The token addresses pushes to this device: its start is enough to tell tokens apart in a log.
    KIT_LOG_INFO("deviceToken: %1...", deviceTokenString_.left(8));
    kit::PushChannel::registerDeviceToken(deviceToken);
    kit::PushChannel::bindChannel();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const kit::Error &error)
{
    KIT_LOG_ERROR("Failed to get token, error: %1", error.description());
}

void AppDelegate::onMethod(const QString &method, const QVariantMap &response)
{
    if (method != kit::PushMethodBind)
        return;
    if (intValueForKey(response, kit::PushErrorCodeKey) != 0)
        return;
    appId_ = stringValueForKey(response, kit::PushAppIdKey);
    channelId_ = stringValueForKey(response, kit::PushChannelIdKey);
    baiduUserId_ = stringValueForKey(response, kit::PushUserIdKey);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &userInfo)
{
    const QString alert = stringValueForKey(dictionaryValueForKey(userInfo, QStringLiteral("aps")), QStringLiteral("alert"));
    if (active_ && window_) {
        auto *view = new kit::AlertView(QStringLiteral("Miravo推送通知"), alert, this, QStringLiteral("确定"));
        view->show();
    }
    badgeNumber_ = 0;
    kit::PushChannel::handleNotification(userInfo);
}

void AppDelegate::onGetNetworkState(int error)
{
    if (error == 0)
        KIT_LOG_INFO("联网成功");
    else
        KIT_LOG_INFO("onGetNetworkState %1", error);
}

void AppDelegate::onGetPermissionState(int error)
{
    if (error == 0)
        KIT_LOG_INFO("授权成功");
    else
        KIT_LOG_INFO("onGetPermissionState %1", error);
}

// --- session and push binding ---

void AppDelegate::loginOut()
{
    KIT_LOG_INFO("begin");
    StaffSession::logOut();
    KIT_LOG_INFO("end");
}

void AppDelegate::bindDeviceIdWithCurrentMember()
{
    if (baiduUserId_.isEmpty() || channelId_.isEmpty() || deviceTokenString_.isEmpty()) {
        KIT_LOG_ERROR("获取deviceToken失败,不能进行绑定");
        return;
    }
    const QVariantMap params{
        {QStringLiteral("registerId"), baiduUserId_},
        {QStringLiteral("channelId"), channelId_},
        {QStringLiteral("deviceId"), deviceTokenString_},
        {QStringLiteral("manufacturer"), QStringLiteral("Apple")},
        {QStringLiteral("model"), kit::DeviceInfo::model()},
        {QStringLiteral("os"), QStringLiteral("ios")},
        {QStringLiteral("osVersion"), kit::DeviceInfo::systemVersion()},
        {QStringLiteral("appType"), QStringLiteral("3")},
        {QStringLiteral("appVersion"), kit::DeviceInfo::shortVersionString()},
        {QStringLiteral("operator"), kit::DeviceInfo::carrierName()},
        {QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()},
    };
    LMRequest::Ptr req = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("enter_mobile_devices")), params, QStringLiteral("POST"));
    req->setRequestPageName(QStringLiteral("消息推送--设备绑定"));
    LMRequest *r = req.get();
    req->setCompletionBlock([r] {
        if (readServerReply(r->responseObject()).succeeded())
            KIT_LOG_INFO("消息推送,设备绑定成功");
        else
            KIT_LOG_ERROR("消息推送,设备绑定失败");
    });
    // A failed binding is not reported and not retried.
    req->startAsynchronous();
}

// --- identity-card recognition ---

void AppDelegate::getDataformServerOCRIdentificationWithPath(const QString &path, OCRCompletionBlock completionBlock)
{
    auto block = std::make_shared<OCRCompletionBlock>(std::move(completionBlock));
    auto answer = [block](const std::optional<QJsonObject> &result, const QString &message) {
        if (*block)
            (*block)(result, message);
    };
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        OCRModelInfo::sharedOCRDataInfo().setClearData();
        answer(std::nullopt, QStringLiteral("requestFailed"));
        return;
    }
    LMRequest::Ptr req = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("identification")), QVariant(), QStringLiteral("POST"));
    req->setRequestPageName(QStringLiteral("身份证识别"));
    req->setUploadFile(path);
    LMRequest *r = req.get();
    req->setCompletionBlock([r, answer] {
        const QJsonObject reply = r->responseObject();
        KIT_LOG_VERBOSE("identification: %1", redact::json(reply));
        const ServerReply read = readServerReply(reply);
        if (read.failed()) {   // no answer of the server: a failure like a lost connection
            OCRModelInfo::sharedOCRDataInfo().setClearData();
            answer(std::nullopt, QStringLiteral("NetWork Request Failed"));
            return;
        }
        if (!read.succeeded())
            return;
        // A reply without a result dictionary fills nothing and hands back no result.
        const QJsonValue value = reply.value(QStringLiteral("result"));
        if (!value.isObject()) {
            answer(std::nullopt, QStringLiteral(""));
            return;
        }
        const QJsonObject result = value.toObject();
        OCRModelInfo::sharedOCRDataInfo().parseInfoWithInfoDictionary(result);
        answer(result, QStringLiteral(""));
    });
    req->setFailedBlock([r, answer] {
        OCRModelInfo::sharedOCRDataInfo().setClearData();
        if (r->error().is(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout))
            answer(std::nullopt, QStringLiteral("NetWork Request Timeout"));
        else
            answer(std::nullopt, QStringLiteral("NetWork Request Failed"));
    });
    req->startAsynchronous();
}
