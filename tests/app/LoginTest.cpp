// The login screen against a FakeServer: the buttons, the remembered password, the reply, the
// account gates, the success sequence, re-login over a deep screen and logout.
#include "AppFixture.h"
#include "platform/ChildProcess.h"
#include "core/AccountInfo.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "core/Validators.h"
#include "core/messages/LMMessageList.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "support/Harness.h"
#include "support/LogCapture.h"
#include "support/TipRecorder.h"
#include "ui/ScreenRequest.h"
#include "ui/Shell.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>

using apptest::AppFixture;
using apptest::loginResult;
using apptest::NotificationRecorder;
using kit::TestSurface;

namespace {

const QString LoginPath = QStringLiteral("/Corvella-Miravo/login");

kit::UserDefaults &defaults() { return kit::UserDefaults::standardUserDefaults(); }

QString keychainHash(const QString &name)
{
    return kit::Keychain::passwordForService(MiravoKeychainService, name).value_or(QString());
}

} // namespace

class LoginTest : public AppFixture {};

TEST_F(LoginTest, LoginButtonFollowsTheTextsAsTheyWereBeforeTheKeystroke)
{
    launch();
    MiravoLoginViewController *login = loginScreen();
    TestSurface::typeText(login->nameField(), QStringLiteral("abc"));
    TestSurface::typeText(login->pwdField(), QStringLiteral("12345"));
    ASSERT_TRUE(TestSurface::pressReturn(login->pwdField()));
    EXPECT_FALSE(login->loginButton()->isEnabled()) << "a three-character name";

    TestSurface::typeText(login->nameField(), QStringLiteral("d"));
    EXPECT_FALSE(login->loginButton()->isEnabled()) << "the keystroke saw the name before it";
    ASSERT_TRUE(TestSurface::pressReturn(login->nameField()));   // on to the password
    EXPECT_FALSE(login->loginButton()->isEnabled());
    ASSERT_TRUE(TestSurface::pressReturn(login->pwdField()));
    EXPECT_TRUE(login->loginButton()->isEnabled()) << "four and five characters, at the next update";

    // Clearing the name empties both fields and disables the button.
    ASSERT_TRUE(TestSurface::tap(login->nameField()));
    ASSERT_TRUE(TestSurface::tap(login->userClearButton()));
    EXPECT_TRUE(login->nameField()->text().isEmpty());
    EXPECT_TRUE(login->pwdField()->text().isEmpty());
    EXPECT_FALSE(login->loginButton()->isEnabled());
}

TEST_F(LoginTest, ClearButtonsShowOnlyForTheFieldBeingEdited)
{
    launch();
    MiravoLoginViewController *login = loginScreen();
    EXPECT_TRUE(login->userClearButton()->isHidden());
    EXPECT_TRUE(login->pwdClearButton()->isHidden());
    ASSERT_TRUE(TestSurface::tap(login->nameField()));
    EXPECT_FALSE(login->userClearButton()->isHidden());
    EXPECT_TRUE(login->pwdClearButton()->isHidden());
    ASSERT_TRUE(TestSurface::pressReturn(login->nameField()));   // moves to the password
    EXPECT_TRUE(login->pwdField()->isFirstResponder());
    EXPECT_TRUE(login->userClearButton()->isHidden());
    EXPECT_FALSE(login->pwdClearButton()->isHidden());
    ASSERT_TRUE(TestSurface::pressReturn(login->pwdField()));    // closes the keyboard, does not log in
    EXPECT_TRUE(login->pwdClearButton()->isHidden());
    EXPECT_EQ(server.count(LoginPath), 0);
}

// The remember-password matrix: the toggle, a remembered hash, and whether the password is
// edited decide what is sent and what the keychain holds afterwards.
struct RememberCase {
    const char *name;
    bool toggleOn;          // the stored toggle when the screen opens
    bool storedHash;        // a hash in the keychain for the name
    bool tapToggle;         // the user flips the toggle
    const char *typed;      // a password typed over the field (null: left as shown)
    bool expectMask;        // the field showed the 20 asterisks
    bool sendsStored;       // the stored hash was sent (else the MD5 of `typed`)
    enum { Kept, Replaced, Deleted } keychainAfter;
};

class RememberPasswordTest : public AppFixture, public ::testing::WithParamInterface<RememberCase> {};

TEST_P(RememberPasswordTest, SendsAndStoresTheRightHash)
{
    const RememberCase c = GetParam();
    const QString name = uniqueName();
    const QString storedHash = MD5Hash::md5(QStringLiteral("oldpass9"));
    defaults().setObject(name, UserDefaultsKeyAccount);
    defaults().setBool(c.toggleOn, UserDefaultsKeyRemberPassWord);
    kit::Keychain::deletePassword(MiravoKeychainService, name);
    if (c.storedHash) {
        ASSERT_TRUE(kit::Keychain::setPassword(storedHash, MiravoKeychainService, name));
    }

    launch();
    MiravoLoginViewController *login = loginScreen();
    EXPECT_EQ(login->nameField()->text(), name);
    EXPECT_EQ(login->pwdField()->text() == MiravoLoginViewController::RememberedPasswordMask, c.expectMask);
    if (c.expectMask) {
        EXPECT_EQ(login->pwdField()->caretPosition(), 0) << "the mask is shown from its start, not scrolled to its end";
    }
    EXPECT_EQ(login->keepPasswordButton()->isSelected(), c.toggleOn);
    if (c.tapToggle) {
        ASSERT_TRUE(TestSurface::tap(login->keepPasswordButton()));
        EXPECT_EQ(defaults().boolForKey(UserDefaultsKeyRemberPassWord), !c.toggleOn) << "stored at once";
    }
    if (c.typed)
        typeCredentials(name, QString::fromUtf8(c.typed));
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));

    const QString sent = server.last(LoginPath).field(QStringLiteral("systemPW"));
    EXPECT_EQ(sent, c.sendsStored ? storedHash : MD5Hash::md5(QString::fromUtf8(c.typed)));
    EXPECT_EQ(server.last(LoginPath).field(QStringLiteral("systemName")), name);
    switch (c.keychainAfter) {
    case RememberCase::Kept:
        EXPECT_EQ(keychainHash(name), storedHash);
        break;
    case RememberCase::Replaced:
        EXPECT_EQ(keychainHash(name), MD5Hash::md5(QString::fromUtf8(c.typed)));
        break;
    case RememberCase::Deleted:
        EXPECT_TRUE(keychainHash(name).isEmpty());
        break;
    }
    EXPECT_EQ(defaults().stringForKey(UserDefaultsKeyAccount), name);
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, RememberPasswordTest,
    ::testing::Values(
        RememberCase{"RememberedHashInUse", true, true, false, nullptr, true, true, RememberCase::Kept},
        RememberCase{"RememberedHashEdited", true, true, false, "newpass1", true, false, RememberCase::Replaced},
        RememberCase{"ToggleOnNothingStored", true, false, false, "secret12", false, false, RememberCase::Replaced},
        RememberCase{"ToggleOffWithStoredHash", false, true, false, "secret12", false, false, RememberCase::Deleted},
        RememberCase{"ToggleTurnedOffOverRememberedHash", true, true, true, nullptr, true, true, RememberCase::Deleted},
        RememberCase{"ToggleTurnedOnThenTyped", false, false, true, "secret12", false, false, RememberCase::Replaced}),
    [](const ::testing::TestParamInfo<RememberCase> &info) { return std::string(info.param.name); });

// Runs in a child process whose session bus leads nowhere, so that no keychain answers.
// A tap on the masked password puts the caret among the marks; what is then typed (or deleted)
// replaces the whole mask, so the login sends the MD5 of what the user typed and nothing else.
class EditOverTheMaskTest : public AppFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(EditOverTheMaskTest, ReplacesTheMask)
{
    const bool backspaceFirst = GetParam();
    const QString name = uniqueName();
    ASSERT_TRUE(rememberPassword(name, QStringLiteral("oldpass9")));
    launch();
    MiravoLoginViewController *login = loginScreen();
    ASSERT_TRUE(login);
    ASSERT_EQ(login->pwdField()->text(), MiravoLoginViewController::RememberedPasswordMask);

    TestSurface::typeText(login->pwdField(), QString());   // a finger on the field, among the marks
    ASSERT_TRUE(login->pwdField()->isFirstResponder());
    if (backspaceFirst) {
        ASSERT_TRUE(TestSurface::deleteBackward(login->pwdField()));
        EXPECT_TRUE(login->pwdField()->text().isEmpty());
    }
    TestSurface::typeText(login->pwdField(), QStringLiteral("newpass1"));
    EXPECT_EQ(login->pwdField()->text(), QStringLiteral("newpass1"));
    ASSERT_TRUE(TestSurface::pressReturn(login->pwdField()));
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
    EXPECT_EQ(server.last(LoginPath).field(QStringLiteral("systemPW")), MD5Hash::md5(QStringLiteral("newpass1")));
    EXPECT_EQ(keychainHash(name), MD5Hash::md5(QStringLiteral("newpass1")));
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditOverTheMaskTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "DeletedThenTyped" : "TypedOver"; });

// The twenty marks of a remembered password all show in the field, the last one not cut at the
// field's right edge.
TEST_F(LoginTest, TheRememberedMaskShowsAllItsMarks)
{
    const QString name = uniqueName();
    ASSERT_TRUE(rememberPassword(name, QStringLiteral("oldpass9")));
    launch();
    MiravoLoginViewController *login = loginScreen();
    ASSERT_TRUE(login);
    ASSERT_EQ(login->pwdField()->text(), MiravoLoginViewController::RememberedPasswordMask);
    auto *editor = login->pwdField()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    const QChar mark(editor->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, editor));
    const qreal marks = QFontMetricsF(editor->font()).horizontalAdvance(QString(MiravoLoginViewController::RememberedPasswordMask.size(), mark));
    // The editor keeps two pixels free on each side of its text, and one for the caret.
    EXPECT_LE(marks + 5, editor->contentsRect().width()) << "marks of " << marks << " px in a field of "
                                                         << editor->contentsRect().width() << " px";
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

TEST_F(LoginTest, ChildRemembersWithoutAKeychain)
{
    if (test::childMode() != QLatin1String("no-keychain"))
        GTEST_SKIP() << "runs only as the child of LoginTest.RememberingWithoutAKeychainSaysSo";
    defaults().setBool(true, UserDefaultsKeyRemberPassWord);
    launch();
    // The tip keeps its real three seconds; the recorder sees it however briefly a busy machine
    // leaves it up (the login screen it stands on may go first).
    kit::TimeScale::setFactor(1.0);
    test::TipRecorder tips;
    typeCredentials(QStringLiteral("demo"), QStringLiteral("secret12"));
    tapLogin();
    const bool tipShown = tips.waitFor(MiravoLoginViewController::PasswordNotRememberedTip);
    const bool loggedIn = test::waitUntil([&] { return !loginScreen() && app()->isLogin(); });
    std::printf("tip=%d\nloggedIn=%d\nhud=%s\n", tipShown ? 1 : 0, loggedIn ? 1 : 0, qPrintable(hudText()));
    std::fflush(stdout);
}

TEST_F(LoginTest, RememberingWithoutAKeychainSaysSo)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/miravo-test-bus"));
    env.insert(QStringLiteral("MIRAVO_KEYCHAIN_TIMEOUT"), QStringLiteral("3"));
    const auto r = test::runChildTest(QStringLiteral("LoginTest.ChildRemembersWithoutAKeychain"), QStringLiteral("no-keychain"), env);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("tip")), QStringLiteral("1")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("loggedIn")), QStringLiteral("1")) << "the login itself goes on";
}

TEST_F(LoginTest, AfterTurningTheToggleOffTheNextLaunchShowsAnEmptyPassword)
{
    const QString name = uniqueName();
    ASSERT_TRUE(rememberPassword(name, QStringLiteral("oldpass9")));
    launch();
    ASSERT_TRUE(TestSurface::tap(loginScreen()->keepPasswordButton()));
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));

    // Next launch, with the toggle on again: nothing is remembered any more.
    defaults().setBool(true, UserDefaultsKeyRemberPassWord);
    delete app();
    launch();
    EXPECT_TRUE(loginScreen()->pwdField()->text().isEmpty());
    EXPECT_TRUE(loginScreen()->isUpdatePassword());
}

TEST_F(LoginTest, RefusalShowsTheServersTextAndKeepsTheScreen)
{
    server.on(LoginPath, test::Reply::refusal(QStringLiteral("用户名或密码错误"), QStringLiteral("1001")));
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("wrongpw1"));
    tapLogin();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("用户名或密码错误"));
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：1001"));
    EXPECT_TRUE(loginScreen());
    EXPECT_FALSE(app()->isLogin());
    EXPECT_EQ(loginScreen()->nameField()->text(), QStringLiteral("demo"));
    EXPECT_TRUE(defaults().stringForKey(UserDefaultsKeyAccount).isEmpty()) << "nothing saved on a refusal";
}

// Transport failures and replies that are not an envelope: each gives its tip, the screen stays
// with its texts and nobody is logged in.
struct TransportCase {
    const char *name;
    std::function<void(test::FakeServer &)> arrange;
    QString tip;
    // Only the case about the time-out shortens it: a shortened time-out can end any slow
    // exchange on a loaded machine first, which gives the time-out's tip in place of the case's.
    bool timeOut = false;
};

class LoginTransportTest : public AppFixture, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(LoginTransportTest, ShowsItsTipAndStays)
{
    GetParam().arrange(server);
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("secret12"));
    if (GetParam().timeOut)
        kit::HttpClient::setTimeoutScale(0.02);   // 20 s become 0.4 s
    test::TipRecorder tips;
    tapLogin();
    ASSERT_TRUE(tips.waitFor(GetParam().tip)) << qPrintable(tips.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(loginScreen());
    EXPECT_FALSE(app()->isLogin());
    EXPECT_EQ(loginScreen()->pwdField()->text(), QStringLiteral("secret12"));
    EXPECT_TRUE(AccountInfo::sharedAccountInfo()->accessToken().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LoginTransportTest,
    ::testing::Values(
        TransportCase{"TimedOut",
                      [](test::FakeServer &s) { s.on(LoginPath, test::Reply::ok(loginResult()).heldBack()); },
                      QStringLiteral("网络连接超时,请稍后重试!"), true},
        TransportCase{"ConnectionRefused",
                      [](test::FakeServer &) {
                          kit::Config::setOverride(QStringLiteral("server/baseUrl"), QStringLiteral("http://127.0.0.1:1"));
                      },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"TooShort", [](test::FakeServer &s) { s.on(LoginPath, test::Reply::raw("{\"a\":1}")); },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"NotJson", [](test::FakeServer &s) { s.on(LoginPath, test::Reply::raw("<html>busy</html>")); },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"NotAnEnvelope", [](test::FakeServer &s) { s.on(LoginPath, test::Reply::raw("[1,2,3,4,5,6]", "application/json")); },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"SessionExpiredAnswer", [](test::FakeServer &s) { s.on(LoginPath, test::Reply::sessionExpired()); },
                      QStringLiteral("网络连接异常,请稍后重试")},
        // The member's data with no code that says yes is no login: nothing is saved or filled.
        TransportCase{"NoCode",
                      [](test::FakeServer &s) {
                          s.on(LoginPath, test::Reply::json(QJsonObject{{QStringLiteral("errorInfo"), QString()},
                                                                        {QStringLiteral("result"), loginResult()}}));
                      },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"NullCode",
                      [](test::FakeServer &s) {
                          s.on(LoginPath, test::Reply::json(QJsonObject{{QStringLiteral("returnCode"), QJsonValue()},
                                                                        {QStringLiteral("result"), loginResult()}}));
                      },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"TextCode",
                      [](test::FakeServer &s) {
                          s.on(LoginPath, test::Reply::json(QJsonObject{{QStringLiteral("returnCode"), QStringLiteral("E500")},
                                                                        {QStringLiteral("result"), loginResult()}}));
                      },
                      QStringLiteral("网络连接异常,请稍后重试")},
        TransportCase{"YesWithoutTheMembersData", [](test::FakeServer &s) { s.on(LoginPath, test::Reply::ok()); },
                      QStringLiteral("网络连接异常,请稍后重试")}),
    [](const ::testing::TestParamInfo<TransportCase> &info) { return std::string(info.param.name); });

// The member id of a login names everything kept for the member (drafts, messages, their keys and
// folders). A reply whose id is no whole number above 0 is one the login cannot use: the network
// tip, the screen stays, and the earlier member's session, the remembered name and password and
// the keychain stay as they were; the log says why without the reply's personal data. An id as a
// number or as its digits logs in.
struct MemberIdCase {
    const char *name;
    QJsonValue id;    // undefined: the reply has no systemId
    int accepted;     // the id the session takes; 0: the reply is refused
};

void PrintTo(const MemberIdCase &c, std::ostream *os) { *os << c.name; }

class LoginMemberIdTest : public AppFixture, public ::testing::WithParamInterface<MemberIdCase> {};

TEST_P(LoginMemberIdTest, OnlyAWholeNumberAboveZeroLogsIn)
{
    const MemberIdCase c = GetParam();
    test::LogCapture log;
    const QString earlier = uniqueName(QStringLiteral("earlier"));
    const QString next = uniqueName(QStringLiteral("next"));
    kit::Keychain::deletePassword(MiravoKeychainService, earlier);
    kit::Keychain::deletePassword(MiravoKeychainService, next);
    defaults().setBool(true, UserDefaultsKeyRemberPassWord);
    launch();
    loginAs(earlier, QStringLiteral("earlier1"));   // member 1001, token MRV-token-1
    ASSERT_EQ(AccountInfo::sharedAccountInfo()->memberId(), 1001);

    // The session expires, and someone logs in with a reply of its own.
    PresentLogin::presentLoginViewControllerWithDelegate(home(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return loginScreen() && loginScreen()->isVisible(); }));
    const QString name = QStringLiteral("钱七");
    const QString mobile = QStringLiteral("13912345678");
    const QString idNumber = QStringLiteral("110101198001010011");
    const QString token = QStringLiteral("MRV-next-7f3a9c");
    loginReply = loginResult(QStringLiteral("0"), QStringLiteral("3"), token);
    loginReply.insert(QStringLiteral("userName"), name);
    loginReply.insert(QStringLiteral("mobile"), mobile);
    loginReply.insert(QStringLiteral("cardId"), idNumber);
    if (c.id.isUndefined())
        loginReply.remove(QStringLiteral("systemId"));
    else
        loginReply.insert(QStringLiteral("systemId"), c.id);
    typeCredentials(next, QStringLiteral("nextpw12"));
    server.clearRequests();
    test::TipRecorder tips;
    tapLogin();

    const AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    if (c.accepted) {
        ASSERT_TRUE(test::waitUntil([&] { return !loginScreen() && app()->isLogin(); }));
        EXPECT_EQ(session->memberId(), c.accepted);
        EXPECT_EQ(session->accessToken(), token);
        EXPECT_EQ(defaults().stringForKey(UserDefaultsKeyAccount), next);
        EXPECT_EQ(keychainHash(next), MD5Hash::md5(QStringLiteral("nextpw12")));
    } else {
        ASSERT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试"))) << qPrintable(tips.texts().join(QLatin1Char('|')));
        settle();
        EXPECT_TRUE(loginScreen() && loginScreen()->isVisible()) << "the login screen stays";
        EXPECT_EQ(loginScreen() ? loginScreen()->nameField()->text() : QString(), next);
        EXPECT_FALSE(app()->isLogin()) << "as the expiry left it";
        // The earlier member's session, the remembered name and the keychain as they were.
        EXPECT_EQ(session->memberId(), 1001);
        EXPECT_EQ(session->accessToken(), QStringLiteral("MRV-token-1"));
        EXPECT_EQ(session->account(), QStringLiteral("演示员工"));
        EXPECT_EQ(session->mobile(), QStringLiteral("13800138000"));
        EXPECT_EQ(defaults().stringForKey(UserDefaultsKeyAccount), earlier);
        EXPECT_EQ(keychainHash(earlier), MD5Hash::md5(QStringLiteral("earlier1")));
        EXPECT_TRUE(keychainHash(next).isEmpty());
        // None of the session's first calls went out.
        QStringList sent;
        for (const test::RecordedRequest &r : server.requests())
            sent << r.path;
        EXPECT_EQ(sent, QStringList{LoginPath});
        EXPECT_TRUE(log.text().contains(QStringLiteral("login reply without a usable member id"))) << qPrintable(log.text());
    }
    const QString lines = log.text();
    EXPECT_TRUE(lines.contains(QStringLiteral("login reply: "))) << "the reply is logged, masked";
    for (const QString &personal : {name, mobile, idNumber, token})
        EXPECT_FALSE(lines.contains(personal)) << personal.toStdString();
    kit::Keychain::deletePassword(MiravoKeychainService, earlier);
    kit::Keychain::deletePassword(MiravoKeychainService, next);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, LoginMemberIdTest,
    ::testing::Values(MemberIdCase{"Letters", QStringLiteral("abc"), 0},
                      MemberIdCase{"Null", QJsonValue(QJsonValue::Null), 0},
                      MemberIdCase{"Missing", QJsonValue(QJsonValue::Undefined), 0},
                      MemberIdCase{"EmptyText", QStringLiteral(""), 0},
                      MemberIdCase{"DigitsThenLetters", QStringLiteral("12ab"), 0},
                      MemberIdCase{"Zero", 0, 0},
                      MemberIdCase{"Negative", -5, 0},
                      MemberIdCase{"Fraction", 1.5, 0},
                      MemberIdCase{"BeyondInt", 1e12, 0},
                      MemberIdCase{"LeadingZero", QStringLiteral("012"), 0},
                      MemberIdCase{"PlusSign", QStringLiteral("+12"), 0},
                      MemberIdCase{"Number", 12, 12},
                      MemberIdCase{"Digits", QStringLiteral("12"), 12}),
    [](const ::testing::TestParamInfo<MemberIdCase> &info) { return std::string(info.param.name); });

TEST_F(LoginTest, NoNetworkSendsNothing)
{
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("secret12"));
    kit::Reachability::setForceOffline(true);
    tapLogin();
    kit::Reachability::setForceOffline(false);
    EXPECT_EQ(hudText(), QStringLiteral("未检测到可用网络"));
    test::spin(50);
    EXPECT_EQ(server.count(LoginPath), 0);
}

TEST_F(LoginTest, ASecondTapWhileTheLoginRunsIsIgnored)
{
    server.on(LoginPath, test::Reply::ok(loginResult()).heldBack());
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("secret12"));
    tapLogin();
    ASSERT_TRUE(test::waitUntil([&] { return loginScreen()->runningRequest() && loginScreen()->runningRequest()->isExecuting(); }));
    loginScreen()->loginBtnAction();
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
    EXPECT_EQ(server.count(LoginPath), 1);
}

// The account gates on the freshly parsed statuses.
struct GateCase {
    const char *userStatus;
    const char *authStatus;
    const char *message;   // null: the login goes through
};

class LoginGateTest : public AppFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LoginGateTest, StopsABlockedAccountWithItsAlert)
{
    const GateCase c = GetParam();
    loginReply = loginResult(QString::fromLatin1(c.userStatus), QString::fromLatin1(c.authStatus));
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("secret12"));
    tapLogin();
    if (!c.message) {
        ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
        EXPECT_TRUE(app()->isLogin());
        return;
    }
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alertMessage(), QString::fromUtf8(c.message));
    // Stopped: the screen stays, while what came before the gates remains.
    test::spin(50);
    EXPECT_TRUE(loginScreen());
    EXPECT_TRUE(app()->isLogin());
    EXPECT_EQ(AccountInfo::sharedAccountInfo()->accessToken(), QStringLiteral("MRV-token-1"));
    EXPECT_EQ(defaults().stringForKey(UserDefaultsKeyAccount), QStringLiteral("demo"));
    EXPECT_EQ(server.count(QStringLiteral("/Corvella-Miravo/real_name_auth_info")), 0);
    EXPECT_EQ(server.count(QStringLiteral("/Corvella-Miravo/message_list")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, LoginGateTest,
    ::testing::Values(GateCase{"1", "3", "您的账号已被禁用！"}, GateCase{"3", "0", "您的账号已被禁用！"},
                      GateCase{"0", "10", "您的账号已被禁用！"}, GateCase{"0", "16", "您的账号已被禁用！"},
                      GateCase{"2", "17", "您的账号已被禁用！"}, GateCase{"2", "18", "您的账号已被禁用！"},
                      GateCase{"2", "14", "系统异常！"}, GateCase{"2", "3", "系统异常！"},
                      GateCase{"0", "17", nullptr}, GateCase{"0", "14", nullptr}, GateCase{"2", "0", nullptr},
                      GateCase{"0", "3", nullptr}));

TEST_F(LoginTest, SuccessRunsTheSessionsFirstCallsThenCloses)
{
    launch();
    // Observers of the posts, reading what the user sees at that moment: the two posts come
    // before the login screen goes; the message count follows whenever the first page arrives.
    QStringList order;
    QObject observer;
    for (const QString &name : {NeedGetMerchantsAuditStatusNotification, UploadTimeOutNeedReLoginNotification})
        kit::NotificationCenter::defaultCenter().addObserver(&observer, name, [&, name](const kit::Notification &) {
            order << name + (loginScreen() && !loginScreen()->isBeingDismissed() ? QStringLiteral(" (login up)")
                                                                                  : QStringLiteral(" (login leaving)"));
        });
    kit::NotificationCenter::defaultCenter().addObserver(&observer, RefreshunReadMessagesCountNotification,
                                                         [&](const kit::Notification &) { order << RefreshunReadMessagesCountNotification; });
    loginAs();
    ASSERT_TRUE(test::waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QStringList{NeedGetMerchantsAuditStatusNotification + QStringLiteral(" (login up)"),
                                  UploadTimeOutNeedReLoginNotification + QStringLiteral(" (login up)"),
                                  RefreshunReadMessagesCountNotification}))
        << qPrintable(order.join(QStringLiteral(", ")));

    const test::RecordedRequest sent = server.last(LoginPath);
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.field(QStringLiteral("deviceId")).size(), 40);
    EXPECT_EQ(server.last(QStringLiteral("/Corvella-Miravo/real_name_auth_info")).field(QStringLiteral("access_token")),
              QStringLiteral("MRV-token-1"));
    const test::RecordedRequest page = server.last(QStringLiteral("/Corvella-Miravo/message_list"));
    EXPECT_EQ(page.field(QStringLiteral("page.pn")), QStringLiteral("1"));
    EXPECT_EQ(page.field(QStringLiteral("page.size")), QStringLiteral("10"));
    EXPECT_EQ(page.field(QStringLiteral("access_token")), QStringLiteral("MRV-token-1"));
    EXPECT_EQ(AccountInfo::sharedAccountInfo()->memberId(), 1001);
    EXPECT_TRUE(defaults().contains(QStringLiteral("1001_memberFirstAccessMessageDateKey")));
    EXPECT_EQ(TestSurface::navigationStack(), (QList<kit::ViewController *>{home()}));
}

TEST_F(LoginTest, RegistrationLogsInWithTheStoredNameAndHash)
{
    launch();
    const QString name = uniqueName(QStringLiteral("newstaff"));
    const QString hash = MD5Hash::md5(QStringLiteral("regpass1"));
    // What the registration stores before it posts.
    defaults().setObject(name, UserDefaultsKeyAccount);
    defaults().setBool(true, UserDefaultsKeyRemberPassWord);
    ASSERT_TRUE(kit::Keychain::setPassword(hash, MiravoKeychainService, name));
    kit::NotificationCenter::defaultCenter().postNotificationName(RegisterSucceedAndLoginNotification);
    ASSERT_TRUE(test::waitUntil([&] { return !loginScreen(); }));
    EXPECT_EQ(server.last(LoginPath).field(QStringLiteral("systemName")), name);
    EXPECT_EQ(server.last(LoginPath).field(QStringLiteral("systemPW")), hash);
    kit::Keychain::deletePassword(MiravoKeychainService, name);
}

// The login after a sign-up goes only with the flag set and a hash to send: the keychain's, or the
// one the sign-up handed over in the session where the keychain would not keep it (for that name
// only, and taken by the first try). Never the hash of an empty password.
TEST_F(LoginTest, RegistrationLogsInOnlyWithTheFlagAndAHash)
{
    struct Case {
        const char *name;
        bool flag;
        bool inKeychain;
        const char *handedOverFor;   // "self", "other" or null
        bool logsIn;
    };
    const Case cases[] = {
        {"FlagWithoutAnyHash", true, false, nullptr, false},
        {"HashWithoutTheFlag", false, true, nullptr, false},
        {"HandedOverForAnotherName", true, false, "other", false},
        {"HandedOverWithoutTheFlag", false, false, "self", false},
        {"HandedOverHash", true, false, "self", true},
    };
    const QString hash = MD5Hash::md5(QStringLiteral("regpass1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = uniqueName(QStringLiteral("signup"));
        defaults().setObject(name, UserDefaultsKeyAccount);
        defaults().setBool(c.flag, UserDefaultsKeyRemberPassWord);
        kit::Keychain::deletePassword(MiravoKeychainService, name);
        if (c.inKeychain) {
            ASSERT_TRUE(kit::Keychain::setPassword(hash, MiravoKeychainService, name));
        }
        delete app();
        launch();
        if (c.handedOverFor) {
            const bool self = QByteArray(c.handedOverFor) == "self";
            AccountInfo::sharedAccountInfo()->handOverSignUpHash(self ? name : QStringLiteral("someone"), hash);
        }
        const int before = server.count(LoginPath);
        kit::NotificationCenter::defaultCenter().postNotificationName(RegisterSucceedAndLoginNotification);
        if (c.logsIn) {
            ASSERT_TRUE(test::waitUntil([&] { return !loginScreen() && app()->isLogin(); }));
            EXPECT_EQ(server.last(LoginPath).field(QStringLiteral("systemName")), name);
            EXPECT_EQ(server.last(LoginPath).field(QStringLiteral("systemPW")), hash);
        } else {
            EXPECT_NE(hudText(), QStringLiteral("登录中...")) << "nothing is sent";
            settle();
            EXPECT_EQ(server.count(LoginPath), before);
            EXPECT_TRUE(loginScreen()) << "the login screen stays";
        }
        EXPECT_TRUE(AccountInfo::sharedAccountInfo()->takeSignUpHash(name).isEmpty()) << "the hash is not kept";
        kit::Keychain::deletePassword(MiravoKeychainService, name);
    }
}

TEST_F(LoginTest, ChangedPasswordClearsTheField)
{
    launch();
    typeCredentials(QStringLiteral("demo"), QStringLiteral("secret12"));
    ASSERT_TRUE(loginScreen()->loginButton()->isEnabled());
    kit::NotificationCenter::defaultCenter().postNotificationName(ClearPassWordNotification);
    EXPECT_TRUE(loginScreen()->pwdField()->text().isEmpty());
    EXPECT_FALSE(loginScreen()->loginButton()->isEnabled());
}

// The message page of the login: new ids only, unread when newer than the member's first access,
// and the home badge follows.
TEST_F(LoginTest, FirstMessagePageMergesNewMessagesAndCountsTheUnread)
{
    const QString future = QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const auto message = [](int id, const QString &time) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("msgType"), 1}, {QStringLiteral("title"), QStringLiteral("通知%1").arg(id)},
                           {QStringLiteral("content"), QStringLiteral("内容")}, {QStringLiteral("addtime"), time}};
    };
    const auto pageOf = [](const QJsonArray &items) {
        return test::Reply::ok(QJsonObject{{QStringLiteral("totalPages"), 1}, {QStringLiteral("content"), items}});
    };
    server.on(QStringLiteral("/Corvella-Miravo/message_list"),
              pageOf(QJsonArray{message(1, QStringLiteral("2020-01-01 10:00:00")), message(2, future)}));
    launch();
    loginAs();
    ASSERT_TRUE(test::waitUntil([&] { return !home()->messageCountView()->isHidden(); }));
    EXPECT_EQ(home()->messageCountView()->text(), QStringLiteral("1")) << "the old message counts as read";

    // A re-login: a known id is not added twice, a new one is.
    server.on(QStringLiteral("/Corvella-Miravo/message_list"), pageOf(QJsonArray{message(2, future), message(3, future)}));
    PresentLogin::presentLoginViewControllerWithDelegate(home(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return loginScreen() != nullptr; }));
    loginAs();
    ASSERT_TRUE(test::waitUntil([&] { return home()->messageCountView()->text() == QStringLiteral("2"); }));
    EXPECT_EQ(AccountInfo::sharedAccountInfo()->messageList()->messages().size(), 3);

    // Tapping the tile hides the badge.
    ASSERT_TRUE(TestSurface::tap(home()->messageCenterButton()));
    EXPECT_TRUE(home()->messageCountView()->isHidden());
}

TEST_F(LoginTest, AMessagePageThatFailsChangesNoBadge)
{
    // A page refused by the server is a failure too: it is no empty page to count.
    const struct {
        const char *name;
        test::Reply reply;
    } cases[] = {{"not JSON", test::Reply::raw("not json at all")}, {"refusal", test::Reply::refusal()}};
    launch();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(QStringLiteral("/Corvella-Miravo/message_list"), c.reply);
        server.clearRequests();
        NotificationRecorder recorder({RefreshunReadMessagesCountNotification});
        if (!loginScreen()) {
            PresentLogin::presentLoginViewControllerWithDelegate(home(), nullptr);
            ASSERT_TRUE(test::waitUntil([&] { return loginScreen() != nullptr; }));
        }
        loginAs();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/message_list")) == 1; }));
        test::spin(100);
        EXPECT_TRUE(recorder.posted.isEmpty());
        EXPECT_TRUE(home()->messageCountView()->isHidden());
    }
}

// A screen of the home stack, written as a subsystem's screen is: its call finds the session
// expired, and the reply road asks the app's shell for the login over it.
class ExpiringScreen : public kit::ViewController {
public:
    int fetches = 0;
    // The list, and (with its count) a second call at the same time.
    void fetch(bool withCount = false)
    {
        ++fetches;
        call(list_);
        if (withCount)
            call(count_);
    }

private:
    void call(ScreenRequest &running)
    {
        running.start(LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("merchant_list2")),
                                                QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
                                                QStringLiteral("POST")),
                      [](const QJsonObject &) {});
    }
    ScreenRequest list_{this};
    ScreenRequest count_{this};
};

TEST_F(LoginTest, SessionExpiryDeepInTheStackComesBackToTheSameScreen)
{
    server.on(QStringLiteral("/Corvella-Miravo/merchant_list2"), test::Reply::sessionExpired());
    launch();
    loginAs();
    kit::NavigationController *nav = home()->navigationController();
    auto *middle = new kit::ViewController;
    auto *deep = new ExpiringScreen;
    nav->pushViewController(middle, false);
    nav->pushViewController(deep, false);
    deep->fetch();

    ASSERT_TRUE(test::waitUntil([&] { return loginScreen() && loginScreen()->isVisible(); }));
    EXPECT_FALSE(app()->isLogin());
    EXPECT_EQ(nav->viewControllers(), (QList<kit::ViewController *>{home(), middle, deep})) << "the screens beneath stay";

    loginReply = loginResult(QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("MRV-token-2"));
    loginAs();
    EXPECT_EQ(TestSurface::topViewController(), deep);
    EXPECT_TRUE(deep->isVisible());
    EXPECT_EQ(deep->fetches, 1);
    EXPECT_EQ(AccountInfo::sharedAccountInfo()->accessToken(), QStringLiteral("MRV-token-2"));
}

// After an expiry the login screen may be used by another member: the staff records of the one
// before go; the same member logging in again keeps an unfinished certification.
TEST_F(LoginTest, AnotherMemberAfterAnExpiryStartsWithoutTheFormerMembersRecords)
{
    server.on(QStringLiteral("/Corvella-Miravo/merchant_list2"), test::Reply::sessionExpired());
    launch();
    loginAs();
    for (const int nextMember : {1001, 1002}) {
        SCOPED_TRACE(nextMember);
        CertificationPersonInfo::sharedCertificationPersonInfo()->setUserMobile(QStringLiteral("13900139000"));
        Registerinfo::sharedRegisterinfo()->setUserIdcard(QStringLiteral("110101199003074258"));
        auto *screen = new ExpiringScreen;
        home()->navigationController()->pushViewController(screen, false);
        screen->fetch();
        ASSERT_TRUE(test::waitUntil([&] { return loginScreen() && loginScreen()->isVisible(); }));
        loginReply[QStringLiteral("systemId")] = nextMember;
        loginAs();
        EXPECT_EQ(AccountInfo::sharedAccountInfo()->memberId(), nextMember);
        const bool kept = nextMember == 1001;
        EXPECT_EQ(bool(CertificationPersonInfo::existingCertificationPersonInfo()), kept);
        EXPECT_EQ(bool(Registerinfo::existingRegisterinfo()), kept);
        home()->navigationController()->popToRootViewController(false);
    }
}

TEST_F(LoginTest, TwoExpiriesAtOnceShowOneLoginScreen)
{
    server.on(QStringLiteral("/Corvella-Miravo/merchant_list2"), test::Reply::sessionExpired());
    launch();
    loginAs();
    auto *first = new ExpiringScreen;
    home()->navigationController()->pushViewController(first, false);
    first->fetch(true);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/merchant_list2")) == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return loginScreen() && loginScreen()->isVisible(); }));
    test::spin(50);
    loginAs();
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
    EXPECT_EQ(TestSurface::topViewController(), first);
}

TEST_F(LoginTest, LogoutReturnsTheHomeStackToItsRootBeneathTheLoginScreen)
{
    launch();
    loginAs();
    kit::NavigationController *nav = home()->navigationController();
    auto *info = new kit::ViewController;
    nav->pushViewController(new kit::ViewController, false);
    nav->pushViewController(info, false);

    // The information page's logout (a screen below the app asks the shell).
    app()->loginOut();
    app()->setIsMainviewRefresh(true);
    Shell::current().presentLoginAndPopMainToRoot(info);

    EXPECT_FALSE(app()->isLogin());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/logout")) == 1; }));
    EXPECT_EQ(server.last(QStringLiteral("/Corvella-Miravo/logout")).field(QStringLiteral("access_token")), QStringLiteral("MRV-token-1"));
    EXPECT_TRUE(AccountInfo::sharedAccountInfo()->accessToken().isEmpty()) << "the session is released";
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers().size() == 1; }));
    EXPECT_EQ(nav->viewControllers().first(), home());
    test::spin(50);
    EXPECT_TRUE(loginScreen()) << "the login screen stays up";
    EXPECT_TRUE(loginScreen()->isVisible());

    loginAs();
    EXPECT_EQ(TestSurface::topViewController(), home());
}

TEST_F(LoginTest, PopToRootClosesAnotherPresentedScreenButKeepsTheLogin)
{
    launch();
    loginAs();
    kit::NavigationController *nav = home()->navigationController();
    auto *picker = new kit::ViewController;
    nav->presentViewController(picker, false);
    ASSERT_TRUE(test::waitUntil([&] { return picker->isVisible(); }));
    // The picker's list finds the session expired.
    Shell::current().presentLoginAndPopMainToRoot(picker);
    ASSERT_TRUE(test::waitUntil([&] { return nav->presentedViewController() && PresentLogin::isLoginScreen(nav->presentedViewController()); }));
    test::spin(50);
    EXPECT_TRUE(loginScreen());
    EXPECT_TRUE(loginScreen()->isVisible());
}
