#pragma once
// An image view (UIImageView): shows an image fitted by the content mode; stretchable images
// keep their cap insets. Image views pass touches through unless interaction is switched on.
#include "platform/ui/View.h"

namespace kit {

// Where drawImage puts image in target by the content mode, before the clip to target of the modes
// that may overflow it: target itself for a null image and for ScaleToFill.
QRectF imageRect(const QImage &image, const QRectF &target, ContentMode mode);
// Draws image into target, stretching only the middle when caps are given (resizable images).
void drawImage(QPainter &painter, const QImage &image, const QRectF &target, ContentMode mode = ContentMode::ScaleToFill,
               const EdgeInsets &caps = {});

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(const QRectF &frame = QRectF(), View *parent = nullptr);
    explicit ImageView(View *parent) : ImageView(QRectF(), parent) {}
    explicit ImageView(const QImage &image, View *parent = nullptr);   // frame: the image's size

    QImage image() const { return image_; }
    // caps: the image is resizable with these cap insets (in image points).
    void setImage(const QImage &image, const EdgeInsets &caps = {});
    EdgeInsets capInsets() const { return caps_; }
    QImage highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const QImage &image) { highlightedImage_ = image; update(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; update(); }
    // Frame-by-frame animation images (shown in turn while animating).
    void setAnimationImages(const QList<QImage> &images) { animationImages_ = images; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animationTimer_ != nullptr; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    QImage image_;
    QImage highlightedImage_;
    EdgeInsets caps_;
    bool highlighted_ = false;
    QList<QImage> animationImages_;
    double animationDuration_ = 0;
    int animationFrame_ = 0;
    QTimer *animationTimer_ = nullptr;
};

} // namespace kit
