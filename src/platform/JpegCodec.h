#pragma once
// JPEG straight through libjpeg-turbo, for the paths where Qt's image plugin costs too much:
// Qt decodes a whole JPEG into one pixel format and converts it, then turns, scales and
// re-converts it for the encoder, one full-size copy per step. Here a camera still is decoded
// only where it is needed, directly into QImage's RGB32 layout, and turned and scaled while its
// rows come out of the decoder; and RGB32 images are encoded without a conversion.
//
// Both fall back (null image, false) wherever libjpeg-turbo cannot do the job the same way, so
// that the callers keep Qt's path for those inputs.
#include "platform/Image.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>

namespace kit {

class JpegRegionReader {
public:
    // Reads the header of JPEG data; the data must outlive the reader.
    explicit JpegRegionReader(const QByteArray &data);
    ~JpegRegionReader();
    JpegRegionReader(const JpegRegionReader &) = delete;
    JpegRegionReader &operator=(const JpegRegionReader &) = delete;

    // The stored bitmap's size; invalid when the data is not a JPEG libjpeg-turbo can read.
    QSize size() const;

    // The part `source` of the stored bitmap (clipped to it), turned upright as `orientation`
    // says and scaled to `uprightSize` (aspect not kept): area-averaged where it shrinks,
    // bilinear where it grows. Format_RGB32. Null when the data cannot be decoded in colour
    // (then nothing is left to read: one call per reader).
    QImage readUpright(const QRect &source, ImageOrientation orientation, const QSize &uprightSize);

    struct State;

private:
    std::unique_ptr<State> d_;
};

// Encodes an opaque RGB32 or RGB888 image without metadata (no text, no colour space) as a
// baseline JPEG at quality 0-100, with the density Qt's writer gives it. False, out untouched,
// for any other image: Qt's writer handles those.
bool encodeJpegDirect(const QImage &image, int quality, QByteArray *out);

} // namespace kit
