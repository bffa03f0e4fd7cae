// The personal photos step: a photo picked from the album is stored small and uploaded at once;
// a correction whose personal photos all passed offers nothing to do.
#include "PhotoFixture.h"
#include "onboarding/photos/CreateMerchantsUploadPictureViewController.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "platform/camera/PhotoAlbum.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "support/FakeServer.h"

#include <gtest/gtest.h>

using phototest::kIndividual;
using test::FakeServer;
using test::Reply;

namespace {

using Personal = CreateMerchantsUploadPictureViewController;
// Route of the fake upload service; the first test registers a reply on it and then reads back the
// form fields the screen posted there.
const QString UploadPath = QStringLiteral("/Corvella-Miravo/upload_merchant_file");

class PersonalPhotosTest : public phototest::PhotoScreenTest {
protected:
    void SetUp() override
    {
        PhotoScreenTest::SetUp();
        // The screen's uploads reach this fake server only after it stands in as the business
        // server, so this must follow the base SetUp and come before any screen is pushed.
        server.useAsBusinessServer();
        // No camera: the album is the one source.
        kit::CaptureDevice::setDevices({});
    }
    FakeServer server;
};

TEST_F(PersonalPhotosTest, PickedPhotoIsStoredSmallAndUploadedAtOnce)
{
    auto record = newRecord(kIndividual);
    bool saved = false;
    // The album is filled before the screen opens, so the picker's first cell is this 1200×900
    // photo; saving finishes in a callback, so the test waits for it next.
    kit::PhotoAlbum::saveImage(phototest::solidPhoto(QColor(40, 90, 160), QSize(1200, 900)), [&](const kit::Error &) { saved = true; });
    ASSERT_TRUE(test::waitUntil([&] { return saved; }));
    // The reply's imagePath is what the screen must copy into the saved merchant info, as checked
    // further down.
    server.on(UploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("upload/bank.jpg")}}));

    auto *screen = push(new Personal);
    EXPECT_EQ(screen->navigationBar()->titleLabel()->text(), QStringLiteral("个人照片"));
    // Unit 3 is the slot whose file is the record's bank card image and whose upload status is
    // read with index 3 below.
    ASSERT_TRUE(kit::TestSurface::tapGesture(screen->unitView(3)->imageWrapperView()));
    settle();
    ASSERT_TRUE(kit::TestSurface::visibleActionSheet());
    EXPECT_EQ(kit::TestSurface::visibleActionSheet()->title(), QStringLiteral("选择照片来源"));
    ASSERT_TRUE(kit::TestSurface::tapActionSheetButton(QStringLiteral("相册")));
    settle();
    auto *picker = qobject_cast<kit::ImagePickerController *>(kit::TestSurface::presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(kit::TestSurface::tapGesture(picker->photoCells().value(0)));
    settle();

    const QImage stored = kit::Image::readImage(record->bankCardImagePath());
    ASSERT_FALSE(stored.isNull());
    // The picked photo is 1200 pixels on its long side, so this passes only if the screen scaled
    // it down to PickedPhotoSide or less before writing it.
    EXPECT_LE(std::max(stored.width(), stored.height()), Personal::PickedPhotoSide);
    // The upload runs in the background, so the test waits for the record to mark image 3 as sent
    // before reading the request.
    ASSERT_TRUE(test::waitUntil([&] { return record->imageUploadStatusForImage(3) == MerchantsUploadSent; }));
    const auto sent = server.last(UploadPath);
    EXPECT_EQ(sent.field(QStringLiteral("imageName")), QStringLiteral("bankCardPositive"));
    EXPECT_EQ(sent.field(QStringLiteral("mobile")), phototest::kMobile);
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(record->memberId())->backBankCardImagePath(), QStringLiteral("upload/bank.jpg"));
    settle();
    EXPECT_FALSE(screen->unitView(3)->uploadStatusImageView()->isHidden());
    test::saveScreenshot(window.get(), QStringLiteral("personal_photos"));

    // The right button of the navigation bar moves on to the shop photos screen.
    ASSERT_TRUE(kit::TestSurface::tap(screen->navigationBar()->rightButton()));
    settle();
    EXPECT_TRUE(qobject_cast<CreateMerchantsUploadShopsPictureViewController *>(nav->topViewController()));
}

TEST_F(PersonalPhotosTest, AllPassedCorrectionShowsAuditedSlots)
{
    // An empty rejected list gives a correction in which every personal photo passed.
    correctionRecord(kIndividual, {});
    auto *screen = push(new Personal);
    const QImage audited = kit::Image::imageNamed(QStringLiteral("imageAudited"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screen->unitView(i)->thumbImageView()->image(), audited) << i;
        // With no gesture recognizer, an audited slot cannot be tapped, so no photo source sheet
        // can open for it.
        EXPECT_TRUE(screen->unitView(i)->imageWrapperView()->gestureRecognizers().isEmpty()) << i;
    }
}

} // namespace
