// The photo step of a correction: audit marks per slot, the download of the photo submitted
// earlier (with its Referer, its address percent-encoded), the record's source values and the
// completeness report on leaving.
#include "PhotoFixture.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "platform/ImageDownloader.h"
#include "ui/camera/CameraLayout.h"
#include "support/FakeServer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using phototest::kIndividual;
using phototest::kMerchant;
using test::FakeServer;
using test::Reply;

namespace {

using Step = CreateMerchantsUploadPhotoViewController;

// Fixture for the correction flow of the photo step. Each test opens the step as a correction and
// collects every completeness report the step sends when it is left.
class PhotoCorrectionTest : public phototest::PhotoScreenTest {
protected:
    void SetUp() override
    {
        PhotoScreenTest::SetUp();
        // Downloaded images are cached, so clearing them keeps one test's download from satisfying
        // another's.
        kit::ImageDownloader::sharedDownloader().clearCaches();
    }
    Step *open(int slot)
    {
        auto *step = new Step;
        // The index selects which slot the step shows first; the tests pass 1-based slot numbers,
        // the same numbering the head and show views use.
        step->setCurrentSelectedIndex(unsigned(slot));
        step->setIsModifyMerChants(true);
        // Each report is appended, so a single leave must produce exactly one entry; tests compare
        // the whole list against a one-element list.
        step->setModifyPictureDidFinished([this](bool complete) { reports.append(complete); });
        return push(step);
    }
    // The mark shown on the strip item and on the page: 1 passed, 0 rejected, 2 none.
    static int markOf(Step *step, int slot)
    {
        kit::ImageView *strip = step->headView()->itemTipsImageView(slot);
        kit::ImageView *page = step->showView()->pageTipsImageView(slot);
        // The strip and the page must agree on whether a mark shows, so a mismatch fails here
        // before the mark is read.
        EXPECT_EQ(strip->isHidden(), page->isHidden()) << slot;
        if (strip->isHidden())
            return 2;
        return CameraLayout::imageName(strip) == QLatin1String("upload_OK") ? 1 : 0;
    }
    QList<bool> reports;
};

TEST_F(PhotoCorrectionTest, MarksAndNeedsOfEachSlot)
{
    struct Expect { int slot; int mark; bool needs; bool download; };
    // rejected and noServerPath are record-level indices handed to correctionRecord, and addPic
    // sets the record's flag; expect lists slots by their 1-based view number.
    struct Case { const char *name; int type; QList<int> rejected; QList<int> noServerPath; bool addPic; QList<Expect> expect; };
    const Case cases[] = {
        {"rejected ID front", kIndividual, {16}, {}, false, {{1, 0, true, true}, {2, 1, false, false}}},
        {"passed licence after a change to merchant", kMerchant, {}, {}, true,
         {{5, 2, true, false}, {10, 2, true, false}, {1, 1, false, false}}},
        {"rejected organisation code without a server path", kMerchant, {31}, {5}, false, {{6, 2, true, false}}},
        {"rejected lease with a server path", kMerchant, {21}, {}, false, {{9, 0, true, true}}},
        {"passed partners without a server path, merchant", kMerchant, {}, {13}, false, {{14, 2, true, false}, {15, 1, false, false}}},
        {"passed partners without a server path, individual", kIndividual, {}, {13}, false, {{5, 2, true, false}}},
        {"rejected supplementary without a server path", kIndividual, {36}, {14}, false, {{6, 2, true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new record, so one case's rejections and paths cannot leak into the
        // next.
        auto record = correctionRecord(c.type, c.rejected, c.noServerPath);
        record->setIsAddPic(c.addPic);
        Step *step = open(1);
        for (const Expect &e : c.expect) {
            EXPECT_EQ(markOf(step, e.slot), e.mark) << e.slot;
            // The needs list is 0-based while the views count slots from 1, hence the minus one.
            // For example, the slot 1 expectation of the first case reads entry 0, which must be
            // PhotoSlotNeedsPhoto.
            EXPECT_EQ(step->ishasPictureTackeOrSelected().value(e.slot - 1), e.needs ? PhotoSlotNeedsPhoto : PhotoSlotStands) << e.slot;
            EXPECT_EQ(!step->showView()->pageDownloadButton(e.slot)->isHidden(), e.download) << e.slot;
        }
        // There is one stored server address per slot of the record's type, whether or not that
        // slot has a path.
        EXPECT_EQ(step->backImageUrlStrArr().size(), PhotoSlots::slotCount(c.type));
        // Popping without animation back to the root lets the next case open a new step on a clean
        // stack.
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(PhotoCorrectionTest, CompletenessReportOnLeaving)
{
    struct Case { const char *name; int type; QList<int> rejected; QList<int> files; bool complete; };
    const Case cases[] = {
        {"rejected ID front, no new photo", kIndividual, {16}, {}, false},
        {"rejected ID front, new photo", kIndividual, {16}, {0}, true},
        {"rejected optional photos", kIndividual, {23, 36}, {}, true},
        {"lease rejected and missing, licence standing", kMerchant, {21}, {}, true},
        {"licence and lease rejected and missing", kMerchant, {20, 21}, {}, false},
        {"licence and lease rejected, lease replaced", kMerchant, {20, 21}, {8}, true},
        {"rejected checkout counter", kMerchant, {30}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = correctionRecord(c.type, c.rejected);
        // Deleting the photo folder and creating it again means the only slot files are those the
        // case writes next, so completeness depends on the listed files alone.
        QDir(record->merchantsImageFileFolder()).removeRecursively();
        record->creatImageFolderIfNecessary();
        for (int index : c.files)
            writePhoto(index);
        // Reports from earlier cases are dropped so the comparison below sees only this leave.
        reports.clear();
        Step *step = open(1);
        // "返回" of the foot bar, or of the photo page when a photo shows.
        kit::Button *back = step->footView()->isHidden() ? step->showView()->leftOneButton() : step->footView()->leftOneButton();
        ASSERT_TRUE(kit::TestSurface::tap(back));
        settle();
        EXPECT_EQ(reports, QList<bool>{c.complete});
        // Leaving the step, whatever the report says, pops it, leaving only the root.
        EXPECT_EQ(nav->viewControllers().size(), 1);
    }
}

TEST_F(PhotoCorrectionTest, ArmingAnEmptySlotTakesNothing)
{
    auto record = correctionRecord(kIndividual, {17});
    // Slot 2 is the view number; its needs entry is index 1.
    Step *step = open(2);
    // The shutter armed on the rejected slot, then left without a shot.
    ASSERT_TRUE(kit::TestSurface::tap(step->footView()->cameraButton()));
    settle();
    // Arming the shutter changes the slot's state to PhotoSlotArmed, yet no file exists, and the
    // report below must still say incomplete.
    ASSERT_EQ(step->ishasPictureTackeOrSelected().value(1), PhotoSlotArmed);
    ASSERT_TRUE(tapBack(step));
    settle();
    EXPECT_EQ(reports, QList<bool>{false});
}

class PhotoDownloadTest : public PhotoCorrectionTest {
protected:
    void SetUp() override
    {
        PhotoCorrectionTest::SetUp();
        // Pointing the maker's site at the fake server makes the step's downloads come here; the
        // trailing slash is part of the base address.
        kit::Config::setOverride(QStringLiteral("web/makerSite"), server.baseUrl() + QStringLiteral("/"));
        QImage submitted = phototest::solidPhoto(QColor(200, 120, 40), QSize(480, 300));
        QByteArray jpeg = kit::Image::jpegRepresentation(submitted, 0.9);
        // The maker's site hands photos only to its own pages.
        server.on(QStringLiteral("/img/upload/13912345678/photo 0.jpg"), [this, jpeg](const test::RecordedRequest &r) {
            if (r.header(QStringLiteral("Referer")) != server.baseUrl())
                return Reply::raw("forbidden", QStringLiteral("text/plain"), 403);
            return Reply::raw(jpeg, QStringLiteral("image/jpeg"));
        });
    }
    FakeServer server;
};

TEST_F(PhotoDownloadTest, SubmittedPhotoBecomesTheSlotFile)
{
    auto record = correctionRecord(kIndividual, {16});
    // Source "0" marks the submitted photo as the slot's current content; after the download it
    // must become "1".
    record->setLegalIdPositiveSource(QStringLiteral("0"));
    record->setImageUploadStatus(MerchantsUploadSent, 0);
    Step *step = open(1);
    EXPECT_EQ(step->isTake().value(0), QStringLiteral("0"));
    kit::Button *download = step->showView()->pageDownloadButton(1);
    ASSERT_FALSE(download->isHidden());
    test::saveScreenshot(window.get(), QStringLiteral("photo_step_correction"));
    ASSERT_TRUE(kit::TestSurface::tap(download));
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(record->identifyFaceImagePath()); }));
    settle();

    const auto sent = server.last(QStringLiteral("/img/upload/13912345678/photo 0.jpg"));
    EXPECT_EQ(sent.header(QStringLiteral("Referer")), server.baseUrl());
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    // The stored file keeps the 480×300 size of the served JPEG.
    EXPECT_EQ(kit::Image::readImage(record->identifyFaceImagePath()).size(), QSize(480, 300));
    EXPECT_TRUE(step->progressView()->isHidden());
    EXPECT_TRUE(download->isEnabled());
    // Once a downloaded photo fills the slot, no mark shows (2) and the slot needs nothing more.
    EXPECT_EQ(markOf(step, 1), 2);
    EXPECT_EQ(step->ishasPictureTackeOrSelected().value(0), PhotoSlotStands);
    EXPECT_EQ(step->isTake().value(0), QStringLiteral("1"));
    // The upload status goes back to not sent, so the downloaded photo is treated as a new file to
    // upload.
    EXPECT_EQ(record->imageUploadStatusForImage(0), MerchantsUploadNotSent);

    ASSERT_TRUE(tapBack(step));
    settle();
    EXPECT_EQ(reports, QList<bool>{true});
    // The source value reaches the record only when the step is left.
    EXPECT_EQ(record->legalIdPositiveSource(), QStringLiteral("1"));
}

TEST_F(PhotoDownloadTest, FailedDownloadLeavesTheSlotAndSaysSo)
{
    struct Case { const char *name; QString serverPath; };
    const Case cases[] = {
        {"not on the site", QStringLiteral("upload/missing.jpg")},
        {"path that climbs out", QStringLiteral("../etc/passwd")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = correctionRecord(kIndividual, {16});
        record->setBackIdentifyFaceImagePath(c.serverPath);
        Step *step = open(1);
        ASSERT_TRUE(kit::TestSurface::tap(step->showView()->pageDownloadButton(1)));
        ASSERT_TRUE(waitForAlert());
        // The alert has no title; its message alone reports that the download failed.
        EXPECT_EQ(alertTitle(), QString());
        EXPECT_EQ(alertMessage(), QStringLiteral("下载失败"));
        ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("取消")));
        settle();
        EXPECT_FALSE(QFileInfo::exists(record->identifyFaceImagePath()));
        // A failed download leaves the slot unchanged: still needing a photo and still marked
        // rejected.
        EXPECT_EQ(step->ishasPictureTackeOrSelected().value(0), PhotoSlotNeedsPhoto);
        EXPECT_EQ(markOf(step, 1), 0);
        EXPECT_TRUE(step->progressView()->isHidden());
        nav->popToRootViewController(false);
        settle();
    }
    // The server's request list covers every case, so this checks that neither the traversal path
    // nor any other request ever carried it.
    for (const auto &r : server.requests())
        EXPECT_FALSE(r.path.contains(QStringLiteral("passwd"))) << r.path.toStdString();
}

} // namespace
