// The login name step and the new password step: their rules, what they store and send, and
// every kind of reply.
#include "StaffSignupFixture.h"

#include "core/Validators.h"
#include "platform/NotificationCenter.h"
#include "staff/certification/StaffIdentityPhotoViewController.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/RetrievePasswordViewController.h"
#include "staff/signup/SettingLoginInfoVC.h"
#include "support/TipRecorder.h"

using kit::TestSurface;
using signuptest::action;
using test::Reply;

namespace {

const QString ErrorRed = QColor(178, 56, 56).name();
const QString ChangePassword = action("change_password");

class LoginInfoAndPassword : public signuptest::SignupScreenTest {
public:
    LoginInfoAndPassword() : SignupScreenTest(Pace::Real) {}

protected:
    // Types the text in place of the field's, with the page's update of that change made.
    static void fill(kit::TextField *field, const QString &text)
    {
        changeAndUpdate([&] {
            EXPECT_TRUE(TestSurface::deleteAll(field));
            TestSurface::typeText(field, text);
        });
    }
    static bool enabledSoon(kit::Button *button)
    {
        return button->isEnabled();
    }
};

} // namespace

TEST_F(LoginInfoAndPassword, LoginNameAndPasswordRules)
{
    auto *page = push(new SettingLoginInfoVC);
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("设置登录信息2/5"));
    struct Case {
        const char *name;
        QString login;
        QString password;
        bool nameStrip;
        bool passwordStrip;
    };
    const Case cases[] = {
        {"both valid", QStringLiteral("abcd"), QStringLiteral("abc123"), false, false},
        {"CJK after the first letter", QStringLiteral("a张三丰"), QStringLiteral("Abc12345678901234567"), false, false},
        {"name of 3", QStringLiteral("abc"), QStringLiteral("abc123"), true, false},
        {"name of 19", QStringLiteral("a123456789012345678"), QStringLiteral("abc123"), true, false},
        {"name starts with a digit", QStringLiteral("1abcd"), QStringLiteral("abc123"), true, false},
        {"name starts with an underscore", QStringLiteral("_abcd"), QStringLiteral("abc123"), true, false},
        {"name starts with CJK", QStringLiteral("张abcd"), QStringLiteral("abc123"), true, false},
        {"password of 5", QStringLiteral("abcd"), QStringLiteral("abc12"), false, true},
        {"password of 21", QStringLiteral("abcd"), QStringLiteral("abc123456789012345678"), false, true},
        {"password with a sign", QStringLiteral("abcd"), QStringLiteral("abc12!"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(page->systemTextField(), c.login);
        fill(page->passwordTextField(), c.password);
        // The strips of earlier values go 0.1 s after the last change.
        EXPECT_EQ(enabledSoon(page->nextStepButton()), !c.nameStrip && !c.passwordStrip);
        tapBackground(page);
        settle();
        ASSERT_TRUE(TestSurface::tap(page->systemTextField()));
        tapBackground(page);
        settle();
        EXPECT_EQ(page->systemRow()->showingErrorView(), c.nameStrip);
        EXPECT_EQ(page->systemTextField()->textColor().name() == ErrorRed, c.nameStrip);
        if (c.nameStrip) {
            EXPECT_EQ(page->systemRow()->errorReasonLabel()->text(), QStringLiteral("4-18位，需以字母开头加数字或下划线"));
            test::saveScreenshot(window.get(), QStringLiteral("staff_login_info_error"));
        }
        EXPECT_EQ(page->passwordRow()->showingErrorView(), c.passwordStrip);
        if (c.passwordStrip) {
            EXPECT_EQ(page->passwordRow()->errorReasonLabel()->text(), QStringLiteral("密码至少六位数字或字母"));
        }
        // The next change of a field hides its strip again, while it is edited; leaving it with
        // the same text shows the strip again. Every update these keys schedule runs here, so
        // that none is left to hide the strips of the next case.
        changeAndUpdate([&] {
            TestSurface::typeCharacter(page->systemTextField(), QStringLiteral("x"));
            TestSurface::deleteBackward(page->systemTextField());
        });
        EXPECT_FALSE(page->systemRow()->showingErrorView());
        changeAndUpdate([&] {
            TestSurface::typeCharacter(page->passwordTextField(), QStringLiteral("x"));
            TestSurface::deleteBackward(page->passwordTextField());
        });
        EXPECT_FALSE(page->passwordRow()->showingErrorView());
        EXPECT_EQ(page->systemRow()->showingErrorView(), c.nameStrip);
    }

    // A blank or a line break is never typed; empty fields show no strip.
    changeAndUpdate([&] { EXPECT_TRUE(TestSurface::deleteAll(page->passwordTextField())); });
    fill(page->systemTextField(), QStringLiteral("ab cd\n"));
    EXPECT_EQ(page->systemTextField()->text(), QStringLiteral("abcd"));
    changeAndUpdate([&] {
        EXPECT_TRUE(TestSurface::deleteAll(page->systemTextField()));
        EXPECT_TRUE(TestSurface::deleteAll(page->passwordTextField()));
    });
    ASSERT_TRUE(TestSurface::tap(page->passwordTextField()));
    tapBackground(page);
    settle();
    EXPECT_FALSE(page->systemRow()->showingErrorView());
    EXPECT_FALSE(page->passwordRow()->showingErrorView());
}

TEST_F(LoginInfoAndPassword, LoginNameCheckStoresFirstAndKeepsTheStepOnAnyFailure)
{
    const QString typed = QStringLiteral("li张三");
    const QString path = action("user_systemName/") + typed;
    auto *page = push(new SettingLoginInfoVC);
    fill(page->systemTextField(), typed);
    fill(page->passwordTextField(), QStringLiteral("pass1234"));
    ASSERT_TRUE(enabledSoon(page->nextStepButton()));
    test::saveScreenshot(window.get(), QStringLiteral("staff_login_info"));

    QList<signuptest::ReplyCase> cases = signuptest::failureReplies();
    cases.prepend({"taken", Reply::refusal(QStringLiteral("该用户名已被使用"), QStringLiteral("2208"))});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answer(path, c);
        test::TipRecorder tips;
        const int before = server.count(path);
        ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
        // The record holds the name and the hash as soon as the step is left for the check.
        const auto record = Registerinfo::existingRegisterinfo();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->system(), typed);
        EXPECT_EQ(record->password(), MD5Hash::md5(QStringLiteral("pass1234")));
        if (QByteArray(c.name) == "taken")
            expectAlert(QString(), QStringLiteral("该用户名已被使用"));
        else
            ASSERT_TRUE(tips.waitFor(signuptest::NetworkTip));
        ASSERT_TRUE(test::waitUntil([&] { return !page->isRequestRunning(); }));
        // The app may give up on a request (its time-out) before the server's thread has read it.
        test::waitUntil([&] { return server.count(path) == before + 1; });
        EXPECT_EQ(server.count(path), before + 1);
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_EQ(page->systemTextField()->text(), typed);
    }
    // The name travels as one encoded path segment, with no parameters.
    const auto sent = server.last(path);
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    EXPECT_TRUE(sent.rawQuery.isEmpty());

    // Answered like the cases, which gives back the full time-out the last case shortened: a
    // loaded machine can take longer than the short one for the yes.
    answer(path, {"accepted", Reply::ok()});
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    ASSERT_TRUE(test::waitUntil([&] { return !page->isRequestRunning(); }));
    // The identity photos are the next step.
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<CreateNewUserUploadPhotoViewController *>(nav->topViewController()) != nullptr; }));
}

TEST_F(LoginInfoAndPassword, NewPasswordMustBeValidAndTypedTwice)
{
    auto *page = push(new RetrievePasswordViewController);
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("设置新密码"));
    EXPECT_EQ(page->nextStepButton()->currentTitle(), QStringLiteral("确认"));
    EXPECT_TRUE(page->systemTextField()->isSecureTextEntry());
    EXPECT_TRUE(page->passwordTextField()->isSecureTextEntry());

    // Two valid passwords that differ: "确认" stays off and ending the editing says so.
    fill(page->systemTextField(), QStringLiteral("abc123"));
    fill(page->passwordTextField(), QStringLiteral("abc124"));
    EXPECT_FALSE(enabledSoon(page->nextStepButton()));
    // A finger on the empty background below the rows ends the editing.
    ASSERT_TRUE(TestSurface::tapGesture(page->wrapScrollview(), QPointF(160, 300)));
    EXPECT_FALSE(page->passwordTextField()->isFirstResponder());
    expectAlert(QString(), QStringLiteral("两次密码不一致"));
    EXPECT_FALSE(page->nextStepButton()->isEnabled());

    // Too short in both: each row shows its strip, no alert.
    fill(page->systemTextField(), QStringLiteral("abc12"));
    tapBackground(page);
    fill(page->passwordTextField(), QStringLiteral("abc12"));
    tapBackground(page);
    settle();
    EXPECT_TRUE(page->systemRow()->showingErrorView());
    EXPECT_TRUE(page->passwordRow()->showingErrorView());
    EXPECT_EQ(page->passwordRow()->errorReasonLabel()->text(), QStringLiteral("密码至少六位数字或字母"));
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_FALSE(page->nextStepButton()->isEnabled());
    test::saveScreenshot(window.get(), QStringLiteral("staff_new_password_error"));

    // A space is never typed; equal valid passwords enable "确认".
    fill(page->systemTextField(), QStringLiteral("abc 123"));
    fill(page->passwordTextField(), QStringLiteral("abc123"));
    EXPECT_EQ(page->systemTextField()->text(), QStringLiteral("abc123"));
    EXPECT_TRUE(enabledSoon(page->nextStepButton()));
    tapBackground(page);
    settle();
    EXPECT_TRUE(page->nextStepButton()->isEnabled());
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

TEST_F(LoginInfoAndPassword, NewPasswordIsSentHashedWithTheNumberAndCode)
{
    const auto record = Registerinfo::sharedRegisterinfo();
    record->setRetrieveMobile(QStringLiteral("13800138000"));
    record->setVerifyCode(QStringLiteral("123456"));
    auto *page = push(new RetrievePasswordViewController);
    fill(page->systemTextField(), QStringLiteral("newpass1"));
    fill(page->passwordTextField(), QStringLiteral("newpass1"));
    ASSERT_TRUE(enabledSoon(page->nextStepButton()));
    test::saveScreenshot(window.get(), QStringLiteral("staff_new_password"));

    int cleared = 0;
    QObject observer;
    kit::NotificationCenter::defaultCenter().addObserver(&observer, StaffClearPassWordNotification,
                                                         [&](const kit::Notification &) { ++cleared; });
    QList<signuptest::ReplyCase> cases = signuptest::failureReplies();
    cases.prepend({"wrong code", Reply::refusal(QStringLiteral("验证码错误"), QStringLiteral("2204"))});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answer(ChangePassword, c);
        test::TipRecorder tips;
        ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
        if (QByteArray(c.name) == "wrong code")
            expectAlert(QString(), QStringLiteral("验证码错误"));
        else
            ASSERT_TRUE(tips.waitFor(signuptest::NetworkTip));
        ASSERT_TRUE(test::waitUntil([&] { return !page->isRequestRunning(); }));
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_EQ(cleared, 0);
        EXPECT_EQ(page->passwordTextField()->text(), QStringLiteral("newpass1"));
    }

    answer(ChangePassword, {"changed", Reply::ok()});
    test::TipRecorder tips;
    ASSERT_TRUE(TestSurface::tap(page->nextStepButton()));
    ASSERT_TRUE(tips.waitFor(QStringLiteral("密码修改成功")));
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers().size() == 1; }));
    EXPECT_EQ(cleared, 1);
    const auto sent = server.last(ChangePassword);
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.field(QStringLiteral("mobile")), QStringLiteral("13800138000"));
    EXPECT_EQ(sent.field(QStringLiteral("verifyCode")), QStringLiteral("123456"));
    EXPECT_EQ(sent.field(QStringLiteral("newPWD")), MD5Hash::md5(QStringLiteral("newpass1")));
    EXPECT_FALSE(QString::fromUtf8(sent.body).contains(QStringLiteral("newpass1")));
    // The record keeps what the retrieval wrote.
    EXPECT_EQ(Registerinfo::sharedRegisterinfo()->retrieveMobile(), QStringLiteral("13800138000"));
}
