/*
 * Shows one slot per photo of a merchant application (15 for a merchant type, 6 otherwise) and
 * keeps the "isNextStatus" user default saying whether every required photo stands. Each
 * appearance runs updateUI first, which lays out the slots, reloads every photo from the record's
 * folder and sets the flag to true. setupUIByAuditStatus then sets each slot's state from the
 * record's audit and upload status, and backAction clears the flag for each required photo that is
 * missing. A tap on a slot pushes the photo step at the matching slot. In correction mode that
 * step's result, and the flag on leaving, go back through callbacks.
 */
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"

#include "core/merchants/MerchantsInfo.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/photos/PhotoSlots.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "onboarding/photos/SlotViewStates.h"
#include "platform/UserDefaults.h"
#include "ui/WidgetLoading.h"

#include <QPointer>

namespace {

// Slot view places of a merchant, in photo index order: two columns, rows 133 points apart.
QRectF merchantSlotFrame(int photoIndex)
{
    // Example: index 13 gives x 166 (odd index), y 10 + 6 * 133 = 808.
    return QRectF(photoIndex % 2 == 0 ? 12 : 166, 10 + (photoIndex / 2) * 133, 142, 123);
}

bool isMerchantOnlyIndex(int photoIndex) { return photoIndex >= 4 && photoIndex <= 12; }

// The slot's photo: the JPEG file, else (indexes 0 to 12) the PNG twin.
QImage readSlotPhoto(const MerchantsInfo &record, int photoIndex)
{
    // An empty path yields no photo. The PNG fallback applies only to indexes 0 to 12, so slots 13
    // and 14 are read from their own path alone.
    const QString path = record.localImagePath(photoIndex);
    if (path.isEmpty())
        return {};
    QImage image = kit::Image::readImage(path);
    if (image.isNull() && photoIndex <= 12)
        image = kit::Image::readImage(PhotoSlots::pngTwinPath(path));
    return image;
}

} // namespace

CreateMerchantsUploadShopsPictureViewController::CreateMerchantsUploadShopsPictureViewController(QObject *parent)
    : kit::ViewController(parent), uploads_(this, [this](int photoIndex, bool sent) {
          UploadImageUnitView *unit = unitView(photoIndex);
          if (!unit)
              return;
          if (sent) {
              resetUnitViewToTapToSelect(unit);
              unit->uploadStatusImageView()->setHidden(false);
              unit->uploadStatusImageView()->setImage(UploadImageUnitView::uploadStatusOKImage());
          } else {
              resetUnitViewToTapToRetryUpload(unit);
          }
      })
{
    setObjectName(QStringLiteral("CreateMerchantsUploadShopsPictureViewController"));
}

// Uploads in flight die with the screen; a photo still sending is marked failed so that the
// submission sends it again.
CreateMerchantsUploadShopsPictureViewController::~CreateMerchantsUploadShopsPictureViewController() { uploads_.cancelAll(14); }

QString CreateMerchantsUploadShopsPictureViewController::nextStatusKey()
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    // With no shared record the key is just "isNextStatus", shared by all records.
    return QStringLiteral("%1isNextStatus").arg(record ? record->memberId() : QString());
}

UploadImageUnitView *CreateMerchantsUploadShopsPictureViewController::unitView(int photoIndex) const
{
    return photoIndex >= 0 && photoIndex < 15 ? units_[size_t(photoIndex)] : nullptr;
}

QImage CreateMerchantsUploadShopsPictureViewController::loadedImage(int photoIndex) const
{
    return photoIndex >= 0 && photoIndex < 15 ? images_[size_t(photoIndex)] : QImage();
}

void CreateMerchantsUploadShopsPictureViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    setView(root);
    wrapContentView_ = new kit::View(root->bounds(), root);
    // The real frame and content size are set in updateUI on each appearance; this frame is only
    // the starting one.
    contentWrapper_ = new kit::ScrollView(QRectF(0, 44, 320, 416), wrapContentView_);
    for (int i = 0; i < 15; ++i) {
        auto *unit = new UploadImageUnitView(merchantSlotFrame(i), contentWrapper_, fromLayout);
        unit->awakeFromNib();
        units_[size_t(i)] = unit;
    }
    // The button sits below the last merchant row: row 7 ends at 10 + 7 * 133 + 123 = 1064, and
    // the button starts at 1074.
    sureBtn_ = new CommonUIButton(QRectF(20, 10 + 8 * 133, 280, 46), contentWrapper_);
    sureBtn_->setTitle(QStringLiteral("下一步"));
    sureBtn_->addTarget(this, &CreateMerchantsUploadShopsPictureViewController::sureButtonClicked);

    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("照片资料1/4");
    look.leftAction = [this] { navigationBack(); };
    look.rightTitle = QStringLiteral("完成");
    look.rightAction = [this] { sureButtonClicked(); };
    setupScreenNavigationBar(navigationBar_, root, wrapContentView_, look, this);
    // The bar's right button stays hidden, so the in-page button is the only way forward.
    navigationBar_->rightButton()->setHidden(true);
}

void CreateMerchantsUploadShopsPictureViewController::viewWillAppear(bool)
{
    updateUI();
    setupUIByAuditStatus();
}

void CreateMerchantsUploadShopsPictureViewController::updateUI()
{
    navigationBar_->titleLabel()->setText(isModifyMerChants_ ? QStringLiteral("照片资料") : QStringLiteral("照片资料1/4"));
    view()->setBackgroundColor(Qt::black);
    contentWrapper_->setBackgroundColor(Palette::pageBackground());
    // A 568-point-tall screen gets a 504-point scroll area, any other height 416.
    const bool tall = kit::Window::screenBounds().height() == 568;
    contentWrapper_->setFrame(QRectF(0, 44, 320, tall ? 504 : 416));
    contentWrapper_->setContentSize(QSizeF(320, 1200));
    if (isModifyMerChants_)
        sureBtn_->setTitle(QStringLiteral("完成"));

    loadPhotos();
    auto record = MerchantsInfo::sharedMerchantsInfo();
    const bool merchant = record && PhotoSlots::isMerchant(record->merchantType());
    for (int i = 4; i <= 12; ++i)
        units_[size_t(i)]->setHidden(!merchant);
    // Without merchant-only slots, 13 and 14 move up to the third row (y 276 = 10 + 2 * 133) right
    // after slots 0 to 3, and the page shrinks to 520 points.
    if (merchant) {
        units_[13]->setFrame(merchantSlotFrame(13));
        units_[14]->setFrame(merchantSlotFrame(14));
        sureBtn_->setFrame(QRectF(20, 10 + 8 * 133, 280, 46));
    } else {
        units_[13]->setFrame(QRectF(12, 276, 142, 123));
        units_[14]->setFrame(QRectF(166, 276, 142, 123));
        sureBtn_->setFrame(QRectF(20, 420, 280, 46));
        contentWrapper_->setContentSize(QSizeF(320, 520));
    }
    // The flag is set to true before setupUIByAuditStatus runs, and backAction only ever clears
    // it. viewWillAppear must keep this call order, or the result is reset after being computed.
    kit::UserDefaults::standardUserDefaults().setBool(true, nextStatusKey());
}

void CreateMerchantsUploadShopsPictureViewController::loadPhotos()
{
    // Clearing first keeps photos from an earlier merchant type out of the slots skipped below.
    images_.fill(QImage());
    auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    const bool merchant = PhotoSlots::isMerchant(record->merchantType());
    for (int i = 0; i < 15; ++i) {
        if (isMerchantOnlyIndex(i) && !merchant)
            continue;
        images_[size_t(i)] = readSlotPhoto(*record, i);
    }
}

void CreateMerchantsUploadShopsPictureViewController::setupUIByAuditStatus()
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    for (int i = 0; i < 15; ++i) {
        units_[size_t(i)]->imageNameLabel()->setText(PhotoSlots::overviewLabel(i, record->hasBusinessLicense()));
    }
    // Hand-held ID first, then the other personal photos, then the shop's.
    static const int order[] = {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 12, 10, 11, 13, 14};
    for (int index : order)
        setupSlot(index);
}

void CreateMerchantsUploadShopsPictureViewController::setupSlot(int index)
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    UploadImageUnitView *unit = units_[size_t(index)];
    const QImage photo = images_[size_t(index)];
    const QImage placeholder = kit::Image::imageNamed(PhotoSlots::overviewPlaceholder(index));
    const int key = PhotoSlots::auditKey(index);
    kit::ImageView *thumb = unit->thumbImageView();
    kit::ImageView *status = unit->uploadStatusImageView();
    kit::ImageView *watermark = unit->waterImageView();

    // Once the whole record has an audit status, every slot shows its photo or placeholder without
    // a badge, stays tappable and never touches the flag.
    if (record->auditStatus()) {
        watermark->setHidden(photo.isNull());
        thumb->setImage(photo.isNull() ? placeholder : photo);
        thumb->setHidden(false);
        status->setHidden(true);
        resetUnitViewToTapToSelect(unit);
        return;
    }
    // When adding pictures, merchant-only slots show their photo or placeholder, and an empty one
    // still counts against the flag.
    if (record->isAddPic() && isMerchantOnlyIndex(index)) {
        watermark->setHidden(photo.isNull());
        thumb->setImage(photo.isNull() ? placeholder : photo);
        thumb->setHidden(false);
        status->setHidden(true);
        resetUnitViewToTapToSelect(unit);
        if (photo.isNull())
            backAction(key);
        return;
    }
    // A slot whose key passed audit shows the OK badge in place of the thumbnail. The placeholder
    // is shown instead when the record has no back image path, and the photo when one is on disk.
    if (record->auditStatusForKey(key)) {
        thumb->setImage(placeholder);
        resetUnitViewToTapToSelect(unit);
        thumb->setHidden(true);
        watermark->setHidden(true);
        status->setHidden(false);
        status->setImage(UploadImageUnitView::uploadStatusOKImage());
        if (record->backImagePath(index).isEmpty()) {
            thumb->setHidden(false);
            status->setHidden(true);
        }
        if (!photo.isNull()) {
            thumb->setImage(photo);
            thumb->setHidden(false);
            watermark->setHidden(false);
            status->setHidden(true);
        }
        return;
    }
    if (!photo.isNull()) {
        watermark->setHidden(false);
        thumb->setImage(photo);
        switch (record->imageUploadStatusForImage(index)) {
        case MerchantsUploadSent:
            resetUnitViewToTapToSelect(unit);
            thumb->setHidden(true);
            status->setHidden(false);
            status->setImage(UploadImageUnitView::uploadStatusOKImage());
            break;
        // A photo still sending keeps its current view state.
        case MerchantsUploadSending:
            break;
        default:
            thumb->setHidden(false);
            resetUnitViewToTapToSelect(unit);
            status->setHidden(true);
            break;
        }
        return;
    }
    // Empty slot that has not passed audit: error badge, and the photo counts as missing.
    watermark->setHidden(true);
    status->setHidden(false);
    thumb->setImage(placeholder);
    resetUnitViewToTapToSelect(unit);
    thumb->setHidden(true);
    status->setImage(UploadImageUnitView::uploadStatusErrorImage());
    backAction(key);
}

void CreateMerchantsUploadShopsPictureViewController::backAction(int key)
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    const QString flagKey = nextStatusKey();
    const bool merchant = PhotoSlots::isMerchant(record->merchantType());
    // Keys 16 to 19 are required for every type; the other keys below count only for a merchant.
    if (key >= 16 && key <= 19) {
        defaults.setBool(false, flagKey);
        return;
    }
    if (!merchant)
        return;
    if (key == 22 || key == 24 || key == 25 || key == 30) {
        defaults.setBool(false, flagKey);
        return;
    }
    // Example: key 20 missing while the lease slot holds a photo clears nothing. With no lease
    // photo, the flag is cleared when adding pictures, or otherwise unless key 21 passed audit.
    if (key == 20 || key == 21) {
        // The licence and the lease stand in for each other.
        const int otherIndex = key == 20 ? MerchantsImageLeaseAgreement : MerchantsImageBusinessLicence;
        const int otherKey = key == 20 ? 21 : 20;
        const bool otherFile = slotTaken(otherIndex);
        if (record->isAddPic() && !otherFile)
            defaults.setBool(false, flagKey);
        else if (!(record->auditStatusForKey(otherKey) || otherFile))
            defaults.setBool(false, flagKey);
    }
}

int CreateMerchantsUploadShopsPictureViewController::photoIndexOf(const UploadImageUnitView *unit) const
{
    for (int i = 0; i < 15; ++i) {
        if (units_[size_t(i)] == unit)
            return i;
    }
    return -1;
}

void CreateMerchantsUploadShopsPictureViewController::tapToSelectPicture(UploadImageUnitView *unit)
{
    auto record = MerchantsInfo::sharedMerchantsInfo();
    const int index = photoIndexOf(unit);
    if (!record || index < 0)
        return;
    currentSelectingImage_ = index;
    // A slot value of zero or below means no photo step, so the tap does nothing beyond
    // remembering the index.
    const int slot = PhotoSlots::slotOfPhotoIndex(record->merchantType(), index);
    if (slot > 0)
        nextStepButtonClicked(slot);
}

void CreateMerchantsUploadShopsPictureViewController::nextStepButtonClicked(int slot)
{
    auto *step = new CreateMerchantsUploadPhotoViewController;
    step->setCurrentSelectedIndex(unsigned(slot));
    if (isModifyMerChants_) {
        step->setIsModifyMerChants(true);
        QPointer<CreateMerchantsUploadShopsPictureViewController> self(this);
        // The QPointer drops the result if this screen is gone. The result is still written to the
        // flag and the member so the next appearance and navigationBack report it.
        step->setModifyPictureDidFinished([self](bool complete) {
            if (!self)
                return;
            self->isNextStatus_ = complete;
            kit::UserDefaults::standardUserDefaults().setBool(complete, nextStatusKey());
        });
    }
    if (auto *nav = navigationController())
        nav->pushViewController(step, true);
    else
        step->deleteLater();
}

void CreateMerchantsUploadShopsPictureViewController::sureButtonClicked()
{
    if (isModifyMerChants_) {
        navigationBack();
        return;
    }
    openLegalPersonStep();
}

void CreateMerchantsUploadShopsPictureViewController::openLegalPersonStep()
{
    if (auto *nav = navigationController())
        nav->pushViewController(new CreateMerchantsJudicialInfoViewController, true);
}

void CreateMerchantsUploadShopsPictureViewController::navigationBack()
{
    // In correction mode the stored flag is reported before the pop; outside it no callback runs.
    if (isModifyMerChants_ && modifyPictureDidFinished_)
        modifyPictureDidFinished_(kit::UserDefaults::standardUserDefaults().boolForKey(nextStatusKey()));
    if (auto *nav = navigationController())
        nav->popViewController(true);
}

void CreateMerchantsUploadShopsPictureViewController::resetUnitViewToTapNone(UploadImageUnitView *unit)
{
    SlotViewStates::tapNone(unit);
}

void CreateMerchantsUploadShopsPictureViewController::resetUnitViewToTapToSelect(UploadImageUnitView *unit)
{
    // The guard skips the tap if the slot view has been destroyed before the action fires.
    QPointer<UploadImageUnitView> u(unit);
    SlotViewStates::tapToSelect(unit, this, [this, u] {
        if (u)
            tapToSelectPicture(u);
    });
}

void CreateMerchantsUploadShopsPictureViewController::resetUnitViewToTapToRetryUpload(UploadImageUnitView *unit)
{
    QPointer<UploadImageUnitView> u(unit);
    SlotViewStates::retry(unit, this, [this, u] {
        if (u)
            tapToRetryUpload(u);
    });
}

void CreateMerchantsUploadShopsPictureViewController::resetUnitViewToUploading(UploadImageUnitView *unit)
{
    SlotViewStates::uploading(unit);
}

void CreateMerchantsUploadShopsPictureViewController::tapToRetryUpload(UploadImageUnitView *unit)
{
    const int index = photoIndexOf(unit);
    if (index < 0)
        return;
    resetUnitViewToUploading(unit);
    uploadImage(index);
}

void CreateMerchantsUploadShopsPictureViewController::uploadImage(int photoIndex)
{
    // Only a failed start is handled here; a started upload reports through the constructor's
    // callback.
    if (!uploads_.upload(photoIndex)) {
        if (UploadImageUnitView *unit = unitView(photoIndex))
            resetUnitViewToTapToRetryUpload(unit);
    }
}
