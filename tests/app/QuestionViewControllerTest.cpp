// The help page: its tutorial link and the hotline confirmation.
#include "app/QuestionViewController.h"
#include "fieldtools/LMWebViewController.h"
#include "platform/Config.h"
#include "platform/UrlOpener.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// Same window and hidden-bar stack as the app's main stack, with the help page pushed and settled
// before every test.
class HelpPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.useAsBusinessServer();
        window = std::make_unique<kit::Window>();
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);   // as on the app's main stack: every screen draws its own bar
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        help = new QuestionViewController;
        nav->pushViewController(help, false);
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        kit::Config::clearOverrides();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeServer server;
    std::unique_ptr<kit::Window> window;
    kit::NavigationController *nav = nullptr;
    QuestionViewController *help = nullptr;
};

TEST_F(HelpPageTest, OpensTheTutorial)
{
    // The fake serves a small HTML page at the tutorial path so the web page has something to
    // load.
    server.on(QStringLiteral("/Corvella-Miravo/3g/tutorial.html"),
              Reply::raw("<html><head><title>tutorial</title></head><body>help</body></html>", QStringLiteral("text/html")));
    EXPECT_EQ(help->navigationBarView()->titleLabel()->text(), QStringLiteral("Miravo"));
    test::saveScreenshot(window.get(), QStringLiteral("help"));
    ASSERT_TRUE(kit::TestSurface::tap(help->helpBtn()));
    kit::TestSurface::settle();
    auto *page = qobject_cast<LMWebViewController *>(nav->topViewController());
    ASSERT_NE(page, nullptr);
    // The expected address is built from the fake's own base, so the page must resolve the
    // tutorial path against the business server.
    EXPECT_EQ(page->url(), QUrl(server.url(QStringLiteral("/Corvella-Miravo/3g/tutorial.html"))));
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("常用帮助"));
    // A web load can be slow, so this waits up to 20 s for exactly one fetch of the tutorial.
    EXPECT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/3g/tutorial.html")) == 1; }, 20000));
}

TEST_F(HelpPageTest, HotlineConfirmsBeforeDialling)
{
    // TearDown clears this override, which is what lets the last test find no hotline set.
    kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral("4008123123"));
    ASSERT_TRUE(kit::TestSurface::tap(help->serviceLineBtn()));
    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    ASSERT_NE(alert, nullptr);
    // The number from the setting is embedded in the question, and nothing is dialled before the
    // confirm button is tapped.
    EXPECT_EQ(alert->message(), QStringLiteral("确定拨打4008123123?"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));
    // Only after confirming is a single tel: address opened, made from the same number.
    EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{QUrl(QStringLiteral("tel:4008123123"))});

    // The social buttons do nothing.
    ASSERT_TRUE(kit::TestSurface::tap(help->weixinBtn()));
    ASSERT_TRUE(kit::TestSurface::tap(help->weiboBtn()));
    // After both social taps the help page is still on top and no alert has appeared.
    EXPECT_EQ(nav->topViewController(), help);
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
}

TEST_F(HelpPageTest, WithoutAHotlineTheButtonSaysNoneIsSet)
{
    // Guards the premise: if an override had leaked from another test, the case below would not be
    // tested.
    ASSERT_TRUE(kit::Config::string(QStringLiteral("service/hotline")).isEmpty());
    ASSERT_TRUE(kit::TestSurface::tap(help->serviceLineBtn()));
    ASSERT_NE(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(kit::TestSurface::visibleAlert()->title(), QStringLiteral("未设置客服电话号码"));
    EXPECT_EQ(kit::TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
}

} // namespace
