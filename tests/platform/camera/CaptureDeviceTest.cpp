// The virtual back camera and its capture session.
#include "support/Harness.h"

#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/camera/CaptureSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A folder of plain pictures of the given colours (portrait), named in order.
QString pictureFolder(const QList<QColor> &colours)
{
    // Files are named 0.png, 1.png and so on by index; the test of successive stills relies on the
    // camera taking them in that order.
    const QString folder = test::sandboxHome() + QStringLiteral("/pictures");
    QDir().mkpath(folder);
    for (int i = 0; i < colours.size(); ++i) {
        // At 360 x 640 (9:16), a picture turned a quarter and doubled fills the 1280 x 720 sensor
        // exactly: 640 x 2 = 1280 and 360 x 2 = 720.
        QImage img(360, 640, QImage::Format_RGB32);
        img.fill(colours.at(i));
        // A black mark in the upright picture's top left corner shows its orientation.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 60; ++x)
                img.setPixel(x, y, qRgb(0, 0, 0));
        img.save(QDir(folder).filePath(QStringLiteral("%1.png").arg(i)));
    }
    return folder;
}

// Compares channel by channel within the tolerance, which absorbs JPEG and scaling error; for
// example (250, 5, 0) is near pure red (255, 0, 0).
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// One delivered still, plus the thread its handler ran on, so tests can check where delivery
// happens.
struct Still {
    QByteArray data;
    kit::Error error;
    QThread *thread = nullptr;
};

// The handler runs on another thread, so the result and flag sit behind a mutex; they are held by
// shared_ptr copies so the handler can still write to them safely if it fires after a failed wait
// has returned.
Still takeStill(kit::CaptureStillImageOutput &output)
{
    auto mutex = std::make_shared<std::mutex>();
    auto result = std::make_shared<Still>();
    auto done = std::make_shared<bool>(false);
    output.captureStillImageAsynchronouslyFromConnection(output.connectionWithMediaType(kit::MediaType::Video),
        [=](const QByteArray &data, const kit::Error &error) {
            std::lock_guard lock(*mutex);
            *result = Still{data, error, QThread::currentThread()};
            *done = true;
        });
    EXPECT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(*mutex);
        return *done;
    }));
    // Locked again for the read, so the copy cannot race with a late handler.
    std::lock_guard lock(*mutex);
    return *result;
}

// A session over one camera with a still output.
struct Rig {
    // The session is left stopped; tests call startRunning only when a still or preview frames are
    // expected.
    explicit Rig(const std::shared_ptr<kit::CaptureDevice> &camera)
    {
        session.addInput(kit::CaptureDeviceInput::deviceInputWithDevice(camera));
        session.addOutput(output);
    }
    kit::CaptureSession session;
    // Held as a shared_ptr so the session and the test refer to the same output.
    std::shared_ptr<kit::CaptureStillImageOutput> output = std::make_shared<kit::CaptureStillImageOutput>();
};

TEST(CaptureDeviceTest, DefaultCameraIsTheBackCameraOverTheConfiguredFolder)
{
    const auto devices = kit::CaptureDevice::devicesWithMediaType(kit::MediaType::Video);
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first()->position(), kit::CaptureDevicePosition::Back);
    EXPECT_TRUE(kit::CaptureDevice::devicesWithMediaType(kit::MediaType::Audio).isEmpty());
    // The default camera reads a folder named camera that holds at least five pictures.
    EXPECT_EQ(QFileInfo(devices.first()->folder()).fileName(), QStringLiteral("camera"));
    EXPECT_GE(devices.first()->pictures().size(), 5) << "the sample documents of the app package";

    const QString folder = pictureFolder({Qt::red});
    kit::Config::setOverride(QStringLiteral("camera/folder"), folder);
    // The override alone is not enough; resetDevices makes the default device be rebuilt, and only
    // then does it read the new folder.
    kit::CaptureDevice::resetDevices();
    EXPECT_EQ(kit::CaptureDevice::defaultDeviceWithMediaType(kit::MediaType::Video)->folder(), folder);
}

TEST(CaptureDeviceTest, SensorFramesHoldTheUprightSceneTurnedLeftAndZoomAboutTheCentre)
{
    auto camera = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, pictureFolder({Qt::green}));
    const QImage frame = camera->sensorFrame();
    ASSERT_EQ(frame.size(), QSize(1280, 720));
    // The upright top left corner lies at the sensor's bottom left.
    EXPECT_TRUE(near(frame.pixelColor(10, 710), Qt::black));
    EXPECT_TRUE(near(frame.pixelColor(10, 10), Qt::green));
    EXPECT_TRUE(near(frame.pixelColor(1270, 710), Qt::green));
    // An equal cacheKey means both calls returned the same shared image data, not a new render.
    EXPECT_EQ(camera->sensorFrame().cacheKey(), frame.cacheKey()) << "frames share the scene's bitmap";

    // At zoom 2 the corner mark (160 x 120 sensor pixels) doubles and the centre stays.
    const QImage zoomed = camera->sensorFrame(2);
    ASSERT_EQ(zoomed.size(), QSize(1280, 720));
    // Zoom crops about the centre and scales back up to sensor size, so the centre pixel (640,
    // 360) keeps its colour.
    EXPECT_TRUE(near(zoomed.pixelColor(640, 360), frame.pixelColor(640, 360)));
    camera->setVideoMaxScaleAndCropFactor(2);
    // With the maximum at 2, a requested zoom of 5 is clamped to 2 and gives the same frame.
    EXPECT_EQ(camera->sensorFrame(5), camera->sensorFrame(2)) << "never beyond the device's maximum";
}

TEST(CaptureDeviceTest, ConfigurationNeedsTheLock)
{
    auto camera = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, pictureFolder({Qt::green}));
    // While unlocked, the setter returns false and the point stays at the default centre (0.5,
    // 0.5).
    EXPECT_FALSE(camera->setFocusPointOfInterest(QPointF(0.2, 0.3)));
    EXPECT_EQ(camera->focusPointOfInterest(), QPointF(0.5, 0.5));
    ASSERT_TRUE(camera->lockForConfiguration());
    EXPECT_TRUE(camera->setFocusPointOfInterest(QPointF(0.2, 0.3)));
    // AutoExpose is refused even under the lock.
    EXPECT_FALSE(camera->setExposureMode(kit::ExposureMode::AutoExpose)) << "exposes continuously or not at all";
    camera->unlockForConfiguration();
    // A value set under the lock remains after the unlock.
    EXPECT_EQ(camera->focusPointOfInterest(), QPointF(0.2, 0.3));

    camera->setInUseByAnotherApplication(true);
    kit::Error error;
    // A camera in use by another application cannot be locked (LockFailed) or wrapped in an input
    // (NotAvailable); a null device gives no input either.
    EXPECT_FALSE(camera->lockForConfiguration(&error));
    EXPECT_TRUE(error.is(kit::CaptureErrorDomain, kit::CaptureDeviceLockFailed));
    EXPECT_FALSE(kit::CaptureDeviceInput::deviceInputWithDevice(camera, &error));
    EXPECT_TRUE(error.is(kit::CaptureErrorDomain, kit::CaptureDeviceNotAvailable));
    EXPECT_FALSE(kit::CaptureDeviceInput::deviceInputWithDevice(nullptr));
}

TEST(CaptureSessionTest, StillIsAnUprightJpegDeliveredOnTheCaptureThread)
{
    auto camera = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, pictureFolder({Qt::red, Qt::blue}));
    Rig rig(camera);
    auto connection = rig.output->connectionWithMediaType(kit::MediaType::Video);
    ASSERT_TRUE(connection);
    // The clean aperture equals the sensor frame size, 1280 x 720.
    EXPECT_EQ(connection->inputPorts().first()->formatDescription().cleanAperture, QSizeF(1280, 720));
    rig.session.startRunning();

    const Still first = takeStill(*rig.output);
    ASSERT_TRUE(first.error.isNull());
    // The handler runs on the session's capture thread, not on the main thread.
    EXPECT_EQ(first.thread, rig.session.captureThread());
    EXPECT_NE(first.thread, QCoreApplication::instance()->thread());
    // The JPEG keeps the landscape sensor pixels and is tagged with orientation Right;
    // imageWithData applies the tag, giving a 720 x 1280 portrait with the mark at the top left
    // and red at the bottom right.
    EXPECT_EQ(kit::Image::exifOrientation(first.data), kit::ImageOrientation::Right);
    const QImage upright = kit::Image::imageWithData(first.data);
    ASSERT_EQ(upright.size(), QSize(720, 1280));
    EXPECT_TRUE(near(upright.pixelColor(20, 20), Qt::black));
    EXPECT_TRUE(near(upright.pixelColor(700, 1260), Qt::red));

    // Each still moves the camera on to the next picture.
    const Still second = takeStill(*rig.output);
    // The second still shows the next picture, so its centre is blue.
    EXPECT_TRUE(near(kit::Image::imageWithData(second.data).pixelColor(360, 640), Qt::blue));
}

TEST(CaptureSessionTest, StillsFailWhenTheyCannotBeTaken)
{
    {
        Rig rig(kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, pictureFolder({Qt::red})));
        const Still still = takeStill(*rig.output);
        // A stopped session still answers, with NotRunning, off the main thread.
        EXPECT_TRUE(still.error.is(kit::CaptureErrorDomain, kit::CaptureSessionNotRunning));
        EXPECT_NE(still.thread, QCoreApplication::instance()->thread());
    }
    {
        const QString empty = test::sandboxHome() + QStringLiteral("/empty");
        QDir().mkpath(empty);
        Rig rig(kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, empty));
        rig.session.startRunning();
        // A running session over an empty folder fails with NoPicture.
        EXPECT_TRUE(takeStill(*rig.output).error.is(kit::CaptureErrorDomain, kit::CaptureNoPicture));
    }
    {
        // An output that is not attached to any session reports NotRunning.
        kit::CaptureStillImageOutput loose;
        EXPECT_TRUE(takeStill(loose).error.is(kit::CaptureErrorDomain, kit::CaptureSessionNotRunning));
    }
}

TEST(CaptureSessionTest, ConnectionZoomsWithinTheDevicesRange)
{
    auto camera = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, pictureFolder({Qt::red}));
    camera->setVideoMaxScaleAndCropFactor(2.5);
    Rig rig(camera);
    auto connection = rig.output->connectionWithMediaType(kit::MediaType::Video);
    // The connection takes its maximum from the device, and set values are clamped to [1, 2.5]: 3
    // becomes 2.5 and 0.5 becomes 1.
    EXPECT_EQ(connection->videoMaxScaleAndCropFactor(), 2.5);
    connection->setVideoScaleAndCropFactor(3);
    EXPECT_EQ(connection->videoScaleAndCropFactor(), 2.5);
    connection->setVideoScaleAndCropFactor(0.5);
    EXPECT_EQ(connection->videoScaleAndCropFactor(), 1);
    // Removing the input takes the connection away.
    rig.session.removeInput(rig.session.inputs().first());
    // Once the input is removed, the connection is inactive and the output has no connections
    // left.
    EXPECT_FALSE(connection->isActive());
    EXPECT_TRUE(rig.output->connections().isEmpty());
}

TEST(CaptureSessionTest, RunningSessionFeedsItsPreviewLayers)
{
    auto camera = kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, pictureFolder({Qt::red}));
    Rig rig(camera);
    kit::CaptureVideoPreviewLayer layer(&rig.session);
    layer.setFrame(QRectF(0, 0, 320, 568));
    rig.session.startRunning();
    ASSERT_TRUE(test::waitUntil([&] { return layer.framesShown() >= 3; }));
    // The layer's 320 x 568 frame does not change the frames it holds; they keep the sensor size.
    EXPECT_EQ(layer.currentFrame().size(), QSize(1280, 720));
    rig.session.stopRunning();
    // The first 100 ms lets any frame already in flight finish; after that the count must stay
    // fixed for another 150 ms.
    test::spin(100);
    const quint64 stopped = rig.session.frameCount();
    test::spin(150);
    EXPECT_EQ(rig.session.frameCount(), stopped);
    EXPECT_EQ(camera->maxFrameRate(), 30.0);
}

} // namespace
