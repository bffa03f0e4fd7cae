// What a finger and a wheel can and cannot reach: the test surface refuses input no user could
// give, and the wheel goes where a user's wheel would.
#include "UiFixture.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest-spi.h>
#include <memory>

using namespace kit;

namespace {

struct Rows : TableViewDataSource {
    int count = 20;
    int numberOfRowsInSection(TableView *, int) override { return count; }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &p) override
    {
        auto *cell = new TableViewCell(TableViewCellStyle::Default, QString());
        cell->textLabel()->setText(QString::number(p.row));
        return cell;
    }
};

struct Picks : TableViewDelegate {
    QList<int> rows;
    int drags = 0;
    void didSelectRowAtIndexPath(TableView *, const IndexPath &p) override { rows.append(p.row); }
    void scrollViewWillBeginDragging(ScrollView *) override { ++drags; }
};

// A list of plain rows at the window's top, what is picked and dragged in it told to picks.
std::unique_ptr<TableView> listIn(View *window, qreal height, Rows &rows, Picks &picks, bool scrolls)
{
    auto table = std::make_unique<TableView>(QRectF(0, 0, 320, height), TableViewStyle::Plain, window);
    table->setDataSource(&rows);
    table->setDelegate(&picks);
    table->setScrollEnabled(scrolls);
    table->reloadData();
    return table;
}

} // namespace

// A wheel over a list whose own scrolling is off (laid out at its full height in a page) is left
// to the views around it, as the window system then hands it to the page; a list that scrolls
// keeps it. (Only the window system's own events travel up to the parents, so the list is asked
// directly whether it kept the wheel.)
TEST_F(UiTest, AWheelOverAListThatDoesNotScrollIsLeftToThePage)
{
    Rows rows;
    window->show();
    for (const bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls ? "the list scrolls" : "the list's scrolling is off");
        auto page = std::make_unique<ScrollView>(QRectF(0, 0, 320, 400), window.get());
        page->setContentSize(QSizeF(320, 1200));
        auto *table = new TableView(QRectF(0, 100, 320, 300), TableViewStyle::Plain, page.get());
        table->setDataSource(&rows);
        table->setScrollEnabled(scrolls);
        table->reloadData();
        const QPointF at(160, 150);
        QWheelEvent e(at, table->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table, &e);
        TestSurface::settle();
        EXPECT_EQ(e.isAccepted(), scrolls);
        EXPECT_EQ(table->contentOffset().y() > 0, scrolls);
    }
}

// A row a finger cannot bring into sight cannot be tapped: a list whose own scrolling is off and
// that nothing around it scrolls shows only its first rows.
TEST_F(UiTest, ARowOfAListThatCannotScrollIsOutOfReachBelowItsEdge)
{
    Rows rows;
    Picks picks;
    window->show();
    auto table = listIn(window.get(), 200, rows, picks, false);
    EXPECT_TRUE(TestSurface::selectRow(table.get(), IndexPath(0, 1)));
    EXPECT_FALSE(TestSurface::selectRow(table.get(), IndexPath(0, 15))) << "row 15 lies below the list's edge";
    EXPECT_EQ(picks.rows, QList<int>{1});
    EXPECT_DOUBLE_EQ(table->contentOffset().y(), 0) << "the list a finger cannot scroll was scrolled";
}

// Under an alert nothing of the screen takes a finger: not a row, not a pull of the list, not a
// field, not a button.
TEST_F(UiTest, NothingUnderAnAlertTakesAFinger)
{
    Rows rows;
    Picks picks;
    window->show();
    auto table = listIn(window.get(), 300, rows, picks, true);
    auto *field = new TextField(QRectF(10, 320, 300, 30), window.get());
    auto *button = new Button(QRectF(10, 360, 300, 40), window.get());
    button->setTitle(QStringLiteral("OK"));
    int taps = 0;
    button->addTarget(button, [&taps] { ++taps; });

    auto *alert = new AlertView(QStringLiteral("t"), QStringLiteral("m"), nullptr, QStringLiteral("好"), {});
    alert->show();
    TestSurface::settle();
    ASSERT_TRUE(TestSurface::visibleAlert());

    EXPECT_FALSE(TestSurface::selectRow(table.get(), IndexPath(0, 2)));
    EXPECT_FALSE(TestSurface::tap(button));
    static TextField *covered;
    covered = field;
    EXPECT_NONFATAL_FAILURE(TestSurface::typeCharacter(covered, QStringLiteral("x")), "is covered by");
    static TableView *list;
    list = table.get();
    EXPECT_NONFATAL_FAILURE(TestSurface::pullUp(list), "is covered by");
    EXPECT_NONFATAL_FAILURE(TestSurface::pullDown(list), "is covered by");
    TestSurface::settle();
    EXPECT_EQ(picks.drags, 0) << "the list under the alert was pulled";
    EXPECT_TRUE(picks.rows.isEmpty());
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(TestSurface::tapAlertButton(QStringLiteral("好")));
}

// Views a finger cannot land on: no size, hidden, outside the window.
TEST_F(UiTest, AFingerCannotLandOnWhatHasNoPlaceOnScreen)
{
    window->show();
    struct Case {
        const char *name;
        QRectF frame;
        bool hidden;
    } cases[] = {
        {"no size", QRectF(10, 10, 0, 0), false},
        {"no height", QRectF(10, 10, 100, 0), false},
        {"hidden", QRectF(10, 10, 100, 30), true},
        {"outside the window", QRectF(10, 2000, 100, 30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto field = std::make_unique<TextField>(c.frame, window.get());
        field->setHidden(c.hidden);
        auto button = std::make_unique<Button>(c.frame, window.get());
        button->setHidden(c.hidden);
        EXPECT_FALSE(TestSurface::tap(button.get()));
        static TextField *unreachable;
        unreachable = field.get();
        EXPECT_NONFATAL_FAILURE(TestSurface::typeCharacter(unreachable, QStringLiteral("x")), "typing into a field");
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(field->isFirstResponder());
    }
}

// Typing is keys into the window, which hands them to the field the tap put into editing: text
// reaches no field or text view that a tap leaves not editing, nor one that is editing where no
// keyboard reaches it (its window not shown).
TEST_F(UiTest, TypedTextReachesOnlyAnEditorThatIsEditingInAShownWindow)
{
    struct NeverBegins : TextFieldDelegate {
        bool textFieldShouldBeginEditing(TextField *) override { return false; }
    } neverBegins;
    window->show();
    auto *refusing = new TextField(QRectF(10, 10, 300, 30), window.get());
    refusing->setDelegate(&neverBegins);
    auto *readOnly = new TextView(QRectF(10, 60, 300, 80), window.get());
    readOnly->setEditable(false);
    Window hidden;
    auto *unshown = new TextField(QRectF(10, 10, 300, 30), &hidden);
    ASSERT_TRUE(unshown->becomeFirstResponder());

    static std::function<void()> type;
    struct Case {
        const char *name;
        std::function<void()> type;
        std::function<QString()> text;
        const char *why;
    } cases[] = {
        {"a field whose delegate refuses to begin editing", [=] { TestSurface::typeText(refusing, QStringLiteral("abc")); },
         [=] { return refusing->text(); }, "it is not editing"},
        {"a text view that cannot be edited", [=] { TestSurface::typeText(readOnly, QStringLiteral("abc")); },
         [=] { return readOnly->text(); }, "it is not editing"},
        {"a field editing in a window that is not shown", [=] { TestSurface::typeText(unshown, QStringLiteral("abc")); },
         [=] { return unshown->text(); }, "it is in no shown window"},
        {"a character into that field", [=] { TestSurface::typeCharacter(unshown, QStringLiteral("a")); },
         [=] { return unshown->text(); }, "it is in no shown window"},
        {"a paste into that field", [=] { TestSurface::paste(unshown, QStringLiteral("abc")); },
         [=] { return unshown->text(); }, "it is in no shown window"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type = c.type;
        EXPECT_NONFATAL_FAILURE(type(), c.why);
        EXPECT_EQ(c.text(), QString());
    }
    type = nullptr;
    // Nothing is deleted from that field either.
    unshown->setText(QStringLiteral("abc"));
    static TextField *kept;
    kept = unshown;
    EXPECT_NONFATAL_FAILURE(TestSurface::deleteBackward(kept), "it is in no shown window");
    EXPECT_EQ(unshown->text(), QStringLiteral("abc"));
}

// A field or text view made first responder before its page is in the window (a screen's first
// field, made so while the screen is built) takes the keys once it shows.
TEST_F(UiTest, AnEditorMadeFirstResponderBeforeItShowsTakesTheKeysWhenItDoes)
{
    window->show();
    const auto takesKeys = [this](auto *editor, View *page) {
        ASSERT_TRUE(editor->becomeFirstResponder());
        window->addSubview(page);
        EXPECT_TRUE(TestSurface::typeKeys(editor, QStringLiteral("ab")));
        EXPECT_EQ(editor->text(), QStringLiteral("ab"));
        page->removeFromSuperview();
    };
    {
        SCOPED_TRACE("a field");
        auto page = std::make_unique<View>(QRectF(0, 0, 320, 400));
        takesKeys(new TextField(QRectF(10, 10, 300, 30), page.get()), page.get());
    }
    {
        SCOPED_TRACE("a text view");
        auto page = std::make_unique<View>(QRectF(0, 0, 320, 400));
        takesKeys(new TextView(QRectF(10, 10, 300, 80), page.get()), page.get());
    }
}

// Keys go into the window, which hands them to the field that is editing: a key aimed at another
// field is refused and reaches neither, and Ctrl+A then typing replaces the editing field's text.
TEST_F(UiTest, KeysReachOnlyTheFieldThatIsEditing)
{
    struct Returns : TextFieldDelegate {
        QList<TextField *> returned;
        bool textFieldShouldReturn(TextField *f) override
        {
            returned.append(f);
            return true;
        }
    } returns;
    window->show();
    auto *editing = new TextField(QRectF(10, 10, 300, 30), window.get());
    auto *other = new TextField(QRectF(10, 60, 300, 30), window.get());
    editing->setDelegate(&returns);
    other->setDelegate(&returns);
    ASSERT_TRUE(TestSurface::tap(editing));
    ASSERT_TRUE(TestSurface::typeKeys(editing, QStringLiteral("ab")));

    EXPECT_FALSE(TestSurface::pressReturn(other));
    EXPECT_FALSE(TestSurface::typeKeys(other, QStringLiteral("x")));
    EXPECT_FALSE(TestSurface::pressKey(other, Qt::Key_Backspace));
    EXPECT_TRUE(returns.returned.isEmpty()) << "a return key reached a field";
    EXPECT_TRUE(other->text().isEmpty());
    EXPECT_EQ(editing->text(), QStringLiteral("ab"));

    ASSERT_TRUE(TestSurface::pressKey(editing, Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(TestSurface::typeKeys(editing, QStringLiteral("中c")));
    EXPECT_EQ(editing->text(), QStringLiteral("中c"));
    ASSERT_TRUE(TestSurface::pressReturn(editing));
    EXPECT_EQ(returns.returned, QList<TextField *>{editing});
}

// A row is deleted by a finger's swipe across it and a tap on the button it brings up: a row a
// finger cannot land on is not offered for deletion, even where its button's place is free.
TEST_F(UiTest, OnlyARowAFingerReachesIsSwipedAway)
{
    struct Deletable : Rows {
        QList<int> committed;
        bool canEditRowAtIndexPath(TableView *, const IndexPath &) override { return true; }
        void commitEditingStyle(TableView *t, TableViewCellEditingStyle, const IndexPath &p) override
        {
            committed.append(p.row);
            --count;
            t->deleteRowsAtIndexPaths({p});
        }
    } rows;
    Picks picks;
    window->show();
    auto table = listIn(window.get(), 200, rows, picks, false);
    const QRectF row0 = table->rectForRowAtIndexPath(IndexPath(0, 0));
    // A panel over the row's left and middle, its right end (where "删除" comes) left free.
    auto *panel = new View(QRectF(0, row0.top(), 220, row0.height()), window.get());
    panel->setBackgroundColor(Qt::white);

    EXPECT_FALSE(TestSurface::deleteRow(table.get(), IndexPath(0, 0))) << "a covered row";
    EXPECT_FALSE(TestSurface::deleteRow(table.get(), IndexPath(0, 15))) << "a row below the edge of a list that does not scroll";
    EXPECT_EQ(table->deleteConfirmationButton(), nullptr);
    EXPECT_TRUE(rows.committed.isEmpty());

    EXPECT_TRUE(TestSurface::deleteRow(table.get(), IndexPath(0, 2)));
    EXPECT_EQ(rows.committed, QList<int>{2});
    EXPECT_TRUE(picks.rows.isEmpty()) << "the swipe selected its row";
}

// A pull is a finger's drag: a list whose scrolling is off does not follow it, so it is neither
// dragged nor pulled; a list that scrolls is.
TEST_F(UiTest, APullMovesOnlyAListThatFollowsAFinger)
{
    Rows rows;
    rows.count = 3;
    window->show();
    for (const bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls ? "the list scrolls" : "the list's scrolling is off");
        Picks picks;
        auto table = listIn(window.get(), 300, rows, picks, scrolls);
        table->setAlwaysBounceVertical(true);
        TestSurface::pullDown(table.get());
        TestSurface::settle();
        EXPECT_EQ(picks.drags, scrolls ? 1 : 0);
        TestSurface::pullUp(table.get());
        TestSurface::settle();
        EXPECT_EQ(picks.drags, scrolls ? 2 : 0);
        EXPECT_DOUBLE_EQ(table->contentOffset().y(), 0);
    }
}
