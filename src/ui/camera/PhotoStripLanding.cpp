/*
 * Keeps a count of shots in flight so that one spinner covers overlapping shots, and flies a shot
 * photo from the big view into the strip. flyPhotoIntoStrip waits 0.2 s and rechecks, through
 * guarded pointers, that the context, screen, strip and show view still exist. It then hands off
 * to fly, which animates a temporary copy and, on landing, fills and marks the strip square.
 */
#include "ui/camera/PhotoStripLanding.h"

#include "platform/RunLoop.h"
#include "platform/ui/ImageView.h"

void ShotIndicator::shotStarted(kit::View *screen)
{
    // The spinner is created lazily on the first shot, 37 points square and centred: on a 320 by
    // 568 screen its origin is (142, 266).
    if (!indicator_) {
        indicator_ = new kit::ActivityIndicator(kit::ActivityIndicator::Style::WhiteLarge, screen);
        indicator_->setFrame(QRectF(screen->width() / 2 - 18, screen->height() / 2 - 18, 37, 37));
    }
    // The spinner is raised on every shot, since views added after it would otherwise cover it.
    screen->bringSubviewToFront(indicator_);
    indicator_->setHidden(false);
    indicator_->startAnimating();
    ++inFlight_;
}

void ShotIndicator::shotEnded()
{
    // An extra end at zero is ignored, so the count never goes negative.
    if (inFlight_ > 0)
        --inFlight_;
    // The last end deletes the spinner, and the next start builds a new one.
    if (inFlight_ == 0 && indicator_) {
        indicator_->stopAnimating();
        indicator_->removeFromSuperview();
        indicator_->deleteLater();
        indicator_ = nullptr;
    }
}

namespace {

void fly(const PhotoStripFlight &flight, const QImage &image, const QPointer<const QObject> &alive,
         std::function<void()> landed)
{
    PhotoCustomHeadView *strip = flight.strip;
    strip->hideSignTipsImageWithIndex(flight.slot);
    flight.show->hideShowSignTipsImageWithIndex(flight.slot);
    QRectF destination = strip->itemImageView(flight.square) ? strip->itemImageView(flight.square)->frame() : QRectF();
    // The copy ends 5 points inside the item's frame on each side: an item at (10, 10, 60, 60)
    // gives (15, 15, 50, 50).
    destination.adjust(5, 5, -5, -5);
    kit::ScrollView *big = flight.show->imageScrollView();
    auto *flying = new kit::ImageView(big->convertRect(big->bounds(), flight.screen), flight.screen);
    flying->setContentMode(kit::ContentMode::ScaleAspectFit);
    // The flying copy shows what the big view holds for the slot; the image argument only reaches
    // the strip after landing.
    flying->setImage(flight.show->getShowImageWithindex(flight.slot));
    QPointer<kit::ImageView> copy(flying);
    QPointer<PhotoCustomHeadView> square(strip);
    const int slot = flight.slot;
    // The photo shrinks into its strip item through the item's bottom edge.
    kit::View::animate(0.5, [flying, destination] { flying->setFrame(destination); },
                       [copy, alive, square, image, slot, landed = std::move(landed)](bool) {
                           if (copy) {
                               copy->removeFromSuperview();
                               copy->deleteLater();
                           }
                           if (!alive || !square)
                               return;
                           square->setItemImage(image, slot);
                           square->markItemAtIndex(slot);
                           if (landed)
                               landed();
                       });
}

} // namespace

void flyPhotoIntoStrip(const PhotoStripFlight &flight, const QImage &image, const QObject *context,
                       std::function<void()> landed)
{
    QPointer<kit::View> screen(flight.screen);
    QPointer<PhotoCustomHeadView> strip(flight.strip);
    QPointer<PhotoCustomShowView> show(flight.show);
    QPointer<const QObject> alive(context);
    kit::after(0.2, [flight, screen, strip, show, image, alive, landed = std::move(landed)]() mutable {
        if (alive && screen && strip && show)
            fly(flight, image, alive, std::move(landed));
    }, context);
}
