#include "platform/Paths.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {
QMutex mutex;
QString homeDir;
QString bundleDir;

// A real folder (not a link) owned by this user, with exactly the given mode when one is given.
bool isOwnFolder(const QByteArray &path, int mode = -1)
{
    struct stat st;
    return !path.isEmpty() && lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
           && (mode < 0 || int(st.st_mode & 07777) == mode);
}

// Gives every folder under path (itself included) mode 0700 and every file 0600. Links are not
// followed and things another user owns are left alone: only what the app itself made is mended.
void tighten(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (lstat(name.constData(), &st) != 0 || st.st_uid != geteuid())
        return;
    if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & 07777) != 0600)
            chmod(name.constData(), 0600);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return;
    if ((st.st_mode & 07777) != 0700)
        chmod(name.constData(), 0700);
    const QDir dir(path);
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        tighten(dir.filePath(entry));
}

// The home holds personal data (application records, identity and bank-card photos): it and the
// app's folders with all they hold are private to the user, also when an earlier version left
// them readable by others. Anything else a chosen home folder may hold is left as it is (closed
// to others by the home's own mode).
void makeFolders(const QString &home)
{
    for (const char *sub : {"Documents", "Library", "Library/Caches", "tmp"})
        makePrivateFolder(home + QLatin1Char('/') + QLatin1String(sub));
    const QByteArray name = QFile::encodeName(home);
    if (isOwnFolder(name))
        chmod(name.constData(), 0700);
    for (const char *own : {"Documents", "Library", "tmp", "miravo.ini"})
        tighten(home + QLatin1Char('/') + QLatin1String(own));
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

QString Paths::ensureRuntimeDirectory()
{
    const QByteArray current = qgetenv("XDG_RUNTIME_DIR");
    if (isOwnFolder(current, 0700))
        return QFile::decodeName(current);
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    QByteArray dir = temp + "/miravo-runtime-" + QByteArray::number(qulonglong(geteuid()));
    const bool made = mkdir(dir.constData(), 0700) == 0;
    if (!made && errno != EEXIST)
        dir.clear();
    // Another user's folder or a link under that name is left alone; ours gets its mode back.
    else if (!isOwnFolder(dir, 0700) && !(isOwnFolder(dir) && chmod(dir.constData(), 0700) == 0))
        dir.clear();
    if (dir.isEmpty()) {
        QByteArray unique = temp + "/miravo-runtime-XXXXXX";
        if (!mkdtemp(unique.data()))
            return {};
        dir = unique;
    }
    qputenv("XDG_RUNTIME_DIR", dir);
    return QFile::decodeName(dir);
}

} // namespace kit
