#include "platform/Config.h"
#include "platform/Paths.h"

#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QDir>

namespace kit {
namespace {
QMutex mutex;
QString filePath;
QHash<QString, QVariant> overrides;

QString envName(const QString &key)
{
    QString n = key.toUpper();
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    n.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("MIRAVO_") + n;
}

QString currentFile()
{
    if (!filePath.isEmpty())
        return filePath;
    const QByteArray env = qgetenv("MIRAVO_CONFIG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(Paths::home()).filePath(QStringLiteral("miravo.ini"));
}
} // namespace

QVariant Config::value(const QString &key, const QVariant &fallback)
{
    QMutexLocker lock(&mutex);
    if (auto it = overrides.constFind(key); it != overrides.constEnd())
        return *it;
    const QByteArray env = qgetenv(envName(key).toLatin1().constData());
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    const QString file = currentFile();
    if (QFile::exists(file)) {
        QSettings s(file, QSettings::IniFormat);
        if (s.contains(key))
            return s.value(key);
    }
    return fallback;
}

QString Config::string(const QString &key, const QString &fallback)
{
    return value(key, fallback).toString();
}

void Config::setFile(const QString &path)
{
    QMutexLocker lock(&mutex);
    filePath = path;
}

void Config::setOverride(const QString &key, const QVariant &v)
{
    QMutexLocker lock(&mutex);
    overrides.insert(key, v);
}

void Config::clearOverrides()
{
    QMutexLocker lock(&mutex);
    overrides.clear();
}

QString Config::serverBaseUrl()
{
    QString url = string(QStringLiteral("server/baseUrl"), QStringLiteral("http://127.0.0.1:8808"));
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace kit
