// The home dashboard's tiles that open pages of this shell: each web tile opens the in-app web page
// with its title and loads its page from the business server; the about and supported-phones tiles
// open their pages.
#include "AppFixture.h"
#include "app/AboutViewController.h"
#include "app/AdaptMobileViewController.h"
#include "fieldtools/LMWebViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "ui/ImitateNavigationBarView.h"

#include <gtest/gtest.h>

using test::Reply;

namespace {

// Every test starts logged in on the home dashboard. SetUp serves one page per tile path, and each
// page's title is its own path, so a test can tell which page loaded from the web view's title.
// Requests are cleared last, so the counts a test reads start after login.
class HomeTilesTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        for (const char *path : {"/Corvella-Miravo/3g/qualification.html", "/Corvella-Miravo/3g/tutorial.html",
                                 "/Corvella-Miravo/3g/other/603.html", "/other/lumio-videos/",
                                 "/Corvella-Miravo/mall/redirectToGoodsList", "/Corvella-Miravo/3g/phones.html"})
            server.on(QString::fromLatin1(path),
                      Reply::raw(QStringLiteral("<html><head><title>%1</title></head><body>page</body></html>")
                                     .arg(QString::fromLatin1(path)).toUtf8(),
                                 QStringLiteral("text/html")));
        launch();
        loginAs();
        kit::TestSurface::settle();
        if (kit::TestSurface::visibleAlert())   // the login's audit notice
            kit::TestSurface::tapAlertButton(kit::TestSurface::visibleAlert()->cancelButtonIndex());
        server.clearRequests();
    }
    // Taps the home button that the given getter returns, lets the UI settle and returns the top
    // controller. If the tap fails, the test is marked failed but goes on, and the top may still
    // be home, which the callers' qobject_cast turns into null.
    kit::ViewController *tapTile(kit::Button *(MainHomeViewController::*tile)() const)
    {
        EXPECT_TRUE(kit::TestSurface::tap((home()->*tile)()));
        kit::TestSurface::settle();
        return home()->navigationController()->topViewController();
    }
};

// One web tile: name becomes the test's suffix through the instantiation's name generator, title
// is the expected bar title and path is both the URL path and the served path.
struct WebTileCase {
    const char *name;
    kit::Button *(MainHomeViewController::*tile)() const;
    const char *title;
    const char *path;
};

class WebTiles : public HomeTilesTest, public ::testing::WithParamInterface<WebTileCase> {};

TEST_P(WebTiles, OpenTheirPageWithTheirTitle)
{
    const WebTileCase c = GetParam();
    auto *page = qobject_cast<LMWebViewController *>(tapTile(c.tile));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(page->url().path(), QString::fromLatin1(c.path));
    // SetUp cleared the requests, so a count of one means the tile's page was fetched once since
    // login.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QString::fromLatin1(c.path)) == 1; }, 20000));
    // The title comes from SetUp's page for this path, so it proves the web view shows the served
    // page and not another.
    ASSERT_TRUE(test::waitUntil([&] { return page->webview()->pageTitle() == QString::fromLatin1(c.path); }, 20000));

    // The bar's left button must pop the page and leave home on top.
    ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->leftButton()));
    kit::TestSurface::settle();
    EXPECT_EQ(home()->navigationController()->topViewController(), home());
}

INSTANTIATE_TEST_SUITE_P(
    Home, WebTiles,
    ::testing::Values(
        WebTileCase{"Qualification", &MainHomeViewController::safetyQualificationButton, "安全资质",
                    "/Corvella-Miravo/3g/qualification.html"},
        WebTileCase{"Guide", &MainHomeViewController::questionButton, "使用指南", "/Corvella-Miravo/3g/tutorial.html"},
        WebTileCase{"Products", &MainHomeViewController::productShowButton, "产品展示", "/Corvella-Miravo/3g/other/603.html"},
        WebTileCase{"Videos", &MainHomeViewController::videoButton, "视频介绍", "/other/lumio-videos/"}),
    [](const ::testing::TestParamInfo<WebTileCase> &info) { return std::string(info.param.name); });

TEST_F(HomeTilesTest, OrderTileOpensTheMallWithTheOrderButton)
{
    auto *page = qobject_cast<LMWebViewController *>(tapTile(&MainHomeViewController::orderLumioBtn));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("订购Lumio"));
    ASSERT_NE(page->navigationBarView()->rightButton(), nullptr);
    EXPECT_EQ(page->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("我的订单"));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList")) == 1; }, 20000));
    // The mall link must carry the login reply's access token in the query field named tikct.
    EXPECT_EQ(server.last(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList")).queryValue(QStringLiteral("tikct")),
              loginReply.value(QStringLiteral("access_token")).toString());
}

TEST_F(HomeTilesTest, AboutAndPhonesTilesOpenTheirPages)
{
    EXPECT_NE(qobject_cast<AboutViewController *>(tapTile(&MainHomeViewController::aboutButton)), nullptr);
    // Home goes back on top, unanimated, so that the next tapTile returns the phones page and not
    // the about page still stacked.
    home()->navigationController()->popToRootViewController(false);
    kit::TestSurface::settle();
    EXPECT_NE(qobject_cast<AdaptMobileViewController *>(tapTile(&MainHomeViewController::adaptMobileButton)), nullptr);
    // The supported-phones page fetches its list from the server, once.
    EXPECT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/3g/phones.html")) == 1; }, 20000));
}

} // namespace
