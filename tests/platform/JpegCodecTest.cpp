/*
 * Tests the JPEG region reader and the direct encoder against Qt's own JPEG path. Test pictures
 * are four-colour quadrant images saved by Qt's writer; where an orientation is needed, a
 * hand-built EXIF APP1 block is spliced in. The reader's cropped, turned and scaled output is
 * compared with a reference: Qt decodes the stored bitmap, the part is copied and turned with
 * Image::applyOrientation, then smoothly scaled. The comparison checks size, format, the colour at
 * each visible quadrant's centre and the mean error. Other tests feed empty, foreign or truncated
 * data, and check which images encodeJpegDirect takes and how its output reads back through Qt.
 */
#include "platform/Image.h"
#include "platform/JpegCodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace {

// Size of every stored (unturned) test bitmap; expectMatchesReference finds the quadrants from
// these constants, so any JPEG it checks must be made at this size.
constexpr int StoredW = 64, StoredH = 40;

// Four quadrants of different colours, so that every turn, mirror and misplaced crop shows.
const QRgb QuadrantColours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// The right and bottom quadrants take w - w / 2 and h - h / 2, so odd sizes are covered without a
// gap: w = 45 gives a left half of 22 columns and a right half of 23 starting at x 22.
QImage quadrants(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(QuadrantColours[0]));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(QuadrantColours[1]));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(QuadrantColours[2]));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(QuadrantColours[3]));
    return img;
}

// Used both to make test inputs and as the yardstick that encodeJpegDirect's output is measured
// against.
QByteArray qtJpeg(const QImage &image, int quality = 95)
{
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "JPEG", quality);
    return jpeg;
}

// A camera-style JPEG: the bitmap as stored plus a big-endian EXIF block with the orientation tag.
QByteArray jpegWithOrientation(const QImage &stored, int orientation)
{
    const QByteArray jpeg = qtJpeg(stored);
    // Big-endian writers, matching the MM byte-order mark of the TIFF header; u32 is two u16
    // halves, high half first.
    auto u16 = [](quint16 v) {
        const char b[2] = {char(v >> 8), char(v & 0xff)};
        return QByteArray(b, 2);
    };
    auto u32 = [&](quint32 v) { return u16(quint16(v >> 16)) + u16(quint16(v)); };
    // TIFF header: byte order, the magic 42, then offset 8 to IFD0, which therefore starts right
    // after these 8 bytes.
    QByteArray tiff("MM");
    tiff += u16(42) + u32(8);
    tiff += u16(1);   // IFD0 with the orientation only, and no next IFD
    // One 12-byte TIFF entry: tag, type 3 (SHORT), count 1, then the value left-justified in the
    // 4-byte value field, padded by a zero SHORT.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(quint16(orientation)) + u16(0);
    tiff += u32(0);
    // The explicit length 6 keeps the two zero bytes after Exif, which a plain C string would cut
    // off.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The APP1 segment goes right after the two-byte start-of-image marker; its length field
    // counts its own 2 bytes plus the payload but not the marker.
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + u16(quint16(2 + payload.size())) + payload + jpeg.mid(2);
}

QImage qtDecode(const QByteArray &data)
{
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "jpeg");
    // Without this Qt would apply the EXIF orientation itself; the tests need the stored bitmap so
    // the reference can turn it once, explicitly.
    reader.setAutoTransform(false);
    return reader.read();
}

// What the app does when libjpeg-turbo cannot help: Qt decodes the stored bitmap, the part is
// copied, turned upright and smoothly scaled.
QImage referencePart(const QByteArray &jpeg, const QRect &source, ImageOrientation o, const QSize &uprightSize)
{
    // The part is clipped to the bitmap before copying, so a source reaching past the edges yields
    // only its visible piece; IgnoreAspectRatio lets the output aspect differ from the part's.
    const QImage stored = qtDecode(jpeg).convertToFormat(QImage::Format_RGB32);
    const QRect part = source.intersected(stored.rect());
    return Image::applyOrientation(stored.copy(part), o).scaled(uprightSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Where a point of the stored part (as fractions of its width and height) lands in the upright
// picture, as fractions of its width and height.
QPointF uprightFraction(ImageOrientation o, double u, double v)
{
    // Right maps (u, v) to (1 - v, u): the stored top-left (0, 0) lands at the upright top-right
    // (1, 0), a quarter turn clockwise. The four cases that swap u and v are those whose upright
    // width follows the stored height.
    switch (o) {
    case ImageOrientation::Up: return {u, v};
    case ImageOrientation::UpMirrored: return {1 - u, v};
    case ImageOrientation::Down: return {1 - u, 1 - v};
    case ImageOrientation::DownMirrored: return {u, 1 - v};
    case ImageOrientation::LeftMirrored: return {v, u};
    case ImageOrientation::Right: return {1 - v, u};
    case ImageOrientation::RightMirrored: return {1 - v, 1 - u};
    case ImageOrientation::Left: return {v, 1 - u};
    }
    // Reached only for a value outside the listed cases; it is treated as upright.
    return {u, v};
}

int colourDistance(QRgb a, QRgb b)
{
    // Sum of the three channel differences, 0 to 765; alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

std::string rgbText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) + ")";
}

std::string sizeText(const QSize &s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// Mean absolute difference per channel of two images of the same size.
double meanError(const QImage &a, const QImage &b)
{
    // Walks a's size only; callers compare images they have already brought to the same size.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += colourDistance(a.pixel(x, y), b.pixel(x, y));
    // Dividing by three channels and the pixel count makes the result per channel: 8.0 means an
    // average of 8 levels off.
    return sum / (3.0 * a.width() * a.height());
}

// Checks `got` against the reference path: exact size and format, the colour at the centre of
// every quadrant part that is big enough in the output to have a centre away from any edge, and
// the mean difference over the whole picture.
void expectMatchesReference(const QImage &got, const QByteArray &jpeg, const QRect &source, ImageOrientation o,
                            const QSize &uprightSize)
{
    // These fatal assertions return from this helper only, not from the calling test, so later
    // cases of a loop still run.
    ASSERT_FALSE(got.isNull());
    ASSERT_EQ(got.size(), uprightSize) << "got " << sizeText(got.size()) << ", want " << sizeText(uprightSize);
    EXPECT_EQ(got.format(), QImage::Format_RGB32);
    const QImage want = referencePart(jpeg, source, o, uprightSize);
    ASSERT_EQ(want.size(), uprightSize);

    // The same clipping as referencePart, against the fixed stored size.
    const QRect part = source.intersected(QRect(0, 0, StoredW, StoredH));
    // The quadrants as drawn by quadrants() for the even stored size, each 32x20.
    const QRect quads[4] = {QRect(0, 0, StoredW / 2, StoredH / 2), QRect(StoredW / 2, 0, StoredW / 2, StoredH / 2),
                            QRect(0, StoredH / 2, StoredW / 2, StoredH / 2),
                            QRect(StoredW / 2, StoredH / 2, StoredW / 2, StoredH / 2)};
    int checked = 0;
    for (int q = 0; q < 4; ++q) {
        const QRect r = quads[q].intersected(part);
        if (r.isEmpty())
            continue;
        // The quadrant's part in the upright output, in output pixels.
        auto toOutput = [&](double sx, double sy) {
            // A stored point becomes a fraction of the clipped part, is turned, then scaled to
            // output pixels: for Up, part (6,4,50,30) and output 36x22, the stored centre (32,20)
            // maps to (26/50·36, 16/30·22) = (18.72, 11.73).
            const QPointF f = uprightFraction(o, (sx - part.left()) / part.width(), (sy - part.top()) / part.height());
            return QPointF(f.x() * uprightSize.width(), f.y() * uprightSize.height());
        };
        // Only opposite corners are mapped; normalized() reorders them because a mirror or turn
        // can swap left and right or top and bottom.
        const QRectF area = QRectF(toOutput(r.left(), r.top()), toOutput(r.left() + r.width(), r.top() + r.height()))
                                .normalized();
        if (area.width() < 4 || area.height() < 4)
            continue;   // too thin to have pixels untouched by the scalers' blending
        const QPoint c(int(area.center().x()), int(area.center().y()));
        SCOPED_TRACE("quadrant " + std::to_string(q) + " at " + std::to_string(c.x()) + "," + std::to_string(c.y()));
        // The first bound ties the reader to the reference; the second, looser one catches both
        // agreeing on a wrong colour, such as a misplaced crop.
        EXPECT_LE(colourDistance(got.pixel(c), want.pixel(c)), 30)
            << "got " << rgbText(got.pixel(c)) << ", reference " << rgbText(want.pixel(c));
        EXPECT_LE(colourDistance(got.pixel(c), QuadrantColours[q]), 45)
            << "got " << rgbText(got.pixel(c)) << ", drawn " << rgbText(QuadrantColours[q]);
        ++checked;
    }
    // Guards against a case in which every quadrant was skipped and only the mean was checked.
    EXPECT_GT(checked, 0) << "no quadrant big enough to check";
    EXPECT_LT(meanError(got, want), 8.0);
}

} // namespace

TEST(JpegRegionReader, EveryExifOrientationMatchesQtsDecodeTurnAndScale)
{
    const QImage stored = quadrants(StoredW, StoredH);
    // A part around the picture's centre, off-centre so that a mirrored crop shows, shrunk to an
    // output whose aspect differs from the part's.
    const QRect source(6, 4, 50, 30);
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const auto orientation = ImageOrientation(o);
        const QByteArray jpeg = jpegWithOrientation(stored, o);
        // Confirms the hand-built EXIF block parses before the reader is judged on it.
        ASSERT_EQ(Image::exifOrientation(jpeg), orientation);
        const bool sideways = o >= 5;
        // Sideways orientations swap the output's width and height.
        const QSize upright = sideways ? QSize(22, 36) : QSize(36, 22);
        JpegRegionReader reader(jpeg);
        EXPECT_EQ(reader.size(), QSize(StoredW, StoredH));   // the stored bitmap, never turned
        expectMatchesReference(reader.readUpright(source, orientation, upright), jpeg, source, orientation, upright);
    }
}

TEST(JpegRegionReader, PartsAndOutputSizes)
{
    struct Case {
        const char *name;
        QRect source;
        int orientation;
        QSize upright;
    };
    const Case cases[] = {
        {"whole picture shrunk by a quarter (the decoder's own scaling)", QRect(0, 0, 64, 40), 1, QSize(16, 10)},
        {"whole picture shrunk unevenly", QRect(0, 0, 64, 40), 1, QSize(25, 13)},
        {"part shrunk, decoder scaling with a fractional origin", QRect(5, 3, 45, 29), 1, QSize(11, 7)},
        {"part shrunk sideways, decoder scaling", QRect(5, 3, 45, 29), 6, QSize(7, 11)},
        {"part grown", QRect(20, 12, 24, 16), 1, QSize(60, 40)},
        {"part grown sideways and mirrored", QRect(20, 12, 24, 16), 7, QSize(40, 60)},
        {"one to one copy", QRect(8, 6, 48, 28), 1, QSize(48, 28)},
        {"one to one copy turned", QRect(8, 6, 48, 28), 8, QSize(28, 48)},
        {"odd-sized part", QRect(11, 7, 37, 23), 3, QSize(37, 23)},
        {"odd-sized part, odd output", QRect(11, 7, 37, 23), 5, QSize(19, 31)},
        {"part at the bottom-right edge", QRect(24, 14, 40, 26), 1, QSize(20, 13)},
        {"part at the top-left edge, turned", QRect(0, 0, 40, 26), 6, QSize(26, 40)},
        {"part reaching past the picture is clipped to it", QRect(24, 14, 100, 100), 2, QSize(40, 26)},
        {"part reaching past the picture, sideways", QRect(-10, -10, 50, 36), 8, QSize(26, 40)},
        {"upright size taller than wide from a wide part", QRect(0, 0, 64, 40), 4, QSize(12, 40)},
    };
    const QImage stored = quadrants(StoredW, StoredH);
    // Every case gets a JPEG carrying its own orientation, over the same stored bitmap.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = jpegWithOrientation(stored, c.orientation);
        JpegRegionReader reader(jpeg);
        const auto o = ImageOrientation(c.orientation);
        expectMatchesReference(reader.readUpright(c.source, o, c.upright), jpeg, c.source, o, c.upright);
    }
}

TEST(JpegRegionReader, GreyscaleJpegComesOutInColourLayout)
{
    // Qt's writer gets a Grayscale8 image here, so the reader must expand it to RGB32 itself.
    const QImage grey = quadrants(StoredW, StoredH).convertToFormat(QImage::Format_Grayscale8);
    const QByteArray jpeg = qtJpeg(grey);
    JpegRegionReader reader(jpeg);
    const QImage got = reader.readUpright(QRect(0, 0, StoredW, StoredH), ImageOrientation::Right, QSize(20, 32));
    ASSERT_FALSE(got.isNull());
    ASSERT_EQ(got.size(), QSize(20, 32));
    EXPECT_EQ(got.format(), QImage::Format_RGB32);
    const QImage want = referencePart(jpeg, QRect(0, 0, StoredW, StoredH), ImageOrientation::Right, QSize(20, 32));
    // Only the mean is checked; no quadrant centres.
    EXPECT_LT(meanError(got, want), 8.0);
}

TEST(JpegRegionReader, UnreadableDataGivesNoSizeAndNoImage)
{
    const QByteArray good = qtJpeg(quadrants(StoredW, StoredH));
    // A valid start marker followed by bytes that form no valid segment.
    const QByteArray markerThenGarbage = QByteArray("\xFF\xD8", 2) + QByteArray(200, '\x5a');
    struct Case {
        const char *name;
        QByteArray data;
    };
    // The last case cuts 20 bytes before the start-of-scan marker, so the header ends partway
    // through its segments.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray(500, '\x37')},
        {"a PNG", [] {
             QByteArray png;
             QBuffer b(&png);
             b.open(QIODevice::WriteOnly);
             quadrants(8, 8).save(&b, "PNG");
             return png;
         }()},
        {"start marker only", good.left(2)},
        {"start marker then garbage", markerThenGarbage},
        {"cut inside the header", good.left(good.indexOf(QByteArray("\xFF\xDA", 2)) - 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JpegRegionReader reader(c.data);
        // A reader that failed to read the header reports an invalid size, and readUpright must
        // then give a null image.
        EXPECT_FALSE(reader.size().isValid());
        EXPECT_TRUE(reader.readUpright(QRect(0, 0, 16, 16), ImageOrientation::Up, QSize(8, 8)).isNull());
    }
}

TEST(JpegRegionReader, TruncatedScanDataNeitherCrashesNorChangesTheSize)
{
    const QByteArray good = qtJpeg(quadrants(StoredW, StoredH));
    // Offset of the start-of-scan marker; every cut below (4 and 40 bytes in, halfway to the end,
    // just before the last two bytes) leaves the header whole and the scan incomplete.
    const qsizetype scan = good.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    for (const qsizetype cut : {scan + 4, scan + 40, (scan + good.size()) / 2, good.size() - 2}) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(good.size()));
        const QByteArray data = good.left(cut);
        JpegRegionReader reader(data);
        // Rejecting the data is allowed; a reader that does report a size must report the true
        // one.
        if (!reader.size().isValid())
            continue;
        EXPECT_EQ(reader.size(), QSize(StoredW, StoredH));
        for (int o : {1, 6}) {
            // A fresh reader for each read, as one reader decodes only once.
            JpegRegionReader again(data);
            const QSize upright = o == 6 ? QSize(20, 30) : QSize(30, 20);
            const QImage got = again.readUpright(QRect(0, 0, StoredW, StoredH), ImageOrientation(o), upright);
            // A null image is accepted; any image returned must have the asked size.
            if (!got.isNull()) {
                EXPECT_EQ(got.size(), upright);
            }
        }
    }
}

TEST(JpegRegionReader, NothingToReadGivesNoImage)
{
    const QByteArray jpeg = qtJpeg(quadrants(StoredW, StoredH));
    struct Case {
        const char *name;
        QRect source;
        QSize upright;
    };
    const Case cases[] = {
        {"part outside the picture", QRect(100, 100, 10, 10), QSize(8, 8)},
        {"empty part", QRect(10, 10, 0, 5), QSize(8, 8)},
        {"empty output", QRect(0, 0, 64, 40), QSize(0, 10)},
        {"invalid output", QRect(0, 0, 64, 40), QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JpegRegionReader reader(jpeg);
        ASSERT_TRUE(reader.size().isValid());
        // A readable header with nothing to read or nowhere to put it still gives a null image.
        EXPECT_TRUE(reader.readUpright(c.source, ImageOrientation::Up, c.upright).isNull());
    }
    // One read per reader: the second call has nothing left to decode.
    JpegRegionReader reader(jpeg);
    EXPECT_FALSE(reader.readUpright(QRect(0, 0, 64, 40), ImageOrientation::Up, QSize(16, 10)).isNull());
    EXPECT_TRUE(reader.readUpright(QRect(0, 0, 64, 40), ImageOrientation::Up, QSize(16, 10)).isNull());
}

TEST(JpegEncodeDirect, OpaqueImagesRoundTripFromTheirRows)
{
    // Rows padded beyond the pixels, so that an encoder reading the bits as one block shows.
    static uchar padded[31 * 256];
    const QImage paddedSource = quadrants(45, 31, QImage::Format_RGB888);
    QImage paddedRgb32(padded, 45, 31, 256, QImage::Format_RGB32);
    {
        QPainter p(&paddedRgb32);
        // drawImage converts the RGB888 quadrants into the wrapped RGB32 rows.
        p.drawImage(0, 0, paddedSource);
    }
    struct Case {
        const char *name;
        QImage image;
    };
    const Case cases[] = {
        {"RGB32", quadrants(StoredW, StoredH)},
        {"RGB888 with an odd width", quadrants(63, 41, QImage::Format_RGB888)},
        {"RGB32 over rows wider than the picture", paddedRgb32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = c.image;
        image.setDotsPerMeterX(5906);   // 150 dpi
        image.setDotsPerMeterY(3937);   // 100 dpi
        QByteArray out;
        ASSERT_TRUE(encodeJpegDirect(image, 95, &out));
        const QImage back = qtDecode(out);
        ASSERT_FALSE(back.isNull());
        ASSERT_EQ(back.size(), image.size()) << sizeText(back.size());
        EXPECT_LT(meanError(back.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32)), 10.0);
        // The tolerance of 40 dots per metre is just over one dpi (39.37).
        EXPECT_NEAR(back.dotsPerMeterX(), 5906, 40);
        EXPECT_NEAR(back.dotsPerMeterY(), 3937, 40);
        // The same picture through Qt's writer looks the same.
        const QImage viaQt = qtDecode(qtJpeg(image));
        // Against Qt's own output at the same quality the bound is ten times tighter than against
        // the source.
        EXPECT_LT(meanError(back.convertToFormat(QImage::Format_RGB32), viaQt.convertToFormat(QImage::Format_RGB32)), 1.0);
    }
}

TEST(JpegEncodeDirect, OtherImagesAreLeftToQtsWriter)
{
    QImage indexed = quadrants(24, 16).convertToFormat(QImage::Format_Indexed8);
    QImage translucent(24, 16, QImage::Format_ARGB32);
    translucent.fill(qRgba(0, 0, 255, 128));
    QImage withText = quadrants(24, 16);
    withText.setText(QStringLiteral("Comment"), QStringLiteral("kept by Qt's writer"));
    QImage withColourSpace = quadrants(24, 16);
    withColourSpace.setColorSpace(QColorSpace::SRgb);
    struct Case {
        const char *name;
        QImage image;
    };
    const Case cases[] = {
        {"indexed", indexed},
        {"with alpha", translucent},
        {"greyscale", quadrants(24, 16).convertToFormat(QImage::Format_Grayscale8)},
        {"with a text", withText},
        {"with a colour space", withColourSpace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray out("untouched");
        // On refusal the output buffer must keep its previous content.
        EXPECT_FALSE(encodeJpegDirect(c.image, 90, &out));
        EXPECT_EQ(out, QByteArray("untouched"));
        // The app's encoder still writes a JPEG for it, through Qt.
        const QByteArray jpeg = Image::jpegRepresentation(c.image, 0.9);
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
        const QImage back = qtDecode(jpeg);
        ASSERT_EQ(back.size(), c.image.size());
    }
    QByteArray out("untouched");
    // A null image and a null output pointer are both refused, the first again leaving the buffer
    // untouched.
    EXPECT_FALSE(encodeJpegDirect(QImage(), 90, &out));
    EXPECT_EQ(out, QByteArray("untouched"));
    EXPECT_FALSE(encodeJpegDirect(quadrants(8, 8), 90, nullptr));
}
