#pragma once
// AppDelegate: the application's delegate and the app-wide service object every screen reaches
// through sharedAppDelegate(). It runs the launch sequence, owns the window and the home
// dashboard, shows and hides the busy tips and the network-error tip, keeps the app-wide flags,
// receives the push callbacks and binds the device for push with the business server.
//
// The flags (kept in AppFlags) and the push ids live in memory only: every launch starts logged out.
// The tips are the UI library's (Tips); the operations here forward to them.
#include "core/AppFlags.h"
#include "platform/Error.h"
#include "platform/Vendor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "ui/Tips.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "app/MainHomeViewController.h"

// The notification the application posts each time it becomes active.
inline const QString UIApplicationDidBecomeActiveNotification = QStringLiteral("UIApplicationDidBecomeActiveNotification");

// User-defaults keys of the first-launch flags.
inline const QString UserDefaultsKeyEverLaunched = QStringLiteral("everLaunched");
inline const QString UserDefaultsKeyFirstLaunch = QStringLiteral("firstLaunch");
inline const QString UserDefaultsKeyFirstDraft = QStringLiteral("firstDraft");
inline const QString UserDefaultsKeyFirstTemplateView = QStringLiteral("firstTemplateView");

class AppDelegate : public QObject,
                    public kit::PushChannelDelegate,
                    public kit::MapGeneralDelegate,
                    public kit::AlertViewDelegate {
    Q_OBJECT
public:
    // (the recognition result or nothing, a message: "" on success, "requestFailed",
    // "NetWork Request Timeout" or "NetWork Request Failed")
    using OCRCompletionBlock = std::function<void(const std::optional<QJsonObject> &result, const QString &message)>;

    // The application's delegate, made on first use. A new sandbox gets a new one.
    static AppDelegate *sharedAppDelegate();
    ~AppDelegate() override;

    // --- application callbacks ---
    // The launch sequence; returns true (the launch succeeded).
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions = {});
    // The location is refreshed 0.1 s later and the badge cleared; then the became-active
    // notification is posted.
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    // Between becoming active and resigning.
    bool isActive() const { return active_; }
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const kit::Error &error);
    void didReceiveRemoteNotification(const QVariantMap &userInfo);
    // Push channel and map service callbacks.
    void onMethod(const QString &method, const QVariantMap &response) override;
    void onGetNetworkState(int error) override;
    void onGetPermissionState(int error) override;

    // --- the window and the home dashboard ---
    kit::Window *window() const;
    MainHomeViewController *mainController() const;

    // --- flags ---
    bool isLogin() const { return AppFlags::shared().isLogin(); }
    void setIsLogin(bool on) { AppFlags::shared().setIsLogin(on); }
    bool isNeedCertification() const { return AppFlags::shared().isNeedCertification(); }
    void setIsNeedCertification(bool on) { AppFlags::shared().setIsNeedCertification(on); }
    bool isNeedBindDevice() const { return AppFlags::shared().isNeedBindDevice(); }
    void setIsNeedBindDevice(bool on) { AppFlags::shared().setIsNeedBindDevice(on); }
    bool isMainviewRefresh() const { return AppFlags::shared().isMainviewRefresh(); }
    void setIsMainviewRefresh(bool on) { AppFlags::shared().setIsMainviewRefresh(on); }

    // --- push ids ---
    QString appId() const { return appId_; }
    void setAppId(const QString &v) { appId_ = v; }
    QString channelId() const { return channelId_; }
    void setChannelId(const QString &v) { channelId_ = v; }
    QString baiduUserId() const { return baiduUserId_; }
    void setBaiduUserId(const QString &v) { baiduUserId_ = v; }
    QString deviceTokenString() const { return deviceTokenString_; }
    void setDeviceTokenString(const QString &v) { deviceTokenString_ = v; }

    // The platform's state that the launch sets (no status bar or badge is drawn on this window).
    int statusBarStyle() const { return statusBarStyle_; }
    int applicationIconBadgeNumber() const { return badgeNumber_; }
    // How the app registered for remote notifications: "settings" (system 8.0 and newer) or
    // "types"; empty before the launch.
    QString remoteNotificationRegistration() const { return registration_; }

    // --- tips (see ui/Tips.h) ---
    kit::ProgressHUD *showTipWithImage(const QImage &image, const QString &text, double interval)
    {
        return Tips::showTipWithImage(image, text, interval);
    }
    kit::ProgressHUD *showTipsText(const QString &text, double interval) { return Tips::showTipsText(text, interval); }
    void hideShowingTip() { Tips::hideShowingTip(); }
    void showNetworkErrorTip() { Tips::showNetworkErrorTip(); }
    // The kept tip, or null.
    kit::ProgressHUD *internal() const { return Tips::keptTip(); }

    // --- session and push binding ---
    // The one logout (StaffSession::logOut): while logged in, isLogin goes NO and the session ends
    // (logout is sent); the merchant list is asked to load afresh and the staff records go with
    // their photos.
    void loginOut();
    // POST enter_mobile_devices with the push ids and the device token, when all three are known.
    void bindDeviceIdWithCurrentMember();

    // --- identity-card recognition upload (no screen calls it) ---
    void getDataformServerOCRIdentificationWithPath(const QString &path, OCRCompletionBlock completionBlock);

    // The text form of a device token the way the system prints it: "<0a1b2c3d 4e5f...>".
    static QString deviceTokenDescription(const QByteArray &deviceToken);
    // The token's text form with "<" and ">" trimmed from both ends and every blank removed.
    static QString deviceTokenStringFromDescription(const QString &description);

private:
    AppDelegate();
    void registerForRemoteNotifications();

    std::unique_ptr<kit::Window> window_;
    QPointer<MainHomeViewController> mainController_;
    QString appId_;
    QString channelId_;
    QString baiduUserId_;
    QString deviceTokenString_;
    int statusBarStyle_ = 0;
    int badgeNumber_ = 0;
    bool active_ = false;
    QString registration_;
};
