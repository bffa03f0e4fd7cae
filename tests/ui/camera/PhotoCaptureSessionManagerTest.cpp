// The capture session of the document camera: zoom, point of interest, stills and their crop,
// threads and failures.
#include "CameraTestScene.h"
#include "support/Harness.h"

#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/camera/PinchGestureRecognizer.h"
#include "platform/ui/TestSurface.h"
#include "ui/camera/PhotoCaptureSessionManager.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Each test first writes the coded scene into a sandbox folder and installs a back camera over it
// as the only device. Tests then build managers against that camera, so a photo's pixel colours
// give back the scene points it shows.
class CaptureManagerTest : public ::testing::Test {
protected:
    void SetUp() override { camera_ = cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene")); }

    // A manager over a preview of the screen's size, as the camera's middle view makes it.
    std::unique_ptr<PhotoCaptureSessionManager> makeManager(int screenHeight = 568)
    {
        // The host view and the preview layer both get the same 320 by screenHeight rectangle, so
        // the unzoomed preview covers the screen exactly. Tests that need no camera call
        // setDevices({}) before this, so the manager is built without an input.
        kit::Config::setOverride(QStringLiteral("screen/height"), screenHeight);
        host_ = std::make_unique<kit::View>(QRectF(0, 0, 320, screenHeight));
        auto manager = std::make_unique<PhotoCaptureSessionManager>();
        manager->configureWithParentLayer(host_.get(), QRectF(0, 0, 320, screenHeight));
        return manager;
    }

    // A copy of what the completion block delivered; thread records which thread ran the block, so
    // tests can check where completions run.
    struct Capture {
        QImage image;
        kit::Error error;
        QThread *thread = nullptr;
        bool done = false;
    };
    // Takes a picture and waits for the block.
    std::shared_ptr<Capture> capture(PhotoCaptureSessionManager &manager)
    {
        // The result and its mutex are shared pointers captured by value, so both stay alive for
        // the block even if it runs after this function has returned.
        auto result = std::make_shared<Capture>();
        auto mutex = std::make_shared<std::mutex>();
        manager.takePicture([result, mutex](const QImage &image, const kit::Error &error) {
            std::lock_guard lock(*mutex);
            result->image = image;
            result->error = error;
            result->thread = QThread::currentThread();
            result->done = true;
        });
        // Polls under the lock until the block has run. It is an EXPECT, so on timeout the test
        // goes on with an empty Capture whose image is null.
        EXPECT_TRUE(test::waitUntil([&] {
            std::lock_guard lock(*mutex);
            return result->done;
        }));
        std::lock_guard lock(*mutex);
        // Returns a copy taken under the lock, separate from the object the block writes into.
        return std::make_shared<Capture>(*result);
    }

    // A pinch on the preview with two fingers at the given points of the preview view.
    static void pinch(PhotoCaptureSessionManager &manager, const QList<QPointF> &touches, qreal scale)
    {
        // The recognizer forwards each state change to pinchCameraView, so begin, change and end
        // reach the manager as one whole gesture. The manager is captured by reference, and the
        // recognizer lives only inside this function.
        kit::PinchGestureRecognizer recognizer([&manager](kit::PinchGestureRecognizer *r) { manager.pinchCameraView(r); });
        recognizer.begin(touches);
        recognizer.change(scale, touches);
        recognizer.end();
    }

    std::shared_ptr<kit::CaptureDevice> camera_;
    std::unique_ptr<kit::View> host_;
};

TEST_F(CaptureManagerTest, NewManagerStartsUnzoomedWithBackCameraAndJpegOutput)
{
    auto manager = makeManager();
    EXPECT_EQ(manager->scaleNum(), 1.f);
    EXPECT_EQ(manager->preScaleNum(), 1.f);
    ASSERT_TRUE(manager->inputDevice());
    EXPECT_EQ(manager->inputDevice()->device(), camera_);
    EXPECT_EQ(manager->session()->sessionPreset(), kit::CaptureSessionPresetiFrame1280x720);
    EXPECT_EQ(manager->stillImageOutput()->outputSettings().value(kit::VideoCodecKey).toString(), kit::VideoCodecJPEG);
    EXPECT_EQ(manager->previewLayer()->videoGravity(), kit::VideoGravity::ResizeAspectFill);
    // The preview layer takes exactly the frame given to configureWithParentLayer.
    EXPECT_EQ(manager->previewLayer()->frame(), QRectF(0, 0, 320, 568));
    // Building a manager does not start the session; the capture tests start it themselves.
    EXPECT_FALSE(manager->session()->isRunning());
    EXPECT_TRUE(manager->findVideoConnection());
}

// The new zoom is preScaleNum times the pinch scale, held to 1..3; useCodedCamera allows up to 4,
// so here the cap of 3 applies. Traced: 2 × 1.25 = 2.5; 2.5 × 2 = 5 → 3; 2.5 × 0.2 = 0.5 → 1; 1 ×
// 0.5 = 0.5 → 1.
TEST_F(CaptureManagerTest, PinchZoomStartsFromTheLastZoomAndStaysWithinOneToThree)
{
    struct Case { float start; qreal spread; float expected; };
    const Case cases[] = {{2, 1.25, 2.5f}, {2.5f, 2, 3}, {2.5f, 0.2, 1}, {1, 0.5, 1}};
    for (const Case &c : cases) {
        auto manager = makeManager();
        manager->setScaleNum(c.start);
        manager->setPreScaleNum(c.start);
        pinch(*manager, {QPointF(100, 200), QPointF(220, 380)}, c.spread);
        EXPECT_FLOAT_EQ(manager->scaleNum(), c.expected) << c.start << " x " << c.spread;
        EXPECT_FLOAT_EQ(manager->preScaleNum(), c.expected) << "the next pinch starts here";
        // The preview layer is scaled by the zoom on both axes.
        EXPECT_DOUBLE_EQ(manager->previewLayer()->transform().m11(), c.expected);
        EXPECT_DOUBLE_EQ(manager->previewLayer()->transform().m22(), c.expected);
    }
}

TEST_F(CaptureManagerTest, ZoomNeverExceedsTheConnectionsMaximum)
{
    // The maximum is lowered before the manager is made. With it the cap becomes min(3, 2) = 2: a
    // slider value of 3 gives zoom 2, and a pinch from preScaleNum 3 × 1.4 = 4.2 also gives 2. A
    // slider value of 0.5 is raised to 1.
    camera_->setVideoMaxScaleAndCropFactor(2);
    auto manager = makeManager();
    manager->pinchCameraViewWithScalNum(3);
    EXPECT_FLOAT_EQ(manager->scaleNum(), 2);
    EXPECT_FLOAT_EQ(manager->preScaleNum(), 3) << "the slider's value is kept as passed";
    pinch(*manager, {QPointF(100, 200), QPointF(220, 380)}, 1.4);
    EXPECT_FLOAT_EQ(manager->scaleNum(), 2);
    manager->pinchCameraViewWithScalNum(0.5);
    EXPECT_FLOAT_EQ(manager->scaleNum(), 1);
}

TEST_F(CaptureManagerTest, PinchWithAFingerOutsideThePreviewKeepsTheZoomButEndsThePinch)
{
    // Unzoomed, the preview is exactly the screen; x 330 lies beyond its right edge.
    auto manager = makeManager();
    // Set to 1.5 so the test can tell whether the pinch's end copied the unchanged zoom of 1 over
    // it.
    manager->setPreScaleNum(1.5f);
    pinch(*manager, {QPointF(100, 200), QPointF(330, 300)}, 1.5);
    EXPECT_FLOAT_EQ(manager->scaleNum(), 1);
    EXPECT_FLOAT_EQ(manager->preScaleNum(), 1) << "the end copies the zoom for the next pinch";
    // Zoomed, the preview reaches beyond the screen, and the same finger counts as inside.
    manager->pinchCameraViewWithScalNum(2);
    // At zoom 2 the preview, scaled about its centre x of 160, spans x −160..480, so x 330 now
    // lies inside it. The pinch applies 2 × 1.25 = 2.5.
    pinch(*manager, {QPointF(100, 200), QPointF(330, 300)}, 1.25);
    EXPECT_FLOAT_EQ(manager->scaleNum(), 2.5);
}

// With aspect fill, the 720×1280 sensor is scaled by max(320/720, 568/1280) = 0.444. The point of
// interest swaps the axes: x = (view y + 0.44) / 568.89 and y = 1 − view x / 320. So (80, 142)
// gives (142.44/568.89, 0.75).
TEST_F(CaptureManagerTest, PointOfInterestFollowsTheAspectFillOfTheSensor)
{
    auto manager = makeManager();
    struct Case { QPointF view; QPointF expected; };
    // h2 = 1280 * 320 / 720 = 568.9: the picture overhangs the 568-point preview by 0.44 at each end.
    const Case cases[] = {
        {{160, 284}, {0.5, 0.5}},
        {{0, 0}, {0.44 / 568.89, 1.0}},
        {{320, 568}, {568.44 / 568.89, 0.0}},
        {{80, 142}, {142.44 / 568.89, 0.75}},
    };
    // Each case is checked within 0.001, since 568.89 and 0.44 are rounded.
    for (const Case &c : cases) {
        const QPointF poi = manager->convertToPointOfInterestFromViewCoordinates(c.view);
        EXPECT_NEAR(poi.x(), c.expected.x(), 0.001) << c.view.x() << "," << c.view.y();
        EXPECT_NEAR(poi.y(), c.expected.y(), 0.001) << c.view.x() << "," << c.view.y();
    }
    // Resize stretches without overhang: x = 142/568 = 0.25 and y = 1 − 80/320 = 0.75.
    manager->previewLayer()->setVideoGravity(kit::VideoGravity::Resize);
    EXPECT_EQ(manager->convertToPointOfInterestFromViewCoordinates(QPointF(80, 142)), QPointF(0.25, 0.75));
    // Aspect fit leaves bars of 0.25 points left and right of the picture: a point there gives the centre.
    manager->previewLayer()->setVideoGravity(kit::VideoGravity::ResizeAspect);
    // Aspect fit uses min(320/720, 568/1280) = 0.44375. That makes the picture 319.5 wide, with
    // bars of 0.25. x 0.1 lies in the left bar, so the centre comes back.
    EXPECT_EQ(manager->convertToPointOfInterestFromViewCoordinates(QPointF(0.1, 284)), QPointF(0.5, 0.5));
    const QPointF fit = manager->convertToPointOfInterestFromViewCoordinates(QPointF(160, 284));
    EXPECT_NEAR(fit.x(), 0.5, 0.001);
    EXPECT_NEAR(fit.y(), 0.5, 0.001);
}

TEST_F(CaptureManagerTest, WithoutACameraThePointOfInterestIsTheCentre)
{
    // No devices at all: the manager gets no input, and the conversion falls back to the centre.
    kit::CaptureDevice::setDevices({});
    auto manager = makeManager();
    EXPECT_FALSE(manager->inputDevice());
    EXPECT_EQ(manager->convertToPointOfInterestFromViewCoordinates(QPointF(10, 20)), QPointF(0.5, 0.5));
}

TEST_F(CaptureManagerTest, FocusAtAPointConfiguresTheDeviceOnTheSessionQueue)
{
    auto manager = makeManager();
    // The session queue runs one task at a time. waitForDone drains it, so the camera's state can
    // be read once the queued configuration has run.
    EXPECT_EQ(manager->sessionQueue()->objectName(), QStringLiteral("session queue"));
    EXPECT_EQ(manager->sessionQueue()->maxThreadCount(), 1);
    manager->focusInPoint(QPointF(80, 142));
    manager->sessionQueue()->waitForDone();
    EXPECT_EQ(camera_->focusMode(), kit::FocusMode::AutoFocus);
    EXPECT_EQ(camera_->exposureMode(), kit::ExposureMode::ContinuousAutoExposure);
    // (80, 142) maps to the same point as in the aspect-fill cases above, and exposure follows
    // focus.
    EXPECT_NEAR(camera_->focusPointOfInterest().x(), 142.44 / 568.89, 0.001);
    EXPECT_NEAR(camera_->focusPointOfInterest().y(), 0.75, 0.001);
    EXPECT_EQ(camera_->exposurePointOfInterest(), camera_->focusPointOfInterest());
    EXPECT_TRUE(camera_->isSubjectAreaChangeMonitoringEnabled());
    // The device is unlocked again once the configuration is done.
    EXPECT_FALSE(camera_->isLockedForConfiguration());

    // A subject-area change puts the camera back to continuous focus at the centre and turns
    // monitoring off, undoing the tap.
    manager->subjectAreaDidChange(kit::Notification{});
    manager->sessionQueue()->waitForDone();
    EXPECT_EQ(camera_->focusMode(), kit::FocusMode::ContinuousAutoFocus);
    EXPECT_EQ(camera_->focusPointOfInterest(), QPointF(0.5, 0.5));
    EXPECT_FALSE(camera_->isSubjectAreaChangeMonitoringEnabled());
}

TEST_F(CaptureManagerTest, ADeviceThatCannotBeLockedKeepsItsFocus)
{
    auto manager = makeManager();
    // A camera in use elsewhere cannot be locked, so nothing is configured: the focus keeps its
    // defaults and the change count stays 0.
    camera_->setInUseByAnotherApplication(true);
    manager->focusInPoint(QPointF(10, 10));
    manager->sessionQueue()->waitForDone();
    EXPECT_EQ(camera_->focusMode(), kit::FocusMode::ContinuousAutoFocus);
    EXPECT_EQ(camera_->focusPointOfInterest(), QPointF(0.5, 0.5));
    EXPECT_EQ(camera_->configurationChangeCount(), 0);
}

// The crop is twice the preview in scale. Its top is 2 × 85 = 170, and its height is 2 × (preview
// − 85 − 52): (568 − 137) × 2 = 862, and (480 − 137) × 2 = 686.
TEST(CaptureManagerCrop, CropKeepsThePreviewBetweenStripAndBar)
{
    // The photo is twice the preview; the strip (85 points) and the bar (52) cover its ends.
    EXPECT_EQ(PhotoCaptureSessionManager::cropRectForPreviewSize(QSizeF(320, 568)), QRect(0, 170, 640, 862));
    EXPECT_EQ(PhotoCaptureSessionManager::cropRectForPreviewSize(QSizeF(320, 480)), QRect(0, 170, 640, 686));
}

// Where the preview shows an upright scene point: the scene filled into the preview (aspect
// fill), scaled by the zoom about the preview's centre.
QPointF previewPointOfScene(const QPointF &scene, const QSizeF &preview, qreal zoom)
{
    // Aspect fill takes the larger ratio. For 320×568, s = 0.444 and the y offset is (568 − 568.9)
    // / 2 = −0.44. For 320×480, s is again 0.444, which gives a y offset of −44.4.
    const qreal s = std::max(preview.width() / 720, preview.height() / 1280);
    const QPointF offset((preview.width() - 720 * s) / 2, (preview.height() - 1280 * s) / 2);
    const QPointF unzoomed = scene * s + offset;
    const QPointF centre(preview.width() / 2, preview.height() / 2);
    // The zoom scales about the preview's centre, as the layer transform does.
    return centre + (unzoomed - centre) * zoom;
}

TEST_F(CaptureManagerTest, StillShowsWhatThePreviewShowedAtEachLayoutAndZoom)
{
    struct Case { int screen; float zoom; QSize size; };
    // The expected sizes are the crop rectangles of each layout; zoom does not change the photo's
    // size.
    const Case cases[] = {{568, 1, {640, 862}}, {568, 2, {640, 862}}, {480, 1, {640, 686}}, {480, 2.5f, {640, 686}}};
    for (const Case &c : cases) {
        auto manager = makeManager(c.screen);
        manager->session()->startRunning();
        manager->pinchCameraViewWithScalNum(c.zoom);
        const auto shot = capture(*manager);
        // An ASSERT inside the loop ends the whole test at the first failing case.
        ASSERT_TRUE(shot->error.isNull()) << shot->error.description().toStdString();
        ASSERT_EQ(shot->image.size(), c.size) << c.screen << " zoom " << c.zoom;
        // Each photo pixel (px, py) is the preview point (px / 2, py / 2 + 85).
        const QSizeF preview(320, c.screen);
        // Points near the four corners and at the centre of the photo, so a crop that is shifted
        // or wrongly scaled shows up.
        for (const QPoint px : {QPoint(20, 20), QPoint(620, 20), QPoint(320, c.size.height() / 2),
                                QPoint(20, c.size.height() - 20), QPoint(620, c.size.height() - 20)}) {
            const QPointF scene = cameratest::scenePointOf(shot->image.pixel(px));
            const QPointF shown = previewPointOfScene(scene, preview, c.zoom);
            // A colour value spans 5 scene rows (2.2 preview points, times the zoom); the
            // camera's JPEG moves it by a value or so. A crop off by the strip's 85 points
            // (or half of them) lies far outside.
            const double tolerance = 1 + 2.5 * c.zoom;
            EXPECT_NEAR(shown.x(), px.x() / 2.0, tolerance) << c.screen << " zoom " << c.zoom << " at " << px.x() << "," << px.y();
            // The +85 comes from the crop's top of 170 photo pixels, which is 85 preview points
            // under the strip.
            EXPECT_NEAR(shown.y(), px.y() / 2.0 + 85, tolerance) << c.screen << " zoom " << c.zoom << " at " << px.x() << "," << px.y();
        }
        // Each case builds its own manager, screen override and running session.
        manager->session()->stopRunning();
    }
}

TEST_F(CaptureManagerTest, CaptureCompletionRunsOnTheCaptureThread)
{
    auto manager = makeManager();
    manager->session()->startRunning();
    const auto shot = capture(*manager);
    ASSERT_FALSE(shot->image.isNull());
    // The block runs neither on the main thread nor on any thread other than the session's capture
    // thread.
    EXPECT_NE(shot->thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(shot->thread, manager->session()->captureThread());
}

TEST_F(CaptureManagerTest, FailedCapturesReachTheCaller)
{
    {
        // The session is not running.
        auto manager = makeManager();
        // Capture without startRunning: the block still runs, with a null image and
        // CaptureSessionNotRunning, and again off the main thread.
        const auto shot = capture(*manager);
        EXPECT_TRUE(shot->image.isNull());
        EXPECT_TRUE(shot->error.is(kit::CaptureErrorDomain, kit::CaptureSessionNotRunning));
        EXPECT_NE(shot->thread, QCoreApplication::instance()->thread());
    }
    {
        // No camera at all.
        kit::CaptureDevice::setDevices({});
        auto manager = makeManager();
        // A running session with no camera fails with CaptureDeviceNotAvailable instead.
        manager->session()->startRunning();
        const auto shot = capture(*manager);
        EXPECT_TRUE(shot->image.isNull());
        EXPECT_TRUE(shot->error.is(kit::CaptureErrorDomain, kit::CaptureDeviceNotAvailable));
        EXPECT_NE(shot->thread, QCoreApplication::instance()->thread());
    }
}

// Records the delegate callbacks. They arrive off the main thread, as the completion tests show,
// so writes and count go through the mutex; count is the sum of photos and failures.
class RecordingDelegate : public PhotoCaptureSessionManagerDelegate {
public:
    void didCapturePhoto(const QImage &image) override
    {
        std::lock_guard lock(mutex);
        photos.append(image);
    }
    void didFailToCapturePhoto(const kit::Error &error) override
    {
        std::lock_guard lock(mutex);
        failures.append(error);
    }
    int count()
    {
        std::lock_guard lock(mutex);
        return int(photos.size() + failures.size());
    }
    std::mutex mutex;
    QList<QImage> photos;
    QList<kit::Error> failures;
};

TEST_F(CaptureManagerTest, WithoutABlockThePhotoGoesToTheDelegateElseToTheNotification)
{
    auto manager = makeManager();
    RecordingDelegate delegate;
    manager->setDelegate(&delegate);
    // Without a block, the failure is delivered to the delegate.
    manager->takePicture();   // not running: a failure
    ASSERT_TRUE(test::waitUntil([&] { return delegate.count() == 1; }));
    EXPECT_EQ(delegate.failures.size(), 1);
    manager->session()->startRunning();
    manager->takePicture();
    ASSERT_TRUE(test::waitUntil([&] { return delegate.count() == 2; }));
    ASSERT_EQ(delegate.photos.size(), 1);
    // The photo has the 568-layout crop size.
    EXPECT_EQ(delegate.photos.first().size(), QSize(640, 862));

    // With no delegate and no block, the photo goes out as the notification
    // "caputuredPhotoSuccessfully", with the image under the key "object".
    manager->setDelegate(nullptr);
    QImage posted;
    QObject owner;
    // The observer writes posted, which the wait below polls until it is non-null.
    kit::NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("caputuredPhotoSuccessfully"),
        [&](const kit::Notification &n) { posted = n.userInfo.value(QStringLiteral("object")).value<QImage>(); });
    manager->takePicture();
    ASSERT_TRUE(test::waitUntil([&] { return !posted.isNull(); }));
    EXPECT_EQ(posted.size(), QSize(640, 862));
}

TEST_F(CaptureManagerTest, GridDrawsFourLinesOverTheBottomSquareAndRemovesThem)
{
    auto manager = makeManager();
    // Subviews are counted before the grid is drawn, so the test can check that switching it off
    // removes exactly what it added.
    const int before = int(host_->subviews().size());
    manager->switchGrid(true);
    QList<QRectF> lines;
    // Every subview except the preview layer is taken to be a grid line.
    for (kit::View *v : host_->subviews())
        if (v != manager->previewLayer())
            lines.append(v->frame());
    // S is the square's side (the screen width) and P the preview height. The square starts at P −
    // S = 248: one horizontal line lies at 248 + 106.7, and one vertical line at x 213.3, each one
    // point thick.
    const qreal S = 320, P = 568;
    EXPECT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.contains(QRectF(0, (P - S) + S / 3, S, 1)));
    EXPECT_TRUE(lines.contains(QRectF(2 * S / 3, P - S, 1, S)));
    manager->switchGrid(false);
    EXPECT_EQ(int(host_->subviews().size()), before);
}

TEST_F(CaptureManagerTest, FlashButtonExplainsTheMissingFlash)
{
    // A key, visible window is set up so that the alert has somewhere to appear.
    kit::Window window;
    window.makeKeyAndVisible();
    auto manager = makeManager();
    // The virtual camera has no flash, so the alert says the device has no flash function. The
    // device is not left locked.
    manager->switchFlashMode(nullptr);
    ASSERT_TRUE(kit::TestSurface::visibleAlert());
    EXPECT_EQ(kit::TestSurface::visibleAlert()->title(), QStringLiteral("提示信息"));
    EXPECT_EQ(kit::TestSurface::visibleAlert()->message(), QStringLiteral("您的设备没有闪光灯功能"));
    EXPECT_FALSE(camera_->isLockedForConfiguration());
    // Tapping the OK button closes the alert, and the spin gives the dismissal time before the
    // next alert.
    kit::TestSurface::tapAlertButton(QStringLiteral("确定"));
    test::spin(20);

    // With no camera at all, the message says the device has no camera function instead.
    kit::CaptureDevice::setDevices({});
    manager->switchFlashMode(nullptr);
    ASSERT_TRUE(kit::TestSurface::visibleAlert());
    EXPECT_EQ(kit::TestSurface::visibleAlert()->message(), QStringLiteral("您的设备没有拍照功能"));
}

TEST_F(CaptureManagerTest, SwitchingCamerasMovesTheSessionToTheOtherCamera)
{
    // A front camera over the same scene folder, so switching needs no second scene.
    auto front = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Front, camera_->folder());
    kit::CaptureDevice::setDevices({camera_, front});
    auto manager = makeManager();
    EXPECT_EQ(manager->inputDevice()->device(), camera_);
    manager->switchCamera(true);
    // The switch replaces the session's single input and does not add a second one.
    ASSERT_EQ(manager->session()->inputs().size(), 1);
    EXPECT_EQ(manager->session()->inputs().first()->device(), front);
    EXPECT_EQ(manager->inputDevice()->device(), front);
    EXPECT_TRUE(manager->findVideoConnection());
    // Switching back puts the back camera in again.
    manager->switchCamera(false);
    EXPECT_EQ(manager->inputDevice()->device(), camera_);
}

} // namespace
