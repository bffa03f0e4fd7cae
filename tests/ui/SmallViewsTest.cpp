/*
 * Tests small shared views one at a time. It covers where the loading view puts its spinner, both
 * alone and as a progress HUD's custom view, and how the status follow cell handles its check
 * mark. It also checks that a dash line made in code matches one made from a layout, drives the
 * tap-forwarding scroll view with mouse events sent through its window, and covers the navigation
 * bar background image hooks and the directory-creation helper. The fixtures supply three things:
 * a visible window with a scroll view over a touch-logging view, a teardown that uninstalls the
 * bar hook, and a cache folder.
 */
#include "UiKitTestSupport.h"
#include "platform/Paths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "ui/CVLLoadingView.h"
#include "ui/CommonDashLine.h"
#include "ui/CreateDirectoryIfNeeded.h"
#include "ui/NavigationBarCategories.h"
#include "ui/StatusFollowTableViewCell.h"
#include "ui/TapScrollView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QWindow>

using namespace uikittest;

TEST(CVLLoadingView, SpinnerSitsFortyPointsAboveTheBottom)
{
    // Each case gives a frame and the spinner centre expected in the view's own coordinates. x is
    // half the width and y is the height less 40, so 75×75 gives (37.5, 35) and 120×100 gives (60,
    // 60); the second frame's (10, 10) origin does not move the centre.
    struct Case {
        QRectF frame;
        QPointF centre;
    } cases[] = {{QRectF(0, 0, 75, 75), QPointF(37.5, 35)}, {QRectF(10, 10, 120, 100), QPointF(60, 60)}};
    for (const Case &c : cases) {
        CVLLoadingView view(c.frame);
        kit::ActivityIndicator *spinner = view.activityIndicator();
        ASSERT_NE(spinner, nullptr);
        EXPECT_EQ(spinner->center(), c.centre);
        EXPECT_EQ(spinner->style(), kit::ActivityIndicator::Style::WhiteLarge);
        // The spinner must already be running after construction, with no start call from the
        // test.
        EXPECT_TRUE(spinner->isAnimating());
    }
}

TEST(CVLLoadingView, AsTheBusyTipsCustomView)
{
    kit::Window window;
    window.makeKeyAndVisible();
    kit::ProgressHUD *hud = kit::ProgressHUD::showHUDAddedTo(&window, false);
    auto *loading = new CVLLoadingView(QRectF(0, 0, 75, 75));
    hud->setCustomView(loading);
    hud->setMode(kit::ProgressHUD::Mode::CustomView);
    hud->setLabelText(QStringLiteral("正在提交"));
    // Layout is forced first so the HUD has placed its custom view; size and spinner centre must
    // then equal the standalone 75×75 case.
    hud->layoutIfNeeded();
    EXPECT_TRUE(loading->isDescendantOfView(hud));
    EXPECT_EQ(loading->frame().size(), QSizeF(75, 75));
    EXPECT_EQ(loading->activityIndicator()->center(), QPointF(37.5, 35));
    test::saveScreenshot(&window, QStringLiteral("busy_tip_loading_view"));
    hud->hide(false);
}

TEST(StatusFollowTableViewCell, CheckMarkAtItsOwnPlace)
{
    std::unique_ptr<StatusFollowTableViewCell> cell(StatusFollowTableViewCell::loadFromLayout("StatusCellIdentifier"));
    ASSERT_NE(cell->contentLabel(), nullptr);
    ASSERT_NE(cell->bottomLineView(), nullptr);
    // Setting the check mark twice must still leave exactly one cellCheck image in the content
    // view.
    cell->setAccessoryType(kit::TableViewCellAccessory::Checkmark);
    cell->setAccessoryType(kit::TableViewCellAccessory::Checkmark);
    int checks = 0;
    for (kit::View *v : cell->contentView()->subviews())
        if (auto *iv = qobject_cast<kit::ImageView *>(v); iv && isNamedImage(iv->image(), "cellCheck"))
            ++checks;
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(cell->accessoryImageView()->frame(), QRectF(200, 15, 18, 14));
    // The built-in accessory reads None although a check mark was asked for, because the cell
    // shows its own image view at (200, 15) instead.
    EXPECT_EQ(cell->accessoryType(), kit::TableViewCellAccessory::None);
    // The follow-up list gives its rows 60 points: the text and the check mark stay centred.
    cell->setFrame(QRectF(0, 0, 240, 60));
    cell->layoutIfNeeded();
    // In a 60-point row the label and check image both centre at y 30, and the bottom line sits at
    // y 59, the last point row.
    EXPECT_EQ(cell->contentLabel()->frame().center().y(), 30);
    EXPECT_EQ(cell->accessoryImageView()->frame().center().y(), 30);
    EXPECT_EQ(cell->bottomLineView()->frame().y(), 59);
    cell->setAccessoryType(kit::TableViewCellAccessory::None);
    // Going back to None removes the cell's image view, so the getter returns null.
    EXPECT_EQ(cell->accessoryImageView(), nullptr);

    StatusFollowTableViewCell code(kit::TableViewCellStyle::Default, QStringLiteral("StatusCellIdentifier"));
    // Both construction paths, code and layout, must give the same grey selected background.
    for (kit::TableViewCell *c : {static_cast<kit::TableViewCell *>(&code), static_cast<kit::TableViewCell *>(cell.get())})
        EXPECT_EQ(c->selectedBackgroundView()->backgroundColor(), rgb(217, 217, 217));
}

TEST(CommonDashLine, MadeInCodeAndFromLayoutLookTheSame)
{
    CommonDashLine code(QRectF(15, 0, 290, 1));
    // The test calls awakeFromNib on the fromLayout view itself before comparing it pixel by pixel
    // with the code-made one.
    CommonDashLine layout(QRectF(15, 0, 290, 1), nullptr, fromLayout);
    layout.awakeFromNib();
    EXPECT_EQ(code.backgroundColor(), rgb(220, 220, 220));
    EXPECT_TRUE(lookTheSame(&code, &layout));
    // Pixel (100, 0) lies inside the one-point-high line, so it must show the background colour
    // checked above.
    EXPECT_EQ(picture(&code).pixelColor(100, 0), rgb(220, 220, 220));
}

namespace {

// A view that tracks its touches, standing behind a scroll view.
class TouchLog : public kit::View {
public:
    using kit::View::View;
    // Each touch callback appends one entry in arrival order; only began records the point, in
    // this view's own coordinates.
    QStringList events;
    void touchesBegan(const QPointF &p) override { events << QStringLiteral("began %1,%2").arg(p.x()).arg(p.y()); }
    void touchesMoved(const QPointF &) override { events << QStringLiteral("moved"); }
    void touchesEnded(const QPointF &) override { events << QStringLiteral("ended"); }
};

// A finger at p of w (its coordinates), delivered into w's window as the system delivers it.
void mouse(QWidget *w, QEvent::Type type, QPointF p)
{
    // Events go to the top-level window's native handle rather than to w, so Qt hit-tests and
    // delivers them like real input; p is first mapped from w's coordinates into the window's.
    QWidget *top = w->window();
    const QPointF at = w->mapTo(top, p);
    QMouseEvent e(type, at, at, top->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top->windowHandle(), &e);
}

class TapScrollViewTest : public ::testing::Test {
protected:
    kit::Window window;
    // Members are built in declaration order and each one parents the next, so window must precede
    // behind and behind must precede scroll. scroll covers behind from y 40 for 400 points and
    // holds 1600 points of content, so it can scroll.
    TouchLog behind{QRectF(0, 0, 320, 480), &window};
    TapScrollView *scroll = new TapScrollView(QRectF(0, 40, 320, 400), &behind);
    void SetUp() override
    {
        scroll->setContentSize(QSizeF(320, 1600));
        window.makeKeyAndVisible();
        // mouse() needs the window's native handle, which exists only once the window is shown, so
        // no touch is sent before both hold.
        ASSERT_TRUE(test::waitUntil([&] { return window.isVisible() && window.windowHandle(); }));
    }
};

} // namespace

TEST_F(TapScrollViewTest, TapOnARestingScrollReachesTheViewBehind)
{
    mouse(scroll, QEvent::MouseButtonPress, QPointF(100, 100));
    mouse(scroll, QEvent::MouseButtonRelease, QPointF(100, 100));
    // Point (100, 100) in the resting scroll view is (100, 140) in behind because the scroll frame
    // starts at y 40; a tap without movement gives began and ended but no moved.
    EXPECT_EQ(behind.events, (QStringList{QStringLiteral("began 100,140"), QStringLiteral("ended")}));
}

TEST_F(TapScrollViewTest, DragIsPassedOnAndStillScrolls)
{
    mouse(scroll, QEvent::MouseButtonPress, QPointF(100, 300));
    // Ten moves in steps of 20, from y 280 up to 100 after a press at 300, carry the finger 200
    // points up. The offset must pass 100 while behind still sees began and moved.
    for (int y = 280; y >= 100; y -= 20)
        mouse(scroll, QEvent::MouseMove, QPointF(100, y));
    mouse(scroll, QEvent::MouseButtonRelease, QPointF(100, 100));
    EXPECT_GT(scroll->contentOffset().y(), 100);
    ASSERT_FALSE(behind.events.isEmpty());
    EXPECT_TRUE(behind.events.first().startsWith(QStringLiteral("began")));
    EXPECT_TRUE(behind.events.contains(QStringLiteral("moved")));
}

TEST_F(TapScrollViewTest, TouchThatStopsAMovingScrollIsNotPassedOn)
{
    // With the clock held, only the advance calls below let time pass, which fixes the flick's
    // speed.
    kit::RunLoopClock::hold();   // the touches take their time in the steps given here
    // A flick: a quick drag upwards, lifted while moving.
    mouse(scroll, QEvent::MouseButtonPress, QPointF(100, 300));
    // Five moves of 20 points, 16 ms apart: 80 points in 80 ms, lifted without a pause, so the
    // view is left decelerating.
    for (int y = 280; y >= 200; y -= 20) {
        kit::RunLoopClock::advance(16);
        mouse(scroll, QEvent::MouseMove, QPointF(100, y));
    }
    mouse(scroll, QEvent::MouseButtonRelease, QPointF(100, 200));
    ASSERT_TRUE(scroll->isDecelerating());
    behind.events.clear();   // the flick's own touches were passed on
    mouse(scroll, QEvent::MouseButtonPress, QPointF(100, 100));
    EXPECT_TRUE(behind.events.isEmpty());
    EXPECT_FALSE(scroll->isDecelerating());   // the scroll's own handling stopped it
    // The rest of that touch stays with the scroll view too: no move or end without a beginning.
    kit::RunLoopClock::advance(16);
    mouse(scroll, QEvent::MouseMove, QPointF(100, 110));
    kit::RunLoopClock::advance(500);   // the finger rests before it lifts: the scroll does not fling
    mouse(scroll, QEvent::MouseButtonRelease, QPointF(100, 110));
    EXPECT_TRUE(behind.events.isEmpty());
    EXPECT_FALSE(scroll->isDecelerating());
    // The next touch on the resting scroll is passed on again.
    mouse(scroll, QEvent::MouseButtonPress, QPointF(100, 100));
    mouse(scroll, QEvent::MouseButtonRelease, QPointF(100, 100));
    // The point is again (100, 140), as before any scrolling, since what behind receives depends
    // on the scroll frame, not the content offset.
    EXPECT_EQ(behind.events, (QStringList{QStringLiteral("began 100,140"), QStringLiteral("ended")}));
}

namespace {

class NavigationBarLook : public ::testing::Test {
protected:
    // Undoes any install made by a test so the next test starts without the hook.
    void TearDown() override { UINavigationBarCustomImage::uninstall(); }
    static kit::View *tagged(kit::NavigationBar *bar) { return UINavigationBarBackgroundImage::backgroundImageView(bar); }
};

} // namespace

TEST_F(NavigationBarLook, EveryBarDrawsTheBarImage)
{
    // nav_btn_bg is the bar's colour with a darker line along its bottom edge.
    struct Case {
        bool installed;
        QColor bottomEdge;
    } cases[] = {{false, rgb(38, 45, 48)}, {true, rgb(20, 24, 26)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.installed);
        // Install is not undone between cases, so the uninstalled case must run first.
        if (c.installed)
            UINavigationBarCustomImage::install();
        kit::Window window;
        auto *nav = new kit::NavigationController(new kit::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        nav->topViewController()->setTitle(QStringLiteral("消息中心"));
        kit::NavigationBar *bar = nav->navigationBar();
        ASSERT_NE(bar, nullptr);
        const QImage shot = picture(bar);
        // The bottom row's middle pixel tells the cases apart, while pixel (3, 3) shows the bar
        // colour in both.
        EXPECT_EQ(shot.pixelColor(160, int(bar->height()) - 1), c.bottomEdge);
        EXPECT_EQ(shot.pixelColor(3, 3), rgb(38, 45, 48));
        if (c.installed)
            test::saveScreenshot(&window, QStringLiteral("system_navigation_bar"));
    }
    // Still installed here because the second case installed it and TearDown runs only once the
    // test ends.
    EXPECT_TRUE(UINavigationBarCustomImage::isInstalled());
}

TEST_F(NavigationBarLook, BackgroundImageViewIsMadeOnceAndKeptBehind)
{
    UINavigationBarCustomImage::install();
    kit::NavigationBar bar(QRectF(0, 0, 320, 44));
    const int before = int(bar.subviews().size());
    UINavigationBarBackgroundImage::setBackgroundImage(&bar, QImage());   // nothing to remove
    EXPECT_EQ(bar.subviews().size(), before);

    const QImage image = kit::Image::imageNamed(QStringLiteral("nav_btn_bg"));
    UINavigationBarBackgroundImage::setBackgroundImage(&bar, image);
    kit::View *background = tagged(&bar);
    ASSERT_NE(background, nullptr);
    // The same image a second time reuses the tagged view, so the count grows by one, not two.
    UINavigationBarBackgroundImage::setBackgroundImage(&bar, image);
    EXPECT_EQ(tagged(&bar), background);
    EXPECT_EQ(bar.subviews().size(), before + 1);
    EXPECT_EQ(background->tag(), 4132);
    EXPECT_EQ(background->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(background->autoresizingMask(), unsigned(kit::FlexibleWidth | kit::FlexibleHeight));
    EXPECT_EQ(bar.subviews().first(), background);

    // Views the bar gets later, at the back or on top, stay in front of it.
    auto *first = new kit::View(QRectF(0, 0, 10, 10));
    // One view is inserted at index 0 and another is sent to the back after being added; the
    // background must stay first, with three more subviews than at the start.
    bar.insertSubview(first, 0);
    auto *second = new kit::Label(QRectF(0, 0, 10, 10));
    bar.addSubview(second);
    bar.sendSubviewToBack(second);
    EXPECT_EQ(bar.subviews().first(), background);
    EXPECT_EQ(bar.subviews().size(), before + 3);

    bar.setWidth(400);
    EXPECT_EQ(background->width(), 400);
    // A null image removes an existing background view, so the tag lookup then finds nothing.
    UINavigationBarBackgroundImage::setBackgroundImage(&bar, QImage());
    EXPECT_EQ(tagged(&bar), nullptr);
}

namespace {
class CreateDirectory : public ::testing::Test {
protected:
    QString base = QDir(kit::Paths::documents()).filePath(QStringLiteral("cache"));
};
} // namespace

TEST_F(CreateDirectory, MakesMissingFoldersAndRefusesAFile)
{
    // Sets up an existing folder holding a file, plus a plain file where a case will ask for a
    // folder.
    QDir().mkpath(base + QStringLiteral("/existing"));
    QFile marker(base + QStringLiteral("/existing/keep.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("kept");
    marker.close();
    QFile plain(base + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("a file");
    plain.close();

    // path is appended to base, and code is the expected error code, 0 on success. A missing chain
    // such as a/b/c is created whole, a file at the path gives NotAFolder, and a folder below a
    // file gives Failed.
    struct Case {
        const char *path;
        bool ok;
        int code;
    } cases[] = {
        {"/existing", true, 0},
        {"/a/b/c", true, 0},
        {"/plain", false, CreateDirectoryNotAFolder},
        {"/plain/below", false, CreateDirectoryFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = base + QString::fromLatin1(c.path);
        kit::Error error;
        EXPECT_EQ(createDirectoryIfNeeded(path, &error), c.ok);
        EXPECT_EQ(error.code, c.code);
        // On success the folder must exist and the error stay null; on failure the error must
        // carry the helper's own domain.
        if (c.ok) {
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_TRUE(error.isNull());
        } else {
            EXPECT_EQ(error.domain, CreateDirectoryErrorDomain);
        }
    }
    // The calls must leave both the existing folder's file and the plain file's contents
    // unchanged.
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/existing/keep.txt")));
    QFile check(base + QStringLiteral("/plain"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("a file"));
}
