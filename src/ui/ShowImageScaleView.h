#pragma once
// A zoomable photo: shown at its natural size, panned by dragging, zoomed from 1 to 3 by
// pinching or by a double tap that steps to the nearer end of the range.
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

class ShowImageScaleView : public kit::View, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit ShowImageScaleView(const QRectF &frame, kit::View *parent = nullptr);

    // Shows image (a null image empties the viewer).
    void setPreviewViewImage(const QImage &image);
    qreal maxScale() const { return maxScale_; }
    // The largest zoom, of this view and of its scroll view.
    void setMaxScale(qreal scale);
    qreal minScale() const { return minScale_; }
    // The zoom reached by the last zoom or double tap.
    qreal currentScale() const { return currentScale_; }

    kit::ScrollView *theScroll() const { return theScroll_; }
    kit::ImageView *theImage() const { return theImage_; }

    // The double-tap action: to the far end of the range from the current zoom.
    void doubleGesture();

    // Scroll view delegate: the photo zooms; a zoom's end stores the reached scale.
    kit::View *viewForZoomingInScrollView(kit::ScrollView *) override { return theImage_; }
    void scrollViewDidZoom(kit::ScrollView *scrollView) override;

private:
    QPointer<kit::ScrollView> theScroll_;
    QPointer<kit::ImageView> theImage_;
    QPointer<kit::GestureRecognizer> doubleTap_;
    qreal maxScale_ = 3.0;
    qreal minScale_ = 1.0;
    qreal currentScale_ = 1.0;
};
