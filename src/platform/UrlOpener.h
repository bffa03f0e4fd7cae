#pragma once
// Opening tel:, sms:, weixin: and web addresses outside the app.
//
// Every opened address is recorded (tests read them). The address is handed to the desktop
// (QDesktopServices) unless the setting "urlOpener/recordOnly" is true, which is its default
// when the app runs offscreen (QT_QPA_PLATFORM=offscreen, as under the tests), so that tests
// never start a browser or a dialer.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kit {

class UrlOpener {
public:
    // Opens url when canOpenURL allows it. Returns false, and records nothing, otherwise.
    static bool open(const QUrl &url);
    // An address that came from outside (a server's reply) as a web address: http or https with a
    // host, with the characters a server may leave unencoded (blanks, "|", "{", ...) encoded; an
    // empty URL for anything else.
    static QUrl webAddress(const QString &address);
    // True for addresses whose scheme can be handled: http, https, tel, sms and mailto by default;
    // the setting "urlOpener/schemes" (comma-separated) replaces that list, e.g. to add weixin
    // where WeChat is installed. An address without a scheme or host/path is refused.
    static bool canOpenURL(const QUrl &url);

    // The addresses opened so far in this sandbox, oldest first.
    static QList<QUrl> openedUrls();
    static void clearOpenedUrls();

    // Whether addresses are only recorded (see above).
    static bool isRecordOnly();

    // Replaces the system's answer for the addresses opened from now on (an empty function gives
    // it back), so that a test can play a desktop that opens nothing. Cleared with the sandbox.
    static void setSystemAnswerForTests(std::function<bool(const QUrl &)> answer);
};

} // namespace kit
