#include "ui/camera/ZBarImageScanner.h"

#include <zbar.h>

#include <cstring>

// The library's C interface, which its header puts in a namespace of its own for C++.
using namespace zbar;

ZBarImageScanner::ZBarImageScanner() : scanner_(zbar_image_scanner_create())
{
    // The defaults of the library: every symbology it decodes unless told otherwise.
    zbar_image_scanner_set_config(scanner_, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
}

ZBarImageScanner::~ZBarImageScanner()
{
    zbar_image_scanner_destroy(scanner_);
}

namespace {

// Luminance of 32-bit pixels with integer Rec. 601 weights: the camera's frames are RGB32, and
// this loop (which the compiler vectorises) is several times quicker than a general conversion,
// so that turning a frame grey stays a small part of its decode.
void greyFromRgb32(const QImage &image, uchar *out, qsizetype outBytesPerLine)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        uchar *o = out + y * outBytesPerLine;
        for (int x = 0; x < width; ++x) {
            const quint32 p = row[x];
            o[x] = uchar((((p >> 16) & 0xff) * 77 + ((p >> 8) & 0xff) * 150 + (p & 0xff) * 29) >> 8);
        }
    }
}

bool isRgb32(const QImage &image)
{
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

QImage ZBarImageScanner::greyImage(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return image;
    if (!isRgb32(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage grey(image.size(), QImage::Format_Grayscale8);
    greyFromRgb32(image, grey.bits(), grey.bytesPerLine());
    return grey;
}

QList<ZBarSymbol> ZBarImageScanner::scanImage(const QImage &image)
{
    if (image.isNull())
        return {};
    if (isRgb32(image)) {
        // Straight into the scanner's own buffer, rows packed as ZBar reads them.
        packed_.resize(qsizetype(image.width()) * image.height());
        auto *out = reinterpret_cast<uchar *>(packed_.data());
        greyFromRgb32(image, out, image.width());
        return scanGrey(out, image.width(), image.height(), image.width());
    }
    const QImage grey = greyImage(image);
    return scanGrey(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine());
}

QList<ZBarSymbol> ZBarImageScanner::scanGrey(const uchar *grey, int width, int height, qsizetype bytesPerLine)
{
    if (!grey || width <= 0 || height <= 0 || bytesPerLine < width)
        return {};
    const uchar *data = grey;
    // ZBar reads rows packed together; pad bytes at a row's end would shift every row after it.
    if (bytesPerLine != width) {
        packed_.resize(qsizetype(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(packed_.data() + qsizetype(y) * width, grey + qsizetype(y) * bytesPerLine, size_t(width));
        data = reinterpret_cast<const uchar *>(packed_.constData());
    }
    zbar_image_t *zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(width), unsigned(height));
    zbar_image_set_data(zimage, data, size_t(width) * size_t(height), nullptr);
    QList<ZBarSymbol> symbols;
    if (zbar_scan_image(scanner_, zimage) > 0) {
        for (const zbar_symbol_t *s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s)) {
            const char *text = zbar_symbol_get_data(s);
            const unsigned length = zbar_symbol_get_data_length(s);
            symbols.append({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                            QString::fromUtf8(text, qsizetype(length))});
        }
    }
    zbar_image_destroy(zimage);
    return symbols;
}
