/*
 * Loads images and writes them: named package images are found by name and kept in a process-wide
 * hash under a mutex, and JPEG data is scanned segment by segment for an APP1 EXIF block whose
 * IFD0 orientation tag turns the bitmap upright. Files are written through writeFileAtomically,
 * and for JPEG the direct encoder is tried before Qt's writer. Every scaling, cropping and drawing
 * helper returns a new image and leaves its input as it was. A null input gives a null or
 * unchanged result.
 */
#include "platform/Image.h"
#include "platform/AtomicFile.h"
#include "platform/JpegCodec.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTransform>
#include <cmath>
#include <cstring>

namespace kit {
namespace {
// Guards namedCache. It is held only around the lookup and the insert, never while a file loads,
// so two threads may load the same name at once; the later insert then replaces the earlier, equal
// image.
QMutex namedMutex;
QHash<QString, QImage> &namedCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// The error pointer is optional; a null one means the caller wants no details.
void setError(Error *error, int code, const QString &text)
{
    if (error)
        *error = Error(ImageErrorDomain, code, text);
}

// Null when the file is no valid SVG or declares no default size.
QImage renderSvg(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        return {};
    // Drawn at twice its size, like the @2x bitmaps, so that it stays sharp on the 2x window.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p);
    p.end();
    // With ratio 2, deviceIndependentSize is half the pixel size: a 24x24 drawing gives 48x48
    // pixels that count as 24x24 points.
    image.setDevicePixelRatio(2.0);
    return image;
}

QImage loadNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    QString base = QStringLiteral("images/") + name;
    // The suffix is lowercased, so "Photo.JPG" takes the JPEG branch and "Icon.PNG" the PNG one.
    const QString suffix = QFileInfo(name).suffix().toLower();
    const auto bitmap2x = [](const QString &path) {
        QImage img(path);
        img.setDevicePixelRatio(2.0);
        return img;
    };
    // JPEG names try the exact file, then its @2x twin, and never fall back to a drawing.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        if (const QString path = Paths::bundleFile(base); !path.isEmpty())
            return QImage(path);
        // "x.jpg" may still exist as "x@2x.jpg".
        const QString path2x = Paths::bundleFile(base.chopped(suffix.size() + 1) + QStringLiteral("@2x.") + suffix);
        return path2x.isEmpty() ? QImage() : bitmap2x(path2x);
    }
    if (suffix == QLatin1String("svg")) {
        const QString path = Paths::bundleFile(base);
        return path.isEmpty() ? QImage() : renderSvg(path);
    }
    // "x.png" is looked for like "x": as x.png, x@2x.png, or the drawing x.svg (the package draws
    // most of its pictures).
    if (suffix == QLatin1String("png"))
        base.chop(4);
    if (const QString path = Paths::bundleFile(base + QStringLiteral(".png")); !path.isEmpty())
        return QImage(path);
    if (const QString path = Paths::bundleFile(base + QStringLiteral("@2x.png")); !path.isEmpty())
        return bitmap2x(path);
    if (const QString path = Paths::bundleFile(base + QStringLiteral(".svg")); !path.isEmpty())
        return renderSvg(path);
    return {};
}

// Byte order is chosen by le. The bytes 12 01 read as 0x0112 little-endian and as 0x1201
// big-endian.
quint16 get16(const uchar *p, bool le) { return le ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]); }
quint32 get32(const uchar *p, bool le)
{
    return le ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
              : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The orientation tag of IFD0 in a TIFF block (the body of an EXIF segment); 0 when absent.
int tiffOrientation(const uchar *t, qsizetype len)
{
    // A TIFF header takes 8 bytes: the byte-order mark "II" or "MM", the number 42, and the offset
    // of IFD0.
    if (len < 8)
        return 0;
    bool le;
    if (t[0] == 'I' && t[1] == 'I')
        le = true;
    else if (t[0] == 'M' && t[1] == 'M')
        le = false;
    else
        return 0;
    if (get16(t + 2, le) != 42)
        return 0;
    const quint32 ifd = get32(t + 4, le);
    // The IFD offset counts from the start of the TIFF block, and 2 bytes are needed there for the
    // entry count.
    if (ifd > quint32(len) || quint64(ifd) + 2 > quint64(len))
        return 0;
    const quint16 count = get16(t + ifd, le);
    for (quint32 i = 0; i < count; ++i) {
        // Each entry is 12 bytes (tag, type, count, value), so entry i starts at ifd + 2 + 12i,
        // for example ifd + 14 for i = 1. The 64-bit sum cannot wrap.
        const quint64 entry = quint64(ifd) + 2 + quint64(i) * 12;
        // A table cut short ends the search with 0, even if the orientation entry would have come
        // later.
        if (entry + 12 > quint64(len))
            return 0;
        const uchar *e = t + entry;
        if (get16(e, le) != 0x0112)
            continue;
        const quint16 type = get16(e + 2, le);
        // The orientation is one SHORT (type 3), so it sits in the first 2 bytes of the entry's
        // value field.
        if (type != 3 || get32(e + 4, le) < 1)   // SHORT
            return 0;
        const int v = get16(e + 8, le);
        // Values outside 1..8 count as absent.
        return v >= 1 && v <= 8 ? v : 0;
    }
    return 0;
}

bool writeAtomically(const QImage &image, const QString &path, const char *format, int quality, Error *error)
{
    if (image.isNull()) {
        setError(error, ImageNullImage, QStringLiteral("no image to write"));
        return false;
    }
    QString why;
    const bool written = writeFileAtomically(
        path,
        [&](QIODevice &file, QString *failure) {
            QByteArray direct;
            // Only for "jpeg" is the direct encoder tried. When it declines, the code falls
            // through to QImageWriter.
            if (std::strcmp(format, "jpeg") == 0 && encodeJpegDirect(image, quality, &direct))
                return file.write(direct) == direct.size();
            QImageWriter writer(&file, format);
            writer.setQuality(quality);
            if (writer.write(image))
                return true;
            *failure = writer.errorString();
            return false;
        },
        &why);
    // why holds the text of whichever step failed.
    if (!written) {
        setError(error, ImageWriteFailure, why);
        return false;
    }
    return true;
}

QByteArray encode(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    // The QBuffer writes into out, which is returned only when the writer succeeded.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? out : QByteArray();
}

// Maps 0..1 to Qt's 0..100 quality: 0.856 gives lround(85.6) = 86, anything above 1 gives 100, and
// negative values give 0.
int jpegQuality(double quality)
{
    if (!(quality >= 0))   // NaN too
        quality = 0;
    return int(std::lround(std::min(quality, 1.0) * 100));
}
} // namespace

// Only non-null images are cached, so a missing name is searched on disk again at every call.
QImage Image::imageNamed(const QString &name)
{
    {
        QMutexLocker lock(&namedMutex);
        auto it = namedCache().constFind(name);
        if (it != namedCache().constEnd())
            return *it;
    }
    const QImage img = loadNamed(name);
    if (!img.isNull()) {
        QMutexLocker lock(&namedMutex);
        namedCache().insert(name, img);
    }
    return img;
}

QSize Image::pointSizeOfImageNamed(const QString &name)
{
    const QImage img = imageNamed(name);
    // A 48x48 @2x bitmap gives 24x24.
    return img.isNull() ? QSize() : img.deviceIndependentSize().toSize();
}

void Image::clearNamedCache()
{
    QMutexLocker lock(&namedMutex);
    namedCache().clear();
}

// Walks the JPEG marker segments from SOI (FF D8) and stops at the first readable orientation.
// Anything malformed ends the walk with Up.
ImageOrientation Image::exifOrientation(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return ImageOrientation::Up;
    qsizetype pos = 2;
    // Four bytes are needed for a marker and its length.
    while (pos + 4 <= n) {
        if (p[pos] != 0xFF)
            break;
        const uchar marker = p[pos + 1];
        // A run of FF bytes is padding; stepping one byte at a time reaches the real marker.
        if (marker == 0xFF) {   // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)   // end of image, start of scan: no EXIF before it
            break;
        // TEM and RST0..RST7 stand alone and carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        // The big-endian length counts its own 2 bytes, so the segment ends at pos + 2 + len. With
        // len 16, the body is 14 bytes at pos + 4 and the next marker is at pos + 18.
        const qsizetype len = (qsizetype(p[pos + 2]) << 8) | p[pos + 3];
        if (len < 2 || pos + 2 + len > n)
            break;
        const uchar *body = p + pos + 4;
        const qsizetype bodyLen = len - 2;
        // An APP1 block without an orientation does not stop the walk; later segments are still
        // scanned.
        if (marker == 0xE1 && bodyLen >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            const int v = tiffOrientation(body + 6, bodyLen - 6);
            if (v)
                return ImageOrientation(v);
        }
        pos += 2 + len;
    }
    return ImageOrientation::Up;
}

ImageOrientation Image::exifOrientationOfFile(const QString &path)
{
    QFile f(path);
    // An unopenable file reads as Up, as does a file that is not a JPEG.
    if (!f.open(QIODevice::ReadOnly))
        return ImageOrientation::Up;
    // The EXIF block sits in the first segments; 256 KiB covers it with any thumbnail.
    return exifOrientation(f.read(256 * 1024));
}

QImage Image::applyOrientation(const QImage &image, ImageOrientation orientation)
{
    if (image.isNull())
        return image;
    switch (orientation) {
    case ImageOrientation::Up:
        return image;
    case ImageOrientation::UpMirrored:
        return image.mirrored(true, false);
    case ImageOrientation::Down:
        return image.transformed(QTransform().rotate(180));
    case ImageOrientation::DownMirrored:
        return image.mirrored(false, true);
    case ImageOrientation::LeftMirrored:   // transpose
        // The mirrored cases combine a quarter or half turn with a flip; the sideways cases swap
        // width and height.
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case ImageOrientation::Right:
        return image.transformed(QTransform().rotate(90));
    case ImageOrientation::RightMirrored:  // transverse
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case ImageOrientation::Left:
        return image.transformed(QTransform().rotate(270));
    }
    // Reached only for a value outside the eight enumerators, such as ImageOrientation(0).
    return image;
}

QImage Image::imageWithData(const QByteArray &data, bool upright)
{
    QImage img;
    if (!img.loadFromData(data))
        return {};
    // The orientation is read from the same bytes; non-JPEG data gives Up and comes back as
    // decoded.
    return upright ? applyOrientation(img, exifOrientation(data)) : img;
}

QImage Image::readImage(const QString &path, bool upright, Error *error)
{
    QFile f(path);
    // Checking existence first lets a missing file get its own error code, apart from an
    // unreadable one.
    if (!f.exists()) {
        setError(error, ImageFileNotFound, QStringLiteral("no file at %1").arg(path));
        return {};
    }
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, ImageUnreadable, f.errorString());
        return {};
    }
    const QImage img = imageWithData(f.readAll(), upright);
    if (img.isNull())
        setError(error, ImageUnreadable, QStringLiteral("%1 is not a readable image").arg(path));
    return img;
}

QByteArray Image::jpegRepresentation(const QImage &image, double quality)
{
    // Camera photos (RGB32) skip Qt's writer and its conversion of every row to RGB888.
    if (QByteArray direct; encodeJpegDirect(image, jpegQuality(quality), &direct))
        return direct;
    return encode(image, "jpeg", jpegQuality(quality));
}

// Quality -1 leaves the writer at its default.
QByteArray Image::pngRepresentation(const QImage &image) { return encode(image, "png", -1); }

bool Image::writeJpeg(const QImage &image, const QString &path, double quality, Error *error)
{
    return writeAtomically(image, path, "jpeg", jpegQuality(quality), error);
}

bool Image::writePng(const QImage &image, const QString &path, Error *error)
{
    return writeAtomically(image, path, "png", -1, error);
}

QImage Image::scaledToFit(const QImage &image, const QSize &bounds)
{
    if (image.isNull() || bounds.isEmpty())
        return {};
    const int W = image.width(), H = image.height();
    const int w = bounds.width(), h = bounds.height();
    if (W <= w && H <= h)
        return image;
    QSize target;
    // The side that limits the fit is chosen by comparing aspect ratios. 4000x3000 into 1000x1000:
    // 1.333 >= 1, so the width binds and the result is 1000 x lround(750) = 1000x750.
    if (double(W) / H >= double(w) / h)
        target = QSize(w, std::max(1, int(std::lround(double(w) * H / W))));
    else
        target = QSize(std::max(1, int(std::lround(double(h) * W / H))), h);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Image::scaled(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Image::scaledAndCropped(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    if (image.size() == size)
        return image;
    // The larger ratio makes the scaled image cover both sides. 400x300 into 100x100 gives a
    // factor of 0.333, so 133.3x100 is drawn at x = -16.7 and the overflow is cut evenly from left
    // and right.
    const double factor = std::max(double(size.width()) / image.width(), double(size.height()) / image.height());
    const double sw = image.width() * factor, sh = image.height() * factor;
    const QRectF target((size.width() - sw) / 2.0, (size.height() - sh) / 2.0, sw, sh);
    QImage canvas(size, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The drawn image covers the whole canvas, so the fill shows only through transparent pixels
    // of an image with alpha.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.end();
    return canvas;
}

QImage Image::cropped(const QImage &image, const QRect &rect)
{
    // Clipping comes first: rect (-10,-10,50,50) on a 100x100 image gives (0,0,40,40).
    const QRect r = rect.intersected(image.rect());
    if (image.isNull() || r.isEmpty())
        return {};
    return image.copy(r);
}

QImage Image::rotated(const QImage &image, double degrees)
{
    if (image.isNull())
        return image;
    // The result is the bounding box of the turned image, so angles that are not multiples of 90
    // make it larger.
    return image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
}

QImage Image::drawImage(const QImage &base, const QImage &overlay, const QRectF &target)
{
    if (base.isNull())
        return base;
    // The copy is converted even when there is nothing to draw, so the result always has the
    // premultiplied ARGB format.
    QImage canvas = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (overlay.isNull())
        return canvas;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // QPainter works in device-independent units on an image with a pixel ratio, so a 200x200
    // canvas at ratio 2 gives a 100x100 rectangle.
    const QRectF whole(QPointF(0, 0), QSizeF(canvas.size()) / canvas.devicePixelRatio());
    p.drawImage(target.isNull() ? whole : target, overlay);
    p.end();
    return canvas;
}

QImage Image::drawText(const QImage &base, const QString &text, const QPointF &position,
                       const QFont &font, const QColor &color)
{
    if (base.isNull())
        return base;
    QImage canvas = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    // The position is in the same device-independent units.
    p.drawText(position, text);
    p.end();
    return canvas;
}

} // namespace kit
