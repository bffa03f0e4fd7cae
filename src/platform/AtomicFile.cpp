#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {
namespace {

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &, QString *)> &fill, QString *why)
{
    const QString folder = QFileInfo(path).absolutePath();
    makePrivateFolder(folder);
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
    syncFolder(folder);
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *why)
{
    return writeFileAtomically(
        path,
        [&data](QIODevice &device, QString *) { return device.write(data) == data.size(); },
        why);
}

} // namespace kit
