// The welcome guide: it slides in once, ignores a hide while it slides, pages with its dots, and its
// enter button ends the first launch.
#include "app/AppDelegate.h"
#include "app/WZGuideViewController.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh key window whose root is a navigation controller. The guide, by contrast,
// is the shared instance, so it carries over from one test to the next.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<kit::Window>();
        window->setRootViewController(new kit::NavigationController(new kit::ViewController));
        window->makeKeyAndVisible();
        // sharedGuide hands back the same object in every test. Anything a test leaves on it, such
        // as a running slide, a page offset or its superview, is still there for the next test
        // unless TearDown clears it.
        guide = WZGuideViewController::sharedGuide();
    }
    void TearDown() override
    {
        // The guide lives for the process: leave it hidden for the next test.
        kit::TestSurface::settle();
        // A running slide is waited out first. A hide while the guide is sliding in is dropped, as
        // HideDuringTheSlideInIsIgnored shows, so hiding at once could leave it on screen.
        test::waitUntil([&] { return !guide->animating(); });
        WZGuideViewController::hide();
        // The slide out must finish so the view is off the window before that window is destroyed.
        test::waitUntil([&] { return !guide->animating(); });
        window.reset();
        // Views released with deferred deletion are destroyed now rather than inside the next
        // test's window setup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The guide counts as shown when it is attached to this test's window and not hidden. Its
    // frame is not checked here.
    bool shown() const { return guide->view()->superview() == window.get() && !guide->view()->isHidden(); }
    // Returns the wait's own result: false if the animation was still running when the harness's
    // wait gave up.
    bool settled() { return test::waitUntil([&] { return !guide->animating(); }); }

    std::unique_ptr<kit::Window> window;
    WZGuideViewController *guide = nullptr;
};

TEST_F(GuideTest, IsOneInstanceForTheProcess)
{
    EXPECT_EQ(WZGuideViewController::sharedGuide(), guide);
}

TEST_F(GuideTest, ShowSlidesInOnceAndHideSlidesOut)
{
    WZGuideViewController::show();
    EXPECT_TRUE(guide->animating());
    // Right after show, while the animation still runs, the frame already reads as the on-screen
    // frame.
    EXPECT_EQ(guide->view()->frame(), guide->onscreenFrame());
    // A second show while the first runs changes nothing.
    WZGuideViewController::show();
    // The second show added no second copy of the view to the window.
    EXPECT_EQ(window->subviews().count(guide->view()), 1);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown());
    EXPECT_EQ(guide->view()->frame(), kit::Window::screenBounds());

    WZGuideViewController::show();   // already up: nothing
    // Once the guide is settled on screen, show starts no animation.
    EXPECT_FALSE(guide->animating());

    WZGuideViewController::hide();
    EXPECT_TRUE(guide->animating());
    // As with show, the frame reads as the target at once; the view leaves its superview only when
    // the slide out ends.
    EXPECT_EQ(guide->view()->frame(), guide->offscreenFrame());
    ASSERT_TRUE(settled());
    EXPECT_EQ(guide->view()->superview(), nullptr);
}

TEST_F(GuideTest, HideDuringTheSlideInIsIgnored)
{
    WZGuideViewController::show();
    ASSERT_TRUE(guide->animating());
    // The hide comes while the slide-in is running and is dropped, not queued for later.
    WZGuideViewController::hide();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown());
    EXPECT_EQ(guide->view()->frame(), guide->onscreenFrame());
}

TEST_F(GuideTest, PagesFollowTheScrollAndOnlyTheLastHasTheEnterButton)
{
    WZGuideViewController::show();
    ASSERT_TRUE(settled());
    const QList<kit::View *> pages = guide->pageViews();
    ASSERT_EQ(pages.size(), WZGuideViewController::NumberOfPages);
    // Together with the line above, this ties NumberOfPages to 2.
    EXPECT_EQ(guide->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(guide->pageControl()->currentPage(), 0);
    EXPECT_TRUE(guide->enterButton()->isDescendantOfView(pages.last()));
    EXPECT_FALSE(guide->enterButton()->isDescendantOfView(pages.first()));

    kit::ScrollView *scroll = guide->pageScroll();
    const QPointF middle(scroll->width() / 2, scroll->height() / 2);
    // The drag starts only once the middle of the scroll view is confirmed reachable, so the
    // gesture lands on it.
    ASSERT_TRUE(kit::TestSurface::reachPoint(scroll, middle));
    // The drag is 70% of a page width to the left, more than half a page, so paging should snap to
    // the second page.
    ASSERT_TRUE(kit::TestSurface::drag(scroll, middle, QPointF(-scroll->width() * 0.7, 0)));   // a swipe to the left
    kit::TestSurface::settle();
    // The snap ends with the offset at exactly one page width, and the dots follow it to page 1.
    ASSERT_TRUE(test::waitUntil([&] { return scroll->contentOffset().x() == scroll->width(); }));
    EXPECT_EQ(guide->pageControl()->currentPage(), 1);

    // Showing again starts from the first page.
    WZGuideViewController::show();
    // The reset to the first page happens within show itself, with no settling before the check.
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(guide->pageControl()->currentPage(), 0);
}

TEST_F(GuideTest, EachPageShowsItsPicture)
{
    WZGuideViewController::show();
    ASSERT_TRUE(settled());
    for (kit::View *page : guide->pageViews()) {
        const QImage shot = page->grab().toImage();
        // Each page is rendered offscreen; one pixel near the top and one 10 px above the bottom
        // check the page picture is drawn.
        EXPECT_EQ(shot.pixelColor(160, 20), QColor(33, 186, 240)) << "the picture's top band";
        EXPECT_EQ(shot.pixelColor(160, shot.height() - 10), QColor(Qt::white));
    }
    // The last page's picture draws the enter button under its tap area.
    kit::View *last = guide->pageViews().last();
    // The button's centre is mapped into the last page's coordinates. The pixel 60 px left of it
    // comes from the page picture, which the test expects to draw the button there.
    const QPoint button = guide->enterButton()->mapTo(last, guide->enterButton()->rect().center());
    EXPECT_EQ(last->grab().toImage().pixelColor(button.x() - 60, button.y()), QColor(255, 207, 55));
}

TEST_F(GuideTest, EnterButtonEndsTheFirstLaunch)
{
    // The first-launch flag is set true so the tap's effect on it can be seen.
    kit::UserDefaults::standardUserDefaults().setBool(true, UserDefaultsKeyFirstLaunch);
    WZGuideViewController::show();
    ASSERT_TRUE(settled());
    // The test jumps straight to the second page without a gesture, so the enter button on the
    // last page is on screen for the tap.
    guide->pageScroll()->setContentOffset(QPointF(guide->pageScroll()->width(), 0));
    ASSERT_TRUE(kit::TestSurface::tap(guide->enterButton()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(guide->view()->superview(), nullptr);
    EXPECT_TRUE(kit::UserDefaults::standardUserDefaults().contains(UserDefaultsKeyFirstLaunch));
    // The tap writes false under the key rather than removing it; the line above checks the key is
    // still present.
    EXPECT_FALSE(kit::UserDefaults::standardUserDefaults().boolForKey(UserDefaultsKeyFirstLaunch));
    // Written to the file at once.
    kit::UserDefaults reread(kit::UserDefaults::standardUserDefaults().filePath());
    EXPECT_TRUE(reread.contains(UserDefaultsKeyFirstLaunch));
    EXPECT_FALSE(reread.boolForKey(UserDefaultsKeyFirstLaunch));
}

} // namespace
