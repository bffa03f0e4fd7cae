// The client-version check at start and the forced upgrade.
#include "AppFixture.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Http.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"

using apptest::AppFixture;
using kit::TestSurface;

namespace {
// The fixture's SetUp installs a status-0 answer on this route, and each test below replaces it as
// needed.
const QString CheckPath = QStringLiteral("/Corvella-Miravo/check_client_version");
kit::UserDefaults &defaults() { return kit::UserDefaults::standardUserDefaults(); }

// Forced-upgrade alerts up in the window (a dismissed one has gone once animations settle).
int forcedAlertsUp()
{
    // Settling first lets a dismissed alert finish animating away so that it is not counted.
    TestSurface::settle();
    int n = 0;
    // Only visible alerts tagged as forced upgrade count, so the result can be 0 while another
    // alert, such as the address alert, is up.
    for (kit::View *v : kit::Window::keyWindow()->overlays())
        if (auto *a = qobject_cast<kit::AlertView *>(v); a && a->isVisible() && a->tag() == MainHomeAlertForcedUpgrade)
            ++n;
    return n;
}

test::Reply versionReply(int status, const QString &latest = QStringLiteral("9.9.0"),
                         const QJsonValue &fileURL = QStringLiteral("https://download.example.com/miravo"))
{
    QJsonObject result{{QStringLiteral("status"), status},
                       {QStringLiteral("lastestVersion"), latest},
                       {QStringLiteral("content"), QStringLiteral("修复问题")}};
    // Undefined leaves fileURL out of the result, while Null is sent as a JSON null; the cases
    // below treat the two separately.
    if (!fileURL.isUndefined())
        result.insert(QStringLiteral("fileURL"), fileURL);
    return test::Reply::ok(result);
}
} // namespace

class ClientVersionTest : public AppFixture {
protected:
    // Launches and waits for the check's answer to have been applied.
    void launchAndCheck()
    {
        launch();
        // Waits for exactly one check request and for the home controller's request to have
        // stopped. The extra spin lets the UI work queued by the answer run before the assertions.
        ASSERT_TRUE(test::waitUntil([&] { return server.count(CheckPath) == 1 && !home()->runningRequest()->isExecuting(); }));
        test::spin(20);
    }
};

TEST_F(ClientVersionTest, SendsTheClientFields)
{
    // Set before launch, so the sent clientOsVersion gets the iPhone prefix.
    kit::Config::setOverride(QStringLiteral("device/model"), QStringLiteral("iPhone7,2"));
    launchAndCheck();
    const test::RecordedRequest sent = server.last(CheckPath);
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.field(QStringLiteral("clientOs")), QStringLiteral("iphone"));
    EXPECT_EQ(sent.field(QStringLiteral("clientOsVersion")), QStringLiteral("iPhone-") + kit::DeviceInfo::systemVersion());
    EXPECT_EQ(sent.field(QStringLiteral("clientVersion")), kit::DeviceInfo::shortVersionString());
    // The check is sent before any login, so it carries no token.
    EXPECT_FALSE(sent.hasField(QStringLiteral("access_token")));
}

TEST_F(ClientVersionTest, OsVersionPrefixComesFromTheModel)
{
    const struct {
        QString model;
        QString prefix;
    } cases[] = {{QStringLiteral("iPad4,1"), QStringLiteral("iPad-")}, {QStringLiteral("iPod touch"), QStringLiteral("iPod-")},
                 {QStringLiteral("iPhone6,1"), QStringLiteral("iPhone-")}, {QStringLiteral("ThinkPad X1"), QString()}};
    // Each model is applied in turn within one test. A model that matches none of the prefixes
    // gives an empty value, not a bare version.
    for (const auto &c : cases) {
        kit::Config::setOverride(QStringLiteral("device/model"), c.model);
        const QString value = MainHomeViewController::clientOsVersion();
        if (c.prefix.isEmpty())
            EXPECT_TRUE(value.isEmpty()) << qPrintable(c.model);
        else
            EXPECT_EQ(value, c.prefix + kit::DeviceInfo::systemVersion()) << qPrintable(c.model);
    }
}

TEST_F(ClientVersionTest, ForcedUpgradeIsRememberedAndOnlyLeadsToTheDownload)
{
    // Status 2 is the forced upgrade.
    server.on(CheckPath, versionReply(2));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    kit::AlertView *alert = TestSurface::visibleAlert();
    EXPECT_EQ(alert->tag(), MainHomeAlertForcedUpgrade);
    EXPECT_EQ(alertTitle(), QStringLiteral("9.9.0"));
    EXPECT_EQ(alertMessage(), QStringLiteral("修复问题"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("立即更新")});
    // The forced upgrade's status, version and content are kept in user defaults so that the alert
    // can be rebuilt later.
    EXPECT_EQ(defaults().integerForKey(UserDefaultsKeyUpgradeStatus), 2);
    EXPECT_EQ(defaults().stringForKey(UserDefaultsKeyUpgradeVersions), QStringLiteral("9.9.0"));
    EXPECT_EQ(defaults().stringForKey(UserDefaultsKeyUpgradeContent), QStringLiteral("修复问题"));

    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("立即更新")));
    // The opener records the address instead of leaving the app, so the list can be compared
    // exactly.
    EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://download.example.com/miravo"))});

    // Back in front: the alert again, as long as the installed version is older; never two.
    app()->applicationWillResignActive();
    // Becoming active again brings the alert back; forcedAlertsUp then proves that a second one
    // was not stacked on the first.
    app()->applicationDidBecomeActive();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(TestSurface::visibleAlert()->tag(), MainHomeAlertForcedUpgrade);
    EXPECT_EQ(alertTitle(), QStringLiteral("9.9.0"));
    EXPECT_EQ(forcedAlertsUp(), 1);
}

// Nothing takes the app out of the front here (the opener only records, or there is nothing to
// open): the forced alert is back at once, without the app becoming active again.
class ForcedUpgradeInFrontTest : public ClientVersionTest, public ::testing::WithParamInterface<QJsonValue> {};

TEST_P(ForcedUpgradeInFrontTest, AlertComesBackAtOnce)
{
    // The parameter is the fileURL: a web address, no field at all, or an empty string.
    server.on(CheckPath, versionReply(2, QStringLiteral("9.9.0"), GetParam()));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    // Two rounds prove that the alert keeps coming back, not only once.
    for (int tap = 0; tap < 2; ++tap) {
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("立即更新")));
        // Waited for because the new alert can appear only after the old one has animated away.
        ASSERT_TRUE(test::waitUntil([] { return forcedAlertsUp() == 1; })) << "tap " << tap;
        EXPECT_EQ(alertTitle(), QStringLiteral("9.9.0"));
        EXPECT_EQ(alertMessage(), QStringLiteral("修复问题"));
        EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("立即更新")});
    }
    // The login screen is still there, so nothing got past the alert.
    EXPECT_TRUE(loginScreen()) << "the app stays blocked behind the alert";
}

INSTANTIATE_TEST_SUITE_P(Addresses, ForcedUpgradeInFrontTest,
                         ::testing::Values(QJsonValue(QStringLiteral("https://download.example.com/miravo")),
                                           QJsonValue(QJsonValue::Undefined), QJsonValue(QStringLiteral(""))),
                         [](const ::testing::TestParamInfo<QJsonValue> &info) {
                             // Names are taken by index, in the order of the values above.
                             return std::string(info.index == 0 ? "Opened" : info.index == 1 ? "NoAddress" : "EmptyAddress");
                         });

// An address that cannot be opened (the desktop says no, or it is no web address and never goes
// to the system): it is shown to be copied first, and the forced alert comes back only once that
// alert has gone.
struct UnopenedAddress {
    const char *name;
    const char *address;
    // How many times the opener should record the address over both rounds.
    int handedToTheSystem;
};
class ForcedUpgradeUnopenedTest : public ClientVersionTest, public ::testing::WithParamInterface<UnopenedAddress> {};

TEST_P(ForcedUpgradeUnopenedTest, AddressIsShownThenTheAlertComesBack)
{
    const QString address = QString::fromUtf8(GetParam().address);
    // The system declines every address, so even the web address stays unopened.
    kit::UrlOpener::setSystemAnswerForTests([](const QUrl &) { return false; });
    server.on(CheckPath, versionReply(2, QStringLiteral("9.9.0"), address));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    // The first round closes the address alert with one button and the second round with the
    // other, so both paths are shown to bring the forced alert back.
    for (const QString &closeWith : {QStringLiteral("复制"), QStringLiteral("确定")}) {
        ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("立即更新")));
        // Forced alert gone and another alert up: that one is the address alert.
        ASSERT_TRUE(test::waitUntil([] { return forcedAlertsUp() == 0 && TestSurface::visibleAlert(); }));
        test::spin(20);
        // After a further spin the forced alert is still absent, so it does not return while the
        // address alert is open.
        EXPECT_EQ(forcedAlertsUp(), 0) << "the forced alert waits for the address to be dealt with";
        EXPECT_EQ(alertMessage(), address);
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("确定"), QStringLiteral("复制")}));
        ASSERT_TRUE(TestSurface::tapAlertButton(closeWith));
        ASSERT_TRUE(test::waitUntil([] { return forcedAlertsUp() == 1; })) << qPrintable(closeWith);
        EXPECT_EQ(alertTitle(), QStringLiteral("9.9.0"));
    }
    // The refused web address reaches the system on each of the two rounds, giving 2. The other
    // schemes never reach it, giving 0.
    EXPECT_EQ(kit::UrlOpener::openedUrls().size(), GetParam().handedToTheSystem);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ForcedUpgradeUnopenedTest,
    ::testing::Values(UnopenedAddress{"Refused", "https://download.example.com/miravo", 2},
                      UnopenedAddress{"OtherScheme", "itms-services://?action=download-manifest&url=https://d.example.com/m", 0},
                      UnopenedAddress{"Telephone", "tel:10086", 0}),
    [](const ::testing::TestParamInfo<UnopenedAddress> &info) { return std::string(info.param.name); });

TEST_F(ClientVersionTest, ForcedUpgradeToTheInstalledVersionIsNotRepeated)
{
    // The latest version named in the reply is the installed one.
    server.on(CheckPath, versionReply(2, kit::DeviceInfo::shortVersionString()));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    // After the tap on button 0, becoming active shows nothing, because the installed version is
    // not older than the one named.
    ASSERT_TRUE(TestSurface::tapAlertButton(0));
    app()->applicationDidBecomeActive();
    test::spin(30);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

TEST_F(ClientVersionTest, AfterARestartTheForcedAlertWaitsForTheNewCheck)
{
    server.on(CheckPath, versionReply(2));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    // Deleting the delegate ends the first run; the forced upgrade stored in user defaults stays
    // for the next run.
    delete app();

    // The next run: its check answers late; becoming active before that shows nothing.
    server.on(CheckPath, versionReply(2).heldBack());
    app()->didFinishLaunchingWithOptions({});
    app()->applicationDidBecomeActive();
    test::spin(50);
    // The stored values alone bring up no alert.
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    server.releaseHeldReplies();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(TestSurface::visibleAlert()->tag(), MainHomeAlertForcedUpgrade);
}

TEST_F(ClientVersionTest, OptionalUpgradeCanBeCancelled)
{
    server.on(CheckPath, versionReply(1));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(TestSurface::visibleAlert()->tag(), MainHomeAlertOptionalUpgrade);
    EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("立即更新")}));
    // Unlike the forced case, an optional upgrade stores no status, so it is not shown again.
    EXPECT_FALSE(defaults().contains(UserDefaultsKeyUpgradeStatus));
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("取消")));
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
    EXPECT_TRUE(loginScreen()) << "the login screen stays";
    app()->applicationDidBecomeActive();
    test::spin(30);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr) << "an optional upgrade is not repeated";
}

// Replies that end the check without an alert.
struct SilentCase {
    const char *name;
    std::function<test::Reply()> reply;
};

class ClientVersionSilentTest : public ClientVersionTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(ClientVersionSilentTest, EndsWithoutAMessage)
{
    // The case's factory is called for each request, so every request gets a newly built reply.
    server.on(CheckPath, [this](const test::RecordedRequest &) { return GetParam().reply(); });
    // Only the unanswered check needs its time-out shortened; under load a shortened one may end
    // the post before the server has read it, so that case waits for the end alone.
    const bool unanswered = std::string(GetParam().name) == "TimedOut";
    if (unanswered)
        kit::HttpClient::setTimeoutScale(0.01);
    launch();
    ASSERT_TRUE(test::waitUntil([&] {
        // The timed-out case skips the request count, since the post may end before the server
        // records it. Every case waits for a running request to exist and to have stopped.
        return (unanswered || server.count(CheckPath) == 1) && home()->runningRequest()
            && !home()->runningRequest()->isExecuting();
    }));
    test::spin(30);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    // Neither an alert nor a progress HUD is left showing.
    EXPECT_EQ(TestSurface::visibleHUD(), nullptr);
    EXPECT_TRUE(loginScreen());
    EXPECT_FALSE(defaults().contains(UserDefaultsKeyUpgradeStatus));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ClientVersionSilentTest,
    ::testing::Values(SilentCase{"NoUpgrade", [] { return versionReply(0); }},
                      SilentCase{"UnknownStatus", [] { return versionReply(5); }},
                      SilentCase{"Refused", [] { return test::Reply::refusal(); }},
                      SilentCase{"NoResult", [] { return test::Reply::ok(); }},
                      SilentCase{"TooShort", [] { return test::Reply::raw("{}"); }},
                      SilentCase{"NotJson", [] { return test::Reply::raw("<html>maintenance</html>"); }},
                      SilentCase{"TimedOut", [] { return versionReply(2).heldBack(); }}),
    [](const ::testing::TestParamInfo<SilentCase> &info) { return std::string(info.param.name); });

// The download address: only http and https addresses leave the app.
struct AddressCase {
    const char *name;
    QJsonValue fileURL;
    const char *opened;   // null: nothing opened
};

class UpgradeAddressTest : public ClientVersionTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(UpgradeAddressTest, OpensOnlyWebAddresses)
{
    const AddressCase c = GetParam();
    // Status 1 brings up the optional alert, whose update button sends the address to the opener.
    server.on(CheckPath, versionReply(1, QStringLiteral("9.9.0"), c.fileURL));
    launchAndCheck();
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("立即更新")));
    // A null opened means nothing may be recorded; otherwise exactly that one address must be
    // recorded.
    if (c.opened)
        EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{QUrl(QString::fromLatin1(c.opened))});
    else
        EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UpgradeAddressTest,
    ::testing::Values(AddressCase{"Https", QStringLiteral("https://d.example.com/a.ipa"), "https://d.example.com/a.ipa"},
                      AddressCase{"Http", QStringLiteral("http://d.example.com/get"), "http://d.example.com/get"},
                      AddressCase{"Missing", QJsonValue(QJsonValue::Undefined), nullptr},
                      AddressCase{"Null", QJsonValue(QJsonValue::Null), nullptr},
                      AddressCase{"Telephone", QStringLiteral("tel:10086"), nullptr},
                      AddressCase{"Script", QStringLiteral("javascript:alert(1)"), nullptr},
                      AddressCase{"LocalFile", QStringLiteral("file:///etc/passwd"), nullptr},
                      AddressCase{"NoHost", QStringLiteral("https:///path"), nullptr}),
    [](const ::testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.name); });
