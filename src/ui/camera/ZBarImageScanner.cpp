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

QImage ZBarImageScanner::greyImage(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_Grayscale8)
        return image;
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QList<ZBarSymbol> ZBarImageScanner::scanImage(const QImage &image)
{
    const QImage grey = greyImage(image);
    if (grey.isNull())
        return {};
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
