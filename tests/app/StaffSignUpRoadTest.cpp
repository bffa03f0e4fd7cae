// The staff sign-up and the password retrieval as they start from the login screen: the code
// page on the login's own stack, the login name step and the agency step up to the hand-over,
// and a retrieval that ends on the login screen with its password emptied.
#include "AppFixture.h"
#include "core/Validators.h"
#include "platform/ui/TestSurface.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/CanotGetVerifyCodeTipsViewController.h"
#include "staff/signup/RegisterChannelViewController.h"
#include "staff/signup/RegisterExpandPeopleViewController.h"
#include "staff/signup/RetrievePasswordViewController.h"
#include "staff/signup/SettingLoginInfoVC.h"
#include "support/Harness.h"
#include "support/TipRecorder.h"
#include "ui/Shell.h"

using apptest::AppFixture;
using kit::TestSurface;
using test::Reply;

namespace {

QString action(const QString &name)
{
    return QStringLiteral("/Corvella-Miravo/") + name;
}

const QString kMobile = QStringLiteral("13912345678");

class StaffSignUpRoad : public AppFixture {
protected:
    kit::NavigationController *loginStack() const
    {
        return loginScreen() ? loginScreen()->navigationController() : nullptr;
    }
    template <class Page>
    Page *waitForTop()
    {
        Page *page = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            page = loginStack() ? qobject_cast<Page *>(loginStack()->topViewController()) : nullptr;
            return page != nullptr;
        }));
        if (page)
            settle();
        return page;
    }
    // Types the number, asks for a code, types the code and goes on.
    void passCodePage(RegisterExpandPeopleViewController *page, const QString &sendPath)
    {
        TestSurface::typeText(page->mobileTextField(), kMobile);
        ASSERT_TRUE(test::waitUntil([&] { return page->getVerifyCodeButton()->isEnabled(); }));
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(sendPath) == 1 && !page->isRequestRunning(); }));
        TestSurface::typeText(page->verifyCodeTextField(), QStringLiteral("123456"));
        ASSERT_TRUE(test::waitUntil([&] { return page->nextStepButton()->isEnabled(); }));
        test::saveScreenshot(page->view()->window(), page->mode() == StaffVerifyCodePage::Mode::SignUp
                                                         ? QStringLiteral("staff_road_code_signup")
                                                         : QStringLiteral("staff_road_code_retrieval"));
        ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    }
};

} // namespace

TEST_F(StaffSignUpRoad, FromTheLoginScreenThroughCodeLoginNameAndAgency)
{
    server.on(action(QStringLiteral("send_regist_verify_code")), Reply::ok(QJsonObject{{QStringLiteral("smsToken"), QStringLiteral("SMS-7")}}));
    server.on(action(QStringLiteral("check_regist_verify_code")), Reply::ok());
    server.on(action(QStringLiteral("user_systemName/newstaff")), Reply::ok());
    server.on(action(QStringLiteral("validate/proxy/8001")), Reply::ok(QJsonObject{{QStringLiteral("proxyNo"), QStringLiteral("8001")}}));
    launch();
    ASSERT_TRUE(TestSurface::tap(loginScreen()->serviceLineButton()));
    auto *codePage = waitForTop<RegisterExpandPeopleViewController>();
    ASSERT_NE(codePage, nullptr);
    EXPECT_EQ(codePage->titleStr(), QStringLiteral("注册用户1/5"));
    EXPECT_EQ(codePage->mode(), StaffVerifyCodePage::Mode::SignUp);
    passCodePage(codePage, action(QStringLiteral("send_regist_verify_code")));

    auto *loginInfo = waitForTop<SettingLoginInfoVC>();
    ASSERT_NE(loginInfo, nullptr);
    TestSurface::typeText(loginInfo->systemTextField(), QStringLiteral("newstaff"));
    TestSurface::typeText(loginInfo->passwordTextField(), QStringLiteral("pass1234"));
    ASSERT_TRUE(test::waitUntil([&] { return loginInfo->nextStepButton()->isEnabled(); }));
    test::saveScreenshot(loginInfo->view()->window(), QStringLiteral("staff_road_login_info"));
    ASSERT_TRUE(TestSurface::tap(loginInfo->nextStepButton()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(action(QStringLiteral("user_systemName/newstaff"))) == 1
                                             && !loginInfo->isRequestRunning(); }));

    // The photo, identity and bank steps come between; the agency step follows the bank card on
    // the same stack.
    auto *agency = new RegisterChannelViewController;
    loginStack()->pushViewController(agency, false);
    settle();
    agency->merchantsSNNumberTextField()->becomeFirstResponder();
    TestSurface::typeText(agency->merchantsSNNumberTextField(), QStringLiteral("8001"));
    ASSERT_TRUE(test::waitUntil([&] { return agency->continuBtn()->isEnabled(); }));
    test::saveScreenshot(agency->view()->window(), QStringLiteral("staff_road_agency"));
    ASSERT_TRUE(TestSurface::tap(agency->continuBtn()));
    ASSERT_TRUE(waitForAlert());
    TestSurface::tapAlertButton(QStringLiteral("继续"));
    settle();

    // What the submission receives.
    const auto record = Registerinfo::existingRegisterinfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->userMobile(), kMobile);
    EXPECT_EQ(record->smstoken(), QStringLiteral("SMS-7"));
    EXPECT_EQ(record->system(), QStringLiteral("newstaff"));
    EXPECT_EQ(record->password(), MD5Hash::md5(QStringLiteral("pass1234")));
    EXPECT_EQ(record->proxyNo(), QStringLiteral("8001"));
    EXPECT_EQ(loginStack()->viewControllers().first(), loginScreen());
}

TEST_F(StaffSignUpRoad, RetrievalEndsOnTheLoginScreenWithItsPasswordEmptied)
{
    const QString sendPath = action(QStringLiteral("send_changePWD_verify_code/") + kMobile);
    server.on(sendPath, Reply::ok());
    server.on(action(QStringLiteral("change_password")), Reply::ok());
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("forgotten1"));
    ASSERT_TRUE(loginScreen()->loginButton()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(loginScreen()->retrievePasswordButton()));
    auto *codePage = waitForTop<RegisterExpandPeopleViewController>();
    ASSERT_NE(codePage, nullptr);
    EXPECT_EQ(codePage->mode(), StaffVerifyCodePage::Mode::Retrieval);
    passCodePage(codePage, sendPath);

    auto *newPassword = waitForTop<RetrievePasswordViewController>();
    ASSERT_NE(newPassword, nullptr);
    TestSurface::typeText(newPassword->systemTextField(), QStringLiteral("newpass1"));
    TestSurface::typeText(newPassword->passwordTextField(), QStringLiteral("newpass1"));
    ASSERT_TRUE(test::waitUntil([&] { return newPassword->nextStepButton()->isEnabled(); }));
    test::TipRecorder tips;
    ASSERT_TRUE(TestSurface::tap(newPassword->nextStepButton()));
    ASSERT_TRUE(tips.waitFor(QStringLiteral("密码修改成功")));
    ASSERT_TRUE(test::waitUntil([&] { return loginStack() && loginStack()->topViewController() == loginScreen(); }));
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
    Shell::current().openVerifyCodeTips(loginScreen());
    auto *tips = waitForTop<CanotGetVerifyCodeTipsViewController>();
    ASSERT_NE(tips, nullptr);
    test::saveScreenshot(tips->view()->window(), QStringLiteral("staff_code_help_page"));
    tips->popBack();
    ASSERT_TRUE(test::waitUntil([&] { return stack->topViewController() == loginScreen(); }));
}
