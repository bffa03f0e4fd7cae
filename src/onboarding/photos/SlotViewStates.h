#pragma once
// The three states of a photo slot view on the photo pages: tap-to-select, retry (the retry
// overlay and the error icon) and uploading (the uploading overlay, no tap), and the not-passed
// state of a rejected slot. Each state first removes every tap recogniser of the image area.
// A tap acts on the next loop turn, since what it leads to replaces the recogniser that fired.
#include <functional>

class QObject;
class UploadImageUnitView;

namespace SlotViewStates {

void tapNone(UploadImageUnitView *unit);
void tapToSelect(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap);
void retry(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap);
void uploading(UploadImageUnitView *unit);
void notPassAudit(UploadImageUnitView *unit, const QObject *context, std::function<void()> onTap);

} // namespace SlotViewStates
