/*
 * Thin wrappers over the platform's photo album, views and QImage for the camera screens.
 */
#include "ui/camera/SCCommon.h"

#include "platform/camera/PhotoAlbum.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/View.h"

#include <cmath>

void SCCommon::saveImageToPhotoAlbum(const QImage &image)
{
    kit::PhotoAlbum::saveImage(image, [](const kit::Error &error) {
        // A null error means the save succeeded.
        if (error.isNull())
            return;
        kit::AlertView::show(QStringLiteral("出错了!"), QStringLiteral("亲，保存不成功"), QStringLiteral("确定"));
    });
}

kit::View *SCCommon::drawALineWithFrame(const QRectF &frame, const QColor &color, kit::View *inLayer)
{
    auto *line = new kit::View(frame, inLayer);
    line->setBackgroundColor(color);
    // The line takes no touches, so taps reach the views beneath it.
    line->setUserInteractionEnabled(false);
    return line;
}

QImage SCCommon::createImageWithColor(const QColor &color, const QSizeF &size)
{
    // Fractional sizes round up and never drop below one pixel: 0.5 by 10.2 gives 1 by 11.
    const QSize pixels(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
