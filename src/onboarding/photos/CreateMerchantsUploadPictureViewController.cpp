/*
 * Runs the four-slot personal photo screen: each slot shows the photo file saved for the shared
 * merchant record, or a placeholder, and a tap lets the user take or choose a new picture. A tap
 * stores the slot index in currentSelectingImage_ and opens an action sheet; its one non-cancel
 * button presents the picker, and the picker delegate compresses the result, writes it to the
 * slot's file and starts its upload. The upload callback given to uploads_ in the constructor then
 * sets the slot to the sent or retry state. setupSlot sets each slot's state from the record's
 * audit and upload status on every appearance.
 */
#include "onboarding/photos/CreateMerchantsUploadPictureViewController.h"

#include "core/Units.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "onboarding/photos/PhotoFiles.h"
#include "onboarding/photos/PhotoSlots.h"
#include "onboarding/photos/SlotViewStates.h"
#include "platform/Image.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

// Upload result per slot: a sent photo gets the tap-to-select state and the OK badge; a failed one
// gets the retry state. unitView returns null for an index outside 0 to 3, so the badge is skipped
// there, but the button update still runs.
CreateMerchantsUploadPictureViewController::CreateMerchantsUploadPictureViewController(QObject *parent)
    : kit::ViewController(parent), uploads_(this, [this](int photoIndex, bool sent) {
          if (sent) {
              if (UploadImageUnitView *unit = unitView(photoIndex)) {
                  selectState(photoIndex);
                  unit->uploadStatusImageView()->setHidden(false);
                  unit->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusOKImage());
              }
              updateNextStepButtonState();
          } else {
              retryState(photoIndex);
          }
      })
{
    setObjectName(QStringLiteral("CreateMerchantsUploadPictureViewController"));
}

CreateMerchantsUploadPictureViewController::~CreateMerchantsUploadPictureViewController()
{
    uploads_.cancelAll(3);
    if (imagePickerController_)
        imagePickerController_->setDelegate(nullptr);
}

UploadImageUnitView *CreateMerchantsUploadPictureViewController::unitView(int photoIndex) const
{
    // Bounds check keeps callers outside 0 to 3 from reading past the four-element array.
    return photoIndex >= 0 && photoIndex < 4 ? units_[size_t(photoIndex)] : nullptr;
}

QImage CreateMerchantsUploadPictureViewController::loadedImage(int photoIndex) const
{
    return photoIndex >= 0 && photoIndex < 4 ? images_[size_t(photoIndex)] : QImage();
}

QImage CreateMerchantsUploadPictureViewController::compressPickedImage(const QImage &picked)
{
    // Encodes to JPEG and decodes again, so the stored image carries the JPEG loss; a failed
    // decode yields a null image, which the picker delegate treats as nothing picked.
    const QImage decoded = kit::Image::imageWithData(kit::Image::jpegRepresentation(picked, PickedPhotoQuality));
    if (decoded.isNull())
        return {};
    return Units::rotateAndCompressImage(decoded, QSizeF(PickedPhotoSide, PickedPhotoSide));
}

void CreateMerchantsUploadPictureViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    setView(root);
    wrapContentView_ = new kit::View(root->bounds(), root);
    // A 568-point-tall screen gets a 504-point scroll area below the 44-point bar; any other
    // height gets 416.
    const bool tall = screen.height() == 568;
    contentWrapper_ = new kit::ScrollView(QRectF(0, 44, 320, tall ? 504 : 416), wrapContentView_);
    for (int i = 0; i < 4; ++i) {
        // Two columns, rows 133 points apart: index 3 lands at x 166, y 10 + 1 * 133 = 143.
        auto *unit = new UploadImageUnitView(QRectF(i % 2 == 0 ? 12 : 166, 10 + (i / 2) * 133, 142, 123), contentWrapper_, fromLayout);
        unit->awakeFromNib();
        units_[size_t(i)] = unit;
    }
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
}

void CreateMerchantsUploadPictureViewController::viewDidLoad()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("个人照片");
    look.leftAction = [this] {
        if (auto *nav = navigationController())
            nav->popViewController(true);
    };
    look.rightTitle = QStringLiteral("下一步");
    look.rightAction = [this] { nextStepButtonClicked(); };
    setupScreenNavigationBar(navigationBar_, view(), wrapContentView_, look, this);
    navigationBar_->rightButton()->setEnabled(true);
    contentWrapper_->setBackgroundColor(Palette::pageBackground());
    imagePickerController_ = new kit::ImagePickerController(this);
    imagePickerController_->setDelegate(this);
    // Without a shared record no photo is read and every slot keeps a null image, so setupSlot
    // later returns early for each slot.
    if (auto record = MerchantsInfo::sharedMerchantsInfo()) {
        for (int i = 0; i < 4; ++i)
            images_[size_t(i)] = kit::Image::readImage(record->localImagePath(i));
    }
}

void CreateMerchantsUploadPictureViewController::viewWillAppear(bool) { setupUIByAuditStatus(); }

void CreateMerchantsUploadPictureViewController::setupUIByAuditStatus()
{
    for (int i = 0; i < 4; ++i) {
        units_[size_t(i)]->imageNameLabel()->setText(PhotoSlots::overviewLabel(i, true));
        setupSlot(i);
    }
    updateNextStepButtonState();
}

void CreateMerchantsUploadPictureViewController::selectState(int photoIndex)
{
    // Each call replaces the slot's tap action with one that opens the source sheet for this
    // index.
    SlotViewStates::tapToSelect(units_[size_t(photoIndex)], this, [this, photoIndex] { tapToSelectPicture(photoIndex); });
}

void CreateMerchantsUploadPictureViewController::retryState(int photoIndex)
{
    // The retry tap shows the uploading state and restarts the upload; if the upload cannot even
    // start, the slot is put back into the retry state at once.
    SlotViewStates::retry(units_[size_t(photoIndex)], this, [this, photoIndex] {
        SlotViewStates::uploading(units_[size_t(photoIndex)]);
        if (!uploads_.upload(photoIndex))
            retryState(photoIndex);
    });
}

void CreateMerchantsUploadPictureViewController::setupSlot(int index)
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    UploadImageUnitView *unit = units_[size_t(index)];
    const QImage photo = images_[size_t(index)];
    const QImage placeholder = kit::Image::imageNamed(PhotoSlots::overviewPlaceholder(index));
    // A record without overall audit status is treated as being corrected: slots whose own key
    // passed audit are locked with the audited image, and empty slots get the not-passed state.
    const bool correction = !record->auditStatus();
    if (correction && record->auditStatusForKey(PhotoSlots::auditKey(index))) {
        SlotViewStates::tapNone(unit);
        unit->thumbImageView()->setImage(kit::Image::imageNamed(QStringLiteral("imageAudited")));
        return;
    }
    if (photo.isNull()) {
        unit->thumbImageView()->setImage(placeholder);
        if (correction)
            SlotViewStates::notPassAudit(unit, this, [this, index] { tapToSelectPicture(index); });
        else
            selectState(index);
        return;
    }
    unit->thumbImageView()->setImage(photo);
    switch (record->imageUploadStatusForImage(index)) {
    case MerchantsUploadSent:
        selectState(index);
        unit->uploadStatusImageView()->setHidden(false);
        unit->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusOKImage());
        break;
    // A photo still sending keeps its current view state.
    case MerchantsUploadSending:
        break;
    default:
        retryState(index);
        break;
    }
}

void CreateMerchantsUploadPictureViewController::tapToSelectPicture(int photoIndex)
{
    // The picker delegate reads this index later, so it must be set before the sheet opens.
    currentSelectingImage_ = photoIndex;
    const bool camera = kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera);
    auto *sheet = new kit::ActionSheet(camera ? QStringLiteral("选取照片来源") : QStringLiteral("选择照片来源"), this,
                                       QStringLiteral("取消"), QString(),
                                       {camera ? QStringLiteral("拍照") : QStringLiteral("相册")});
    sheet->showInView(view());
}

void CreateMerchantsUploadPictureViewController::clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex)
{
    // Only the sheet's single other button goes on; cancel and anything else are ignored.
    if (!sheet || buttonIndex != sheet->firstOtherButtonIndex())
        return;
    // Camera availability is checked again so the source matches the button title the sheet
    // showed.
    const bool camera = kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera);
    imagePickerController_->setSourceType(camera ? kit::ImagePickerController::SourceType::Camera
                                                 : kit::ImagePickerController::SourceType::PhotoLibrary);
    presentViewController(imagePickerController_, true);
}

void CreateMerchantsUploadPictureViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker,
                                                                                                    const QVariantMap &info)
{
    const int index = currentSelectingImage_;
    auto record = MerchantsInfo::sharedMerchantsInfo();
    // Compression runs before the picker is dismissed, and the picker is dismissed even when the
    // result is then dropped.
    const QImage stored = compressPickedImage(info.value(kit::ImagePickerControllerOriginalImage).value<QImage>());
    if (picker)
        picker->dismissViewController(true);
    // currentSelectingImage_ starts at -1, so a pick with no slot chosen first is dropped, as is a
    // null or failed image.
    if (!record || index < 0 || index > 3 || stored.isNull())
        return;
    const QString path = record->localImagePath(index);
    // On a failed write the tip is shown and the slot keeps its previous image and status.
    if (PhotoFiles::write(path, PhotoFiles::claim(path), stored) != PhotoFiles::Outcome::Written) {
        Tips::showTipWithImage(QImage(), QStringLiteral("照片保存失败，请重新选择"), 1.5);
        return;
    }
    // The cache, the record's status and the thumbnail change only after the file is written; the
    // status is reset to not sent before the new upload starts.
    images_[size_t(index)] = stored;
    record->setImageUploadStatus(MerchantsUploadNotSent, index);
    units_[size_t(index)]->thumbImageView()->setImage(stored);
    SlotViewStates::uploading(units_[size_t(index)]);
    // An upload that cannot start puts the slot into the retry state right away.
    if (!uploads_.upload(index))
        retryState(index);
    updateNextStepButtonState();
}

void CreateMerchantsUploadPictureViewController::imagePickerControllerDidCancel(kit::ImagePickerController *picker)
{
    if (picker)
        picker->dismissViewController(true);
}

void CreateMerchantsUploadPictureViewController::updateNextStepButtonState()
{
    // Enables the right button whenever the bar has one.
    if (kit::Button *next = navigationBar_->rightButton())
        next->setEnabled(true);
}

void CreateMerchantsUploadPictureViewController::nextStepButtonClicked()
{
    if (auto *nav = navigationController())
        nav->pushViewController(new CreateMerchantsUploadShopsPictureViewController, true);
}
