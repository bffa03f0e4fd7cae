// The one-page certification photo form: each photo uploaded as soon as it is picked with this
// form's own keys, "确定" only once all three are on the server, the submission with the record's
// data, and an upload left running when the page goes.
#include "staff/StaffFixture.h"

#include "onboarding/submit/CertificationValidationMessageViewController.h"
#include "staff/certification/CertificationUploadPersonImageViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "support/ReplyCodes.h"
#include "support/TipRecorder.h"

using namespace stafftest;

namespace {

// Path of the submission request. SetUp answers it with a plain success, so a test that only
// exercises the photos still gets a reply if the form submits.
const QString ModifyPath = QStringLiteral("/Corvella-Miravo/modify_system_user_info");

// Every test here starts from a shared record that already holds the mobile, name, ID number and
// verify code. That leaves only the three photos to fill before the form can submit.
class CertificationPhotoFormTest : public StaffScreenTest {
protected:
    void SetUp() override
    {
        StaffScreenTest::SetUp();
        server.on(ModifyPath, test::Reply::ok());
        // The reply builds its path from the request's imageName. For example, imageName
        // "identifyFaceImage" comes back as "/upload/identifyFaceImage.png", so later checks can
        // tell from a stored path which key was sent.
        server.on(UploadPath, [](const test::RecordedRequest &r) {
            return test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/%1.png").arg(r.field(QStringLiteral("imageName")))}});
        });
        // The page reads this shared record and writes back to it, so it must be filled before any
        // page is pushed.
        auto r = CertificationPersonInfo::sharedCertificationPersonInfo();
        r->setUserMobile(QStringLiteral("13600136000"));
        r->setUserName(QStringLiteral("李四"));
        r->setUserIdcard(QStringLiteral("110105199003078510"));
        r->setVerifyCode(QStringLiteral("123456"));
    }

    // Picks one photo for a slot and returns as soon as one more upload request has reached the
    // server. It does not wait for the reply, so callers wait on the slot's status themselves.
    void pick(CertificationUploadPersonImageViewController *page, int slot)
    {
        const int before = server.count(UploadPath);
        page->tapToSelectPicture(slot);
        settle();
        // The tap opens an action sheet; it is dismissed here, and the photo is handed in through
        // pictureTaken instead of a camera or album.
        kit::TestSurface::tapActionSheetButton(QStringLiteral("取消"));
        QImage photo(400, 300, QImage::Format_RGB32);
        // The red channel depends on the slot (slot 0 gives 0, slot 2 gives 40), so each slot gets
        // a different image.
        photo.fill(QColor(20 * slot, 120, 200));
        page->pictureTaken(photo);
        // The count is taken relative to before, so the helper also works after earlier uploads
        // and while replies are held back. An ASSERT here leaves only this helper; loops wrap
        // calls in ASSERT_NO_FATAL_FAILURE to stop the round.
        ASSERT_TRUE(test::waitUntil([this, before] { return server.count(UploadPath) == before + 1; }));
    }
};

TEST_F(CertificationPhotoFormTest, PhotosUploadAtOnceAndTheFormSubmitsWithItsOwnKeys)
{
    auto *page = push(new CertificationUploadPersonImageViewController);
    // "确定" starts off, and two photos out of three are not enough to turn it on.
    EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
    pick(page, 0);
    pick(page, 1);
    EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
    pick(page, 2);
    const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
    // Status 3 is what a slot reaches once its upload is answered with a path. The enabled button
    // checked next shows that all three slots reached it.
    ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(2) == 3; }));
    settle();
    EXPECT_TRUE(page->navigationBarView()->rightButton()->isEnabled());
    // Uploads arrive in pick order, so request 0 belongs to slot 0 and request 2 to slot 2. Each
    // one carries the session token.
    EXPECT_EQ(server.requests(UploadPath).at(0).field(QStringLiteral("imageName")), QStringLiteral("identifyFaceImage"));
    EXPECT_EQ(server.requests(UploadPath).at(2).field(QStringLiteral("imageName")), QStringLiteral("userAndIdentifyImage"));
    EXPECT_EQ(server.last(UploadPath).field(QStringLiteral("access_token")), Token);
    shoot(QStringLiteral("staff_certification_photo_form"));

    ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([this] { return server.count(ModifyPath) == 1; }));
    const test::RecordedRequest text = server.last(ModifyPath);
    EXPECT_EQ(text.field(QStringLiteral("verifyCode")), QStringLiteral("123456"));
    // The form maps its slot keys onto the server's fields: slot 2's userAndIdentifyImage path
    // goes out as bankCardwhithManImg, slot 0's as legalIdPositive and slot 1's as
    // legalIdNegative.
    EXPECT_EQ(text.field(QStringLiteral("bankCardwhithManImg")), QStringLiteral("/upload/userAndIdentifyImage.png"));
    EXPECT_EQ(text.field(QStringLiteral("legalIdPositive")), QStringLiteral("/upload/identifyFaceImage.png"));
    EXPECT_EQ(text.field(QStringLiteral("legalIdNegative")), QStringLiteral("/upload/identifyReverseImage.png"));
    EXPECT_EQ(text.field(QStringLiteral("access_token")), Token);
    // After a successful submission existingCertificationPersonInfo finds no record. The page
    // itself stays on top.
    ASSERT_TRUE(test::waitUntil([] { return !CertificationPersonInfo::existingCertificationPersonInfo(); }));
    EXPECT_EQ(top(), page);
}

TEST_F(CertificationPhotoFormTest, RefusedOrUnfinishedUploadsOfferARetry)
{
    // Every upload is refused with code "2004". The alert shows "错误编码：" with that code, not the
    // server's message text.
    server.on(UploadPath, test::Reply::refusal(QStringLiteral("图片过大"), QStringLiteral("2004")));
    auto *page = push(new CertificationUploadPersonImageViewController);
    pick(page, 0);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：2004"));
    kit::TestSurface::tapAlertButton(0);
    settle();
    const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
    // The refused slot ends at status 4, the same value the failure cases below wait on. Its tile
    // gets the overlay through which the retry is made.
    EXPECT_EQ(record->imageUploadStatusForImage(0), 4);
    EXPECT_NE(page->tile(0)->overlayView(), nullptr);

    // A retry tap sends the same photo again.
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/front.png")}}));
    // Tapping the tile with the overlay sends the stored photo again, with no new pick.
    page->tile(0)->tap();
    ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(0) == 3; }));
    EXPECT_EQ(record->callbackIdentifyFaceImagePath(), QStringLiteral("/upload/front.png"));

    // Leaving while an upload runs: the slot counts as failed when the page opens again.
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/x.png")}}).heldBack());
    pick(page, 1);
    // Status 2 is the slot's state while its request is unanswered.
    EXPECT_EQ(record->imageUploadStatusForImage(1), 2);
    // A QPointer turns null only when the page object is destroyed, so the wait below proves
    // deletion, not just removal from the stack.
    QPointer<CertificationUploadPersonImageViewController> gone(page);
    nav->popViewController(false);
    // Calling settle inside the predicate lets deferred deletion run between checks.
    ASSERT_TRUE(test::waitUntil([&] { settle(); return gone.isNull(); }));
    EXPECT_EQ(record->imageUploadStatusForImage(1), 4);
    server.releaseHeldReplies();
}

// An upload that fails in transport, comes back without a path or meets an expired session marks
// its slot failed with the retry overlay, stores no path and keeps "确定" off; only the expiry
// brings the login. A retry on the tile then sends the photo again.
TEST_F(CertificationPhotoFormTest, FailedUploadsOfferARetryAndAnExpiryBringsTheLogin)
{
    // Each reply is paired with whether it must also bring up the login.
    struct Case {
        const char *what;
        test::Reply reply;
        bool login;
    };
    // "no code" keeps a valid imagePath, so its failure comes from the missing code alone. "null
    // imagePath" differs from "no imagePath" only in that the key is present.
    const Case cases[] = {
        {"server error", test::Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), false},
        {"connection closed", test::Reply::closeUnanswered(), false},
        {"not JSON", test::Reply::raw("<html>502</html>", QStringLiteral("text/html")), false},
        {"no imagePath", test::Reply::ok(QJsonObject{}), false},
        {"null imagePath", test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QJsonValue::Null}}), false},
        {"no code", test::replyWithCode(QJsonValue(QJsonValue::Undefined), QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/x.png")}}), false},
        {"session expired", test::Reply::sessionExpired(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The record is fetched anew each round, because the previous round deleted it at its end.
        const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
        auto *page = push(new CertificationUploadPersonImageViewController);
        // Clearing the shell's recorded calls makes loginCount and loginPresentedOver see only
        // this round.
        shell->clear();
        server.on(UploadPath, c.reply);
        ASSERT_NO_FATAL_FAILURE(pick(page, 0));
        // pick returned when the request arrived, so the reply's effect is awaited here through
        // status 4.
        ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(0) == 4; }));
        settle();
        EXPECT_NE(page->tile(0)->overlayView(), nullptr);
        EXPECT_TRUE(record->callbackIdentifyFaceImagePath().isEmpty());
        EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
        // None of these failures shows an alert, unlike the refusal in the previous test.
        EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
        if (c.login)
            EXPECT_TRUE(shell->loginPresentedOver(page));
        else
            EXPECT_EQ(shell->loginCount(), 0);

        server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/front.png")}}));
        const int before = server.count(UploadPath);
        page->tile(0)->tap();
        ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(0) == 3; }));
        // The retry sends exactly one request and stores the path from its reply.
        EXPECT_EQ(server.count(UploadPath), before + 1);
        EXPECT_EQ(record->callbackIdentifyFaceImagePath(), QStringLiteral("/upload/front.png"));
        // Deleting the record and popping to the root give the next round a new record and a new
        // page.
        CertificationPersonInfo::deleteFromMemory();
        nav->popToRootViewController(false);
        settle();
    }
}

// The submission's answer: only a code that reads as 0 ends the certification (the record goes);
// a refusal shows the server's message, an expired session the login, anything else - a missing,
// null or unreadable code, a page that is no JSON, a closed connection - the network tip. Each of
// those keeps the record, so that "确定" sends the same data again.
TEST_F(CertificationPhotoFormTest, OnlyAReadableZeroEndsTheSubmission)
{
    struct Case {
        std::string name;
        test::Reply reply;
        // The outcome expected of the form for the case's reply.
        enum { Done, NetworkTip, Alert, Login } outcome;
    };
    QList<Case> cases;
    // Each code variant that replyCodeCases marks accepted must finish the submission; every other
    // variant must end in the network tip.
    for (const test::ReplyCodeCase &c : test::replyCodeCases())
        cases.append({c.name, test::replyWithCode(c.code), c.accepted ? Case::Done : Case::NetworkTip});
    cases.append({"Refused", test::Reply::refusal(QStringLiteral("验证码错误"), QStringLiteral("1003")), Case::Alert});
    cases.append({"SessionExpired", test::Reply::sessionExpired(), Case::Login});
    cases.append({"NotJson", test::Reply::raw("<html>502</html>", QStringLiteral("text/html"), 502), Case::NetworkTip});
    cases.append({"ConnectionClosed", test::Reply::closeUnanswered(), Case::NetworkTip});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record is refilled in every round, because a round that ends in Done deletes it.
        auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
        record->setUserMobile(QStringLiteral("13600136000"));
        record->setUserName(QStringLiteral("李四"));
        record->setUserIdcard(QStringLiteral("110105199003078510"));
        record->setVerifyCode(QStringLiteral("123456"));
        auto *page = push(new CertificationUploadPersonImageViewController);
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_NO_FATAL_FAILURE(pick(page, slot));
        // "确定" is tapped only once all three slots have status 3.
        ASSERT_TRUE(test::waitUntil([record] { return record->imageUploadStatusForImage(0) == 3 && record->imageUploadStatusForImage(1) == 3
                                                      && record->imageUploadStatusForImage(2) == 3; }));
        settle();
        server.on(ModifyPath, c.reply);
        shell->clear();
        test::TipRecorder tips;
        // Counting from before keeps the wait correct after the submissions of earlier rounds.
        const int before = server.count(ModifyPath);
        ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->rightButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(ModifyPath) == before + 1; }));
        switch (c.outcome) {
        case Case::Done:
            ASSERT_TRUE(test::waitUntil([] { return !CertificationPersonInfo::existingCertificationPersonInfo(); }));
            break;
        case Case::NetworkTip:
            ASSERT_TRUE(tips.waitFor(NetworkTip));
            settle();
            EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
            break;
        case Case::Alert:
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：1003"));
            kit::TestSurface::tapAlertButton(0);
            settle();
            break;
        case Case::Login:
            ASSERT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(page); }));
            // An expired session brings the login and must not show the network tip as well.
            EXPECT_FALSE(tips.texts().contains(NetworkTip));
            break;
        }
        if (c.outcome != Case::Done) {
            EXPECT_EQ(CertificationPersonInfo::existingCertificationPersonInfo(), record) << "the record stays";
            // This is the path the SetUp handler returned for slot 0, still held by the kept
            // record.
            EXPECT_EQ(record->callbackIdentifyFaceImagePath(), QStringLiteral("/upload/identifyFaceImage.png"));
            // The same data goes again on the next "确定".
            server.on(ModifyPath, test::Reply::ok());
            ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->rightButton()));
            ASSERT_TRUE(test::waitUntil([] { return !CertificationPersonInfo::existingCertificationPersonInfo(); }));
            EXPECT_EQ(server.last(ModifyPath).field(QStringLiteral("legalIdPositive")), QStringLiteral("/upload/identifyFaceImage.png"));
        }
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(CertificationPhotoFormTest, OlderCodePageOpensTheFormWithTheTypedCode)
{
    server.on(QStringLiteral("/Corvella-Miravo/send_verify_code"), test::Reply::ok());
    auto *codePage = new CertificationValidationMessageViewController;
    codePage->setPhoneStr(QStringLiteral("13600136000"));
    // With false, confirm on this page asks the shell for the photo form, as the recorded call
    // below shows.
    codePage->setIsCreateMerchants(false);
    push(codePage);
    kit::TestSurface::typeText(codePage->messageTextField(), QStringLiteral("123456"));
    settle();
    ASSERT_TRUE(kit::TestSurface::tap(codePage->navigationBarView()->rightButton()));
    settle();
    ASSERT_FALSE(shell->calls().isEmpty());
    EXPECT_EQ(shell->calls().last().kind, test::RecordingShell::Kind::CertificationPhotoForm);
    // The shell call carries the typed code in its title, and its screen is the page it was opened
    // from.
    EXPECT_EQ(shell->calls().last().title, QStringLiteral("123456"));
    EXPECT_EQ(shell->calls().last().screen, codePage);
}

} // namespace
