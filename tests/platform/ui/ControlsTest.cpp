// Buttons, scrolling, paging, pickers and the window's size setting.
#include "UiFixture.h"

#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "support/Harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <gmock/gmock.h>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

using namespace kit;

TEST_F(UiTest, ButtonStateLookupsFallBackToNormal)
{
    auto *b = new Button(QRectF(0, 0, 100, 44), window.get());
    QImage normal(10, 10, QImage::Format_ARGB32), selected(12, 12, QImage::Format_ARGB32);
    b->setTitle(QStringLiteral("返回"));
    b->setTitleColor(QColor(30, 185, 243));
    b->setTitleColor(QColor(19, 100, 144), ControlState::Highlighted);
    b->setImage(normal);
    b->setImage(selected, ControlState::Selected);
    struct Case {
        bool enabled, selected, highlighted;
        QColor color;
        QSize image;
    };
    const QList<Case> cases = {
        {true, false, false, QColor(30, 185, 243), QSize(10, 10)},
        {true, false, true, QColor(19, 100, 144), QSize(10, 10)},
        {true, true, false, QColor(30, 185, 243), QSize(12, 12)},
        {true, true, true, QColor(19, 100, 144), QSize(12, 12)},   // highlighted while selected: selected image
        {false, false, false, QColor(30, 185, 243), QSize(10, 10)},
    };
    for (const Case &c : cases) {
        b->setEnabled(c.enabled);
        b->setSelected(c.selected);
        b->setHighlighted(c.highlighted);
        EXPECT_EQ(b->currentTitle(), QStringLiteral("返回"));
        EXPECT_EQ(b->currentTitleColor(), c.color) << c.enabled << c.selected << c.highlighted;
        EXPECT_EQ(b->currentImage().size(), c.image) << c.enabled << c.selected << c.highlighted;
        EXPECT_EQ(b->titleLabel()->textColor(), c.color);
    }
}

TEST_F(UiTest, ButtonTargetsRunOnTapButNotWhenDisabled)
{
    auto *b = new Button(QRectF(0, 0, 100, 44), window.get());
    int taps = 0, downs = 0;
    Button *sender = nullptr;
    {
        QObject context;
        b->addTarget(&context, [&] { ++taps; });
        b->addTarget(nullptr, [&](Control *c) { sender = static_cast<Button *>(c); }, ControlEvent::TouchUpInside);
        b->addTarget(nullptr, [&] { ++downs; }, ControlEvent::TouchDown);
        EXPECT_TRUE(TestSurface::tap(b));
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(sender, b);
    }
    EXPECT_TRUE(TestSurface::tap(b));   // the target whose context is gone is not called
    EXPECT_EQ(taps, 1);
    b->setEnabled(false);
    EXPECT_FALSE(TestSurface::tap(b));
    b->setEnabled(true);
    auto *holder = new View(QRectF(0, 0, 100, 100), window.get());
    holder->addSubview(b);
    holder->setHidden(true);
    EXPECT_FALSE(TestSurface::tap(b));   // inside a hidden view
    EXPECT_EQ(downs, 2);
}

TEST_F(UiTest, TapMissesWhatAFingerCannotReach)
{
    const qreal bottom = window->height();
    struct Case {
        const char *name;
        std::function<Button *(View *)> place;   // puts the button into the window
        const char *why;
    };
    const QList<Case> cases = {
        {"clipped by a panel shorter than the button's place",
         [](View *w) { return new Button(QRectF(0, 194, 320, 55), new View(QRectF(0, 0, 320, 189), w)); },
         "clipped away by kit::View at (0, 0) 320 x 189"},
        {"clipped by its own empty frame", [](View *w) { return new Button(QRectF(10, 10, 0, 0), w); },
         "clipped away by its own empty frame"},
        {"covered by a view on top",
         [](View *w) {
             auto *b = new Button(QRectF(0, 100, 320, 44), w);
             new View(QRectF(0, 0, 320, 130), w);
             return b;
         },
         "covered by kit::View at (0, 0) 320 x 130"},
        {"outside the window", [bottom](View *w) { return new Button(QRectF(0, bottom + 10, 320, 44), w); },
         "outside the window"},
        {"in a scroll view that cannot scroll",
         [](View *w) {
             auto *sv = new ScrollView(QRectF(0, 0, 320, 200), w);
             sv->setContentSize(QSizeF(320, 1000));
             sv->setScrollEnabled(false);
             return new Button(QRectF(0, 300, 320, 44), sv);
         },
         "clipped away by kit::ScrollView"},
    };
    for (const Case &c : cases) {
        auto *stage = new View(window->bounds(), window.get());
        Button *b = c.place(stage);
        int taps = 0, downs = 0;
        b->addTarget(nullptr, [&] { ++taps; });
        b->addTarget(nullptr, [&] { ++downs; }, ControlEvent::TouchDown);
        const ::testing::AssertionResult tapped = TestSurface::tap(b);
        EXPECT_FALSE(tapped) << c.name;
        EXPECT_THAT(tapped.message(), ::testing::HasSubstr(c.why)) << c.name;
        EXPECT_EQ(taps + downs, 0) << c.name;
        delete stage;
    }

    // A label on top lets the touch through, as it takes none itself.
    auto *b = new Button(QRectF(0, 100, 320, 44), window.get());
    int taps = 0;
    b->addTarget(nullptr, [&] { ++taps; });
    new Label(QRectF(0, 90, 320, 60), window.get());
    EXPECT_TRUE(TestSurface::tap(b));
    EXPECT_EQ(taps, 1);
}

TEST_F(UiTest, TapWaitsForATipToGoButNotForever)
{
    auto *b = new Button(QRectF(0, 100, 320, 44), window.get());
    QPointer<ProgressHUD> tip = ProgressHUD::showHUDAddedTo(window.get(), false);
    int taps = 0;
    bool tipUpAtTap = false;
    b->addTarget(nullptr, [&] {
        ++taps;
        tipUpAtTap = tip && tip->isShowing();
    });

    // A tip that goes after a while is waited for, as a user waits for it; then the tap lands.
    // The tap may land once the tip has turned clear and lets touches through, a loop turn before
    // it leaves the window: what counts is that it no longer showed when the finger came down.
    QTimer::singleShot(300, tip, [tip] { tip->hide(false); });
    EXPECT_TRUE(TestSurface::tap(b));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(tipUpAtTap);
    EXPECT_TRUE(test::waitUntil([&] { return !tip || tip->isHidden(); }));

    // One that stays (the work behind it never ends) covers the control: nothing is pressed.
    ProgressHUD::showHUDAddedTo(window.get(), false)->setLabelText(QStringLiteral("正在获取数据"));
    const ::testing::AssertionResult covered = TestSurface::tap(b);
    EXPECT_FALSE(covered);
    EXPECT_THAT(covered.message(), ::testing::HasSubstr("covered by kit::ProgressHUD \"正在获取数据\" (staying)"));
    EXPECT_EQ(taps, 1);
}

TEST_F(UiTest, TapScrollsTheScrollViewsAroundTheControlFirst)
{
    // A button far down a scroll view inside another: both scroll until it shows.
    auto *outer = new ScrollView(QRectF(0, 64, 320, 300), window.get());
    outer->setContentSize(QSizeF(320, 900));
    auto *inner = new ScrollView(QRectF(0, 500, 320, 200), outer);
    inner->setContentSize(QSizeF(320, 1000));
    auto *b = new Button(QRectF(0, 700, 320, 44), inner);
    b->setTitle(QStringLiteral("确定"));
    int taps = 0;
    b->addTarget(nullptr, [&] { ++taps; });
    ASSERT_TRUE(TestSurface::tap(b));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(inner->contentOffset(), QPointF(0, 544));   // the least distance: its bottom at the edge
    EXPECT_EQ(outer->contentOffset(), QPointF(0, 400));
    // Already in sight: nothing scrolls.
    ASSERT_TRUE(TestSurface::tap(b));
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(inner->contentOffset(), QPointF(0, 544));
    EXPECT_EQ(outer->contentOffset(), QPointF(0, 400));
}

TEST_F(UiTest, ButtonLaysOutImageAndTitleByAlignmentAndInsets)
{
    auto *b = new Button(QRectF(0, 0, 100, 44), window.get());
    QImage arrow(12, 20, QImage::Format_ARGB32);
    b->setImage(arrow);
    b->setTitle(QStringLiteral("返回"));
    b->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    b->setImageEdgeInsets(EdgeInsets{0, 8, 0, 0});
    b->setTitleEdgeInsets(EdgeInsets{0, 16, 0, 0});
    b->layoutSubviews();
    EXPECT_EQ(b->imageView()->frame(), QRectF(8, 12, 12, 20));
    EXPECT_EQ(b->titleLabel()->frame().x(), 12 + 16);
}

TEST_F(UiTest, ScrollViewDragsPagesAndReports)
{
    struct Recorder : ScrollViewDelegate {
        QStringList calls;
        void scrollViewWillBeginDragging(ScrollView *) override { calls << "willBegin"; }
        void scrollViewDidEndDragging(ScrollView *, bool decelerate) override { calls << (decelerate ? "endDrag+" : "endDrag"); }
        void scrollViewDidEndDecelerating(ScrollView *) override { calls << "endDecelerating"; }
        void scrollViewDidEndScrollingAnimation(ScrollView *) override { calls << "endAnimation"; }
    } rec;
    auto *sv = new ScrollView(QRectF(0, 0, 320, 200), window.get());
    sv->setDelegate(&rec);
    sv->setContentSize(QSizeF(960, 200));
    sv->setPagingEnabled(true);
    auto *second = new View(QRectF(320, 0, 320, 200), sv);
    EXPECT_EQ(second->geometry().x(), 320);

    sv->beginDrag();
    sv->dragBy(QPointF(-200, 0));   // finger to the left: content moves on
    sv->endDrag();
    settle();
    EXPECT_EQ(sv->contentOffset(), QPointF(320, 0));   // snapped to the next page
    EXPECT_EQ(second->geometry().x(), 0);               // the second page now fills the view
    EXPECT_EQ(rec.calls, (QStringList{"willBegin", "endDrag+", "endDecelerating"}));

    rec.calls.clear();
    sv->beginDrag();
    sv->dragBy(QPointF(100, 0));    // less than half a page back: returns to the same page
    sv->endDrag();
    settle();
    EXPECT_EQ(sv->contentOffset(), QPointF(320, 0));

    rec.calls.clear();
    sv->setContentOffset(QPointF(640, 0), true);
    settle();
    EXPECT_EQ(sv->contentOffset(), QPointF(640, 0));
    EXPECT_EQ(rec.calls, QStringList{"endAnimation"});

    // Without bouncing the content stops at its edges.
    sv->setBounces(false);
    sv->beginDrag();
    sv->dragBy(QPointF(-500, 0));
    EXPECT_EQ(sv->contentOffset(), QPointF(640, 0));
    sv->endDrag();
}

// A wheel notch scrolls three rows even when the wheel adds a tiny pixel delta (as X11 does); a
// touchpad's pixel deltas are the distance itself.
TEST_F(UiTest, ScrollViewWheelScrollsByNotchesAndTouchpadByPixels)
{
    const qreal notch = QApplication::wheelScrollLines() * 44.0;   // rows of a plain table row's height
    const struct {
        const char *name;
        QPoint pixel;
        QPoint angle;
        Qt::ScrollPhase phase;
        qreal expectedY;
    } cases[] = {
        {"wheel notch with a tiny pixel delta", QPoint(0, -1), QPoint(0, -120), Qt::NoScrollPhase, notch},
        {"wheel notch alone", QPoint(), QPoint(0, -120), Qt::NoScrollPhase, notch},
        {"half a notch of a fine wheel", QPoint(), QPoint(0, -60), Qt::NoScrollPhase, notch / 2},
        {"touchpad pixels", QPoint(0, -30), QPoint(0, -90), Qt::ScrollUpdate, 30},
        {"touchpad without pixels falls back to its angle", QPoint(), QPoint(0, -120), Qt::ScrollUpdate, notch},
    };
    for (const auto &c : cases) {
        auto sv = std::make_unique<ScrollView>(QRectF(0, 0, 320, 200), window.get());
        sv->setContentSize(QSizeF(320, 5000));
        QWheelEvent e(QPointF(100, 100), sv->mapToGlobal(QPointF(100, 100)), c.pixel, c.angle, Qt::NoButton,
                      Qt::NoModifier, c.phase, false);
        QApplication::sendEvent(sv.get(), &e);
        EXPECT_EQ(sv->contentOffset(), QPointF(0, c.expectedY)) << c.name;
    }
}

// A finger that lands on a control inside a scroll view and moves scrolls the view, and the
// control hears nothing of it: a field takes no focus and selects nothing, a button does not fire.
// The same finger lifted where it landed is the control's tap. Pressed through the window, as a
// finger is, so that nothing the control does on its press can be missed.
TEST_F(UiTest, ADragFromAControlInsideAScrollViewScrollsAndATapStillReachesTheControl)
{
    RunLoopClock::hold();   // no momentum: the content follows the finger exactly
    enum class Under { Field, Button, TapRecognizer };
    const struct {
        const char *name;
        Under under;
    } controls[] = {{"field", Under::Field}, {"button", Under::Button}, {"view with a tap recogniser", Under::TapRecognizer}};
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        auto sv = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400));
        sv->setContentSize(QSizeF(320, 2000));
        auto *row = new View(QRectF(0, 200, 320, 44), sv.get());   // plain content between
        int fired = 0;
        View *target = nullptr;
        TextField *field = nullptr;
        if (c.under == Under::Field) {
            field = new TextField(QRectF(10, 0, 300, 44), row);
            field->setText(QStringLiteral("一二三四五六七八九十"));
            field->addTarget(nullptr, [&fired] { ++fired; }, ControlEvent::EditingDidBegin);
            target = field;
        } else if (c.under == Under::Button) {
            auto *b = new Button(QRectF(10, 0, 300, 44), row);
            b->setTitle(QStringLiteral("确定"));
            b->addTarget(nullptr, [&fired] { ++fired; });
            target = b;
        } else {
            target = new View(QRectF(10, 0, 300, 44), row);
            target->addTapGesture([&fired] { ++fired; });
        }
        window->addSubview(sv.get());   // shown whole, as a screen is
        const QPointF middle(150, 22);

        ASSERT_TRUE(TestSurface::drag(target, middle, QPointF(0, -120)));
        EXPECT_EQ(sv->contentOffset(), QPointF(0, 120));
        EXPECT_EQ(fired, 0);
        if (field) {
            EXPECT_FALSE(field->isFirstResponder());
            EXPECT_FALSE(field->editor()->hasSelectedText());
        }

        ASSERT_TRUE(TestSurface::drag(target, middle, QPointF(2, 1)));   // a tap that trembles
        EXPECT_EQ(sv->contentOffset(), QPointF(0, 120));
        EXPECT_EQ(fired, 1);
        if (field) {
            EXPECT_TRUE(field->isFirstResponder());
        }
        window->endEditing(true);
    }
}

// Where nothing scrolls the way the finger moves (content that fits, or a sideways move in a form
// that scrolls only up and down), the touch is the control's as before: a field being edited
// selects its text under the finger.
TEST_F(UiTest, ADragOnAFieldWhereNothingScrollsThatWaySelectsItsText)
{
    const struct {
        const char *name;
        QSizeF content;
        QPointF move;
    } cases[] = {
        {"content that fits", QSizeF(320, 300), QPointF(-60, -80)},
        {"sideways in a form that scrolls up and down", QSizeF(320, 2000), QPointF(-120, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto sv = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400));
        sv->setContentSize(c.content);
        auto *field = new TextField(QRectF(10, 200, 300, 44), sv.get());
        field->setText(QStringLiteral("一二三四五六七八九十"));
        window->addSubview(sv.get());
        ASSERT_TRUE(field->becomeFirstResponder());
        ASSERT_TRUE(TestSurface::drag(field, QPointF(150, 22), c.move));
        EXPECT_EQ(sv->contentOffset(), QPointF(0, 0));
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_TRUE(field->editor()->hasSelectedText());
        window->endEditing(true);
    }
}

TEST_F(UiTest, PickerComponentsRowsAndSelection)
{
    struct Regions : PickerViewDataSource, PickerViewDelegate {
        QList<QStringList> rows{{QStringLiteral("北京"), QStringLiteral("广东")}, {QStringLiteral("广州"), QStringLiteral("深圳"), QStringLiteral("珠海")}};
        QList<QPair<int, int>> picked;
        int numberOfComponentsInPickerView(PickerView *) override { return 2; }
        int numberOfRowsInComponent(PickerView *, int c) override { return int(rows.at(c).size()); }
        QString titleForRow(PickerView *, int r, int c) override { return rows.at(c).at(r); }
        void didSelectRow(PickerView *, int r, int c) override { picked.append({r, c}); }
    } data;
    auto *picker = new PickerView(QRectF(0, 352, 320, 216), window.get());
    picker->setDataSource(&data);
    picker->setDelegate(&data);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
    picker->selectRow(2, 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_TRUE(data.picked.isEmpty());   // in code: the delegate is not told
    picker->userSelectRow(9, 0);          // out of range: the last row
    EXPECT_EQ(data.picked, (QList<QPair<int, int>>{{1, 0}}));
    data.rows[1] = {QStringLiteral("海口")};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
}

TEST_F(UiTest, WindowSizeFollowsTheScreenSetting)
{
    EXPECT_EQ(window->frame(), QRectF(0, 0, 320, DeviceInfo::screenHeight()));
    EXPECT_EQ(Window::keyWindow(), window.get());
    Config::setOverride(QStringLiteral("screen/height"), 480);
    Window small;
    EXPECT_EQ(small.frame(), QRectF(0, 0, 320, 480));
    EXPECT_EQ(ViewController().view()->frame(), QRectF(0, 0, 320, 480));
    Config::clearOverrides();
}

TEST_F(UiTest, SwitchFlipsOnTapAndReportsValueChanged)
{
    auto *sw = new Switch(QRectF(10, 10, 0, 0), window.get());
    EXPECT_EQ(sw->frame().size(), QSizeF(79, 27));
    int changes = 0;
    sw->addTarget(nullptr, [&] { ++changes; }, ControlEvent::ValueChanged);
    const QPointF c(20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, c, sw->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, sw->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sw, &press);
    QCoreApplication::sendEvent(sw, &release);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(changes, 1);
    sw->setOn(false);   // in code: no event
    EXPECT_EQ(changes, 1);
}

TEST_F(UiTest, ControlSubclassTracksItsTouches)
{
    // A slider-like control sets its value from the touch and still sends its events.
    struct Slider : Control {
        using Control::Control;
        qreal value = 0;
        QStringList seen;
        void touchesBegan(const QPointF &p) override { value = p.x() / width(); seen << "began"; }
        void touchesMoved(const QPointF &p) override { value = p.x() / width(); seen << "moved"; }
        void touchesEnded(const QPointF &p) override { value = p.x() / width(); seen << "ended"; }
    };
    auto *s = new Slider(QRectF(0, 0, 200, 30), window.get());
    int ups = 0;
    s->addTarget(nullptr, [&] { ++ups; }, ControlEvent::TouchUpInside);
    auto send = [s](QEvent::Type t, QPointF p) {
        QMouseEvent e(t, p, s->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(s, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(20, 10));
    send(QEvent::MouseMove, QPointF(100, 10));
    send(QEvent::MouseButtonRelease, QPointF(150, 10));
    EXPECT_EQ(s->seen, (QStringList{"began", "moved", "ended"}));
    EXPECT_DOUBLE_EQ(s->value, 0.75);
    EXPECT_EQ(ups, 1);
}

TEST_F(UiTest, SearchBarReportsTextAndTheSearchKey)
{
    struct Recorder : SearchBarDelegate {
        QStringList texts;
        int searches = 0;
        void textDidChange(SearchBar *, const QString &t) override { texts << t; }
        void searchBarSearchButtonClicked(SearchBar *) override { ++searches; }
    } rec;
    auto *bar = new SearchBar(QRectF(0, 0, 320, 40), window.get());
    bar->setPlaceholder(QStringLiteral("搜索商户MCC"));
    bar->setDelegate(&rec);
    TestSurface::typeText(bar->textField(), QStringLiteral("餐饮"));
    EXPECT_EQ(rec.texts, (QStringList{"餐", "餐饮"}));
    ASSERT_TRUE(TestSurface::pressReturn(bar->textField()));
    EXPECT_EQ(rec.searches, 1);
    EXPECT_EQ(bar->text(), QStringLiteral("餐饮"));
}
