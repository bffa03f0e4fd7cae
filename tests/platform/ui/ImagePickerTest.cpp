// The system image picker: the album's pictures in a grid (newest first), a choice handed to the
// delegate, cancelling, and the camera source.
#include "UiFixture.h"
#include "platform/Image.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/PhotoAlbum.h"
#include "platform/ui/ImagePickerController.h"
#include "support/Harness.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Records each picked image and its reference path in two lists that stay aligned by index, and
// counts cancels; tests read these after their taps.
class RecordingPickerDelegate : public kit::ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *, const QVariantMap &info) override
    {
        // A key missing from info gives an invalid QVariant, so a null QImage and an empty string
        // are appended rather than nothing.
        picked.append(info.value(kit::ImagePickerControllerOriginalImage).value<QImage>());
        paths.append(info.value(kit::ImagePickerControllerReferenceURL).toString());
    }
    void imagePickerControllerDidCancel(kit::ImagePickerController *) override { ++cancels; }
    QList<QImage> picked;
    QStringList paths;
    int cancels = 0;
};

class ImagePickerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A root view controller gives each picker a controller to be presented from.
        window->setRootViewController(new kit::ViewController);
        settle();
    }
    // Devices are reset so a virtual camera set by one test does not carry into the next.
    void TearDown() override
    {
        kit::CaptureDevice::resetDevices();
        UiTest::TearDown();
    }
    // Delegate and source are set before presenting, and the settle lets the picker's cells or
    // shutter exist before the caller asks for them.
    kit::ImagePickerController *present(kit::ImagePickerController::SourceType source)
    {
        auto *picker = new kit::ImagePickerController(window->rootViewController());
        picker->setDelegate(&delegate);
        picker->setSourceType(source);
        window->rootViewController()->presentViewController(picker, false);
        settle();
        return picker;
    }
    // Saving to the album finishes through a callback; the helper waits for it so each picture is
    // in the album before the next is saved or the picker opens.
    static void addToAlbum(const QImage &image)
    {
        bool done = false;
        kit::PhotoAlbum::saveImage(image, [&](const kit::Error &) { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    RecordingPickerDelegate delegate;
};

TEST_F(ImagePickerTest, AlbumGridChoosesAPictureNewestFirst)
{
    // Blue is saved last, so it is the newest picture.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor &c : colours) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(c);
        addToAlbum(image);
    }
    auto *picker = present(kit::ImagePickerController::SourceType::PhotoLibrary);
    ASSERT_EQ(picker->photoCells().size(), 3);
    // The first cell shows the album's last photo, so the grid runs in reverse album order.
    EXPECT_EQ(picker->photoPaths().first(), kit::PhotoAlbum::photos().last());
    ASSERT_TRUE(kit::TestSurface::tapGesture(picker->photoCells().at(0)));
    ASSERT_EQ(delegate.picked.size(), 1);
    EXPECT_EQ(delegate.picked.first().size(), QSize(200, 150));
    // At the centre (100, 75) of the 200×150 picture a blue channel above 200 shows the newest,
    // blue picture was the one picked.
    EXPECT_GT(qBlue(delegate.picked.first().pixel(100, 75)), 200);
    EXPECT_EQ(delegate.paths.first(), kit::PhotoAlbum::photos().last());
    ASSERT_TRUE(kit::TestSurface::tap(picker->cancelButton()));
    EXPECT_EQ(delegate.cancels, 1);
}

TEST_F(ImagePickerTest, EmptyAlbumAndCamera)
{
    auto *picker = present(kit::ImagePickerController::SourceType::PhotoLibrary);
    EXPECT_TRUE(picker->photoCells().isEmpty());
    EXPECT_TRUE(kit::TestSurface::visibleTexts(picker->view()).contains(QStringLiteral("没有照片")));
    // The library picker is dismissed before the camera picker is presented.
    picker->dismissViewController(false);
    settle();

    // The camera's picture comes upright.
    const QString folder = test::sandboxHome() + QStringLiteral("/scene");
    QDir().mkpath(folder);
    QImage scene(720, 1280, QImage::Format_RGB32);
    scene.fill(Qt::white);
    scene.save(folder + QStringLiteral("/a.png"));
    kit::CaptureDevice::setDevices({kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, folder)});
    ASSERT_TRUE(kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera));
    picker = present(kit::ImagePickerController::SourceType::Camera);
    ASSERT_TRUE(picker->shutterButton());
    ASSERT_TRUE(kit::TestSurface::tap(picker->shutterButton()));
    ASSERT_EQ(delegate.picked.size(), 1);
    // Height above width means the picture came back upright, not turned on its side.
    EXPECT_GT(delegate.picked.first().height(), delegate.picked.first().width());

    // With no devices the camera source is reported unavailable.
    kit::CaptureDevice::setDevices({});
    EXPECT_FALSE(kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera));
}

} // namespace
