// The staff certification through the real screens against a loopback server: the road from the
// information page through the photos, the identity data and the card to the submission and back;
// the identity photo screen's slots and its failures; the identity data step; and the
// submission's resume after a failure without sending a sent photo again.
#include "staff/StaffFixture.h"

#include "platform/Image.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/ui/TextField.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/ModifyBankInfoViewController.h"
#include "staff/certification/CertificationInfoViewController.h"
#include "staff/certification/StaffIdentityPhotoViewController.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "support/ReplyCodes.h"
#include "support/TipRecorder.h"
#include "ui/camera/CameraTestScene.h"
#include "ui/camera/SamplePagerLook.h"
#include "ui/camera/TemplateViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace stafftest;

namespace {

// The ID number is appended to this path, so each number is a separate route; SetUp answers only
// ValidId.
const QString IdPath = QStringLiteral("/Corvella-Miravo/user_cardId/");
const QString ModifyPath = QStringLiteral("/Corvella-Miravo/modify_system_user_info");
const QString Mobile = QStringLiteral("13600136000");
// IdNumber ends in X and fails the check character, so the identity step keeps confirm off for it.
// ValidId passes.
const QString IdNumber = QStringLiteral("11010519900307851X");
const QString ValidId = QStringLiteral("110105199003078510");

class CertificationTest : public StaffScreenTest {
protected:
    void SetUp() override
    {
        StaffScreenTest::SetUp();
        // Camera served from the sandbox's scene folder. TearDown resets the devices so no later
        // test inherits it.
        camera = cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene"));
        server.on(IdPath + ValidId, test::Reply::ok());
        server.on(ModifyPath, test::Reply::ok());
        // Each upload's path carries a running count. The first upload of a test gets _1, so the
        // suffixes show the order in which photos went out.
        server.on(UploadPath, [this](const test::RecordedRequest &r) {
            ++uploads;
            return test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"),
                                                QStringLiteral("/upload/%1_%2.png").arg(r.field(QStringLiteral("imageName"))).arg(uploads)}});
        });
        // Only the mobile is preset; the road test enters the name, the number and the card
        // through the screens.
        CertificationPersonInfo::sharedCertificationPersonInfo()->setUserMobile(Mobile);
    }
    void TearDown() override
    {
        kit::CaptureDevice::resetDevices();
        StaffScreenTest::TearDown();
    }

    // Returns the shared record; after a deletion the loops get a new one from here.
    static CertificationPersonInfo::Ptr record() { return CertificationPersonInfo::sharedCertificationPersonInfo(); }

    static void dismissIntroAlert()
    {
        // The wait is bounded, so a screen that shows no intro alert does not fail the test.
        if (waitForAlert(2000))
            kit::TestSurface::tapAlertButton(QStringLiteral("已了解"));
        settle();
    }

    // Shoots the current slot and waits for the photo to land in the strip.
    static void takePhoto(StaffIdentityPhotoViewController *screen)
    {
        // currentPhotoIndex counts from 1 while the picture-state list counts from 0, hence slot -
        // 1. QList::value returns 0 for an index out of range, so a wrong slot times out instead
        // of crashing.
        const int slot = screen->currentPhotoIndex();
        // The foot view's camera button is used, so the screen must be in operation type 0.
        ASSERT_EQ(screen->currentOperationType(), 0);
        ASSERT_TRUE(kit::TestSurface::tap(screen->footView()->cameraButton()));
        ASSERT_TRUE(test::waitUntil([&] { return screen->ishasPictureTackeOrSelected().value(slot - 1) == 2; }));
        settle();
    }

    static void nextSlot(StaffIdentityPhotoViewController *screen)
    {
        // Next is on the foot view in type 0 and on the show view otherwise.
        kit::Button *next = screen->currentOperationType() == 0 ? screen->footView()->rightTwoButton()
                                                                 : screen->showView()->rightTwoButton();
        ASSERT_TRUE(kit::TestSurface::tap(next));
        settle();
    }

    // The three photos on files of the record, as if taken earlier.
    static void writeEarlierPhotos()
    {
        // Writes the three slots' files to the record's local paths, so the screens and the submit
        // page find photos without a shot.
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_TRUE(CertificationPersonInfo::saveImage(photo, record()->localImagePath(slot)));
    }

    static void fillRecordForSubmission()
    {
        // Fills all the text and the card's uploaded path, so a submit page has only the three
        // identity photos and the text record left to send.
        auto r = record();
        r->setUserName(QStringLiteral("李四"));
        r->setUserIdcard(ValidId);
        r->setAccountNumber(IcbcCard);
        r->setBankName(QStringLiteral("中国工商银行"));
        r->setBankID(QStringLiteral("ICBC"));
        r->setAccountBranchBankName(QStringLiteral("中国工商银行北京东城支行"));
        r->setRegist_callBackImagePath(QStringLiteral("/upload/card.png"));
    }

    // Image names in the order the requests reached the server.
    QStringList uploadedNames() const
    {
        QStringList names;
        for (const test::RecordedRequest &r : server.requests(UploadPath))
            names.append(r.field(QStringLiteral("imageName")));
        return names;
    }

    // Shared with the upload handlers, including those a test installs itself, so the path
    // suffixes keep counting.
    int uploads = 0;
    std::shared_ptr<kit::CaptureDevice> camera;
};

TEST_F(CertificationTest, RoadFromTheInformationPageBackToIt)
{
    AccountInfo::sharedAccountInfo()->setAuthStatus(QStringLiteral("4"));
    server.on(RealNamePath, test::Reply::ok(realNameResult({"0", "4", "2", true, QStringLiteral("照片不清晰")})));
    auto *info = new DeviceAuthorizedViewController;
    info->setType(2);
    push(info);
    // The tap waits until the refresh has ended, so the button reflects the real-name reply.
    ASSERT_TRUE(test::waitUntil([info] { return !info->isRefreshing(); }));
    ASSERT_TRUE(kit::TestSurface::tap(info->authorizedORTeleButton()));
    settle();
    // The mobile verification between the intro and the photos belongs to the code page.
    auto *photos = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    takePhoto(photos);
    nextSlot(photos);
    takePhoto(photos);
    nextSlot(photos);
    takePhoto(photos);
    shoot(QStringLiteral("staff_certification_photos"));
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(QFile::exists(record()->localImagePath(slot))) << slot;
    ASSERT_TRUE(photos->showView()->rightTwoButton()->isEnabled());
    ASSERT_TRUE(kit::TestSurface::tap(photos->showView()->rightTwoButton()));
    settle();

    auto *identity = qobject_cast<CertificationInfoViewController *>(top());
    ASSERT_NE(identity, nullptr);
    // The title shows this as step 3 of 4.
    EXPECT_EQ(identity->navigationBarView()->titleLabel()->text(), QStringLiteral("身份证信息3/4"));
    kit::TestSurface::typeText(identity->nameTextField(), QStringLiteral("李四"));
    kit::TestSurface::typeText(identity->idCardTextField(), QStringLiteral("110105199003078510"));
    settle();
    // The field shows the number grouped 6-4-4-4 with spaces, while the record keeps it without
    // them.
    EXPECT_EQ(identity->idCardTextField()->text(), QStringLiteral("110105 1990 0307 8510"));
    ASSERT_TRUE(identity->navigationBarView()->rightButton()->isEnabled());
    shoot(QStringLiteral("staff_certification_identity"));
    ASSERT_TRUE(kit::TestSurface::tap(identity->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([this, identity] { return top() != identity; }));
    // The check sends the member id "1001"; a sign-up sends "0", as the last test shows.
    EXPECT_EQ(server.last(IdPath + ValidId).field(QStringLiteral("systemId")), QStringLiteral("1001"));
    EXPECT_EQ(record()->userName(), QStringLiteral("李四"));
    EXPECT_EQ(record()->userIdcard(), ValidId);

    auto *card = qobject_cast<ModifyBankInfoViewController *>(top());
    ASSERT_NE(card, nullptr);
    // The card page opens as pageID 1, with the account name taken from the identity step.
    EXPECT_EQ(card->pageID(), 1);
    EXPECT_EQ(card->accountLabel()->text(), QStringLiteral("李四"));
    ASSERT_TRUE(kit::TestSurface::tap(card->editAccountNumberButton()));
    settle();
    kit::TestSurface::typeText(card->accountNumberTextField(), IcbcCard);
    settle();
    ASSERT_TRUE(kit::TestSurface::tap(card->confirmInputButton()));
    settle();
    // The region and the branch are chosen by calling the page's handlers directly instead of
    // going through pickers.
    card->regionChosen(QStringLiteral("110101"), QStringLiteral("北京市北京市东城区"));
    card->branchChosen(QStringLiteral("102100099996"), QStringLiteral("中国工商银行北京东城支行"));
    QImage cardImage(800, 500, QImage::Format_RGB32);
    cardImage.fill(Qt::darkBlue);
    card->cardPhotoTaken(cardImage);
    // The card photo is uploaded from the card page itself, as the first upload, which is why its
    // path ends in _1.
    ASSERT_TRUE(test::waitUntil([card] { return !card->callBackImagePath().isEmpty(); }));
    settle();
    shoot(QStringLiteral("staff_certification_bank_card"));
    ASSERT_TRUE(kit::TestSurface::tap(card->nextButton()));
    settle();

    auto *submit = qobject_cast<CertificationSubmitInfoViewController *>(top());
    ASSERT_NE(submit, nullptr);
    // The submit page starts sending on its own: the remaining photos first, then the text record.
    ASSERT_TRUE(test::waitUntil([this] { return server.count(ModifyPath) == 1; }));
    ASSERT_TRUE(test::waitUntil([submit] { return submit->isUploadingSuccessAllInfo(); }));
    settle();
    // The card photo comes first, then the identity photos in slot order with names that differ
    // from the photo form's keys.
    EXPECT_EQ(uploadedNames(), (QStringList{QStringLiteral("myBankpicture"), QStringLiteral("legalIdPositive"),
                                            QStringLiteral("legalIdNegative"), QStringLiteral("userAndIdentify")}));
    for (const test::RecordedRequest &r : server.requests(UploadPath))
        EXPECT_FALSE(r.hasField(QStringLiteral("access_token")));
    const test::RecordedRequest text = server.last(ModifyPath);
    EXPECT_EQ(text.field(QStringLiteral("realName")), QStringLiteral("李四"));
    EXPECT_EQ(text.field(QStringLiteral("cardNo")), ValidId);
    EXPECT_EQ(text.field(QStringLiteral("mobile")), Mobile);
    // The count suffixes tie each field to its upload, e.g. _3 is the third request,
    // legalIdNegative.
    EXPECT_EQ(text.field(QStringLiteral("legalIdPositiveImg")), QStringLiteral("/upload/legalIdPositive_2.png"));
    EXPECT_EQ(text.field(QStringLiteral("legalIdNegativeImg")), QStringLiteral("/upload/legalIdNegative_3.png"));
    EXPECT_EQ(text.field(QStringLiteral("cardwhithManImg")), QStringLiteral("/upload/userAndIdentify_4.png"));
    EXPECT_EQ(text.field(QStringLiteral("bankCardImg")), QStringLiteral("/upload/myBankpicture_1.png"));
    EXPECT_EQ(text.field(QStringLiteral("cardId")), IcbcCard);
    EXPECT_EQ(text.field(QStringLiteral("branchId")), QStringLiteral("102100099996"));
    EXPECT_EQ(text.field(QStringLiteral("access_token")), Token);
    // 100% once all three photos and the text record have gone.
    EXPECT_EQ(submit->progressTipsLab()->text(), QStringLiteral("100%"));
    EXPECT_EQ(submit->showSubmitInfoTipsLab()->text(), QStringLiteral("上传资料成功，请联系您所属的代理商，尽快审核资料"));
    shoot(QStringLiteral("staff_certification_submitted"));
    // The flow's record is gone with its photos.
    EXPECT_EQ(CertificationPersonInfo::existingCertificationPersonInfo(), nullptr);

    // Back leads straight to the information page, past the card and identity steps.
    ASSERT_TRUE(kit::TestSurface::tap(submit->navigationBarView()->leftButton()));
    settle();
    EXPECT_EQ(top(), info);
    EXPECT_TRUE(AppFlags::shared().isNeedCertification());
}

TEST_F(CertificationTest, SubmissionResumesAfterAFailureWithoutResendingASentPhoto)
{
    writeEarlierPhotos();
    fillRecordForSubmission();
    // These account settings differ from the road test's, and so does the success text checked at
    // the end.
    AccountInfo::sharedAccountInfo()->setAuthStatus(QStringLiteral("1"));
    AccountInfo::sharedAccountInfo()->setProxyLevel(2);

    struct Case { const char *name; test::Reply failure; };
    const QList<Case> cases{
        {"refused", test::Reply::refusal(QStringLiteral("图片格式错误"), QStringLiteral("2005"))},
        {"no_image_path", test::Reply::ok(QJsonObject())},
        {"not_json", test::Reply::raw("<html>502</html>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All four statuses go back to 1, the three photos plus the text record in slot 3, so each
        // round starts with nothing sent.
        for (int slot = 0; slot < 4; ++slot)
            record()->setImageUploadStatus(1, slot);
        // Clearing the requests makes uploadedNames see only this round.
        server.clearRequests();
        // The second photo fails once.
        bool failedOnce = false;
        // The handler fails only the first legalIdNegative request; its retry and every other
        // upload succeed.
        server.on(UploadPath, [&, this](const test::RecordedRequest &r) {
            ++uploads;
            if (r.field(QStringLiteral("imageName")) == QStringLiteral("legalIdNegative") && !failedOnce) {
                failedOnce = true;
                return c.failure;
            }
            return test::Reply::ok(QJsonObject{
                {QStringLiteral("imagePath"), QStringLiteral("/upload/%1.png").arg(r.field(QStringLiteral("imageName")))}});
        });
        auto *first = push(new CertificationSubmitInfoViewController);
        ASSERT_TRUE(test::waitUntil([&] { return record()->imageUploadStatusForImage(1) == 4; }));
        settle();
        // The refusal case shows an alert, while the others may not, so the wait is short and the
        // tap conditional.
        if (waitForAlert(500))
            kit::TestSurface::tapAlertButton(0);
        settle();
        // The walk stopped there: nothing after the failed photo was sent.
        EXPECT_EQ(uploadedNames(), (QStringList{QStringLiteral("legalIdPositive"), QStringLiteral("legalIdNegative")}));
        EXPECT_EQ(server.count(ModifyPath), 0);
        // One item of four succeeded, the first photo, so 1/4 shows as 25%.
        EXPECT_EQ(first->progressTipsLab()->text(), QStringLiteral("25%"));
        EXPECT_TRUE(first->showSubmitInfoTipsLab()->text().contains(QStringLiteral("上传失败")));
        if (QLatin1String(c.name) == QLatin1String("refused"))
            shoot(QStringLiteral("staff_submission_failed"));
        ASSERT_TRUE(kit::TestSurface::tap(first->navigationBarView()->leftButton()));
        settle();

        // The next page shows what was sent as soon as it appears, before it sends anything.
        auto *second = new CertificationSubmitInfoViewController;
        // The page is pushed without settling so its progress can be read before it sends
        // anything; the 25% comes from the statuses in the record.
        nav->pushViewController(second, false);
        EXPECT_EQ(second->progressTipsLab()->text(), QStringLiteral("25%"));
        settle();
        ASSERT_TRUE(test::waitUntil([this] { return server.count(ModifyPath) == 1; }));
        ASSERT_TRUE(test::waitUntil([second] { return second->isUploadingSuccessAllInfo(); }));
        // legalIdPositive is not sent again, and legalIdNegative appears twice: the failed request
        // and its retry.
        EXPECT_EQ(uploadedNames(), (QStringList{QStringLiteral("legalIdPositive"), QStringLiteral("legalIdNegative"),
                                                QStringLiteral("legalIdNegative"), QStringLiteral("userAndIdentify")}));
        // The text record uses the path stored from the first page's upload.
        EXPECT_EQ(server.last(ModifyPath).field(QStringLiteral("legalIdPositiveImg")), QStringLiteral("/upload/legalIdPositive.png"));
        EXPECT_EQ(second->showSubmitInfoTipsLab()->text(),
                  QStringLiteral("请尽快联系您的上级代理对您的账号进行审核，否则日后无法收到活动的奖励。"));
        nav->popToRootViewController(false);
        settle();
        // The next round starts a new certification.
        CertificationPersonInfo::sharedCertificationPersonInfo()->setUserMobile(Mobile);
        writeEarlierPhotos();
        fillRecordForSubmission();
    }
}

TEST_F(CertificationTest, FailedTextRecordIsShownAndOnlyItIsSentAgain)
{
    writeEarlierPhotos();
    fillRecordForSubmission();
    // A body that is not JSON ends in the network tip.
    server.on(ModifyPath, test::Reply::raw("short"));
    test::TipRecorder tips;
    auto *first = push(new CertificationSubmitInfoViewController);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(ModifyPath) == 1; }));
    ASSERT_TRUE(tips.waitFor(NetworkTip));
    settle();
    // Slot 3 holds the text record's status, so 4 marks it failed; three photos of four items sent
    // gives 75%.
    EXPECT_EQ(record()->imageUploadStatusForImage(3), 4);
    EXPECT_EQ(first->progressTipsLab()->text(), QStringLiteral("75%"));
    nav->popToRootViewController(false);
    settle();

    server.on(ModifyPath, test::Reply::ok());
    auto *second = push(new CertificationSubmitInfoViewController);
    ASSERT_TRUE(test::waitUntil([second] { return second->isUploadingSuccessAllInfo(); }));
    // The second page sends no photo again: 3 uploads in total, and the text record twice.
    EXPECT_EQ(server.count(UploadPath), 3);
    EXPECT_EQ(server.count(ModifyPath), 2);
}

// The text record refused, failed or met by an expired session: the page says the submission
// failed, tells the user what happened (the server's message, the network tip or the login) and
// keeps the record with its photos; it never reports success.
TEST_F(CertificationTest, RefusedOrFailedTextRecordKeepsTheRecordAndSaysWhy)
{
    struct Case {
        const char *what;
        test::Reply reply;
        enum { Alert, NetworkTip, Login } outcome;
    };
    const Case cases[] = {
        {"refused", test::Reply::refusal(QStringLiteral("验证码已过期"), QStringLiteral("1004")), Case::Alert},
        {"server error", test::Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), Case::NetworkTip},
        {"connection closed", test::Reply::closeUnanswered(), Case::NetworkTip},
        {"session expired", test::Reply::sessionExpired(), Case::Login},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeEarlierPhotos();
        fillRecordForSubmission();
        server.on(ModifyPath, c.reply);
        shell->clear();
        test::TipRecorder tips;
        const int before = server.count(ModifyPath);
        auto *page = push(new CertificationSubmitInfoViewController);
        ASSERT_TRUE(test::waitUntil([&] { return server.count(ModifyPath) == before + 1; }));
        // Status 4 on slot 3 marks the failed text record.
        ASSERT_TRUE(test::waitUntil([&] { return record()->imageUploadStatusForImage(3) == 4; }));
        switch (c.outcome) {
        case Case::Alert:
            ASSERT_TRUE(waitForAlert());
            // The refusal alert uses the server's message as its title and the code as its body.
            EXPECT_EQ(alertTitle(), QStringLiteral("验证码已过期"));
            EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：1004"));
            kit::TestSurface::tapAlertButton(0);
            break;
        case Case::NetworkTip:
            ASSERT_TRUE(tips.waitFor(NetworkTip));
            break;
        case Case::Login:
            ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
            break;
        }
        settle();
        // Each outcome must come alone: no network tip beside an alert or the login, and no alert
        // beside a tip or the login.
        if (c.outcome != Case::NetworkTip) {
            EXPECT_FALSE(tips.texts().contains(NetworkTip));
        }
        if (c.outcome != Case::Alert) {
            EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
        }
        EXPECT_EQ(page->showSubmitInfoTipsLab()->text(), QStringLiteral("资料提交失败，请稍后重试"));
        EXPECT_EQ(page->progressTipsLab()->text(), QStringLiteral("75%"));
        EXPECT_FALSE(page->isUploadingSuccessAllInfo());
        ASSERT_NE(CertificationPersonInfo::existingCertificationPersonInfo(), nullptr) << "the record stays";
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_TRUE(QFile::exists(record()->localImagePath(slot))) << "photo " << slot;
        nav->popToRootViewController(false);
        settle();
    }
}

// A photo upload whose session expired stops the walk there and brings the login, without the
// network tip on top; nothing after it is sent.
TEST_F(CertificationTest, AnUploadMeetingAnExpiredSessionStopsTheWalkAndBringsTheLogin)
{
    writeEarlierPhotos();
    fillRecordForSubmission();
    server.on(UploadPath, [this](const test::RecordedRequest &r) {
        ++uploads;
        if (r.field(QStringLiteral("imageName")) == QStringLiteral("legalIdNegative"))
            return test::Reply::sessionExpired();
        return test::Reply::ok(QJsonObject{
            {QStringLiteral("imagePath"), QStringLiteral("/upload/%1.png").arg(r.field(QStringLiteral("imageName")))}});
    });
    test::TipRecorder tips;
    auto *page = push(new CertificationSubmitInfoViewController);
    ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
    // Slot 1 is legalIdNegative, the upload that met the expired session.
    ASSERT_TRUE(test::waitUntil([] { return record()->imageUploadStatusForImage(1) == 4; }));
    settle();
    EXPECT_EQ(uploadedNames(), (QStringList{QStringLiteral("legalIdPositive"), QStringLiteral("legalIdNegative")}));
    EXPECT_EQ(server.count(ModifyPath), 0);
    EXPECT_EQ(record()->imageUploadStatusForImage(0), 3);
    // Slot 2 was never sent, so it cannot be at status 3.
    EXPECT_NE(record()->imageUploadStatusForImage(2), 3);
    EXPECT_TRUE(page->showSubmitInfoTipsLab()->text().contains(QStringLiteral("上传失败")));
    EXPECT_EQ(page->progressTipsLab()->text(), QStringLiteral("25%"));
    EXPECT_FALSE(tips.texts().contains(NetworkTip));
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_FALSE(page->isUploadingSuccessAllInfo());
}

TEST_F(CertificationTest, RetakenPhotoIsSentInsteadOfTheEarlierOne)
{
    writeEarlierPhotos();
    // All three slots are marked uploaded and slot 0 gets an old server path, so the screen opens
    // in review mode.
    for (int slot = 0; slot < 3; ++slot) {
        record()->setImageUploadStatus(3, slot);
    }
    record()->setCallbackIdentifyFaceImagePath(QStringLiteral("/upload/old-front.png"));
    auto *photos = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    // Slot 1 opens in review: the camera comes back for a new photo.
    EXPECT_EQ(photos->currentOperationType(), 1);
    EXPECT_EQ(photos->showView()->rightTwoButton()->titleForState(kit::ControlState::Normal), QStringLiteral("下一张"));
    // In review the show view's camera button resets the slot: its file is deleted and its picture
    // state goes back to 1.
    ASSERT_TRUE(kit::TestSurface::tap(photos->showView()->cameraButton()));   // 重置
    settle();
    EXPECT_EQ(photos->ishasPictureTackeOrSelected().value(0), 1);
    EXPECT_FALSE(QFile::exists(record()->localImagePath(0)));
    takePhoto(photos);
    // The new photo sets slot 0's upload status back to 1, so the next submission sends it again;
    // slot 1 keeps 3.
    EXPECT_EQ(record()->imageUploadStatusForImage(0), 1);
    EXPECT_EQ(record()->imageUploadStatusForImage(1), 3);
}

TEST_F(CertificationTest, PhotoScreenFailuresNeverCountAsTaken)
{
    // A folder where the first slot's file should be: the photo cannot be written.
    ASSERT_TRUE(QDir().mkpath(record()->localImagePath(0)));
    auto *photos = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    test::TipRecorder tips;
    ASSERT_TRUE(kit::TestSurface::tap(photos->footView()->cameraButton()));
    ASSERT_TRUE(tips.waitFor(QStringLiteral("照片保存失败，请重新拍摄")));
    settle();
    EXPECT_EQ(photos->ishasPictureTackeOrSelected().value(0), 1);
    // After the failed save no photo counts as taken and the spinner is off.
    EXPECT_FALSE(photos->shotIndicator());

    // A camera that sees nothing: the spinner ends with a tip.
    const QString empty = test::sandboxHome() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    // A virtual camera over an empty folder has nothing to capture.
    kit::CaptureDevice::setDevices({kit::CaptureDevice::virtualCamera(kit::CaptureDevicePosition::Back, empty)});
    // The screen is popped and a new one pushed, so the new screen uses the changed device list.
    nav->popViewController(false);
    settle();
    auto *blind = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    ASSERT_TRUE(kit::TestSurface::tap(blind->footView()->cameraButton()));
    ASSERT_TRUE(tips.waitFor(QStringLiteral("拍照失败，请重试")));
    EXPECT_TRUE(test::waitUntil([blind] { return !blind->shotIndicator(); }));
}

// The sample "样例" opens on the current slot's page drawn as that page is drawn when swiped to.
TEST_F(CertificationTest, TheSampleOpensDrawnAsItsPageIsWhenSwipedTo)
{
    auto *photos = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    nextSlot(photos);
    // From slot 1, one tap on next gives slot 2.
    ASSERT_EQ(photos->currentPhotoIndex(), 2);
    ASSERT_TRUE(kit::TestSurface::tap(photos->templateBackBtn()));
    settle();
    auto *pager = qobject_cast<TemplateViewController *>(kit::TestSurface::presentedViewController());
    ASSERT_TRUE(pager);
    // The sample pager opens at the index the screen reported.
    ASSERT_EQ(pager->currentSelectedIndex(), 2u);
    EXPECT_TRUE(samplepager::drawnAlikeAfterSwipingAwayAndBack(window.get(), pager));
}

TEST_F(CertificationTest, ConfirmWaitsForEveryPhotoAndEarlierPhotosAreFound)
{
    auto *photos = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    nextSlot(photos);
    nextSlot(photos);
    EXPECT_EQ(photos->footView()->rightTwoButton()->titleForState(kit::ControlState::Normal), QStringLiteral("确定"));
    // On the last slot the foot button reads "确定" but stays off while the slot has no photo.
    EXPECT_FALSE(photos->footView()->rightTwoButton()->isEnabled());
    takePhoto(photos);
    // One photo of three is not enough to enable "确定".
    EXPECT_FALSE(photos->showView()->rightTwoButton()->isEnabled());
    nav->popViewController(false);
    settle();

    writeEarlierPhotos();
    auto *again = push(new CertifyUploadPictureViewController);
    dismissIntroAlert();
    // Files found on disk set each slot to 4 in this list, unlike the 2 a shot taken here gives,
    // and the screen opens in review mode.
    EXPECT_EQ(again->ishasPictureTackeOrSelected(), (QList<int>{4, 4, 4}));
    EXPECT_EQ(again->currentOperationType(), 1);
    nextSlot(again);
    nextSlot(again);
    // Walking to the last slot with all photos found enables "确定".
    EXPECT_TRUE(again->showView()->rightTwoButton()->isEnabled());
}

TEST_F(CertificationTest, IdentityStepChecksTheNumberOnTheServer)
{
    record()->setUserName(QStringLiteral("李四"));
    record()->setUserIdcard(IdNumber);
    auto *identity = push(new CertificationInfoViewController(1));
    // A saved "X" shows as "*", and with a valid name the step may go on at once.
    EXPECT_EQ(identity->idCardTextField()->text(), QStringLiteral("110105 1990 0307 851*"));
    EXPECT_EQ(identity->navigationBarView()->rightButton()->isEnabled(), false);   // a wrong check character

    struct Case { const char *name; test::Reply reply; QString alert; bool network; };
    const QList<Case> cases{
        {"refused", test::Reply::refusal(QStringLiteral("该身份证号已被其他账号使用"), QStringLiteral("3002")),
         QStringLiteral("该身份证号已被其他账号使用"), false},
        {"timeout_like_failure", test::Reply::raw("oops"), QString(), true},
    };
    // The field is cleared and the number typed anew with the valid check character.
    ASSERT_TRUE(kit::TestSurface::deleteAll(identity->idCardTextField()));
    kit::TestSurface::typeText(identity->idCardTextField(), QStringLiteral("110105199003078510"));
    settle();
    ASSERT_TRUE(identity->navigationBarView()->rightButton()->isEnabled());
    // Neither failure moves the page. Here the refusal's alert body is the server's message
    // itself, not "错误编码：" with a code.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(IdPath + ValidId, c.reply);
        test::TipRecorder tips;
        ASSERT_TRUE(kit::TestSurface::tap(identity->navigationBarView()->rightButton()));
        if (c.network) {
            ASSERT_TRUE(tips.waitFor(NetworkTip));
        } else {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertMessage(), c.alert);
            kit::TestSurface::tapAlertButton(0);
        }
        settle();
        EXPECT_EQ(top(), identity);
    }
    // The record holds the typed number even though both checks failed.
    EXPECT_EQ(record()->userIdcard(), ValidId);

    // Pressing confirm again while the check runs sends nothing more.
    server.on(IdPath + ValidId, test::Reply::ok().heldBack());
    const int before = server.count(IdPath + ValidId);
    ASSERT_TRUE(kit::TestSurface::tap(identity->navigationBarView()->rightButton()));
    ASSERT_TRUE(kit::TestSurface::tap(identity->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(IdPath + ValidId) == before + 1; }));
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([this, identity] { return top() != identity; }));
    // Only one request went out for the two taps.
    EXPECT_EQ(server.count(IdPath + ValidId), before + 1);
}

// Only a code that reads as 0 lets the identity step go on to the card; any other code is no answer
// at all: the network tip, no alert with the reply's garbage, and the step stays where it is.
TEST_F(CertificationTest, IdentityCheckGoesOnOnlyOnAReadableZero)
{
    record()->setUserName(QStringLiteral("李四"));
    record()->setUserIdcard(ValidId);
    // A new identity page is pushed each round, so a failed round leaves no state behind.
    for (const test::ReplyCodeCase &c : test::replyCodeCases()) {
        SCOPED_TRACE(c.name);
        auto *identity = push(new CertificationInfoViewController(1));
        ASSERT_TRUE(identity->navigationBarView()->rightButton()->isEnabled());
        server.on(IdPath + ValidId, test::replyWithCode(c.code));
        const int before = server.count(IdPath + ValidId);
        test::TipRecorder tips;
        ASSERT_TRUE(kit::TestSurface::tap(identity->navigationBarView()->rightButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(IdPath + ValidId) == before + 1; }));
        if (c.accepted) {
            ASSERT_TRUE(test::waitUntil([this, identity] { return top() != identity; }));
            EXPECT_NE(qobject_cast<ModifyBankInfoViewController *>(top()), nullptr);
        } else {
            ASSERT_TRUE(tips.waitFor(NetworkTip));
            settle();
            EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
            EXPECT_EQ(top(), identity);
        }
        nav->popToRootViewController(false);
        settle();
    }
}

// A sign-up has no member yet: even from the login screen shown after an expired session, which
// keeps the expired member's session object, the check sends systemId "0".
TEST_F(CertificationTest, SignUpCheckSendsNoMemberIdWhateverSessionIsInPlace)
{
    // With no login, pageID 2 sends "0", while pageID 1 still sends "1001" from the session object
    // that is kept.
    AppFlags::shared().setIsLogin(false);
    struct Case { int pageID; QString systemId; };
    for (const Case &c : {Case{2, QStringLiteral("0")}, Case{1, QStringLiteral("1001")}}) {
        SCOPED_TRACE(c.pageID);
        const int before = server.count(IdPath + ValidId);
        auto *identity = push(new CertificationInfoViewController(c.pageID));
        kit::TestSurface::typeText(identity->nameTextField(), QStringLiteral("李四"));
        ASSERT_TRUE(kit::TestSurface::deleteAll(identity->idCardTextField()));
        kit::TestSurface::typeText(identity->idCardTextField(), ValidId);
        settle();
        ASSERT_TRUE(kit::TestSurface::tap(identity->navigationBarView()->rightButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(IdPath + ValidId) == before + 1; }));
        EXPECT_EQ(server.last(IdPath + ValidId).field(QStringLiteral("systemId")), c.systemId);
        ASSERT_TRUE(test::waitUntil([this, identity] { return top() != identity; }));
        nav->popToRootViewController(false);
        settle();
    }
}

TEST(IdentityNumber, NormalisedAsTheRecordKeepsIt)
{
    // Spaces are dropped, and a lowercase x or the "*" the field shows becomes an uppercase X.
    EXPECT_EQ(CertificationInfoViewController::normalisedIdNumber(QStringLiteral("110105 1990 0307 851x")), QStringLiteral("11010519900307851X"));
    EXPECT_EQ(CertificationInfoViewController::normalisedIdNumber(QStringLiteral("110105 1990 0307 851*")), QStringLiteral("11010519900307851X"));
}

} // namespace
