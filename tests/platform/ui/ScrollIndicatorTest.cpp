// A scroll view's position bar shows while a finger or the wheel moves the content, and is gone
// from the screen once the content rests: compared with what the window shows, not with a fresh
// rendering (a bar left painted is the fault a user sees).
#include "UiFixture.h"

#include "platform/RunLoop.h"
#include "platform/ui/ScrollView.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

using namespace kit;

namespace {

// The column of the window where a vertical bar is drawn (the scroll view's right edge).
constexpr QRect BarColumn(312, 0, 8, 400);

// How many pixels of the bar's column differ from the white background, as the window shows it now.
int barPixelsOnScreen(QWidget *top)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QImage shown = top->windowHandle()->screen()->grabWindow(top->winId()).toImage();
    int count = 0;
    for (int y = BarColumn.top(); y <= BarColumn.bottom(); ++y)
        for (int x = BarColumn.left(); x <= BarColumn.right(); ++x)
            if (QColor(shown.pixel(x, y)) != QColor(Qt::white))
                ++count;
    return count;
}

struct MoveCase {
    const char *name;
    // Moves the content of the scroll view (in the shown window) through the window.
    std::function<void(QWidget *, ScrollView *)> move;
};

void press(QWindow *w, QPoint at) { QTest::mousePress(w, Qt::LeftButton, {}, at); }
void moveTo(QWindow *w, QPoint at) { QTest::mouseMove(w, at); }
void lift(QWindow *w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, {}, at); }

const MoveCase kMoves[] = {
    {"DragHeldStillThenLifted",   // no momentum: the content stays where the finger left it
     [](QWidget *top, ScrollView *) {
         QWindow *w = top->windowHandle();
         press(w, {160, 300});
         for (int y = 290; y >= 200; y -= 10)
             moveTo(w, {160, y});
         EXPECT_GT(barPixelsOnScreen(top), 0) << "the bar shows while the finger moves";
         RunLoopClock::advance(300);
         lift(w, {160, 200});
     }},
    {"Flicked",   // the content carries on and slows down
     [](QWidget *top, ScrollView *) {
         QWindow *w = top->windowHandle();
         press(w, {160, 300});
         for (int y = 290; y >= 200; y -= 10) {
             RunLoopClock::advance(10);
             moveTo(w, {160, y});
         }
         EXPECT_GT(barPixelsOnScreen(top), 0) << "the bar shows while the finger moves";
         lift(w, {160, 200});
     }},
    {"PulledPastTheTop",   // the content springs back
     [](QWidget *top, ScrollView *sv) {
         QWindow *w = top->windowHandle();
         sv->setContentOffset(QPointF(0, 0));
         press(w, {160, 100});
         for (int y = 110; y <= 200; y += 10)
             moveTo(w, {160, y});
         EXPECT_GT(barPixelsOnScreen(top), 0) << "the bar shows while the finger moves";
         RunLoopClock::advance(300);
         lift(w, {160, 200});
     }},
    {"PutInPlaceWhileItSlowsDown",   // the screen sets the offset while the content carries on
     [](QWidget *top, ScrollView *sv) {
         QWindow *w = top->windowHandle();
         press(w, {160, 300});
         for (int y = 290; y >= 200; y -= 10) {
             RunLoopClock::advance(10);
             moveTo(w, {160, y});
         }
         lift(w, {160, 200});
         EXPECT_TRUE(sv->isDecelerating());
         sv->setContentOffset(QPointF(0, 0));
     }},
    {"WheelTurnedPastTheEnd",   // pulled past the end and let go
     [](QWidget *top, ScrollView *sv) {
         QWindow *w = top->windowHandle();
         sv->setContentOffset(sv->maximumContentOffset());
         const QPointF at(160, 200);
         QWheelEvent e(at, w->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(w, &e);
     }},
};

// At the real pace: the content slows down in steps, as on screen.
class ScrollIndicatorTest : public test::ScreenTest, public ::testing::WithParamInterface<MoveCase> {
public:
    ScrollIndicatorTest() : ScreenTest(Pace::Real) {}

protected:
    void TearDown() override
    {
        RunLoopClock::release();
        ScreenTest::TearDown();
    }
};

void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

TEST_P(ScrollIndicatorTest, TheBarGoesFromTheScreenWhenTheContentRests)
{
    window->setBackgroundColor(Qt::white);
    window->show();
    auto scroll = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400), window.get());
    scroll->setBackgroundColor(Qt::white);
    scroll->setContentSize(QSizeF(320, 1600));
    scroll->setContentOffset(QPointF(0, 400));
    ASSERT_EQ(barPixelsOnScreen(window.get()), 0) << "no bar while nothing moves";

    RunLoopClock::hold();
    bool barSeen = false;
    struct Watch : ScrollViewDelegate {
        std::function<void()> onScroll;
        void scrollViewDidScroll(ScrollView *) override { onScroll(); }
    } watch;
    watch.onScroll = [&] { barSeen = barSeen || scroll->isDragging() || scroll->isDecelerating(); };
    scroll->setDelegate(&watch);

    GetParam().move(window.get(), scroll.get());
    EXPECT_TRUE(barSeen) << "the content moved under a finger or the wheel";
    ASSERT_TRUE(test::waitUntil([&] {
        TestSurface::settle();
        return !scroll->isDragging() && !scroll->isDecelerating();
    }));
    EXPECT_EQ(barPixelsOnScreen(window.get()), 0) << "the bar is still drawn where the content rests at "
                                                  << scroll->contentOffset().y();
    scroll->setDelegate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moves, ScrollIndicatorTest, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

} // namespace
