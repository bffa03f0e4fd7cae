#pragma once
// The image downloader (the web-image library's shared downloader): downloads a picture by its
// address, with HTTP header fields set on the shared instance, and keeps what it got in a memory
// cache and a disk cache (Caches/ImageDownloader), so that asking again for the same address
// answers from the cache.
//
// Only a reply with status 200 whose body decodes as a picture counts; anything else completes
// with a null image and the error. Completions run on the main thread.
#include "platform/Error.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

namespace kit {

class ImageDownloader {
public:
    // image: null on failure; finished: the download came to its end (not cancelled).
    using Completion = std::function<void(const QImage &image, const QByteArray &data, const Error &error, bool finished)>;

    static ImageDownloader &sharedDownloader();

    // A header field sent with every download from now on (an empty value removes it).
    void setValueForHTTPHeaderField(const QString &value, const QString &field);
    QString valueForHTTPHeaderField(const QString &field) const;

    // Starts the download; the returned request can be cancelled (then nothing is called back).
    // Answered from a cache, the completion runs on the next turn of the loop and null returns.
    HttpRequest::Ptr downloadImageWithURL(const QUrl &url, Completion completion);

    // The picture of url when a cache holds it (the memory cache, else the disk cache, which then
    // fills the memory cache); a null image otherwise. Nothing is downloaded.
    QImage cachedImageForURL(const QUrl &url);

    // Forgets both caches.
    void clearCaches();

private:
    ImageDownloader() = default;
    static QString diskCachePath(const QUrl &url);

    QList<QPair<QString, QString>> headers_;
    QHash<QString, QByteArray> memory_;
};

} // namespace kit
