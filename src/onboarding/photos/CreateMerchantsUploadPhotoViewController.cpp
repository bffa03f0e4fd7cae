/*
 * The photo step of a merchant application, working on the shared record: each slot is filled by a
 * camera shot, an album pick or a download of its submitted photo, or emptied by a re-shoot.
 * viewDidLoad takes the shared record, whose merchant type picks the slot count, titles and strip
 * images through PhotoSlots. It then sets each slot's state from the local files for a new
 * application, or from the audit marks and then the local files for a correction. Two parallel
 * lists, both indexed by slot − 1, carry the page state: the slot states and the source codes ("1"
 * after a shot or download, "0" after an album pick, "3" for none). backAction writes the codes
 * and the record back before leaving, and for a correction reports completeness to its callback.
 */
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"

#include "core/Units.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/photos/PhotoFiles.h"
#include "onboarding/photos/PhotoSlots.h"
#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/ImageDownloader.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Controls.h"
#include "ui/WidgetLoading.h"
#include "ui/camera/CameraLayout.h"
#include "ui/camera/CameraScreen.h"
#include "ui/Tips.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "ui/camera/SCCommon.h"
#include "ui/camera/TemplateViewController.h"

#include <QUrl>

namespace {

// User-defaults key of the guide overlay: the guide is built only while this bool is true, and
// GuideEndButtonClicked sets it false.
const QString kFirstTemplateView = QStringLiteral("firstTemplateView");

// True only for a screen height of exactly 568; the progress view uses it to choose its y offsets
// (238 against 150 for the background).
bool tallScreen() { return kit::Window::screenBounds().height() == 568; }

// A photo of the slot's file: the JPEG, else its PNG twin.
QImage readWithTwin(const QString &path)
{
    // An empty path reads nothing, so a slot without a record path shows as empty.
    if (path.isEmpty())
        return {};
    QImage image = kit::Image::readImage(path);
    // Falls back to the PNG twin only when the JPEG gives no image; both missing gives a null
    // image.
    if (image.isNull())
        image = kit::Image::readImage(PhotoSlots::pngTwinPath(path));
    return image;
}

// "/img/<server path>" with each segment percent-encoded; empty when the path could climb out of
// the photo folder or names nothing.
QString imagePathOnMakerSite(const QString &serverPath)
{
    // Empty segments are skipped, so "a//b c.jpg" gives "/img/a/b%20c.jpg", while any "." or ".."
    // segment gives an empty result and the download is not started.
    QStringList segments;
    for (const QString &segment : serverPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    }
    if (segments.isEmpty())
        return {};
    return QStringLiteral("/img/") + segments.join(QLatin1Char('/'));
}

} // namespace

CreateMerchantsUploadPhotoViewController::CreateMerchantsUploadPhotoViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("CreateMerchantsUploadPhotoViewController"));
}

CreateMerchantsUploadPhotoViewController::~CreateMerchantsUploadPhotoViewController()
{
    // Each running download loses its delegates and is cancelled before the controller goes; the
    // picker's delegate is cleared as well.
    for (const auto &d : downloads_)
        d->clearDelegatesAndCancel();
    if (imagePickerController_)
        imagePickerController_->setDelegate(nullptr);
}

QString CreateMerchantsUploadPhotoViewController::makerWebSite()
{
    // The configured site falls back to the server base URL. Trailing slashes are stripped so that
    // joining "/img/..." gives a single slash: "x//" becomes "x".
    QString site = kit::Config::string(QStringLiteral("web/makerSite"), kit::Config::serverBaseUrl());
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString CreateMerchantsUploadPhotoViewController::returnPicturePathWithHeaderImageIndex(int slot) const
{
    // Without a record the path is empty, and readWithTwin then reports no photo for the slot.
    if (!record_)
        return QString(QLatin1String(""));
    return PhotoSlots::slotFilePath(*record_, slot);
}

void CreateMerchantsUploadPhotoViewController::loadView()
{
    // The labels sit just above the bottom bar, measured from the root height: the subtitle's top
    // is 46 points above the bar and the counter's is 30 points above it.
    const CameraScreenViews views = buildCameraScreenViews(this);
    kit::View *root = views.root;
    const qreal h = root->height();
    showView_ = views.showView;
    headView_ = views.headView;
    footView_ = views.footView;

    subTitleLab_ = new kit::Label(QRectF(10, h - CameraLayout::barHeight - 46, 250, 40), root);
    subTitleLab_->setNumberOfLines(2);
    subTitleLab_->setFont(kit::systemFont(12));
    subTitleLab_->setTextColor(Qt::white);
    subTitleLab_->setBackgroundColor(Palette::rgb(0, 0, 0, 0.4));
    numericIndexLab_ = new kit::Label(QRectF(262, h - CameraLayout::barHeight - 30, 50, 20), root);
    numericIndexLab_->setFont(kit::boldSystemFont(14));
    numericIndexLab_->setTextColor(Qt::white);
    numericIndexLab_->setTextAlignment(kit::TextAlignment::Right);
    numericIndexLab_->setBackgroundColor(Qt::transparent);
}

void CreateMerchantsUploadPhotoViewController::viewDidLoad()
{
    // The record is taken first because its merchant type drives the titles, strip images and slot
    // count below. The placeholder keeps the rest of the setup from running on null.
    record_ = MerchantsInfo::sharedMerchantsInfo();
    if (!record_) {
        // Nothing to take photos for: the step stays empty.
        KIT_LOG_WARN(QStringLiteral("photo step opened without a record"));
        record_ = std::make_shared<MerchantsInfo>();
    }
    merchantType_ = record_->merchantType();
    // currentSelectedIndex_ is a 1-based slot set before the view loads; the page starts on it.
    currentPhotoIndex_ = int(currentSelectedIndex_);

    // The guide is added before the other subviews, so it is brought to the front at the end of
    // viewDidLoad.
    if (kit::UserDefaults::standardUserDefaults().boolForKey(kFirstTemplateView) && !guideView_) {
        guideView_ = new kit::View(view()->bounds(), view());
        guideView_->setBackgroundColor(Palette::rgb(0, 0, 0, 0.7));
        auto *text = new kit::Label(QRectF(30, 200, 260, 80), guideView_);
        text->setNumberOfLines(0);
        text->setTextColor(Qt::white);
        text->setTextAlignment(kit::TextAlignment::Center);
        text->setText(QStringLiteral("点击上方缩略图切换照片，点击“拍照”拍摄，点击“相册”从相册选取"));
        auto *end = new kit::Button(QRectF(110, 300, 100, 40), guideView_);
        end->setTitle(QStringLiteral("知道了"));
        end->setTitleColor(Qt::white);
        end->setBackgroundColor(Palette::accentBlue());
        end->addTarget(this, &CreateMerchantsUploadPhotoViewController::GuideEndButtonClicked);
    }

    tipsItemTitles_ = PhotoSlots::stepTitles(merchantType_);
    templateSubTitleArray_ = PhotoSlots::stepTips(merchantType_);
    // The slot count is the number of step titles; the counter reads "current/count", for example
    // "3/9".
    countPicturetake_ = unsigned(tipsItemTitles_.size());
    numericIndexLab_->setText(QStringLiteral("%1/%2").arg(currentSelectedIndex_).arg(countPicturetake_));

    headView_->setTipsItemTitlesArray(tipsItemTitles_);
    headView_->setDelegate(this);
    headView_->initUIImageView();
    showView_->setPictureNumbers(countPicturetake_);
    showView_->setDelegate(this);
    showView_->initNeedImageView();

    // States and sources are cleared here and refilled below, by the audit fill or the local-file
    // fill and then by fillSourceList.
    ishasPictureTackeOrSelected_.clear();
    isTake_.clear();
    currentOperationType_ = PhotoOperationSettingUp;
    // The subtitle list is 0-based while slots are 1-based; value() gives an empty string when the
    // index is out of range.
    subTitleLab_->setText(templateSubTitleArray_.value(int(currentSelectedIndex_) - 1));

    // A correction starts from the audit marks and the server paths; a new application starts from
    // the files on this phone.
    if (isModifyMerChants_)
        loadAuditStatusPictureToHeaderView();
    else
        updatePictureView();

    footView_->cameraButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::takePictureBtnPressed);
    footView_->leftOneButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::previousBtnPressed);
    footView_->leftTwoButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::selectPicture);
    footView_->rightTwoButton()->setHidden(true);
    showView_->cameraButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::rephotographBtnAction);
    showView_->leftOneButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::previousBtnAction);
    showView_->leftTwoButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::selectPicture);
    showView_->rightTwoButton()->addTarget(this, &CreateMerchantsUploadPhotoViewController::nextBtnAction);
    showView_->rightTwoButton()->setHidden(true);
    // Only the slots whose page has a download button get the handler; downLoadPicture recovers
    // the slot from the button tag.
    for (unsigned slot = 1; slot <= countPicturetake_; ++slot) {
        if (kit::Button *download = showView_->pageDownloadButton(int(slot)))
            download->addTarget(this, &CreateMerchantsUploadPhotoViewController::downLoadPicture);
    }

    // Runs after the state fill, and only sets the source codes.
    fillSourceList();

    buildProgressView();
    // Top left of the picture, clear of the page's download button on the right.
    templateBackBtn_ = new kit::Button(QRectF(10, 10, 60, 44), showView_);
    templateBackBtn_->setBackgroundColor(Palette::accentBlue());
    templateBackBtn_->setTitle(QStringLiteral("样例"));
    templateBackBtn_->titleLabel()->setFont(kit::boldSystemFont(18));
    templateBackBtn_->setTitleColor(Qt::white);
    templateBackBtn_->setTitleColor(Qt::lightGray, kit::ControlState::Highlighted);
    templateBackBtn_->setTitleColor(Palette::rgb(0, 0, 0, 0.2), kit::ControlState::Disabled);
    templateBackBtn_->addTarget(this, &CreateMerchantsUploadPhotoViewController::templeBackAction);
    // The picker is built once and reused for every album pick of this page.
    imagePickerController_ = new kit::ImagePickerController(this);
    imagePickerController_->setDelegate(this);

    headView_->tipsItemTextLabel()->setText(tipsItemTitles_.value(currentPhotoIndex_ - 1));
    updateFootViewButtonStatusOrTitils(currentOperationType_);
    if (guideView_)
        view()->bringSubviewToFront(guideView_);
}

void CreateMerchantsUploadPhotoViewController::fillSourceList()
{
    const int count = int(countPicturetake_);
    // For a correction the codes come from the record per photo index, and an empty code on the
    // last slot becomes "3".
    if (isModifyMerChants_) {
        QStringList sources;
        for (int slot = 1; slot <= count; ++slot)
            sources.append(record_->imageSource(PhotoSlots::photoIndex(merchantType_, slot)));
        if (sources.last().isEmpty())
            sources.last() = QStringLiteral("3");
        isTake_ = sources;
        return;
    }
    // A list written before a change of type is converted to this type's slots.
    const QStringList stored = record_->isTakePictreForType(merchantType_);
    // A stored list is used only when its length equals this type's slot count; otherwise every
    // slot gets "3". For example, 9 stored codes against 13 slots give thirteen "3" codes.
    if (stored.size() == count) {
        isTake_ = stored;
    } else {
        isTake_.clear();
        for (int i = 0; i < count; ++i)
            isTake_.append(QStringLiteral("3"));
    }
}

void CreateMerchantsUploadPhotoViewController::buildProgressView()
{
    const bool tall = tallScreen();
    // Built once, shown over the screen while a download runs.
    progressView_ = new kit::View(view()->bounds(), view());
    progressView_->setHidden(true);
    auto *background = new kit::ImageView(QRectF(60, tall ? 238 : 150, 214, 126), progressView_);
    background->setImage(kit::Image::imageNamed(QStringLiteral("downloadingBackgroundVew")));
    auto *stop = new kit::Button(QRectF(60, tall ? 320 : 232, 214, 44), progressView_);
    stop->addTarget(this, &CreateMerchantsUploadPhotoViewController::clanceBackAction);
    downloadingImageView_ = new kit::ImageView(QRectF(80, tall ? 268 : 180, 34, 34), progressView_);
    QList<QImage> frames;
    // Eighteen frames, "downloading1.png" to "downloading18.png", make one 0.75 s cycle.
    for (int i = 1; i <= 18; ++i)
        frames.append(kit::Image::imageNamed(QStringLiteral("downloading%1.png").arg(i)));
    downloadingImageView_->setAnimationImages(frames);
    downloadingImageView_->setAnimationDuration(0.75);
}

void CreateMerchantsUploadPhotoViewController::viewWillAppear(bool)
{
    // The camera session runs only while the page is on screen.
    showView_->captureManagerSessionStartRunning();
}

void CreateMerchantsUploadPhotoViewController::viewWillDisappear(bool)
{
    showView_->captureManagerSessionStopRunning();
}

// ---- slot states and marks ----

int CreateMerchantsUploadPhotoViewController::slotState(int slot) const { return ishasPictureTackeOrSelected_.value(slot - 1, 0); }

void CreateMerchantsUploadPhotoViewController::setSlotState(int slot, int state)
{
    if (slot < 1)
        return;
    while (ishasPictureTackeOrSelected_.size() < slot)
        ishasPictureTackeOrSelected_.append(PhotoSlotNeedsPhoto);
    ishasPictureTackeOrSelected_[slot - 1] = state;
}

void CreateMerchantsUploadPhotoViewController::setSource(int slot, const QString &source)
{
    // Out of range sources are ignored; unlike the states, the source list is never padded.
    if (slot >= 1 && slot <= isTake_.size())
        isTake_[slot - 1] = source;
}

void CreateMerchantsUploadPhotoViewController::recordTakePictureStatusWithindex(int slot, bool needsPhoto)
{
    // True means the slot still needs a photo, false means the current one stands.
    setSlotState(slot, needsPhoto ? PhotoSlotNeedsPhoto : PhotoSlotStands);
}

// A new photo file replaces what was uploaded before: the next submission must send it.
void CreateMerchantsUploadPhotoViewController::slotFileReplaced(int slot)
{
    // A negative photo index means the slot maps to no record image, and the upload status is left
    // alone.
    const int index = PhotoSlots::photoIndex(merchantType_, slot);
    if (index >= 0)
        record_->setImageUploadStatus(MerchantsUploadNotSent, index);
}

// ---- strip fills ----

void CreateMerchantsUploadPhotoViewController::updatePictureView()
{
    // Every slot starts as NeedsPhoto with its strip placeholder; the local-file pass below raises
    // the slots that have a file.
    const int count = int(countPicturetake_);
    ishasPictureTackeOrSelected_.clear();
    for (int i = 0; i < count; ++i)
        ishasPictureTackeOrSelected_.append(PhotoSlotNeedsPhoto);
    const QStringList strips = PhotoSlots::stripImages(merchantType_);
    for (int slot = 1; slot <= count; ++slot) {
        headView_->setItemImage(strips.value(slot - 1), slot);
        showView_->setShowImage(kit::Image::imageNamed(strips.value(slot - 1)), slot);
    }
    reloadLocalpictureToHeaderViewWithPictureCount(count);
}

void CreateMerchantsUploadPhotoViewController::reloadLocalpictureToHeaderViewWithPictureCount(int count)
{
    for (int slot = 1; slot <= count; ++slot) {
        // A slot whose JPEG or PNG twin reads becomes Stands, and its strip image is shown on its
        // page.
        const QImage image = readWithTwin(returnPicturePathWithHeaderImageIndex(slot));
        if (image.isNull())
            continue;
        headView_->setItemImage(image, slot);
        setSlotState(slot, PhotoSlotStands);
        headView_->hideSignTipsImageWithIndex(slot);
        showView_->hideShowSignTipsImageWithIndex(slot);
        showView_->setShowImage(headView_->itemImageView(slot)->image(), slot);
    }
    const int current = int(currentSelectedIndex_);
    currentPhotoIndex_ = current;
    headView_->markItemAtIndex(current);
    if (kit::ImageView *item = headView_->itemImageView(current))
        showView_->setShowImage(item->image(), current);
    // The page opens in ShowPhoto when the current slot's JPEG reads or its state is Stands; a PNG
    // twin alone also gives Stands above, and so ShowPhoto.
    const bool jpegLoads = !kit::Image::readImage(returnPicturePathWithHeaderImageIndex(current)).isNull();
    currentOperationType_ = (jpegLoads || slotState(current) == PhotoSlotStands) ? PhotoOperationShowPhoto : PhotoOperationEmptyPage;
}

void CreateMerchantsUploadPhotoViewController::loadAuditStatusPictureToHeaderView()
{
    const int count = int(countPicturetake_);
    // The strip placeholders go in first, and the photos found by the reload replace them.
    const QStringList strips = PhotoSlots::stripImages(merchantType_);
    for (int slot = 1; slot <= count; ++slot) {
        headView_->setItemImage(strips.value(slot - 1), slot);
        showView_->setShowImage(kit::Image::imageNamed(strips.value(slot - 1)), slot);
    }
    // Every slot starts as Stands; the audit marks lower the slots that need a new photo, and the
    // reload then raises any slot with a local file back to Stands. That order lets a photo on the
    // phone override an audit demand.
    ishasPictureTackeOrSelected_.clear();
    for (int i = 0; i < count; ++i)
        ishasPictureTackeOrSelected_.append(PhotoSlotStands);
    tipNeedModifyPicture();
    reloadLocalpictureToHeaderViewWithPictureCount(count);
    // The server paths are kept 0-based per slot; downLoadPicture reads them by tag − 81.
    backImageUrlStrArr_.clear();
    for (int slot = 1; slot <= count; ++slot)
        backImageUrlStrArr_.append(record_->backImagePath(PhotoSlots::photoIndex(merchantType_, slot)));
}

void CreateMerchantsUploadPhotoViewController::tipNeedModifyPicture()
{
    const int count = int(countPicturetake_);
    const bool merchant = PhotoSlots::isMerchant(merchantType_);
    for (int slot = 1; slot <= count; ++slot) {
        const int index = PhotoSlots::photoIndex(merchantType_, slot);
        const bool passed = record_->auditStatusForKey(PhotoSlots::auditKey(index));
        const bool hasServerPath = !record_->backImagePath(index).isEmpty();
        // Mark 1 shows a photo that passed and stands, 0 one that did not pass, and 2 a photo that
        // is to be added; the views show the mark, and the slot state follows needs.
        int mark = 2;
        bool needs = true;
        // For slots 1 to 4, passed gives mark 1 and the photo stands; not passed gives mark 0 and
        // a new photo is needed.
        if (slot <= 4) {
            mark = passed ? 1 : 0;
            needs = !passed;
        } else if (merchant && slot <= 9) {
            if (passed) {
                const bool redo = !hasServerPath || record_->isAddPic();
                mark = redo ? 2 : 1;
                needs = redo;
            } else {
                mark = hasServerPath ? 0 : 2;
            }
        } else if (merchant && slot <= 13) {
            if (passed) {
                mark = record_->isAddPic() ? 2 : 1;
                needs = record_->isAddPic();
            } else {
                mark = 0;
            }
        } else {
            // Partners and supplementary, for both types.
            if (passed) {
                mark = hasServerPath ? 1 : 2;
                needs = !hasServerPath;
            } else {
                mark = hasServerPath ? 0 : 2;
            }
        }
        headView_->setModifyTipsImage(mark, slot);
        showView_->setShowModifyTipsImage(mark, slot);
        recordTakePictureStatusWithindex(slot, needs);
    }
}

// ---- footer and slot changes ----

void CreateMerchantsUploadPhotoViewController::updateFootViewButtonStatusOrTitils(int type)
{
    footView_->leftOneButton()->setTitle(QStringLiteral("返回"));
    footView_->rightTwoButton()->setHidden(true);
    // Only types 0 to 3 reach the show view. The footer hides while a photo is shown. The title is
    // reset to "返回" each time because previousBtnPressed acts only on that title.
    if (type >= 0 && type <= 3) {
        showView_->setPhotoOperationType(type);
        footView_->setHidden(type == PhotoOperationShowPhoto || type == PhotoOperationShowPhotoToo);
    }
    // The labels come back here after takePictureAction hid them while the slot was armed.
    subTitleLab_->setHidden(false);
    numericIndexLab_->setHidden(false);
}

void CreateMerchantsUploadPhotoViewController::updateTipAndCounter(int slot)
{
    subTitleLab_->setText(templateSubTitleArray_.value(slot - 1));
    numericIndexLab_->setText(QStringLiteral("%1/%2").arg(slot).arg(countPicturetake_));
}

void CreateMerchantsUploadPhotoViewController::tagForSelectedImage(int slot)
{
    // An out-of-range slot changes nothing. The mode follows the slot state: NeedsPhoto gives
    // EmptyPage with a red border, Armed gives Shooting, and any other state shows the photo.
    if (slot < 1 || slot > int(countPicturetake_))
        return;
    currentPhotoIndex_ = slot;
    updateTipAndCounter(slot);
    switch (slotState(slot)) {
    case PhotoSlotNeedsPhoto:
        currentOperationType_ = PhotoOperationEmptyPage;
        headView_->setSelecedtItemImageLayerRedBorderColorAtIndex(slot);
        showView_->setShowImage(headView_->itemImageView(slot)->image(), slot);
        break;
    case PhotoSlotArmed:
        currentOperationType_ = PhotoOperationShooting;
        headView_->markItemAtIndex(slot);
        break;
    default:
        showView_->setShowImage(headView_->itemImageView(slot)->image(), slot);
        currentOperationType_ = PhotoOperationShowPhoto;
        break;
    }
    updateFootViewButtonStatusOrTitils(currentOperationType_);
}

void CreateMerchantsUploadPhotoViewController::scrollPictureDidSelectedAtIndex(int slot)
{
    if (slot < 1 || slot > int(countPicturetake_))
        return;
    currentPhotoIndex_ = slot;
    updateOperationUIWithIndex(slot);
}

void CreateMerchantsUploadPhotoViewController::updateOperationUIWithIndex(int slot)
{
    // The footer is first set for ShowPhoto and then again for the mode of the slot state, so an
    // empty or armed slot ends in its own mode.
    headView_->markItemAtIndex(slot);
    currentOperationType_ = PhotoOperationShowPhoto;
    updateFootViewButtonStatusOrTitils(currentOperationType_);
    headView_->tipsItemTextLabel()->setText(tipsItemTitles_.value(slot - 1));
    updateTipAndCounter(slot);
    switch (slotState(slot)) {
    case PhotoSlotNeedsPhoto:
        currentOperationType_ = PhotoOperationEmptyPage;
        break;
    case PhotoSlotArmed:
        currentOperationType_ = PhotoOperationShooting;
        break;
    default:
        showView_->setShowImage(headView_->itemImageView(slot)->image(), slot);
        break;
    }
    updateFootViewButtonStatusOrTitils(currentOperationType_);
}

// ---- shooting ----

void CreateMerchantsUploadPhotoViewController::takePictureBtnPressed(kit::Button *)
{
    // On a shown photo the first press only switches to Shooting; a press in Shooting or EmptyPage
    // shoots.
    switch (currentOperationType_) {
    case PhotoOperationShowPhoto:
    case PhotoOperationShowPhotoToo:
        currentOperationType_ = PhotoOperationShooting;
        updateFootViewButtonStatusOrTitils(currentOperationType_);
        break;
    case PhotoOperationShooting:
    case PhotoOperationEmptyPage:
        takePictureAction();
        break;
    default:
        break;
    }
}

void CreateMerchantsUploadPhotoViewController::takePictureAction()
{
    const int slot = currentPhotoIndex_;
    const int state = slotState(slot);
    // An empty slot, or a standing slot of a correction, is armed rather than shot. Its earlier
    // state is kept in armedFrom_ for reportCompleteness. For example, on empty slot 3 the first
    // press arms it, with armedFrom_[3] = NeedsPhoto, and the second press finds Armed and shoots.
    if (state == PhotoSlotNeedsPhoto || (isModifyMerChants_ && state == PhotoSlotStands)) {
        currentOperationType_ = PhotoOperationShooting;
        updateFootViewButtonStatusOrTitils(currentOperationType_);
        setSlotState(slot, PhotoSlotArmed);
        armedFrom_[slot] = state;
        subTitleLab_->setHidden(true);
        numericIndexLab_->setHidden(true);
        return;
    }
    shotIndicator_.shotStarted(view());

    const QString path = returnPicturePathWithHeaderImageIndex(slot);
    // Tickets are claimed here, in the order of the shots, so the newest shot owns the file.
    const quint64 ticket = PhotoFiles::claim(path);
    takeCameraShot(
        showView_->captureManager(), this,
        [path, ticket](const QImage &image) {
            // The shot goes to the photo album first, then to the slot file under its ticket; the
            // write outcome travels as an int to photoWritten.
            SCCommon::saveImageToPhotoAlbum(image);
            return CameraShot{image, int(PhotoFiles::write(path, ticket, image))};
        },
        [this, slot](const CameraShot &shot) { photoWritten(slot, shot.image, shot.outcome); },
        [this] { captureFailed(); });
}

void CreateMerchantsUploadPhotoViewController::captureFailed()
{
    shotIndicator_.shotEnded();
    Tips::showTipWithImage(QImage(), QStringLiteral("拍照失败，请重试"), 1.5);
}

void CreateMerchantsUploadPhotoViewController::photoWritten(int slot, const QImage &image, int outcome)
{
    shotIndicator_.shotEnded();
    // A superseded shot changes nothing and shows no tip, because the later shot will update the
    // slot.
    if (outcome == int(PhotoFiles::Outcome::Superseded))
        return;   // a later shot of the slot owns the file and the page
    if (outcome == int(PhotoFiles::Outcome::Failed)) {
        // The slot keeps what it had: a photo that is not on disk must not count as taken.
        Tips::showTipWithImage(QImage(), QStringLiteral("照片保存失败，请重新拍摄"), 1.5);
        return;
    }
    slotFileReplaced(slot);
    // The photo is taken once its file is written: leaving before the strip animation ends must
    // keep it as taken. The animation only shows it.
    setSlotState(slot, PhotoSlotShot);
    setSource(slot, QStringLiteral("1"));
    currentOperationType_ = PhotoOperationShowPhoto;
    updateFootViewButtonStatusOrTitils(currentOperationType_);
    showView_->setShowImage(image, slot);
    // The merchant's documents past the fifth share squares of the strip.
    int square = slot;
    if (PhotoSlots::isMerchant(merchantType_) && slot >= 5)
        square = slot <= 12 ? 4 : slot - 8;
    flyPhotoIntoStrip({view(), headView_, showView_, slot, square}, image, this, {});
}

// ---- album ----

void CreateMerchantsUploadPhotoViewController::selectPicture()
{
    imagePickerController_->setSourceType(kit::ImagePickerController::SourceType::PhotoLibrary);
    presentViewController(imagePickerController_, false);
}

void CreateMerchantsUploadPhotoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker,
                                                                                                  const QVariantMap &info)
{
    const int slot = currentPhotoIndex_;
    QImage picked = info.value(kit::ImagePickerControllerOriginalImage).value<QImage>();
    // A pick whose quality-1.0 JPEG is over 100000 bytes is rotated and compressed: to 640×1080
    // for the licence, lease agreement and shop front, to 640×800 for the rest. Smaller picks are
    // written unchanged.
    if (!picked.isNull() && kit::Image::jpegRepresentation(picked, 1.0).size() > 100000) {
        const int index = PhotoSlots::photoIndex(merchantType_, slot);
        const bool tallDocument = index == MerchantsImageBusinessLicence || index == MerchantsImageLeaseAgreement ||
                                  index == MerchantsImageShopsDoorHeader;
        picked = Units::rotateAndCompressImage(picked, tallDocument ? QSizeF(640, 1080) : QSizeF(640, 800));
    }
    const QString path = returnPicturePathWithHeaderImageIndex(slot);
    // A null pick or a failed write leaves the slot as it was; the tip comes after the picker is
    // dismissed.
    const bool written = !picked.isNull() && PhotoFiles::write(path, PhotoFiles::claim(path), picked) == PhotoFiles::Outcome::Written;
    if (written) {
        slotFileReplaced(slot);
        headView_->setItemImage(picked, slot);
        showView_->setShowImage(picked, slot);
        headView_->hideSignTipsImageWithIndex(slot);
        showView_->hideShowSignTipsImageWithIndex(slot);
        headView_->markItemAtIndex(slot);
        setSlotState(slot, PhotoSlotPicked);
        setSource(slot, QStringLiteral("0"));
        currentOperationType_ = PhotoOperationShowPhoto;
        updateFootViewButtonStatusOrTitils(currentOperationType_);
    }
    if (picker)
        picker->dismissViewController(true);
    if (!written)
        Tips::showTipWithImage(QImage(), QStringLiteral("照片保存失败，请重新选择"), 1.5);
}

void CreateMerchantsUploadPhotoViewController::imagePickerControllerDidCancel(kit::ImagePickerController *picker)
{
    if (picker)
        picker->dismissViewController(true);
}

// ---- re-shoot ----

void CreateMerchantsUploadPhotoViewController::rephotographBtnAction()
{
    const int slot = currentPhotoIndex_;
    QString path = returnPicturePathWithHeaderImageIndex(slot);
    // The JPEG is removed when it reads, otherwise the PNG twin path is tried.
    if (kit::Image::readImage(path).isNull())
        path = PhotoSlots::pngTwinPath(path);
    QString errorText;
    if (!PhotoFiles::remove(path, &errorText)) {
        // A missing file is only logged at info level, and the slot is left as it was; the page
        // still goes to EmptyPage below.
        if (errorText == QStringLiteral("文件不存在"))
            KIT_LOG_INFO(QStringLiteral("文件不存在"));
        else
            KIT_LOG_WARN(QStringLiteral("移除文件失败，错误信息：%1"), errorText);
    } else {
        KIT_LOG_INFO(QStringLiteral("成功移除文件"));
        slotFileReplaced(slot);
        headView_->setItemImage(QStringLiteral("selectimage"), slot);
        setSlotState(slot, PhotoSlotNeedsPhoto);
        setSource(slot, QStringLiteral("3"));
        // The reload below marks currentSelectedIndex_, so it is set to this slot to keep the page
        // on it.
        currentSelectedIndex_ = unsigned(slot);
        if (isModifyMerChants_) {
            loadAuditStatusPictureToHeaderView();
        } else {
            // The numbers are dropped before the strip reload, while the removal of the file is
            // still the latest change.
            dropNumbersWithoutCertificate();
            updatePictureView();
        }
    }
    currentOperationType_ = PhotoOperationEmptyPage;
    updateFootViewButtonStatusOrTitils(currentOperationType_);
}

// A new application whose last certificate photo is gone is one of a merchant without a licence:
// its numbers go with the photo, as the business step stores them for such a merchant, so that
// neither the confirmation page nor the submission carries the number of a photo removed after
// the business step was left. The record is saved at once, like the file's removal. A correction
// keeps the numbers: the server holds its certificate photos, this phone may not.
void CreateMerchantsUploadPhotoViewController::dropNumbersWithoutCertificate()
{
    // Individual records (type 1) and records that still have a certificate photo keep their
    // numbers.
    if (merchantType_ == 1 || record_->hasCertificatePhoto())
        return;
    // When there is no licence flag and no number to clear, the record is not saved again.
    if (!record_->hasBusinessLicense() && record_->businessLicenceCodeNumber().isEmpty()
        && record_->organizationCodeNumber().isEmpty() && record_->taxRegistrationCertificateNumber().isEmpty())
        return;
    record_->setBusinessLicenceCodeNumber(QStringLiteral(""));
    record_->setOrganizationCodeNumber(QStringLiteral(""));
    record_->setTaxRegistrationCertificateNumber(QStringLiteral(""));
    record_->setHasBusinessLicense(false);
    record_->saveToCache();
}

// ---- download of a submitted photo ----

void CreateMerchantsUploadPhotoViewController::downLoadPicture(kit::Button *sender)
{
    if (!sender)
        return;
    // The slot comes from the tag: tag 81 is entry 0, which is slot 1, and tag 85 is slot 5.
    const int entry = sender->tag() - 81;
    const int slot = entry + 1;
    // The button stays disabled until finish runs, so one slot never has two downloads from one
    // button.
    sender->setEnabled(false);
    progressView_->setHidden(false);
    view()->bringSubviewToFront(progressView_);
    downloadingImageView_->startAnimating();

    QPointer<CreateMerchantsUploadPhotoViewController> self(this);
    QPointer<kit::Button> button(sender);
    // Finish is guarded by the QPointer, so a reply after the page is gone does nothing. It hides
    // the progress view and writes the image under a fresh claim; if nothing is written it shows
    // "下载失败" and the slot keeps its state.
    auto finish = [self, button, slot](const QImage &image, bool ok) {
        if (!self)
            return;
        self->clanceBackAction();
        if (button)
            button->setEnabled(true);
        const QString path = self->returnPicturePathWithHeaderImageIndex(slot);
        const bool written = ok && !image.isNull() &&
                             PhotoFiles::write(path, PhotoFiles::claim(path), image) == PhotoFiles::Outcome::Written;
        if (!written) {
            kit::AlertView::show(QString(), QStringLiteral("下载失败"), QStringLiteral("取消"));
            return;
        }
        // A written download stands like a shot, with source "1", and its upload status is reset
        // so that it is sent again.
        self->slotFileReplaced(slot);
        self->headView_->setItemImage(image, slot);
        self->showView_->setShowImage(image, slot);
        self->headView_->hideSignTipsImageWithIndex(slot);
        self->showView_->hideShowSignTipsImageWithIndex(slot);
        self->headView_->markItemAtIndex(slot);
        self->setSlotState(slot, PhotoSlotStands);
        self->setSource(slot, QStringLiteral("1"));
        self->currentOperationType_ = PhotoOperationShowPhoto;
        self->updateFootViewButtonStatusOrTitils(self->currentOperationType_);
    };

    const QString imagePath = imagePathOnMakerSite(backImageUrlStrArr_.value(entry));
    if (imagePath.isEmpty()) {
        // A path that gives no URL fails through the same finish, on the next run-loop turn, tied
        // to this controller.
        kit::after(0, [finish] { finish(QImage(), false); }, this);
        return;
    }
    const QUrl url(makerWebSite() + imagePath, QUrl::StrictMode);
    auto &downloader = kit::ImageDownloader::sharedDownloader();
    // The Referer header is set on the shared downloader to the site itself, and applies to its
    // later requests too.
    downloader.setValueForHTTPHeaderField(makerWebSite(), QStringLiteral("Referer"));
    auto request = downloader.downloadImageWithURL(url, [finish](const QImage &image, const QByteArray &, const kit::Error &, bool finished) {
        // The finished flag is taken as success, together with a non-null image.
        finish(image, finished);
    });
    if (request)
        downloads_.append(request);
}

void CreateMerchantsUploadPhotoViewController::clanceBackAction()
{
    downloadingImageView_->stopAnimating();
    progressView_->setHidden(true);
}

// ---- leaving ----

void CreateMerchantsUploadPhotoViewController::previousBtnPressed(kit::Button *sender)
{
    // Goes back only when the button's title is "返回", or when there is no sender.
    if (!sender || sender->titleForState(kit::ControlState::Normal) == QStringLiteral("返回"))
        backAction();
}

void CreateMerchantsUploadPhotoViewController::previousBtnAction(kit::Button *sender) { previousBtnPressed(sender); }

void CreateMerchantsUploadPhotoViewController::nextBtnAction(kit::Button *sender)
{
    // "完成" ends the step: a correction goes back, a new application goes on to the legal-person
    // step. Any other title moves on one slot, up to the last.
    if (sender && sender->titleForState(kit::ControlState::Normal) == QStringLiteral("完成")) {
        if (isModifyMerChants_)
            backAction();
        else
            openLegalPersonStep();
        return;
    }
    if (currentPhotoIndex_ < int(countPicturetake_)) {
        ++currentPhotoIndex_;
        updateOperationUIWithIndex(currentPhotoIndex_);
    }
}

void CreateMerchantsUploadPhotoViewController::openLegalPersonStep()
{
    if (auto *nav = navigationController())
        nav->pushViewController(new CreateMerchantsJudicialInfoViewController, true);
}

void CreateMerchantsUploadPhotoViewController::writeBackSources()
{
    const int count = int(countPicturetake_);
    // Used only for a correction; it stops at the shorter of the slot count and the source list.
    for (int slot = 1; slot <= count && slot <= isTake_.size(); ++slot)
        record_->setImageSource(PhotoSlots::photoIndex(merchantType_, slot), isTake_.at(slot - 1));
}

bool CreateMerchantsUploadPhotoViewController::reportCompleteness() const
{
    // A slot counts as missing while it needs a photo, or while it is armed after having been
    // empty; armed on a standing photo counts as present.
    return PhotoSlots::isComplete(merchantType_, [this](int slot) {
        const int state = slotState(slot);
        // A shutter armed on an empty slot took nothing: the slot is still missing.
        return state == PhotoSlotNeedsPhoto || (state == PhotoSlotArmed && armedFrom_.value(slot) == PhotoSlotNeedsPhoto);
    });
}

void CreateMerchantsUploadPhotoViewController::backAction()
{
    // The source list is stored for this type first, and per image as well for a correction; one
    // saveToCache then keeps both before the callback and the pop.
    record_->setIsTakePictreForType(merchantType_, isTake_);
    if (isModifyMerChants_)
        writeBackSources();
    record_->saveToCache();
    if (isModifyMerChants_ && modifyPictureDidFinished_)
        modifyPictureDidFinished_(reportCompleteness());
    if (auto *nav = navigationController())
        nav->popViewController(true);
}

// ---- samples and guide ----

void CreateMerchantsUploadPhotoViewController::templeBackAction()
{
    auto *pager = new TemplateViewController;
    pager->setTemplateTitleArray(PhotoSlots::pagerTitles(merchantType_));
    pager->setTemplateImageArray(PhotoSlots::pagerImages(merchantType_));
    pager->setTemplateSubTitleArray(PhotoSlots::pagerSubtitles(merchantType_));
    // The sample pager opens on the page of the current slot.
    pager->setCurrentSelectedIndex(unsigned(currentPhotoIndex_));
    presentViewController(pager, true);
}

void CreateMerchantsUploadPhotoViewController::GuideEndButtonClicked()
{
    // Setting the flag false keeps the guide from being built again on later loads.
    kit::UserDefaults::standardUserDefaults().setBool(false, kFirstTemplateView);
    if (guideView_) {
        guideView_->removeFromSuperview();
        guideView_->deleteLater();
        guideView_ = nullptr;
    }
}
