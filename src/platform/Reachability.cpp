/*
 * Answers the two reachability probes from three sources in order: a process-wide forced flag, the
 * "network/forceOffline" setting, then the system's QNetworkInformation backend. The backend is
 * loaded on the first call that finds an application object. A sandbox reset hook clears the
 * forced flag, so each new sandbox starts with only the setting and the system deciding. Both
 * probes share the offline check and the backend loader; they differ in how they read the
 * transport medium.
 */
#include "platform/Reachability.h"
#include "platform/Config.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkInformation>
#include <atomic>

namespace kit {
namespace {
// Set by setForceOffline; atomic so that it may be read and written from different threads without
// the mutex.
std::atomic<bool> forced{false};

const bool hookInstalled = [] {
    Sandbox::addResetHook([] { forced.store(false); });
    return true;
}();

QMutex loadMutex;
bool loadTried = false;

// Loads the best backend once (the platform's default, else any that loads).
QNetworkInformation *information()
{
    (void)hookInstalled;
    // Backends need an application object; without one nothing is loaded and loadTried stays
    // false, so a call made once the application exists still tries.
    if (!QCoreApplication::instance())
        return nullptr;
    QMutexLocker lock(&loadMutex);
    if (!loadTried) {
        // Set before the attempt, so a failed load is not retried: later calls go straight to
        // instance(), which then stays null.
        loadTried = true;
        // When the default fails, the available backends are tried in their listed order and the
        // first that loads is kept.
        if (!QNetworkInformation::loadDefaultBackend()) {
            for (const QString &name : QNetworkInformation::availableBackends())
                if (QNetworkInformation::loadBackendByName(name))
                    break;
        }
    }
    return QNetworkInformation::instance();
}

bool offline()
{
    if (forced.load())
        return true;
    // A string setting counts only as 1, true or yes after trimming and lower-casing, so "on"
    // reads as online; other types go by toBool, and an absent setting is false.
    const QVariant v = Config::value(QStringLiteral("network/forceOffline"));
    if (v.metaType() == QMetaType::fromType<QString>()) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes");
    }
    return v.toBool();
}

bool isLocalMedium(QNetworkInformation::TransportMedium m)
{
    return m == QNetworkInformation::TransportMedium::WiFi
        || m == QNetworkInformation::TransportMedium::Ethernet;
}
} // namespace

NetworkStatus Reachability::internetStatus()
{
    if (offline())
        return NetworkStatus::NotReachable;
    QNetworkInformation *info = information();
    if (!info)
        return NetworkStatus::ReachableViaWiFi;
    using R = QNetworkInformation::Reachability;
    const R r = info->reachability();
    if (r == R::Disconnected)
        return NetworkStatus::NotReachable;
    // Local counts as cut off only when the backend supports the Reachability feature; otherwise
    // it falls through and counts as reachable.
    if (r == R::Local && info->supports(QNetworkInformation::Feature::Reachability))
        return NetworkStatus::NotReachable;   // a local network without a way out
    if (info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
        return NetworkStatus::ReachableViaWWAN;
    return NetworkStatus::ReachableViaWiFi;   // online, site-only, or the system cannot tell
}

NetworkStatus Reachability::localWiFiStatus()
{
    if (offline())
        return NetworkStatus::NotReachable;
    QNetworkInformation *info = information();
    if (!info)
        return NetworkStatus::ReachableViaWiFi;
    using R = QNetworkInformation::Reachability;
    if (info->reachability() == R::Disconnected)
        return NetworkStatus::NotReachable;
    const auto medium = info->transportMedium();
    // An unknown medium counts as local, so a backend that cannot tell never blocks local use; a
    // Cellular medium gives NotReachable even when the internet is reachable.
    if (medium == QNetworkInformation::TransportMedium::Unknown || isLocalMedium(medium))
        return NetworkStatus::ReachableViaWiFi;
    return NetworkStatus::NotReachable;   // cellular or Bluetooth only
}

void Reachability::setForceOffline(bool offline) { forced.store(offline); }

// Reports the setting too, not only the flag that setForceOffline sets.
bool Reachability::isForcedOffline() { return offline(); }

QString Reachability::backendName()
{
    QNetworkInformation *info = information();
    return info ? info->backendName() : QString();
}

} // namespace kit
