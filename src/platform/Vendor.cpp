/*
 * Holds the state of the analytics, push, map and feedback services in one State that every
 * function here reads and writes through state(). A hook set up during static initialization swaps
 * in a default State on each sandbox reset and increments generation. bindChannel and
 * MapManager::start answer their delegates later through after(); each callback captures the
 * generation it was scheduled in and returns if a reset came in between. Push ids are hashed from
 * the device identifier and the push key.
 */
#include "platform/Vendor.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace kit {
namespace {

struct State {
    // analytics
    bool analyticsStarted = false;
    QString analyticsKey;
    int reportPolicy = 0;
    QString channel;
    QStringList events;
    // push
    bool pushSetUp = false;
    QVariantMap launchOptions;
    PushChannelDelegate *pushDelegate = nullptr;
    QByteArray deviceToken;
    QString appId, userId, channelId;
    QList<QVariantMap> notifications;
    // map
    bool mapStarted = false;
    QString mapKey;
    MapGeneralDelegate *mapDelegate = nullptr;
    // feedback
    QString feedbackKey;
    QStringList feedback;
};

State &state()
{
    // A function-local static is built on its first call, so it exists whenever a static
    // initializer in another file calls into a service.
    static State s;
    return s;
}

// Bumped by every sandbox reset, so that a delayed answer of the old sandbox is dropped.
int generation = 0;

const bool hookInstalled = [] {
    Sandbox::addResetHook([] {
        // Assigning a default State drops the keys, delegates, events, notifications and ids all
        // at once.
        state() = State();
        ++generation;
    });
    return true;
}();

// A decimal id of `digits` digits derived from the device and the key: the same on every run.
QString stableDigits(const QString &salt, int digits)
{
    // The salt, device identifier and push key are joined with newlines and hashed with SHA-256
    // into 32 bytes, so a different push key changes every id.
    const QByteArray h = QCryptographicHash::hash(
        (salt + QLatin1Char('\n') + DeviceInfo::deviceIdentifier() + QLatin1Char('\n') + Vendor::pushApiKey()).toUtf8(),
        QCryptographicHash::Sha256);
    QString out;
    // Each digit is one hash byte modulo 10, cycling through the bytes if more digits are asked
    // for than there are bytes. For example, a first byte of 90 gives 0, which is written as 1,
    // and a next byte of 55 gives 5.
    for (int i = 0; out.size() < digits; ++i) {
        const int d = uchar(h[i % h.size()]) % 10;
        // Only a zero in first place is replaced, so the id keeps exactly the number of digits
        // asked for.
        if (out.isEmpty() && d == 0)
            out += QLatin1Char('1');   // no leading zero
        else
            out += QChar(u'0' + d);
    }
    return out;
}
} // namespace

QString Vendor::analyticsKey() { return Config::string(QStringLiteral("vendor/analyticsKey")); }
QString Vendor::mapKey() { return Config::string(QStringLiteral("vendor/mapKey")); }
QString Vendor::pushApiKey() { return Config::string(QStringLiteral("vendor/pushApiKey")); }
QString Vendor::feedbackKey() { return Config::string(QStringLiteral("vendor/feedbackKey")); }

// ---- Analytics ----

void Analytics::startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId)
{
    (void)hookInstalled;
    State &s = state();
    s.analyticsStarted = true;
    s.analyticsKey = appKey;
    s.reportPolicy = reportPolicy;
    s.channel = channelId;
}

bool Analytics::isStarted() { return state().analyticsStarted; }
QString Analytics::appKey() { return state().analyticsKey; }
int Analytics::reportPolicy() { return state().reportPolicy; }
QString Analytics::channelId() { return state().channel; }

void Analytics::event(const QString &eventId)
{
    // The event goes into the in-memory list first, so events() has it even when the log file
    // cannot be opened; that failure is not reported.
    state().events.append(eventId);
    QFile f(eventLogPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QString id = eventId;
        id.replace(QLatin1Char('\n'), QLatin1Char(' '));   // one event, one line
        f.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char('\t') + id
                 + QLatin1Char('\n')).toUtf8());
    }
}

QStringList Analytics::events() { return state().events; }

QString Analytics::eventLogPath() { return QDir(Paths::library()).filePath(QStringLiteral("analytics-events.log")); }

// ---- PushChannel ----

void PushChannel::setupWithOptions(const QVariantMap &launchOptions, PushChannelDelegate *delegate)
{
    (void)hookInstalled;
    State &s = state();
    s.pushSetUp = true;
    s.launchOptions = launchOptions;
    s.pushDelegate = delegate;
}

void PushChannel::setDelegate(PushChannelDelegate *delegate) { state().pushDelegate = delegate; }
bool PushChannel::isSetUp() { return state().pushSetUp; }
QVariantMap PushChannel::launchOptions() { return state().launchOptions; }

void PushChannel::registerDeviceToken(const QByteArray &deviceToken) { state().deviceToken = deviceToken; }
QByteArray PushChannel::deviceToken() { return state().deviceToken; }

void PushChannel::bindChannel()
{
    // The generation is captured so that a sandbox reset during the 0.2 s delay drops the answer.
    const int gen = generation;
    after(0.2, [gen] {
        if (gen != generation)
            return;
        State &s = state();
        QVariantMap response;
        response.insert(PushRequestIdKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The token is checked when the answer is built, not when bindChannel is called, so a
        // token registered during the delay still binds.
        if (s.deviceToken.isEmpty()) {
            response.insert(PushErrorCodeKey, 30607);   // the channel cannot bind without a token
        } else {
            s.appId = stableDigits(QStringLiteral("app"), 7);
            s.userId = stableDigits(QStringLiteral("user"), 18);
            s.channelId = stableDigits(QStringLiteral("channel"), 19);
            response.insert(PushAppIdKey, s.appId);
            response.insert(PushUserIdKey, s.userId);
            response.insert(PushChannelIdKey, s.channelId);
            response.insert(PushErrorCodeKey, 0);
        }
        // The delegate is read at answer time: a delegate set after the call receives the answer,
        // and a null delegate means it is dropped.
        if (s.pushDelegate)
            s.pushDelegate->onMethod(PushMethodBind, response);
    });
}

QString PushChannel::appId() { return state().appId; }
QString PushChannel::userId() { return state().userId; }
QString PushChannel::channelId() { return state().channelId; }

void PushChannel::handleNotification(const QVariantMap &userInfo) { state().notifications.append(userInfo); }
QList<QVariantMap> PushChannel::handledNotifications() { return state().notifications; }

// ---- MapManager ----

bool MapManager::start(const QString &key, MapGeneralDelegate *delegate)
{
    (void)hookInstalled;
    State &s = state();
    s.mapKey = key;
    s.mapDelegate = delegate;
    s.mapStarted = !key.isEmpty();
    const int gen = generation;
    // An empty key still stores the delegate and is answered, with network state 0 and permission
    // state 1.
    const int permission = key.isEmpty() ? 1 : 0;
    after(0, [gen, permission] {
        if (gen != generation)
            return;
        // The delegate is checked again after the network callback, because that callback may
        // replace or clear it; in that case the permission state is not sent.
        if (MapGeneralDelegate *d = state().mapDelegate) {
            d->onGetNetworkState(0);
            if (state().mapDelegate == d)
                d->onGetPermissionState(permission);
        }
    });
    return s.mapStarted;
}

bool MapManager::isStarted() { return state().mapStarted; }
QString MapManager::key() { return state().mapKey; }

// ---- Feedback ----

void Feedback::setAppkey(const QString &key)
{
    (void)hookInstalled;
    state().feedbackKey = key;
}

QString Feedback::appKey() { return state().feedbackKey; }
void Feedback::submit(const QString &text) { state().feedback.append(text); }
QStringList Feedback::submittedTexts() { return state().feedback; }

} // namespace kit
