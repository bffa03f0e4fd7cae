// The staff sign-up and the password retrieval as they start from the login screen: the whole
// sign-up through every step to the automatic login of the new member, and a retrieval that ends
// on the login screen with its password emptied.
#include "StaffRoadFixture.h"
#include "core/Validators.h"
#include "platform/ChildProcess.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "staff/certification/CertificationInfoViewController.h"
#include "staff/certification/StaffSubmitInfoViewController.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/CanotGetVerifyCodeTipsViewController.h"
#include "staff/signup/RegisterChannelViewController.h"
#include "staff/signup/RegisterExpandPeopleViewController.h"
#include "staff/signup/RetrievePasswordViewController.h"
#include "staff/signup/SettingLoginInfoVC.h"
#include "support/TipRecorder.h"
#include "ui/Shell.h"

#include <QFile>
#include <QFileInfo>

using namespace apptest;
using kit::TestSurface;
using test::Reply;

namespace {

// Short local name for staffAction, so every path shares the fixture's prefix.
QString action(const QString &name) { return staffAction(name); }

// The mobile is typed on the code pages and is expected in the local photo paths, the submission's
// phone field and the password-change request.
const QString kMobile = QStringLiteral("13912345678");
const QString kLoginPath = action(QStringLiteral("login"));

class StaffSignUpRoad : public StaffRoadFixture {
protected:
    // Unlike stack(), this gives nullptr once the login screen is gone, so waits on it only
    // succeed while the login screen exists.
    kit::NavigationController *loginStack() const
    {
        return loginScreen() ? loginScreen()->navigationController() : nullptr;
    }
    // Types the number, asks for a code, types the code and goes on.
    void passCodePage(RegisterExpandPeopleViewController *page, const QString &sendPath)
    {
        TestSurface::typeText(page->mobileTextField(), kMobile);
        // The code button enables only after a number is typed. The wait for exactly one send
        // request and for isRequestRunning to clear keeps the typed code from racing the send
        // request.
        ASSERT_TRUE(test::waitUntil([&] { return page->getVerifyCodeButton()->isEnabled(); }));
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(sendPath) == 1 && !page->isRequestRunning(); }));
        TestSurface::typeText(page->verifyCodeTextField(), QStringLiteral("123456"));
        ASSERT_TRUE(test::waitUntil([&] { return page->nextStepButton()->isEnabled(); }));
        // One helper serves both modes, and the screenshot name follows the page's mode.
        shoot(page->mode() == StaffVerifyCodePage::Mode::SignUp ? QStringLiteral("staff_road_code_signup")
                                                                : QStringLiteral("staff_road_code_retrieval"));
        ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    }
};

} // namespace

TEST_F(StaffSignUpRoad, FromTheLoginScreenToTheNewMembersHome)
{
    // The keychain outlives the test: this test's own login name, and no item left from a run before.
    const QString name = QStringLiteral("roadsignup_a");
    // The expected password everywhere below is this hash, not the plain text typed on the page.
    const QString hash = MD5Hash::md5(QStringLiteral("pass1234"));
    kit::Keychain::deletePassword(MiravoKeychainService, name);
    // The account name and the remember-password flag are preset to other values, so the checks
    // after the hand-over prove the post-sign-up login overwrote them.
    kit::UserDefaults::standardUserDefaults().setObject(QStringLiteral("demo"), UserDefaultsKeyAccount);
    kit::UserDefaults::standardUserDefaults().setBool(false, UserDefaultsKeyRemberPassWord);
    server.on(action(QStringLiteral("send_regist_verify_code")), Reply::ok(QJsonObject{{QStringLiteral("smsToken"), QStringLiteral("SMS-7")}}));
    server.on(action(QStringLiteral("check_regist_verify_code")), Reply::ok());
    server.on(action(QStringLiteral("user_systemName/") + name), Reply::ok());
    server.on(action(QStringLiteral("user_cardId/") + StaffIdNumber), Reply::ok());
    server.on(action(QStringLiteral("validate/proxy/8001")), Reply::ok(QJsonObject{{QStringLiteral("proxyNo"), QStringLiteral("8001")}}));
    server.on(action(QStringLiteral("regist_user")), Reply::ok());
    // The login reply names the new member, so the automatic login after sign-up is answered as
    // that member.
    loginReply = apptest::loginResult(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("MRV-new-staff"));
    loginReply.insert(QStringLiteral("systemName"), name);
    launch();
    // On the login screen this button starts the sign-up, shown by the code page arriving in
    // SignUp mode.
    ASSERT_TRUE(TestSurface::tap(loginScreen()->serviceLineButton()));

    // 1: mobile and code.
    auto *codePage = waitForTop<RegisterExpandPeopleViewController>();
    ASSERT_NE(codePage, nullptr);
    EXPECT_EQ(codePage->titleStr(), QStringLiteral("注册用户1/5"));
    EXPECT_EQ(codePage->mode(), StaffVerifyCodePage::Mode::SignUp);
    ASSERT_NO_FATAL_FAILURE(passCodePage(codePage, action(QStringLiteral("send_regist_verify_code"))));

    // 2: login name and password.
    auto *loginInfo = waitForTop<SettingLoginInfoVC>();
    ASSERT_NE(loginInfo, nullptr);
    // The smsToken from the send reply must be passed on to the code check.
    EXPECT_EQ(server.last(action(QStringLiteral("check_regist_verify_code"))).field(QStringLiteral("smsToken")), QStringLiteral("SMS-7"));
    TestSurface::typeText(loginInfo->systemTextField(), name);
    TestSurface::typeText(loginInfo->passwordTextField(), QStringLiteral("pass1234"));
    ASSERT_TRUE(test::waitUntil([&] { return loginInfo->nextStepButton()->isEnabled(); }));
    shoot(QStringLiteral("staff_road_login_info"));
    ASSERT_TRUE(TestSurface::tap(loginInfo->nextStepButton()));

    // Identity photos, one slot after the other.
    auto *photos = waitForTop<CreateNewUserUploadPhotoViewController>();
    ASSERT_NE(photos, nullptr);
    // By the time the photos page is up, the chosen login name has been checked exactly once.
    EXPECT_EQ(server.count(action(QStringLiteral("user_systemName/") + name)), 1);
    dismissPhotoIntro(QStringLiteral("staff_road_photos_intro"));
    ASSERT_NO_FATAL_FAILURE(takeThreePhotos(photos, QStringLiteral("staff_road_photo_")));
    const auto record = Registerinfo::existingRegisterinfo();
    ASSERT_NE(record, nullptr);
    // Each slot's local photo exists and its path contains the mobile and login name joined
    // together.
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(QFile::exists(record->localImagePath(slot))) << slot;
        EXPECT_TRUE(record->localImagePath(slot).contains(kMobile + name)) << slot;
    }

    // 3: identity data.
    auto *identity = waitForTop<CertificationInfoViewController>();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->navigationBarView()->titleLabel()->text(), QStringLiteral("身份证信息3/5"));
    TestSurface::typeText(identity->nameTextField(), QStringLiteral("张三"));
    TestSurface::typeText(identity->idCardTextField(), StaffIdNumber);
    ASSERT_TRUE(test::waitUntil([&] { return identity->navigationBarView()->rightButton()->isEnabled(); }));
    shoot(QStringLiteral("staff_road_identity"));
    ASSERT_TRUE(TestSurface::tap(identity->navigationBarView()->rightButton()));

    // 4: the bank card, with the region and branch pickers and a photo from the camera.
    auto *card = waitForTop<ModifyBankInfoViewController>();
    ASSERT_NE(card, nullptr);
    // Nobody is logged in yet: the identity check names no member.
    EXPECT_EQ(server.last(action(QStringLiteral("user_cardId/") + StaffIdNumber)).field(QStringLiteral("systemId")), QStringLiteral("0"));
    // The card page serves more than one flow; pageID tells it is in the sign-up flow, which the
    // title and account holder checks rely on.
    EXPECT_EQ(card->pageID(), ModifyBankInfoViewController::PageSignUp);
    EXPECT_EQ(card->navigationBarView()->titleLabel()->text(), QStringLiteral("银行卡信息4/5"));
    // The holder label takes the name typed on the identity step.
    EXPECT_EQ(card->accountLabel()->text(), QStringLiteral("张三"));
    ASSERT_NO_FATAL_FAILURE(fillCard(card));
    shoot(QStringLiteral("staff_road_bank_card"));
    ASSERT_TRUE(card->nextButton()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(card->nextButton()));

    // 5: the agency.
    auto *agency = waitForTop<RegisterChannelViewController>();
    ASSERT_NE(agency, nullptr);
    TestSurface::typeText(agency->merchantsSNNumberTextField(), QStringLiteral("8001"));
    ASSERT_TRUE(test::waitUntil([&] { return agency->continuBtn()->isEnabled(); }));
    shoot(QStringLiteral("staff_road_agency"));
    ASSERT_TRUE(TestSurface::tap(agency->continuBtn()));
    // Continuing from the agency step raises a confirmation alert, which must be accepted with 继续
    // before the submission page takes over.
    ASSERT_TRUE(waitForAlert());
    shoot(QStringLiteral("staff_road_agency_confirm"));
    TestSurface::tapAlertButton(QStringLiteral("继续"));

    // The submission: three photos, then the text record.
    auto *submit = waitForTop<RegisterSubmitInfoVC>();
    ASSERT_NE(submit, nullptr);
    // The submission page uploads and posts without further taps; the success alert marks its end.
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("恭喜您，注册成功，可以返回登录界面登录"));
    EXPECT_EQ(submit->progressTipsLab()->text(), QStringLiteral("100%"));
    EXPECT_EQ(submit->showSubmitInfoTipsLab()->text(), QStringLiteral("上传资料成功，请返回"));
    shoot(QStringLiteral("staff_road_submitted"));
    // The bank picture goes first, then the three identity photos. None carries an access_token
    // because nobody is logged in.
    EXPECT_EQ(uploadedNames(), (QStringList{QStringLiteral("myBankpicture"), QStringLiteral("legalIdPositive"),
                                            QStringLiteral("legalIdNegative"), QStringLiteral("userAndIdentify")}));
    for (const test::RecordedRequest &r : server.requests(uploadPath()))
        EXPECT_FALSE(r.hasField(QStringLiteral("access_token")));
    const test::RecordedRequest text = server.last(action(QStringLiteral("regist_user")));
    // The image fields hold the paths echoed by the upload reply. The password is the hash, and
    // the code check is represented by smsToken alone, since verifyCode must be absent.
    const QList<std::pair<QString, QString>> sent{
        {QStringLiteral("userName"), QStringLiteral("张三")},
        {QStringLiteral("systemName"), name},
        {QStringLiteral("cardId"), StaffIdNumber},
        {QStringLiteral("phone"), kMobile},
        {QStringLiteral("password"), hash},
        {QStringLiteral("legalIdPositiveImg"), QStringLiteral("/upload/legalIdPositive.png")},
        {QStringLiteral("legalIdNegativeImg"), QStringLiteral("/upload/legalIdNegative.png")},
        {QStringLiteral("cardwhithManImg"), QStringLiteral("/upload/userAndIdentify.png")},
        {QStringLiteral("proxyId"), QStringLiteral("8001")},
        {QStringLiteral("smsToken"), QStringLiteral("SMS-7")},
        {QStringLiteral("bankCardId"), StaffCardNumber},
        {QStringLiteral("bankName"), QStringLiteral("中国工商银行")},
        {QStringLiteral("bankId"), QStringLiteral("ICBC")},
        {QStringLiteral("branchId"), StaffBranchNo},
        {QStringLiteral("branchName"), StaffBranchName},
        {QStringLiteral("bankCardImg"), QStringLiteral("/upload/myBankpicture.png")},
    };
    for (const auto &[key, value] : sent)
        EXPECT_EQ(text.field(key), value) << key.toStdString();
    EXPECT_FALSE(text.hasField(QStringLiteral("access_token")));
    EXPECT_FALSE(text.hasField(QStringLiteral("verifyCode")));

    // The hand-over: the login screen logs the new member in with the stored name and hash.
    const int loginsBefore = server.count(kLoginPath);
    TestSurface::tapAlertButton(QStringLiteral("确定"));
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen() && app()->isLogin(); }));
    ASSERT_EQ(server.count(kLoginPath), loginsBefore + 1);
    EXPECT_EQ(server.last(kLoginPath).field(QStringLiteral("systemName")), name);
    EXPECT_EQ(server.last(kLoginPath).field(QStringLiteral("systemPW")), hash);
    // After the hand-over the keychain holds the hash under the new name, and the defaults have
    // switched from demo and false to the new member.
    EXPECT_EQ(kit::Keychain::passwordForService(MiravoKeychainService, name).value_or(QString()), hash);
    EXPECT_EQ(kit::UserDefaults::standardUserDefaults().stringForKey(UserDefaultsKeyAccount), name);
    EXPECT_TRUE(kit::UserDefaults::standardUserDefaults().boolForKey(UserDefaultsKeyRemberPassWord));
    // The flow's record is gone with its photos.
    EXPECT_EQ(Registerinfo::existingRegisterinfo(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Registerinfo::merchantsImageFileFolder()));
    // The home must be at the top of its own stack before the final screenshot.
    ASSERT_TRUE(test::waitUntil([&] { return home()->navigationController()->topViewController() == home(); }));
    settle();
    shoot(QStringLiteral("staff_road_home"));
    // The keychain item is removed again so a later run starts without it.
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

// Runs in a child process whose session bus leads nowhere, so that no keychain keeps the hash.
TEST_F(StaffSignUpRoad, ChildSignsUpWithoutAKeychain)
{
    // Outside the child process started by the keychain test, this test does nothing.
    if (test::childMode() != QLatin1String("no-keychain-signup"))
        GTEST_SKIP() << "runs only as the child of StaffSignUpRoad.TheNewMemberIsLoggedInWhereTheKeychainRefusesTheHash";
    const QString name = QStringLiteral("roadsignup_b");
    const QString hash = MD5Hash::md5(QStringLiteral("pass1234"));
    kit::UserDefaults::standardUserDefaults().setObject(QStringLiteral("demo"), UserDefaultsKeyAccount);
    kit::UserDefaults::standardUserDefaults().setBool(false, UserDefaultsKeyRemberPassWord);
    server.on(action(QStringLiteral("regist_user")), Reply::ok());
    loginReply = apptest::loginResult(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("MRV-new-staff"));
    loginReply.insert(QStringLiteral("systemName"), name);
    launch();
    // The record as the sign-up's steps leave it for the submission.
    auto r = Registerinfo::sharedRegisterinfo();
    r->setSystem(name);
    r->setUserMobile(kMobile);
    r->setUserName(QStringLiteral("张三"));
    r->setUserIdcard(StaffIdNumber);
    r->setPassword(hash);
    r->setSmstoken(QStringLiteral("SMS-7"));
    r->setProxyNo(QStringLiteral("8001"));
    r->setAccountNumber(StaffCardNumber);
    r->setBankName(QStringLiteral("中国工商银行"));
    r->setBankID(QStringLiteral("ICBC"));
    r->setAccountBranchBankName(StaffBranchName);
    r->setRegist_callBackImagePath(QStringLiteral("/upload/myBankpicture.png"));
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(Registerinfo::saveImage(photo, r->localImagePath(slot)));
    // Pushing the submission page onto the login stack starts the upload and post at once.
    loginStack()->pushViewController(new RegisterSubmitInfoVC, false);
    // Results are kept as values, not asserted, so the child always reaches the printout the
    // parent reads.
    const bool registered = waitForAlert(20000) && alertMessage() == QStringLiteral("恭喜您，注册成功，可以返回登录界面登录");
    const int loginsBefore = server.count(kLoginPath);
    TestSurface::tapAlertButton(QStringLiteral("确定"));
    const bool loggedIn = test::waitUntil([&] { return !loginScreen() && app()->isLogin(); }, 20000);
    // Each line is a key=value pair for childValue to read. The flush keeps the output from being
    // lost when the process ends.
    std::printf("registered=%d\nloggedIn=%d\nlogins=%d\nsystemName=%s\nsystemPW=%s\n", registered ? 1 : 0,
                loggedIn ? 1 : 0, server.count(kLoginPath) - loginsBefore,
                qPrintable(server.last(kLoginPath).field(QStringLiteral("systemName"))),
                qPrintable(server.last(kLoginPath).field(QStringLiteral("systemPW"))));
    std::fflush(stdout);
}

// The keychain refuses the new member's hash: the login after the sign-up still goes, with the
// hash the sign-up handed over in the session, once.
TEST_F(StaffSignUpRoad, TheNewMemberIsLoggedInWhereTheKeychainRefusesTheHash)
{
    // The child gets a session bus address that leads nowhere and a keychain timeout setting, so
    // its keychain cannot store the hash.
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/miravo-test-bus"));
    env.insert(QStringLiteral("MIRAVO_KEYCHAIN_TIMEOUT"), QStringLiteral("3"));
    // Runs the one child test in the no-keychain-signup mode with a 120000 limit, capturing its
    // output.
    const auto r = test::runChildTest(QStringLiteral("StaffSignUpRoad.ChildSignsUpWithoutAKeychain"),
                                      QStringLiteral("no-keychain-signup"), env, 120000);
    // The child's output is attached to each failure so its state can be read.
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("registered")), QStringLiteral("1")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("loggedIn")), QStringLiteral("1")) << r.out.toStdString();
    // Exactly one login follows the sign-up even though the keychain refused the hash, and it uses
    // the sign-up's name and hash.
    EXPECT_EQ(test::childValue(r, QStringLiteral("logins")), QStringLiteral("1"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("systemName")), QStringLiteral("roadsignup_b"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("systemPW")), MD5Hash::md5(QStringLiteral("pass1234")));
}

TEST_F(StaffSignUpRoad, RetrievalEndsOnTheLoginScreenWithItsPasswordEmptied)
{
    // The password-change send path carries the mobile itself, so passCodePage's count check is
    // tied to kMobile.
    const QString sendPath = action(QStringLiteral("send_changePWD_verify_code/") + kMobile);
    server.on(sendPath, Reply::ok());
    server.on(action(QStringLiteral("change_password")), Reply::ok());
    launch();
    // Typed credentials enable the login button first, so its disabled state at the end shows the
    // password was emptied.
    typeCredentials(QStringLiteral("demo"), QStringLiteral("forgotten1"));
    ASSERT_TRUE(loginScreen()->loginButton()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(loginScreen()->retrievePasswordButton()));
    auto *codePage = waitForTop<RegisterExpandPeopleViewController>();
    ASSERT_NE(codePage, nullptr);
    EXPECT_EQ(codePage->mode(), StaffVerifyCodePage::Mode::Retrieval);
    ASSERT_NO_FATAL_FAILURE(passCodePage(codePage, sendPath));

    auto *newPassword = waitForTop<RetrievePasswordViewController>();
    ASSERT_NE(newPassword, nullptr);
    // The new password is typed into both fields of this page; the next button enables only once
    // both are filled.
    TestSurface::typeText(newPassword->systemTextField(), QStringLiteral("newpass1"));
    TestSurface::typeText(newPassword->passwordTextField(), QStringLiteral("newpass1"));
    ASSERT_TRUE(test::waitUntil([&] { return newPassword->nextStepButton()->isEnabled(); }));
    // The recorder is created before the tap so the success tip cannot appear before it listens.
    test::TipRecorder tips;
    ASSERT_TRUE(TestSurface::tap(newPassword->nextStepButton()));
    ASSERT_TRUE(tips.waitFor(QStringLiteral("密码修改成功")));
    // The flow must pop back to the login screen itself, on the login stack.
    ASSERT_TRUE(test::waitUntil([&] { return loginStack() && loginStack()->topViewController() == loginScreen(); }));
    // The password change is keyed to the mobile from the code page.
    EXPECT_EQ(server.last(action(QStringLiteral("change_password"))).field(QStringLiteral("mobile")), kMobile);
    EXPECT_TRUE(loginScreen()->pwdField()->text().isEmpty());
    EXPECT_FALSE(loginScreen()->loginButton()->isEnabled());
    test::saveScreenshot(loginScreen()->view()->window(), QStringLiteral("staff_road_back_at_login"));
}

TEST_F(StaffSignUpRoad, MerchantCodePagesOpenTheHelpPageThroughTheShell)
{
    launch();
    kit::NavigationController *stack = loginStack();
    ASSERT_NE(stack, nullptr);
    // The shell pushes the help page onto the login screen's stack. popBack must then leave the
    // login screen on top again.
    Shell::current().openVerifyCodeTips(loginScreen());
    auto *tips = waitForTop<CanotGetVerifyCodeTipsViewController>();
    ASSERT_NE(tips, nullptr);
    test::saveScreenshot(tips->view()->window(), QStringLiteral("staff_code_help_page"));
    tips->popBack();
    ASSERT_TRUE(test::waitUntil([&] { return stack->topViewController() == loginScreen(); }));
}
