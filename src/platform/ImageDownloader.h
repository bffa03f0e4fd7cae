#pragma once
// The image downloader (the web-image library's shared downloader): downloads a picture by its
// address, with HTTP header fields set on the shared instance, and keeps what it got in a memory
// cache and a disk cache (Caches/ImageDownloader), so that asking again for the same address
// answers from the cache. Both caches are bounded: the memory cache by the bytes it holds (the
// least recently used go first), the disk cache by the size of its files (the oldest written go
// first, checked after each write).
//
// Only a reply with status 200 whose body decodes as a picture counts; anything else completes
// with a null image and the error. Completions run on the main thread.
#include "platform/Error.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QCache>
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

    // The bounds, in bytes of picture data.
    static constexpr qint64 DefaultMaxMemoryCost = 16 * 1024 * 1024;
    static constexpr qint64 DefaultMaxCacheSize = 64 * 1024 * 1024;
    qint64 maxMemoryCost() const { return memory_.maxCost(); }
    void setMaxMemoryCost(qint64 bytes) { memory_.setMaxCost(bytes); }
    qint64 maxCacheSize() const { return maxCacheSize_; }
    // Trims the disk cache to the new bound at once.
    void setMaxCacheSize(qint64 bytes);
    // What the caches hold now.
    qint64 memoryCost() const { return memory_.totalCost(); }
    qint64 diskCacheSize() const;

private:
    ImageDownloader() = default;
    static QString diskCacheFolder();
    static QString diskCachePath(const QUrl &url);
    void remember(const QString &key, const QByteArray &data);
    void store(const QUrl &url, const QByteArray &data);
    void trimDiskCache();

    QList<QPair<QString, QString>> headers_;
    QCache<QString, QByteArray> memory_{DefaultMaxMemoryCost};
    qint64 maxCacheSize_ = DefaultMaxCacheSize;
};

} // namespace kit
