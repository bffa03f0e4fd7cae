// Text entry by keys through the window: every user edit is offered to the delegate first.
#include "UiFixture.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <gtest/gtest-spi.h>

using namespace kit;

namespace {

// One delegate call as the Recorder stores it: the range it was asked about and the text offered
// for it, compared as a pair so whole lists of edits can be checked with EXPECT_EQ.
struct Edit {
    Range range;
    QString replacement;
    bool operator==(const Edit &o) const { return range == o.range && replacement == o.replacement; }
};

// Lets gtest print a failing Edit as {location,length 'text'} instead of raw bytes.
void PrintTo(const Edit &e, std::ostream *os)
{
    *os << "{" << e.range.location << "," << e.range.length << " '" << e.replacement.toStdString() << "'}";
}

// Stores every edit it is offered, in order, and the name of each begin, end, return and clear
// call; allow is the answer to both edits and clears.
struct Recorder : TextFieldDelegate {
    bool allow = true;
    QList<Edit> edits;
    QStringList events;
    // It changes nothing itself, so on true the field applies the edit on its own.
    bool shouldChangeCharactersInRange(TextField *, Range r, const QString &s) override
    {
        edits.append({r, s});
        return allow;
    }
    bool textFieldShouldBeginEditing(TextField *) override { events << "shouldBegin"; return true; }
    void textFieldDidBeginEditing(TextField *) override { events << "didBegin"; }
    void textFieldDidEndEditing(TextField *) override { events << "didEnd"; }
    bool textFieldShouldReturn(TextField *) override { events << "shouldReturn"; return true; }
    // Clearing shares allow with edits, so a delegate that refuses edits refuses the clear button
    // too.
    bool textFieldShouldClear(TextField *) override { events << "shouldClear"; return allow; }
};

class TextFieldTest : public UiTest {
protected:
    // The base SetUp runs first because the field is made a child of the window it creates.
    void SetUp() override
    {
        UiTest::SetUp();
        field = new TextField(QRectF(20, 80, 280, 44), window.get());
        field->setDelegate(&rec);
    }
    Recorder rec;
    TextField *field = nullptr;
};

} // namespace

TEST_F(TextFieldTest, AcceptingDelegateSeesRangeAndReplacementOfEachEdit)
{
    field->setText(QStringLiteral("1381234"));   // set in code: no delegate call
    EXPECT_TRUE(rec.edits.isEmpty());
    field->becomeFirstResponder();
    // Caret 3 lies between "138" and "1234".
    field->setCaretPosition(3);

    EXPECT_TRUE(TestSurface::typeCharacter(field, QStringLiteral("9")));
    // A key with no selection is an empty range at the caret, {3,0}.
    EXPECT_EQ(rec.edits.last(), (Edit{Range{3, 0}, QStringLiteral("9")}));
    EXPECT_EQ(field->text(), QStringLiteral("13891234"));
    // The caret ends after what was inserted: 3 + 1 = 4.
    EXPECT_EQ(field->caretPosition(), 4);

    EXPECT_TRUE(TestSurface::paste(field, QStringLiteral("张三")));
    // A paste is one edit for the whole text, not one per character; the caret moves by its
    // length, 4 + 2 = 6.
    EXPECT_EQ(rec.edits.last(), (Edit{Range{4, 0}, QStringLiteral("张三")}));
    EXPECT_EQ(field->text(), QStringLiteral("1389张三1234"));
    EXPECT_EQ(field->caretPosition(), 6);

    EXPECT_TRUE(TestSurface::deleteBackward(field));
    // Deleting backward asks about the one unit before the caret, {5,1}, with an empty
    // replacement; the caret falls back to 5.
    EXPECT_EQ(rec.edits.last(), (Edit{Range{5, 1}, QString()}));
    EXPECT_EQ(field->text(), QStringLiteral("1389张1234"));
    EXPECT_EQ(field->caretPosition(), 5);

    // Typing over a selection replaces it.
    field->setSelectedRange(Range{0, 4});
    EXPECT_TRUE(TestSurface::typeCharacter(field, QStringLiteral("x")));
    // With a selection, the range offered is the selection itself, {0,4}.
    EXPECT_EQ(rec.edits.last(), (Edit{Range{0, 4}, QStringLiteral("x")}));
    EXPECT_EQ(field->text(), QStringLiteral("x张1234"));

    // Nothing before the caret: nothing to delete, nothing asked.
    const auto asked = rec.edits.size();
    field->setCaretPosition(0);
    // Called on the field directly: at caret 0 it returns false and does not call the delegate.
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_EQ(rec.edits.size(), asked);
}

TEST_F(TextFieldTest, RefusingDelegateLeavesTextAndCaret)
{
    field->setText(QStringLiteral("abcdef"));
    field->becomeFirstResponder();
    field->setCaretPosition(2);
    // From here every edit is refused.
    rec.allow = false;
    int changed = 0;
    // Counts EditingChanged actions; with every edit refused the text never changes, so this must
    // stay 0.
    field->addTarget(nullptr, [&] { ++changed; }, ControlEvent::EditingChanged);
    struct Step {
        const char *name;
        std::function<bool()> act;
        Edit expected;
    };
    // Since each refused step leaves the caret at 2, each is asked from there: inserts at {2,0},
    // and the backward delete at {1,1}.
    const QList<Step> steps = {
        {"typed", [&] { return TestSurface::typeCharacter(field, QStringLiteral("Z")); }, {Range{2, 0}, QStringLiteral("Z")}},
        {"pasted", [&] { return TestSurface::paste(field, QStringLiteral("12 34")); }, {Range{2, 0}, QStringLiteral("12 34")}},
        {"deleted", [&] { return TestSurface::deleteBackward(field); }, {Range{1, 1}, QString()}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Each action reports false when its edit was refused.
        EXPECT_FALSE(s.act());
        EXPECT_EQ(rec.edits.last(), s.expected);
        EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
        EXPECT_EQ(field->caretPosition(), 2);
    }
    EXPECT_EQ(changed, 0);
    // The clear button asks its own question.
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    // clearFromButton asks textFieldShouldClear, which answers allow, here false, so nothing is
    // cleared.
    EXPECT_FALSE(field->clearFromButton());
    EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
}

TEST_F(TextFieldTest, FormattingDelegateSetsTextAndCaretItself)
{
    // Groups a mobile number 3-4-4 as it is typed and keeps the caret after the typed digit.
    struct Grouping : TextFieldDelegate {
        // Applies the edit to a copy of the text, drops the spaces, then puts a space before the
        // digits at indices 3 and 7, so 11 digits become "138 1234 5678"; the whole result goes in
        // through setText.
        bool shouldChangeCharactersInRange(TextField *f, Range r, const QString &s) override
        {
            QString t = f->text();
            t.replace(r.location, r.length, s);
            QString digits = t;
            digits.remove(QLatin1Char(' '));
            QString grouped;
            for (int i = 0; i < digits.size(); ++i) {
                if (i == 3 || i == 7)
                    grouped += QLatin1Char(' ');
                grouped += digits.at(i);
            }
            f->setText(grouped);
            // By default the caret lands after the replacement. A digit typed at 3 or 8 also gets
            // a new space before it, so the caret skips it: typing at 3 in "138" gives "138 1"
            // with caret 5. Deleting at 4 or 9, the first digit after a space, puts the caret
            // before that space.
            int caret = r.location + int(s.size());
            if (!s.isEmpty() && (r.location == 3 || r.location == 8))
                caret = r.location + 2;
            else if (s.isEmpty() && (r.location == 4 || r.location == 9))
                caret = r.location - 1;
            f->setCaretPosition(caret);
            // False because the edit was already applied by setText; true would make the field
            // apply it a second time.
            return false;
        }
    } grouping;
    field->setDelegate(&grouping);
    // Each character is its own key, and each goes through the delegate.
    TestSurface::typeText(field, QStringLiteral("13812345678"));
    EXPECT_EQ(field->text(), QStringLiteral("138 1234 5678"));
    // 13 is the end of the 13-character grouped text.
    EXPECT_EQ(field->caretPosition(), 13);
    field->setCaretPosition(5);   // after the first space and one digit
    // Caret 5 makes this the range {4,1}: the "1" goes, the ten digits left regroup as "138 2345
    // 678", and the caret goes to 3.
    TestSurface::deleteBackward(field);
    EXPECT_EQ(field->text(), QStringLiteral("138 2345 678"));
}

TEST_F(TextFieldTest, KeyboardTypeDecidesWhatCanBeTyped)
{
    struct Case {
        KeyboardType type;
        QString typed;
        QString expected;
    };
    // Keys the keyboard type lacks are dropped: the number pad drops "a" and ".", the decimal pad
    // keeps ".", and the phone pad keeps "+" and "#" but drops the space.
    const QList<Case> cases = {
        {KeyboardType::NumberPad, QStringLiteral("12a3.4"), QStringLiteral("1234")},
        {KeyboardType::DecimalPad, QStringLiteral("1a2.5"), QStringLiteral("12.5")},
        {KeyboardType::PhonePad, QStringLiteral("+86 138#"), QStringLiteral("+86138#")},
        {KeyboardType::Default, QStringLiteral("张a1"), QStringLiteral("张a1")},
    };
    for (const Case &c : cases) {
        // Emptied before each case so texts from earlier cases do not add up.
        field->setText(QString());
        field->setKeyboardType(c.type);
        TestSurface::typeText(field, c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.typed.toStdString();
    }
    // Pasting is not limited by the keyboard (as on the phone); the delegate decides.
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setText(QString());
    // rec.allow is still true here, so the paste of letters goes in.
    EXPECT_TRUE(TestSurface::paste(field, QStringLiteral("ab")));
}

// A character outside the basic plane (an emoji) comes on one key as two UTF-16 units: the field
// and the text view take it whole, and offer it whole to their delegates, which may refuse it.
TEST_F(TextFieldTest, ACharacterOutsideTheBasicPlaneIsOneKeyAndOneEdit)
{
    // QString holds this one character as two UTF-16 units, so its size() is 2.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    TestSurface::typeText(field, QStringLiteral("a") + smile + QStringLiteral("b"));
    EXPECT_EQ(field->text(), QStringLiteral("a") + smile + QStringLiteral("b"));
    // Ranges count UTF-16 units: the character takes 1 and 2, so "b" goes in at 3.
    EXPECT_EQ(rec.edits, (QList<Edit>{{Range{0, 0}, QStringLiteral("a")}, {Range{1, 0}, smile}, {Range{3, 0}, QStringLiteral("b")}}));
    EXPECT_TRUE(TestSurface::deleteBackward(field));
    // The first delete removes "b"; this second one removes the whole character as {1,2}, never
    // half of it.
    EXPECT_TRUE(TestSurface::deleteBackward(field));
    EXPECT_EQ(rec.edits.last(), (Edit{Range{1, 2}, QString()}));
    EXPECT_EQ(field->text(), QStringLiteral("a"));

    struct NoEmoji : TextViewDelegate {
        QStringList offered;
        bool shouldChangeTextInRange(TextView *, Range, const QString &s) override
        {
            offered << s;
            // Only one-unit strings are accepted, so "a" and "b" go in and the two-unit character
            // is refused.
            return s.size() == 1;
        }
    } noEmoji;
    auto *tv = new TextView(QRectF(20, 140, 280, 100), window.get());
    tv->setDelegate(&noEmoji);
    TestSurface::typeText(tv, QStringLiteral("a") + smile + QStringLiteral("b"));
    EXPECT_EQ(noEmoji.offered, (QStringList{QStringLiteral("a"), smile, QStringLiteral("b")}));
    EXPECT_EQ(tv->text(), QStringLiteral("ab"));
}

TEST_F(TextFieldTest, FirstResponderBeginsAndEndsWithItsCalls)
{
    // A second field with no delegate, so every entry in rec.events comes from field.
    auto *other = new TextField(QRectF(20, 140, 280, 44), window.get());
    QStringList actions;
    field->addTarget(nullptr, [&] { actions << "begin"; }, ControlEvent::EditingDidBegin);
    field->addTarget(nullptr, [&] { actions << "end"; }, ControlEvent::EditingDidEnd);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->findFirstResponder(), field);
    // other becoming first responder ends field's editing, which brings field's didEnd and its
    // EditingDidEnd action.
    EXPECT_TRUE(other->becomeFirstResponder());   // takes over: the first one ends
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(rec.events, (QStringList{"shouldBegin", "didBegin", "didEnd"}));
    EXPECT_EQ(actions, (QStringList{"begin", "end"}));
    // Ends other's editing, so the window is left with no first responder.
    window->endEditing(true);
    EXPECT_EQ(window->findFirstResponder(), nullptr);

    // A delegate may refuse to begin.
    struct Refuse : TextFieldDelegate {
        bool textFieldShouldBeginEditing(TextField *) override { return false; }
    } refuse;
    other->setDelegate(&refuse);
    EXPECT_FALSE(other->becomeFirstResponder());
    // Static because the statement given to EXPECT_NONFATAL_FAILURE cannot use local non-static
    // variables.
    static TextField *refusing;
    refusing = other;
    // Typing into a field that refused to begin is reported as a nonfatal test failure whose
    // message contains "it is not editing"; the field's text stays empty.
    EXPECT_NONFATAL_FAILURE(TestSurface::typeCharacter(refusing, QStringLiteral("1")), "it is not editing");
    EXPECT_TRUE(other->text().isEmpty());
}

TEST_F(TextFieldTest, ReturnAndClearGoThroughTheDelegate)
{
    int exits = 0;
    field->addTarget(nullptr, [&] { ++exits; }, ControlEvent::EditingDidEndOnExit);
    field->setText(QStringLiteral("abc"));
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->becomeFirstResponder();
    // shouldReturn answers true, which fires EditingDidEndOnExit once.
    ASSERT_TRUE(TestSurface::pressReturn(field));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(field->clearFromButton());
    EXPECT_TRUE(field->text().isEmpty());
    // mid(2) skips shouldBegin and didBegin from becomeFirstResponder.
    EXPECT_EQ(rec.events.mid(2), (QStringList{"shouldReturn", "shouldClear"}));
}

TEST_F(TextFieldTest, SecureEntryHidesTheText)
{
    field->setSecureTextEntry(true);
    TestSurface::typeText(field, QStringLiteral("pw12"));
    EXPECT_EQ(field->text(), QStringLiteral("pw12"));
    // text() keeps the real characters while the editor shows something else.
    EXPECT_NE(field->editor()->displayText(), QStringLiteral("pw12"));
}

TEST_F(UiTest, TextViewAsksItsDelegateIncludingReturn)
{
    // This local Recorder hides the one at file scope; it records edits offered to a text view.
    struct Recorder : TextViewDelegate {
        QList<QPair<Range, QString>> edits;
        int changes = 0;
        bool shouldChangeTextInRange(TextView *, Range r, const QString &s) override
        {
            edits.append({r, s});
            return s != QStringLiteral("\n");   // return ends editing instead of a new line
        }
        void textViewDidChange(TextView *) override { ++changes; }
    } rec;
    auto *tv = new TextView(QRectF(10, 10, 300, 100), window.get());
    tv->setDelegate(&rec);
    // Three edits: the two characters at {0,0} and {1,0}, then the refused "\n"; textViewDidChange
    // comes only for the two that went in.
    TestSurface::typeText(tv, QStringLiteral("备注\n"));
    EXPECT_EQ(tv->text(), QStringLiteral("备注"));
    EXPECT_EQ(rec.edits.size(), 3);
    EXPECT_EQ(rec.edits.at(1).first, (Range{1, 0}));
    EXPECT_EQ(rec.changes, 2);
    EXPECT_TRUE(tv->deleteBackward());
    EXPECT_EQ(tv->text(), QStringLiteral("备"));
}

// The return key of a visible field moves the keyboard on to another field or text view; one the
// user cannot see (hidden, in a hidden block, clipped away by the views it is in, outside the
// window) refuses without asking its delegate, and the keys stay with the field the user sees.
// Inside a scroll view, all the view can scroll to counts as in sight.
TEST_F(TextFieldTest, AFieldOutOfSightDoesNotTakeTheKeyboard)
{
    // The window height lets a block be put just below the window.
    const qreal h = window->height();
    enum Kind { Field, Text };
    enum Hide { None, Itself, Block, BlockAbove };
    enum Holder { Plain, Scroll, ScrollOff };
    // For example, a block 50 high clips a field at y 60 away completely, while one at y 30 keeps
    // 20 of its 44 points; a field at x -290 and 280 wide ends at -10, left of its block. In a
    // scroll view, a field at 500 lies within content 600 high, but one at 400 lies past content
    // 300 high.
    struct Case {
        const char *name;
        Kind kind;
        Holder holder;
        QRectF block;       // in the window
        qreal contentHeight;   // of a scroll view
        QRectF frame;       // in the block
        Hide hide;
        bool takes;
    } cases[] = {
        {"shown in its block", Field, Plain, {0, 200, 320, 100}, 0, {10, 10, 280, 44}, None, true},
        {"hidden itself", Field, Plain, {0, 200, 320, 100}, 0, {10, 10, 280, 44}, Itself, false},
        {"its block hidden", Field, Plain, {0, 200, 320, 100}, 0, {10, 10, 280, 44}, Block, false},
        {"the block around its block hidden", Field, Plain, {0, 200, 320, 100}, 0, {10, 10, 280, 44}, BlockAbove, false},
        {"below its block's end", Field, Plain, {0, 200, 320, 50}, 0, {10, 60, 280, 44}, None, false},
        {"partly inside its block", Field, Plain, {0, 200, 320, 50}, 0, {10, 30, 280, 44}, None, true},
        {"left of its block", Field, Plain, {0, 200, 320, 50}, 0, {-290, 0, 280, 44}, None, false},
        {"its block below the window", Field, Plain, {0, h + 10, 320, 100}, 0, {10, 10, 280, 44}, None, false},
        {"its block beside the window", Field, Plain, {330, 200, 320, 100}, 0, {10, 10, 280, 44}, None, false},
        {"scrolled out of sight, within the content", Field, Scroll, {0, 200, 320, 100}, 600, {10, 500, 280, 44}, None, true},
        // A screen still scrolls its form to the field in code.
        {"scrolled out of sight, scrolling off", Field, ScrollOff, {0, 200, 320, 100}, 600, {10, 500, 280, 44}, None, true},
        {"past the scroll view's content", Field, Scroll, {0, 200, 320, 100}, 300, {10, 400, 280, 44}, None, false},
        {"its scroll view below the window", Field, Scroll, {0, h + 10, 320, 100}, 600, {10, 10, 280, 44}, None, false},
        {"a text view shown", Text, Plain, {0, 200, 320, 100}, 0, {10, 10, 280, 80}, None, true},
        {"a text view in a hidden block", Text, Plain, {0, 200, 320, 100}, 0, {10, 10, 280, 80}, Block, false},
        {"a text view clipped away", Text, Plain, {0, 200, 320, 100}, 0, {10, 120, 280, 80}, None, false},
    };

    struct MoveOn : TextFieldDelegate {
        View *next = nullptr;
        bool moved = false;
        // Moves the keyboard on to the case's view, records whether it took it, and always answers
        // true.
        bool textFieldShouldReturn(TextField *) override
        {
            moved = next->becomeFirstResponder();
            return true;
        }
    } moveOn;
    // Counts begin questions from either kind of view; a view out of sight must refuse without
    // asking, so this stays 0 then.
    struct Asked : TextFieldDelegate, TextViewDelegate {
        int asked = 0;
        bool textFieldShouldBeginEditing(TextField *) override { ++asked; return true; }
        bool textViewShouldBeginEditing(TextView *) override { ++asked; return true; }
    };
    field->setDelegate(&moveOn);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's views stand in an outer block over the whole window, deleted after the case.
        auto *outer = new View(QRectF(0, 0, 320, h), window.get());
        View *block = nullptr;
        if (c.holder == Plain) {
            block = new View(c.block, outer);
        } else {
            auto *sv = new ScrollView(c.block, outer);
            sv->setContentSize(QSizeF(c.block.width(), c.contentHeight));
            // ScrollOff keeps the content size but turns scrolling off.
            sv->setScrollEnabled(c.holder == Scroll);
            block = sv;
        }
        Asked asked;
        View *next = nullptr;
        if (c.kind == Field) {
            auto *f = new TextField(c.frame, block);
            f->setDelegate(&asked);
            next = f;
        } else {
            auto *tv = new TextView(c.frame, block);
            tv->setDelegate(&asked);
            next = tv;
        }
        if (c.hide == Itself)
            next->setHidden(true);
        else if (c.hide == Block)
            block->setHidden(true);
        else if (c.hide == BlockAbove)
            outer->setHidden(true);
        field->raise();   // the outer block must not cover the field the user types into
        moveOn.next = next;
        moveOn.moved = false;
        // Emptied so each case types "ab" fresh and "c" makes "abc".
        field->setText(QString());
        TestSurface::typeText(field, QStringLiteral("ab"));
        ASSERT_TRUE(TestSurface::pressReturn(field));
        EXPECT_EQ(moveOn.moved, c.takes);
        EXPECT_EQ(next->isFirstResponder(), c.takes);
        EXPECT_EQ(asked.asked, c.takes ? 1 : 0);
        // When the view refuses, field is still the first responder.
        EXPECT_EQ(window->findFirstResponder(), c.takes ? next : static_cast<View *>(field));
        if (!c.takes) {
            // The keys still go to the field the user sees.
            EXPECT_TRUE(TestSurface::typeKeys(field, QStringLiteral("c")));
            EXPECT_EQ(field->text(), QStringLiteral("abc"));
        }
        // Editing ends before outer is deleted, so no view being deleted is still the first
        // responder; deleting outer also deletes its children, the block and the case's view.
        window->endEditing(true);
        delete outer;
    }
}

// A phone's keyboard has no Tab key: the Tab key of a computer's keyboard, pressed in a field or a
// text view that is editing, leaves the keyboard with it. The keys typed after it still reach what
// the user sees editing; no other field starts editing and none takes them.
TEST_F(TextFieldTest, TabLeavesTheKeysWithTheEditingView)
{
    // Neither of these has a delegate.
    auto *other = new TextField(QRectF(20, 140, 280, 44), window.get());
    auto *notes = new TextView(QRectF(20, 200, 280, 80), window.get());
    struct Case {
        const char *name;
        View *editing;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Tab in a field", field, Qt::NoModifier},
        {"Shift+Tab in a field", field, Qt::ShiftModifier},
        {"Tab in a text view", notes, Qt::NoModifier},
        {"Tab in the field after it", other, Qt::NoModifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (TextField *f : {field, other})
            f->setText(QString());
        notes->setText(QString());
        // The cast picks the TextField or the TextView form of typeText.
        if (auto *f = qobject_cast<TextField *>(c.editing))
            TestSurface::typeText(f, QStringLiteral("a"));
        else
            TestSurface::typeText(static_cast<TextView *>(c.editing), QStringLiteral("a"));
        // Tab, with or without Shift, is handled by the editing view and does not move editing
        // elsewhere.
        ASSERT_TRUE(TestSurface::pressKey(c.editing, Qt::Key_Tab, c.modifiers));
        EXPECT_EQ(window->findFirstResponder(), c.editing);
        EXPECT_TRUE(TestSurface::typeKeys(c.editing, QStringLiteral("b")));
        for (View *v : {static_cast<View *>(field), static_cast<View *>(other), static_cast<View *>(notes)}) {
            const QString text = qobject_cast<TextField *>(v) ? static_cast<TextField *>(v)->text() : static_cast<TextView *>(v)->text();
            // Only the editing view holds "ab": "a" typed before Tab and "b" after; the others
            // stay empty.
            EXPECT_EQ(text, v == c.editing ? QStringLiteral("ab") : QString());
        }
        // Ends editing so the next case starts with no view editing.
        window->endEditing(true);
    }
}
