#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace kit {
namespace {
QMutex mutex;
QString homeDir;
QString bundleDir;

void makeFolders(const QString &home)
{
    QDir d(home);
    for (const char *sub : {"Documents", "Library", "Library/Caches", "tmp"})
        d.mkpath(QString::fromLatin1(sub));
}
} // namespace

QString Paths::home()
{
    QMutexLocker lock(&mutex);
    if (homeDir.isEmpty()) {
        QString dir = QString::fromLocal8Bit(qgetenv("MIRAVO_HOME"));
        if (dir.isEmpty()) {
            dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            if (dir.isEmpty())
                dir = QDir::homePath() + QStringLiteral("/.local/share");
            dir += QStringLiteral("/miravo");
        }
        homeDir = QDir(dir).absolutePath();
        makeFolders(homeDir);
    }
    return homeDir;
}

void Paths::setHome(const QString &dir)
{
    QMutexLocker lock(&mutex);
    homeDir = QDir(dir).absolutePath();
    makeFolders(homeDir);
}

QString Paths::documents() { return home() + QStringLiteral("/Documents"); }
QString Paths::library() { return home() + QStringLiteral("/Library"); }
QString Paths::caches() { return home() + QStringLiteral("/Library/Caches"); }
QString Paths::tmp() { return home() + QStringLiteral("/tmp"); }

QString Paths::bundle()
{
    QMutexLocker lock(&mutex);
    if (bundleDir.isEmpty()) {
        QString dir = QString::fromLocal8Bit(qgetenv("MIRAVO_BUNDLE"));
        if (dir.isEmpty() && QCoreApplication::instance()) {
            // Installed: "bundle" beside the executable; in the build tree the programs lie one
            // folder below it (src/, tests/, bench/).
            const QString exeDir = QCoreApplication::applicationDirPath();
            for (const QString &candidate : {exeDir + QStringLiteral("/bundle"), exeDir + QStringLiteral("/../bundle")}) {
                if (QFileInfo(candidate).isDir()) {
                    dir = candidate;
                    break;
                }
            }
        }
        if (dir.isEmpty())
            dir = QStringLiteral(MIRAVO_SOURCE_RESOURCES);
        bundleDir = QDir(dir).absolutePath();
    }
    return bundleDir;
}

void Paths::setBundle(const QString &dir)
{
    QMutexLocker lock(&mutex);
    bundleDir = QDir(dir).absolutePath();
}

QString Paths::bundleFile(const QString &name)
{
    // The generated files (stores, tables) lie in the build's bundle; hand-made ones in resources/.
    for (const QString &root : {bundle(), QStringLiteral(MIRAVO_SOURCE_RESOURCES)}) {
        const QString path = QDir(root).filePath(name);
        if (isInside(root, path) && QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool Paths::isInside(const QString &folder, const QString &child)
{
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(child));
    return path.startsWith(base + QLatin1Char('/'));
}

} // namespace kit
