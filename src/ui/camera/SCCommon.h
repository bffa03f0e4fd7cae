#pragma once
// Small helpers of the camera: the photo album, line layers and plain colour images.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

namespace kit { class View; }

class SCCommon {
public:
    // Saves the photo to the album (any thread). A failure shows the alert "出错了!" /
    // "亲，保存不成功" / "确定" on the main thread; success shows nothing.
    static void saveImageToPhotoAlbum(const QImage &image);
    // Adds to the view a new view with this frame filled with the colour (a line, when thin).
    static kit::View *drawALineWithFrame(const QRectF &frame, const QColor &color, kit::View *inLayer);
    // An image of that size filled with the colour.
    static QImage createImageWithColor(const QColor &color, const QSizeF &size);
};
