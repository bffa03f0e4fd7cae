// The service agreement page: its layout built in code, the page loaded from the maker's web site
// (a local server here) with a busy tip for each load, and a failing load.
#include "onboarding/submit/ContractViewController.h"
#include "onboarding/sign/CreateMerchantsContractSignViewController.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "support/TipRecorder.h"

#include <QPointer>

using kit::TestSurface;
using test::Reply;

namespace {

// The agreement's path on the maker's site; the fake server answers it, and
// `server.count(AgreementPath)` later counts the page's requests for it.
const QString AgreementPath = QStringLiteral("/3g/other/lm_agreement.html");

// The expected results require a numeric comparison by component, not a textual one: "10.0" and
// "12" count as newer although they sort before "7" as text, "7" and "7.0" equal seven and are not
// newer, and only something past seven, as small as "7.0.1", is.
TEST(ContractVersion, OnlyAVersionNumericallyAboveSevenCountsAsNewer)
{
    const struct { const char *version; bool newer; } cases[] = {
        {"7.0", false}, {"7", false}, {"6.1.3", false}, {"7.0.1", true}, {"7.1", true}, {"10.0", true}, {"12", true},
    };
    // Streaming the version into the failure message names the case that failed.
    for (const auto &c : cases)
        EXPECT_EQ(ContractViewController::isNewerSystem(QString::fromLatin1(c.version)), c.newer) << c.version;
}

class ContractPageTest : public test::ScreenTest {
protected:
    // Real time: the web engine's start and the page loads are outside processes.
    ContractPageTest() : ScreenTest(Pace::Real) {}
    // Each test starts from a plain root screen inside a navigation controller with its bar
    // hidden, so the bar checked belongs to the page itself and going back can be checked by the
    // root returning to the top.
    void SetUp() override
    {
        ScreenTest::SetUp();
        test::RecordingShell::install();
        root = new kit::ViewController;
        nav = new kit::NavigationController(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
    }
    void TearDown() override
    {
        // Any web/makerSite override a test sets is cleared here, before the base teardown, so it
        // does not carry into the next test.
        kit::Config::clearOverrides();
        ScreenTest::TearDown();
    }
    ContractViewController *open()
    {
        // The page is pushed without animation and the run loop settled, so its frames are final
        // when the caller checks them.
        auto *page = new ContractViewController;
        nav->pushViewController(page, false);
        settle();
        return page;
    }

    test::FakeServer server;
    kit::NavigationController *nav = nullptr;
    // A guarded pointer: compared with `topViewController()` after the pops, it reads null rather
    // than dangling if the root is gone.
    QPointer<kit::ViewController> root;
};

TEST_F(ContractPageTest, LoadsTheAgreementFromTheMakersSiteAndEachSubPageWithABusyTip)
{
    // The link with id fees is clicked later to cause a second load on the same page.
    server.on(AgreementPath, Reply::raw("<html><head><title>Lumio服务协议</title></head><body>"
                                        "<a id=\"fees\" href=\"/3g/other/fees.html\">费率</a></body></html>",
                                        QStringLiteral("text/html;charset=UTF-8")));
    server.on(QStringLiteral("/3g/other/fees.html"),
              Reply::raw("<html><head><title>fees</title></head><body>fees</body></html>", QStringLiteral("text/html")));
    // Points the page at the fake server in place of the real site; the slash follows the server's
    // base URL.
    kit::Config::setOverride(QStringLiteral("web/makerSite"), server.baseUrl() + QStringLiteral("/"));
    // Created before the page opens, so the tip shown during the very first load is recorded.
    test::TipRecorder tips;
    ContractViewController *page = open();

    // Checked before the load has finished, so this title and its 145-point-wide frame come from
    // the page, not from the loaded document.
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("Lumio服务协议"));
    EXPECT_EQ(page->navigationBarView()->titleLabel()->frame(), QRectF(90, 0, 145, 44));
    EXPECT_EQ(page->navigationBarView()->rightButton(), nullptr);
    const bool newer = ContractViewController::isNewerSystem(kit::DeviceInfo::systemVersion());
    // The same version check decides the layout: on a newer system the content starts 20 points
    // down, otherwise at 0.
    EXPECT_EQ(page->contentView()->frame().y(), newer ? 20 : 0);

    // Thirty seconds, because the web engine starts and loads in real time.
    ASSERT_TRUE(test::waitUntil([&] { return page->webView()->pageTitle() == QStringLiteral("Lumio服务协议"); }, 30000));
    EXPECT_EQ(server.count(AgreementPath), 1);
    EXPECT_TRUE(tips.waitFor(QStringLiteral("加载中……")));
    ASSERT_TRUE(test::waitUntil([&] { return TestSurface::visibleHUD() == nullptr; }));
    test::saveScreenshot(window.get(), QStringLiteral("contract"));

    // Cleared so the tip from the first load cannot satisfy the wait for the second one.
    tips.clear();
    page->webView()->evaluateJavaScript(QStringLiteral("document.getElementById('fees').click()"));
    ASSERT_TRUE(test::waitUntil([&] { return page->webView()->pageTitle() == QStringLiteral("fees"); }, 30000));
    EXPECT_TRUE(tips.waitFor(QStringLiteral("加载中……")));
    ASSERT_TRUE(test::waitUntil([&] { return hudText().isEmpty(); }));

    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->leftButton()));
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == root.data(); }));
}

TEST_F(ContractPageTest, AFailedLoadShowsTheNetworkTipAndTheBackButtonWorks)
{
    // A port that nothing answers on.
    const test::RefusingPort closed;
    // A zero port would mean nothing was reserved, and the override below would not point at a
    // refused port.
    ASSERT_NE(closed.port(), 0);
    kit::Config::setOverride(QStringLiteral("web/makerSite"), closed.url());
    test::TipRecorder tips;
    ContractViewController *page = open();
    // The failure tip can come only after the engine gives up on the connection, hence the long
    // wait.
    EXPECT_TRUE(tips.waitFor(QStringLiteral("网络连接异常,请稍后重试"), 30000));
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->leftButton()));
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == root.data(); }));
}

// The hand-over to the merchant's signature page carries the page's correction flag.
TEST_F(ContractPageTest, AgreeingHandsOverToTheSignaturePage)
{
    const test::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    kit::Config::setOverride(QStringLiteral("web/makerSite"), closed.url());
    ContractViewController *page = open();
    page->setIsmodifyMerchants(true);
    // The flag was set after the page opened, so this checks that it is read when agreeing, not
    // copied at creation.
    page->agreeContract();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<CreateMerchantsContractSignViewController *>(nav->topViewController()) != nullptr; }));
    // The wait above has already confirmed, through `qobject_cast`, that the top screen is the
    // signature page.
    EXPECT_TRUE(static_cast<CreateMerchantsContractSignViewController *>(nav->topViewController())->ismodifyMerchants());
}

} // namespace
