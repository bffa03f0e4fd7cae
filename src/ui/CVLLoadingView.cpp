/*
 * Adds the spinner and starts it at construction; on a 75 x 75 frame its centre lands at (37.5,
 * 35).
 */
#include "ui/CVLLoadingView.h"

CVLLoadingView::CVLLoadingView(const QRectF &frame, kit::View *parent) : kit::ImageView(frame, parent)
{
    spinner_ = new kit::ActivityIndicator(kit::ActivityIndicator::Style::WhiteLarge, this);
    spinner_->setCenter(QPointF(frame.width() * 0.5, frame.height() - 40));
    spinner_->startAnimating();
}
