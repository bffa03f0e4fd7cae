// The sample-photo pager and its first-use guide.
#include "support/Harness.h"

#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TestSurface.h"
#include "ui/camera/MRZoomScrollView.h"
#include "ui/camera/SamplePagerLook.h"
#include "ui/camera/TemplateViewController.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class TemplateTest : public ::testing::Test {
protected:
    // Each test gets a shown key window with a plain root controller that presents the screen
    // under test; the time factor is set to 0.01 before anything is presented.
    void SetUp() override
    {
        kit::TimeScale::setFactor(0.01);
        window_.makeKeyAndVisible();
        root_ = new kit::ViewController;
        window_.setRootViewController(root_);
    }

    // Fills three samples with titles and, unless subtitles is false, with subtitles, then
    // presents at index; settle lets the presentation finish before the screen is returned.
    QPointer<TemplateViewController> present(unsigned index, bool subtitles = true)
    {
        // A QPointer turns null when the screen is destroyed, which close and the back-button test
        // wait for.
        QPointer<TemplateViewController> screen = new TemplateViewController;
        screen->setTemplateImageArray({QStringLiteral("watermark"), QStringLiteral("downloadPic"), QStringLiteral("takePictureAll")});
        screen->setTemplateTitleArray({QStringLiteral("身份证正面"), QStringLiteral("身份证反面"), QStringLiteral("银行卡")});
        if (subtitles)
            screen->setTemplateSubTitleArray({QStringLiteral("请拍摄正面"), QStringLiteral("请拍摄反面"), QStringLiteral("请拍摄卡号面")});
        screen->setCurrentSelectedIndex(index);
        root_->presentViewController(screen, true);
        kit::TestSurface::settle();
        return screen;
    }

    // Swipes forward one page at a time, with a finger's drag through the window on the page
    // shown (a zoom scroll view of its own inside the pager), until the pager rests on page
    // (counted from 0).
    static void swipeToPage(TemplateViewController *screen, int page)
    {
        // The index counts from 1 and the page from 0, so swipeToPage(screen, 2) from index 1
        // swipes twice, to index 2 and then 3, and stops at the first failed swipe.
        while (screen->currentSelectedIndex() < unsigned(page + 1))
            ASSERT_TRUE(samplepager::swipe(screen, true));
    }
    // The back button, as a user closes the screen.
    static void close(QPointer<TemplateViewController> &screen)
    {
        ASSERT_TRUE(kit::TestSurface::tap(screen->backButton()));
        // Closing is checked by the QPointer going null, so the screen must be destroyed, not only
        // hidden.
        ASSERT_TRUE(test::waitUntil([&] { return !screen; }));
    }

    kit::Window window_;
    kit::ViewController *root_ = nullptr;
};

TEST_F(TemplateTest, OpensOnTheChosenSlot)
{
    auto screen = present(2);
    ASSERT_TRUE(screen);
    auto *pager = screen->imageScrollView();
    // The pages fill the screen below the head, whatever the screen's height.
    const qreal pageHeight = kit::Window::screenBounds().height() - 105;
    EXPECT_EQ(pager->frame(), QRectF(0, 85, 320, pageHeight));
    EXPECT_EQ(pager->contentSize(), QSizeF(960, pageHeight));
    // Index 2 opens at offset (2 - 1) * 320 = 320, with the second title and subtitle shown, strip
    // square 2 marked blue and square 1 grey.
    EXPECT_EQ(pager->contentOffset().x(), 320);
    EXPECT_EQ(screen->headView()->tipsItemTextLabel()->text(), QStringLiteral("身份证反面"));
    EXPECT_EQ(screen->subTitleLab()->text(), QStringLiteral("请拍摄反面"));
    EXPECT_EQ(screen->headView()->itemBorderColor(2), QColor(30, 185, 243));
    EXPECT_EQ(screen->headView()->itemBorderColor(1), QColor(Qt::lightGray));
    // Pages are found by a tag equal to their slot, so tag 2 is the page at x 320; its image has
    // the same cache key as strip square 2's image.
    auto *page2 = qobject_cast<MRZoomScrollView *>(pager->viewWithTag(2));
    ASSERT_TRUE(page2);
    EXPECT_EQ(page2->frame(), QRectF(320, 0, 320, pageHeight));
    EXPECT_EQ(page2->imageView()->image().cacheKey(), screen->headView()->itemImageView(2)->image().cacheKey());
    EXPECT_EQ(screen->backButton()->frame(), QRectF(250, 90, 60, 44));
    EXPECT_EQ(screen->backButton()->backgroundColor(), QColor(30, 185, 243));
    // The status bar mask covers the top 20 points of the screen.
    EXPECT_EQ(screen->GuideStatusBarMaskView()->frame(), QRectF(0, 0, 320, 20));
    test::saveScreenshot(&window_, QStringLiteral("camera_template"));
}

TEST_F(TemplateTest, SwipingToTheLastPageMakesItCurrent)
{
    for (bool subtitles : {true, false}) {
        auto screen = present(1, subtitles);
        // The label is set by hand first: with no subtitle array, reaching the last page must
        // leave that text as it is, while with one the label shows the third subtitle.
        screen->subTitleLab()->setText(QStringLiteral("版面文字"));
        swipeToPage(screen, 2);
        ASSERT_TRUE(test::waitUntil([&] { return screen->currentSelectedIndex() == 3; }));
        EXPECT_EQ(screen->headView()->tipsItemTextLabel()->text(), QStringLiteral("银行卡"));
        EXPECT_EQ(screen->subTitleLab()->text(), subtitles ? QStringLiteral("请拍摄卡号面") : QStringLiteral("版面文字"));
        EXPECT_EQ(screen->headView()->itemBorderColor(3), QColor(30, 185, 243));
        // After the swipe, the show image view holds the same image as strip square 3.
        EXPECT_EQ(screen->showImageView()->image().cacheKey(), screen->headView()->itemImageView(3)->image().cacheKey());
        close(screen);
    }
}

TEST_F(TemplateTest, TappingAStripSquareTurnsThePager)
{
    auto screen = present(1);
    // Tapping strip square 3 turns the pager with no swipe: index 3, offset (3 - 1) * 320 = 640,
    // and the third subtitle.
    ASSERT_TRUE(kit::TestSurface::tapGesture(screen->headView()->itemImageView(3)));
    EXPECT_EQ(screen->currentSelectedIndex(), 3u);
    EXPECT_EQ(screen->imageScrollView()->contentOffset().x(), 640);
    EXPECT_EQ(screen->subTitleLab()->text(), QStringLiteral("请拍摄卡号面"));
}

TEST_F(TemplateTest, GuideShowsUntilClosedOnce)
{
    // The flag is written at the start of each phase, so the result does not depend on what
    // earlier tests left in the defaults.
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    defaults.setBool(false, QStringLiteral("firstTemplateView"));
    auto screen = present(1);
    // With firstTemplateView false, the guide is never added to the view tree.
    EXPECT_FALSE(screen->GuideView()->superview());
    close(screen);

    defaults.setBool(true, QStringLiteral("firstTemplateView"));
    screen = present(1);
    // With the flag true, the guide goes into wrapContentView and the status bar mask into the
    // screen's own view.
    EXPECT_EQ(screen->GuideView()->superview(), screen->wrapContentView());
    EXPECT_FALSE(screen->GuideView()->isHidden());
    EXPECT_EQ(screen->GuideStatusBarMaskView()->superview(), screen->view());
    // Ending the guide clears the flag and removes both views at once, so the next presentation
    // shows no guide.
    ASSERT_TRUE(kit::TestSurface::tap(screen->guideEndButton()));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("firstTemplateView")));
    EXPECT_FALSE(screen->GuideView()->superview());
    EXPECT_FALSE(screen->GuideStatusBarMaskView()->superview());
    close(screen);

    screen = present(1);
    EXPECT_FALSE(screen->GuideView()->superview());
}

// The subtitle must read as one line of text on one background: not half on a sample and half on
// the light page beside or below it. What lies behind it is looked at as drawn, with the text
// itself hidden, for the first page and for a page reached by a swipe, on either screen.
TEST_F(TemplateTest, TheSubtitleStandsOnOneBackground)
{
    const QStringList samples{QStringLiteral("templePartanersHolder"), QStringLiteral("templeOrganizationCodeImageHolder")};
    const QStringList subtitles{QStringLiteral("（可选）上传与商户的合照更容易通过审核哦！"),
                                QStringLiteral("有组织机构代码证的，请务必上传组织机构代码证，需要在经营信息界面填写组织机构代码")};
    // No index is set; the screen opens showing the first subtitle, and one swipe reaches index 2.
    QPointer<TemplateViewController> screen = new TemplateViewController;
    screen->setTemplateImageArray(samples);
    screen->setTemplateTitleArray({QStringLiteral("商户合影照（可选）"), QStringLiteral("组织机构代码照（可选）")});
    screen->setTemplateSubTitleArray(subtitles);
    root_->presentViewController(screen, true);
    kit::TestSurface::settle();
    kit::Label *label = screen->subTitleLab();
    // The screen height goes into the screenshot names, so runs at different screen sizes keep
    // separate images.
    const QString height = QString::number(int(kit::Window::screenBounds().height()));
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(subtitles.at(page).toStdString());
        if (page > 0) {
            swipeToPage(screen, page);
            ASSERT_TRUE(test::waitUntil([&] { return screen->currentSelectedIndex() == unsigned(page + 1); }));
            kit::TestSurface::settle();
        }
        ASSERT_EQ(label->text(), subtitles.at(page));
        ASSERT_FALSE(label->isHidden());
        // All of the text fits its line.
        const QRectF text = QFontMetricsF(label->font()).boundingRect(QRectF(0, 0, label->width(), 1000),
                                                                       Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        // The text is measured word-wrapped and centred in the label's width with 1000 points of
        // room; its wrapped height must fit the label's height, so that no line is cut off.
        EXPECT_LE(text.height(), label->height());
        test::saveScreenshot(&window_, QStringLiteral("template_subtitle_%1_%2").arg(height).arg(page + 1));

        // The label is hidden only for the grab and shown again straight after, so the grab shows
        // what lies behind the text.
        label->setHidden(true);
        const QImage behind = window_.grab().toImage();
        label->setHidden(false);
        const qreal ratio = behind.devicePixelRatio();
        // The label's rect is mapped into the window, scaled by the device pixel ratio and shrunk
        // by one pixel on each side, so rounding at the edges of the aligned rect does not take in
        // neighbouring pixels.
        const QRect area = QRectF(QRectF(label->mapTo(&window_, QPointF(0, 0)), label->size()).topLeft() * ratio,
                                  label->size() * ratio).toAlignedRect().adjusted(1, 1, -1, -1);
        ASSERT_TRUE(behind.rect().contains(area));
        const QColor first = behind.pixelColor(area.topLeft());
        int odd = 0;
        QPoint firstOdd;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = behind.pixelColor(x, y);
                // A pixel is odd when its red, green and blue differences from the top-left pixel
                // add up to more than 12: white against (250, 250, 250) sums to 15 and counts,
                // while against (252, 252, 252) it sums to 9 and does not.
                if (std::abs(c.red() - first.red()) + std::abs(c.green() - first.green()) + std::abs(c.blue() - first.blue()) > 12) {
                    // odd counts every such pixel, but only the first one's position is kept, for
                    // the failure message.
                    if (odd++ == 0)
                        firstOdd = QPoint(x, y);
                }
            }
        EXPECT_EQ(odd, 0) << "behind the subtitle: " << first.name().toStdString() << " at the top left, "
                          << behind.pixelColor(firstOdd).name().toStdString() << " at " << firstOdd.x() << ","
                          << firstOdd.y();
    }
}

TEST_F(TemplateTest, BackButtonClosesTheScreen)
{
    auto screen = present(1);
    ASSERT_TRUE(kit::TestSurface::tap(screen->backButton()));
    // After the back button, the root controller has nothing presented.
    ASSERT_TRUE(test::waitUntil([&] { return !screen; }));
    EXPECT_FALSE(root_->presentedViewController());
}

TEST(ZoomPageTest, PageTakesTheApplicationFrameAndStaysAtScaleOne)
{
    // The frame passed in is not kept: on a 568-point screen the page becomes (0, 0, 320, 548) and
    // its image view 320 by 431, which is 20 and 137 points short of the screen height.
    MRZoomScrollView page(QRectF(7, 7, 10, 10));
    const qreal screenHeight = kit::Window::screenBounds().height();
    EXPECT_EQ(page.frame(), QRectF(0, 0, 320, screenHeight - 20));
    EXPECT_EQ(page.imageView()->frame(), QRectF(0, 0, 320, screenHeight - 137));
    EXPECT_TRUE(page.imageView()->isUserInteractionEnabled());
    // The page names its own image view as the one to zoom, but after a new frame its zoom scale
    // and both limits are all 1.
    EXPECT_EQ(page.viewForZoomingInScrollView(&page), page.imageView());
    page.setFrame(QRectF(640, 0, 320, 300));
    EXPECT_EQ(page.zoomScale(), 1);
    EXPECT_EQ(page.minimumZoomScale(), 1);
    EXPECT_EQ(page.maximumZoomScale(), 1);
}

} // namespace
