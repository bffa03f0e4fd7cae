/*
 * Sets a photo slot view's overlay, status icon and tap behaviour for one state. Each state first
 * runs tapNone() to strip every recogniser from the image area, then adds at most one tap through
 * addTap(). addTap() defers the callback to the next loop turn and guards it with the context, so
 * a tap whose context is gone does nothing.
 */
#include "onboarding/photos/SlotViewStates.h"

#include "platform/RunLoop.h"
#include "ui/UploadImageUnitView.h"

#include <QPointer>

namespace SlotViewStates {

namespace {
// Both the gesture and the deferred call check ctx through a QPointer, so a context deleted
// between the tap and the next loop turn cancels the callback.
void addTap(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap)
{
    QPointer<const QObject> ctx(context);
    unit->imageWrapperView()->addTapGesture([ctx, onTap] {
        kit::after(0, [ctx, onTap] {
            if (ctx && onTap)
                onTap();
        }, ctx);
    });
}
} // namespace

void tapNone(UploadImageUnitView *unit)
{
    kit::View *area = unit->imageWrapperView();
    // A copy of the list, so removing recognisers does not change the sequence the loop walks.
    const auto recognizers = area->gestureRecognizers();
    for (auto *r : recognizers)
        area->removeGestureRecognizer(r);
}

void tapToSelect(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap)
{
    tapNone(unit);
    addTap(unit, context, std::move(onTap));
    // Selecting hides the overlay instead of replacing it; an overlay may be absent, hence the
    // check.
    if (unit->imageOverlayView())
        unit->imageOverlayView()->setHidden(true);
}

void retry(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap)
{
    tapNone(unit);
    unit->setImageOverlayView(UploadImageUnitView::retryUploadOverlayView());
    unit->uploadStatusImageView()->setHidden(false);
    unit->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusErrorImage());
    addTap(unit, context, std::move(onTap));
}

// No tap is added, so the slot does not react while its photo is uploading.
void uploading(UploadImageUnitView *unit)
{
    tapNone(unit);
    unit->setImageOverlayView(UploadImageUnitView::uploadingOverlayView());
}

void notPassAudit(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap)
{
    tapNone(unit);
    unit->setImageOverlayView(UploadImageUnitView::notPassAuditOverView());
    unit->uploadStatusImageView()->setHidden(false);
    unit->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusErrorImage());
    addTap(unit, context, std::move(onTap));
}

} // namespace SlotViewStates
