/*
 * Checks the path before making the folder, so a file in the way is reported apart from a failed
 * creation.
 */
#include "ui/CreateDirectoryIfNeeded.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>

bool createDirectoryIfNeeded(const QString &path, kit::Error *error)
{
    const QFileInfo info(path);
    // isSymLink also catches a dangling link, for which exists reports false. isDir follows links,
    // so a link to a folder succeeds.
    if (info.exists() || info.isSymLink()) {
        if (info.isDir())
            return true;
        KIT_LOG_ERROR(QStringLiteral("Not a folder, cannot write into it: %1"), path);
        if (error)
            *error = kit::Error(CreateDirectoryErrorDomain, CreateDirectoryNotAFolder,
                                QStringLiteral("A file that is not a folder stands at %1").arg(path));
        return false;
    }
    // An empty path is treated as a failure, not as the current folder.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        KIT_LOG_ERROR(QStringLiteral("Cannot create the folder %1"), path);
        if (error)
            *error = kit::Error(CreateDirectoryErrorDomain, CreateDirectoryFailed,
                                QStringLiteral("Cannot create the folder %1").arg(path));
        return false;
    }
    return true;
}
