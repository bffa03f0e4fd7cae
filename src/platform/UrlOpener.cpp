/*
 * Decides which addresses may be opened, records each one it opens and hands it to a test answer,
 * to nothing in record-only mode, or to QDesktopServices. The recorded list and the test answer
 * share one mutex and are cleared by a sandbox reset hook. The scheme list and record-only mode
 * are read from Config on every call, so a changed setting applies to the next address.
 */
#include "platform/UrlOpener.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/Sandbox.h"

#include <QDesktopServices>
#include <QMutex>

namespace kit {
namespace {
QMutex mutex;
QList<QUrl> &opened()
{
    static QList<QUrl> list;
    return list;
}

std::function<bool(const QUrl &)> &systemAnswer()
{
    static std::function<bool(const QUrl &)> answer;
    return answer;
}

const bool hookInstalled = [] {
    Sandbox::addResetHook([] {
        QMutexLocker lock(&mutex);
        opened().clear();
        systemAnswer() = nullptr;
    });
    return true;
}();

bool truthy(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QString>()) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes");
    }
    return v.toBool();
}

QStringList openableSchemes()
{
    const QVariant v = Config::value(QStringLiteral("urlOpener/schemes"));
    // A setting stored as a string list is used as it is; anything else is read as text split on
    // commas, empty pieces dropped.
    QStringList list = v.metaType() == QMetaType::fromType<QStringList>()
        ? v.toStringList()
        : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Only an absent setting gives the defaults; a setting that is present but empty leaves no
    // scheme openable.
    if (!v.isValid())
        list = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("tel"),
                QStringLiteral("sms"), QStringLiteral("mailto")};
    // Trimmed and lower-cased so that " Tel" matches the lower-cased scheme of the address.
    for (QString &s : list)
        s = s.trimmed().toLower();
    return list;
}
} // namespace

bool UrlOpener::isRecordOnly()
{
    const bool offscreen = qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
    // The offscreen platform only supplies the default; an explicit setting wins either way.
    return truthy(Config::value(QStringLiteral("urlOpener/recordOnly"), offscreen));
}

bool UrlOpener::canOpenURL(const QUrl &url)
{
    (void)hookInstalled;
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Web schemes need a host: "http:/path" is refused.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
        return false;
    // "tel:123" passes, with path "123" and no host.
    if (url.host().isEmpty() && url.path().isEmpty())
        return false;   // "tel:" or "sms://" with no number
    return openableSchemes().contains(scheme);
}

bool UrlOpener::open(const QUrl &url)
{
    if (!canOpenURL(url))
        return false;
    std::function<bool(const QUrl &)> answer;
    {
        QMutexLocker lock(&mutex);
        // Recorded before the answer runs, so an address counts as opened even when the answer or
        // the desktop then fails.
        opened().append(url);
        // Copied under the lock and called outside it, so the answer may call back into UrlOpener
        // without deadlocking.
        answer = systemAnswer();
    }
    if (answer)
        return answer(url);
    if (isRecordOnly())
        return true;
    return QDesktopServices::openUrl(url);
}

QUrl UrlOpener::webAddress(const QString &address)
{
    // Servers hand out addresses with blanks, "|" or "{" left as they are: the tolerant parse
    // percent-encodes such characters (and a "%" that starts no escape). What is still no http or
    // https address with a host (a blank in the host, another scheme) is refused.
    const QUrl tolerant(address.trimmed(), QUrl::TolerantMode);
    // Re-parsing the encoded form strictly refuses what the tolerant pass could not repair.
    const QUrl url(QString::fromLatin1(tolerant.toEncoded()), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

void UrlOpener::setSystemAnswerForTests(std::function<bool(const QUrl &)> answer)
{
    (void)hookInstalled;
    QMutexLocker lock(&mutex);
    systemAnswer() = std::move(answer);
}

QList<QUrl> UrlOpener::openedUrls()
{
    QMutexLocker lock(&mutex);
    return opened();
}

void UrlOpener::clearOpenedUrls()
{
    QMutexLocker lock(&mutex);
    opened().clear();
}

} // namespace kit
