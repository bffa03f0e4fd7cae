/*
 * Sets up the app-level test fixture. SetUp points a FakeServer at the business routes with canned
 * answers. launch starts the delegate and waits for the login screen, and the credential helpers
 * drive that screen with taps and key presses. loginReply is shared state that the login route
 * reads when each request arrives, so a test can change it after SetUp and before logging in.
 * loginScreen is looked up again on every call, so the typing helpers and loginAs need launch to
 * have run first.
 */
#include "AppFixture.h"
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"

#include <QCoreApplication>

namespace apptest {

// Each status and the token go in as given, and the other fields stay fixed, so tests can build
// login replies for other account states.
QJsonObject loginResult(const QString &userStatus, const QString &authStatus, const QString &token, const QString &dataStatus)
{
    return QJsonObject{
        {QStringLiteral("systemId"), 1001},
        {QStringLiteral("userName"), QStringLiteral("演示员工")},
        {QStringLiteral("systemName"), QStringLiteral("demo")},
        {QStringLiteral("proxyAdminFlag"), QStringLiteral("0")},
        {QStringLiteral("proxyLevel"), 1},
        {QStringLiteral("mobile"), QStringLiteral("13800138000")},
        {QStringLiteral("authStatus"), authStatus},
        {QStringLiteral("userStatus"), userStatus},
        {QStringLiteral("dataStatus"), dataStatus},
        {QStringLiteral("access_token"), token},
    };
}

NotificationRecorder::NotificationRecorder(const QStringList &names)
{
    for (const QString &name : names)
        kit::NotificationCenter::defaultCenter().addObserver(this, name, [this](const kit::Notification &n) {
            // Each posted notification with a listed name appends that name, so posted keeps the
            // order of posting.
            posted << n.name;
        });
}

void AppFixture::SetUp()
{
    // The base SetUp runs first so that the screen-test environment exists before the override and
    // the routes are installed.
    ScreenTest::SetUp();
    kit::Config::setOverride(QStringLiteral("location/enabled"), false);
    server.useAsBusinessServer();
    // Reset to the default result for each test.
    loginReply = loginResult();
    server.on(QStringLiteral("/Corvella-Miravo/check_client_version"), test::Reply::ok(QJsonObject{{QStringLiteral("status"), 0}}));
    // The lambda reads the loginReply member when the request comes in, not when the route is set,
    // so a later assignment to loginReply takes effect.
    server.on(QStringLiteral("/Corvella-Miravo/login"), [this](const test::RecordedRequest &) { return test::Reply::ok(loginReply); });
    server.on(QStringLiteral("/Corvella-Miravo/real_name_auth_info"), test::Reply::ok(QJsonObject()));
    server.on(QStringLiteral("/Corvella-Miravo/message_list"),
              test::Reply::ok(QJsonObject{{QStringLiteral("totalPages"), 0}, {QStringLiteral("content"), QJsonArray()}}));
    server.on(QStringLiteral("/Corvella-Miravo/enter_mobile_devices"), test::Reply::ok());
    server.on(QStringLiteral("/Corvella-Miravo/logout"), test::Reply::ok());
}

AppDelegate *AppFixture::launch()
{
    AppDelegate *delegate = app();
    // The wait checks for the login screen being both found and visible, because it can be
    // presented after launching returns.
    EXPECT_TRUE(delegate->didFinishLaunchingWithOptions({}));
    EXPECT_TRUE(test::waitUntil([this] { return loginScreen() && loginScreen()->isVisible(); }));
    return delegate;
}

MiravoLoginViewController *AppFixture::loginScreen() const
{
    kit::ViewController *top = kit::TestSurface::presentedViewController();
    // When a navigation controller is on top, its first controller is the one checked; an empty
    // stack gives null.
    if (auto *nav = qobject_cast<kit::NavigationController *>(top))
        top = nav->viewControllers().isEmpty() ? nullptr : nav->viewControllers().first();
    // qobject_cast gives null for any other controller, so null means no login screen is up.
    return qobject_cast<MiravoLoginViewController *>(top);
}

namespace {
// A tap on the field through the window, then the keyboard: select all and type over it.
void replaceText(kit::TextField *field, const QString &text)
{
    // The tap gives the field focus so that the key presses reach it; a field that already has
    // focus is not tapped.
    if (!field->isFirstResponder()) {
        ASSERT_TRUE(kit::TestSurface::tap(field));
    }
    // Ctrl+A selects the whole content so that what follows replaces it. For empty text, Backspace
    // deletes the selection because there is nothing to type.
    ASSERT_TRUE(kit::TestSurface::pressKey(field, Qt::Key_A, Qt::ControlModifier));
    if (text.isEmpty())
        ASSERT_TRUE(kit::TestSurface::pressKey(field, Qt::Key_Backspace));
    else
        ASSERT_TRUE(kit::TestSurface::typeKeys(field, text));
    // Checked afterwards so that a field that drops or changes characters fails here.
    EXPECT_EQ(field->text(), text);
}
} // namespace

void AppFixture::typeCredentials(const QString &name, const QString &password)
{
    MiravoLoginViewController *login = loginScreen();
    ASSERT_TRUE(login);
    replaceText(login->nameField(), name);
    // Return is pressed after each field; the password is typed only after the name's Return.
    ASSERT_TRUE(kit::TestSurface::pressReturn(login->nameField()));
    replaceText(login->pwdField(), password);
    ASSERT_TRUE(kit::TestSurface::pressReturn(login->pwdField()));
}

void AppFixture::tapLogin()
{
    MiravoLoginViewController *login = loginScreen();
    ASSERT_TRUE(login);
    ASSERT_TRUE(kit::TestSurface::tap(login->loginButton()));
}

void AppFixture::loginAs(const QString &name, const QString &password)
{
    typeCredentials(name, password);
    tapLogin();
    // Both must hold: the login screen is gone and the delegate reports a login. The login is
    // answered with loginReply.
    ASSERT_TRUE(test::waitUntil([this] { return !loginScreen() && app()->isLogin(); }));
}

bool AppFixture::rememberPassword(const QString &name, const QString &password)
{
    kit::UserDefaults &defaults = kit::UserDefaults::standardUserDefaults();
    defaults.setObject(name, UserDefaultsKeyAccount);
    defaults.setBool(true, UserDefaultsKeyRemberPassWord);
    // The keychain stores the MD5 hash of the password, filed under the service and the name. Only
    // this write's result is returned.
    return kit::Keychain::setPassword(MD5Hash::md5(password), MiravoKeychainService, name);
}

QString AppFixture::uniqueName(const QString &stem) const
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id as well: the keychain is the session's, and the same test may run in two
    // processes at once (both screen heights, or repeated runs side by side).
    QString name = stem + QStringLiteral("_") + QString::fromLatin1(info->name()) + QStringLiteral("_")
                   + QString::number(QCoreApplication::applicationPid());
    // Parameterised test names contain a slash. For example, stem "user", test
    // "AlertComesBackAtOnce/Opened" and pid 4321 give "user_AlertComesBackAtOnceOpened_4321".
    name.remove(QLatin1Char('/'));
    return name;
}

} // namespace apptest
