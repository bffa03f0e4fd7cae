/*
 * Downloads images over HTTP behind two caches: a QCache in memory, keyed by the encoded URL with
 * each entry costing its byte size, and one file per URL in a cache folder named by the SHA-1 of
 * the URL. downloadImageWithURL answers from memory, then from disk, and only otherwise sends a
 * request with the headers set here. A downloaded image that decodes is kept in both caches. After
 * each store, and when the bound changes, the disk folder is trimmed, oldest files first, to
 * maxCacheSize_ bytes.
 */
#include "platform/ImageDownloader.h"

#include "platform/Image.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kit {

namespace {
const QString kDomain = QStringLiteral("kit.ImageDownloaderErrorDomain");
}

ImageDownloader &ImageDownloader::sharedDownloader()
{
    static ImageDownloader downloader;
    return downloader;
}

// Only the first case-insensitive match is removed, and an empty value just removes the field.
void ImageDownloader::setValueForHTTPHeaderField(const QString &value, const QString &field)
{
    for (int i = 0; i < headers_.size(); ++i) {
        if (headers_[i].first.compare(field, Qt::CaseInsensitive) == 0) {
            headers_.removeAt(i);
            break;
        }
    }
    if (!value.isEmpty())
        headers_.append({field, value});
}

QString ImageDownloader::valueForHTTPHeaderField(const QString &field) const
{
    for (const auto &h : headers_) {
        if (h.first.compare(field, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString ImageDownloader::diskCacheFolder()
{
    return QDir(Paths::caches()).filePath(QStringLiteral("ImageDownloader"));
}

// The same URL always maps to the same 40-hex-character file name.
QString ImageDownloader::diskCachePath(const QUrl &url)
{
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex();
    return QDir(diskCacheFolder()).filePath(QString::fromLatin1(key));
}

void ImageDownloader::clearCaches()
{
    memory_.clear();
    QDir(diskCacheFolder()).removeRecursively();
}

void ImageDownloader::remember(const QString &key, const QByteArray &data)
{
    // A picture larger than the whole bound is not kept (QCache refuses it).
    memory_.insert(key, new QByteArray(data), data.size());
}

// A memory hit is decoded again at each call. A disk hit is kept in memory only when it decodes.
QImage ImageDownloader::cachedImageForURL(const QUrl &url)
{
    const QString key = QString::fromLatin1(url.toEncoded());
    if (const QByteArray *held = memory_.object(key))
        return Image::imageWithData(*held);
    QFile file(diskCachePath(url));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    const QImage image = Image::imageWithData(data);
    if (!image.isNull())
        remember(key, data);
    return image;
}

void ImageDownloader::store(const QUrl &url, const QByteArray &data)
{
    // Trimming runs after the write, so the new file counts against the bound. Being newest, it
    // goes last, but it does go when it alone exceeds the bound.
    writeFileAtomically(diskCachePath(url), data);
    trimDiskCache();
}

qint64 ImageDownloader::diskCacheSize() const
{
    qint64 total = 0;
    // Hidden files are counted too.
    const QFileInfoList files = QDir(diskCacheFolder()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : files)
        total += f.size();
    return total;
}

void ImageDownloader::setMaxCacheSize(qint64 bytes)
{
    maxCacheSize_ = bytes;
    trimDiskCache();
}

void ImageDownloader::trimDiskCache()
{
    // Oldest written first; files of equal age in name order, so that the outcome is the same
    // whatever order the folder lists them in.
    QFileInfoList files = QDir(diskCacheFolder()).entryInfoList(QDir::Files | QDir::Hidden);
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();
    if (total <= maxCacheSize_)
        return;
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ma = a.lastModified(), mb = b.lastModified();
        return ma != mb ? ma < mb : a.fileName() < b.fileName();
    });
    for (const QFileInfo &f : files) {
        if (total <= maxCacheSize_)
            break;
        // The total drops only for a file actually removed, so undeletable files keep counting and
        // the loop may end above the bound.
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
}

HttpRequest::Ptr ImageDownloader::downloadImageWithURL(const QUrl &url, Completion completion)
{
    const QString key = QString::fromLatin1(url.toEncoded());
    const QByteArray *held = memory_.object(key);
    QByteArray cached = held ? *held : QByteArray();
    // An empty memory entry falls through to the disk file.
    if (cached.isEmpty()) {
        QFile file(diskCachePath(url));
        if (file.open(QIODevice::ReadOnly))
            cached = file.readAll();
    }
    if (!cached.isEmpty()) {
        const QImage image = Image::imageWithData(cached);
        if (!image.isNull()) {
            remember(key, cached);
            // A cache hit still answers through after(0), so the completion always runs after this
            // call has returned. A null return means no request was made.
            after(0, [completion, image, cached] {
                if (completion)
                    completion(image, cached, Error(), true);
            });
            return nullptr;
        }
    }

    auto request = HttpRequest::create(url);
    request->setTimeOutSeconds(60);
    for (const auto &h : headers_)
        request->addRequestHeader(h.first, h.second);
    // The blocks hold the request weakly; a shared_ptr captured in its own blocks would keep it
    // alive for good.
    std::weak_ptr<HttpRequest> weak = request;
    request->setCompletionBlock([this, weak, key, url, completion] {
        auto req = weak.lock();
        if (!req)
            return;
        const QByteArray data = req->responseData();
        // Only status 200 counts. Any other status, or a body that does not decode, fails with the
        // status code as the error code.
        const QImage image = req->responseStatusCode() == 200 ? Image::imageWithData(data) : QImage();
        if (image.isNull()) {
            KIT_LOG_WARN(QStringLiteral("image download failed: HTTP %1"), req->responseStatusCode());
            if (completion)
                completion(QImage(), QByteArray(), Error(kDomain, req->responseStatusCode(), QStringLiteral("no image")), true);
            return;
        }
        remember(key, data);
        // Only this path writes the disk cache; cache hits never rewrite their file.
        store(url, data);
        if (completion)
            completion(image, data, Error(), true);
    });
    request->setFailedBlock([weak, completion] {
        auto req = weak.lock();
        if (completion)
            completion(QImage(), QByteArray(), req ? req->error() : Error(kDomain, 0, QStringLiteral("failed")), false);
    });
    request->startAsynchronous();
    return request;
}

} // namespace kit
