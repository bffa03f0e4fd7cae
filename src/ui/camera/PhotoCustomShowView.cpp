/*
 * Builds the camera screen body, which has two modes. The shooting mode shows the live preview
 * from PhotoCaptureSessionManager, a focus marker and a zoom slider. The review mode shows a
 * hidden container with a paged scroll view of taken photos and its own bar of buttons.
 * setPhotoOperationType switches between them, and initNeedImageView builds one zoomable page per
 * picture with a watermark, an upload mark and a download button, held in parallel lists addressed
 * from 1. Pinches and slider moves both drive the manager's zoom, the slider follows the zoom, and
 * a timer fades the slider after the last touch. A tap is mapped back through the preview layer's
 * zoom transform before the manager focuses.
 */
#include "ui/camera/PhotoCustomShowView.h"

#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/camera/PinchGestureRecognizer.h"
#include "ui/camera/CameraLayout.h"
#include "ui/camera/MRZoomScrollView.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "ui/camera/PhotoCustomHeadView.h"
#include "ui/camera/SCSlider.h"
#include "ui/camera/XHVisibleCenterScroll.h"

#include <cmath>

namespace {
// How long the zoom slider stays after the last pinch or touch.
constexpr double SliderShowSeconds = 3.88;
} // namespace

// The default frame is the 320-wide screen minus the strip's height.
PhotoCustomShowView::PhotoCustomShowView(kit::View *parent)
    : PhotoCustomShowView(QRectF(0, 0, 320, CameraLayout::screenHeight() - CameraLayout::stripHeight), parent)
{
}

PhotoCustomShowView::PhotoCustomShowView(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    _initView();
}

PhotoCaptureSessionManager *PhotoCustomShowView::captureManager() const { return captureManager_; }

PhotoCustomShowView::~PhotoCustomShowView()
{
    // The session stops before the views it draws into go away.
    delete captureManager_;
    delete leftTwoButton_;
}

void PhotoCustomShowView::_initView()
{
    const bool tall = CameraLayout::isTallScreen();
    const bool newer = CameraLayout::isSystemNewerThan7();
    const qreal h = height();
    // The two layouts are 568 points tall (tall screen) or 480.
    const qreal screen = tall ? 568 : 480;
    photoOperationType_ = 0;

    // The picture view sits stripHeight above this view's top, so the preview fills the whole
    // screen, strip area included. previewRect_ is given in the picture view's own coordinates.
    showPictureView_ = new kit::View(QRectF(0, -CameraLayout::stripHeight, 320, screen), this);
    previewRect_ = QRectF(0, 0, 320, screen);

    // The manager has this view as its parent, but the destructor deletes it first, before the
    // views.
    captureManager_ = new PhotoCaptureSessionManager(this);
    captureManager_->configureWithParentLayer(showPictureView_, previewRect_);

    // The scroll view is created without a parent and joins the container further down.
    imageScrollView_ = new kit::ScrollView(QRectF(0, 0, 320, h - CameraLayout::barHeight));
    imageScrollView_->setPagingEnabled(true);
    imageScrollView_->setShowsHorizontalScrollIndicator(false);
    imageScrollView_->setShowsVerticalScrollIndicator(false);
    imageScrollView_->setUserInteractionEnabled(true);
    imageScrollView_->setDelegate(this);

    containerPreviewImageView_ = new kit::View(QRectF(0, 0, 320, 435));
    containerPreviewImageView_->setBackgroundColor(Qt::black);

    // Tall screens use fixed frames. Short screens on older systems shorten the scroll view to the
    // view's height minus 32.
    if (tall) {
        imageScrollView_->setFrame(QRectF(0, 0, 320, 431));
        containerPreviewImageView_->setFrame(QRectF(0, 0, 320, 483));
    } else if (!newer) {
        imageScrollView_->setFrame(QRectF(0, 0, 320, h - 32));
    }

    containerPreviewImageView_->setHidden(true);
    containerPreviewImageView_->addSubview(imageScrollView_);

    leftOneButton_ = CameraButtons::makeBackButton(QRectF(0, 0, 80, 52), containerPreviewImageView_);
    // This button has no parent and stays hidden, so no view owns it and the destructor deletes
    // it.
    leftTwoButton_ = CameraButtons::makePictureButton(QRectF(0, 0, 55, 33), QString(), kit::systemFont(18), nullptr);
    leftTwoButton_->hide();
    cameraButton_ = CameraButtons::makePictureButton(QRectF(0, 0, 55, 33), QStringLiteral("重置"), kit::boldSystemFont(18),
                                                     containerPreviewImageView_);
    rightTwoButton_ = CameraButtons::makeNextButton(QRectF(0, 0, 100, 33), containerPreviewImageView_);

    if (tall) {
        leftOneButton_->setOrigin(QPointF(0, 431));
        leftTwoButton_->setOrigin(QPointF(90, 441));
        cameraButton_->setOrigin(QPointF(newer ? 130 : 110, 441));
        rightTwoButton_->setOrigin(QPointF(250, 441));
    } else {
        const qreal bar = newer ? 52 : 32, row = newer ? 42 : 22;
        leftOneButton_->setOrigin(QPointF(0, h - bar));
        leftTwoButton_->setOrigin(QPointF(90, h - row));
        cameraButton_->setOrigin(QPointF(130, h - row));
        rightTwoButton_->setOrigin(QPointF(250, h - row));
    }

    const QString focusImage = QStringLiteral("touch_focus_x.png");
    focusImageView_ = new kit::ImageView(kit::Image::imageNamed(focusImage), this);
    const QSize natural = kit::Image::pointSizeOfImageNamed(focusImage);
    // Without a valid natural size, the image view keeps the size it set for itself.
    if (natural.isValid())
        focusImageView_->setSize(QSizeF(natural));
    // The marker stays invisible until the first tap.
    focusImageView_->setAlpha(0);
    focusImageView_->setUserInteractionEnabled(false);

    // The slider lies over the live picture, 50 points above the bar.
    const qreal previewWidth = previewRect_.width();
    // A 320-wide preview gives a 220-wide slider, centred across the application frame's width,
    // for example at x 50 when that width is 320.
    const qreal sliderWidth = previewWidth - 100;
    const qreal visibleBottom = h - CameraLayout::barHeight;
    scSlider_ = new SCSlider(QRectF((CameraLayout::applicationFrameWidth - sliderWidth) / 2, visibleBottom - 50,
                                    sliderWidth, 40),
                             0, this);
    scSlider_->setAlpha(0);
    scSlider_->setMinValue(1);
    scSlider_->setMaxValue(3);
    // Through the guard, a slider change that comes after the manager is deleted does nothing.
    QPointer<PhotoCaptureSessionManager> manager = captureManager_;
    scSlider_->buildDidChangeValueBlock([manager](float value) {
        if (manager)
            manager->pinchCameraViewWithScalNum(value);
    });
    // The end of a touch starts the fade timer, and a slider that is still being touched stays
    // visible.
    scSlider_->buildTouchEndBlock([this](float, bool isTouchEnded) { setSliderAlpha(isTouchEnded); });

    pinch_ = new kit::PinchGestureRecognizer([this](kit::PinchGestureRecognizer *r) { handlePinch(r); });
    pinch_->attachTo(this);

    addSubview(containerPreviewImageView_);
}

void PhotoCustomShowView::setPhotoOperationType(int type)
{
    // Type 0 is shooting and types 1 to 3 are review. Any other value returns early and leaves
    // photoOperationType_ unchanged.
    if (type == 0) {
        containerPreviewImageView_->setHidden(true);
        focusImageView_->setHidden(false);
        scSlider_->setHidden(false);
    } else if (type >= 1 && type <= 3) {
        containerPreviewImageView_->setHidden(false);
        focusImageView_->setHidden(true);
        scSlider_->setHidden(true);
    } else {
        return;
    }
    photoOperationType_ = type;
}

void PhotoCustomShowView::initNeedImageView()
{
    // Pages are built once, so a later change to pictureNumbers_ adds no pages.
    if (!pages_.isEmpty())
        return;   // built once
    const qreal pw = imageScrollView_->width(), ph = imageScrollView_->height();
    const bool tall = CameraLayout::isTallScreen();
    for (unsigned i = 0; i < pictureNumbers_; ++i) {
        auto *page = new MRZoomScrollView(QRectF(), imageScrollView_);
        // Page i starts at pw*i, so with pw 320 the third page (i = 2) starts at x 640.
        page->setFrame(QRectF(pw * i, 0, pw, ph));
        // The tags are 1.. for pages, 121.. for watermarks, 41.. for marks and 81.. for download
        // buttons, all offset from the same i.
        page->setTag(int(i) + 1);

        auto *watermark = new kit::ImageView(QRectF(0, 0, 320, ph), page);
        watermark->setTag(int(i) + 121);
        watermark->setImage(kit::Image::imageNamed(QStringLiteral("watermark")));
        watermark->setHidden(false);

        auto *mark = new kit::ImageView(QRectF(110, tall ? 158 : 70, 100, 100), page);
        mark->setTag(int(i) + 41);
        mark->setAlpha(0.6);
        mark->setImage(kit::Image::imageNamed(QStringLiteral("upload_OK")));
        CameraLayout::setImageName(mark, QStringLiteral("upload_OK"));
        mark->setHidden(true);

        auto *download = new kit::Button(QRectF(240, 10, 60, 60), page);
        download->setTag(int(i) + 81);
        download->setImage(kit::Image::imageNamed(QStringLiteral("downloadPic")), kit::ControlState::Normal);
        download->setImage(kit::Image::imageNamed(QStringLiteral("downloadPic_press")), kit::ControlState::Highlighted);
        download->setHidden(true);

        pages_.append(page);
        watermarks_.append(watermark);
        marks_.append(mark);
        downloads_.append(download);
    }
    // The content is 320 wide per page, which matches paging when the scroll view is 320 wide.
    imageScrollView_->setContentSize(QSizeF(pictureNumbers_ * 320.0, ph));
}

MRZoomScrollView *PhotoCustomShowView::pageView(int index) const
{
    return index >= 1 && index <= pages_.size() ? pages_.at(index - 1) : nullptr;
}

kit::ImageView *PhotoCustomShowView::pageTipsImageView(int index) const
{
    return index >= 1 && index <= marks_.size() ? marks_.at(index - 1) : nullptr;
}

kit::Button *PhotoCustomShowView::pageDownloadButton(int index) const
{
    return index >= 1 && index <= downloads_.size() ? downloads_.at(index - 1) : nullptr;
}

kit::ImageView *PhotoCustomShowView::pageWatermarkView(int index) const
{
    return index >= 1 && index <= watermarks_.size() ? watermarks_.at(index - 1) : nullptr;
}

void PhotoCustomShowView::setShowImage(const QImage &image, int index)
{
    auto *page = pageView(index);
    if (!page)
        return;
    page->imageView()->setImage(image);
    // The scroll view jumps to the page that got the image, without animation.
    XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(imageScrollView_, page->frame(), false);
}

QImage PhotoCustomShowView::getShowImageWithindex(int index) const
{
    auto *page = pageView(index);
    // copy() returns a deep copy, so later changes to the page's image do not reach the caller. An
    // invalid index returns a null image.
    return page ? page->imageView()->image().copy() : QImage();
}

void PhotoCustomShowView::setShowModifyTipsImage(int state, int index)
{
    auto *mark = pageTipsImageView(index);
    if (!mark)
        return;
    if (state == 1 || state == 0) {
        const QString name = state == 1 ? QStringLiteral("upload_OK") : QStringLiteral("upload_error");
        mark->setImage(kit::Image::imageNamed(name));
        CameraLayout::setImageName(mark, name);
        mark->setHidden(false);
        // A failed upload also shows the download button. The page lists are filled together, so a
        // button exists wherever a mark does.
        if (state == 0)
            pageDownloadButton(index)->setHidden(false);
    } else {
        mark->setHidden(true);
    }
}

void PhotoCustomShowView::hideShowSignTipsImageWithIndex(int index)
{
    if (auto *mark = pageTipsImageView(index))
        mark->setHidden(true);
    if (auto *download = pageDownloadButton(index))
        download->setHidden(true);
}

void PhotoCustomShowView::captureManagerSessionStartRunning()
{
    if (!captureManager_ || !captureManager_->session())
        return;
    // The preset is set again each time the session starts, before it runs.
    captureManager_->session()->setSessionPreset(kit::CaptureSessionPresetiFrame1280x720);
    captureManager_->session()->startRunning();
}

void PhotoCustomShowView::captureManagerSessionStopRunning()
{
    if (captureManager_ && captureManager_->session())
        captureManager_->session()->stopRunning();
}

void PhotoCustomShowView::scrollViewDidEndDecelerating(kit::ScrollView *scrollView)
{
    // Other scroll views are ignored, and a width of 0 or less returns early, so the division
    // below never divides by zero.
    if (scrollView != imageScrollView_ || imageScrollView_->width() <= 0)
        return;
    // An offset of 640 in a 320-wide view gives floor(2) + 1, which is page 3.
    const int page = int(std::floor(imageScrollView_->contentOffset().x() / imageScrollView_->width())) + 1;
    if (auto *d = delegate_.get())
        d->scrollPictureDidSelectedAtIndex(page);
}

void PhotoCustomShowView::handlePinch(kit::PinchGestureRecognizer *recognizer)
{
    // The zoom is applied first, so the slider then reads the scaleNum that this pinch produced.
    if (captureManager_)
        captureManager_->pinchCameraView(recognizer);
    // A slider that is not fully shown fades in over 0.3 s.
    if (scSlider_->alpha() < 1) {
        QPointer<SCSlider> slider = scSlider_;
        kit::View::animate(0.3, [slider] {
            if (slider)
                slider->setAlpha(1);
        });
    }
    if (captureManager_)
        scSlider_->setValue(captureManager_->scaleNum(), false);
    const auto state = recognizer->state();
    // A pinch that ends or is cancelled counts as the end of the touch and starts the fade timer.
    setSliderAlpha(state == kit::PinchGestureRecognizer::State::Ended
                   || state == kit::PinchGestureRecognizer::State::Cancelled);
}

void PhotoCustomShowView::setSliderAlpha(bool isTouchEnded)
{
    scSlider_->setIsSliding(!isTouchEnded);
    // Only the latest pinch or touch counts: its end starts the wait afresh.
    if (sliderFade_)
        delete sliderFade_.data();
    // No timer starts while the slider is hidden or still being slid.
    if (scSlider_->alpha() <= 0 || scSlider_->isSliding())
        return;
    QPointer<SCSlider> slider = scSlider_;
    // After 3.88 s the callback checks the slider's state again, since it may have been touched
    // meanwhile, and then fades the slider out over 0.3 s.
    sliderFade_ = kit::after(SliderShowSeconds, [slider] {
        if (!slider || slider->alpha() <= 0 || slider->isSliding())
            return;
        kit::View::animate(0.3, [slider] {
            if (slider)
                slider->setAlpha(0);
        });
    }, this);
}

// Maps a point of this view into the preview layer's own coordinates. With a layer frame of (0, 0,
// 320, 568) and zoom 2, a picture point (200, 284) lies 40 to the right of the centre (160, 284).
// Undoing the zoom leaves 20, which gives (180, 284).
QPointF PhotoCustomShowView::pointInPreviewLayer(const QPointF &point) const
{
    const auto *layer = captureManager_ ? captureManager_->previewLayer() : nullptr;
    // Without a preview layer the point is returned unchanged.
    if (!layer)
        return point;
    const QPointF inPicture = point - showPictureView_->frame().topLeft();
    const QRectF frame = layer->frame();
    const QPointF centre = frame.center();
    const QPointF unzoomed = layer->transform().inverted().map(inPicture - centre) + centre;
    return unzoomed - frame.topLeft();
}

void PhotoCustomShowView::touchesBegan(const QPointF &point)
{
    const auto *layer = captureManager_ ? captureManager_->previewLayer() : nullptr;
    const QPointF inLayer = pointInPreviewLayer(point);
    // Only a point inside the layer's bounds sets focus, but the marker is shown for every tap.
    if (layer && layer->bounds().contains(inLayer))
        captureManager_->focusInPoint(inLayer);

    // The marker's size comes from its image when it has one, and otherwise from its current
    // frame.
    const QSizeF natural = focusImageView_->image().isNull()
        ? focusImageView_->frame().size()
        : QSizeF(kit::Image::pointSizeOfImageNamed(QStringLiteral("touch_focus_x.png")));
    // For a natural size of 80×80 and a tap at (100, 200), the marker starts at (20, 120, 160,
    // 160). Over 0.3 s it shrinks to (60, 160, 80, 80) and fades in, then after a 0.5 s delay it
    // fades out over 0.5 s.
    focusImageView_->setFrame(QRectF(point.x() - natural.width(), point.y() - natural.height(),
                                     2 * natural.width(), 2 * natural.height()));
    QPointer<kit::ImageView> marker = focusImageView_;
    const QRectF normal(point.x() - natural.width() / 2, point.y() - natural.height() / 2, natural.width(), natural.height());
    kit::View::animate(0.3, 0, kit::AnimationAllowUserInteraction,
                       [marker, normal] {
                           if (!marker)
                               return;
                           marker->setFrame(normal);
                           marker->setAlpha(1);
                       },
                       [marker](bool) {
                           kit::View::animate(0.5, 0.5, kit::AnimationAllowUserInteraction, [marker] {
                               if (marker)
                                   marker->setAlpha(0);
                           });
                       });
}
