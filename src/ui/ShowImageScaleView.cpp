#include "ui/ShowImageScaleView.h"

#include <algorithm>

namespace {
constexpr unsigned kResizing = kit::FlexibleLeftMargin | kit::FlexibleTopMargin | kit::FlexibleHeight;
}

ShowImageScaleView::ShowImageScaleView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    theScroll_ = new kit::ScrollView(QRectF(0, 0, frame.width(), frame.height()), this);
    theScroll_->setUserInteractionEnabled(true);
    theScroll_->setMaximumZoomScale(maxScale_);
    theScroll_->setMinimumZoomScale(minScale_);
    theScroll_->setDelegate(this);
    theScroll_->setAutoresizingMask(kResizing);
    theImage_ = new kit::ImageView(QRectF(), theScroll_);
}

void ShowImageScaleView::setMaxScale(qreal scale)
{
    maxScale_ = scale;
    if (theScroll_)
        theScroll_->setMaximumZoomScale(scale);
}

void ShowImageScaleView::setPreviewViewImage(const QImage &image)
{
    theImage_->setImage(image);
    theImage_->setUserInteractionEnabled(true);
    theImage_->setAutoresizingMask(kResizing);

    const QSizeF size = image.isNull() ? QSizeF(0, 0) : QSizeF(image.size());
    if (!doubleTap_) {
        doubleTap_ = theImage_->addTapGesture([this] { doubleGesture(); }, 2);
    }
    // The photo keeps its natural size. Where it is smaller than the viewer it is centred; where
    // it is larger it starts at the content's edge, so that every corner can be scrolled to.
    const QSizeF view = theScroll_->frame().size();
    const qreal x = std::max(0.0, (view.width() - size.width()) / 2);
    const qreal y = std::max(0.0, (view.height() - size.height()) / 2);
    theImage_->setFrame(QRectF(QPointF(x, y), size));
    theScroll_->setContentSize(size);
    // The first sight is the photo's middle, as it would be if it were centred.
    theScroll_->setContentOffset(QPointF(std::max(0.0, (size.width() - view.width()) / 2),
                                         std::max(0.0, (size.height() - view.height()) / 2)));
}

void ShowImageScaleView::doubleGesture()
{
    qreal target;
    if (currentScale_ == maxScale_) {
        target = minScale_;
    } else if (currentScale_ == minScale_) {
        target = maxScale_;
    } else {
        const qreal middle = minScale_ + (maxScale_ - minScale_) * 0.5;
        target = currentScale_ >= middle ? maxScale_ : minScale_;
    }
    currentScale_ = target;
    theScroll_->setZoomScale(target, true);
}

void ShowImageScaleView::scrollViewDidZoom(kit::ScrollView *scrollView) { currentScale_ = scrollView->zoomScale(); }
