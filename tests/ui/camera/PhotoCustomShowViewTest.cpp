// The camera's middle view: its two faces, the photo pager, tap to focus and the zoom slider.
#include "CameraTestScene.h"
#include "support/Harness.h"

#include "platform/Config.h"
#include "platform/RunLoop.h"
#include "platform/camera/PinchGestureRecognizer.h"
#include "platform/ui/TestSurface.h"
#include "ui/camera/MRZoomScrollView.h"
#include "ui/camera/PhotoCaptureSessionManager.h"
#include "ui/camera/PhotoCustomShowView.h"
#include "ui/camera/SCSlider.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

class RecordingPagerDelegate : public CGScrollPictureDelegate {
public:
    // Records each page index the pager reports, in order.
    void scrollPictureDidSelectedAtIndex(int index) override { pages.append(index); }
    QList<int> pages;
};

class ShowViewTest : public ::testing::Test {
protected:
    // The same coded back camera as in the manager tests, so the view's own capture manager has a
    // camera to configure.
    void SetUp() override { camera_ = cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene")); }

    // Delegate and page count are set before initNeedImageView builds the pages.
    std::unique_ptr<PhotoCustomShowView> makeView(int screenHeight = 568, unsigned pages = 6)
    {
        kit::Config::setOverride(QStringLiteral("screen/height"), screenHeight);
        auto view = std::make_unique<PhotoCustomShowView>();
        view->setDelegate(&delegate_);
        view->setPictureNumbers(pages);
        view->initNeedImageView();
        return view;
    }

    // Sized like a still from the 568 layout, 640×862.
    static QImage photo(const QColor &color)
    {
        QImage img(640, 862, QImage::Format_RGB32);
        img.fill(color);
        return img;
    }

    std::shared_ptr<kit::CaptureDevice> camera_;
    RecordingPagerDelegate delegate_;
};

TEST_F(ShowViewTest, PagerHasOnePagePerSlotWithMarkAndDownloadButton)
{
    auto view = makeView(568, 6);
    auto *pager = view->imageScrollView();
    // The view is 568 − 85 = 483 high, below the strip, and the pager is 483 − 52 = 431, above the
    // button bar. Six pages of 320 make the 1920-wide content.
    EXPECT_EQ(view->frame(), QRectF(0, 0, 320, 483));
    EXPECT_EQ(pager->frame(), QRectF(0, 0, 320, 431));
    EXPECT_EQ(pager->contentSize(), QSizeF(1920, 431));
    EXPECT_TRUE(pager->isPagingEnabled());
    auto *page3 = pager->viewWithTag(3);
    ASSERT_TRUE(page3);
    EXPECT_EQ(page3, view->pageView(3));
    // Page t sits at x 320 × (t − 1). Its mark, download button and watermark carry the tags 40 +
    // t, 80 + t and 120 + t.
    EXPECT_EQ(page3->frame(), QRectF(640, 0, 320, 431));
    auto *mark = page3->viewWithTag(43);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->frame(), QRectF(110, 158, 100, 100));
    EXPECT_DOUBLE_EQ(mark->alpha(), 0.6);
    EXPECT_TRUE(mark->isHidden());
    auto *download = page3->viewWithTag(83);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->frame(), QRectF(240, 10, 60, 60));
    EXPECT_TRUE(download->isHidden());
    auto *watermark = page3->viewWithTag(123);
    ASSERT_TRUE(watermark);
    EXPECT_FALSE(watermark->isHidden());

    // Building again adds nothing.
    view->initNeedImageView();
    // Only the zoom-scroll pages are counted, so other subviews of the pager do not affect the
    // count.
    int pages = 0;
    for (kit::View *v : pager->subviews())
        pages += qobject_cast<MRZoomScrollView *>(v) ? 1 : 0;
    EXPECT_EQ(pages, 6);
}

TEST_F(ShowViewTest, LayoutsOfBothScreens)
{
    struct Case { int screen; QRectF view, pager, panel, back, reset, next, slider; };
    // For both screens the view is the screen minus 85 and the pager the view minus 52. The back
    // button sits at the pager's bottom, reset and next sit 10 below it, and the slider sits 50
    // above it.
    const Case cases[] = {
        {568, {0, 0, 320, 483}, {0, 0, 320, 431}, {0, 0, 320, 483}, {0, 431, 80, 52}, {130, 441, 55, 33}, {250, 441, 100, 33},
         {50, 381, 220, 40}},
        {480, {0, 0, 320, 395}, {0, 0, 320, 343}, {0, 0, 320, 435}, {0, 343, 80, 52}, {130, 353, 55, 33}, {250, 353, 100, 33},
         {50, 293, 220, 40}},
    };
    for (const Case &c : cases) {
        auto view = makeView(c.screen);
        EXPECT_EQ(view->frame(), c.view) << c.screen;
        EXPECT_EQ(view->imageScrollView()->frame(), c.pager) << c.screen;
        EXPECT_EQ(view->containerPreviewImageView()->frame(), c.panel) << c.screen;
        EXPECT_EQ(view->leftOneButton()->frame(), c.back) << c.screen;
        EXPECT_EQ(view->cameraButton()->frame(), c.reset) << c.screen;
        EXPECT_EQ(view->rightTwoButton()->frame(), c.next) << c.screen;
        EXPECT_EQ(view->scSlider()->frame(), c.slider) << c.screen;
        EXPECT_EQ(view->showPictureView()->frame(), QRectF(0, -85, 320, c.screen));
        EXPECT_EQ(view->previewRect(), QRectF(0, 0, 320, c.screen));
        EXPECT_EQ(view->cameraButton()->titleForState(kit::ControlState::Normal), QStringLiteral("重置"));
        EXPECT_FALSE(view->leftTwoButton()->superview()) << "made but never shown";
        // The review panel lies above everything else.
        EXPECT_EQ(view->subviews().last(), view->containerPreviewImageView());
    }
}

TEST_F(ShowViewTest, FacesSwitchBetweenLivePictureAndReview)
{
    auto view = makeView();
    EXPECT_EQ(view->photoOperationType(), 0);
    EXPECT_TRUE(view->containerPreviewImageView()->isHidden());
    // Face 2 shows the review panel and hides the focus mark and the slider.
    view->setPhotoOperationType(2);
    EXPECT_FALSE(view->containerPreviewImageView()->isHidden());
    EXPECT_TRUE(view->focusImageView()->isHidden());
    EXPECT_TRUE(view->scSlider()->isHidden());
    view->setPhotoOperationType(4);
    // Type 4 reads back as 2 and keeps the review face.
    EXPECT_EQ(view->photoOperationType(), 2);
    EXPECT_FALSE(view->containerPreviewImageView()->isHidden());
    view->setPhotoOperationType(0);
    EXPECT_TRUE(view->containerPreviewImageView()->isHidden());
    EXPECT_FALSE(view->scSlider()->isHidden());
    // Back on the live face the slider is no longer hidden, but it stays transparent.
    EXPECT_EQ(view->scSlider()->alpha(), 0) << "shown, yet transparent until used";
}

TEST_F(ShowViewTest, OnlyAUserFlickTellsTheDelegateThePage)
{
    // A factor of 0.01 shortens the pager's animation, so the wait for the delegate ends quickly.
    kit::TimeScale::setFactor(0.01);
    auto view = makeView();
    view->setPhotoOperationType(1);
    view->show();   // on screen, for a finger
    auto *pager = view->imageScrollView();
    const QPointF middle(pager->width() / 2, pager->height() / 2);
    ASSERT_TRUE(kit::TestSurface::reachPoint(pager, middle));
    ASSERT_TRUE(kit::TestSurface::drag(pager, middle, QPointF(-200, 0)));   // a flick to the left
    ASSERT_TRUE(test::waitUntil([&] { return !delegate_.pages.isEmpty(); }));
    // The flick moves one page to offset 320, and the delegate hears index 2, counting from 1.
    EXPECT_EQ(delegate_.pages, QList<int>{2});
    EXPECT_EQ(pager->contentOffset().x(), 320);

    view->setShowImage(photo(Qt::red), 5);
    test::spin(30);
    // Setting image 5 scrolls to 4 × 320 = 1280 without telling the delegate, so the list still
    // holds only the flick's 2.
    EXPECT_EQ(pager->contentOffset().x(), 1280);
    EXPECT_EQ(delegate_.pages, QList<int>{2});
    EXPECT_EQ(view->getShowImageWithindex(5).pixelColor(10, 10), QColor(Qt::red));
    // Page 4 never received an image, so it returns a null image.
    EXPECT_TRUE(view->getShowImageWithindex(4).isNull());
}

TEST_F(ShowViewTest, UploadMarksAndDownloadButtons)
{
    auto view = makeView();
    // State 1 shows the "upload_OK" mark and leaves the download button alone; state 7 hides only
    // the mark.
    view->setShowModifyTipsImage(0, 2);
    view->setShowModifyTipsImage(1, 2);
    auto *mark = view->pageTipsImageView(2);
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(mark->property("miravoImageName").toString(), QStringLiteral("upload_OK"));
    EXPECT_FALSE(view->pageDownloadButton(2)->isHidden()) << "state 1 does not hide the download button";
    view->setShowModifyTipsImage(7, 2);
    EXPECT_TRUE(mark->isHidden());
    EXPECT_FALSE(view->pageDownloadButton(2)->isHidden());
    view->setShowModifyTipsImage(0, 3);
    // hideShowSignTipsImageWithIndex hides both the mark and the download button of that page.
    view->hideShowSignTipsImageWithIndex(3);
    EXPECT_TRUE(view->pageTipsImageView(3)->isHidden());
    EXPECT_TRUE(view->pageDownloadButton(3)->isHidden());
}

TEST_F(ShowViewTest, TapFocusesWhereThePreviewShowsTheTappedPoint)
{
    kit::TimeScale::setFactor(0);
    auto view = makeView();
    view->touchesBegan(QPointF(160, 200));
    view->captureManager()->sessionQueue()->waitForDone();
    // The preview starts 85 points above the view: the view's (160, 200) is the preview's (160, 285).
    const QPointF expected = view->captureManager()->convertToPointOfInterestFromViewCoordinates(QPointF(160, 285));
    // The expected point comes from the manager's own conversion, so only the 85-point shift
    // between view and preview is under test here.
    EXPECT_NEAR(camera_->focusPointOfInterest().x(), expected.x(), 1e-6);
    EXPECT_NEAR(camera_->focusPointOfInterest().y(), expected.y(), 1e-6);
    EXPECT_EQ(camera_->focusMode(), kit::FocusMode::AutoFocus);
    // The focus mark is centred on the tap, in the view's own coordinates.
    EXPECT_EQ(view->focusImageView()->frame().center(), QPointF(160, 200));
    EXPECT_FALSE(view->focusImageView()->frame().isEmpty());

    // Zoomed twice, the same tap shows a point half as far from the preview's centre.
    view->captureManager()->pinchCameraViewWithScalNum(2);
    // Lets the new zoom take effect before the second tap.
    kit::TestSurface::settle();
    view->touchesBegan(QPointF(160, 200));
    view->captureManager()->sessionQueue()->waitForDone();
    // At zoom 2 a preview point is centre + (p − centre) / 2. y = 284 + (285 − 284) / 2 = 284.5,
    // and x 160 is already the centre.
    const QPointF zoomed = view->captureManager()->convertToPointOfInterestFromViewCoordinates(QPointF(160, 284.5));
    EXPECT_NEAR(camera_->focusPointOfInterest().x(), zoomed.x(), 1e-6);
}

TEST_F(ShowViewTest, PinchZoomsAndTheSliderFollowsThenFades)
{
    // The fade waits 3.88 s after use, which the factor turns into about 78 ms.
    kit::TimeScale::setFactor(0.02);   // 3.88 s -> 78 ms
    auto view = makeView();
    auto *pinch = view->pinchRecognizer();
    pinch->begin({QPointF(100, 150), QPointF(200, 300)});
    pinch->change(2);
    EXPECT_FLOAT_EQ(view->captureManager()->scaleNum(), 2);
    // The slider follows the pinch: value 2 and fully shown, and it counts as sliding while the
    // fingers are down.
    EXPECT_FLOAT_EQ(view->scSlider()->value(), 2);
    EXPECT_EQ(view->scSlider()->alpha(), 1);
    EXPECT_TRUE(view->scSlider()->isSliding());
    test::spin(150);
    EXPECT_EQ(view->scSlider()->alpha(), 1) << "no fading while the fingers are down";
    pinch->end();
    EXPECT_FALSE(view->scSlider()->isSliding());
    test::spin(30);
    // 30 ms after the fingers lift is still inside the 78 ms wait, so the slider is still shown.
    EXPECT_EQ(view->scSlider()->alpha(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return view->scSlider()->alpha() == 0; }));
}

TEST_F(ShowViewTest, TouchingTheSliderKeepsItUntilAfterTheTouchEnds)
{
    kit::TimeScale::setFactor(0.02);
    auto view = makeView();
    auto *slider = view->scSlider();
    auto *pinch = view->pinchRecognizer();
    pinch->begin({QPointF(100, 150), QPointF(200, 300)});
    pinch->change(1.5);
    pinch->end();
    // The slider is 220 wide and spans zoom 1..3, so zoom = 1 + x / 110: x 110 gives 2, and x 165
    // gives 2.5.
    slider->touchesBegan(QPointF(110, 20));   // the middle of the slider: zoom 2
    EXPECT_FLOAT_EQ(view->captureManager()->scaleNum(), 2);
    test::spin(150);   // well past the pinch's wait
    // While the finger is on the slider, it does not fade even long after the pinch's wait.
    EXPECT_EQ(slider->alpha(), 1);
    // Started before the touch ends, so that the bound holds however late this thread runs on.
    QElapsedTimer since;
    since.start();
    slider->touchesEnded(QPointF(165, 20));
    EXPECT_FLOAT_EQ(view->captureManager()->scaleNum(), 2.5);
    ASSERT_TRUE(test::waitUntil([&] { return slider->alpha() == 0; }));
    // About 78 ms of wait after the touch ends; 70 allows for the timer's resolution.
    EXPECT_GE(since.elapsed(), 70) << "the wait starts again when the touch ends";
}

TEST_F(ShowViewTest, PagesDoNotZoom)
{
    auto view = makeView();
    auto *page = view->pageView(1);
    // Each page keeps zoom 1 and an image frame of the full page, 320×431.
    EXPECT_EQ(page->zoomScale(), 1);
    EXPECT_EQ(page->imageView()->frame(), QRectF(0, 0, 320, 431));
    kit::PinchGestureRecognizer *pinch = page->findChild<kit::PinchGestureRecognizer *>();
    ASSERT_TRUE(pinch);
    pinch->begin({QPointF(100, 100), QPointF(200, 200)});
    pinch->change(2.5);
    // The page's own pinch recognizer does not change its zoom, either during the pinch or after
    // it ends.
    EXPECT_EQ(page->zoomScale(), 1);
    pinch->end();
    EXPECT_EQ(page->zoomScale(), 1);
    EXPECT_EQ(page->imageView()->frame(), QRectF(0, 0, 320, 431));
}

TEST_F(ShowViewTest, StartAndStopDriveTheSession)
{
    auto view = makeView();
    auto *session = view->captureManager()->session();
    // Starting goes through the view, which runs the session with the 1280×720 preset.
    view->captureManagerSessionStartRunning();
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(session->sessionPreset(), kit::CaptureSessionPresetiFrame1280x720);
    // The preview is known to work once it has shown at least one frame from the coded camera.
    ASSERT_TRUE(test::waitUntil([&] { return view->captureManager()->previewLayer()->framesShown() > 0; }));
    view->captureManagerSessionStopRunning();
    EXPECT_FALSE(session->isRunning());
}

} // namespace
