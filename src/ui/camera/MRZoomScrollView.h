#pragma once
// A page of the photo pagers: a scroll view holding one image view. It takes the application
// frame whatever frame it is made with (its users place it afterwards) and does not zoom: a pinch
// on it springs back to scale 1 when it ends.
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace kit { class PinchGestureRecognizer; }

class MRZoomScrollView : public kit::ScrollView, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit MRZoomScrollView(const QRectF &frame = QRectF(), kit::View *parent = nullptr);

    kit::ImageView *imageView() const { return imageView_; }

    // As its own delegate: the image view is what zooms; the end of a zoom sets scale 1 again.
    kit::View *viewForZoomingInScrollView(kit::ScrollView *) override { return imageView_; }
    void scrollViewDidEndZooming(kit::ScrollView *scrollView, kit::View *view, qreal scale);

private:
    void initImageView();
    kit::ImageView *imageView_ = nullptr;
};
