// Fuzzes the readers of camera stills: the EXIF orientation scan and the JPEG region reader that
// decodes, turns and scales a part of the still in one pass. The first five bytes pick what the
// capture asks for (the turn, the part of the stored bitmap, the output size); the rest is the
// still. A damaged still must give the upright orientation or a null image, never a crash, and a
// picture that comes back has exactly the size and format asked for.
#include "platform/Image.h"
#include "platform/JpegCodec.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// A part of `stored` from two bytes per axis: where it starts and how far it reaches, both as
// fractions of the stored side, so that most picks fall inside whatever size the header gives.
QRect partOf(const QSize &stored, const uint8_t *p)
{
    auto axis = [](int side, uint8_t from, uint8_t span, int *start, int *length) {
        *start = int(qint64(side) * from / 256);
        *length = std::max(1, int(qint64(side) * (span + 1) / 256));
    };
    int x, w, y, h;
    axis(stored.width(), p[0] >> 4 << 4, p[1], &x, &w);
    axis(stored.height(), (p[0] & 0x0F) << 4, p[2], &y, &h);
    return QRect(x, y, w, h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const QByteArray still(reinterpret_cast<const char *>(data + 5), int(size - 5));

    const kit::ImageOrientation exif = kit::Image::exifOrientation(still);
    if (int(exif) < 1 || int(exif) > 8)
        __builtin_trap();

    kit::JpegRegionReader reader(still);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return 0;
    // Huge headers are read above; decoding them only costs the fuzzer time.
    if (qint64(stored.width()) * stored.height() > qint64(1) << 22)
        return 0;
    const auto orientation = kit::ImageOrientation(data[4] % 8 + 1);
    const QRect part = partOf(stored, data);
    // Output sides of 1 to 64 pixels: shrinking and growing, thin strips and odd sizes.
    const QSize upright(data[3] % 64 + 1, (data[3] / 64 + 1) * (data[4] / 8 % 16 + 1));
    const QImage picture = reader.readUpright(part, orientation, upright);
    if (!picture.isNull() && (picture.size() != upright || picture.format() != QImage::Format_RGB32))
        __builtin_trap();
    // The reader is used up: a second read gives nothing.
    if (!reader.readUpright(part, orientation, upright).isNull())
        __builtin_trap();
    return 0;
}
