/*
 * Builds the photo slot in setup. A clipped 142 x 94 image area holds the thumbnail, a hidden
 * placeholder overlay, a hidden watermark and a 50-point status icon. A white 29-point strip at y
 * 94 holds the centred name label. setImageOverlayView swaps the overlay, and the static factories
 * make parentless overlays for it: grey with a spinner and a label for uploading, and pink at 70 %
 * opacity with one label for retry and not passed.
 */
#include "ui/UploadImageUnitView.h"

#include "platform/Image.h"
#include "platform/ui/Controls.h"

namespace {
const QRectF kImageArea(0, 0, 142, 94);

// Makes a full-width, 19-point-high line of white, centred 13-point text at height y inside the
// overlay.
kit::Label *overlayLabel(kit::View *overlay, qreal y, const QString &text)
{
    auto *label = new kit::Label(QRectF(0, y, 142, 19), overlay);
    label->setTextColor(Qt::white);
    label->setFont(kit::systemFont(13));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

kit::View *pinkOverlay(const QString &text)
{
    auto *overlay = new kit::View(kImageArea);
    overlay->setBackgroundColor(Palette::rgb(238, 165, 165));
    overlay->setAlpha(0.7);
    // y 37 centres the 19-point label in the 94-point area: (94 - 19) / 2 = 37.5, truncated.
    overlayLabel(overlay, 37, text);
    return overlay;
}
} // namespace

UploadImageUnitView::UploadImageUnitView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent) { setup(); }

void UploadImageUnitView::setup()
{
    // Only the code-made constructor and awakeFromNib call setup. A FromLayout view has no
    // subviews until awakeFromNib, so every getter returns null before then.
    imageWrapperView_ = new kit::View(kImageArea, this);
    imageWrapperView_->setBackgroundColor(Palette::rgb(244, 251, 254));
    imageWrapperView_->setClipsToBounds(true);

    thumbImageView_ = new kit::ImageView(kImageArea, imageWrapperView_);
    thumbImageView_->setContentMode(kit::ContentMode::ScaleAspectFill);
    imageOverlayView_ = new kit::View(kImageArea, imageWrapperView_);
    imageOverlayView_->setHidden(true);
    waterImageView_ = new kit::ImageView(kImageArea, imageWrapperView_);
    waterImageView_->setImage(kit::Image::imageNamed(QStringLiteral("watermark")));
    waterImageView_->setHidden(true);
    // (142 - 50) / 2 = 46 centres the icon across the area.
    uploadStatusImageView_ = new kit::ImageView(QRectF(46, 15, 50, 50), imageWrapperView_);

    tipsWrapperView_ = new kit::View(QRectF(0, 94, 142, 29), this);
    tipsWrapperView_->setBackgroundColor(Qt::white);
    imageNameLabel_ = new kit::Label(QRectF(0, 0, 142, 29), tipsWrapperView_);
    imageNameLabel_->setBackgroundColor(Qt::transparent);
    imageNameLabel_->setTextColor(Palette::accentBlue());
    imageNameLabel_->setFont(kit::systemFont(12));
    imageNameLabel_->setTextAlignment(kit::TextAlignment::Center);
}

void UploadImageUnitView::setImageOverlayView(kit::View *overlay)
{
    // Without this guard the same overlay would be removed and then added back.
    if (overlay == imageOverlayView_)
        return;
    if (imageOverlayView_)
        imageOverlayView_->removeFromSuperview();
    imageOverlayView_ = overlay;
    // Before setup has run there is no image area, so the overlay is only remembered, not shown.
    if (overlay && imageWrapperView_)
        imageWrapperView_->addSubview(overlay);
}

kit::View *UploadImageUnitView::uploadingOverlayView()
{
    auto *overlay = new kit::View(kImageArea);
    overlay->setBackgroundColor(Palette::rgb(127, 127, 127));
    overlay->setAlpha(0.7);
    auto *spinner = new kit::ActivityIndicator(kit::ActivityIndicator::Style::WhiteLarge, overlay);
    // The spinner (y 25 to 50) sits above the label (y 59 to 78).
    spinner->setFrame(QRectF(52, 25, 25, 25));
    spinner->startAnimating();
    auto *label = overlayLabel(overlay, 59, QStringLiteral("上传中..."));
    label->setBackgroundColor(Qt::transparent);
    return overlay;
}

kit::View *UploadImageUnitView::retryUploadOverlayView() { return pinkOverlay(QStringLiteral("点击这里重新上传")); }

kit::View *UploadImageUnitView::notPassAuditOverView() { return pinkOverlay(QStringLiteral("点击重新选择照片")); }

QImage UploadImageUnitView::uploadStatusOKImage() { return kit::Image::imageNamed(QStringLiteral("upload_OK")); }

QImage UploadImageUnitView::uploadStatusErrorImage() { return kit::Image::imageNamed(QStringLiteral("upload_error")); }
