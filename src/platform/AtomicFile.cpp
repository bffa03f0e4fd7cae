#include "platform/AtomicFile.h"
#include "platform/BackgroundWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QWaitCondition>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kit {
namespace {

void syncFolderNow(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Folder syncs run on a thread of their own: a folder asked for while its last sync runs is
// synced once more after it, however many writes asked meanwhile.
class FolderSyncer {
public:
    ~FolderSyncer()
    {
        {
            QMutexLocker lock(&mutex_);
            stopping_ = true;
            wake_.wakeAll();
        }
        if (thread_.joinable())
            thread_.join();   // runs what is still pending first (a process without an application object)
    }

    void request(const QString &folder)
    {
        finishBackgroundWritesAtApplicationEnd();   // the syncs asked for are run before the process ends
        QMutexLocker lock(&mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        pending_.insert(folder);
        ++asked_;
        wake_.wakeAll();
    }

    void waitForAll()
    {
        QMutexLocker lock(&mutex_);
        const quint64 target = asked_;
        while (done_ < target)
            finished_.wait(&mutex_);
    }

private:
    void run()
    {
        QMutexLocker lock(&mutex_);
        for (;;) {
            while (pending_.isEmpty() && !stopping_)
                wake_.wait(&mutex_);
            if (pending_.isEmpty())
                return;
            const QSet<QString> folders = std::exchange(pending_, {});
            const quint64 covered = asked_;
            lock.unlock();
            for (const QString &folder : folders)
                syncFolderNow(folder);
            lock.relock();
            done_ = covered;
            finished_.wakeAll();
        }
    }

    QMutex mutex_;
    QWaitCondition wake_;
    QWaitCondition finished_;
    QSet<QString> pending_;
    quint64 asked_ = 0;
    quint64 done_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

FolderSyncer &syncer()
{
    static FolderSyncer instance;
    return instance;
}

QMutex failureMutex;
std::function<bool(const QString &)> &failureFilter()
{
    static std::function<bool(const QString &)> filter;
    return filter;
}

bool failsForTests(const QString &path)
{
    std::function<bool(const QString &)> filter;
    {
        QMutexLocker lock(&failureMutex);
        filter = failureFilter();
    }
    // Called without the lock: a filter that takes its time (a slow disk) holds up no other write.
    return filter && filter(path);
}

} // namespace

bool removeFile(const QString &path, QString *why)
{
    if (failsForTests(path)) {
        if (why)
            *why = QStringLiteral("cannot remove %1 (failure set by a test)").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.remove() && QFileInfo::exists(path)) {
        if (why)
            *why = QStringLiteral("cannot remove %1: %2").arg(path, file.errorString());
        return false;
    }
    // Synced before returning, not beside the caller: a removal is made first because what is
    // written after it relies on it (a record goes before the index entry that names it), and a
    // power cut must not keep the later write while the removal is lost.
    syncFolderNow(QFileInfo(path).absolutePath());
    return true;
}

void syncFolderOf(const QString &filePath)
{
    syncer().request(QFileInfo(filePath).absolutePath());
}

void syncFolders()
{
    syncer().waitForAll();
}

void setWriteFailureForTests(std::function<bool(const QString &path)> filter)
{
    QMutexLocker lock(&failureMutex);
    failureFilter() = std::move(filter);
}

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0)
        return QFileInfo(clean).isDir();
    // The new folder is an entry of its parent: without the parent synced, a power cut can take
    // the folder and everything later written into it.
    syncer().request(parent);
    return true;
}

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &, QString *)> &fill, QString *why)
{
    const QString folder = QFileInfo(path).absolutePath();
    makePrivateFolder(folder);
    if (failsForTests(path)) {
        if (why)
            *why = QStringLiteral("No space left on device");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (why)
            *why = file.errorString();
        return false;
    }
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
    QString failure;
    if (!fill(file, &failure)) {
        file.cancelWriting();
        if (why)
            *why = failure.isEmpty() ? file.errorString() : failure;
        return false;
    }
    if (!file.commit()) {   // flushes the temporary file to disk, then renames it
        if (why)
            *why = file.errorString();
        return false;
    }
    syncer().request(folder);
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *why)
{
    return writeFileAtomically(
        path,
        [&data](QIODevice &device, QString *) { return device.write(data) == data.size(); },
        why);
}

bool copyFileAtomically(const QString &source, const QString &path, QString *why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (why)
            *why = in.errorString();
        return false;
    }
    return writeFileAtomically(
        path,
        [&in](QIODevice &device, QString *failure) {
            char buffer[64 * 1024];
            for (;;) {
                const qint64 n = in.read(buffer, sizeof buffer);
                if (n < 0) {
                    *failure = in.errorString();
                    return false;
                }
                if (n == 0)
                    return true;
                if (device.write(buffer, n) != n)
                    return false;
            }
        },
        why);
}

std::optional<QString> keepAside(const QString &path, const QString &suffix, bool moveAway)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 0; n < 10000; ++n) {
        const QString aside = path + suffix + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
        if (QFileInfo::exists(aside))
            continue;
        // A second name for the same file: it never replaces an existing copy (link fails on a
        // taken name), and at no moment is the file at neither name.
        if (::link(from.constData(), QFile::encodeName(aside).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            // A file system without links: a copy does the same, only slower.
            if (!QFile::copy(path, aside))
                return std::nullopt;
            QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
        }
        if (moveAway && !QFile::remove(path)) {
            QFile::remove(aside);   // the file is still at path: nothing is lost by this
            return std::nullopt;
        }
        syncer().request(QFileInfo(path).absolutePath());
        return aside;
    }
    return std::nullopt;
}

void removeLeftoverSavesIn(const QString &folder, const QString &suffix)
{
    static const QRegularExpression temporaryEnd(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = temporaryEnd.match(name);
        if (m.hasMatch() && name.left(m.capturedStart()).endsWith(suffix))
            dir.remove(name);
    }
}

void removeLeftoverSaves(const QString &path)
{
    const QFileInfo info(path);
    QDir dir(info.absolutePath());
    static const QRegularExpression temporaryEnd(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    for (const QString &name : dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
        if (temporaryEnd.match(name.mid(info.fileName().size())).hasMatch())
            dir.remove(name);
}

} // namespace kit
