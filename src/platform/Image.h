#pragma once
// Image helpers over QImage: named images of the app package, JPEG and PNG files, the EXIF
// orientation of camera photos, and scaling, cropping and drawing.
//
// A QImage here is always a plain bitmap. A photo's orientation (how the camera held it) is read
// separately (exifOrientation) and applied with applyOrientation, or at once with readImage.
#include "platform/Error.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

namespace kit {

inline const QString ImageErrorDomain = QStringLiteral("kit.ImageErrorDomain");
enum ImageErrorCode {
    ImageFileNotFound = 1,
    ImageUnreadable = 2,    // not an image, or a format without a reader
    ImageWriteFailure = 3,  // the file could not be written (any previous file is kept)
    ImageNullImage = 4,     // nothing to write
};

// The EXIF orientation values (TIFF tag 0x0112): how to turn the stored bitmap upright.
enum class ImageOrientation {
    Up = 1,             // as stored
    UpMirrored = 2,     // mirrored left-right
    Down = 3,           // rotated 180 degrees
    DownMirrored = 4,   // mirrored top-bottom
    LeftMirrored = 5,   // transposed
    Right = 6,          // stored turned left: turn 90 degrees clockwise to view
    RightMirrored = 7,  // transversed
    Left = 8,           // stored turned right: turn 90 degrees counter-clockwise to view
};

// True for the four orientations turned a quarter, whose upright size swaps width and height.
inline bool isSideways(ImageOrientation o)
{
    return o == ImageOrientation::LeftMirrored || o == ImageOrientation::Right
        || o == ImageOrientation::RightMirrored || o == ImageOrientation::Left;
}

class Image {
public:
    // A named image of the app package: images/<name>.png, else images/<name>@2x.png, else
    // images/<name>.svg rendered at its default size. A name may carry its own extension
    // ("nav_btn_bg.png"); a bitmap name the package holds only as a drawing ("network.png" for
    // images/network.svg) gives the drawing. Loaded images are kept in memory. Null when there is none.
    static QImage imageNamed(const QString &name);
    // Size in points of a named image (the @2x bitmap counts half its pixels), invalid when absent.
    static QSize pointSizeOfImageNamed(const QString &name);

    // Reads an image file (JPEG, PNG, ...). With upright, the EXIF orientation is applied.
    static QImage readImage(const QString &path, bool upright = true, Error *error = nullptr);
    static QImage imageWithData(const QByteArray &data, bool upright = true);

    // The EXIF orientation of JPEG data or a JPEG file; Up when there is none or the data is
    // not a JPEG with a readable EXIF block.
    static ImageOrientation exifOrientation(const QByteArray &jpegData);
    static ImageOrientation exifOrientationOfFile(const QString &path);
    // The bitmap turned upright as the orientation says (sideways orientations swap width and height).
    static QImage applyOrientation(const QImage &image, ImageOrientation orientation);

    // JPEG with a quality from 0 (smallest) to 1 (best), clamped; PNG lossless. Empty for a null image.
    static QByteArray jpegRepresentation(const QImage &image, double quality);
    static QByteArray pngRepresentation(const QImage &image);
    // Write atomically: a failure leaves any previous file unchanged. Missing folders are created.
    static bool writeJpeg(const QImage &image, const QString &path, double quality, Error *error = nullptr);
    static bool writePng(const QImage &image, const QString &path, Error *error = nullptr);

    // Scaled to fit within bounds, aspect kept, never enlarged; each side rounded to the nearest
    // pixel and at least 1.
    static QImage scaledToFit(const QImage &image, const QSize &bounds);
    // Scaled exactly to size (aspect not kept).
    static QImage scaled(const QImage &image, const QSize &size);
    // Scaled to fill size, aspect kept, and cropped to it around the centre.
    static QImage scaledAndCropped(const QImage &image, const QSize &size);
    // The part of the image inside rect (clipped to the image); null when nothing remains.
    static QImage cropped(const QImage &image, const QRect &rect);
    // Rotated clockwise by degrees (multiples of 90 stay exact).
    static QImage rotated(const QImage &image, double degrees);

    // A copy of base with overlay drawn into target (the whole of base when target is null),
    // stretched to it.
    static QImage drawImage(const QImage &base, const QImage &overlay, const QRectF &target = {});
    // A copy of base with text drawn with its baseline starting at position.
    static QImage drawText(const QImage &base, const QString &text, const QPointF &position,
                           const QFont &font, const QColor &color);

    // Forgets the images kept by imageNamed.
    static void clearNamedCache();
};

} // namespace kit
