#pragma once
// The photo album (UIImageWriteToSavedPhotosAlbum). The album is a folder inside the app's own
// sandbox, Library/PhotoAlbum, and nothing leaves the app's storage: each photo becomes a file
// IMG_0001.JPG, IMG_0002.JPG, ... in it.
#include "platform/Error.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace kit {

inline const QString PhotoAlbumErrorDomain = QStringLiteral("kit.PhotoAlbumErrorDomain");
enum PhotoAlbumErrorCode { PhotoAlbumWriteFailure = 1, PhotoAlbumNullImage = 2 };

class PhotoAlbum {
public:
    // Library/PhotoAlbum of the sandbox.
    static QString folder();
    // Saves the image from any thread; completion runs on the main thread with a null error on
    // success, or the error.
    static void saveImage(const QImage &image, std::function<void(const Error &error)> completion = {});
    // The photos saved so far, oldest first (full paths).
    static QStringList photos();
};

} // namespace kit
