// The SMS-code pages: the grouped mobile field, the code request and the code check of each
// flow with every kind of reply, the countdown, and what each flow hands to its next step.
#include "StaffSignupFixture.h"

#include "platform/RunLoop.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/CanotGetVerifyCodeTipsViewController.h"
#include "staff/signup/CertifyValidationMSGViewController.h"
#include "staff/signup/RegisterExpandPeopleViewController.h"
#include "staff/signup/RetrievePasswordViewController.h"
#include "staff/signup/SettingLoginInfoVC.h"
#include "support/TipRecorder.h"

using kit::TestSurface;
using signuptest::action;
using test::Reply;

namespace {

const QString kMobile = QStringLiteral("13912345678");
const QString kGrouped = QStringLiteral("139 1234 5678");
const QString SendRegist = action("send_regist_verify_code");
const QString CheckCode = action("check_regist_verify_code");
const QString SendCertification = action("send_verify_code");
const QString SendRetrieval = action("send_changePWD_verify_code/") + kMobile;
const QString ErrorRed = QColor(178, 56, 56).name();

Reply tokenReply(const QString &token = QStringLiteral("SMS-1"))
{
    return Reply::ok(QJsonObject{{QStringLiteral("smsToken"), token}});
}

class VerifyCodePage : public signuptest::SignupScreenTest {
public:
    VerifyCodePage() : SignupScreenTest(Pace::Real) {}

protected:
    RegisterExpandPeopleViewController *openSignUp(const QString &title = RegisterExpandPeopleSignUpTitle)
    {
        auto *page = new RegisterExpandPeopleViewController;
        page->setTitleStr(title);
        return push(page);
    }
    // Types the mobile, with the page's updates of the keys made, and finds the code button on.
    static void typeMobile(StaffVerifyCodePage *page, const QString &mobile = kMobile)
    {
        changeAndUpdate([&] { TestSurface::typeText(page->mobileTextField(), mobile); });
        ASSERT_TRUE(page->getVerifyCodeButton()->isEnabled());
    }
    // Types the code, with the page's updates of the keys made (a late one would hide a strip or
    // turn a button on again).
    static void typeCode(StaffVerifyCodePage *page, const QString &code)
    {
        changeAndUpdate([&] { TestSurface::typeText(page->verifyCodeTextField(), code); });
    }
    void requestCode(StaffVerifyCodePage *page, const QString &path)
    {
        const int before = server.count(path);
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(path) == before + 1 && !page->isRequestRunning(); }));
        settle();
    }
    static bool nextEnabledSoon(StaffVerifyCodePage *page)
    {
        return page->nextStepButton()->isEnabled();
    }
};

} // namespace

TEST_F(VerifyCodePage, SignUpAndRetrievalGroupTheMobileAsItIsTyped)
{
    auto *page = openSignUp();
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("注册用户1/5"));
    EXPECT_EQ(page->getVerifyCodeButton()->currentTitle(), QStringLiteral("获取验证码"));
    EXPECT_FALSE(page->getVerifyCodeButton()->isEnabled());
    EXPECT_FALSE(page->nextStepButton()->isEnabled());
    kit::TextField *field = page->mobileTextField();

    // Every key has its update run at once. A button that has turned does not show that the
    // updates are done: the first of them already sees the whole text, and one still due after
    // the editing ends would hide the strip shown at the end.
    changeAndUpdate([&] { TestSurface::typeText(field, QStringLiteral("1391")); });
    EXPECT_EQ(field->text(), QStringLiteral("139 1"));
    EXPECT_EQ(field->caretPosition(), 5);   // behind the new space and digit
    changeAndUpdate([&] { TestSurface::typeText(field, QStringLiteral("2345678")); });
    EXPECT_EQ(field->text(), kGrouped);
    ASSERT_TRUE(page->getVerifyCodeButton()->isEnabled());

    // A twelfth digit lengthens the last group and makes the number invalid.
    changeAndUpdate([&] { TestSurface::typeCharacter(field, QStringLiteral("9")); });
    EXPECT_EQ(field->text(), QStringLiteral("139 1234 56789"));
    ASSERT_FALSE(page->getVerifyCodeButton()->isEnabled());
    changeAndUpdate([&] { TestSurface::deleteBackward(field); });

    // Deleting the space puts it back and leaves the caret in front of it.
    field->setCaretPosition(4);
    changeAndUpdate([&] { TestSurface::deleteBackward(field); });
    EXPECT_EQ(field->text(), kGrouped);
    EXPECT_EQ(field->caretPosition(), 3);
    // Deleting the first digit of a group leaves the caret in front of the space.
    field->setCaretPosition(5);
    changeAndUpdate([&] { TestSurface::deleteBackward(field); });
    EXPECT_EQ(field->text(), QStringLiteral("139 2345 678"));
    EXPECT_EQ(field->caretPosition(), 3);

    // A pasted letter empties the field.
    changeAndUpdate([&] { TestSurface::paste(field, QStringLiteral("a")); });
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(page->getVerifyCodeButton()->isEnabled());

    // Ending the editing with a malformed number shows the strip and red text.
    changeAndUpdate([&] { TestSurface::typeText(field, QStringLiteral("2391")); });
    tapBackground(page);
    settle();
    EXPECT_TRUE(page->mobileRow()->showingErrorView());
    EXPECT_EQ(page->mobileRow()->errorReasonLabel()->text(), QStringLiteral("手机号格式不正确"));
    EXPECT_EQ(field->textColor().name(), ErrorRed);
    test::saveScreenshot(window.get(), QStringLiteral("staff_signup_code_mobile_error"));
}

TEST_F(VerifyCodePage, SignUpGoesOnOnlyWithTheTokenOfAnAcceptedCodeRequest)
{
    server.on(SendRegist, tokenReply(QStringLiteral("SMS-42")));
    server.on(CheckCode, Reply::ok());
    auto *page = openSignUp();
    typeMobile(page);
    typeCode(page, QStringLiteral("123456"));
    EXPECT_FALSE(nextEnabledSoon(page)) << "no code was requested on this page";

    requestCode(page, SendRegist);
    EXPECT_EQ(server.last(SendRegist).method, QStringLiteral("GET"));
    EXPECT_EQ(server.last(SendRegist).queryValue(QStringLiteral("mobile")), kMobile);
    EXPECT_EQ(page->SMSTOKEN(), QStringLiteral("SMS-42"));
    EXPECT_TRUE(page->countdown()->isCounting());
    EXPECT_FALSE(page->mobileTextField()->isEnabled());
    EXPECT_EQ(page->getVerifyCodeButton()->currentTitle(), QStringLiteral("30秒后可重发"));
    ASSERT_TRUE(test::waitUntil([&] { return page->nextStepButton()->isEnabled(); }));
    test::saveScreenshot(window.get(), QStringLiteral("staff_signup_code_counting"));

    // The check is sent once however often "下一步" is tapped while it runs.
    server.on(CheckCode, Reply::ok().heldBack());
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(CheckCode) == 1; }));
    const auto record = Registerinfo::existingRegisterinfo();
    ASSERT_NE(record, nullptr) << "the page is stored before the check";
    EXPECT_EQ(record->userMobile(), kMobile);
    EXPECT_EQ(record->verifyCode(), QStringLiteral("123456"));
    EXPECT_EQ(record->smstoken(), QStringLiteral("SMS-42"));
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<SettingLoginInfoVC *>(nav->topViewController()); }));
    EXPECT_EQ(server.count(CheckCode), 1);
    const auto check = server.last(CheckCode);
    EXPECT_EQ(check.method, QStringLiteral("POST"));
    EXPECT_EQ(check.field(QStringLiteral("phone")), kMobile);
    EXPECT_EQ(check.field(QStringLiteral("verifyCode")), QStringLiteral("123456"));
    EXPECT_EQ(check.field(QStringLiteral("smsToken")), QStringLiteral("SMS-42"));
    // The countdown goes on beneath the next step.
    EXPECT_TRUE(page->countdown()->isCounting());
}

// A refused or failed code request stops the countdown at once (it still counts as a send);
// a refusal reads as a title-less alert with the server's text and marks the number red.
TEST_F(VerifyCodePage, SignUpAndRetrievalCodeRequestThatFails)
{
    struct Flow {
        const char *name;
        QString title;
        QString path;
    };
    const Flow flows[] = {
        {"sign-up", RegisterExpandPeopleSignUpTitle, SendRegist},
        {"retrieval", RegisterExpandPeopleRetrievalTitle, SendRetrieval},
    };
    QList<signuptest::ReplyCase> cases = signuptest::failureReplies();
    cases.prepend({"refused", Reply::refusal(QStringLiteral("发送过于频繁"), QStringLiteral("2210"))});
    for (const Flow &flow : flows) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(flow.name) + ": " + c.name);
            answer(flow.path, c);
            test::TipRecorder tips;
            auto *page = openSignUp(flow.title);
            typeMobile(page);
            ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
            EXPECT_TRUE(page->countdown()->isCounting()) << "the countdown starts before the request";
            const bool refused = QByteArray(c.name) == "refused";
            if (refused) {
                expectAlert(QString(), QStringLiteral("发送过于频繁"));
                EXPECT_EQ(page->mobileTextField()->textColor().name(), ErrorRed);
            } else {
                ASSERT_TRUE(tips.waitFor(signuptest::NetworkTip));
                EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
            }
            ASSERT_TRUE(test::waitUntil([&] { return !page->isRequestRunning(); }));
            EXPECT_FALSE(page->countdown()->isCounting());
            EXPECT_EQ(page->countdown()->sendCount(), 1);
            EXPECT_EQ(page->getVerifyCodeButton()->currentTitle(), QStringLiteral("重获验证码"));
            EXPECT_TRUE(page->mobileTextField()->isEnabled());
            EXPECT_EQ(page->mobileTextField()->text(), kGrouped) << "no failure clears the typed text";
            EXPECT_EQ(page->SMSTOKEN(), QString());
            nav->popToRootViewController(false);
            settle();
        }
    }
}

TEST_F(VerifyCodePage, SignUpCodeCheckThatFails)
{
    server.on(SendRegist, tokenReply());
    QList<signuptest::ReplyCase> cases = signuptest::failureReplies();
    cases.prepend({"refused", Reply::refusal(QStringLiteral("验证码错误"), QStringLiteral("2204"))});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *page = openSignUp();
        typeMobile(page);
        requestCode(page, SendRegist);
        typeCode(page, QStringLiteral("000000"));
        ASSERT_TRUE(page->nextStepButton()->isEnabled());
        answer(CheckCode, c);
        test::TipRecorder tips;
        ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
        const bool refused = QByteArray(c.name) == "refused";
        if (refused)
            expectAlert(QString(), QStringLiteral("验证码错误"));
        else
            ASSERT_TRUE(tips.waitFor(signuptest::NetworkTip));
        ASSERT_TRUE(test::waitUntil([&] { return !page->isRequestRunning(); }));
        // Only a refusal stops the countdown.
        EXPECT_EQ(page->countdown()->isCounting(), !refused);
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_EQ(page->verifyCodeTextField()->text(), QStringLiteral("000000"));
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(VerifyCodePage, RetrievalHandsTheNumberAndTheUncheckedCodeToTheNewPassword)
{
    server.on(SendRetrieval, Reply::ok());
    auto *page = openSignUp(RegisterExpandPeopleRetrievalTitle);
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("找回密码"));
    typeMobile(page);
    requestCode(page, SendRetrieval);
    EXPECT_EQ(server.last(SendRetrieval).method, QStringLiteral("GET"));
    EXPECT_TRUE(server.last(SendRetrieval).rawQuery.isEmpty());
    typeCode(page, QStringLiteral("654321"));
    ASSERT_TRUE(page->nextStepButton()->isEnabled());
    test::saveScreenshot(window.get(), QStringLiteral("staff_retrieval_code"));
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    settle();
    EXPECT_TRUE(qobject_cast<RetrievePasswordViewController *>(nav->topViewController()));
    EXPECT_EQ(server.count(CheckCode), 0);
    const auto record = Registerinfo::existingRegisterinfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->retrieveMobile(), kMobile);
    EXPECT_EQ(record->verifyCode(), QStringLiteral("654321"));
    EXPECT_EQ(record->userMobile(), QString());
}

TEST_F(VerifyCodePage, CertificationOffersTheEarlierNumberAndCountsOnlyAcceptedCodes)
{
    logIn(QStringLiteral("tok-cert"));
    CertificationPersonInfo::sharedCertificationPersonInfo()->setUserMobile(kMobile);
    auto *page = push(new CertifyValidationMSGViewController);
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("验证手机号1/4"));
    EXPECT_EQ(page->wrapScrollview(), nullptr);
    EXPECT_EQ(page->mobileTextField()->text(), kGrouped);
    EXPECT_TRUE(page->getVerifyCodeButton()->isEnabled());
    test::saveScreenshot(window.get(), QStringLiteral("staff_certification_code"));

    // A refusal goes into the mobile row's strip; nothing counts.
    server.on(SendCertification, Reply::refusal(QStringLiteral("手机号与账户不符"), QStringLiteral("2211")));
    requestCode(page, SendCertification);
    EXPECT_EQ(server.last(SendCertification).method, QStringLiteral("POST"));
    EXPECT_EQ(server.last(SendCertification).field(QStringLiteral("mobile")), kMobile);
    EXPECT_EQ(server.last(SendCertification).field(QStringLiteral("access_token")), QStringLiteral("tok-cert"));
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_TRUE(page->mobileRow()->showingErrorView());
    EXPECT_EQ(page->mobileRow()->errorReasonLabel()->text(), QStringLiteral("手机号与账户不符"));
    EXPECT_EQ(page->countdown()->sendCount(), 0);
    EXPECT_FALSE(page->countdown()->isCounting());

    // A transport failure (an expired session among them) is the "验证账号出错" alert.
    for (const auto &c : signuptest::failureReplies()) {
        SCOPED_TRACE(c.name);
        answer(SendCertification, c);
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        expectAlert(QStringLiteral("验证账号出错"), QStringLiteral("连接失败,请检查你的网络设置"));
        EXPECT_EQ(page->countdown()->sendCount(), 0);
        EXPECT_EQ(shell->loginCount(), 0);
    }

    answer(SendCertification, {"sent", Reply::ok()});
    requestCode(page, SendCertification);
    EXPECT_EQ(page->countdown()->sendCount(), 1);
    EXPECT_TRUE(page->countdown()->isCounting());
    EXPECT_FALSE(page->mobileTextField()->isEnabled());
}

TEST_F(VerifyCodePage, CertificationCheckUsesTheAccessTokenAndHandsOverTheNumber)
{
    logIn(QStringLiteral("tok-cert"));
    server.on(SendCertification, Reply::ok());
    auto *page = push(new CertifyValidationMSGViewController);
    EXPECT_EQ(page->mobileTextField()->text(), QString());
    // Grouped by the page's update after a key (due at once here, run before the next key as
    // between a user's keys). Every update a key schedules has run before the test goes on: a
    // late one would hide the strip of the check's refusal.
    changeAndUpdate([&] { TestSurface::typeText(page->mobileTextField(), kMobile); });
    EXPECT_EQ(page->mobileTextField()->text(), kGrouped);
    requestCode(page, SendCertification);
    typeCode(page, QStringLiteral("111111"));
    ASSERT_TRUE(page->nextStepButton()->isEnabled());

    server.on(CheckCode, Reply::refusal(QStringLiteral("验证码错误"), QStringLiteral("2204")));
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    ASSERT_TRUE(test::waitUntil([&] { return page->verifyCodeRow()->showingErrorView(); }));
    EXPECT_EQ(page->verifyCodeRow()->errorReasonLabel()->text(), QStringLiteral("验证码错误"));
    EXPECT_EQ(page->verifyCodeTextField()->textColor().name(), ErrorRed);
    EXPECT_TRUE(page->countdown()->isCounting()) << "a refused check leaves the countdown alone";
    EXPECT_EQ(CertificationPersonInfo::sharedCertificationPersonInfo()->userMobile(), QString());

    server.on(CheckCode, Reply::ok());
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    ASSERT_TRUE(test::waitUntil([&] {
        return CertificationPersonInfo::sharedCertificationPersonInfo()->userMobile() == kMobile;
    }));
    const auto check = server.last(CheckCode);
    EXPECT_EQ(check.field(QStringLiteral("phone")), kMobile);
    EXPECT_EQ(check.field(QStringLiteral("verifyCode")), QStringLiteral("111111"));
    EXPECT_EQ(check.field(QStringLiteral("smsToken")), QStringLiteral("tok-cert"));

    // Whenever the page goes out of sight its countdown ends and the button offers a new code.
    nav->pushViewController(new kit::ViewController, false);
    settle();
    EXPECT_FALSE(page->countdown()->isCounting());
    EXPECT_EQ(page->getVerifyCodeButton()->currentTitle(), QStringLiteral("重获验证码"));
    EXPECT_TRUE(page->mobileTextField()->isEnabled());
}

// The countdown under the time scale, on each of the three pages: the page's own timer ticks each
// (scaled) second from 30 to 1, and how it ends depends on how many codes this page has asked for.
struct CountdownPage {
    const char *name;
    StaffVerifyCodePage *(*make)();
    QString sendPath;
    Reply reply;
};

static void PrintTo(const CountdownPage &page, std::ostream *os) { *os << page.name; }

class VerifyCodeCountdownTest : public signuptest::SignupScreenTest, public ::testing::WithParamInterface<CountdownPage> {
public:
    VerifyCodeCountdownTest() : SignupScreenTest(Pace::Fast) {}
};

static StaffVerifyCodePage *registerPage(const QString &title)
{
    auto *page = new RegisterExpandPeopleViewController;
    page->setTitleStr(title);
    return page;
}

TEST_P(VerifyCodeCountdownTest, CountsDownEachSecondAndEndsBySendCount)
{
    const CountdownPage c = GetParam();
    logIn(QStringLiteral("tok-countdown"));
    server.on(c.sendPath, c.reply);
    StaffVerifyCodePage *page = push(c.make());
    TestSurface::typeText(page->mobileTextField(), kMobile);
    ASSERT_TRUE(test::waitUntil([&] { return page->getVerifyCodeButton()->isEnabled(); }));

    const QString expectedEnd[] = {
        QStringLiteral("重获验证码"), QStringLiteral("重获验证码"), QStringLiteral("收不到短信?"),
        QStringLiteral("重获验证码"), QStringLiteral("重获验证码"), QStringLiteral("收不到短信?"),
        QStringLiteral("重获验证码"), QStringLiteral("重获验证码"), QStringLiteral("联系客服"),
        QStringLiteral("联系客服"),
    };
    for (int send = 1; send <= 10; ++send) {
        SCOPED_TRACE(send);
        if (send == 10) {
            // From the ninth send on the button calls the hotline; a new code comes by the page's
            // own action.
            page->getVerifyCode();
        } else {
            ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        }
        // The certification page counts down once the code was sent.
        ASSERT_TRUE(test::waitUntil([&] { return page->countdown()->sendCount() == send; }));
        EXPECT_TRUE(page->getVerifyCodeButton()->currentTitle().endsWith(QStringLiteral("秒后可重发")));
        EXPECT_FALSE(page->getVerifyCodeButton()->isUserInteractionEnabled());
        EXPECT_TRUE(page->getVerifyCodeButton()->isEnabled()) << "it keeps its enabled look";
        EXPECT_FALSE(page->mobileTextField()->isEnabled());
        if (send == 1) {
            ASSERT_TRUE(test::waitUntil([&] { return page->countdown()->secondsLeft() <= 20; }));
            const int left = page->countdown()->secondsLeft();
            EXPECT_EQ(page->getVerifyCodeButton()->currentTitle(), QStringLiteral("%1秒后可重发").arg(left));
        }
        ASSERT_TRUE(test::waitUntil([&] { return !page->countdown()->isCounting(); }));
        EXPECT_EQ(page->countdown()->secondsLeft(), 1) << "the last title shown was 1";
        EXPECT_EQ(page->getVerifyCodeButton()->currentTitle(), expectedEnd[send - 1]);
        EXPECT_TRUE(page->getVerifyCodeButton()->isUserInteractionEnabled());
        EXPECT_TRUE(page->mobileTextField()->isEnabled());
        EXPECT_EQ(page->countdown()->sendCount(), send);
        if (expectedEnd[send - 1] == QStringLiteral("收不到短信?")) {
            // The help page opens, and the button offers a new code shortly after.
            ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
            settle();
            auto *tips = qobject_cast<CanotGetVerifyCodeTipsViewController *>(nav->topViewController());
            ASSERT_NE(tips, nullptr);
            if (send == 3 && c.sendPath == SendRetrieval) {
                EXPECT_EQ(tips->navigationBarView()->titleLabel()->text(), QStringLiteral("收不到验证码"));
                test::saveScreenshot(window.get(), QStringLiteral("staff_code_help"));
            }
            tips->popBack();
            settle();
            ASSERT_TRUE(test::waitUntil([&] { return page->getVerifyCodeButton()->currentTitle() == QStringLiteral("重获验证码"); }));
        }
    }
    EXPECT_EQ(server.count(c.sendPath), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, VerifyCodeCountdownTest,
    ::testing::Values(
        CountdownPage{"SignUp", [] { return registerPage(RegisterExpandPeopleSignUpTitle); }, SendRegist, tokenReply()},
        CountdownPage{"Retrieval", [] { return registerPage(RegisterExpandPeopleRetrievalTitle); }, SendRetrieval, Reply::ok()},
        CountdownPage{"Certification", []() -> StaffVerifyCodePage * { return new CertifyValidationMSGViewController; },
                      SendCertification, Reply::ok()}),
    [](const ::testing::TestParamInfo<CountdownPage> &info) { return std::string(info.param.name); });
