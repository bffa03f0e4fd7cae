/*
 * Runs the three-slot identity photo screen: a header strip of thumbnails, a show view that hosts
 * the live camera or shows a slot's photo, and a foot bar used only while shooting. Each slot's
 * entry in states_ and the page mode in currentOperationType_ decide which button pair is visible,
 * its titles, and whether "确定" is enabled. A shot is taken through takeCameraShot. Its work step
 * compresses and watermarks the image, saves it to the album and writes it with the flow's writer,
 * and photoWritten then updates the page only if that shot is still the slot's latest. The
 * subclasses supply the record's file path, the writer and the upload-state reset, so the base
 * class never reaches a record itself. viewDidLoad depends on loadView having stored the three
 * views.
 */
#include "staff/certification/StaffIdentityPhotoViewController.h"

#include "core/Units.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/AlertView.h"
#include "staff/certification/CertificationInfoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"
#include "ui/camera/CameraScreen.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "ui/camera/SCCommon.h"
#include "ui/camera/TemplateViewController.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Indexed by slot minus one, so the three entries line up with SlotCount.
const QStringList HeadTitles{u"身份证正面照"_s, u"身份证反面照"_s, u"手持身份证照"_s};
const QStringList SampleTitles{u"拍摄您的身份证正面照"_s, u"拍摄您的身份证反面照"_s, u"拍摄您的手持身份证照"_s};
// Paired by index with SampleTitles and handed together to the template pager.
const QStringList SampleImages{u"templeIdentifyFaceHolder"_s, u"templeIdentifyReverseHolder"_s,
                               u"templeUserAndIdentifyImageHolder"_s};

// currentOperationType_ holds these values, and updateFootViewButtonStatusOrTitils maps them to
// the show view's type: Shooting gives 0, Reviewing and ReviewingToo give 1, and EmptyPage gives
// 2.
enum Mode { Shooting = 0, Reviewing = 1, EmptyPage = 2, ReviewingToo = 3 };

} // namespace

StaffIdentityPhotoViewController::StaffIdentityPhotoViewController(QObject *parent) : kit::ViewController(parent)
{
    // Shot numbers start at 1 because shots_ is pre-incremented, so a zero entry never matches a
    // finished shot.
    lastShotOfSlot_ = {0, 0, 0};
}

StaffIdentityPhotoViewController::~StaffIdentityPhotoViewController() = default;

QString StaffIdentityPhotoViewController::photoPath(int slot) const
{
    // Slots here are 1-based, but recordPhotoPath takes a 0-based upload slot, so slot 1 reads
    // upload slot 0.
    if (slot < 1 || slot > SlotCount)
        return QString(QLatin1String(""));
    return recordPhotoPath(slot - 1);
}

void StaffIdentityPhotoViewController::loadView()
{
    // viewDidLoad uses all three pointers without checks, so they must be set here first.
    const CameraScreenViews views = buildCameraScreenViews(this);
    showView_ = views.showView;
    headView_ = views.headView;
    footView_ = views.footView;
}

void StaffIdentityPhotoViewController::viewDidLoad()
{
    titles_ = HeadTitles;
    headView_->setTipsItemTitlesArray(titles_);
    headView_->setDelegate(this);
    headView_->initUIImageView();
    showView_->setPictureNumbers(SlotCount);
    showView_->setDelegate(this);
    showView_->initNeedImageView();

    // Reset to exactly three entries before the reload below, which writes states_[slot - 1].
    states_ = {NoPhoto, NoPhoto, NoPhoto};
    currentOperationType_ = Shooting;
    // The reload can switch the page to Reviewing, so it runs before the tips and button titles
    // are set from the mode.
    reloadLocalpictureToHeaderViewWithPictureCount(SlotCount);

    // Both the foot bar and the show view get the same next and previous handlers. Which pair the
    // user sees depends on the mode, because the foot bar is hidden outside Shooting.
    footView_->cameraButton()->setFrame(QRectF(130, 10, 55, 33));
    footView_->cameraButton()->setBackgroundImage(kit::Image::imageNamed(u"takePictureAll"_s));
    footView_->cameraButton()->addTarget(this, &StaffIdentityPhotoViewController::takePictureBtnPressed);
    footView_->rightTwoButton()->addTarget(this, &StaffIdentityPhotoViewController::nextBtnPressed);
    footView_->leftOneButton()->addTarget(this, &StaffIdentityPhotoViewController::previousBtnPressed);
    footView_->leftTwoButton()->setHidden(true);

    // In review mode the show view's camera button discards the current photo instead of taking
    // one.
    showView_->cameraButton()->addTarget(this, &StaffIdentityPhotoViewController::rephotographBtnAction);
    showView_->rightTwoButton()->addTarget(this, &StaffIdentityPhotoViewController::nextBtnPressed);
    showView_->leftOneButton()->addTarget(this, &StaffIdentityPhotoViewController::previousBtnPressed);
    showView_->leftTwoButton()->setHidden(true);

    // The sample button opens the template pager at the current slot.
    templateBackBtn_ = new kit::Button(QRectF(255, 5, 60, 44), view());
    templateBackBtn_->setBackgroundColor(Palette::accentBlue());
    templateBackBtn_->setTitle(u"样例"_s);
    templateBackBtn_->titleLabel()->setFont(kit::boldSystemFont(18));
    templateBackBtn_->setTitleColor(Qt::white);
    templateBackBtn_->setTitleColor(Qt::lightGray, kit::ControlState::Highlighted);
    templateBackBtn_->setTitleColor(Palette::rgb(0, 0, 0, 0.2), kit::ControlState::Disabled);
    templateBackBtn_->addTarget(this, &StaffIdentityPhotoViewController::templeBackAction);

    // currentPhotoIndex_ is 1-based. QStringList::value returns a default string rather than
    // failing on a bad index.
    headView_->tipsItemTextLabel()->setText(titles_.value(currentPhotoIndex_ - 1));
    updateFootViewButtonStatusOrTitils(currentOperationType_);
    kit::AlertView::show(QString(), u"请参考样例提交您的个人证照，以便核实身份."_s, u"已了解"_s);
}

void StaffIdentityPhotoViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The capture session runs only while the screen is visible; viewWillDisappear stops it.
    showView_->captureManagerSessionStartRunning();
}

void StaffIdentityPhotoViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    showView_->captureManagerSessionStopRunning();
}

void StaffIdentityPhotoViewController::reloadLocalpictureToHeaderViewWithPictureCount(int count)
{
    for (int slot = 1; slot <= count; ++slot) {
        // A slot with no readable file keeps its NoPhoto state.
        const QImage image = kit::Image::readImage(photoPath(slot));
        if (!image.isNull()) {
            headView_->setItemImage(image, slot);
            states_[slot - 1] = FoundOnDisk;
        }
        // The show view mirrors the header: a slot whose header item still shows the placeholder
        // gets a null image.
        showView_->setShowImage(headView_->itemShowsPlaceholder(slot) ? QImage() : headView_->itemImageView(slot)->image(), slot);
    }
    // Only slot 1 decides the opening mode. For example, files for slots 2 and 3 alone still open
    // in Shooting on slot 1.
    if (states_.value(0) != NoPhoto) {
        currentPhotoIndex_ = 1;
        headView_->markItemAtIndex(1);
        showView_->setShowImage(headView_->itemImageView(1)->image(), 1);
        currentOperationType_ = Reviewing;
    }
}

void StaffIdentityPhotoViewController::updateFootViewButtonStatusOrTitils(int mode)
{
    kit::Button *right = nullptr;
    kit::Button *left = nullptr;
    // The mode picks which button pair gets its titles: the foot bar's while shooting, the show
    // view's otherwise. An unknown mode returns without touching any title.
    switch (mode) {
    case Shooting:
        showView_->setPhotoOperationType(0);
        footView_->setHidden(false);
        right = footView_->rightTwoButton();
        left = footView_->leftOneButton();
        break;
    case Reviewing:
    case ReviewingToo:
        showView_->setPhotoOperationType(1);
        footView_->setHidden(true);
        right = showView_->rightTwoButton();
        left = showView_->leftOneButton();
        break;
    case EmptyPage:
        showView_->setPhotoOperationType(2);
        footView_->setHidden(true);
        right = showView_->rightTwoButton();
        left = showView_->leftOneButton();
        break;
    default:
        return;
    }
    // On the last slot the right button becomes "确定" and is disabled, and
    // updateNextStepButtonStatus re-enables it only when no slot is NoPhoto. For example, with
    // photos in slots 1 and 3 but not 2, it stays disabled.
    if (currentPhotoIndex_ == SlotCount) {
        right->setTitle(u"确定"_s);
        right->setEnabled(false);
        updateNextStepButtonStatus();
    } else {
        right->setTitle(u"下一张"_s);
        right->setEnabled(true);
    }
    // The title doubles as state: "返回" on slot 1 makes previousBtnPressed pop the screen instead
    // of stepping back.
    left->setTitle(currentPhotoIndex_ == 1 ? u"返回"_s : u"上一张"_s);
}

void StaffIdentityPhotoViewController::updateNextStepButtonStatus()
{
    // Taken and FoundOnDisk both count as having a photo; a single NoPhoto keeps both right
    // buttons as they are.
    if (states_.contains(NoPhoto))
        return;
    footView_->rightTwoButton()->setEnabled(true);
    showView_->rightTwoButton()->setEnabled(true);
}

// Shared by next, previous and strip scrolling: it moves the marker, the tip text and the mode
// together.
void StaffIdentityPhotoViewController::updateOperationUIWithIndex(int slot)
{
    currentPhotoIndex_ = slot;
    headView_->markItemAtIndex(slot);
    headView_->tipsItemTextLabel()->setText(titles_.value(slot - 1));
    if (states_.value(slot - 1) != NoPhoto) {
        showView_->setShowImage(headView_->itemImageView(slot)->image(), slot);
        currentOperationType_ = Reviewing;
    } else {
        currentOperationType_ = Shooting;
    }
    updateFootViewButtonStatusOrTitils(currentOperationType_);
}

// A header tap outside 1 to 3 is ignored. This path moves the marker only for an empty slot and
// leaves the tip text unchanged.
void StaffIdentityPhotoViewController::tagForSelectedImage(int slot)
{
    if (slot < 1 || slot > SlotCount)
        return;
    currentPhotoIndex_ = slot;
    if (states_.value(slot - 1) == NoPhoto) {
        currentOperationType_ = Shooting;
        headView_->markItemAtIndex(slot);
    } else {
        showView_->setShowImage(headView_->itemImageView(slot)->image(), slot);
        currentOperationType_ = Reviewing;
    }
    updateFootViewButtonStatusOrTitils(currentOperationType_);
}

void StaffIdentityPhotoViewController::scrollPictureDidSelectedAtIndex(int slot)
{
    if (slot >= 1 && slot <= SlotCount)
        updateOperationUIWithIndex(slot);
}

// ---- shooting ----

void StaffIdentityPhotoViewController::takePictureBtnPressed(kit::Button *)
{
    // In a review mode this switches back to Shooting without deleting the file. EmptyPage does
    // nothing.
    if (currentOperationType_ == Shooting) {
        takePictureAction();
    } else if (currentOperationType_ == Reviewing || currentOperationType_ == ReviewingToo) {
        currentOperationType_ = Shooting;
        updateFootViewButtonStatusOrTitils(currentOperationType_);
    }
}

void StaffIdentityPhotoViewController::takePictureAction()
{
    // The slot is fixed at press time, so the result lands in this slot even if the user moves on
    // during capture.
    const int slot = currentPhotoIndex_;
    shotIndicator_.shotStarted(view());

    // Every shot gets a fresh number, which is recorded as the slot's latest. For example, two
    // quick shots on slot 2 get 5 and 6; if 5 finishes last, photoWritten sees 6 stored and leaves
    // the page alone.
    const quint64 shot = ++shots_;
    lastShotOfSlot_[slot - 1] = shot;
    const QString path = photoPath(slot);
    // The writer is fetched here as a plain function pointer, so the work step captures only path
    // and write, not this.
    const PhotoWriter write = photoWriter();
    takeCameraShot(
        showView_->captureManager(), this,
        [path, write](const QImage &image) {
            // The image goes through a JPEG round trip at quality 0.4 to shrink it; if decoding
            // fails, the raw capture is watermarked instead.
            const QImage decoded = kit::Image::imageWithData(kit::Image::jpegRepresentation(image, 0.4));
            const QImage marked = Units::addImageLogo(decoded.isNull() ? image : decoded,
                                                      kit::Image::imageNamed(u"watermark"_s));
            SCCommon::saveImageToPhotoAlbum(marked);
            // The outcome is 1 when the writer reports success and 0 otherwise; the completion
            // turns it back into a bool.
            return CameraShot{marked, write(marked, path) ? 1 : 0};
        },
        [this, slot, shot](const CameraShot &kept) { photoWritten(slot, shot, kept.image, kept.outcome != 0); },
        [this] { captureFailed(); });
}

void StaffIdentityPhotoViewController::captureFailed()
{
    // Ends the indicator started in takePictureAction; the slot's state and file stay as they
    // were.
    shotIndicator_.shotEnded();
    Tips::showTipWithImage(QImage(), u"拍照失败，请重试"_s, 1.5);
}

void StaffIdentityPhotoViewController::photoWritten(int slot, quint64 shot, const QImage &image, bool written)
{
    // The indicator ends on both outcomes, before anything else.
    shotIndicator_.shotEnded();
    if (!written) {
        // Not on disk, so not taken: the slot keeps what it had.
        Tips::showTipWithImage(QImage(), u"照片保存失败，请重新拍摄"_s, 1.5);
        return;
    }
    // A new photo must be sent, even where an earlier one of the slot was.
    markNotSent(slot - 1);
    // The staleness check comes after markNotSent because every successful write replaced the
    // slot's file, even for a superseded shot.
    if (shot != lastShotOfSlot_.value(slot - 1))
        return;   // a later photo of the slot owns the page
    currentOperationType_ = Reviewing;
    updateFootViewButtonStatusOrTitils(currentOperationType_);
    showView_->setShowImage(image, slot);
    // The slot becomes Taken only when the fly-in completion runs, so "确定" cannot enable before
    // the photo lands in the strip.
    QPointer<StaffIdentityPhotoViewController> self(this);
    flyPhotoIntoStrip({view(), headView_, showView_, slot, slot}, image, this, [self, slot] {
        self->states_[slot - 1] = Taken;
        self->updateNextStepButtonStatus();
    });
}

void StaffIdentityPhotoViewController::rephotographBtnAction()
{
    const int slot = currentPhotoIndex_;
    const QString path = photoPath(slot);
    // Each of the three branches ends in Shooting. Only a successful removal resets the header,
    // the state and the upload status; a failed removal keeps the old photo counted.
    if (!QFile::exists(path)) {
        KIT_LOG_INFO("文件不存在");
    } else if (QFile file(path); !file.remove()) {
        KIT_LOG_WARN("移除文件失败，错误信息：%1", file.errorString());
    } else {
        KIT_LOG_INFO("成功移除文件");
        headView_->setItemImage(u"selectimage"_s, slot);
        states_[slot - 1] = NoPhoto;
        markNotSent(slot - 1);
    }
    currentOperationType_ = Shooting;
    updateFootViewButtonStatusOrTitils(currentOperationType_);
}

// ---- moving ----

void StaffIdentityPhotoViewController::nextBtnPressed(kit::Button *sender)
{
    // With "确定", every slot must hold a photo or the press is ignored. A null sender skips this
    // check and just advances.
    if (sender && sender->titleForState(kit::ControlState::Normal) == u"确定"_s) {
        if (!states_.contains(NoPhoto))
            sureAction();
        return;
    }
    // On the last slot a non-"确定" press does nothing.
    if (currentPhotoIndex_ < SlotCount)
        updateOperationUIWithIndex(currentPhotoIndex_ + 1);
}

void StaffIdentityPhotoViewController::previousBtnPressed(kit::Button *sender)
{
    // A null sender is treated like "返回" and pops the screen.
    if (!sender || sender->titleForState(kit::ControlState::Normal) == u"返回"_s) {
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
        return;
    }
    if (currentPhotoIndex_ > 1)
        updateOperationUIWithIndex(currentPhotoIndex_ - 1);
}

void StaffIdentityPhotoViewController::sureAction()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CertificationInfoViewController(identityStepPageId()), true);
}

void StaffIdentityPhotoViewController::templeBackAction()
{
    auto *pager = new TemplateViewController;
    pager->setTemplateTitleArray(SampleTitles);
    pager->setTemplateImageArray(SampleImages);
    // Passed still 1-based.
    pager->setCurrentSelectedIndex(unsigned(currentPhotoIndex_));
    presentViewController(pager, true);
}

// ---- the two flows ----

CreateNewUserUploadPhotoViewController::CreateNewUserUploadPhotoViewController(QObject *parent)
    : StaffIdentityPhotoViewController(parent)
{
    setObjectName(u"CreateNewUserUploadPhotoViewController"_s);
}

QString CreateNewUserUploadPhotoViewController::recordPhotoPath(int uploadSlot) const
{
    // Upload slots 0 to 2 map to the sign-up record's local file paths.
    return Registerinfo::sharedRegisterinfo()->localImagePath(uploadSlot);
}

StaffIdentityPhotoViewController::PhotoWriter CreateNewUserUploadPhotoViewController::photoWriter() const
{
    return &Registerinfo::saveImage;
}

void CreateNewUserUploadPhotoViewController::markNotSent(int uploadSlot) const
{
    // Applied to the shared sign-up record, so the next submission re-uploads this slot.
    Registerinfo::sharedRegisterinfo()->setImageUploadStatus(StaffUploadNotSent, uploadSlot);
}

CertifyUploadPictureViewController::CertifyUploadPictureViewController(QObject *parent)
    : StaffIdentityPhotoViewController(parent)
{
    setObjectName(u"CertifyUploadPictureViewController"_s);
}

QString CertifyUploadPictureViewController::recordPhotoPath(int uploadSlot) const
{
    // Upload slots 0 to 2 map to the certification record's local file paths.
    return CertificationPersonInfo::sharedCertificationPersonInfo()->localImagePath(uploadSlot);
}

StaffIdentityPhotoViewController::PhotoWriter CertifyUploadPictureViewController::photoWriter() const
{
    return &CertificationPersonInfo::saveImage;
}

void CertifyUploadPictureViewController::markNotSent(int uploadSlot) const
{
    // Applied to the shared certification record, so the next submission re-uploads this slot.
    CertificationPersonInfo::sharedCertificationPersonInfo()->setImageUploadStatus(StaffUploadNotSent, uploadSlot);
}
