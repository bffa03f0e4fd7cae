// The photo strip and the button bar of the camera screens.
#include "support/Harness.h"

#include "platform/RunLoop.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/ViewController.h"
#include "ui/camera/PhotoCustomHeadView.h"
#include "ui/camera/XHVisibleCenterScroll.h"

#include <gtest/gtest.h>

namespace {

QStringList titles(int n)
{
    QStringList list;
    // Slot titles "照片1" through "照片n", numbered from 1 like the square tags.
    for (int i = 1; i <= n; ++i)
        list.append(QStringLiteral("照片%1").arg(i));
    return list;
}

class RecordingStripDelegate : public SelectedImageScaleDelegate {
public:
    // Records each tag in the order the strip reports it.
    void tagForSelectedImage(int tag) override { tags.append(tag); }
    QList<int> tags;
};

class HeadViewTest : public ::testing::Test {
protected:
    // Each test here runs at time scale 0. The show-view tests use small factors, such as 0.02
    // turning 3.88 s into 78 ms; 0 shortens such timed steps to none.
    void SetUp() override { kit::TimeScale::setFactor(0); }
    // Titles and delegate are set before initUIImageView builds the squares.
    std::unique_ptr<PhotoCustomHeadView> makeStrip(int n)
    {
        auto strip = std::make_unique<PhotoCustomHeadView>();
        strip->setTipsItemTitlesArray(titles(n));
        strip->setDelegate(&delegate_);
        strip->initUIImageView();
        return strip;
    }
    // A plain 80×80 image, used as a taken photo.
    static QImage photo()
    {
        QImage img(80, 80, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        return img;
    }
    RecordingStripDelegate delegate_;
};

TEST_F(HeadViewTest, SquaresSitInARowAndTheStripScrollsWhenTheyDoNotFit)
{
    auto six = makeStrip(6);
    // The strip is as wide as the screen and 85 points high, which is the same 85 the crop and the
    // preview offset use.
    EXPECT_EQ(six->frame(), QRectF(0, 0, 320, 85));
    QList<qreal> xs;
    for (int t = 1; t <= 6; ++t) {
        xs.append(six->itemImageView(t)->frame().x());
        EXPECT_EQ(six->itemImageView(t)->tag(), t);
        EXPECT_EQ(six->itemTipsImageView(t)->tag(), t + 20);
        // Square t sits at x = 5 + 45 × (t − 1). Its upload mark sits 27 points further right at y
        // 32, with the tag t + 20.
        EXPECT_EQ(six->itemTipsImageView(t)->frame(), QRectF(32 + 45 * (t - 1), 32, 13, 13));
        EXPECT_TRUE(six->itemTipsImageView(t)->isHidden());
    }
    EXPECT_EQ(xs, (QList<qreal>{5, 50, 95, 140, 185, 230}));
    EXPECT_EQ(six->itemImageName(1), QStringLiteral("selectimage"));
    EXPECT_EQ(six->itemImageName(2), QStringLiteral("Dottedline"));
    EXPECT_EQ(six->tipsItemTextLabel()->text(), QStringLiteral("照片1"));
    // Six squares end at 230 + 40 = 270 (taking a square 40 wide), inside 320, so the scroll view
    // cannot move.
    EXPECT_EQ(six->itemWrapScrollview()->maximumContentOffset().x(), 0) << "six squares need no scrolling";

    EXPECT_EQ(makeStrip(9)->itemWrapScrollview()->contentSize(), QSizeF(416, 40));
}

TEST_F(HeadViewTest, EverySquareCanBeScrolledIntoSight)
{
    // Eight squares reach x 360 on a 320-point strip; from 21 on the row outgrows 44 points a title.
    for (int n : {8, 9, 15, 21, 30}) {
        // For each count and each tag, marking a square must scroll it fully into the visible
        // window. The settle call lets that scroll finish before the frames are compared.
        auto strip = makeStrip(n);
        auto *scroll = strip->itemWrapScrollview();
        for (int t = 1; t <= n; ++t) {
            auto *square = strip->itemImageView(t);
            ASSERT_TRUE(square) << n << " squares, tag " << t;
            EXPECT_EQ(square->tag(), t);
            strip->setSelecedtItemImageLayerRedBorderColorAtIndex(t);
            kit::TestSurface::settle();
            const QRectF visible(scroll->contentOffset(), scroll->bounds().size());
            EXPECT_TRUE(visible.contains(square->frame())) << n << " squares, tag " << t;
        }
    }
}

TEST_F(HeadViewTest, MarkingIgnoresTagsOutsideTheSlots)
{
    auto strip = makeStrip(6);
    strip->resetAllItemImageLayerLightGrayBorderColor();
    // Slots are tags 1..6, so 0, −1 and 7 change no image and show no mark.
    for (int tag : {0, -1, 7}) {
        strip->setSelecedtItemImageLayerRedBorderColorAtIndex(tag);
        strip->setItemImage(photo(), tag);
        strip->setModifyTipsImage(1, tag);
        for (int t = 1; t <= 6; ++t) {
            EXPECT_EQ(strip->itemImageName(t), QStringLiteral("Dottedline")) << "tag " << tag;
            EXPECT_TRUE(strip->itemTipsImageView(t)->isHidden()) << "tag " << tag;
        }
    }
}

TEST_F(HeadViewTest, MarkingAnEmptySlotSwapsItsPlaceholderAndDrawsNoBorder)
{
    auto strip = makeStrip(6);
    strip->resetAllItemImageLayerLightGrayBorderColor();
    EXPECT_EQ(strip->itemImageName(1), QStringLiteral("Dottedline"));
    // An empty slot that is marked swaps its placeholder for "selectimage" and gets no border; a
    // reset brings "Dottedline" back.
    strip->setSelecedtItemImageLayerRedBorderColorAtIndex(3);
    EXPECT_EQ(strip->itemImageName(3), QStringLiteral("selectimage"));
    EXPECT_EQ(strip->itemBorderWidth(3), 0);
    strip->resetAllItemImageLayerLightGrayBorderColor();
    EXPECT_EQ(strip->itemImageName(3), QStringLiteral("Dottedline"));
}

TEST_F(HeadViewTest, PhotosGetAGreyBorderAndTheMarkedOneABlueOne)
{
    auto strip = makeStrip(6);
    strip->setItemImage(photo(), 2);
    strip->setItemImage(photo(), 4);
    EXPECT_FALSE(strip->itemShowsPlaceholder(2));
    strip->resetAllItemImageLayerLightGrayBorderColor();
    strip->setSelecedtItemImageLayerRedBorderColorAtIndex(4);
    // After a reset, a slot holding a photo gets a 1-point light grey border. The marked photo
    // gets a 1-point border of (30, 185, 243), and an empty slot gets none.
    EXPECT_EQ(strip->itemBorderWidth(2), 1);
    EXPECT_EQ(strip->itemBorderColor(2), QColor(Qt::lightGray));
    EXPECT_EQ(strip->itemBorderWidth(4), 1);
    EXPECT_EQ(strip->itemBorderColor(4), QColor(30, 185, 243));
    EXPECT_EQ(strip->itemBorderWidth(1), 0);
    // A package placeholder passed as an image still counts as one.
    strip->setItemImage(QStringLiteral("upload_error"), 5);
    EXPECT_TRUE(strip->itemShowsPlaceholder(5));
}

TEST_F(HeadViewTest, UploadMarksShowByStateAndHide)
{
    auto strip = makeStrip(6);
    // States 1 and 0 show the upload mark and state 2 hides it; hideSignTipsImageWithIndex hides
    // it whatever the state was.
    strip->setModifyTipsImage(1, 2);
    EXPECT_FALSE(strip->itemTipsImageView(2)->isHidden());
    strip->setModifyTipsImage(0, 2);
    EXPECT_FALSE(strip->itemTipsImageView(2)->isHidden());
    strip->setModifyTipsImage(2, 2);
    EXPECT_TRUE(strip->itemTipsImageView(2)->isHidden());
    strip->setModifyTipsImage(1, 3);
    strip->hideSignTipsImageWithIndex(3);
    EXPECT_TRUE(strip->itemTipsImageView(3)->isHidden());
}

TEST_F(HeadViewTest, TappingASquareSelectsItsSlot)
{
    kit::Window window;   // a finger reaches the strip only on a shown window
    auto owned = makeStrip(6);
    // The strip is released from the unique_ptr, so it no longer deletes the strip once the window
    // holds it as a subview.
    auto *strip = owned.release();
    window.addSubview(strip);
    window.makeKeyAndVisible();
    kit::TestSurface::settle();
    strip->setItemImage(photo(), 3);
    // A tap on square 3 reports tag 3 to the delegate. It also shows that slot's title and gives
    // its photo the blue border.
    ASSERT_TRUE(kit::TestSurface::tapGesture(strip->itemImageView(3)));
    EXPECT_EQ(delegate_.tags, QList<int>{3});
    EXPECT_EQ(strip->tipsItemTextLabel()->text(), QStringLiteral("照片3"));
    EXPECT_EQ(strip->itemBorderColor(3), QColor(30, 185, 243));
    EXPECT_EQ(strip->itemBorderWidth(3), 1);
}

TEST_F(HeadViewTest, CentringTheFirstSquareLeavesTheStripAtItsStart)
{
    auto strip = makeStrip(12);
    auto *scroll = strip->itemWrapScrollview();
    XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(scroll, strip->itemImageView(12)->frame(), false);
    // The last square needs a positive offset to be seen.
    EXPECT_GT(scroll->contentOffset().x(), 0);
    XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(scroll, strip->itemImageView(1)->frame(), false);
    // Centring the first square would need a negative offset, and the offset stays at 0.
    EXPECT_EQ(scroll->contentOffset().x(), 0);
    // A square in the middle comes to the middle.
    XHVisibleCenterScroll::scrollRectToVisibleCenteredOn(scroll, strip->itemImageView(6)->frame(), false);
    // A middle square is centred: the offset is its centre minus half of the 320-point width.
    EXPECT_EQ(scroll->contentOffset().x(), strip->itemImageView(6)->frame().center().x() - 160);
}

TEST(FootViewTest, BarHoldsTheFourButtons)
{
    // The foot bar stands on its own and needs no strip or manager.
    PhotoCustomFootView bar;
    EXPECT_EQ(bar.frame(), QRectF(0, 0, 320, 52));
    EXPECT_EQ(bar.backgroundColor(), QColor(Qt::black));
    struct Case { kit::Button *button; QRectF frame; QString title; };
    // The buttons are back, album, take photo and next. Their titles share the normal colour (30,
    // 185, 243), and back uses (19, 100, 144) when highlighted.
    const Case cases[] = {{bar.leftOneButton(), {0, 0, 80, 52}, QStringLiteral("返回")},
                          {bar.leftTwoButton(), {90, 10, 55, 33}, QStringLiteral("相册")},
                          {bar.cameraButton(), {178, 10, 55, 33}, QStringLiteral("拍照")},
                          {bar.rightTwoButton(), {250, 0, 80, 52}, QStringLiteral("下一张")}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.button->frame(), c.frame) << c.title.toStdString();
        EXPECT_EQ(c.button->titleForState(kit::ControlState::Normal), c.title);
        EXPECT_EQ(c.button->titleColorForState(kit::ControlState::Normal), QColor(30, 185, 243));
    }
    EXPECT_EQ(bar.leftOneButton()->titleColorForState(kit::ControlState::Highlighted), QColor(19, 100, 144));
    EXPECT_EQ(bar.leftOneButton()->imageEdgeInsets().left, 8);
    EXPECT_EQ(bar.leftOneButton()->titleEdgeInsets().left, 14);
    EXPECT_EQ(bar.rightTwoButton()->imageEdgeInsets().left, 58);
    bar.setPhotoOperationType(2);
    // The operation type reads back as it was set.
    EXPECT_EQ(bar.photoOperationType(), 2);
}

} // namespace
