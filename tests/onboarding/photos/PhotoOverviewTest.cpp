// The photo overview: its slots for both merchant types, what a slot shows, the completeness flag
// of a correction after each appearance, and the upload of one photo against the server.
#include "PhotoFixture.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "support/FakeServer.h"
#include "support/ReplyCodes.h"

#include <gtest/gtest.h>

using phototest::kIndividual;
using phototest::kMerchant;
using test::FakeServer;
using test::Reply;

namespace {

using Overview = CreateMerchantsUploadShopsPictureViewController;

// Fixture for the photo overview screen. It adds a way to open the overview in either mode and a
// way to read the completeness flag the overview keeps in user defaults.
class PhotoOverviewTest : public phototest::PhotoScreenTest {
protected:
    // Pushes a fresh overview through the fixture's push, which settles the stack before
    // returning. Only when correction is true is the overview switched to modify mode and given
    // the callback; otherwise done is dropped and the screen acts as a new application's.
    Overview *open(bool correction = false, std::function<void(bool)> done = {})
    {
        auto *overview = new Overview;
        if (correction) {
            overview->setIsModifyMerChants(true);
            overview->setModifyPictureDidFinished(std::move(done));
        }
        return push(overview);
    }
    // Reads the boolean stored under the key the overview class names. The correction test
    // compares it after each appearance, not only when the screen is left.
    static bool flag() { return kit::UserDefaults::standardUserDefaults().boolForKey(Overview::nextStatusKey()); }
};

TEST_F(PhotoOverviewTest, SlotsOfBothTypesOpenThePhotoStepAtTheirSlot)
{
    // shown lists the unit views expected visible; partnersSlot and supplementarySlot are the
    // photo-step slots that tapping units 13 and 14 should open; content is the scroll wrapper's
    // expected content size.
    struct Case { int type; QList<int> shown; int partnersSlot; int supplementarySlot; QSizeF content; };
    // An individual shows six units (0–3, 13, 14), so its partners and supplementary photos sit at
    // step slots 5 and 6. A merchant shows all fifteen, so units 13 and 14 open slots 14 and 15.
    const Case cases[] = {
        {kMerchant, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 14, 15, QSizeF(320, 1200)},
        {kIndividual, {0, 1, 2, 3, 13, 14}, 5, 6, QSizeF(320, 520)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        newRecord(c.type);
        Overview *overview = open();
        // A new application's overview is the first of four pages, so its title carries the
        // counter.
        EXPECT_EQ(overview->navigationBar()->titleLabel()->text(), QStringLiteral("照片资料1/4"));
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(!overview->unitView(i)->isHidden(), c.shown.contains(i)) << i;
        EXPECT_EQ(overview->contentWrapper()->contentSize(), c.content);
        // Only the individual layout's frames are pinned; with units 4–12 hidden, units 13 and 14
        // move up beside each other.
        if (c.type == kIndividual) {
            EXPECT_EQ(overview->PartnersImageUnitView()->frame(), QRectF(12, 276, 142, 123));
            EXPECT_EQ(overview->supplementaryImageUnitView()->frame(), QRectF(166, 276, 142, 123));
            EXPECT_EQ(overview->sureBtn()->frame(), QRectF(20, 420, 280, 46));
            test::saveScreenshot(window.get(), QStringLiteral("photo_overview_individual"));
        } else {
            test::saveScreenshot(window.get(), QStringLiteral("photo_overview_merchant"));
        }
        // Each pair is a unit index and the step slot it should open. Unit 2 opens slot 3 for both
        // types. The step is popped after each tap, so every tap starts from the overview.
        for (auto [index, slot] : {std::pair{13, c.partnersSlot}, std::pair{14, c.supplementarySlot}, std::pair{2, 3}}) {
            ASSERT_TRUE(kit::TestSurface::tapGesture(overview->unitView(index)->imageWrapperView()));
            settle();
            auto *step = qobject_cast<CreateMerchantsUploadPhotoViewController *>(nav->topViewController());
            ASSERT_TRUE(step) << index;
            EXPECT_EQ(step->currentSelectedIndex(), unsigned(slot)) << index;
            // The overview remembers the unit index that was tapped, not the step slot it opened.
            EXPECT_EQ(overview->currentSelectingImage(), index);
            nav->popViewController(false);
            settle();
        }
        // A new application goes on from its photos to the legal person.
        ASSERT_TRUE(kit::TestSurface::tap(overview->sureBtn()));
        settle();
        EXPECT_TRUE(qobject_cast<CreateMerchantsJudicialInfoViewController *>(nav->topViewController()));
        // Back to the blank root so the next case pushes a new overview for its own record type.
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(PhotoOverviewTest, LabelsFollowTheLicenceAndPhotosShowWithTheirWatermark)
{
    auto record = newRecord(kMerchant);
    // The licence flag is set before each open because the labels are chosen when the overview is
    // built. With a licence, the lease photo (unit 8) becomes optional; without one, the licence
    // (unit 4) does. The partners photo is optional either way.
    for (bool licence : {true, false}) {
        record->setHasBusinessLicense(licence);
        Overview *overview = open();
        EXPECT_EQ(overview->unitView(4)->imageNameLabel()->text(), licence ? QStringLiteral("营业执照") : QStringLiteral("营业执照(可选)"));
        EXPECT_EQ(overview->unitView(8)->imageNameLabel()->text(), licence ? QStringLiteral("租赁协议照(可选)") : QStringLiteral("租赁协议照"));
        EXPECT_EQ(overview->unitView(13)->imageNameLabel()->text(), QStringLiteral("商户合影照(可选)"));
        nav->popToRootViewController(false);
        settle();
    }

    // A JPEG file and a PNG twin both count, except the partners and supplementary twins.
    writePhoto(0);
    writePhoto(9, Qt::darkRed, true);
    writePhoto(13, Qt::darkBlue, true);
    Overview *overview = open();
    // Photo 0 is a JPEG and photo 9 a PNG twin; both load and show the watermark. Photo 13's PNG
    // twin is ignored. Photo 1 has no file. The watermark shows exactly when an image loaded.
    for (auto [index, taken] : {std::pair{0, true}, std::pair{9, true}, std::pair{13, false}, std::pair{1, false}}) {
        EXPECT_EQ(!overview->loadedImage(index).isNull(), taken) << index;
        EXPECT_EQ(!overview->unitView(index)->waterImageView()->isHidden(), taken) << index;
    }
    // An empty slot falls back to its placeholder, matched here by its size.
    EXPECT_EQ(overview->unitView(1)->thumbImageView()->image().size(), kit::Image::imageNamed(QStringLiteral("identifyReverseHolder")).size());
}

// The flag after the first appearance of a correction, and after a replacement photo is stored
// and the overview appears again; the back button reports what the flag holds.
TEST_F(PhotoOverviewTest, CorrectionFlagAfterEachAppearance)
{
    // rejected holds audit keys, which are numbered apart from photo indexes; the cases pair key
    // 16 with photo 0, key 19 with photo 3 and key 21 with the lease, photo 8.
    struct Case {
        const char *name;
        int type;
        QList<int> rejected;
        QList<int> files;       // photo indexes stored before the first appearance
        bool addPic;
        bool first;
        int replacement;        // photo index stored before the second appearance, or -1
        bool second;
    };
    const Case cases[] = {
        {"rejected ID front, replaced", kIndividual, {16}, {}, false, false, 0, true},
        {"rejected bank card of a merchant", kMerchant, {19}, {}, false, false, 3, true},
        {"rejected shop front", kMerchant, {22}, {}, false, false, 9, true},
        {"rejected licence, lease file", kMerchant, {20}, {8}, false, true, -1, true},
        {"rejected licence, lease passed", kMerchant, {20}, {}, false, true, -1, true},
        {"rejected licence and lease", kMerchant, {20, 21}, {}, false, false, 8, true},
        {"rejected optional photos", kMerchant, {31, 32, 33, 23, 36}, {}, false, true, -1, true},
        {"rejected optional photos, individual", kIndividual, {23, 36}, {}, false, true, -1, true},
        {"type changed to merchant, shop photos missing", kMerchant, {}, {}, true, false, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = correctionRecord(c.type, c.rejected);
        record->setIsAddPic(c.addPic);
        // The folder is wiped and recreated so photos from an earlier case cannot count toward
        // this one; only c.files are on the device at the first appearance.
        QDir(record->merchantsImageFileFolder()).removeRecursively();
        record->creatImageFolderIfNecessary();
        for (int index : c.files)
            writePhoto(index);
        QList<bool> reports;
        // The callback appends to the loop's local list. The overview is popped before the
        // iteration ends, so the reference never outlives the list.
        Overview *overview = open(true, [&](bool complete) { reports.append(complete); });
        EXPECT_EQ(overview->navigationBar()->titleLabel()->text(), QStringLiteral("照片资料"));
        EXPECT_EQ(overview->sureBtn()->titleForState(kit::ControlState::Normal), QStringLiteral("完成"));
        EXPECT_EQ(flag(), c.first);
        if (c.replacement >= 0)
            writePhoto(c.replacement);
        // Pushing and popping a blank screen makes the overview appear again, which is when it
        // works out the flag anew.
        reappear();
        EXPECT_EQ(flag(), c.second);
        // In correction mode the sure button reads "完成". It reports the flag once through the
        // callback and leaves, so only the blank root stays on the stack.
        ASSERT_TRUE(kit::TestSurface::tap(overview->sureBtn()));
        settle();
        EXPECT_EQ(reports, QList<bool>{c.second});
        EXPECT_EQ(nav->viewControllers().size(), 1);
    }
}

TEST_F(PhotoOverviewTest, CorrectionSlotMarks)
{
    // Audit keys 16 and 17 are rejected. Photo 3 has no server path. Photo 1 is given a
    // replacement on the device and marked sent.
    auto record = correctionRecord(kMerchant, {16, 17}, {3});
    writePhoto(1);
    record->setImageUploadStatus(MerchantsUploadSent, 1);
    Overview *overview = open(true);
    // The OK icon is recognised by its size and the error icon by one pixel at (25, 25).
    const QSize ok = UploadImageUnitView::uploadStatusOKImage().size();
    // Rejected without a replacement: the error icon, no thumbnail.
    UploadImageUnitView *front = overview->unitView(0);
    EXPECT_TRUE(front->thumbImageView()->isHidden());
    EXPECT_FALSE(front->uploadStatusImageView()->isHidden());
    EXPECT_EQ(front->uploadStatusImageView()->image().pixel(25, 25), UploadImageUnitView::uploadStatusErrorImage().pixel(25, 25));
    // Rejected, replaced and sent: the OK icon.
    UploadImageUnitView *back = overview->unitView(1);
    EXPECT_FALSE(back->uploadStatusImageView()->isHidden());
    EXPECT_EQ(back->uploadStatusImageView()->image().size(), ok);
    EXPECT_FALSE(back->waterImageView()->isHidden());
    // Passed with a server path: the OK icon; passed without one: the placeholder.
    EXPECT_FALSE(overview->unitView(2)->uploadStatusImageView()->isHidden());
    EXPECT_TRUE(overview->unitView(2)->thumbImageView()->isHidden());
    EXPECT_TRUE(overview->unitView(3)->uploadStatusImageView()->isHidden());
    EXPECT_FALSE(overview->unitView(3)->thumbImageView()->isHidden());
}

// Each test starts with the fake server answering as the business server, a merchant record
// holding a 300×200 photo 0, and the overview open.
class PhotoUploadTest : public PhotoOverviewTest {
protected:
    void SetUp() override
    {
        PhotoOverviewTest::SetUp();
        server.useAsBusinessServer();
        record = newRecord(kMerchant);
        writePhoto(0);
        overview = open();
    }
    // Resets unit 0 to its tap-to-retry state and taps it, which starts the upload of photo 0
    // whatever the previous outcome was.
    void retry()
    {
        overview->resetUnitViewToTapToRetryUpload(overview->unitView(0));
        ASSERT_TRUE(kit::TestSurface::tapGesture(overview->unitView(0)->imageWrapperView()));
        settle();
    }
    FakeServer server;
    MerchantsInfo::Ptr record;
    Overview *overview = nullptr;
};

// The endpoint the fake server answers for photo uploads.
const QString UploadPath = QStringLiteral("/Corvella-Miravo/upload_merchant_file");

TEST_F(PhotoUploadTest, OutcomesOfTheUploadOfOnePhoto)
{
    struct Case {
        const char *name;
        Reply reply;
        int state;
        QString serverPath;
        QString alertMessage;   // empty: none
        bool login;
    };
    // Only a reply whose code reads as zero, as a number or as the text "0", and whose imagePath
    // is a string counts as sent. A null code, the code "E500", a null or numeric imagePath, a
    // non-JSON body and a body without the envelope all end as failed.
    const Case cases[] = {
        {"sent", Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("upload/front.jpg")}}), MerchantsUploadSent,
         QStringLiteral("upload/front.jpg"), {}, false},
        {"refused", Reply::refusal(QStringLiteral("图片太大"), QStringLiteral("2004")), MerchantsUploadFailed, {},
         QStringLiteral("错误编码：2004"), false},
        {"session expired", Reply::sessionExpired(), MerchantsUploadFailed, {}, {}, true},
        {"success naming no stored photo", Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QJsonValue()}}), MerchantsUploadFailed,
         {}, {}, false},
        {"success naming a number", Reply::ok(QJsonObject{{QStringLiteral("imagePath"), 42}}), MerchantsUploadFailed, {}, {},
         false},
        {"code as text 0", test::replyWithCode(QStringLiteral("0"), QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("upload/front.jpg")}}),
         MerchantsUploadSent, QStringLiteral("upload/front.jpg"), {}, false},
        {"code null", test::replyWithCode(QJsonValue::Null, QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("upload/front.jpg")}}),
         MerchantsUploadFailed, {}, {}, false},
        {"code no number", test::replyWithCode(QStringLiteral("E500"), QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("upload/front.jpg")}}),
         MerchantsUploadFailed, {}, {}, false},
        {"not JSON", Reply::raw("<html>busy</html> and more text than a short reply"), MerchantsUploadFailed, {}, {}, false},
        {"no envelope", Reply::json(QJsonObject{{QStringLiteral("status"), 1}, {QStringLiteral("pad"), QStringLiteral("...........")}}),
         MerchantsUploadFailed, {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server path is cleared and saved first. Otherwise "upload/front.jpg" from an earlier
        // sent case would survive into the failing cases' check of the cached record.
        record->setBackImagePath(0, QString());
        record->saveToCache();
        // The shell's and server's records are cleared so that last() and loginPresentedOver see
        // this case only.
        shell->clear();
        server.clearRequests();
        server.on(UploadPath, c.reply);
        retry();
        // The status stays Sending until the reply has been handled; any other value ends the
        // wait.
        ASSERT_TRUE(test::waitUntil([&] { return record->imageUploadStatusForImage(0) != MerchantsUploadSending; }));
        settle();
        EXPECT_EQ(record->imageUploadStatusForImage(0), c.state);
        const auto sent = server.last(UploadPath);
        // Photo 0 travels under the name "legalIdPositive" with the account's mobile. Its decoded
        // size of 300×200 equals the written photo, so no scaling happened before sending.
        EXPECT_EQ(sent.field(QStringLiteral("imageName")), QStringLiteral("legalIdPositive"));
        EXPECT_EQ(sent.field(QStringLiteral("mobile")), phototest::kMobile);
        ASSERT_TRUE(sent.part(QStringLiteral("image")));
        EXPECT_EQ(kit::Image::imageWithData(sent.part(QStringLiteral("image"))->content).size(), QSize(300, 200));
        // What the server answered is kept with the cached record, so a relaunch still knows it.
        EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(record->memberId())->backIdentifyFaceImagePath(), c.serverPath);
        // The refusal alert comes with the reply's handling, which is over by now.
        if (c.alertMessage.isEmpty()) {
            EXPECT_FALSE(kit::TestSurface::visibleAlert());
        } else {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertMessage(), c.alertMessage);
            kit::TestSurface::tapAlertButton(0);
        }
        // A login screen is presented over the overview only for the expired session.
        EXPECT_EQ(shell->loginPresentedOver(overview), c.login);
        // A failed upload offers the retry again.
        EXPECT_EQ(overview->unitView(0)->imageOverlayView() && !overview->unitView(0)->imageOverlayView()->isHidden(),
                  c.state == MerchantsUploadFailed);
    }
}

TEST_F(PhotoUploadTest, LeavingWhileSendingMarksThePhotoFailed)
{
    // The reply is held by the server until releaseHeldReplies, so the upload stays in flight
    // while the overview is left.
    server.on(UploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("late.jpg")}}).heldBack());
    retry();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(UploadPath) == 1; }));
    EXPECT_EQ(record->imageUploadStatusForImage(0), MerchantsUploadSending);
    // At this point the overview tracks exactly one outstanding request.
    EXPECT_EQ(overview->requests().size(), 1);
    // Popping the overview mid-upload marks photo 0 as failed once the stack is back to the root.
    nav->popViewController(false);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers().size() == 1; }));
    settle();
    EXPECT_EQ(record->imageUploadStatusForImage(0), MerchantsUploadFailed);
    // The held reply is released after the overview is gone, and spin(100) gives it time to
    // arrive. The server path staying empty shows the late answer is not stored.
    server.releaseHeldReplies();
    test::spin(100);
    EXPECT_TRUE(record->backIdentifyFaceImagePath().isEmpty());
}

} // namespace
