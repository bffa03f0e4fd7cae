/*
 * Saves images as numbered JPEG files in a folder under the library path, and lists them back.
 * saveImage holds a process-wide mutex while it picks the next number and writes the file, so each
 * photo gets its own number. It reads the existing names through photos(). Whatever thread calls
 * it, the completion runs on the main thread.
 */
#include "platform/camera/PhotoAlbum.h"

#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace kit {
namespace {
QMutex albumMutex;   // numbering and writing, one photo at a time
}

QString PhotoAlbum::folder()
{
    return QDir(Paths::library()).filePath(QStringLiteral("PhotoAlbum"));
}

QStringList PhotoAlbum::photos()
{
    const QDir dir(folder());
    QStringList paths;
    // Only names matching IMG_*.JPG count, and they are sorted by name; with four-digit zero
    // padding that is also numeric order.
    for (const QString &n : dir.entryList({QStringLiteral("IMG_*.JPG")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(n));
    return paths;
}

void PhotoAlbum::saveImage(const QImage &image, std::function<void(const Error &error)> completion)
{
    Error error;
    if (image.isNull()) {
        error = Error(PhotoAlbumErrorDomain, PhotoAlbumNullImage, QStringLiteral("no image"));
    } else {
        QMutexLocker lock(&albumMutex);
        const QString dirPath = folder();
        // mkpath also succeeds when the folder already exists, so only a folder that cannot be
        // made fails here.
        if (!QDir().mkpath(dirPath)) {
            error = Error(PhotoAlbumErrorDomain, PhotoAlbumWriteFailure, QStringLiteral("the album cannot be created"));
        } else {
            const QStringList existing = photos();
            int next = 1;
            // The number follows the last file: "IMG_0007" gives mid(4) = "0007", so next is 8 and
            // the file is IMG_0008.JPG; an empty album starts at 1.
            if (!existing.isEmpty())
                next = QFileInfo(existing.last()).baseName().mid(4).toInt() + 1;
            const QString path = QDir(dirPath).filePath(QStringLiteral("IMG_%1.JPG").arg(next, 4, 10, QLatin1Char('0')));
            Error writeError;
            if (!Image::writeJpeg(image, path, 0.9, &writeError))
                error = Error(PhotoAlbumErrorDomain, PhotoAlbumWriteFailure, writeError.description());
        }
    }
    // A null image or a failed write reaches the completion too, carrying its error.
    if (completion)
        onMainThread([completion = std::move(completion), error] { completion(error); });
}

} // namespace kit
