// Text entry by keys through the window: every user edit is offered to the delegate first.
#include "UiFixture.h"

#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <gtest/gtest-spi.h>

using namespace kit;

namespace {

struct Edit {
    Range range;
    QString replacement;
    bool operator==(const Edit &o) const { return range == o.range && replacement == o.replacement; }
};

void PrintTo(const Edit &e, std::ostream *os)
{
    *os << "{" << e.range.location << "," << e.range.length << " '" << e.replacement.toStdString() << "'}";
}

struct Recorder : TextFieldDelegate {
    bool allow = true;
    QList<Edit> edits;
    QStringList events;
    bool shouldChangeCharactersInRange(TextField *, Range r, const QString &s) override
    {
        edits.append({r, s});
        return allow;
    }
    bool textFieldShouldBeginEditing(TextField *) override { events << "shouldBegin"; return true; }
    void textFieldDidBeginEditing(TextField *) override { events << "didBegin"; }
    void textFieldDidEndEditing(TextField *) override { events << "didEnd"; }
    bool textFieldShouldReturn(TextField *) override { events << "shouldReturn"; return true; }
    bool textFieldShouldClear(TextField *) override { events << "shouldClear"; return allow; }
};

class TextFieldTest : public UiTest {
protected:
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
    field->setCaretPosition(3);

    EXPECT_TRUE(TestSurface::typeCharacter(field, QStringLiteral("9")));
    EXPECT_EQ(rec.edits.last(), (Edit{Range{3, 0}, QStringLiteral("9")}));
    EXPECT_EQ(field->text(), QStringLiteral("13891234"));
    EXPECT_EQ(field->caretPosition(), 4);

    EXPECT_TRUE(TestSurface::paste(field, QStringLiteral("张三")));
    EXPECT_EQ(rec.edits.last(), (Edit{Range{4, 0}, QStringLiteral("张三")}));
    EXPECT_EQ(field->text(), QStringLiteral("1389张三1234"));
    EXPECT_EQ(field->caretPosition(), 6);

    EXPECT_TRUE(TestSurface::deleteBackward(field));
    EXPECT_EQ(rec.edits.last(), (Edit{Range{5, 1}, QString()}));
    EXPECT_EQ(field->text(), QStringLiteral("1389张1234"));
    EXPECT_EQ(field->caretPosition(), 5);

    // Typing over a selection replaces it.
    field->setSelectedRange(Range{0, 4});
    EXPECT_TRUE(TestSurface::typeCharacter(field, QStringLiteral("x")));
    EXPECT_EQ(rec.edits.last(), (Edit{Range{0, 4}, QStringLiteral("x")}));
    EXPECT_EQ(field->text(), QStringLiteral("x张1234"));

    // Nothing before the caret: nothing to delete, nothing asked.
    const auto asked = rec.edits.size();
    field->setCaretPosition(0);
    EXPECT_FALSE(field->deleteBackward());
    EXPECT_EQ(rec.edits.size(), asked);
}

TEST_F(TextFieldTest, RefusingDelegateLeavesTextAndCaret)
{
    field->setText(QStringLiteral("abcdef"));
    field->becomeFirstResponder();
    field->setCaretPosition(2);
    rec.allow = false;
    int changed = 0;
    field->addTarget(nullptr, [&] { ++changed; }, ControlEvent::EditingChanged);
    struct Step {
        const char *name;
        std::function<bool()> act;
        Edit expected;
    };
    const QList<Step> steps = {
        {"typed", [&] { return TestSurface::typeCharacter(field, QStringLiteral("Z")); }, {Range{2, 0}, QStringLiteral("Z")}},
        {"pasted", [&] { return TestSurface::paste(field, QStringLiteral("12 34")); }, {Range{2, 0}, QStringLiteral("12 34")}},
        {"deleted", [&] { return TestSurface::deleteBackward(field); }, {Range{1, 1}, QString()}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.act());
        EXPECT_EQ(rec.edits.last(), s.expected);
        EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
        EXPECT_EQ(field->caretPosition(), 2);
    }
    EXPECT_EQ(changed, 0);
    // The clear button asks its own question.
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    EXPECT_FALSE(field->clearFromButton());
    EXPECT_EQ(field->text(), QStringLiteral("abcdef"));
}

TEST_F(TextFieldTest, FormattingDelegateSetsTextAndCaretItself)
{
    // Groups a mobile number 3-4-4 as it is typed and keeps the caret after the typed digit.
    struct Grouping : TextFieldDelegate {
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
            int caret = r.location + int(s.size());
            if (!s.isEmpty() && (r.location == 3 || r.location == 8))
                caret = r.location + 2;
            else if (s.isEmpty() && (r.location == 4 || r.location == 9))
                caret = r.location - 1;
            f->setCaretPosition(caret);
            return false;
        }
    } grouping;
    field->setDelegate(&grouping);
    TestSurface::typeText(field, QStringLiteral("13812345678"));
    EXPECT_EQ(field->text(), QStringLiteral("138 1234 5678"));
    EXPECT_EQ(field->caretPosition(), 13);
    field->setCaretPosition(5);   // after the first space and one digit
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
    const QList<Case> cases = {
        {KeyboardType::NumberPad, QStringLiteral("12a3.4"), QStringLiteral("1234")},
        {KeyboardType::DecimalPad, QStringLiteral("1a2.5"), QStringLiteral("12.5")},
        {KeyboardType::PhonePad, QStringLiteral("+86 138#"), QStringLiteral("+86138#")},
        {KeyboardType::Default, QStringLiteral("张a1"), QStringLiteral("张a1")},
    };
    for (const Case &c : cases) {
        field->setText(QString());
        field->setKeyboardType(c.type);
        TestSurface::typeText(field, c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.typed.toStdString();
    }
    // Pasting is not limited by the keyboard (as on the phone); the delegate decides.
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setText(QString());
    EXPECT_TRUE(TestSurface::paste(field, QStringLiteral("ab")));
}

// A character outside the basic plane (an emoji) comes on one key as two UTF-16 units: the field
// and the text view take it whole, and offer it whole to their delegates, which may refuse it.
TEST_F(TextFieldTest, ACharacterOutsideTheBasicPlaneIsOneKeyAndOneEdit)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    TestSurface::typeText(field, QStringLiteral("a") + smile + QStringLiteral("b"));
    EXPECT_EQ(field->text(), QStringLiteral("a") + smile + QStringLiteral("b"));
    EXPECT_EQ(rec.edits, (QList<Edit>{{Range{0, 0}, QStringLiteral("a")}, {Range{1, 0}, smile}, {Range{3, 0}, QStringLiteral("b")}}));
    EXPECT_TRUE(TestSurface::deleteBackward(field));
    EXPECT_TRUE(TestSurface::deleteBackward(field));
    EXPECT_EQ(rec.edits.last(), (Edit{Range{1, 2}, QString()}));
    EXPECT_EQ(field->text(), QStringLiteral("a"));

    struct NoEmoji : TextViewDelegate {
        QStringList offered;
        bool shouldChangeTextInRange(TextView *, Range, const QString &s) override
        {
            offered << s;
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
    auto *other = new TextField(QRectF(20, 140, 280, 44), window.get());
    QStringList actions;
    field->addTarget(nullptr, [&] { actions << "begin"; }, ControlEvent::EditingDidBegin);
    field->addTarget(nullptr, [&] { actions << "end"; }, ControlEvent::EditingDidEnd);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->findFirstResponder(), field);
    EXPECT_TRUE(other->becomeFirstResponder());   // takes over: the first one ends
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(rec.events, (QStringList{"shouldBegin", "didBegin", "didEnd"}));
    EXPECT_EQ(actions, (QStringList{"begin", "end"}));
    window->endEditing(true);
    EXPECT_EQ(window->findFirstResponder(), nullptr);

    // A delegate may refuse to begin.
    struct Refuse : TextFieldDelegate {
        bool textFieldShouldBeginEditing(TextField *) override { return false; }
    } refuse;
    other->setDelegate(&refuse);
    EXPECT_FALSE(other->becomeFirstResponder());
    static TextField *refusing;
    refusing = other;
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
    ASSERT_TRUE(TestSurface::pressReturn(field));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(field->clearFromButton());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(rec.events.mid(2), (QStringList{"shouldReturn", "shouldClear"}));
}

TEST_F(TextFieldTest, SecureEntryHidesTheText)
{
    field->setSecureTextEntry(true);
    TestSurface::typeText(field, QStringLiteral("pw12"));
    EXPECT_EQ(field->text(), QStringLiteral("pw12"));
    EXPECT_NE(field->editor()->displayText(), QStringLiteral("pw12"));
}

TEST_F(UiTest, TextViewAsksItsDelegateIncludingReturn)
{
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
    TestSurface::typeText(tv, QStringLiteral("备注\n"));
    EXPECT_EQ(tv->text(), QStringLiteral("备注"));
    EXPECT_EQ(rec.edits.size(), 3);
    EXPECT_EQ(rec.edits.at(1).first, (Range{1, 0}));
    EXPECT_EQ(rec.changes, 2);
    EXPECT_TRUE(tv->deleteBackward());
    EXPECT_EQ(tv->text(), QStringLiteral("备"));
}
