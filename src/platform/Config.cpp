#include "platform/Config.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>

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

// One value of the settings file as text: quoted runs are taken as they stand (a backslash escapes
// \" and \\), unquoted commas split the value into a list of texts, a semicolon outside quotes
// starts a comment. The file is read as plain text on purpose: QSettings' own ini reader turns a
// value written as "@Variant(...)" into an object of any registered type through QDataStream, so
// a damaged or planted file could make the app allocate gigabytes at start or build objects no
// setting expects.
QVariant iniValue(QStringView raw)
{
    QStringList items;
    QString current;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < raw.size())
                current += raw[++i];
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            items.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            current += c;
        }
    }
    items.append(wasQuoted ? current : current.trimmed());
    if (items.size() == 1)
        return items.first();
    return items;
}

// The value of "section/key" (a key before any section, or under [General], has no section) in
// the ini file at path; invalid when the file or the key is not there. The last line of a key wins.
QVariant readIni(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString section;
    QVariant found;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringView text = QStringView(line).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.startsWith(QLatin1Char('['))) {
            const qsizetype end = text.indexOf(QLatin1Char(']'));
            section = (end < 0 ? text.mid(1) : text.mid(1, end - 1)).trimmed().toString();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = text.left(eq).trimmed().toString();
        if ((section.isEmpty() ? name : section + QLatin1Char('/') + name) == key)
            found = iniValue(text.mid(eq + 1).trimmed());
    }
    return found;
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
    if (const QVariant v = readIni(currentFile(), key); v.isValid())
        return v;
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
