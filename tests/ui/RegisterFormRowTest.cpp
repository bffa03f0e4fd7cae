/*
 * Tests the form rows, which can slide a grey error strip out from behind the row and push the
 * views listed below them down by the strip's height. The FormColumn fixture stacks three 44-high
 * rows, a tip label and a button, and gives each row the list of views below it. Showing and
 * hiding a strip changes the row's height and those views' y positions, and later checks rely on
 * that. Other tests cover how a row is built and layered, its line images by position, replacement
 * of its parts, the left-label row's layout and tap-through, the text field's colours and
 * placeholder, rows built in code and from layout, and the row button.
 */
#include "UiKitTestSupport.h"
#include "platform/ui/TestSurface.h"
#include "ui/RegisterFormRow.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QWindow>

using namespace uikittest;

namespace {

// A column of rows as a form screen lays it out, with a tip label and a button below.
class FormColumn : public FastAnimations {
protected:
    // The page stands for a 320×568 screen, and every view of the column is its child.
    kit::View page{QRectF(0, 0, 320, 568)};
    // The rows sit back to back at y = 20, 64 and 108, each 44 high, with the tip at 160 and the
    // button at 200.
    RegisterFormRowDefault *first = new RegisterFormRowDefault(QRectF(0, 20, 320, 44), &page);
    RegisterFormRowDefault *middle = new RegisterFormRowDefault(QRectF(0, 64, 320, 44), &page);
    RegisterFormRowDefault *last = new RegisterFormRowDefault(QRectF(0, 108, 320, 44), &page);
    kit::Label *tip = new kit::Label(QRectF(15, 160, 290, 20), &page);
    kit::View *button = new kit::View(QRectF(15, 200, 290, 44), &page);

    // FastAnimations::SetUp runs first, before any row is marked or given its list.
    void SetUp() override
    {
        FastAnimations::SetUp();
        first->setIsFirstRow(true);
        last->setIsLastRow(true);
        // Each row lists every view below it, so the first row's strip moves the middle row, the
        // last row, the tip and the button.
        first->setUnderViews({middle, last, tip, button});
        middle->setUnderViews({last, tip, button});
        last->setUnderViews({tip, button});
    }
    // The y positions run top to bottom, so a test can compare all five at once.
    QList<qreal> ys() const { return {first->y(), middle->y(), last->y(), tip->y(), button->y()}; }
};

// Checks an image view by the name of the image it holds, through isNamedImage.
bool shows(kit::ImageView *v, const char *name) { return isNamedImage(v->image(), name); }

} // namespace

TEST_F(FormColumn, RowIsBuiltWithTheStripHiddenBehind)
{
    RegisterFormRow *row = middle;
    EXPECT_FALSE(row->showingErrorView());
    // At rest the strip has the same frame as the upper view, and it stays hidden because it lies
    // behind.
    EXPECT_EQ(row->upperView()->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(row->formInputView()->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(row->formInputView()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(row->topLineImageView()->frame(), QRectF(0, 0, 320, 1));
    EXPECT_EQ(row->middleLineImageView()->frame(), QRectF(0, 43, 320, 1));
    EXPECT_EQ(row->errorView()->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(row->errorView()->backgroundColor(), rgb(227, 227, 231));
    EXPECT_EQ(row->errorReasonLabel()->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(row->errorReasonLabel()->textColor(), rgb(140, 140, 140));
    EXPECT_EQ(row->errorReasonLabel()->textAlignment(), kit::TextAlignment::Center);
    // Back to front: the strip, then the upper view with the input area below both lines.
    EXPECT_EQ(row->subviews().first(), row->errorView());
    const QList<kit::View *> upper = row->upperView()->subviews();
    // The input area is at index 0, so the two lines are drawn over it.
    EXPECT_EQ(upper.indexOf(row->formInputView()), 0);
    EXPECT_GT(upper.indexOf(row->topLineImageView()), 0);
    EXPECT_GT(upper.indexOf(row->middleLineImageView()), 0);
    // The default row's field.
    EXPECT_EQ(middle->textFieldWrapper()->frame(), QRectF(18, 0, 302, 44));
    EXPECT_EQ(middle->textFieldWrapper()->superview(), middle->formInputView());
    EXPECT_EQ(middle->textField()->frame(), QRectF(0, 0, 302, 44));
    EXPECT_EQ(middle->textField()->font().pixelSize(), 17);
}

TEST_F(FormColumn, ShowingTwiceMovesOnceAndHidingRestores)
{
    const QList<qreal> before = ys();
    int blocks = 0;
    middle->errorReasonLabel()->setText(QStringLiteral("身份证号格式不正确"));
    middle->showErrorViewWithBlock([&blocks] { ++blocks; });
    middle->showErrorViewWithBlock([&blocks] { ++blocks; });
    // The second show, made while the strip is already out, neither moves anything nor runs its
    // block.
    EXPECT_EQ(blocks, 1);
    EXPECT_TRUE(middle->showingErrorView());
    // The row grows from 44 to 88, and the strip drops to y = 44, under the upper view.
    EXPECT_EQ(middle->height(), 88);
    EXPECT_EQ(middle->errorView()->frame(), QRectF(0, 44, 320, 44));
    // The two rows above keep their places, and everything below the middle row moves down by 44.
    EXPECT_EQ(ys(), (QList<qreal>{before[0], before[1], before[2] + 44, before[3] + 44, before[4] + 44}));

    middle->hideErrorViewWithBlock([&blocks] { ++blocks; });
    EXPECT_EQ(blocks, 2);
    EXPECT_FALSE(middle->showingErrorView());
    EXPECT_EQ(middle->height(), 44);
    EXPECT_EQ(middle->errorView()->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(ys(), before);
    // The text stays for the screen to replace.
    EXPECT_EQ(middle->errorReasonLabel()->text(), QStringLiteral("身份证号格式不正确"));

    // Hiding a strip that is already hidden runs no block and moves nothing.
    middle->hideErrorViewWithBlock([&blocks] { ++blocks; });   // strip already in
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(ys(), before);
}

TEST_F(FormColumn, TwoStripsOutMoveTheViewsBelowBoth)
{
    const QList<qreal> before = ys();
    first->showErrorView();
    middle->showErrorView();
    // The middle row moves 44 because of the first row's strip, and the views under both strips
    // move 44 + 44 = 88.
    EXPECT_EQ(ys(), (QList<qreal>{before[0], before[1] + 44, before[2] + 88, before[3] + 88, before[4] + 88}));
    first->hideErrorView();
    // Hiding the first strip takes back only its own 44; the middle strip still holds the views
    // below it 44 lower.
    EXPECT_EQ(ys(), (QList<qreal>{before[0], before[1], before[2] + 44, before[3] + 44, before[4] + 44}));
}

TEST_F(FormColumn, StripSlidesInsteadOfJumping)
{
    // At a factor of 0.2 the slide still runs frame by frame; where animations never run, the test
    // is skipped.
    kit::TimeScale::setFactor(0.2);   // short, but still drawn step by step
    if (!kit::View::animationsRun())
        GTEST_SKIP() << "animations do not run here";
    middle->showErrorView();
    // The last row was at 108, so 108 + 44 = 152; the frame's value changes at once, while the
    // drawn position lags behind.
    EXPECT_EQ(last->y(), 152);   // the end value at once; only the drawing moves
    EXPECT_TRUE(last->isAnimating());
    EXPECT_LT(last->presentationFrame().y(), 152);
    EXPECT_TRUE(test::waitUntil([&] { return !last->isAnimating(); }));
    EXPECT_EQ(last->presentationFrame().y(), 152);
}

TEST_F(FormColumn, BottomLinesByRowPosition)
{
    struct Case {
        const char *name;
        std::function<void(RegisterFormRow *)> mark;
        // A null top means the row must show no top line image at all.
        const char *top;      // null: empty
        const char *bottom;   // at rest and after show and hide
    } cases[] = {
        {"first", [](RegisterFormRow *r) { r->setIsFirstRow(true); }, "1pxLine_320Top", "1pxLine_304"},
        {"middle", [](RegisterFormRow *) {}, nullptr, "1pxLine_304"},
        {"last", [](RegisterFormRow *r) { r->setIsLastRow(true); }, nullptr, "1pxLine_320Bottom"},
        {"single", [](RegisterFormRow *r) { r->setIsSingleRow(true); }, "1pxLine_320Top", "1pxLine_320Bottom"},
        {"single then not", [](RegisterFormRow *r) { r->setIsSingleRow(true); r->setIsSingleRow(false); }, nullptr,
         "1pxLine_304"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A row of its own for each case, so marks from an earlier case cannot carry over.
        RegisterFormRow row(QRectF(0, 0, 320, 44));
        c.mark(&row);
        auto check = [&] {
            if (c.top)
                EXPECT_TRUE(shows(row.topLineImageView(), c.top));
            else
                EXPECT_TRUE(row.topLineImageView()->image().isNull());
            EXPECT_TRUE(shows(row.middleLineImageView(), c.bottom));
        };
        check();
        row.showErrorView();
        // While the strip hangs out, the bottom line is the full-width bottom line, whatever the
        // row's position.
        EXPECT_TRUE(shows(row.middleLineImageView(), "1pxLine_320Bottom"));   // the strip hangs below
        row.hideErrorView();
        // After hiding, the lines go back to the ones the row's position chose at rest.
        check();
    }
}

TEST_F(FormColumn, UnderViewsSkipWhatIsNotAView)
{
    QObject notAView;
    kit::Label *below = tip;
    // The non-view object is passed over: the tip moves to 160 + 44 = 204, and the button, now
    // unlisted, stays at 200, while the list still keeps both entries.
    last->setUnderViews({&notAView, below});
    last->showErrorView();
    EXPECT_EQ(below->y(), 204);
    EXPECT_EQ(button->y(), 200);   // no longer listed
    EXPECT_EQ(last->underViews().size(), 2);

    // A listed view that is gone is skipped too.
    auto *gone = new kit::View(QRectF(0, 300, 10, 10), &page);
    // Hidden first, so that the later show moves things again and the new list is used.
    last->hideErrorView();
    last->setUnderViews({gone, below});
    delete gone;
    last->showErrorView();
    // The deleted view has left the list, so only the tip remains, and it moves to 204 as before.
    EXPECT_EQ(last->underViews(), QList<QObject *>{below});
    EXPECT_EQ(below->y(), 204);
}

TEST_F(FormColumn, ReplacingTheStripKeepsItsPlace)
{
    middle->showErrorView();
    auto *strip = new kit::View(QRectF(5, 5, 10, 10));
    // A strip set while shown takes the shown place, (0, 44) and at the back, and then follows
    // hide like the old one.
    middle->setErrorView(strip);
    EXPECT_EQ(strip->frame(), QRectF(0, 44, 320, 44));
    EXPECT_EQ(middle->subviews().first(), strip);
    middle->hideErrorView();
    EXPECT_EQ(strip->frame(), QRectF(0, 0, 320, 44));

    auto *input = new kit::View(QRectF(0, 0, 320, 44));
    // A new input area goes to index 0 of the upper view, under the two lines.
    middle->setFormInputView(input);
    EXPECT_EQ(middle->upperView()->subviews().first(), input);
}

TEST(RegisterFormLeftLabelRow, FieldFollowsTheLabelWidth)
{
    const QFontMetricsF fm(kit::systemFont(17));
    RegisterFormLeftLabelRow row(QRectF(0, 0, 320, 44));
    // With no text the title has zero width, placed at the 18 px margin.
    EXPECT_EQ(row.leftLabel()->frame(), QRectF(18, 0, 0, 44));
    EXPECT_EQ(row.leftLabel()->textColor(), rgb(105, 105, 105));
    const char *texts[] = {"姓名", "身份证号码", "A", "", "开户行所在地区"};
    qreal previous = -1;
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        row.leftLabel()->setText(text);
        const qreal w = row.leftLabel()->width();
        EXPECT_EQ(row.leftLabel()->frame(), QRectF(18, 0, w, 44));
        if (text.isEmpty())
            EXPECT_EQ(w, 0);
        else
            EXPECT_GE(w, fm.horizontalAdvance(text) - 0.5);   // the whole title fits
        // The field starts 38 past the title's width (the 18 px margin plus 20), so an empty title
        // puts it at 38, and its right edge stays at 320.
        EXPECT_EQ(row.textFieldWrapper()->x(), w + 38);
        EXPECT_EQ(row.textFieldWrapper()->maxX(), 320);
        EXPECT_EQ(row.textField()->width(), row.textFieldWrapper()->width());
        // The texts follow one another with different widths, so the field must move on each
        // change.
        EXPECT_NE(row.textFieldWrapper()->x(), previous);
        previous = row.textFieldWrapper()->x();
    }
}

TEST(RegisterFormLeftLabelRow, TappingTheTitlePutsTheCursorInTheField)
{
    kit::Window window;
    auto *row = new RegisterFormLeftLabelRow(QRectF(0, 100, 320, 44), &window);
    row->leftLabel()->setText(QStringLiteral("手机号"));
    window.makeKeyAndVisible();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));

    // A press and release on the title, delivered through the window as a finger's would be.
    const QPointF onTitle = row->leftLabel()->mapTo(&window, QPointF(5, 22));
    QWidget *under = window.childAt(onTitle.toPoint());
    ASSERT_NE(under, nullptr);
    // The widget found under the point is not the title, so the row gets the touch.
    EXPECT_NE(under, row->leftLabel());   // titles let touches through to the row
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries the left button as held, and the release carries no held buttons, as a
        // real click would.
        QMouseEvent e(type, onTitle, onTitle, handle->mapToGlobal(onTitle), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Sent to the window handle, so Qt routes it to a widget as it would real input.
        QApplication::sendEvent(handle, &e);
    }
    // Waits, because the field may take the cursor only after the events are handled.
    EXPECT_TRUE(test::waitUntil([&] { return row->textField()->isFirstResponder(); }));
}

TEST(RegisterFormTextField, TextGreysOutWhileDisabled)
{
    RegisterFormTextField field(QRectF(0, 0, 302, 44));
    field.setText(QStringLiteral("13800138000"));
    struct Step {
        bool enabled;
        QColor colour;
    } steps[] = {{false, rgb(140, 140, 140)}, {true, QColor(Qt::black)}, {false, rgb(140, 140, 140)}};
    for (const Step &s : steps) {
        field.setEnabled(s.enabled);
        EXPECT_EQ(field.textColor(), s.colour);
    }
}

TEST(RegisterFormTextField, PlaceholderIsGreyAndCentredWhateverTheHeight)
{
    // Two heights check that centring follows the field's height and is not fixed for 44.
    for (qreal height : {44.0, 90.0}) {
        SCOPED_TRACE(height);
        RegisterFormTextField field(QRectF(0, 0, 302, height));
        field.setBackgroundColor(Qt::white);
        field.setPlaceholder(QStringLiteral("请输入身份证号"));
        const QImage shot = picture(&field);
        // On the white background any pixel with red below 250 is part of the placeholder; this
        // collects its top and bottom rows and its darkest red.
        int top = -1, bottom = -1, darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const int r = shot.pixelColor(x, y).red(); r < 250) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    darkest = std::min(darkest, r);
                }
        ASSERT_GE(top, 0);
        // Edge pixels are lighter, so the darkest red is the one nearest the placeholder's grey of
        // 140.
        EXPECT_NEAR(darkest, 140, 6);
        // The middle of the inked rows must sit within 4 px of half the height, for example 22 for
        // 44.
        EXPECT_NEAR((top + bottom) / 2.0, height / 2, 4);
    }
}

TEST(RegisterFormRows, MadeInCodeAndFromLayoutLookTheSame)
{
    // Very short animations, because the label rows show their strips before they are compared.
    kit::TimeScale::setFactor(0.01);
    RegisterFormLeftLabelRow code(QRectF(0, 0, 320, 44));
    RegisterFormLeftLabelRow layout(QRectF(0, 0, 320, 44), nullptr, fromLayout);
    // awakeFromNib is called by hand, to finish a row built with fromLayout before it is compared.
    layout.awakeFromNib();
    RegisterFormRowDefault codeDefault(QRectF(0, 0, 320, 44));
    RegisterFormRowDefault layoutDefault(QRectF(0, 0, 320, 44), nullptr, fromLayout);
    layoutDefault.awakeFromNib();
    for (RegisterFormLeftLabelRow *r : {&code, &layout}) {
        r->leftLabel()->setText(QStringLiteral("法人姓名"));
        r->textField()->setPlaceholder(QStringLiteral("请输入法人姓名"));
        r->setIsLastRow(true);
        r->errorReasonLabel()->setText(QStringLiteral("请输入正确的姓名"));
        r->showErrorView();
    }
    for (RegisterFormRowDefault *r : {&codeDefault, &layoutDefault}) {
        r->textField()->setPlaceholder(QStringLiteral("请输入手机号"));
        r->setIsFirstRow(true);
    }
    EXPECT_TRUE(lookTheSame(&code, &layout));
    EXPECT_TRUE(lookTheSame(&codeDefault, &layoutDefault));
    EXPECT_EQ(layout.textFieldWrapper()->frame(), code.textFieldWrapper()->frame());
}

// The choice button of a row (region, scope, MCC, bank, branch): it takes the whole input area
// right of the margin, shows its title in the caller's size and colour, and a disabled row greys
// the title whatever that colour, so that a locked choice never reads as an editable value.
TEST_F(FormColumn, RowButtonCoversTheRowAndGreysWhenDisabled)
{
    // The same grey is both the placeholder title's colour and the colour of every disabled title.
    const QColor grey = rgb(105, 105, 105);
    struct Case {
        const char *name;
        std::function<kit::Button *(RegisterFormRow *)> make;
        int fontSize;
        QColor enabled;
    } cases[] = {
        {"placeholder", [](RegisterFormRow *r) { return makeRowButton(r, QStringLiteral("选择省市区")); }, 17, grey},
        {"value", [](RegisterFormRow *r) { return makeRowButton(r, QStringLiteral("银行卡号"), 15, Qt::black); }, 15,
         QColor(Qt::black)},
    };
    // Taps reach a button only on a window that is shown.
    kit::Window window;   // a finger reaches the button only on a shown window
    window.makeKeyAndVisible();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegisterFormRow row(QRectF(0, 20, 320, 44), &window);
        kit::Button *button = c.make(&row);
        ASSERT_EQ(button->superview(), row.formInputView());
        // The button starts at the 18 px margin and is 300 wide, so it ends at 318.
        EXPECT_EQ(button->frame(), QRectF(18, 0, 300, 44));
        EXPECT_EQ(button->contentHorizontalAlignment(), kit::ContentHorizontalAlignment::Left);
        EXPECT_EQ(button->titleLabel()->font().pixelSize(), c.fontSize);
        EXPECT_EQ(button->currentTitleColor(), c.enabled);
        int taps = 0;
        button->addTarget(&row, [&taps] { ++taps; });
        EXPECT_TRUE(kit::TestSurface::tap(button));
        EXPECT_EQ(taps, 1);

        button->setEnabled(false);
        EXPECT_EQ(button->currentTitleColor(), grey);
        // A disabled button refuses the tap, so the count stays at 1.
        EXPECT_FALSE(kit::TestSurface::tap(button));
        EXPECT_EQ(taps, 1);
    }
}
