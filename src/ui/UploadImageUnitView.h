#pragma once
// A photo slot of the photo pages: a thumbnail with a watermark, an upload-state icon and an
// overlay (uploading, retry, not passed), and the photo's name below it. 142 x 123 points.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

class UploadImageUnitView : public kit::View {
    Q_OBJECT
public:
    explicit UploadImageUnitView(const QRectF &frame, kit::View *parent = nullptr);
    UploadImageUnitView(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}
    void awakeFromNib() { setup(); }

    kit::View *imageWrapperView() const { return imageWrapperView_; }
    kit::ImageView *thumbImageView() const { return thumbImageView_; }
    kit::View *imageOverlayView() const { return imageOverlayView_; }
    // Puts overlay in front of everything in the image area, in place of the current one (the
    // same view again changes nothing). A new overlay arrives visible.
    void setImageOverlayView(kit::View *overlay);
    kit::View *tipsWrapperView() const { return tipsWrapperView_; }
    kit::ImageView *uploadStatusImageView() const { return uploadStatusImageView_; }
    kit::ImageView *waterImageView() const { return waterImageView_; }
    kit::Label *imageNameLabel() const { return imageNameLabel_; }

    // New overlays of the image area (142 x 94), for setImageOverlayView.
    static kit::View *uploadingOverlayView();
    static kit::View *retryUploadOverlayView();
    static kit::View *notPassAuditOverView();
    // "upload_OK" and "upload_error", for the status icon.
    static QImage uploadStatusOKImage();
    static QImage uploadStatusErrorImage();

private:
    void setup();
    QPointer<kit::View> imageWrapperView_;
    QPointer<kit::ImageView> thumbImageView_;
    QPointer<kit::View> imageOverlayView_;
    QPointer<kit::View> tipsWrapperView_;
    QPointer<kit::ImageView> uploadStatusImageView_;
    QPointer<kit::ImageView> waterImageView_;
    QPointer<kit::Label> imageNameLabel_;
};
