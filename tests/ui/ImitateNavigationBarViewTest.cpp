/*
 * Checks the imitation navigation bar: it looks the same whether made in code or woken from a
 * layout, and has fixed default geometry and colours. The tests also cover how the bar and
 * left-button style setters store values and restyle, replacing or removing the two buttons, the
 * bottom line flag, and the screen set-up helper. Each test builds its own bar. Tap tests first
 * put the bar into a window that is shown and settled, since taps only land there.
 */
#include "UiKitTestSupport.h"
#include "platform/ui/TestSurface.h"
#include "ui/ImitateNavigationBarView.h"

using namespace uikittest;
using kit::ControlState;

namespace {

// Holds one bar made in code and one woken from a layout, so the same checks can run on both.
struct BarPair {
    std::unique_ptr<ImitateNavigationBarView> code{new ImitateNavigationBarView(QRectF(0, 0, 320, 44))};
    std::unique_ptr<ImitateNavigationBarView> layout;
    kit::View *layoutChild = nullptr;
    BarPair()
    {
        // A layout gives the bar its frame and may put views of its own into it before it wakes.
        layout.reset(new ImitateNavigationBarView(QRectF(0, 0, 320, 44), nullptr, fromLayout));
        // A hidden child added before awakeFromNib checks that waking stacks the title and buttons
        // above existing views. Being hidden, it cannot affect the appearance comparison.
        layoutChild = new kit::View(QRectF(0, 0, 10, 10), layout.get());
        layoutChild->setHidden(true);
        layout->awakeFromNib();
    }
};

} // namespace

TEST(ImitateNavigationBarView, MadeInCodeAndFromLayoutLookTheSame)
{
    BarPair bars;
    for (ImitateNavigationBarView *bar : {bars.code.get(), bars.layout.get()}) {
        SCOPED_TRACE(bar == bars.code.get() ? "code" : "layout");
        // Defaults are bar style 2, left style 2 and right style 1. The left button shows the back
        // title and the left arrow.
        EXPECT_EQ(bar->navigationBarStyle(), 2);
        ASSERT_TRUE(bar->titleLabel() && bar->leftButton() && bar->rightButton());
        EXPECT_EQ(bar->leftButtonStyle(), 2);
        EXPECT_EQ(bar->rightButtonStyle(), 1);
        EXPECT_EQ(bar->leftButton()->titleForState(ControlState::Normal), QStringLiteral("返回"));
        EXPECT_TRUE(isNamedImage(bar->leftButton()->imageForState(ControlState::Normal), "navBar_leftArrow"));
    }
    bars.code->titleLabel()->setText(QStringLiteral("商户信息"));
    bars.layout->titleLabel()->setText(QStringLiteral("商户信息"));
    // Both titles get the same text first, so any difference must come from how the bar was built.
    EXPECT_TRUE(lookTheSame(bars.code.get(), bars.layout.get()));
    // The layout's own views stay underneath the title and the buttons.
    const QList<kit::View *> order = bars.layout->subviews();
    // Four subviews: the layout's child first, then title, left and right buttons in that order.
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(order[0], bars.layoutChild);
    EXPECT_EQ(order[1], bars.layout->titleLabel());
    EXPECT_EQ(order[2], bars.layout->leftButton());
    EXPECT_EQ(order[3], bars.layout->rightButton());
}

TEST(ImitateNavigationBarView, StyleTwoGeometryAndColours)
{
    ImitateNavigationBarView bar(QRectF(0, 0, 320, 44));
    EXPECT_EQ(bar.backgroundColor(), rgb(38, 45, 48));
    // The title takes the middle 120 points (100 to 220); the two buttons take 100 each at the
    // edges, 0–100 and 220–320.
    EXPECT_EQ(bar.titleLabel()->frame(), QRectF(100, 0, 120, 44));
    EXPECT_EQ(bar.leftButton()->frame(), QRectF(0, 0, 100, 44));
    EXPECT_EQ(bar.rightButton()->frame(), QRectF(220, 0, 100, 44));
    EXPECT_EQ(bar.titleLabel()->textColor(), QColor(Qt::white));
    EXPECT_TRUE(bar.titleLabel()->font().bold());
    EXPECT_EQ(bar.titleLabel()->font().pixelSize(), 19);
    EXPECT_EQ(bar.titleLabel()->textAlignment(), kit::TextAlignment::Center);

    struct Case {
        const char *name;
        kit::Button *button;
        ControlState state;
        QColor colour;
    } cases[] = {
        {"left normal", bar.leftButton(), ControlState::Normal, rgb(30, 185, 243)},
        {"left highlighted", bar.leftButton(), ControlState::Highlighted, rgb(19, 100, 144)},
        {"right normal", bar.rightButton(), ControlState::Normal, rgb(30, 185, 243)},
        {"right highlighted", bar.rightButton(), ControlState::Highlighted, rgb(19, 100, 144)},
        {"right disabled", bar.rightButton(), ControlState::Disabled, rgb(34, 115, 146)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->titleColorForState(c.state), c.colour);
        // Both buttons use an 18-pixel title font, one size smaller than the 19-pixel bold title.
        EXPECT_EQ(c.button->titleLabel()->font().pixelSize(), 18);
    }
    // Stacking: the buttons lie above the title where they meet.
    EXPECT_EQ(bar.subviews().indexOf(bar.titleLabel()), 0);
    EXPECT_TRUE(bar.rightButton()->titleForState(ControlState::Normal).isEmpty());
    EXPECT_EQ(bar.rightButton()->contentHorizontalAlignment(), kit::ContentHorizontalAlignment::Right);
    // The right button starts with no title, right-aligned; the last inset field is 8 and the
    // others are zero.
    EXPECT_EQ(bar.rightButton()->titleEdgeInsets(), (kit::EdgeInsets{0, 0, 0, 8}));
}

TEST(ImitateNavigationBarView, DisabledLeftButtonShowsFadedArrowAndTitle)
{
    ImitateNavigationBarView bar(QRectF(0, 0, 320, 44));
    bar.leftButton()->setEnabled(false);
    EXPECT_TRUE(isNamedImage(bar.leftButton()->currentImage(), "navBar_leftArrow_dis"));
    const QColor title = bar.leftButton()->currentTitleColor();
    // Masking off alpha leaves 0, so the disabled title is black; alpha 0.2 makes it faded.
    EXPECT_EQ(title.rgb() & 0xffffff, 0u);
    EXPECT_NEAR(title.alphaF(), 0.2, 0.01);
    bar.leftButton()->setEnabled(true);
    bar.leftButton()->setHighlighted(true);
    EXPECT_TRUE(isNamedImage(bar.leftButton()->currentImage(), "navBar_leftArrow_hl"));
}

TEST(ImitateNavigationBarView, LeftButtonStyles)
{
    struct Case {
        int style;
        bool arrow;
        qreal titleInset;
    } cases[] = {{2, true, 16}, {1, false, 8}, {7, false, 8}, {2, true, 16}};
    ImitateNavigationBarView bar(QRectF(0, 0, 320, 44));
    kit::Button *left = bar.leftButton();
    for (const Case &c : cases) {   // applied in turn on the same bar
        SCOPED_TRACE(c.style);
        bar.setLeftButtonStyle(c.style);
        EXPECT_EQ(bar.leftButtonStyle(), c.style);
        for (ControlState s : {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled})
            EXPECT_EQ(left->imageForState(s).isNull(), !c.arrow);
        EXPECT_EQ(left->contentHorizontalAlignment(), kit::ContentHorizontalAlignment::Left);
        EXPECT_EQ(left->titleEdgeInsets().left, c.titleInset);
        if (c.arrow) {
            // With the arrow, the image sits 8 in from the left and the title 16; without it, the
            // title alone is 8 in.
            EXPECT_EQ(left->imageEdgeInsets().left, 8);
        }
    }
}

TEST(ImitateNavigationBarView, BarStyleAcceptsOnlyOneAndTwo)
{
    struct Case {
        int style;
        int stored;
    } cases[] = {{0, 2}, {3, 2}, {-1, 2}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        ImitateNavigationBarView bar(QRectF(0, 0, 320, 44));
        bar.titleLabel()->setText(QStringLiteral("标题"));
        const QImage before = picture(&bar);
        bar.setNavigationBarStyle(c.style);
        EXPECT_EQ(bar.navigationBarStyle(), c.stored);
        // Changing the bar style leaves the rendered bar identical and adds no views; it only
        // stores the value.
        EXPECT_EQ(picture(&bar), before);
        EXPECT_EQ(bar.subviews().size(), 3);
    }
    // While style 1 is in force the button-style setters only store their value.
    ImitateNavigationBarView bar(QRectF(0, 0, 320, 44));
    bar.setNavigationBarStyle(1);
    bar.setLeftButtonStyle(1);
    EXPECT_EQ(bar.leftButtonStyle(), 1);
    // The arrow that style 2 put there at construction survives, since under bar style 1 the
    // left-button style is stored but not applied.
    EXPECT_FALSE(bar.leftButton()->imageForState(ControlState::Normal).isNull());
}

TEST(ImitateNavigationBarView, ReplacingAndRemovingButtons)
{
    ImitateNavigationBarView bar(QRectF(0, 0, 320, 44));
    // QPointer keeps this check valid whether removal deleted the old button or only detached it.
    QPointer<kit::Button> oldRight = bar.rightButton();
    bar.setRightButton(nullptr);
    EXPECT_EQ(bar.rightButton(), nullptr);
    EXPECT_FALSE(bar.subviews().contains(oldRight.data()));
    bar.setRightButton(nullptr);   // again: nothing changes
    // Removing an already absent button is a no-op; title and left button remain.
    EXPECT_EQ(bar.subviews().size(), 2);

    // A replacement keeps its own frame and look.
    auto *mine = new kit::Button(QRectF(250, 7, 60, 30));
    mine->setTitle(QStringLiteral("保存"));
    bar.setRightButton(mine);
    EXPECT_EQ(bar.rightButton(), mine);
    EXPECT_EQ(mine->superview(), &bar);
    EXPECT_EQ(mine->frame(), QRectF(250, 7, 60, 30));
    // The bar applies none of its styling to a replacement: frame and centre alignment are as the
    // caller made them.
    EXPECT_EQ(mine->contentHorizontalAlignment(), kit::ContentHorizontalAlignment::Center);
    bar.setRightButton(mine);   // the same button: stays once
    EXPECT_EQ(bar.subviews().count(mine), 1);

    bar.setLeftButton(nullptr);
    EXPECT_EQ(bar.leftButton(), nullptr);
    // Restyling with no left button neither fails nor skips storing the value.
    bar.setLeftButtonStyle(2);   // harmless without a button
    EXPECT_EQ(bar.leftButtonStyle(), 2);
}

TEST(ImitateNavigationBarView, HideBottomLine)
{
    ImitateNavigationBarView bare(QRectF(0, 0, 320, 44));
    // A bar made in code has no bottom line view, so the setter can only record the flag.
    bare.setHideBottomLine(true);   // no line: only the flag
    EXPECT_TRUE(bare.hideBottomLine());
    EXPECT_EQ(bare.bottomLineImageView(), nullptr);

    ImitateNavigationBarView bar(QRectF(0, 0, 320, 44), nullptr, fromLayout);
    auto *line = new kit::ImageView(QRectF(0, 43, 320, 1), &bar);
    // The line is attached before waking, as a layout would do, and the flag then shows or hides
    // it.
    bar.setBottomLineImageView(line);
    bar.awakeFromNib();
    bar.setHideBottomLine(true);
    EXPECT_TRUE(line->isHidden());
    bar.setHideBottomLine(false);
    EXPECT_FALSE(line->isHidden());
}

TEST(ImitateNavigationBarView, ScreenSetUpFollowsTheUsualIdiom)
{
    kit::Window window;   // a finger reaches the bar only on a shown window
    auto *shownRoot = new kit::View(QRectF(0, 0, 320, 568));
    window.addSubview(shownRoot);
    kit::View &root = *shownRoot;
    auto *wrap = new kit::View(QRectF(0, 0, 320, 568), &root);
    auto *bar = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), &root);
    // Added after the bar; the helper must move the bar back to the top of root's subviews.
    new kit::View(QRectF(0, 100, 320, 44), &root);   // a later view the bar must come above
    int backs = 0;
    ScreenNavigationBar look;
    look.title = QStringLiteral("法人信息");
    look.boldTitle = true;
    look.leftAction = [&backs] { ++backs; };
    setupScreenNavigationBar(bar, &root, wrap, look);

    // The helper colours root black and the content view with the page colour 239,239,244.
    EXPECT_EQ(root.backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(wrap->backgroundColor(), rgb(239, 239, 244));
    EXPECT_EQ(root.subviews().last(), bar);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("法人信息"));
    // A bold title uses 17 pixels, smaller than the default 19 checked in the presented case.
    EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 17);
    // With no right title the helper removes the right button, and it hides the bottom line.
    EXPECT_EQ(bar->rightButton(), nullptr);
    EXPECT_EQ(bar->leftButtonStyle(), 2);
    EXPECT_EQ(bar->leftButton()->titleForState(ControlState::Normal), QStringLiteral("返回"));
    EXPECT_TRUE(bar->hideBottomLine());
    window.makeKeyAndVisible();
    kit::TestSurface::settle();
    // tap returns true only when the button was hit; the window must be shown and settled first.
    EXPECT_TRUE(kit::TestSurface::tap(bar->leftButton()));
    EXPECT_EQ(backs, 1);
}

TEST(ImitateNavigationBarView, PresentedScreenSetUpCancelsWithTextOnlyButton)
{
    kit::Window window;   // a finger reaches the bar only on a shown window
    auto *shownRoot = new kit::View(QRectF(0, 0, 320, 568));
    window.addSubview(shownRoot);
    kit::View &root = *shownRoot;
    auto *bar = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), &root);
    int dismissed = 0, saved = 0;
    ScreenNavigationBar look;
    look.title = QStringLiteral("选择银行");
    look.presented = true;
    look.leftAction = [&dismissed] { ++dismissed; };
    look.rightTitle = QStringLiteral("确定");
    look.rightAction = [&saved] { ++saved; };
    setupScreenNavigationBar(bar, &root, nullptr, look);

    // A presented screen gets left style 1: the cancel title with no arrow image.
    EXPECT_EQ(bar->leftButtonStyle(), 1);
    EXPECT_EQ(bar->leftButton()->titleForState(ControlState::Normal), QStringLiteral("取消"));
    EXPECT_TRUE(bar->leftButton()->imageForState(ControlState::Normal).isNull());
    // Without boldTitle the title keeps the bar's default 19-pixel size.
    EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 19);
    // A right title keeps the right button and gives it that title; each tap then runs its own
    // action exactly once.
    ASSERT_NE(bar->rightButton(), nullptr);
    EXPECT_EQ(bar->rightButton()->titleForState(ControlState::Normal), QStringLiteral("确定"));
    window.makeKeyAndVisible();
    kit::TestSurface::settle();
    EXPECT_TRUE(kit::TestSurface::tap(bar->leftButton()));
    EXPECT_TRUE(kit::TestSurface::tap(bar->rightButton()));
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(saved, 1);
}
