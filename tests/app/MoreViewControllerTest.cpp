// The More menu: which information page each account state opens, its two other entries, and the
// certification flag it clears after a refresh.
#include "app/AboutViewController.h"
#include "app/AdaptMobileViewController.h"
#include "app/AppDelegate.h"
#include "app/MoreViewController.h"
#include "core/AccountInfo.h"
#include "platform/Config.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// The menu with the information page replaced by a record of the type it would open.
class RecordingMoreViewController : public MoreViewController {
public:
    // Each tap appends the type it would have opened, and the test compares the whole list, so one
    // tap must record exactly one entry.
    QList<int> openedTypes;
    // Overriding the push keeps the real information page off the stack, so nothing it would load
    // or request interferes with the recorded type.
    void pushDeviceAuthorizedVCWithPassed(int type) override { openedTypes.append(type); }
};

class ShellPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake server takes over before any page exists, so requests a page makes while
        // loading go to it.
        server.useAsBusinessServer();
        window = std::make_unique<kit::Window>();
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);   // as on the app's main stack: every screen draws its own bar
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Overrides are cleared first so a hotline or other setting cannot leak into the next
        // test; the window then tears down the stack, and deferred deletes are flushed so those
        // objects are gone before the next SetUp.
        kit::Config::clearOverrides();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T>
    T *push(T *page)
    {
        // The page is pushed without animation and the surface settled, so it is laid out and on
        // top before the caller taps anything.
        nav->pushViewController(page, false);
        kit::TestSurface::settle();
        return page;
    }

    FakeServer server;
    std::unique_ptr<kit::Window> window;
    kit::NavigationController *nav = nullptr;
};

// One row of the table: the two status strings put on the shared account, and the list of types
// the single tap must record.
struct AuthCase {
    const char *authStatus;
    const char *dataStatus;
    QList<int> opened;
};

class MoreMenuInformationPage : public ShellPageTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(MoreMenuInformationPage, FollowsTheAccountState)
{
    // Both statuses are set before the menu is created, so whatever the menu reads when it appears
    // already sees them.
    AccountInfo::sharedAccountInfo()->setAuthStatus(QString::fromLatin1(GetParam().authStatus));
    AccountInfo::sharedAccountInfo()->setDataStatus(QString::fromLatin1(GetParam().dataStatus));
    auto *menu = push(new RecordingMoreViewController);
    ASSERT_TRUE(kit::TestSurface::tap(menu->myinfoOrDeviceAuthorizedBtn()));
    EXPECT_EQ(menu->openedTypes, GetParam().opened);
}

// Worked cases: auth "2" or "6" with data "2" record type 2; auth "1" records 2 with data "4" but
// 1 with data "2"; auth "0", "3" and "10" record 1.
INSTANTIATE_TEST_SUITE_P(AuthStatus, MoreMenuInformationPage,
                         // The page's own kind for every state (a blocked account is stopped by the
                         // page's refresh).
                         ::testing::Values(AuthCase{"0", "2", {1}}, AuthCase{"3", "2", {1}}, AuthCase{"1", "2", {1}},
                                           AuthCase{"2", "2", {2}}, AuthCase{"6", "2", {2}}, AuthCase{"1", "4", {2}},
                                           AuthCase{"10", "2", {1}}),
                         [](const ::testing::TestParamInfo<AuthCase> &info) {
                             // Both statuses go into the name, e.g. "AuthStatus1Data4", because
                             // auth "1" appears in two cases.
                             return std::string("AuthStatus") + info.param.authStatus + "Data" + info.param.dataStatus;
                         });

TEST_F(ShellPageTest, MoreMenuOpensTheSupportedPhonesAndTheAboutPage)
{
    auto *menu = push(new MoreViewController);
    EXPECT_EQ(menu->navigationBarView()->titleLabel()->text(), QStringLiteral("更多"));
    test::saveScreenshot(window.get(), QStringLiteral("more"));
    ASSERT_TRUE(kit::TestSurface::tap(menu->adaptMobileBtn()));
    kit::TestSurface::settle();
    EXPECT_NE(qobject_cast<AdaptMobileViewController *>(nav->topViewController()), nullptr);
    // The supported-phones page is popped and the surface settled so the menu is on top again
    // before the about button is tapped.
    nav->popViewController(false);
    kit::TestSurface::settle();

    ASSERT_TRUE(kit::TestSurface::tap(menu->aboutBtn()));
    kit::TestSurface::settle();
    EXPECT_NE(qobject_cast<AboutViewController *>(nav->topViewController()), nullptr);
}

struct CertificationCase {
    const char *authStatus;
    bool stillNeeded;
};

class MoreMenuCertification : public ShellPageTest, public ::testing::WithParamInterface<CertificationCase> {};

TEST_P(MoreMenuCertification, RefreshClearsTheFlagOnceCertified)
{
    const CertificationCase c = GetParam();
    // A token is put on the account before the page appears, with the fake answering the real-name
    // request below.
    AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("MRV1001abc"));
    server.on(QStringLiteral("/Corvella-Miravo/real_name_auth_info"),
              Reply::ok(QJsonObject{{QStringLiteral("auditStatus"), QString::fromLatin1(c.authStatus)},
                                    {QStringLiteral("userStatus"), QStringLiteral("0")},
                                    {QStringLiteral("dataStatus"), QStringLiteral("2")}}));
    // The flag is set before the push; the last test in this file shows that without it the menu
    // makes no request at all.
    AppDelegate::sharedAppDelegate()->setIsNeedCertification(true);
    push(new MoreViewController);
    // Waiting for exactly one request and then for the account's status to match the reply proves
    // the reply was applied, not only received.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/real_name_auth_info")) == 1; }));
    ASSERT_TRUE(test::waitUntil([&] {
        return AccountInfo::sharedAccountInfo()->authStatus() == QString::fromLatin1(c.authStatus);
    }));
    // A short extra spin lets any flag change that follows the status update land before the flag
    // is read.
    test::spin(50);
    EXPECT_EQ(AppDelegate::sharedAppDelegate()->isNeedCertification(), c.stillNeeded);
}

// Only audit status "1" clears the flag; "0" and "3" leave it set.
INSTANTIATE_TEST_SUITE_P(AuthStatus, MoreMenuCertification,
                         ::testing::Values(CertificationCase{"1", false}, CertificationCase{"0", true},
                                           CertificationCase{"3", true}),
                         [](const ::testing::TestParamInfo<CertificationCase> &info) {
                             return std::string("AuthStatus") + info.param.authStatus;
                         });

TEST_F(ShellPageTest, MoreMenuDoesNotRefreshWithoutTheFlag)
{
    push(new MoreViewController);
    // No flag is set here; 200 ms of event loop gives any request time to reach the fake, which
    // must have seen none at all.
    test::spin(200);
    EXPECT_EQ(server.count(), 0);
}

} // namespace
