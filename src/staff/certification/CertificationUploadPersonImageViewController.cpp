/*
 * Shows three photo tiles for the certification record, one slot each (front, back, holding the
 * card), and tracks each slot's upload in the record's status: 1 when a new photo is saved, 2
 * while uploading, 3 when uploaded, 4 on failure. A tile's tap action and overlay are set from
 * that status, either when the page appears or when an upload reply arrives. Each picked photo is
 * shrunk, written to the slot's file and uploaded, and the server's path for it is kept in the
 * record. The confirm button is enabled only when all three slots reach 3; it then submits the
 * record's text fields and the three server paths.
 */
#include "staff/certification/CertificationUploadPersonImageViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/PhotoUploadReply.h"
#include "core/ServerAddress.h"
#include "core/Units.h"
#include "platform/Image.h"
#include "platform/ui/Button.h"
#include "staff/account/PhotoSource.h"
#include "staff/records/CertificationPersonInfo.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

namespace {

// A slot's tile title, its placeholder image name, and the imageName sent with its upload.
struct SlotInfo {
    QString title;
    QString placeholder;
    QString imageName;
};

// Indexed by slot: 0 front, 1 back, 2 holding the card.
const QList<SlotInfo> Slots{
    {u"身份证正面照片"_s, u"identifyFaceHolder"_s, u"identifyFaceImage"_s},
    {u"身份证反面照片"_s, u"identifyReverseHolder"_s, u"identifyReverseImage"_s},
    {u"手持身份证照片"_s, u"userAndIdentifyImageHolder"_s, u"userAndIdentifyImage"_s},
};

const QColor TileBlue = Palette::rgb(15, 130, 254);

// The overlay matches the 175×112 image area and tints it at 0.7 alpha. With a spinner, the text
// moves down from 41 to 60 to make room.
kit::View *overlayWithText(const QColor &colour, const QString &text, bool spinner)
{
    auto *overlay = new kit::View(QRectF(0, 0, 175, 112));
    overlay->setBackgroundColor(Palette::rgb(colour.red(), colour.green(), colour.blue(), 0.7));
    if (spinner) {
        auto *indicator = new kit::ActivityIndicator(kit::ActivityIndicator::Style::WhiteLarge, overlay);
        indicator->setFrame(QRectF(69, 28, 25, 25));
        indicator->startAnimating();
    }
    auto *label = new kit::Label(QRectF(0, spinner ? 60 : 41, 175, 30), overlay);
    label->setFont(kit::systemFont(13));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(text);
    return overlay;
}

} // namespace

// ---- tile ----

CertificationUploadImageView::CertificationUploadImageView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    setBackgroundColor(Qt::white);
    imageArea_ = new kit::View(QRectF(10, 12, 175, 112), this);
    // Clipping keeps the aspect-fill image inside its area.
    imageArea_->setClipsToBounds(true);
    imageView_ = new kit::ImageView(QRectF(0, 0, 175, 112), imageArea_);
    imageView_->setContentMode(kit::ContentMode::ScaleAspectFill);
    statusImageView_ = new kit::ImageView(QRectF(163, 100, 15, 15), this);
    imageNameLabel_ = new kit::Label(QRectF(192, 12, 95, 45), this);
    imageNameLabel_->setFont(kit::systemFont(17));
    imageNameLabel_->setTextAlignment(kit::TextAlignment::Center);
    imageNameLabel_->setNumberOfLines(0);
    imageNameLabel_->setTextColor(TileBlue);
    auto *hint = new kit::Label(QRectF(193, 100, 97, 21), this);
    hint->setFont(kit::systemFont(17));
    hint->setTextAlignment(kit::TextAlignment::Center);
    hint->setTextColor(TileBlue);
    hint->setText(u"点击上传"_s);
    auto *arrow = new kit::ImageView(QRectF(221, 58, 40, 40), this);
    arrow->setImage(kit::Image::imageNamed(u"uploadArrow"_s));
    // The button is created last and spans the whole tile, so it sits above the other views. Each
    // tap runs whatever action setTapAction has stored at that moment.
    auto *tapArea = new kit::Button(bounds(), this);
    tapArea->addTarget(this, [this] { tap(); });
}

kit::View *CertificationUploadImageView::uploadingOverlayView() { return overlayWithText(QColor(127, 127, 127), u"上传中..."_s, true); }
kit::View *CertificationUploadImageView::retryUploadOverlayView() { return overlayWithText(QColor(238, 165, 165), u"点击这里重新上传"_s, false); }
kit::View *CertificationUploadImageView::notPassAuditOverView() { return overlayWithText(QColor(238, 165, 165), u"点击重新选择照片"_s, false); }
QImage CertificationUploadImageView::uploadStatusOKImage() { return kit::Image::imageNamed(u"upload_OK"_s); }
QImage CertificationUploadImageView::uploadStatusErrorImage() { return kit::Image::imageNamed(u"upload_error"_s); }

void CertificationUploadImageView::setImageOverlayView(kit::View *overlay)
{
    // The old overlay is removed from view at once but deleted later.
    if (overlay_) {
        overlay_->removeFromSuperview();
        overlay_->deleteLater();
    }
    overlay_ = overlay;
    if (overlay)
        imageArea_->addSubview(overlay);
}

// ---- page ----

CertificationUploadPersonImageViewController::CertificationUploadPersonImageViewController(QObject *parent)
    : kit::ViewController(parent), record_(CertificationPersonInfo::sharedCertificationPersonInfo())
{
    setObjectName(u"CertificationUploadPersonImageViewController"_s);
}

CertificationUploadPersonImageViewController::~CertificationUploadPersonImageViewController()
{
    // In-flight uploads are cancelled and their replies dropped.
    for (const LMRequest::Ptr &request : requests_)
        request->clearDelegatesAndCancel();
    // A slot still at 2 would keep its tile untouched on the next page (see uploadImageUI), so it
    // becomes 4, the failed status, and the next page offers a retry.
    for (int slot = 0; slot < 3; ++slot)
        if (record_->imageUploadStatusForImage(slot) == 2)
            record_->setImageUploadStatus(4, slot);
    if (imagePickerController_)
        imagePickerController_->setDelegate(nullptr);
}

void CertificationUploadPersonImageViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    auto *content = new kit::View(QRectF(0, 0, w, h), root);
    scrollView_ = new kit::ScrollView(QRectF(0, 44, w, h - 44), content);
    // A 568-high view gets a 460-high content area; any other height gets 550.
    scrollView_->setContentSize(QSizeF(320, h == 568 ? 460 : 550));
    scrollView_->setAlwaysBounceVertical(true);
    // In the order of the page: holding the card, front, back.
    const QList<int> order{2, 0, 1};
    tiles_ = {nullptr, nullptr, nullptr};
    for (int i = 0; i < order.size(); ++i)
        tiles_[order[i]] = new CertificationUploadImageView(QRectF(0, 10 + i * 142, 320, 136), scrollView_);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = u"实名认证"_s;
    look.leftAction = [this] {
        if (kit::NavigationController *nav = navigationController())
            nav->popViewController(true);
    };
    look.rightTitle = u"确定"_s;
    look.rightAction = [this] { nextStepAction(); };
    setupScreenNavigationBar(navigationBarView_, root, content, look, this);
    navigationBarView_->rightButton()->setEnabled(false);

    // The picker is created once and reused for every slot; currentSelectingImage_ says which slot
    // a picked photo belongs to.
    imagePickerController_ = new kit::ImagePickerController(this);
    imagePickerController_->setDelegate(this);
}

void CertificationUploadPersonImageViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The tiles are rebuilt from the record each time the page appears, so statuses changed while
    // away are shown.
    uploadImageUI();
    updateNextButtonState();
}

void CertificationUploadPersonImageViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Only the submit request is cancelled here; photo uploads keep running until the page is
    // destroyed.
    runningRequest_.cancel();
}

void CertificationUploadPersonImageViewController::uploadImageUI()
{
    for (int slot = 0; slot < 3; ++slot) {
        CertificationUploadImageView *tile = tiles_[slot];
        tile->imageNameLabel()->setText(Slots[slot].title);
        const QImage image = kit::Image::readImage(record_->localImagePath(slot));
        const int state = record_->imageUploadStatusForImage(slot);
        if (image.isNull()) {
            tile->imageView()->setImage(kit::Image::imageNamed(Slots[slot].placeholder));
            tile->statusImageView()->setImage(QImage());
            tile->setImageOverlayView(nullptr);
            tile->setTapAction([this, slot] { tapToSelectPicture(slot); });
            continue;
        }
        // An upload is running, and its reply will set this tile, so the tile is left as it is.
        if (state == 2)
            continue;
        tile->imageView()->setImage(image);
        if (state == 3) {
            tile->setImageOverlayView(nullptr);
            tile->statusImageView()->setImage(CertificationUploadImageView::uploadStatusOKImage());
            tile->setTapAction([this, slot] { tapToSelectPicture(slot); });
        } else {
            tile->setImageOverlayView(CertificationUploadImageView::retryUploadOverlayView());
            tile->statusImageView()->setImage(CertificationUploadImageView::uploadStatusErrorImage());
            tile->setTapAction([this, slot] { tapToRetryUpload(slot); });
        }
    }
}

void CertificationUploadPersonImageViewController::tapToSelectPicture(int slot)
{
    currentSelectingImage_ = slot;
    PhotoSource::showSheet(this, this, false);
}

void CertificationUploadPersonImageViewController::clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex)
{
    PhotoSource::openPicker(this, imagePickerController_, sheet, buttonIndex);
}

void CertificationUploadPersonImageViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker,
                                                                                                      const QVariantMap &info)
{
    pictureTaken(PhotoSource::takePicked(picker, info));
}

void CertificationUploadPersonImageViewController::imagePickerControllerDidCancel(kit::ImagePickerController *picker)
{
    if (picker)
        picker->dismissViewController(true);
}

void CertificationUploadPersonImageViewController::pictureTaken(const QImage &picked)
{
    const int slot = currentSelectingImage_;
    // Without a slot chosen through tapToSelectPicture, or without an image, the photo is ignored.
    if (slot < 0 || slot > 2 || picked.isNull())
        return;
    // The photo is re-encoded as JPEG at quality 0.01. If that cannot be decoded, the original is
    // used before fitting into 320×320.
    const QImage small = kit::Image::imageWithData(kit::Image::jpegRepresentation(picked, 0.01));
    const QImage image = Units::rotateAndCompressImage(small.isNull() ? picked : small, QSizeF(320, 320));
    CertificationUploadImageView *tile = tiles_[slot];
    if (!CertificationPersonInfo::saveImage(image, record_->localImagePath(slot))) {
        // If the write fails, the slot's status and tap action stay as they were; only the overlay
        // offers a retry.
        tile->setImageOverlayView(CertificationUploadImageView::retryUploadOverlayView());
        return;
    }
    // A new photo is sent, whatever was sent before.
    record_->setImageUploadStatus(1, slot);
    tile->imageView()->setImage(image);
    tile->setImageOverlayView(CertificationUploadImageView::uploadingOverlayView());
    uploadImage(slot);
    // The slot is now 1 or 2, so the button is disabled until this upload succeeds.
    updateNextButtonState();
}

void CertificationUploadPersonImageViewController::tapToRetryUpload(int slot)
{
    tiles_[slot]->setImageOverlayView(CertificationUploadImageView::uploadingOverlayView());
    uploadImage(slot);
}

void CertificationUploadPersonImageViewController::uploadImage(int slot)
{
    auto request = LMRequest::uploadRequestWithParams(
        QVariantMap{{u"imageName"_s, Slots[slot].imageName}, {u"access_token"_s, AccountInfo::sharedAccountInfo()->accessToken()}},
        record_->localImagePath(slot));
    if (!request)
        return;
    // Marking 2 before starting makes uploadImageUI and the destructor treat the slot as in
    // flight.
    record_->setImageUploadStatus(2, slot);
    // The request is kept so the destructor can cancel it.
    requests_.append(request);
    CertificationUploadImageView *tile = tiles_[slot];
    // The action is cleared, so taps during the upload do nothing.
    tile->setTapAction({});
    QPointer<CertificationUploadPersonImageViewController> self(this);
    request->startWithReplyBlock([self, slot, request](const QJsonObject &reply, const kit::Error &error) {
        if (!self)
            return;
        // The request leaves the list on every reply, whatever its outcome.
        self->requests_.removeAll(request);
        CertificationUploadImageView *tile = self->tiles_[slot];
        auto failed = [self, tile, slot] {
            tile->setImageOverlayView(CertificationUploadImageView::retryUploadOverlayView());
            tile->statusImageView()->setImage(CertificationUploadImageView::uploadStatusErrorImage());
            tile->setTapAction([self, slot] { if (self) self->tapToRetryUpload(slot); });
            self->record_->setImageUploadStatus(4, slot);
        };
        const PhotoUploadReply upload = readPhotoUploadReply(reply, error);
        if (!upload.read.answered()) {
            failed();
            // An expired session also brings up the login screen over this page.
            if (upload.read.expired())
                Shell::current().presentLogin(self);
            return;
        }
        if (!upload.stored()) {
            failed();
            // An alert appears only when the server refused; other failures show just the retry
            // overlay.
            if (upload.read.refused())
                showRefusalAlert(upload.read);
            return;
        }
        const QString path = upload.imagePath;
        // The server's path for the photo goes into the record field for its slot;
        // submitPersonInfo sends these paths.
        switch (slot) {
        case 0: self->record_->setCallbackIdentifyFaceImagePath(path); break;
        case 1: self->record_->setCallbackIdentifyReverseImagePath(path); break;
        default: self->record_->setCallbackUserAndIdentifyImagePath(path); break;
        }
        self->record_->setImageUploadStatus(3, slot);
        tile->setImageOverlayView(nullptr);
        tile->statusImageView()->setImage(CertificationUploadImageView::uploadStatusOKImage());
        tile->setTapAction([self, slot] { if (self) self->tapToSelectPicture(slot); });
        self->updateNextButtonState();
    });
}

void CertificationUploadPersonImageViewController::updateNextButtonState()
{
    bool all = true;
    // Every slot must be 3, so one failed or running upload keeps confirm disabled.
    for (int slot : {2, 0, 1})
        all = all && record_->imageUploadStatusForImage(slot) == 3;
    navigationBarView_->rightButton()->setEnabled(all);
}

void CertificationUploadPersonImageViewController::nextStepAction()
{
    if (navigationBarView_->rightButton()->isEnabled())
        submitPersonInfo();
}

void CertificationUploadPersonImageViewController::submitPersonInfo()
{
    // A submit still running ignores further taps.
    if (runningRequest_.isRunning())
        return;
    const CertificationPersonInfo &r = *record_;
    const QVariantMap params{
        {u"realName"_s, r.userName()},
        {u"cardNo"_s, r.userIdcard()},
        {u"mobile"_s, r.userMobile()},
        {u"verifyCode"_s, r.verifyCode()},
        {u"bankCardwhithManImg"_s, r.callbackUserAndIdentifyImagePath()},
        {u"legalIdPositive"_s, r.callbackIdentifyFaceImagePath()},
        {u"legalIdNegative"_s, r.callbackIdentifyReverseImagePath()},
        {u"access_token"_s, AccountInfo::sharedAccountInfo()->accessToken()},
    };
    auto request = LMRequest::requestWithURL(ServerAddress::action(u"modify_system_user_info"_s), params, u"POST"_s);
    if (!request)
        return;
    // The record is captured so the reply can check that this same record is still the one in
    // memory before it is released. A record replaced meanwhile (for example by a logout) is left
    // alone.
    auto record = record_;
    runningRequest_.startWithReplyBlock(request, [this, record](const QJsonObject &reply, const kit::Error &error) {
        const ServerReply read = readServerReply(reply, error);
        if (!read.answered()) {
            if (read.expired())
                Shell::current().presentLogin(this);
            else
                Tips::showNetworkErrorTip();
            return;
        }
        if (read.refused()) {
            showRefusalAlert(read);
            return;
        }
        // Only now is the record on the server: a reply without a readable code keeps it.
        if (CertificationPersonInfo::existingCertificationPersonInfo() == record)
            CertificationPersonInfo::deleteFromMemory();
    });
}
