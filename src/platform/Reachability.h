#pragma once
// Network reachability as the system reports it (QNetworkInformation, the best backend that
// loads). Where no backend loads, or it cannot tell, the network counts as reachable: the
// request itself will then report a failure.
//
// The setting "network/forceOffline" (kit::Config) or setForceOffline makes both probes answer
// "not reachable", so the app's offline paths can be exercised.
#include <QString>

namespace kit {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability {
public:
    // The internet probe: ReachableViaWiFi for a local network (Wi-Fi, Ethernet), ReachableViaWWAN
    // for a cellular one, NotReachable when offline.
    static NetworkStatus internetStatus();
    // The local Wi-Fi probe: ReachableViaWiFi when a local network (Wi-Fi or Ethernet) is up.
    static NetworkStatus localWiFiStatus();

    static bool isInternetReachable() { return internetStatus() != NetworkStatus::NotReachable; }
    static bool isLocalWiFiReachable() { return localWiFiStatus() != NetworkStatus::NotReachable; }

    // Forces both probes offline (tests); false returns to the setting and the system's answer.
    static void setForceOffline(bool offline);
    static bool isForcedOffline();

    // The name of the loaded backend, empty when none loaded.
    static QString backendName();
};

} // namespace kit
