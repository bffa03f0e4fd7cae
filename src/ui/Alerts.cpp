/*
 * Shows the one-button "确定" alert, plus the fallbacks used when the system cannot open an address.
 * Such an address is shown in an alert whose title depends on its scheme, with a copy button that
 * puts the shown text on the clipboard. openWebAddressOrShowIt passes on only what
 * UrlOpener::webAddress turns into a URL. callServiceHotlineOrShowIt falls back on the configured
 * hotline number.
 */
#include "ui/Alerts.h"
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>

QPointer<kit::AlertView> showAlert(const QString &title, const QString &message)
{
    return kit::AlertView::show(title, message, QStringLiteral("确定"));
}

namespace {
QString unopenedTitle(const QUrl &url)
{
    // The scheme is lowercased, so "TEL:" gets the phone title.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("tel"))
        return QStringLiteral("本机无法拨打电话，请用其他电话拨打");
    if (scheme == QLatin1String("sms"))
        return QStringLiteral("本机无法发送短信，请用其他电话发送");
    return QStringLiteral("本机无法打开此地址，请复制后在浏览器中打开");
}

void showUnopenedAddress(const QUrl &url, const QString &shown, std::function<void()> whenClosed)
{
    // An empty URL comes from a rejected web address, whose caller logs its own warning.
    if (!url.isEmpty())
        KIT_LOG_WARN("the system did not open a %1: address", url.scheme());
    // The text is copied into the handler, so the copy button still works after this function
    // returns.
    const QString text = shown;
    QPointer<kit::AlertView> alert = kit::AlertView::show(
        unopenedTitle(url), text, QStringLiteral("确定"), {QStringLiteral("复制")}, [text](int index) {
            // Only index 1 copies the text; any other button closes the alert without copying.
            if (index == 1)
                QGuiApplication::clipboard()->setText(text);
        });
    // whenClosed runs on dismissal whichever button closed the alert; the alert is the
    // connection's context, so the handler goes away with it.
    if (alert && whenClosed)
        QObject::connect(alert.data(), &kit::ButtonOverlay::dismissed, alert.data(),
                         [whenClosed = std::move(whenClosed)](int) { whenClosed(); });
}
} // namespace

AddressOutcome openAddressOrShowIt(const QUrl &url, const QString &shown, std::function<void()> whenClosed)
{
    if (kit::UrlOpener::open(url))
        return AddressOutcome::Opened;
    showUnopenedAddress(url, shown, std::move(whenClosed));
    return AddressOutcome::Shown;
}

AddressOutcome openWebAddressOrShowIt(const QString &address, std::function<void()> whenClosed)
{
    // A blank address is refused before anything is opened or shown.
    if (address.trimmed().isEmpty())
        return AddressOutcome::Refused;
    const QUrl url = kit::UrlOpener::webAddress(address);
    if (url.isEmpty()) {
        // Never handed to the system, but the user still gets what the server sent, to copy.
        KIT_LOG_WARN("address not opened: not an http or https address");
        showUnopenedAddress(QUrl(), address, std::move(whenClosed));
        return AddressOutcome::Shown;
    }
    return openAddressOrShowIt(url, address, std::move(whenClosed));
}

bool callServiceHotlineOrShowIt()
{
    if (callServiceHotline())
        return true;
    const QString number = kit::Config::string(QStringLiteral("service/hotline")).trimmed();
    // With no number configured, the alert has a title and no message.
    if (number.isEmpty())
        showAlert(QStringLiteral("未设置客服电话号码"), QString());
    else
        showUnopenedAddress(QUrl(QStringLiteral("tel:") + number), number, {});
    return false;
}
