// The login's password field driven as a user drives it: a tap through the window, then real key
// presses into the window (the keys a hardware keyboard sends), over a remembered password.
#include "AppFixture.h"
#include "core/AccountInfo.h"
#include "core/Validators.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>

using apptest::AppFixture;
using kit::TestSurface;

namespace {

const QString LoginPath = QStringLiteral("/Corvella-Miravo/login");

QWindow *windowOf(kit::View *view) { return view->QWidget::window()->windowHandle(); }

void keys(QWindow *w, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(w, c.toLatin1());
}

void press(QWindow *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, key, mods); }

} // namespace

class LoginKeyboardTest : public AppFixture {
protected:
    // A member whose password the app remembers, and the login screen showing its marks.
    MiravoLoginViewController *openOverRememberedPassword(const QString &name)
    {
        EXPECT_TRUE(rememberPassword(name, QStringLiteral("oldpass9")));
        launch();
        MiravoLoginViewController *login = loginScreen();
        if (login) {
            EXPECT_EQ(login->pwdField()->text(), MiravoLoginViewController::RememberedPasswordMask);
        }
        return login;
    }
    QString sentHash() { return server.last(LoginPath).field(QStringLiteral("systemPW")); }
};

// Whatever the first key does over the marks (a character, a deletion either way, a select-all
// or a caret move first), the login then sends the MD5 of what the user typed.
struct FirstKeyCase {
    const char *name;
    std::function<void(QWindow *)> keysBefore;   // then "newpass1" is typed
};

class FirstKeyOverTheMarksTest : public LoginKeyboardTest, public ::testing::WithParamInterface<FirstKeyCase> {};

TEST_P(FirstKeyOverTheMarksTest, ReplacesThem)
{
    const QString name = uniqueName();
    MiravoLoginViewController *login = openOverRememberedPassword(name);
    ASSERT_TRUE(login);
    ASSERT_TRUE(TestSurface::tap(login->pwdField()));
    ASSERT_TRUE(login->pwdField()->isFirstResponder());
    QWindow *w = windowOf(login->pwdField());
    GetParam().keysBefore(w);
    keys(w, QStringLiteral("newpass1"));
    EXPECT_EQ(login->pwdField()->text(), QStringLiteral("newpass1"));
    press(w, Qt::Key_Return);
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
    EXPECT_EQ(sentHash(), MD5Hash::md5(QStringLiteral("newpass1")));
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FirstKeyOverTheMarksTest,
    ::testing::Values(FirstKeyCase{"TypedStraight", [](QWindow *) {}},
                      FirstKeyCase{"SelectAllFirst", [](QWindow *w) { press(w, Qt::Key_A, Qt::ControlModifier); }},
                      FirstKeyCase{"CaretMovedFirst", [](QWindow *w) { press(w, Qt::Key_Right); press(w, Qt::Key_Right); }},
                      FirstKeyCase{"EndThenBackspace", [](QWindow *w) { press(w, Qt::Key_End); press(w, Qt::Key_Backspace); }},
                      FirstKeyCase{"ForwardDelete", [](QWindow *w) { press(w, Qt::Key_Home); press(w, Qt::Key_Delete); }}),
    [](const ::testing::TestParamInfo<FirstKeyCase> &info) { return std::string(info.param.name); });

// A paste as the first edit replaces the marks with what was pasted.
TEST_F(LoginKeyboardTest, APasteOverTheMarksReplacesThem)
{
    const QString name = uniqueName();
    MiravoLoginViewController *login = openOverRememberedPassword(name);
    ASSERT_TRUE(login);
    ASSERT_TRUE(TestSurface::tap(login->pwdField()));
    QApplication::clipboard()->setText(QStringLiteral("pasted12"));
    press(windowOf(login->pwdField()), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(login->pwdField()->text(), QStringLiteral("pasted12"));
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
    EXPECT_EQ(sentHash(), MD5Hash::md5(QStringLiteral("pasted12")));
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

// The remembered password refused (changed elsewhere): the member types the new one over the
// marks and the second attempt sends it, and remembers it.
TEST_F(LoginKeyboardTest, ARetryAfterARefusedRememberedPasswordSendsTheNewOne)
{
    const QString name = uniqueName();
    server.on(LoginPath, test::Reply::refusal(QStringLiteral("用户名或密码错误"), QStringLiteral("1001")));
    MiravoLoginViewController *login = openOverRememberedPassword(name);
    ASSERT_TRUE(login);
    tapLogin();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(sentHash(), MD5Hash::md5(QStringLiteral("oldpass9")));
    ASSERT_TRUE(TestSurface::tapAlertButton(0));
    TestSurface::settle();
    server.on(LoginPath, test::Reply::ok(apptest::loginResult()));
    ASSERT_TRUE(TestSurface::tap(login->pwdField()));
    keys(windowOf(login->pwdField()), QStringLiteral("newpass1"));
    EXPECT_EQ(login->pwdField()->text(), QStringLiteral("newpass1"));
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
    EXPECT_EQ(sentHash(), MD5Hash::md5(QStringLiteral("newpass1")));
    EXPECT_EQ(kit::Keychain::passwordForService(MiravoKeychainService, name).value_or(QString()),
              MD5Hash::md5(QStringLiteral("newpass1")));
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

// Another member takes the device: the first member's name is replaced by typing over it (all of
// it selected), and the first member's remembered password must not go out under the new name.
TEST_F(LoginKeyboardTest, AnotherNameDoesNotSendTheFirstMembersRememberedHash)
{
    const QString first = uniqueName(QStringLiteral("first"));
    MiravoLoginViewController *login = openOverRememberedPassword(first);
    ASSERT_TRUE(login);
    ASSERT_TRUE(TestSurface::tap(login->nameField()));
    QWindow *w = windowOf(login->nameField());
    press(w, Qt::Key_A, Qt::ControlModifier);
    keys(w, QStringLiteral("second9"));
    ASSERT_EQ(login->nameField()->text(), QStringLiteral("second9"));
    if (login->loginButton()->isEnabled()) {
        tapLogin();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(LoginPath) == 1; }));
        EXPECT_NE(sentHash(), MD5Hash::md5(QStringLiteral("oldpass9")))
            << "the first member's remembered hash went out under the name second9";
    }
    kit::Keychain::deletePassword(MiravoKeychainService, first);
}
