// The one-page certification photo form: each photo uploaded as soon as it is picked with this
// form's own keys, "确定" only once all three are on the server, the submission with the record's
// data, and an upload left running when the page goes.
#include "staff/StaffFixture.h"

#include "onboarding/submit/CertificationValidationMessageViewController.h"
#include "staff/certification/CertificationUploadPersonImageViewController.h"
#include "staff/records/CertificationPersonInfo.h"

using namespace stafftest;

namespace {

const QString ModifyPath = QStringLiteral("/Corvella-Miravo/modify_system_user_info");

class CertificationPhotoFormTest : public StaffScreenTest {
protected:
    void SetUp() override
    {
        StaffScreenTest::SetUp();
        server.on(ModifyPath, test::Reply::ok());
        server.on(UploadPath, [](const test::RecordedRequest &r) {
            return test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/%1.png").arg(r.field(QStringLiteral("imageName")))}});
        });
        auto r = CertificationPersonInfo::sharedCertificationPersonInfo();
        r->setUserMobile(QStringLiteral("13600136000"));
        r->setUserName(QStringLiteral("李四"));
        r->setUserIdcard(QStringLiteral("110105199003078510"));
        r->setVerifyCode(QStringLiteral("123456"));
    }

    void pick(CertificationUploadPersonImageViewController *page, int slot)
    {
        const int before = server.count(UploadPath);
        page->tapToSelectPicture(slot);
        settle();
        kit::TestSurface::tapActionSheetButton(QStringLiteral("取消"));
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(20 * slot, 120, 200));
        page->pictureTaken(photo);
        ASSERT_TRUE(test::waitUntil([this, before] { return server.count(UploadPath) == before + 1; }));
    }
};

TEST_F(CertificationPhotoFormTest, PhotosUploadAtOnceAndTheFormSubmitsWithItsOwnKeys)
{
    auto *page = push(new CertificationUploadPersonImageViewController);
    EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
    pick(page, 0);
    pick(page, 1);
    EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
    pick(page, 2);
    const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
    ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(2) == 3; }));
    settle();
    EXPECT_TRUE(page->navigationBarView()->rightButton()->isEnabled());
    EXPECT_EQ(server.requests(UploadPath).at(0).field(QStringLiteral("imageName")), QStringLiteral("identifyFaceImage"));
    EXPECT_EQ(server.requests(UploadPath).at(2).field(QStringLiteral("imageName")), QStringLiteral("userAndIdentifyImage"));
    EXPECT_EQ(server.last(UploadPath).field(QStringLiteral("access_token")), Token);
    shoot(QStringLiteral("staff_certification_photo_form"));

    ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([this] { return server.count(ModifyPath) == 1; }));
    const test::RecordedRequest text = server.last(ModifyPath);
    EXPECT_EQ(text.field(QStringLiteral("verifyCode")), QStringLiteral("123456"));
    EXPECT_EQ(text.field(QStringLiteral("bankCardwhithManImg")), QStringLiteral("/upload/userAndIdentifyImage.png"));
    EXPECT_EQ(text.field(QStringLiteral("legalIdPositive")), QStringLiteral("/upload/identifyFaceImage.png"));
    EXPECT_EQ(text.field(QStringLiteral("legalIdNegative")), QStringLiteral("/upload/identifyReverseImage.png"));
    EXPECT_EQ(text.field(QStringLiteral("access_token")), Token);
    ASSERT_TRUE(test::waitUntil([] { return !CertificationPersonInfo::existingCertificationPersonInfo(); }));
    EXPECT_EQ(top(), page);
}

TEST_F(CertificationPhotoFormTest, RefusedOrUnfinishedUploadsOfferARetry)
{
    server.on(UploadPath, test::Reply::refusal(QStringLiteral("图片过大"), QStringLiteral("2004")));
    auto *page = push(new CertificationUploadPersonImageViewController);
    pick(page, 0);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：2004"));
    kit::TestSurface::tapAlertButton(0);
    settle();
    const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
    EXPECT_EQ(record->imageUploadStatusForImage(0), 4);
    EXPECT_NE(page->tile(0)->overlayView(), nullptr);

    // A retry tap sends the same photo again.
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/front.png")}}));
    page->tile(0)->tap();
    ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(0) == 3; }));
    EXPECT_EQ(record->callbackIdentifyFaceImagePath(), QStringLiteral("/upload/front.png"));

    // Leaving while an upload runs: the slot counts as failed when the page opens again.
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/x.png")}}).heldBack());
    pick(page, 1);
    EXPECT_EQ(record->imageUploadStatusForImage(1), 2);
    QPointer<CertificationUploadPersonImageViewController> gone(page);
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { settle(); return gone.isNull(); }));
    EXPECT_EQ(record->imageUploadStatusForImage(1), 4);
    server.releaseHeldReplies();
}

TEST_F(CertificationPhotoFormTest, OlderCodePageOpensTheFormWithTheTypedCode)
{
    server.on(QStringLiteral("/Corvella-Miravo/send_verify_code"), test::Reply::ok());
    auto *codePage = new CertificationValidationMessageViewController;
    codePage->setPhoneStr(QStringLiteral("13600136000"));
    codePage->setIsCreateMerchants(false);
    push(codePage);
    kit::TestSurface::typeText(codePage->messageTextField(), QStringLiteral("123456"));
    settle();
    ASSERT_TRUE(kit::TestSurface::tap(codePage->navigationBarView()->rightButton()));
    settle();
    ASSERT_FALSE(shell->calls().isEmpty());
    EXPECT_EQ(shell->calls().last().kind, test::RecordingShell::Kind::CertificationPhotoForm);
    EXPECT_EQ(shell->calls().last().title, QStringLiteral("123456"));
    EXPECT_EQ(shell->calls().last().screen, codePage);
}

} // namespace
