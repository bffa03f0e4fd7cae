#pragma once
// Generic-password items of the system keychain (the Secret Service on Linux, through
// QtKeychain), one item per service and account.
//
// The calls are synchronous: each runs its keychain job in a local event loop (no dialog) and
// gives up after a time-out. When no keychain is reachable (no D-Bus session, no Secret Service,
// a locked keyring nobody unlocks) the call fails with an error instead of blocking the app.
// Passwords are never stored anywhere else, and never logged.
// Call from the main thread.
#include "platform/Error.h"

#include <QString>
#include <optional>

namespace kit {

inline const QString KeychainErrorDomain = QStringLiteral("kit.KeychainErrorDomain");
enum KeychainErrorCode {
    KeychainItemNotFound = 1,     // no item for this service and account
    KeychainUnavailable = 2,      // no keychain (no session bus, no Secret Service, access denied)
    KeychainTimedOut = 3,         // the keychain did not answer in time
    KeychainFailure = 4,          // any other failure (details in the description)
    KeychainBadArguments = 5,     // empty service or account
};

class Keychain {
public:
    // The stored password, or nullopt with the error (KeychainItemNotFound when there is none).
    static std::optional<QString> passwordForService(const QString &service, const QString &account,
                                                     Error *error = nullptr);
    // Stores password, replacing an existing item of the same service and account.
    static bool setPassword(const QString &password, const QString &service, const QString &account,
                            Error *error = nullptr);
    // Removes the item; removing an item that does not exist succeeds.
    static bool deletePassword(const QString &service, const QString &account, Error *error = nullptr);

    // Longest wait for one keychain call, in seconds (default 5; not subject to the time scale,
    // and the setting "keychain/timeout" overrides the default).
    static void setTimeout(double seconds);
    static double timeout();
};

} // namespace kit
