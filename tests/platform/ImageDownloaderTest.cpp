// The image downloader's caches against pictures served on loopback: both stay within their
// bounds, the memory cache dropping the least recently used and the disk cache the oldest written,
// and a picture dropped from both is downloaded again.
#include "platform/Image.h"
#include "platform/ImageDownloader.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QImage>
#include <atomic>
#include <gtest/gtest.h>

using kit::ImageDownloader;
using test::FakeServer;
using test::Reply;

namespace {

// A picture of about `bytes` bytes as PNG: noise does not compress.
QByteArray noisyPng(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 x = seed * 2654435761u + 1;
    for (int y = 0; y < side; ++y)
        for (int i = 0; i < side; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            image.setPixel(i, y, x | 0xff000000u);
        }
    return kit::Image::pngRepresentation(image);
}

class ImageDownloaderCaches : public ::testing::Test {
protected:
    void SetUp() override
    {
        downloader().clearCaches();
        for (int i = 0; i < 4; ++i) {
            pictures << noisyPng(40, quint32(i + 1));
            const QByteArray body = pictures.last();
            server.on(QStringLiteral("/pic/%1.png").arg(i), [this, body](const test::RecordedRequest &) {
                ++downloads;
                return Reply::raw(body, QStringLiteral("image/png"));
            });
        }
    }
    void TearDown() override
    {
        downloader().setMaxMemoryCost(ImageDownloader::DefaultMaxMemoryCost);
        downloader().setMaxCacheSize(ImageDownloader::DefaultMaxCacheSize);
        downloader().clearCaches();
    }
    static ImageDownloader &downloader() { return ImageDownloader::sharedDownloader(); }
    QUrl url(int i) const { return QUrl(server.url(QStringLiteral("/pic/%1.png").arg(i))); }
    // Downloads (or takes from a cache) picture i and waits for it.
    bool fetch(int i)
    {
        bool done = false;
        QImage got;
        auto request = downloader().downloadImageWithURL(url(i), [&](const QImage &image, const QByteArray &, const kit::Error &, bool) {
            got = image;
            done = true;
        });
        return test::waitUntil([&] { return done; }) && !got.isNull();
    }

    FakeServer server;
    QList<QByteArray> pictures;
    std::atomic<int> downloads{0};
};

TEST_F(ImageDownloaderCaches, MemoryKeepsTheRecentlyUsedWithinItsBound)
{
    const qint64 one = pictures.first().size();
    ASSERT_GT(one, 4000) << "the pictures must not compress";
    // Room for two pictures, not three; the disk keeps nothing.
    downloader().setMaxMemoryCost(one * 5 / 2);
    downloader().setMaxCacheSize(0);
    ASSERT_TRUE(fetch(0));
    ASSERT_TRUE(fetch(1));
    EXPECT_FALSE(downloader().cachedImageForURL(url(0)).isNull()) << "0 used again: now the most recent";
    ASSERT_TRUE(fetch(2));
    EXPECT_LE(downloader().memoryCost(), downloader().maxMemoryCost());
    EXPECT_EQ(downloader().diskCacheSize(), 0);
    EXPECT_FALSE(downloader().cachedImageForURL(url(0)).isNull());
    EXPECT_FALSE(downloader().cachedImageForURL(url(2)).isNull());
    EXPECT_TRUE(downloader().cachedImageForURL(url(1)).isNull()) << "the least recently used went";

    // Gone from both caches, it is downloaded again.
    const int before = downloads;
    ASSERT_TRUE(fetch(1));
    EXPECT_EQ(downloads.load(), before + 1);
}

TEST_F(ImageDownloaderCaches, DiskKeepsTheNewestWithinItsBound)
{
    qint64 three = 0;
    for (int i = 1; i < 4; ++i)
        three += pictures.at(i).size();
    // Memory keeps nothing; the disk has room for the three newest pictures, not four.
    downloader().setMaxMemoryCost(0);
    downloader().setMaxCacheSize(three);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(fetch(i)) << i;
        EXPECT_LE(downloader().diskCacheSize(), three) << i;
    }
    EXPECT_EQ(downloader().memoryCost(), 0);
    EXPECT_TRUE(downloader().cachedImageForURL(url(0)).isNull()) << "the oldest written went";
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(downloader().cachedImageForURL(url(i)).isNull()) << i;

    // A smaller bound trims the folder at once, oldest first.
    downloader().setMaxCacheSize(pictures.at(3).size());
    EXPECT_LE(downloader().diskCacheSize(), pictures.at(3).size());
    EXPECT_FALSE(downloader().cachedImageForURL(url(3)).isNull());
    EXPECT_TRUE(downloader().cachedImageForURL(url(1)).isNull());

    const int before = downloads;
    ASSERT_TRUE(fetch(0));
    EXPECT_EQ(downloads.load(), before + 1);
}

} // namespace
