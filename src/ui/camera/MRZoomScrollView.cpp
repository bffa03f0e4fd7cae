/*
 * Fixes the scroll view to the application frame and its image view to 320 by 431 or 343 points,
 * with equal minimum and maximum zoom. It then attaches a pinch recognizer whose end calls
 * scrollViewDidEndZooming, which puts the scale back to 1 without animation.
 */
#include "ui/camera/MRZoomScrollView.h"

#include "platform/camera/PinchGestureRecognizer.h"
#include "ui/camera/CameraLayout.h"

#include <algorithm>

MRZoomScrollView::MRZoomScrollView(const QRectF &, kit::View *parent)
    : kit::ScrollView(QRectF(0, 0, CameraLayout::applicationFrameWidth, CameraLayout::applicationFrameHeight()), parent)
{
    setDelegate(this);
    initImageView();
    // A pinch zooms as far as the limits allow (not at all) and springs back when it ends.
    auto *pinch = new kit::PinchGestureRecognizer([this](kit::PinchGestureRecognizer *r) {
        using State = kit::PinchGestureRecognizer::State;
        if (r->state() == State::Began || r->state() == State::Changed) {
            // With both limits equal, the clamp always returns that one scale, so the test below
            // never calls setZoomScale.
            const qreal target = std::clamp(zoomScale() * r->scale(), minimumZoomScale(), maximumZoomScale());
            if (target != zoomScale())
                setZoomScale(target);
        } else {
            scrollViewDidEndZooming(this, imageView_, zoomScale());
        }
    });
    pinch->attachTo(this);
}

void MRZoomScrollView::initImageView()
{
    const qreal height = CameraLayout::isTallScreen() ? 431 : 343;
    imageView_ = new kit::ImageView(QRectF(0, 0, CameraLayout::applicationFrameWidth, height), this);
    imageView_->setUserInteractionEnabled(true);
    // The scroll view and the image view are both 320 wide, so scale is 320 / 320 = 1 and both
    // limits pin the zoom there.
    const qreal scale = width() / imageView_->width();
    setMinimumZoomScale(scale);
    setMaximumZoomScale(scale);
    if (zoomScale() != scale)
        setZoomScale(scale);
}

void MRZoomScrollView::scrollViewDidEndZooming(kit::ScrollView *, kit::View *, qreal)
{
    // Unanimated, so the reset shows at once.
    if (zoomScale() != 1)
        setZoomScale(1, false);
}
