// The follow page: WeChat's scanner when WeChat can be opened and the alert when it cannot; the
// company's Weibo page in the in-app web page.
#include "MessageScreenFixture.h"

#include "fieldtools/LMWebViewController.h"
#include "fieldtools/messages/TwoWeiViewController.h"
#include "platform/UrlOpener.h"
#include "ui/ImitateNavigationBarView.h"

using namespace messagestest;

namespace {

class FollowPageTest : public MessageScreenFixture {
protected:
    // Creates the follow page and pushes it through the fixture's push, returning the pointer so
    // each test can reach the page's buttons.
    TwoWeiViewController *open()
    {
        auto *page = new TwoWeiViewController;
        push(page);
        return page;
    }
};

// The two taps share one page: the first runs with the default scheme list, the second after
// weixin is added, so the page checks the scheme list at each tap rather than once on load.
TEST_F(FollowPageTest, WeChatOpensOnlyWhereItCanBeOpened)
{
    auto *page = open();
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("关注Lumio"));
    test::saveScreenshot(window.get(), QStringLiteral("follow_page"));

    // No WeChat on this device: the alert, and the page stays.
    ASSERT_TRUE(kit::TestSurface::tap(page->weixinButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("温馨提示"));
    EXPECT_EQ(alertMessage(), QStringLiteral("您的设备没有安装微信，请先安装微信！"));
    // No URL recorded by the opener shows that the alert path never tries to open anything.
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
    EXPECT_EQ(kit::TestSurface::topViewController(), page);
    // The alert is dismissed before the second tap, so the later check that no alert is visible
    // speaks only of that tap.
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(0));
    kit::TestSurface::settle();

    // With WeChat's scheme handled, the button opens its scanner.
    kit::Config::setOverride(QStringLiteral("urlOpener/schemes"), QStringLiteral("http,https,weixin"));
    ASSERT_TRUE(kit::TestSurface::tap(page->weixinButton()));
    kit::TestSurface::settle();
    // Exactly one URL, the page's WeixinScanUrl constant, is recorded, and no alert goes with it.
    EXPECT_EQ(kit::UrlOpener::openedUrls(), QList<QUrl>{TwoWeiViewController::WeixinScanUrl});
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr);
}

TEST_F(FollowPageTest, WeiboOpensTheCompanyPageInTheApp)
{
    server.on(QStringLiteral("/weibo/lumio"), test::Reply::raw("<html><body>微博</body></html>", QStringLiteral("text/html")));
    // The address is read from the web/weiboPage setting, pointed here at the loopback server so
    // the in-app page loads real HTML; it is set before open().
    kit::Config::setOverride(QStringLiteral("web/weiboPage"), server.url(QStringLiteral("/weibo/lumio")));
    auto *page = open();
    ASSERT_TRUE(kit::TestSurface::tap(page->weiBoButton()));
    kit::TestSurface::settle();
    // qobject_cast yields null for any other controller type, so the ASSERT_NE catches a tap that
    // pushed nothing or the wrong screen.
    auto *web = qobject_cast<LMWebViewController *>(kit::TestSurface::topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), QStringLiteral("Lumio微博"));
    EXPECT_EQ(web->url(), QUrl(server.url(QStringLiteral("/weibo/lumio"))));
    EXPECT_EQ(web->navigationBarView()->titleLabel()->text(), QStringLiteral("Lumio微博"));

    // Back on the follow page.
    ASSERT_TRUE(kit::TestSurface::tap(web->navigationBarView()->leftButton()));
    kit::TestSurface::settle();
    EXPECT_EQ(kit::TestSurface::topViewController(), page);
}

TEST_F(FollowPageTest, AWeiboAddressIsEncodedOrTheRefusalSaid)
{
    const struct {
        QString setting;
        QUrl url;   // empty: refused
    } cases[] = {
        {server.url(QStringLiteral("/weibo/lumio news|{1}")), QUrl(server.url(QStringLiteral("/weibo/lumio%20news%7C%7B1%7D")), QUrl::StrictMode)},
        {QStringLiteral("weibo://lumio"), QUrl()},
    };
    auto *page = open();
    for (const auto &c : cases) {
        kit::Config::setOverride(QStringLiteral("web/weiboPage"), c.setting);
        ASSERT_TRUE(kit::TestSurface::tap(page->weiBoButton()));
        kit::TestSurface::settle();
        auto *web = qobject_cast<LMWebViewController *>(kit::TestSurface::topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->url(), c.url) << c.setting.toStdString();
        EXPECT_EQ(kit::TestSurface::visibleTexts(web->view()).contains(LMWebViewController::RefusedAddressText), c.url.isEmpty())
            << c.setting.toStdString();
        // Popping the web page after each case returns to the follow page, so the next tap starts
        // from it.
        pop();
    }
}

} // namespace
