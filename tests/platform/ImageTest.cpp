/*
 * Exercises kit::Image against pictures built in the tests themselves: EXIF orientation is read
 * from JPEGs that get a hand-made EXIF block spliced in and is compared with Qt's own
 * auto-transform, and truncated or corrupted blocks must fall back to upright. Further tests cover
 * JPEG quality clamping, error codes on failed writes and reads, scaling, cropping and drawing,
 * and names resolved from the app package. The helpers make four-colour quadrant pictures, write
 * files under Paths::tmp and measure colour differences. The last test points Paths at a temporary
 * package and restores it afterwards.
 */
#include "platform/Image.h"
#include "platform/Paths.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kit;

namespace {
// Four quadrants of different colours, so that every turn and mirror is visible.
QImage quadrants(int w, int h)
{
    // The four fills cover every pixel even for odd sides, because the right and bottom parts take
    // w - w / 2 and h - h / 2; for w = 5 the left part is 2 wide and the right part is 3 wide from
    // x = 2.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return img;
}

// A camera-style JPEG: the bitmap as stored plus an EXIF block with the orientation tag,
// in big-endian ("MM") or little-endian ("II") byte order.
QByteArray jpegWithOrientation(const QImage &stored, int orientation, bool littleEndian)
{
    // The JPEG is encoded first, and the EXIF segment is then spliced in after its two-byte start
    // marker.
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    stored.save(&buf, "JPEG", 95);

    // Emits the low n bytes of v in the chosen order; for v = 42 and n = 2, little-endian gives 2A
    // 00 and big-endian 00 2A.
    auto bytes = [&](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(littleEndian ? v >> (8 * i) : v >> (8 * (n - 1 - i))));
        return b;
    };
    auto u16 = [&](quint16 v) { return bytes(v, 2); };
    auto u32 = [&](quint32 v) { return bytes(v, 4); };
    // The TIFF header is the byte-order mark, the magic number 42 and offset 8 to IFD0, which sits
    // right after this 8-byte header.
    QByteArray tiff = littleEndian ? QByteArray("II") : QByteArray("MM");
    tiff += u16(42) + u32(8);
    // IFD0 with two entries (a resolution unit first, then the orientation) and no next IFD.
    tiff += u16(2);
    // Each 12-byte entry is tag, type 3 (a 16-bit short), count 1 and a 4-byte value field whose
    // first two bytes hold the short and the rest is zero padding.
    tiff += u16(0x0128) + u16(3) + u32(1) + u16(2) + u16(0);
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(quint16(orientation)) + u16(0);
    tiff += u32(0);
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes, the six bytes of "Exif\0\0" and the TIFF block,
    // but not the FF E1 marker; here the TIFF block is 8 + 2 + 24 + 4 = 38 bytes, so len is 46.
    const quint16 len = quint16(2 + 6 + tiff.size());
    // JPEG segment lengths are big-endian whatever byte order the TIFF block uses.
    app1 += char(len >> 8);
    app1 += char(len & 0xff);
    app1 += QByteArray("Exif\0\0", 6) + tiff;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Sum of absolute RGB differences with alpha ignored, ranging from 0 to 765.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Mean absolute difference per channel.
double meanError(const QImage &a, const QImage &b)
{
    // Both pictures are converted so that pixel() compares like with like; the loops run over a's
    // size, so b must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            sum += colourDistance(x.pixel(i, j), y.pixel(i, j));
    // Dividing by three channels gives a mean per channel on the 0..255 scale.
    return sum / (3.0 * x.width() * x.height());
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(Paths::tmp()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which fails the comparison with the earlier
    // contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(Image, CameraPhotoIsTurnedUprightByItsExifOrientation)
{
    const QImage stored = quadrants(64, 32);
    // All eight EXIF orientations are tried; the even ones use little-endian order, so both byte
    // orders are parsed.
    for (int o = 1; o <= 8; ++o) {
        const bool le = o % 2 == 0;
        const QString path = writeFile(QStringLiteral("photo%1.jpg").arg(o), jpegWithOrientation(stored, o, le));
        SCOPED_TRACE(o);
        EXPECT_EQ(int(Image::exifOrientationOfFile(path)), o);

        // Qt's own reader agrees that this is a real, tagged JPEG: compare with its transform.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage byQt = reader.read();
        ASSERT_FALSE(byQt.isNull());
        const QImage upright = Image::readImage(path);
        ASSERT_EQ(upright.size(), byQt.size());
        // Orientations 5 to 8 include a quarter turn or a transpose, so width and height swap.
        EXPECT_EQ(upright.size(), o >= 5 ? QSize(32, 64) : QSize(64, 32));
        // The sample points sit 4 pixels inside each corner, well within one quadrant and away
        // from JPEG blur at the colour borders.
        for (const QPoint &pt : {QPoint(4, 4), QPoint(upright.width() - 5, 4), QPoint(4, upright.height() - 5),
                                 QPoint(upright.width() - 5, upright.height() - 5)})
            EXPECT_LT(colourDistance(upright.pixel(pt), byQt.pixel(pt)), 60) << pt.x() << "," << pt.y();

        // Read as stored when asked.
        EXPECT_EQ(Image::readImage(path, false).size(), QSize(64, 32));
    }

    // Orientation 6 (held upright, stored turned left): the stored bottom-left corner is now top-left.
    const QImage six = Image::readImage(QDir(Paths::tmp()).filePath(QStringLiteral("photo6.jpg")));
    // The stored picture has red top-left and blue bottom-left; turned clockwise into 32x64, blue
    // lands top-left and red top-right, near x = 27.
    EXPECT_LT(colourDistance(six.pixel(4, 4), QColor(Qt::blue).rgb()), 60);
    EXPECT_LT(colourDistance(six.pixel(27, 4), QColor(Qt::red).rgb()), 60);
}

TEST(Image, DamagedExifBlocksReadAsUpright)
{
    // EXIF value 6 maps to ImageOrientation::Right, as the check after the loop asserts.
    const QByteArray tagged = jpegWithOrientation(quadrants(16, 16), 6, false);
    // Every cut of the file: never a crash, and either the tag or "no tag".
    for (qsizetype n = 0; n <= tagged.size(); n += 1) {
        const ImageOrientation o = Image::exifOrientation(tagged.left(n));
        ASSERT_TRUE(o == ImageOrientation::Up || o == ImageOrientation::Right) << n;
    }
    EXPECT_EQ(Image::exifOrientation(tagged), ImageOrientation::Right);

    QByteArray badOffset = tagged;
    // The first "MM" is the TIFF byte-order mark, and tiff + 4 is the most significant byte of the
    // big-endian IFD0 offset, so 0x7f makes the offset close to 2^31.
    const qsizetype tiff = badOffset.indexOf("MM");
    badOffset[tiff + 4] = char(0x7f);   // IFD0 far beyond the block
    QByteArray badValue = tagged;
    // The orientation entry starts with tag 01 12 and type 00 03; its value field begins at +8, so
    // +9 is the low byte of the big-endian short.
    badValue[badValue.indexOf(QByteArray("\x01\x12\x00\x03", 4)) + 9] = char(9);   // orientation 9 does not exist
    // The last case is a start marker followed by an EXIF segment that claims 0xFFFF bytes but has
    // none.
    const QByteArray cases[] = {badOffset, badValue, QByteArray("not a jpeg"), QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6)};
    for (const QByteArray &c : cases)
        EXPECT_EQ(Image::exifOrientation(c), ImageOrientation::Up);
    EXPECT_EQ(Image::exifOrientationOfFile(QStringLiteral("/nonexistent.jpg")), ImageOrientation::Up);
}

TEST(Image, JpegQualityTradesSizeForFidelity)
{
    // A photo-like picture: a gradient with noise.
    QImage photo(320, 240, QImage::Format_RGB32);
    // A fixed seed keeps the picture, and so the compared sizes and errors, the same on every run.
    QRandomGenerator rng(42);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const int n = int(rng.bounded(12));
            // Every channel stays within 0..255: red reaches at most 239 + 11 = 250, and green and
            // blue do the same.
            photo.setPixel(x, y, qRgb(x * 240 / 320 + n, y * 240 / 240 + n, (x + y) * 240 / 560 + n));
        }
    const QByteArray high = Image::jpegRepresentation(photo, 0.9);
    const QByteArray low = Image::jpegRepresentation(photo, 0.1);
    ASSERT_FALSE(high.isEmpty());
    ASSERT_FALSE(low.isEmpty());
    EXPECT_LT(low.size() * 2, high.size());

    const QImage highBack = Image::imageWithData(high), lowBack = Image::imageWithData(low);
    ASSERT_EQ(highBack.size(), photo.size());
    ASSERT_EQ(lowBack.size(), photo.size());
    EXPECT_LT(meanError(photo, highBack), 6.0);
    EXPECT_GT(meanError(photo, lowBack), meanError(photo, highBack));

    // Qualities outside 0..1 are clamped, not passed on.
    EXPECT_EQ(Image::jpegRepresentation(photo, 7.0), Image::jpegRepresentation(photo, 1.0));
    // Out-of-range qualities must give byte-identical output to the nearest bound.
    EXPECT_EQ(Image::jpegRepresentation(photo, -1.0), Image::jpegRepresentation(photo, 0.0));
    EXPECT_TRUE(Image::jpegRepresentation(QImage(), 0.5).isEmpty());

    // The photos/1 folder may not exist yet, so writeJpeg has to create it.
    const QString path = QDir(Paths::documents()).filePath(QStringLiteral("photos/1/idFront.jpg"));
    ASSERT_TRUE(Image::writeJpeg(photo, path, 0.5));
    EXPECT_EQ(Image::readImage(path).size(), photo.size());
}

TEST(Image, FailedWriteKeepsThePreviousFile)
{
    const QString path = QDir(Paths::documents()).filePath(QStringLiteral("myBusinessPic/card.png"));
    const QImage img = quadrants(20, 10);
    ASSERT_TRUE(Image::writePng(img, path));   // the folder is made
    // PNG is lossless, so the decoded picture must equal the original exactly.
    EXPECT_EQ(Image::readImage(path), img);    // lossless
    const QByteArray before = readAll(path);

    Error error;
    EXPECT_FALSE(Image::writePng(QImage(), path, &error));
    EXPECT_TRUE(error.is(ImageErrorDomain, ImageNullImage));
    // The path treats the existing PNG file as a folder, so the write must fail and the PNG must
    // stay byte for byte as before.
    EXPECT_FALSE(Image::writeJpeg(img, path + QStringLiteral("/x.jpg"), 0.5, &error));   // a file is in the way
    EXPECT_TRUE(error.is(ImageErrorDomain, ImageWriteFailure));
    EXPECT_EQ(readAll(path), before);

    EXPECT_TRUE(Image::readImage(QDir(Paths::tmp()).filePath(QStringLiteral("none.png")), true, &error).isNull());
    EXPECT_TRUE(error.is(ImageErrorDomain, ImageFileNotFound));
    EXPECT_TRUE(Image::readImage(writeFile(QStringLiteral("bad.jpg"), "not an image"), true, &error).isNull());
    EXPECT_TRUE(error.is(ImageErrorDomain, ImageUnreadable));
}

TEST(Image, ScaleCropAndDraw)
{
    // Each case expects the aspect ratio to be kept inside the bounds with no enlargement:
    // 3264x2448 into 640x640 scales by 640/3264, giving height 480; 1000x10 gives 6.4, truncated
    // to 6; 10000x1 gives 0.064, held at 1.
    const struct {
        QSize image, bounds, result;
    } fits[] = {
        {{320, 240}, {640, 640}, {320, 240}},   // small enough: unchanged
        {{3264, 2448}, {640, 640}, {640, 480}},
        {{2448, 3264}, {640, 640}, {480, 640}},
        {{3264, 2448}, {640, 1080}, {640, 480}},
        {{1000, 10}, {640, 640}, {640, 6}},
        {{10000, 1}, {640, 640}, {640, 1}},     // never a zero side
    };
    for (const auto &f : fits) {
        QImage img(f.image, QImage::Format_RGB32);
        img.fill(Qt::gray);
        EXPECT_EQ(Image::scaledToFit(img, f.bounds).size(), f.result) << f.image.width() << "x" << f.image.height();
    }

    // Fill and crop keeps the centre: a 200x100 red|blue picture into 100x100 shows both halves.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QPainter(&wide).fillRect(100, 0, 100, 100, Qt::blue);
    // Scaling to a height of 100 leaves 200x100 unchanged, and the centre crop takes columns 50 to
    // 149, so x = 10 shows red column 60 and x = 90 shows blue column 140.
    const QImage square = Image::scaledAndCropped(wide, QSize(100, 100));
    ASSERT_EQ(square.size(), QSize(100, 100));
    EXPECT_LT(colourDistance(square.pixel(10, 50), QColor(Qt::red).rgb()), 30);
    EXPECT_LT(colourDistance(square.pixel(90, 50), QColor(Qt::blue).rgb()), 30);

    // The rectangle runs past the 200x100 picture and is clipped to 50x50; one wholly outside
    // gives a null image.
    EXPECT_EQ(Image::cropped(wide, QRect(150, 50, 100, 100)).size(), QSize(50, 50));   // clipped
    EXPECT_TRUE(Image::cropped(wide, QRect(300, 0, 10, 10)).isNull());
    EXPECT_EQ(Image::rotated(wide, 90).size(), QSize(100, 200));

    // A watermark stretched over the whole photo.
    QImage mark(2, 2, QImage::Format_ARGB32);
    mark.fill(QColor(0, 255, 0, 255));
    // An opaque 2x2 mark stretched over 200x100 must turn even the far corners green.
    const QImage marked = Image::drawImage(wide, mark);
    EXPECT_EQ(marked.size(), wide.size());
    EXPECT_LT(colourDistance(marked.pixel(5, 5), QColor(Qt::green).rgb()), 10);
    EXPECT_LT(colourDistance(marked.pixel(195, 95), QColor(Qt::green).rgb()), 10);

    QImage white(200, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    QFont font;
    font.setPixelSize(30);
    // The text mixes CJK and Latin; more than 50 strongly red pixels show that glyphs were
    // actually painted.
    const QImage texted = Image::drawText(white, QStringLiteral("样本 Sample"), QPointF(10, 40), font, Qt::red);
    int reddish = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (qRed(texted.pixel(x, y)) > 200 && qGreen(texted.pixel(x, y)) < 80)
                ++reddish;
    EXPECT_GT(reddish, 50);
}

TEST(Image, NamedImagesComeFromTheAppPackage)
{
    // The package path is swapped for a temporary folder and the named cache is cleared both here
    // and at the end, so no images cached by other tests are seen or left behind.
    QTemporaryDir bundle;
    const QString saved = Paths::bundle();
    Paths::setBundle(bundle.path());
    Image::clearNamedCache();
    QDir(bundle.path()).mkpath(QStringLiteral("images"));
    const QString images = bundle.path() + QStringLiteral("/images/");
    quadrants(10, 10).save(images + QStringLiteral("network.png"));
    quadrants(40, 20).save(images + QStringLiteral("nav_btn_bg@2x.png"));
    QFile svg(images + QStringLiteral("logo.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='12'>"
              "<rect width='24' height='12' fill='#ff0000'/></svg>");
    svg.close();

    EXPECT_EQ(Image::pointSizeOfImageNamed(QStringLiteral("network")), QSize(10, 10));
    // A @2x file reports half its pixel size, 40x20 becoming 20x10, whether the name is given with
    // or without .png.
    EXPECT_EQ(Image::pointSizeOfImageNamed(QStringLiteral("nav_btn_bg")), QSize(20, 10));   // a 2x bitmap
    EXPECT_EQ(Image::pointSizeOfImageNamed(QStringLiteral("nav_btn_bg.png")), QSize(20, 10));
    const QImage logo = Image::imageNamed(QStringLiteral("logo"));
    ASSERT_FALSE(logo.isNull());
    // The drawing is rendered at the 24x12 size it declares, in device-independent pixels.
    EXPECT_EQ(logo.deviceIndependentSize().toSize(), QSize(24, 12));
    EXPECT_LT(colourDistance(logo.pixel(logo.width() / 2, logo.height() / 2), QColor(Qt::red).rgb()), 10);
    // A bitmap name finds the drawing when the package has no bitmap of it.
    EXPECT_EQ(Image::pointSizeOfImageNamed(QStringLiteral("logo.png")), QSize(24, 12));
    EXPECT_TRUE(Image::imageNamed(QStringLiteral("logo.jpg")).isNull()) << "only a PNG name stands for a drawing";
    EXPECT_TRUE(Image::imageNamed(QStringLiteral("missing")).isNull());
    // A name that climbs out of the package must find nothing.
    EXPECT_TRUE(Image::imageNamed(QStringLiteral("../../../../etc/passwd")).isNull());   // stays in the package

    Paths::setBundle(saved);
    Image::clearNamedCache();
}
