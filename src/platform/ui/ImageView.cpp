/*
 * Draws images into views: imageRect places an image in a target for a content mode, drawImage
 * paints it either that way or as nine stretchable slices, and ImageView holds a still image, a
 * highlighted image and an optional list of frames cycled by a timer. Sizes are in points, pixel
 * counts divided by the image's device pixel ratio. drawRect chooses which image to paint and
 * hands it to drawImage.
 */
#include "platform/ui/ImageView.h"

#include "platform/RunLoop.h"

#include <QPainter>
#include <QTimer>

namespace kit {

// Returns the target itself for a null image, an empty target or ScaleToFill.
QRectF imageRect(const QImage &image, const QRectF &target, ContentMode mode)
{
    if (image.isNull() || target.isEmpty())
        return target;
    // A ratio of zero or less counts as 1.
    const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QSizeF size(image.width() / dpr, image.height() / dpr);
    switch (mode) {
    case ContentMode::ScaleToFill:
        return target;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const qreal sx = target.width() / size.width(), sy = target.height() / size.height();
        // Fit takes the smaller scale, fill the larger. A 200 x 100 image at ratio 2 is 100 x 50
        // points; in a 100 x 100 target fit gives scale 1 and a 100 x 50 rect at y = 25, fill
        // gives scale 2 and a 200 x 100 rect at x = -50.
        const qreal s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const QSizeF d(size.width() * s, size.height() * s);
        return QRectF(target.center().x() - d.width() / 2, target.center().y() - d.height() / 2, d.width(), d.height());
    }
    case ContentMode::Center:
        return QRectF(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2, size.width(), size.height());
    case ContentMode::Top:
        return QRectF(target.center().x() - size.width() / 2, target.top(), size.width(), size.height());
    case ContentMode::Bottom:
        return QRectF(target.center().x() - size.width() / 2, target.bottom() - size.height(), size.width(), size.height());
    case ContentMode::Left:
        return QRectF(target.left(), target.center().y() - size.height() / 2, size.width(), size.height());
    case ContentMode::Right:
        return QRectF(target.right() - size.width(), target.center().y() - size.height() / 2, size.width(), size.height());
    case ContentMode::TopLeft:
        return QRectF(target.topLeft(), size);
    }
    return target;
}

void drawImage(QPainter &painter, const QImage &image, const QRectF &target, ContentMode mode, const EdgeInsets &caps)
{
    if (image.isNull() || target.isEmpty())
        return;
    // Caps are in points and, when set, override the content mode.
    if (!caps.isZero()) {
        const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
        const QSizeF size(image.width() / dpr, image.height() / dpr);
        // Nine slices: corners keep their size, edges stretch along, the middle both ways.
        const qreal xs[] = {0, caps.left, size.width() - caps.right, size.width()};
        const qreal ys[] = {0, caps.top, size.height() - caps.bottom, size.height()};
        const qreal xd[] = {target.left(), target.left() + caps.left, target.right() - caps.right, target.right()};
        const qreal yd[] = {target.top(), target.top() + caps.top, target.bottom() - caps.bottom, target.bottom()};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Source edges are multiplied back by the ratio because drawImage's source rect is
                // in pixels. A 30 x 30 image with 10-point caps drawn into 100 x 40 stretches its
                // middle column 10..20 across 10..90.
                const QRectF src(xs[j] * dpr, ys[i] * dpr, (xs[j + 1] - xs[j]) * dpr, (ys[i + 1] - ys[i]) * dpr);
                const QRectF dst(xd[j], yd[i], xd[j + 1] - xd[j], yd[i + 1] - yd[i]);
                // Slices of zero or negative size are skipped, as when a cap is 0 or the target is
                // narrower than both caps.
                if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0)
                    painter.drawImage(dst, image, src);
            }
        return;
    }
    painter.save();
    if (mode == ContentMode::ScaleAspectFill || mode == ContentMode::Center)
        painter.setClipRect(target, Qt::IntersectClip);
    painter.drawImage(imageRect(image, target, mode), image);
    painter.restore();
}

ImageView::ImageView(const QRectF &frame, View *parent) : View(frame, parent)
{
    // Images ignore touches by default; a view that needs taps, such as a picker cell, turns them
    // on.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QImage &image, View *parent) : ImageView(QRectF(), parent)
{
    setImage(image);
    const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // The frame takes the image's size in points.
    setFrame(QRectF(0, 0, image.width() / dpr, image.height() / dpr));
}

void ImageView::setImage(const QImage &image, const EdgeInsets &caps)
{
    image_ = image;
    caps_ = caps;
    update();
}

void ImageView::startAnimating()
{
    // Does nothing without frames, or while a timer already runs.
    if (animationImages_.isEmpty() || animationTimer_)
        return;
    animationTimer_ = new QTimer(this);
    // Each frame gets the total duration over the frame count; with no duration set, frames last
    // 1/30 second each, so 12 frames take 0.4 seconds.
    const double per = (animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0) / animationImages_.size();
    animationTimer_->start(std::max(1, TimeScale::toMilliseconds(per)));
    connect(animationTimer_, &QTimer::timeout, this, [this] {
        // Wraps back to the first frame after the last.
        animationFrame_ = (animationFrame_ + 1) % int(animationImages_.size());
        update();
    });
}

void ImageView::stopAnimating()
{
    // The null timer is what marks the view as still again; animationFrame_ is kept.
    delete animationTimer_;
    animationTimer_ = nullptr;
    update();
}

QSizeF ImageView::sizeThatFits(const QSizeF &) const
{
    const qreal dpr = image_.devicePixelRatio() > 0 ? image_.devicePixelRatio() : 1.0;
    // With no image the current frame size is returned, so layout keeps it.
    return image_.isNull() ? frame().size() : QSizeF(image_.width() / dpr, image_.height() / dpr);
}

void ImageView::drawRect(QPainter &painter, const QRectF &rect)
{
    // A running animation wins over the highlighted image, which wins over the plain image; caps
    // apply only to a still image.
    const QImage &img = animationTimer_ ? animationImages_.at(animationFrame_)
                        : (highlighted_ && !highlightedImage_.isNull()) ? highlightedImage_
                                                                        : image_;
    drawImage(painter, img, rect, contentMode(), animationTimer_ ? EdgeInsets{} : caps_);
}

} // namespace kit
