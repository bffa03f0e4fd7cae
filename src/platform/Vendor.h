#pragma once
// Local stand-ins for the vendor services (usage analytics, push channel, map service, user
// feedback). They keep what they are given, answer the way the real services answer, and send
// nothing off the machine. Their keys come from the settings:
//   vendor/analyticsKey, vendor/mapKey, vendor/pushApiKey, vendor/feedbackKey.
// State lives per sandbox. Call them from the main thread.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kit {

class Vendor {
public:
    static QString analyticsKey();
    static QString mapKey();
    static QString pushApiKey();
    static QString feedbackKey();
};

// Usage analytics: a started session and its events, in order.
class Analytics {
public:
    static void startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId);
    static bool isStarted();
    static QString appKey();
    static int reportPolicy();
    static QString channelId();

    // Records an event (also before start: the real service queues them too). Each event is
    // also appended as one line to Library/analytics-events.log.
    static void event(const QString &eventId);
    static QStringList events();
    static QString eventLogPath();
};

// Push channel. Keys of the bind response.
inline const QString PushMethodBind = QStringLiteral("bind");
inline const QString PushAppIdKey = QStringLiteral("app_id");
inline const QString PushUserIdKey = QStringLiteral("user_id");
inline const QString PushChannelIdKey = QStringLiteral("channel_id");
inline const QString PushErrorCodeKey = QStringLiteral("error_code");
inline const QString PushRequestIdKey = QStringLiteral("request_id");

class PushChannelDelegate {
public:
    virtual ~PushChannelDelegate() = default;
    // The result of a channel request: method "bind" with the response keys above.
    virtual void onMethod(const QString &method, const QVariantMap &response) { (void)method; (void)response; }
};

class PushChannel {
public:
    // Sets the service up with the app's launch options. The delegate is not owned; it must
    // outlive the service or be replaced (setDelegate(nullptr)) before it goes away.
    static void setupWithOptions(const QVariantMap &launchOptions, PushChannelDelegate *delegate);
    static void setDelegate(PushChannelDelegate *delegate);
    static bool isSetUp();
    static QVariantMap launchOptions();

    static void registerDeviceToken(const QByteArray &deviceToken);
    static QByteArray deviceToken();

    // Binds this device: a short while later (0.2 s, scaled) the delegate receives onMethod
    // ("bind", {app_id, user_id, channel_id, error_code 0, request_id}). The ids are made on this
    // machine and are the same on every run. Without a device token the bind answers
    // error_code 30607 and no ids.
    static void bindChannel();
    static QString appId();
    static QString userId();
    static QString channelId();

    // A received remote notification handed to the service; kept in order.
    static void handleNotification(const QVariantMap &userInfo);
    static QList<QVariantMap> handledNotifications();
};

// Map service: starting it reports network and permission state to the general delegate.
class MapGeneralDelegate {
public:
    virtual ~MapGeneralDelegate() = default;
    virtual void onGetNetworkState(int error) { (void)error; }
    virtual void onGetPermissionState(int error) { (void)error; }
};

class MapManager {
public:
    // Starts the service with key; both callbacks follow on the main loop with 0 (success),
    // or with a non-zero value when the key is empty (permission state 1). Returns false for an
    // empty key. The delegate is not owned.
    static bool start(const QString &key, MapGeneralDelegate *delegate);
    static bool isStarted();
    static QString key();
};

// User feedback: the texts submitted, kept locally in order.
class Feedback {
public:
    static void setAppkey(const QString &key);
    static QString appKey();
    static void submit(const QString &text);
    static QStringList submittedTexts();
};

} // namespace kit
