/*
 * Draws a thin progress bar as a grey track with a blue child view; setProgress sizes the child to
 * that fraction of the track's current width, so 0.25 on a 320-point track fills 80.
 */
#include "ui/GrayTextLabel.h"

RegisterProgressView::RegisterProgressView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    setup();
}

void RegisterProgressView::setup()
{
    setBackgroundColor(Palette::rgb(200, 206, 218));
    if (!progressView_)
        progressView_ = new kit::View(QRectF(0, 0, 0, height()), this);
    progressView_->setBackgroundColor(Palette::rgb(47, 116, 241));
}

void RegisterProgressView::setProgress(float progress)
{
    progress_ = progress;
    if (progressView_)
        progressView_->setFrame(QRectF(0, 0, qreal(progress) * width(), height()));
}
