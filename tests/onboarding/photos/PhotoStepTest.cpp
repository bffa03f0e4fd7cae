// The photo step of a new application: its slot texts, a shot on the virtual camera arriving in
// the record's folder and the album, failed captures and writes, album picks, re-shoots, and the
// source list it hands to the record.
#include "PhotoFixture.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "onboarding/photos/PhotoFiles.h"
#include "platform/camera/PhotoAlbum.h"
#include "platform/ui/ImagePickerController.h"
#include "support/TipRecorder.h"
#include "ui/camera/MRZoomScrollView.h"
#include "ui/camera/SamplePagerLook.h"
#include "ui/camera/TemplateViewController.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using phototest::kIndividual;
using phototest::kMerchant;

namespace {

using Step = CreateMerchantsUploadPhotoViewController;

class PhotoStepTest : public phototest::PhotoScreenTest {
protected:
    explicit PhotoStepTest(Pace pace = Pace::Instant) : PhotoScreenTest(pace) {}

    Step *open(int slot)
    {
        auto *step = new Step;
        step->setCurrentSelectedIndex(unsigned(slot));
        return push(step);
    }
    // The foot bar's "拍照".
    static void pressShutter(Step *step)
    {
        ASSERT_TRUE(kit::TestSurface::tap(step->footView()->cameraButton()));
        settle();
    }
    // Arms and shoots the current slot, and waits for the photo to fly into the strip.
    static void shoot(Step *step)
    {
        const int slot = step->currentPhotoIndex();
        pressShutter(step);
        EXPECT_EQ(step->ishasPictureTackeOrSelected().value(slot - 1), PhotoSlotArmed);
        EXPECT_EQ(step->currentOperationType(), PhotoOperationShooting);
        pressShutter(step);
        ASSERT_TRUE(test::waitUntil([&] { return step->ishasPictureTackeOrSelected().value(slot - 1) == PhotoSlotShot; }));
        settle();   // the photo flies into the strip
    }
};

// The step's own delays and animations at their real length.
class PhotoStepInRealTimeTest : public PhotoStepTest {
protected:
    PhotoStepInRealTimeTest() : PhotoStepTest(Pace::Real) {}
};

TEST_F(PhotoStepTest, SlotTextsOfBothTypes)
{
    struct Case { int type; int slot; QString counter; QString title; QString tip; };
    const Case cases[] = {
        {kMerchant, 7, QStringLiteral("7/15"), QStringLiteral("税务登记证照（可选）"),
         QStringLiteral("有税务登记证的，请务必上传税务登记证，需要在经营信息界面填写税务登记代码")},
        {kMerchant, 5, QStringLiteral("5/15"), QStringLiteral("营业执照"), QStringLiteral("有营业执照的请务必上传,营业执照与租赁协议至少上传一张")},
        {kMerchant, 1, QStringLiteral("1/15"), QStringLiteral("拍摄商户身份证正面照"),
         QStringLiteral("确保真实、清晰可辨，并与租赁协议、营业执照等信息一致")},
        {kIndividual, 1, QStringLiteral("1/6"), QStringLiteral("拍摄商户身份证正面照"), QStringLiteral("确保真实、清晰可辨")},
        {kIndividual, 6, QStringLiteral("6/6"), QStringLiteral("补充资料（可选）"), QStringLiteral("（可选）可用于补充其他证件及照片")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counter.toStdString() + " " + std::to_string(c.type));
        newRecord(c.type);
        Step *step = open(c.slot);
        EXPECT_EQ(step->numericIndexLab()->text(), c.counter);
        EXPECT_EQ(step->headView()->tipsItemTextLabel()->text(), c.title);
        EXPECT_EQ(step->subTitleLab()->text(), c.tip);
        EXPECT_EQ(step->countPicturetake(), unsigned(PhotoSlots::slotCount(c.type)));
        // An empty slot shows its sample picture in the strip and waits on its empty page.
        EXPECT_EQ(step->headView()->itemImageName(c.slot), PhotoSlots::stripImages(c.type).at(c.slot - 1));
        EXPECT_EQ(step->currentOperationType(), PhotoOperationEmptyPage);
        nav->popToRootViewController(false);
        settle();
    }
    // The sample pager gets the pager lists: its supplementary page shows the partners' sample.
    newRecord(kMerchant);
    Step *step = open(15);
    ASSERT_TRUE(kit::TestSurface::tap(step->templateBackBtn()));
    settle();
    auto *pager = qobject_cast<TemplateViewController *>(kit::TestSurface::presentedViewController());
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->templateImageArray().at(14), QStringLiteral("templePartanersHolder"));
    EXPECT_EQ(pager->templateSubTitleArray().at(4), QStringLiteral("有营业执照的，请务必上传营业执照"));
    EXPECT_EQ(pager->currentSelectedIndex(), 15u);
}

// The sample "样例" opens on the slot's page drawn as that page is drawn when swiped to: the
// cashier's sample and, on the last page (left by a swipe back), the supplementary one.
TEST_F(PhotoStepTest, TheSampleOpensDrawnAsItsPageIsWhenSwipedTo)
{
    for (int slot : {13, 15}) {
        SCOPED_TRACE(slot);
        newRecord(kMerchant);
        Step *step = open(slot);
        ASSERT_TRUE(kit::TestSurface::tap(step->templateBackBtn()));
        settle();
        auto *pager = qobject_cast<TemplateViewController *>(kit::TestSurface::presentedViewController());
        ASSERT_TRUE(pager);
        ASSERT_EQ(pager->currentSelectedIndex(), unsigned(slot));
        EXPECT_TRUE(samplepager::drawnAlikeAfterSwipingAwayAndBack(window.get(), pager));
        ASSERT_TRUE(kit::TestSurface::tap(pager->backButton()));
        ASSERT_TRUE(test::waitUntil([] { return !kit::TestSurface::presentedViewController(); }));
        nav->popToRootViewController(false);
        settle();
    }
}

// A sideways swipe on a page turns to the next or the previous slot. Each page is a zoom scroll
// view of its own inside the pager, so the swipe starts on the page and must reach the pager.
TEST_F(PhotoStepTest, ASidewaysSwipeOnAPageTurnsToTheNeighbouringSlot)
{
    struct Case { qreal dx; int slot; QString counter; };
    const Case cases[] = {
        {-200, 3, QStringLiteral("3/15")},
        {200, 2, QStringLiteral("2/15")},
        {200, 1, QStringLiteral("1/15")},
    };
    newRecord(kMerchant);
    Step *step = open(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counter.toStdString());
        auto *page = step->showView()->pageView(step->currentPhotoIndex());
        ASSERT_TRUE(page);
        ASSERT_TRUE(kit::TestSurface::drag(page, QPointF(160, page->height() / 2), QPointF(c.dx, 0)));
        ASSERT_TRUE(test::waitUntil([&] { return step->currentPhotoIndex() == c.slot; }));
        settle();
        EXPECT_EQ(step->numericIndexLab()->text(), c.counter);
        EXPECT_EQ(step->showView()->imageScrollView()->contentOffset().x(), 320.0 * (c.slot - 1));
        EXPECT_EQ(step->headView()->tipsItemTextLabel()->text(), PhotoSlots::stepTitles(kMerchant).value(c.slot - 1));
    }
}

TEST_F(PhotoStepTest, ShotArrivesInTheRecordFolderAndTheAlbumAndTheOverviewShowsIt)
{
    auto record = newRecord(kMerchant);
    auto *overview = push(new CreateMerchantsUploadShopsPictureViewController);
    record->setImageUploadStatus(MerchantsUploadSent, 9);
    ASSERT_TRUE(kit::TestSurface::tapGesture(overview->unitView(9)->imageWrapperView()));
    settle();
    auto *step = qobject_cast<Step *>(nav->topViewController());
    ASSERT_TRUE(step);
    ASSERT_EQ(step->currentPhotoIndex(), 10);
    shoot(step);
    EXPECT_EQ(step->isTake().at(9), QStringLiteral("1"));
    EXPECT_EQ(step->currentOperationType(), PhotoOperationShowPhoto);
    EXPECT_FALSE(step->shotIndicator());
    EXPECT_FALSE(step->headView()->itemShowsPlaceholder(10));
    test::saveScreenshot(window.get(), QStringLiteral("photo_step_shot"));

    // The same picture in the slot's file and in the album.
    const QImage stored = kit::Image::readImage(record->shopsDoorHeaderImagePath());
    ASSERT_FALSE(stored.isNull());
    ASSERT_EQ(kit::PhotoAlbum::photos().size(), 1);
    const QImage album = kit::Image::readImage(kit::PhotoAlbum::photos().first());
    EXPECT_LT(phototest::meanDifference(stored, album), 4.0);
    EXPECT_LT(phototest::meanDifference(stored, step->showView()->getShowImageWithindex(10)), 4.0);
    // A new photo replaces the one sent before: the submission must send it again.
    EXPECT_EQ(record->imageUploadStatusForImage(9), MerchantsUploadNotSent);

    ASSERT_TRUE(kit::TestSurface::tap(step->showView()->leftOneButton()));
    settle();
    ASSERT_EQ(nav->topViewController(), overview);
    EXPECT_EQ(record->isTakePictre().value(9), QStringLiteral("1"));
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(record->memberId())->isTakePictre().value(9), QStringLiteral("1"));
    EXPECT_LT(phototest::meanDifference(overview->loadedImage(9), stored), 1.0);
    EXPECT_FALSE(overview->unitView(9)->waterImageView()->isHidden());
    EXPECT_FALSE(overview->unitView(9)->thumbImageView()->isHidden());
    test::saveScreenshot(window.get(), QStringLiteral("photo_overview_with_shot"));
}

TEST_F(PhotoStepTest, FailedCaptureEndsItsSpinnerWithATip)
{
    auto record = newRecord(kIndividual);
    // A camera that sees nothing: every still fails.
    const QString empty = test::sandboxHome() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    kit::CaptureDevice::setDevices({kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, empty)});
    Step *step = open(1);
    test::TipRecorder tips;
    pressShutter(step);
    pressShutter(step);
    ASSERT_TRUE(tips.waitFor(QStringLiteral("拍照失败，请重试")));
    EXPECT_TRUE(test::waitUntil([&] { return !step->shotIndicator(); }));
    EXPECT_EQ(step->ishasPictureTackeOrSelected().value(0), PhotoSlotArmed);
    EXPECT_FALSE(QFileInfo::exists(record->identifyFaceImagePath()));
}

TEST_F(PhotoStepTest, PhotoWhoseWriteFailedIsNeverMarkedTaken)
{
    auto record = newRecord(kIndividual);
    // A folder where the slot's file should be: the photo cannot be written there.
    ASSERT_TRUE(QDir().mkpath(record->bankCardImagePath()));
    Step *step = open(4);
    test::TipRecorder tips;
    pressShutter(step);
    pressShutter(step);
    ASSERT_TRUE(tips.waitFor(QStringLiteral("照片保存失败，请重新拍摄")));
    settle();
    EXPECT_NE(step->ishasPictureTackeOrSelected().value(3), PhotoSlotShot);
    EXPECT_EQ(step->isTake().value(3), QStringLiteral("3"));
    EXPECT_FALSE(step->shotIndicator());
}

TEST(PhotoFilesTest, AnOlderWriteFinishingLastNeverReplacesTheNewerPhoto)
{
    const QString path = test::sandboxHome() + QStringLiteral("/slot.jpg");
    const quint64 older = PhotoFiles::claim(path);
    const quint64 newer = PhotoFiles::claim(path);
    EXPECT_EQ(PhotoFiles::write(path, newer, phototest::solidPhoto(Qt::blue, QSize(40, 30))), PhotoFiles::Outcome::Written);
    EXPECT_EQ(PhotoFiles::write(path, older, phototest::solidPhoto(Qt::red, QSize(40, 30))), PhotoFiles::Outcome::Superseded);
    EXPECT_GT(qBlue(kit::Image::readImage(path).pixel(20, 15)), 200);

    // A removal wins over a write that was claimed before it.
    const quint64 pending = PhotoFiles::claim(path);
    EXPECT_TRUE(PhotoFiles::remove(path));
    EXPECT_EQ(PhotoFiles::write(path, pending, phototest::solidPhoto(Qt::red, QSize(40, 30))), PhotoFiles::Outcome::Superseded);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PhotoStepTest, TwoShotsOfOneSlotLeaveTheNewerPhoto)
{
    auto record = newRecord(kIndividual);
    // Two scenes: the camera moves on to the next picture after each still.
    const QString folder = test::sandboxHome() + QStringLiteral("/two");
    QDir().mkpath(folder);
    phototest::solidPhoto(QColor(250, 20, 20), QSize(720, 1280)).save(folder + QStringLiteral("/a.png"));
    phototest::solidPhoto(QColor(20, 20, 250), QSize(720, 1280)).save(folder + QStringLiteral("/b.png"));
    kit::CaptureDevice::setDevices({kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, folder)});
    Step *step = open(1);
    pressShutter(step);   // arms
    // Both shots are asked for before either is written.
    ASSERT_TRUE(kit::TestSurface::tap(step->footView()->cameraButton()));
    ASSERT_TRUE(kit::TestSurface::tap(step->footView()->cameraButton()));
    ASSERT_TRUE(test::waitUntil([&] { return kit::PhotoAlbum::photos().size() == 2 && !step->shotIndicator(); }));
    ASSERT_TRUE(test::waitUntil([&] { return step->ishasPictureTackeOrSelected().value(0) == PhotoSlotShot; }));
    const QImage stored = kit::Image::readImage(record->identifyFaceImagePath());
    ASSERT_FALSE(stored.isNull());
    EXPECT_GT(qBlue(stored.pixel(stored.width() / 2, stored.height() / 2)), 200) << "the second shot owns the file";
}

TEST_F(PhotoStepTest, AlbumPicksAreScaledOnlyWhenLarge)
{
    // A noisy picture compresses badly (well over 100000 bytes); a flat one stays small.
    QImage noisy(1500, 2000, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noisy.setPixel(x, y, seed | 0xff000000u);
        }
    const QImage flat = phototest::solidPhoto(Qt::darkGreen, QSize(1500, 2000));
    struct Case { const char *name; QImage picture; int slot; QSize bounds; bool unchanged; };
    const Case cases[] = {
        {"licence, large", noisy, 5, QSize(640, 1080), false},
        {"bank card, large", noisy, 4, QSize(640, 800), false},
        {"shop front, small", flat, 10, QSize(1500, 2000), true},
    };
    auto record = newRecord(kMerchant);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(kit::PhotoAlbum::folder()).removeRecursively();
        bool saved = false;
        kit::PhotoAlbum::saveImage(c.picture, [&](const kit::Error &) { saved = true; });
        ASSERT_TRUE(test::waitUntil([&] { return saved; }));
        const int index = PhotoSlots::photoIndex(kMerchant, c.slot);
        record->setImageUploadStatus(MerchantsUploadSent, index);
        Step *step = open(c.slot);
        ASSERT_TRUE(kit::TestSurface::tap(step->footView()->leftTwoButton()));
        settle();
        auto *picker = qobject_cast<kit::ImagePickerController *>(kit::TestSurface::presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->photoCells().size(), 1);
        ASSERT_TRUE(kit::TestSurface::tapGesture(picker->photoCells().first()));
        settle();
        EXPECT_FALSE(kit::TestSurface::presentedViewController());
        const QImage stored = kit::Image::readImage(record->localImagePath(index));
        ASSERT_FALSE(stored.isNull());
        if (c.unchanged) {
            EXPECT_EQ(stored.size(), c.picture.size());
        } else {
            EXPECT_LE(stored.width(), c.bounds.width());
            EXPECT_LE(stored.height(), c.bounds.height());
            EXPECT_TRUE(stored.width() == c.bounds.width() || stored.height() == c.bounds.height());
        }
        EXPECT_EQ(step->ishasPictureTackeOrSelected().value(c.slot - 1), PhotoSlotPicked);
        EXPECT_EQ(step->isTake().value(c.slot - 1), QStringLiteral("0"));
        EXPECT_EQ(record->imageUploadStatusForImage(index), MerchantsUploadNotSent);
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(PhotoStepTest, ReshootRemovesTheFileAndEmptiesTheSlot)
{
    auto record = newRecord(kMerchant);
    for (bool png : {false, true}) {
        SCOPED_TRACE(png);
        writePhoto(11, Qt::darkYellow, png);
        record->setImageUploadStatus(MerchantsUploadSent, 11);
        Step *step = open(12);
        EXPECT_EQ(step->ishasPictureTackeOrSelected().value(11), PhotoSlotStands);
        EXPECT_EQ(step->currentOperationType(), png ? PhotoOperationShowPhoto : PhotoOperationShowPhoto);
        ASSERT_TRUE(kit::TestSurface::tap(step->showView()->cameraButton()));
        settle();
        EXPECT_FALSE(QFileInfo::exists(record->productImagePath()));
        EXPECT_FALSE(QFileInfo::exists(PhotoSlots::pngTwinPath(record->productImagePath())));
        EXPECT_EQ(step->ishasPictureTackeOrSelected().value(11), PhotoSlotNeedsPhoto);
        EXPECT_EQ(step->isTake().value(11), QStringLiteral("3"));
        EXPECT_EQ(step->currentOperationType(), PhotoOperationEmptyPage);
        EXPECT_EQ(step->headView()->itemImageName(12), QStringLiteral("templeProductImageHolder"));
        EXPECT_EQ(record->imageUploadStatusForImage(11), MerchantsUploadNotSent);
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(PhotoStepInRealTimeTest, LeavingRightAfterAShotKeepsItAsTaken)
{
    auto record = newRecord(kIndividual);
    Step *step = open(2);
    pressShutter(step);
    pressShutter(step);
    // Written and shown: the photo is still on its way into the strip.
    ASSERT_TRUE(test::waitUntil([&] { return step->currentOperationType() == PhotoOperationShowPhoto; }));
    ASSERT_FALSE(kit::Image::readImage(record->identifyReverseImagePath()).isNull());
    ASSERT_TRUE(kit::TestSurface::tap(step->showView()->leftOneButton()));
    EXPECT_EQ(record->isTakePictre().value(1), QStringLiteral("1"));
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(record->memberId())->isTakePictre().value(1), QStringLiteral("1"));
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers().size() == 1; }));
}

// The step shows the flags of its type's slots whatever type wrote the list, and writes back
// without losing the other type's entries: an individual's visit keeps the business slots' flags
// of a merchant's list, and a list that never had them gives a business photo on the device "1".
TEST_F(PhotoStepTest, SourceListFollowsAChangeOfType)
{
    const QStringList fifteen{"1", "0", "1", "0", "0", "3", "1", "1", "0", "1", "1", "1", "1", "0", "1"};
    const QStringList six{"0", "1", "1", "0", "1", "0"};
    struct Case {
        const char *name;
        int type;
        QStringList stored;
        QList<int> onDevice;     // business photos on the device
        QStringList shown;       // the step's flags
        QStringList kept;        // the record's list after the step
    };
    const QStringList sixAsMerchant{"0", "1", "1", "0", "3", "3", "3", "3", "3", "3", "3", "3", "3", "1", "0"};
    const QStringList sixAsMerchantWithPhotos{"0", "1", "1", "0", "1", "3", "3", "3", "3", "1", "3", "3", "3", "1", "0"};
    const Case cases[] = {
        {"merchant kept", kMerchant, fifteen, {}, fifteen, fifteen},
        {"merchant to individual", kIndividual, fifteen, {}, {"1", "0", "1", "0", "0", "1"}, fifteen},
        {"individual to merchant", kMerchant, six, {}, sixAsMerchant, sixAsMerchant},
        {"individual to merchant with business photos on the device", kMerchant, six,
         {MerchantsImageBusinessLicence, MerchantsImageShopsDoorHeader}, sixAsMerchantWithPhotos, sixAsMerchantWithPhotos},
        {"none yet", kIndividual, {}, {}, {"3", "3", "3", "3", "3", "3"}, {"3", "3", "3", "3", "3", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = newRecord(c.type);
        record->setIsTakePictre(c.stored);
        for (int index : c.onDevice)
            writePhoto(index);
        Step *step = open(1);
        EXPECT_EQ(step->isTake(), c.shown);
        ASSERT_TRUE(tapBack(step));
        settle();
        EXPECT_EQ(record->isTakePictre(), c.kept);
        EXPECT_EQ(record->isTakePictreForType(c.type), c.shown);
        nav->popToRootViewController(false);
        settle();
    }
}

} // namespace

namespace {

TEST(PhotoSlotPicturesTest, EveryPictureTheSlotsNameIsInThePackage)
{
    QStringList names{QStringLiteral("downloadingBackgroundVew"), QStringLiteral("imageAudited"), QStringLiteral("selectimage")};
    for (int n = 1; n <= 18; ++n)
        names << QStringLiteral("downloading%1.png").arg(n);
    for (int type : {kMerchant, kIndividual})
        names << PhotoSlots::stripImages(type) << PhotoSlots::pagerImages(type);
    for (int index = 0; index < 15; ++index)
        names << PhotoSlots::overviewPlaceholder(index);
    for (const QString &name : names)
        EXPECT_FALSE(kit::Image::imageNamed(name).isNull()) << name.toStdString();
}

} // namespace
