#pragma once
// The one-button alert of every server refusal: the title, the message and the button "确定",
// no delegate. The texts are shown as given; a refusal is usually shown as
// showAlert(errorInfo, "错误编码：" + errorNo).
#include "platform/ui/AlertView.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

// Shows the alert over the key window and returns it while it is up.
QPointer<kit::AlertView> showAlert(const QString &title, const QString &message);

enum class AddressOutcome {
    Opened,    // the system took the address
    Shown,     // the system could not open it: it is shown to be copied
    Refused,   // not an address to hand to the system (nothing shown)
};

// Opens an address (tel:, sms:, a web address) outside the app. Where the system cannot open it,
// the user sees `shown` (the number or the address) in an alert whose button "复制" copies it, so
// that it can be dialled or opened elsewhere; whenClosed runs once that alert has gone.
AddressOutcome openAddressOrShowIt(const QUrl &url, const QString &shown, std::function<void()> whenClosed = {});
// The same for an address that came from outside (a server's reply): only an http or https
// address is handed to the system; anything else is shown to be copied (with a warning in the log)
// and an empty address is refused (nothing shown).
AddressOutcome openWebAddressOrShowIt(const QString &address, std::function<void()> whenClosed = {});

// Calls the service hotline (callServiceHotline) and shows its number that way where the system
// cannot dial. When no number is configured, an alert says so. Returns whether the call went out.
bool callServiceHotlineOrShowIt();
