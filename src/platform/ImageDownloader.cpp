#include "platform/ImageDownloader.h"

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kit {

namespace {
const QString kDomain = QStringLiteral("kit.ImageDownloaderErrorDomain");
}

ImageDownloader &ImageDownloader::sharedDownloader()
{
    static ImageDownloader downloader;
    return downloader;
}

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

QString ImageDownloader::diskCachePath(const QUrl &url)
{
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex();
    return QDir(Paths::caches()).filePath(QStringLiteral("ImageDownloader/") + QString::fromLatin1(key));
}

void ImageDownloader::clearCaches()
{
    memory_.clear();
    QDir(QDir(Paths::caches()).filePath(QStringLiteral("ImageDownloader"))).removeRecursively();
}

QImage ImageDownloader::cachedImageForURL(const QUrl &url)
{
    const QString key = QString::fromLatin1(url.toEncoded());
    if (auto it = memory_.constFind(key); it != memory_.constEnd())
        return Image::imageWithData(*it);
    QFile file(diskCachePath(url));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    const QImage image = Image::imageWithData(data);
    if (!image.isNull())
        memory_.insert(key, data);
    return image;
}

HttpRequest::Ptr ImageDownloader::downloadImageWithURL(const QUrl &url, Completion completion)
{
    const QString key = QString::fromLatin1(url.toEncoded());
    QByteArray cached = memory_.value(key);
    if (cached.isEmpty()) {
        QFile file(diskCachePath(url));
        if (file.open(QIODevice::ReadOnly))
            cached = file.readAll();
    }
    if (!cached.isEmpty()) {
        const QImage image = Image::imageWithData(cached);
        if (!image.isNull()) {
            memory_.insert(key, cached);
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
    std::weak_ptr<HttpRequest> weak = request;
    request->setCompletionBlock([this, weak, key, url, completion] {
        auto req = weak.lock();
        if (!req)
            return;
        const QByteArray data = req->responseData();
        const QImage image = req->responseStatusCode() == 200 ? Image::imageWithData(data) : QImage();
        if (image.isNull()) {
            KIT_LOG_WARN(QStringLiteral("image download failed: HTTP %1"), req->responseStatusCode());
            if (completion)
                completion(QImage(), QByteArray(), Error(kDomain, req->responseStatusCode(), QStringLiteral("no image")), true);
            return;
        }
        memory_.insert(key, data);
        const QString path = diskCachePath(url);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size())
            out.commit();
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
