// The sign-up's submission page through the real screen: the photos and the text record of a new
// staff member, the hand-over to the login screen (remembered name, keychain hash, the
// notification), and a leave while a photo is in flight.
#include "staff/StaffFixture.h"

#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/Registerinfo.h"
#include "support/ReplyCodes.h"
#include "support/TipRecorder.h"

#include <QFile>
#include <QUuid>

using namespace stafftest;

namespace {

// Path of the text registration request; the tests count and inspect the requests the fake server
// records under it.
const QString RegistPath = QStringLiteral("/Corvella-Miravo/regist_user");
const QString Hash = QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E");

class SignUpSubmissionTest : public StaffScreenTest {
protected:
    void SetUp() override
    {
        // Each test starts logged out with no access token, so the sign-up goes out without one,
        // as the check on "access_token" expects.
        StaffScreenTest::SetUp();
        AppFlags::shared().setIsLogin(false);
        AccountInfo::sharedAccountInfo()->setAccessToken(QString());
        server.on(RegistPath, test::Reply::ok());
        // The upload reply echoes the request's imageName into imagePath, so each photo's server
        // path can be predicted: a photo sent as "legalIdPositive" comes back as
        // "/upload/legalIdPositive.png", which the text request must then carry.
        server.on(UploadPath, [](const test::RecordedRequest &r) {
            return test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/%1.png").arg(r.field(QStringLiteral("imageName")))}});
        });
        // The record is filled here so every page pushed by a test finds photos to send.
        fillRecord();
    }

    // A new member's record with its three photos on the device.
    void fillRecord()
    {
        // A random suffix gives each run its own login name, so a remembered account or keychain
        // entry left by another run cannot satisfy these checks.
        name = QStringLiteral("new") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        auto r = Registerinfo::sharedRegisterinfo();
        r->setSystem(name);
        r->setUserMobile(QStringLiteral("13700137000"));
        r->setUserName(QStringLiteral("赵六"));
        r->setUserIdcard(QStringLiteral("110105199003078510"));
        r->setPassword(Hash);
        r->setSmstoken(QStringLiteral("sms-token-1"));
        r->setProxyNo(QStringLiteral("3001"));
        r->setAccountNumber(IcbcCard);
        r->setBankName(QStringLiteral("中国工商银行"));
        r->setBankID(QStringLiteral("ICBC"));
        r->setAccountBranchBankName(QStringLiteral("中国工商银行北京东城支行"));
        // Only the card photo is given as a server path; the three photos saved below are local
        // files, which is why three uploads are expected.
        r->setRegist_callBackImagePath(QStringLiteral("/upload/card.png"));
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(Qt::darkYellow);
        // Slots 0 to 2 get a file each; an ASSERT inside this helper only leaves the helper, so a
        // caller inside a test wraps it in ASSERT_NO_FATAL_FAILURE.
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_TRUE(Registerinfo::saveImage(photo, r->localImagePath(slot)));
    }

    QString name;
};

TEST_F(SignUpSubmissionTest, NewStaffMemberIsRegisteredAndHandedToTheLogin)
{
    int posted = 0;
    QObject observer;
    // Counts the notification that hands the new member to the login; exactly one is expected once
    // the success alert is confirmed.
    kit::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("registerSucceedAndLogin"),
                                                         [&posted](const auto &...) { ++posted; });
    // The folder path is taken before the page runs, because the record is released after success
    // and the folder must then be gone.
    const QString folder = Registerinfo::merchantsImageFileFolder();
    push(new RegisterSubmitInfoVC);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(RegistPath) == 1; }));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("恭喜您，注册成功，可以返回登录界面登录"));
    const test::RecordedRequest text = server.last(RegistPath);
    EXPECT_EQ(text.field(QStringLiteral("systemName")), name);
    EXPECT_EQ(text.field(QStringLiteral("password")), Hash);
    EXPECT_EQ(text.field(QStringLiteral("smsToken")), QStringLiteral("sms-token-1"));
    EXPECT_EQ(text.field(QStringLiteral("legalIdPositiveImg")), QStringLiteral("/upload/legalIdPositive.png"));
    EXPECT_EQ(text.field(QStringLiteral("cardwhithManImg")), QStringLiteral("/upload/userAndIdentify.png"));
    EXPECT_EQ(text.field(QStringLiteral("bankCardId")), IcbcCard);
    EXPECT_TRUE(text.hasField(QStringLiteral("branchId")));
    EXPECT_FALSE(text.hasField(QStringLiteral("access_token")));
    EXPECT_EQ(server.count(UploadPath), 3);

    // Confirming the alert does the hand-over: the page returns to the caller, the notification is
    // posted, the account is remembered and the record with its photo folder is released.
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));
    settle();
    EXPECT_EQ(top(), caller);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(kit::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("account")), name);
    EXPECT_TRUE(kit::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("remberPassWord")));
    EXPECT_EQ(Registerinfo::existingRegisterinfo(), nullptr);
    EXPECT_FALSE(QFile::exists(folder));
    // The keychain is only checked where a D-Bus session is available; the entry is removed
    // afterwards so each run's unique name leaves nothing behind.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        EXPECT_EQ(kit::Keychain::passwordForService(QStringLiteral("Miravo_Service"), name).value_or(QString()), Hash);
        kit::Keychain::deletePassword(QStringLiteral("Miravo_Service"), name);
    }
}

// Only a code that reads as the integer 0 registers the member. A reply without one is no answer:
// no "注册成功", the record and its photos stay, nothing is handed to the login, and the page
// offers another try.
TEST_F(SignUpSubmissionTest, OnlyACodeOfZeroRegisters)
{
    int posted = 0;
    QObject observer;
    kit::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("registerSucceedAndLogin"),
                                                         [&posted](const auto &...) { ++posted; });
    // Two of the cases are accepted, so the count of posted notifications ends at 2.
    for (const test::ReplyCodeCase &c : test::replyCodeCases()) {
        SCOPED_TRACE(c.name);
        // An accepted case releases the record, so the next case needs a fresh one; after a
        // rejected case the same record is reused.
        if (!Registerinfo::existingRegisterinfo()) {
            ASSERT_NO_FATAL_FAILURE(fillRecord());
        }
        // Clearing the recorded requests makes the wait for a count of 1 hold per case.
        server.clearRequests();
        server.on(RegistPath, test::replyWithCode(c.code));
        // The record and one photo path are kept to prove that a failure leaves both in place.
        const auto record = Registerinfo::existingRegisterinfo();
        const QString photo = record->localImagePath(0);
        test::TipRecorder tips;
        auto *page = push(new RegisterSubmitInfoVC);
        ASSERT_TRUE(test::waitUntil([this] { return server.count(RegistPath) == 1; }));
        if (c.accepted) {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertMessage(), QStringLiteral("恭喜您，注册成功，可以返回登录界面登录"));
            ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));
            settle();
            EXPECT_EQ(Registerinfo::existingRegisterinfo(), nullptr);
            kit::Keychain::deletePassword(QStringLiteral("Miravo_Service"), name);
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return page->showSubmitInfoTipsLab()->text() == QStringLiteral("资料提交失败，请稍后重试"); }));
            EXPECT_TRUE(tips.waitFor(NetworkTip));
            EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr) << "no success alert";
            EXPECT_FALSE(page->isUploadingSuccessAllInfo());
            EXPECT_EQ(Registerinfo::existingRegisterinfo(), record) << "the record stays";
            EXPECT_TRUE(QFile::exists(photo)) << "the photos stay";
            EXPECT_EQ(posted, 0);
            // The failed page is popped so the next case pushes onto the same stack.
            nav->popViewController(false);
            settle();
        }
    }
    EXPECT_EQ(posted, 2);
}

TEST_F(SignUpSubmissionTest, LeavingWhilePhotoIsSentMarksItFailedAndTheNextPageSendsItAgain)
{
    // heldBack keeps the upload reply pending, so the page is still sending slot 0 when it is
    // left.
    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/x.png")}}).heldBack());
    auto *page = push(new RegisterSubmitInfoVC);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(UploadPath) == 1; }));
    // A slot reads 2 while its upload is in flight.
    EXPECT_EQ(Registerinfo::sharedRegisterinfo()->imageUploadStatusForImage(0), 2);
    EXPECT_TRUE(page->isWalking());
    nav->popViewController(false);
    settle();
    // Leaving turns the slot to 4, the value the records keep for a failed slot.
    EXPECT_EQ(Registerinfo::sharedRegisterinfo()->imageUploadStatusForImage(0), 4);
    // The late reply only arrives after the page is gone.
    server.releaseHeldReplies();

    server.on(UploadPath, test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/y.png")}}));
    auto *again = push(new RegisterSubmitInfoVC);
    ASSERT_TRUE(test::waitUntil([this] { return server.count(RegistPath) == 1; }));
    ASSERT_TRUE(waitForAlert());
    EXPECT_TRUE(again->isUploadingSuccessAllInfo());
    // Four uploads are the held one plus three from the new page, so the failed slot is sent again
    // instead of being taken as done.
    EXPECT_EQ(server.count(UploadPath), 4);
}

} // namespace
