// Views: tags, subview order, geometry in points, visibility and animations.
#include "UiFixture.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <thread>

using namespace kit;

TEST_F(UiTest, ViewWithTagSearchesDepthFirstSelfFirst)
{
    View root(QRectF(0, 0, 320, 480));
    root.setTag(7);
    auto *a = new View(QRectF(0, 0, 10, 10), &root);
    auto *a1 = new View(QRectF(), a);
    auto *a11 = new Label(QRectF(), a1);
    auto *b = new View(QRectF(), &root);
    a11->setTag(4132);
    b->setTag(4132);          // same tag later in depth-first order
    a1->setTag(3);

    EXPECT_EQ(root.viewWithTag(7), &root);          // itself first
    EXPECT_EQ(root.viewWithTag(4132), a11);         // the deeper one comes first depth-first
    EXPECT_EQ(a->viewWithTag(3), a1);
    EXPECT_EQ(b->viewWithTag(3), nullptr);
    EXPECT_EQ(root.viewWithTag(99), nullptr);
    a->removeFromSuperview();
    EXPECT_EQ(root.viewWithTag(4132), b);           // a removed subtree is not searched
}

TEST_F(UiTest, SubviewOrderFollowsInsertAndRestacking)
{
    View root(QRectF(0, 0, 100, 100));
    auto *a = new View(&root);
    auto *b = new View(&root);
    auto *c = new View(&root);
    EXPECT_EQ(root.subviews(), (QList<View *>{a, b, c}));

    auto *d = new View();
    root.insertSubview(d, 1);
    EXPECT_EQ(root.subviews(), (QList<View *>{a, d, b, c}));
    root.bringSubviewToFront(a);
    EXPECT_EQ(root.subviews(), (QList<View *>{d, b, c, a}));
    root.sendSubviewToBack(c);
    EXPECT_EQ(root.subviews(), (QList<View *>{c, d, b, a}));
    auto *e = new View();
    root.insertSubviewBelow(e, b);
    EXPECT_EQ(root.subviews(), (QList<View *>{c, d, e, b, a}));
    auto *f = new View();
    root.insertSubviewAbove(f, c);
    EXPECT_EQ(root.subviews(), (QList<View *>{c, f, d, e, b, a}));
    root.insertSubview(b, 0);   // moving an existing subview
    EXPECT_EQ(root.subviews(), (QList<View *>{b, c, f, d, e, a}));

    QPointer<View> removed(d);
    d->removeFromSuperview();
    EXPECT_EQ(d->superview(), nullptr);
    EXPECT_FALSE(root.subviews().contains(d));
    root.addSubview(d);         // a kept pointer can be added again
    EXPECT_EQ(root.subviews().last(), d);
}

TEST_F(UiTest, RemovedViewStaysAliveWithItsFormerSuperview)
{
    QPointer<View> kept;
    {
        View root(QRectF(0, 0, 100, 100));
        kept = new View(QRectF(0, 0, 10, 10), &root);
        kept->removeFromSuperview();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(kept);
    }
    EXPECT_FALSE(kept);   // freed with the view that owned it
}

TEST_F(UiTest, FramesKeepPointsAndConvertBetweenViews)
{
    View root(QRectF(0, 0, 320, 568));
    auto *box = new View(QRectF(10.5, 20, 100, 50), &root);
    auto *inner = new View(QRectF(5, 5, 37.5, 35), box);
    EXPECT_EQ(inner->frame(), QRectF(5, 5, 37.5, 35));
    EXPECT_EQ(inner->center(), QPointF(23.75, 22.5));
    EXPECT_EQ(box->bounds(), QRectF(0, 0, 100, 50));
    EXPECT_EQ(inner->convertPoint(QPointF(0, 0), &root), QPointF(15.5, 25));
    EXPECT_EQ(root.convertPoint(QPointF(15.5, 25), inner), QPointF(0, 0));
    EXPECT_EQ(inner->geometry(), QRect(5, 5, 38, 35));   // the widget is the rounded frame

    inner->setCenter(QPointF(50, 25));
    EXPECT_EQ(inner->frame(), QRectF(31.25, 7.5, 37.5, 35));
}

TEST_F(UiTest, AutoresizingFollowsTheSuperviewsSize)
{
    View root(QRectF(0, 0, 320, 480));
    auto *fill = new View(QRectF(0, 0, 320, 480), &root);
    fill->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto *bottomBar = new View(QRectF(0, 436, 320, 44), &root);
    bottomBar->setAutoresizingMask(FlexibleTopMargin | FlexibleWidth);
    auto *fixed = new View(QRectF(10, 10, 50, 50), &root);

    root.setFrame(QRectF(0, 0, 320, 568));
    EXPECT_EQ(fill->frame(), QRectF(0, 0, 320, 568));
    EXPECT_EQ(bottomBar->frame(), QRectF(0, 524, 320, 44));
    EXPECT_EQ(fixed->frame(), QRectF(10, 10, 50, 50));
}

// A view's alpha covers its subviews: faded out, nothing of them shows; half faded, they blend.
TEST_F(UiTest, AlphaFadesTheSubviewsWithTheView)
{
    window->setBackgroundColor(Qt::black);
    auto *page = new View(QRectF(0, 0, 100, 100), window.get());
    page->setBackgroundColor(Qt::white);
    auto *row = new View(QRectF(10, 10, 80, 80), page);
    row->setBackgroundColor(Qt::red);
    window->show();
    const auto colourAt = [this](QPoint p) { return window->grab().toImage().pixelColor(p); };
    ASSERT_EQ(colourAt(QPoint(50, 50)), QColor(Qt::red));

    page->setAlpha(0);
    EXPECT_EQ(colourAt(QPoint(50, 50)), QColor(Qt::black)) << "the subview shows through a transparent view";
    EXPECT_EQ(colourAt(QPoint(5, 5)), QColor(Qt::black));
    page->setAlpha(0.5);
    const QColor half = colourAt(QPoint(50, 50));
    EXPECT_NEAR(half.red(), 128, 3);
    EXPECT_EQ(half.green(), 0);
    page->setAlpha(1);
    EXPECT_EQ(colourAt(QPoint(50, 50)), QColor(Qt::red));
}

// A turned view whose frame lies between whole pixels shows that frame turned about its own
// centre, as View::shownFrame gives it, not its widget's rounded rectangle: every pixel wholly
// inside that area shows the view, every pixel wholly outside the window's white.
TEST_F(UiTest, ATurnedViewShowsItsExactFrameTurnedAboutItsCentre)
{
    struct Case {
        const char *name;
        QRectF frame;
        qreal degrees;
    };
    const Case cases[] = {
        {"a quarter", QRectF(30.6, 65.1, 107.3, 62.9), 90},
        {"a half", QRectF(48.8, 56.6, 103.8, 60.3), 180},
        {"three quarters", QRectF(32.0, 58.9, 118.9, 48.9), 270},
        {"three quarters, other fractions", QRectF(39.4, 49.3, 123.9, 58.4), 270},
    };
    window->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *v = new View(c.frame, window.get());
        v->setBackgroundColor(Qt::red);
        QTransform turn;
        turn.rotate(c.degrees);
        v->setTransform(turn);
        const QRectF shown = View::shownFrame(c.frame, turn);
        const QImage image = window->grab().toImage();
        int wrong = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 250; ++x) {
                const QRectF pixel(x, y, 1, 1);
                const QColor colour = image.pixelColor(x, y);
                if (shown.contains(pixel))
                    wrong += colour != QColor(Qt::red);
                else if (!shown.intersects(pixel))
                    wrong += colour != QColor(Qt::white);
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels drawn otherwise than the turned frame";
        delete v;
    }
}

TEST_F(UiTest, HiddenAndAlphaDecideWhatTakesTouches)
{
    auto *v = new View(QRectF(0, 0, 100, 100), window.get());
    EXPECT_FALSE(v->isHidden());
    EXPECT_TRUE(v->isVisible());
    v->setHidden(true);
    EXPECT_TRUE(v->isHidden());
    EXPECT_FALSE(v->isVisible());
    v->setHidden(false);
    v->setAlpha(0.0);
    EXPECT_TRUE(v->testAttribute(Qt::WA_TransparentForMouseEvents));
    v->setAlpha(0.5);
    EXPECT_FALSE(v->testAttribute(Qt::WA_TransparentForMouseEvents));
    v->setUserInteractionEnabled(false);
    EXPECT_TRUE(v->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Labels and images let touches through to what lies behind them.
    EXPECT_FALSE(Label().isUserInteractionEnabled());
    EXPECT_FALSE(ImageView().isUserInteractionEnabled());
}

TEST_F(UiTest, AnimationUnderTestScaleAppliesAtOnceAndCompletesOnNextTurn)
{
    auto *v = new View(QRectF(0, 0, 10, 10), window.get());
    int completions = 0;
    bool finishedFlag = false;
    View::animate(0.3, 0.1, AnimationCurveEaseInOut, [v] {
        v->setFrame(QRectF(100, 200, 50, 60));
        v->setAlpha(0.25);
        v->setTransform(QTransform::fromScale(2, 2));
    }, [&](bool finished) { ++completions; finishedFlag = finished; });
    EXPECT_EQ(v->frame(), QRectF(100, 200, 50, 60));
    EXPECT_EQ(v->presentationFrame(), QRectF(100, 200, 50, 60));
    EXPECT_DOUBLE_EQ(v->alpha(), 0.25);
    EXPECT_EQ(completions, 0);   // never inside the animate call
    ASSERT_TRUE(test::waitUntil([&] { return completions == 1; }));
    EXPECT_TRUE(finishedFlag);
}

TEST_F(UiTest, RealAnimationMovesTheDrawingAndEndsOnExactValues)
{
    TimeScale::setFactor(1.0);
    auto *v = new View(QRectF(0, 0, 10, 10), window.get());
    bool done = false;
    View::animate(0.25, [v] { v->setFrame(QRectF(101.5, 0, 10, 10)); v->setAlpha(0.3); }, [&](bool f) { done = f; });
    EXPECT_EQ(v->frame().x(), 101.5);            // the model value is the end value at once
    EXPECT_LT(v->presentationFrame().x(), 101.5);
    QList<qreal> seen;
    ASSERT_TRUE(test::waitUntil([&] { seen.append(v->presentationFrame().x()); return done; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](qreal x) { return x > 0 && x < 101.5; }));
    EXPECT_EQ(v->presentationFrame(), QRectF(101.5, 0, 10, 10));
    EXPECT_EQ(v->geometry(), QRect(102, 0, 10, 10));
    EXPECT_FALSE(v->isAnimating());
}

TEST_F(UiTest, AnimationShowsItsFirstStepOnTheNextLoopTurn)
{
    TimeScale::setFactor(1.0);
    auto *v = new View(QRectF(0, 0, 10, 10), window.get());
    View::animate(1.0, [v] { v->setFrame(QRectF(100, 0, 10, 10)); }, nullptr);
    EXPECT_EQ(v->presentationFrame().x(), 0);
    // Well inside the animation timer's first interval, the next turn already shows movement,
    // but only as far as the time gone by.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCoreApplication::processEvents();
    EXPECT_GT(v->presentationFrame().x(), 0);
    EXPECT_LT(v->presentationFrame().x(), 50);

    // An animation replaced before that turn shows nothing of itself.
    auto *w = new View(QRectF(0, 0, 10, 10), window.get());
    View::animate(1.0, [w] { w->setFrame(QRectF(100, 0, 10, 10)); }, nullptr);
    w->setFrame(QRectF(30, 0, 10, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->presentationFrame(), QRectF(30, 0, 10, 10));
}

TEST_F(UiTest, ANewValueInterruptsARunningAnimation)
{
    TimeScale::setFactor(1.0);
    auto *v = new View(QRectF(0, 0, 10, 10), window.get());
    std::optional<bool> first;
    View::animate(1.0, [v] { v->setAlpha(0); }, [&](bool f) { first = f; });
    v->setAlpha(0.8);   // set directly: the animation gives way
    ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(*first);
    test::spin(50);
    EXPECT_DOUBLE_EQ(v->alpha(), 0.8);
}

TEST_F(UiTest, TapRecognizerAndRawTouches)
{
    struct Pad : View {
        using View::View;
        QList<QPointF> began, ended;
        void touchesBegan(const QPointF &p) override { began.append(p); }
        void touchesEnded(const QPointF &p) override { ended.append(p); }
    };
    auto *pad = new Pad(QRectF(20, 20, 100, 100), window.get());
    auto *tapped = new View(QRectF(150, 20, 100, 100), window.get());
    int taps = 0;
    tapped->addTapGesture([&] { ++taps; });
    window->show();

    {
        auto press = [](QWidget *w, QPoint p, QEvent::Type t) {
            QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        };
        press(pad, QPoint(10, 12), QEvent::MouseButtonPress);
        press(pad, QPoint(30, 40), QEvent::MouseButtonRelease);
        press(tapped, QPoint(50, 50), QEvent::MouseButtonPress);
        press(tapped, QPoint(51, 50), QEvent::MouseButtonRelease);
    }
    EXPECT_EQ(pad->began, QList<QPointF>{QPointF(10, 12)});
    EXPECT_EQ(pad->ended, QList<QPointF>{QPointF(30, 40)});
    EXPECT_EQ(taps, 1);
}

namespace {
void sendMouse(QWidget *w, QEvent::Type type, QPointF p)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

// Touches take their time from the run loop's clock, here held and moved on in exact steps: how
// fast the finger moved as it lifted decides a fling, however slowly the machine runs the test.
TEST_F(UiTest, ADragFlingsOnlyWhenTheFingerStillMovesAsItLifts)
{
    struct Case {
        const char *name;
        qint64 stepMs;   // between moves of 20 points
        qint64 restMs;   // between the last move and the lift
        qreal offset;    // where the content ends up
    } cases[] = {
        {"Flick", 16, 0, 100 + 0.3 * 20 * 1000 / 16},   // momentum carries on
        {"RestBeforeLifting", 16, 150, 100},
        {"SlowDrag", 400, 0, 100 + 0.3 * 20 * 1000 / 400},
    };
    RunLoopClock::hold();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400), window.get());
        scroll->setContentSize(QSizeF(320, 4000));
        sendMouse(scroll.get(), QEvent::MouseButtonPress, QPointF(100, 300));
        for (int y = 280; y >= 200; y -= 20) {
            RunLoopClock::advance(c.stepMs);
            sendMouse(scroll.get(), QEvent::MouseMove, QPointF(100, y));
        }
        RunLoopClock::advance(c.restMs);
        sendMouse(scroll.get(), QEvent::MouseButtonRelease, QPointF(100, 200));
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), c.offset);
    }
}

TEST_F(UiTest, TwoTapsMakeADoubleTapOnlyWhenTheyComeCloseTogether)
{
    struct Case {
        const char *name;
        qint64 gapMs;
        int doubleTaps;
    } cases[] = {{"Quick", 200, 1}, {"FarApart", 400, 0}};
    RunLoopClock::hold();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_unique<View>(QRectF(0, 0, 100, 100), window.get());
        int doubleTaps = 0;
        auto *recognizer = new GestureRecognizer(GestureRecognizer::Kind::Tap, [&](GestureRecognizer *) { ++doubleTaps; });
        recognizer->setNumberOfTapsRequired(2);
        view->addGestureRecognizer(recognizer);
        for (int tap = 0; tap < 2; ++tap) {
            sendMouse(view.get(), QEvent::MouseButtonPress, QPointF(50, 50));
            sendMouse(view.get(), QEvent::MouseButtonRelease, QPointF(50, 50));
            RunLoopClock::advance(c.gapMs);
        }
        EXPECT_EQ(doubleTaps, c.doubleTaps);
    }
}

// A tap on a scroll view's own background (a form's empty space) runs its tap recognisers; a drag
// on it does not.
TEST_F(UiTest, AScrollViewsTapRecognisersRunOnATapOnItsBackground)
{
    struct Case {
        const char *name;
        qreal contentHeight;   // a form that fits, and one that scrolls
    } cases[] = {{"Fits", 400}, {"Scrolls", 900}};
    RunLoopClock::hold();
    window->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400), window.get());
        scroll->setContentSize(QSizeF(320, c.contentHeight));
        auto *field = new TextField(QRectF(20, 20, 200, 40), scroll.get());
        int taps = 0;
        scroll->addTapGesture([&] {
            ++taps;
            scroll->endEditing(true);
        });
        TestSurface::typeText(field, QStringLiteral("ab"));
        ASSERT_TRUE(field->isFirstResponder());
        ASSERT_TRUE(TestSurface::tapGesture(scroll.get(), QPointF(160, 300)));
        EXPECT_EQ(taps, 1);
        EXPECT_FALSE(field->isFirstResponder());
        ASSERT_TRUE(TestSurface::drag(scroll.get(), QPointF(160, 300), QPointF(0, -100)));
        TestSurface::settle();
        EXPECT_EQ(taps, 1) << "a drag is no tap";
    }
}

// A drag that the view under the finger cannot follow that way goes to the scroll view around it
// that can: a page that does not scroll sideways hands a sideways drag to its pager, a list whose
// own scrolling is off hands a drag up to the page around it.
TEST_F(UiTest, ADragTheInnerViewCannotFollowGoesToTheScrollViewAroundIt)
{
    struct Case {
        const char *name;
        bool pagerOutside;    // else a vertical page around a list
        bool innerScrolls;    // the inner view's own scrolling is on
        bool innerIsTable;
        QPointF delta;
        QPointF outerOffset;  // where the outer view comes to rest
        QPointF innerOffset;
    } cases[] = {
        {"PageSwipedSideways", true, true, false, QPointF(-200, 0), QPointF(320, 0), QPointF(0, 0)},
        {"TableSwipedSideways", true, true, true, QPointF(-200, 0), QPointF(320, 0), QPointF(0, 0)},
        {"TableScrolledUpDown", true, true, true, QPointF(0, -100), QPointF(0, 0), QPointF(0, 100)},
        {"ListWithScrollingOff", false, false, true, QPointF(0, -100), QPointF(0, 100), QPointF(0, 0)},
        {"ListWithScrollingOn", false, true, true, QPointF(0, -100), QPointF(0, 0), QPointF(0, 100)},
    };
    struct Rows : TableViewDataSource {
        int numberOfRowsInSection(TableView *, int) override { return 20; }
        TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &p) override
        {
            auto *cell = new TableViewCell(TableViewCellStyle::Default, QString());
            cell->textLabel()->setText(QString::number(p.row));
            return cell;
        }
    } rows;
    RunLoopClock::hold();   // no fling: each drag ends where the finger lifts
    window->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto outer = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400), window.get());
        outer->setContentSize(c.pagerOutside ? QSizeF(640, 400) : QSizeF(320, 1200));
        outer->setPagingEnabled(c.pagerOutside);
        ScrollView *inner = nullptr;
        if (c.innerIsTable) {
            auto *table = new TableView(QRectF(0, 0, 320, 400), TableViewStyle::Plain, outer.get());
            table->setDataSource(&rows);
            table->reloadData();
            inner = table;
        } else {
            inner = new ScrollView(QRectF(0, 0, 320, 400), outer.get());   // a page zoomed to fit
            inner->setContentSize(QSizeF(320, 400));
        }
        inner->setScrollEnabled(c.innerScrolls);
        ASSERT_TRUE(TestSurface::drag(inner, QPointF(200, 300), c.delta));
        TestSurface::settle();
        EXPECT_EQ(outer->contentOffset(), c.outerOffset);
        EXPECT_EQ(inner->contentOffset(), c.innerOffset);
    }
}

// A wheel turned on past the end of the content does what a drag past the end does: the delegate
// sees a drag end beyond the end (where a list's footer loads its next page).
TEST_F(UiTest, AWheelTurnedPastTheEndPullsLikeADrag)
{
    struct Ends : ScrollViewDelegate {
        QList<qreal> endedBeyond;
        void scrollViewDidEndDragging(ScrollView *sv, bool) override
        {
            endedBeyond.append(sv->contentOffset().y() + sv->height() - sv->contentSize().height());
        }
    } ends;
    window->show();
    auto scroll = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400), window.get());
    scroll->setContentSize(QSizeF(320, 600));
    scroll->setDelegate(&ends);
    auto wheel = [&](int notches) {
        const QPointF at = scroll->mapTo(window.get(), QPointF(160, 200));
        QWheelEvent e(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window->windowHandle(), &e);
        TestSurface::settle();
    };
    wheel(-1);   // three rows down: not yet at the end
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), 132);
    EXPECT_TRUE(ends.endedBeyond.isEmpty());
    wheel(-2);   // reaches the end: stops there
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), 200);
    EXPECT_TRUE(ends.endedBeyond.isEmpty());
    wheel(-1);   // turned on at the end: pulled past it and let go
    ASSERT_EQ(ends.endedBeyond.size(), 1);
    EXPECT_GT(ends.endedBeyond.first(), 65);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), 200) << "settles back at the end";
    wheel(1);    // upwards at the top is only a scroll
    EXPECT_EQ(ends.endedBeyond.size(), 1);
}
