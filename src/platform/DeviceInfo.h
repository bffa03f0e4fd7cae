#pragma once
// Facts about the device and the app, as the User-Agent, the push binding and the layouts need
// them.
#include <QString>

namespace kit {

class DeviceInfo {
public:
    // The device model name (the machine's product name, e.g. "ThinkPad X1 Carbon"; falls back to
    // the CPU architecture when the machine does not name itself). Setting "device/model" overrides.
    static QString model();
    // The operating system's name (e.g. "debian") and version (e.g. "12").
    static QString systemName();
    static QString systemVersion();
    // The current locale identifier, language and territory joined by an underscore ("zh_CN").
    static QString localeIdentifier();
    // A stable identifier of this device for this app: 40 lower-case hexadecimal characters,
    // the SHA-1 of the machine's unique id and the application name. The same on every run.
    // Where the machine has no unique id, a random one is made once and kept in the Library.
    static QString deviceIdentifier();
    // The name of the SIM card's carrier; empty where there is none (setting "device/carrier").
    static QString carrierName();
    // The app's short version string (the build's version, e.g. "1.0.0").
    static QString shortVersionString();
    // The screen height of the layout in points: 568 (default) or 480 (setting "screen/height";
    // any other value gives 568).
    static int screenHeight();
    static bool isTallScreen() { return screenHeight() >= 568; }
};

} // namespace kit
