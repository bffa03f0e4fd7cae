// Tables: sections, headers, index titles, reuse, selection, deletion and the pull views.
#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QFontMetricsF>
#include <QMouseEvent>

using namespace kit;

namespace {

// Provinces by first letter: a grouped list like the region pickers.
struct Regions : TableViewDataSource, TableViewDelegate {
    // The section titles serve as both header titles and index titles. The section count comes
    // from letters.size(), so names must have at least as many entries as letters.
    QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("G")};
    // Rows per section are 2, 1 and 4, which makes 7 rows in total.
    QList<QStringList> names{{QStringLiteral("安徽"), QStringLiteral("澳门")},
                             {QStringLiteral("北京")},
                             {QStringLiteral("广东"), QStringLiteral("广西"), QStringLiteral("贵州"), QStringLiteral("甘肃")}};
    // Counts only newly constructed cells, not dequeued ones, so the tests can measure reuse.
    int cellsMade = 0;
    // Records the index paths of delegate and data-source callbacks in the order they arrive, so
    // tests can compare exact sequences.
    QList<IndexPath> selected, deselected, committed, displayed;

    int numberOfSectionsInTableView(TableView *) override { return int(letters.size()); }
    int numberOfRowsInSection(TableView *, int s) override { return int(names.at(s).size()); }
    TableViewCell *cellForRowAtIndexPath(TableView *t, const IndexPath &p) override
    {
        // A cell that comes back from the reuse queue keeps its accessory, so the accessory and
        // the counter are set only on creation.
        auto *cell = t->dequeueReusableCell(QStringLiteral("cell"));
        if (!cell) {
            cell = new TableViewCell(TableViewCellStyle::Default, QStringLiteral("cell"));
            cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
            ++cellsMade;
        }
        cell->textLabel()->setText(names.at(p.section).at(p.row));
        return cell;
    }
    QString titleForHeaderInSection(TableView *, int s) override { return letters.at(s); }
    QStringList sectionIndexTitlesForTableView(TableView *) override { return letters; }
    bool canEditRowAtIndexPath(TableView *, const IndexPath &) override { return true; }
    // Ignores every style except Delete. The model row is removed before deleteRowsAtIndexPaths,
    // so the table's recount sees one row fewer.
    void commitEditingStyle(TableView *t, TableViewCellEditingStyle style, const IndexPath &p) override
    {
        if (style != TableViewCellEditingStyle::Delete)
            return;
        committed.append(p);
        names[p.section].removeAt(p.row);
        t->deleteRowsAtIndexPaths({p});
    }
    // Section 2 rows are 60 points tall and all others are 44. The geometry test sums these
    // heights.
    qreal heightForRowAtIndexPath(TableView *, const IndexPath &p) override { return p.section == 2 ? 60 : 44; }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &p) override { selected.append(p); }
    void didDeselectRowAtIndexPath(TableView *, const IndexPath &p) override { deselected.append(p); }
    void willDisplayCell(TableView *, TableViewCell *, const IndexPath &p) override { displayed.append(p); }
};

// A fixture with a 320×200 plain table backed by one Regions object as both data source and
// delegate. It reloads in SetUp, so each test starts with the visible cells already made.
class TableTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table = new TableView(QRectF(0, 0, 320, 200), TableViewStyle::Plain, window.get());
        table->setDataSource(&data);
        table->setDelegate(&data);
        table->reloadData();
    }
    Regions data;
    TableView *table = nullptr;
};

// Returns the label texts of the rows in sight, in order. It asks the table, not the data source,
// so it reads the cells actually shown.
QStringList texts(TableView *t)
{
    QStringList out;
    for (const IndexPath &p : t->indexPathsForVisibleRows())
        out.append(t->cellForRowAtIndexPath(p)->textLabel()->text());
    return out;
}

} // namespace

TEST_F(TableTest, SectionsRowsHeadersAndGeometry)
{
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(2), 4);
    // Plain titled headers are 22 points; rows follow the delegate's heights.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(0, 0)), QRectF(0, 22, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(1, 0)), QRectF(0, 22 + 88 + 22, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath(2, 1)).height(), 60);
    // 22·3 + 44·3 + 60·4 = 66 + 132 + 240 = 438 points.
    EXPECT_EQ(table->contentSize().height(), 22 * 3 + 44 * 3 + 60 * 4);
    auto *header = table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(TestSurface::visibleTexts(header).contains(QStringLiteral("A")));
    // Only rows in sight have cells.
    EXPECT_EQ(texts(table), (QStringList{"安徽", "澳门", "北京", "广东"}));   // 广东 starts at 198 of 200
    // Row (2, 1) starts at 258, outside the visible 0–200 range, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(2, 1)), nullptr);
}

TEST_F(TableTest, ScrollingReusesCellsAndKeepsPlainHeadersOnTop)
{
    const int made = data.cellsMade;
    // The bottom of row (2, 3) is 438, so the expected offset is 438 − 200 = 238.
    table->scrollToRowAtIndexPath(IndexPath(2, 3), TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y(), table->contentSize().height() - 200);
    EXPECT_NE(table->cellForRowAtIndexPath(IndexPath(2, 3)), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 0)), nullptr);
    EXPECT_LE(data.cellsMade, made + 2);   // cells that left the screen came back
    EXPECT_TRUE(data.displayed.contains(IndexPath(2, 3)));
    // Section 2 begins at 176, but its plain header is placed at the current offset of 238, pinned
    // to the top edge.
    View *g = table->headerViewForSection(2);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->frame().y(), table->contentOffset().y());   // stuck to the top edge
}

TEST_F(TableTest, SectionIndexScrollsToItsSection)
{
    EXPECT_EQ(table->sectionIndexTitles(), (QStringList{"A", "B", "G"}));
    ASSERT_NE(table->sectionIndexView(), nullptr);
    Button *g = TestSurface::findButton(table->sectionIndexView(), QStringLiteral("G"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(TestSurface::tap(g));
    // Tapping "G" scrolls to section 2's top, which is 176 and within the maximum offset of 238.
    EXPECT_EQ(table->contentOffset().y(), table->rectForSection(2).top());
}

// The index column fits its widest title: two CJK characters are drawn whole rather than elided,
// a column of single letters keeps its narrow width, and the rows beside it narrow so that the
// column never covers them. A tap on a wide title still lands on its section.
TEST_F(TableTest, SectionIndexDrawsEachTitleWhole)
{
    // tapped is the section whose index title is tapped. narrow marks cases where the column stays
    // at 20 points.
    const struct {
        QStringList titles;
        int tapped;
        bool narrow;   // single letters: the column keeps its least width
    } cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("G")}, 2, true},
        {{QStringLiteral("合作"), QStringLiteral("热门"), QStringLiteral("G")}, 1, false},
        {{QStringLiteral("#"), QStringLiteral("A"), QStringLiteral("热门")}, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.titles.join(QLatin1Char(' ')).toStdString());
        // Only the titles change. names still has three sections, so the section count and row
        // counts stay consistent.
        data.letters = c.titles;
        table->setContentOffset(QPointF(0, 0), false);
        table->reloadData();
        settle();
        View *index = table->sectionIndexView();
        ASSERT_NE(index, nullptr);
        // The index column sits flush with the table's right edge.
        EXPECT_EQ(index->frame().right(), table->width());
        if (c.narrow)
            EXPECT_EQ(index->width(), 20);
        else
            EXPECT_GT(index->width(), 20);
        for (const QString &title : c.titles) {
            Button *b = TestSurface::findButton(index, title);
            ASSERT_NE(b, nullptr) << title.toStdString();
            const Label *label = b->titleLabel();
            // A label at least as wide as its title's advance shows the title without elision.
            EXPECT_GE(label->width(), QFontMetricsF(label->font()).horizontalAdvance(title)) << title.toStdString();
            // Button and label offsets add up to the label's position in the index column, which
            // must lie within 0 and the column's width.
            EXPECT_GE(b->frame().left() + label->frame().left(), 0) << title.toStdString();
            EXPECT_LE(b->frame().left() + label->frame().right(), index->width()) << title.toStdString();
        }
        // Every shown cell ends at or before the column's left edge.
        for (const IndexPath &p : table->indexPathsForVisibleRows())
            EXPECT_LE(table->cellForRowAtIndexPath(p)->frame().right(), index->frame().left());

        ASSERT_TRUE(TestSurface::tap(TestSurface::findButton(index, c.titles.at(c.tapped))));
        EXPECT_EQ(table->contentOffset().y(), table->rectForSection(c.tapped).top());
    }
}

TEST_F(TableTest, SelectionGoesThroughTheDelegate)
{
    // The row selected here is replaced by (2, 3) below, which must call didDeselect for it.
    EXPECT_TRUE(TestSurface::selectRow(table, IndexPath(0, 1)));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 1));
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath(0, 1))->isSelected());
    EXPECT_TRUE(TestSurface::selectRow(table, IndexPath(2, 3)));   // scrolled into sight first
    EXPECT_EQ(data.selected, (QList<IndexPath>{IndexPath(0, 1), IndexPath(2, 3)}));
    EXPECT_EQ(data.deselected, QList<IndexPath>{IndexPath(0, 1)});
    // A deselection made in code does not reach the delegate, so deselected still holds one entry.
    table->deselectRowAtIndexPath(IndexPath(2, 3), true);   // in code: no delegate call
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
    EXPECT_EQ(data.deselected.size(), 1);

    // A tap on the rows area selects the row under it.
    table->setContentOffset(QPointF(0, 0));
    const QPointF p = table->rectForRowAtIndexPath(IndexPath(1, 0)).center();
    // The press and the release are sent directly at the same point, with no move between them, so
    // the table sees a tap.
    QMouseEvent press(QEvent::MouseButtonPress, p, table->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, table->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &press);
    QCoreApplication::sendEvent(table, &release);
    EXPECT_EQ(data.selected.last(), IndexPath(1, 0));
}

TEST_F(TableTest, DeletionCommitReachesTheDataSource)
{
    EXPECT_TRUE(TestSurface::deleteRow(table, IndexPath(0, 0)));
    EXPECT_EQ(data.committed, QList<IndexPath>{IndexPath(0, 0)});
    // The model update in commitEditingStyle leaves one row in section 0.
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(texts(table).first(), QStringLiteral("澳门"));

    // The button shows the delegate's title; rows the data source keeps cannot be deleted.
    struct Locked : Regions {
        // Rows in section 1 cannot be edited, so section 1 gets no delete button.
        bool canEditRowAtIndexPath(TableView *, const IndexPath &p) override { return p.section != 1; }
    } locked;
    table->setDataSource(&locked);
    table->setDelegate(&locked);
    table->reloadData();
    // showDeleteConfirmation returns null for a row that cannot be edited, and the button
    // otherwise.
    EXPECT_EQ(table->showDeleteConfirmation(IndexPath(1, 0)), nullptr);
    Button *b = table->showDeleteConfirmation(IndexPath(0, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->currentTitle(), QStringLiteral("删除"));
    table->setEditing(true);
    // Turning editing on and then off closes the open button without calling commitEditingStyle.
    table->setEditing(false);   // leaving editing closes the button without committing
    EXPECT_TRUE(locked.committed.isEmpty());
}

// Only a table whose data source says its rows can be deleted offers "删除"; in editing mode
// those rows show a delete control beside their moved content, and a tap there offers "删除".
TEST_F(TableTest, DeletionIsOfferedOnlyWhereTheDataSourceHandlesIt)
{
    struct Plain : Regions {
        bool canEditRowAtIndexPath(TableView *, const IndexPath &) override { return false; }
    } plain;
    struct Locked : Regions {
        bool canEditRowAtIndexPath(TableView *, const IndexPath &p) override { return p.section != 1; }
    } locked;
    // offered is what both the swipe and editing mode must produce for that row and source.
    struct Case {
        const char *name;
        Regions *source;
        IndexPath row;
        bool offered;
    } cases[] = {
        {"NoDeletion", &plain, IndexPath(0, 0), false},
        {"DeletableRow", &locked, IndexPath(0, 0), true},
        {"KeptRow", &locked, IndexPath(1, 0), false},
    };
    window->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Editing is turned off before the source changes, so each case starts from a non-editing
        // table.
        table->setEditing(false);
        table->setDataSource(c.source);
        table->setDelegate(c.source);
        table->reloadData();
        // Row (1, 0) would otherwise sit further down, so each row is scrolled to the top before
        // it is swiped.
        table->scrollToRowAtIndexPath(c.row, TableViewScrollPosition::Top, false);
        TestSurface::settle();
        // A sideways swipe over the row.
        const QRectF r = table->rectForRowAtIndexPath(c.row).translated(-table->contentOffset());
        ASSERT_TRUE(TestSurface::drag(table, QPointF(250, r.center().y()), QPointF(-120, 0)));
        TestSurface::settle();
        EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")) != nullptr, c.offered);
        // The button is closed so that the check in editing mode sees only a button the tap brings
        // up.
        table->hideDeleteConfirmation();

        // Editing mode: the row's delete control, and a tap on the row offers the button.
        table->setEditing(true);
        TestSurface::settle();
        TableViewCell *cell = table->cellForRowAtIndexPath(c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->isEditing(), c.offered);
        // The text label's x inside the cell passes 38 only when a delete control has pushed the
        // content aside.
        EXPECT_EQ(cell->textLabel()->mapTo(cell, QPointF(0, 0)).x() > 38, c.offered) << "the content moves aside";
        ASSERT_TRUE(TestSurface::selectRow(table, c.row));
        EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")) != nullptr, c.offered);
        // No case deletes anything, because the button is only offered here and never tapped.
        EXPECT_TRUE(c.source->committed.isEmpty());
    }
}

// A swipe arrives as many small moves, as a finger or a mouse reports it.
TEST_F(TableTest, AGradualSwipeOffersTheDeleteButtonAndAShortOneIsNoTap)
{
    // Sends a press, then steps evenly spaced moves ending exactly at the target, then a release
    // there. For example, 250→150 in 12 steps moves about 8.3 points per step. The moves carry no
    // button but hold LeftButton in buttons, as during a drag.
    auto drag = [&](QPointF from, QPointF to, int steps) {
        QMouseEvent press(QEvent::MouseButtonPress, from, table->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(table, &press);
        for (int i = 1; i <= steps; ++i) {
            const QPointF p = from + (to - from) * (double(i) / steps);
            QMouseEvent move(QEvent::MouseMove, p, table->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, table->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(table, &release);
    };
    // Searches every Button under the table by title, not only the direct children.
    auto deleteButton = [&]() -> Button * {
        for (Button *b : table->findChildren<Button *>())
            if (b->currentTitle() == QStringLiteral("删除"))
                return b;
        return nullptr;
    };
    // Row (0, 0) spans 22–66, so its center is at y 44.
    const qreal y = table->rectForRowAtIndexPath(IndexPath(0, 0)).center().y();
    // A 20-point leftward drag over the first row: neither a delete button nor a selection.
    drag(QPointF(250, y), QPointF(230, y), 5);
    EXPECT_EQ(deleteButton(), nullptr);
    EXPECT_TRUE(data.selected.isEmpty());

    // A 100-point swipe in 8-point steps offers the delete button of that row; tapping it deletes it.
    drag(QPointF(250, y), QPointF(150, y), 12);
    Button *button = deleteButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(data.selected.isEmpty());
    ASSERT_TRUE(TestSurface::tap(button));
    EXPECT_EQ(data.committed, QList<IndexPath>{IndexPath(0, 0)});
}

// A sideways move over a row that the table keeps to itself (too short to be a swipe, or the
// swipe that brought up "删除") is no tap and no scroll, but the touch still ends with the lift:
// no row stays pressed or selected, and a long press that the table's recogniser began ends;
// one not yet begun never begins after the finger has gone.
TEST_F(TableTest, ASidewaysMoveTheTableKeepsEndsTheTouchAtTheLift)
{
    // Records each state the long-press recogniser reports, in order, so the last entry tells
    // whether a press was left open.
    QList<GestureRecognizer::State> pressStates;
    table->addGestureRecognizer(new GestureRecognizer(GestureRecognizer::Kind::LongPress,
                                                      [&](GestureRecognizer *r) { pressStates.append(r->state()); }));
    window->show();
    struct Case {
        const char *name;
        qreal distance;
        bool deleteOffered;
    } cases[] = {
        {"ShortOfASwipe", 20, false},
        {"SwipeToDelete", 100, true},
    };
    const qreal y = table->rectForRowAtIndexPath(IndexPath(0, 0)).center().y();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pressStates.clear();
        ASSERT_TRUE(TestSurface::reachPoint(table, QPointF(250, y)));
        // The drag starts at the row's center at x 250 and moves only sideways, by the case's
        // distance.
        ASSERT_TRUE(TestSurface::drag(table, QPointF(250, y), QPointF(-c.distance, 0)));
        TestSurface::settle();   // a long press still timed would come now
        EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")) != nullptr, c.deleteOffered);
        EXPECT_TRUE(data.selected.isEmpty());
        EXPECT_FALSE(table->isTracking()) << "the table still holds a touch that has ended";
        for (const IndexPath &p : table->indexPathsForVisibleRows())
            EXPECT_FALSE(table->cellForRowAtIndexPath(p)->isHighlighted()) << p.section << "/" << p.row;
        // A press counts as open when its last reported state is Began or Changed, with no Ended
        // or Cancelled after it.
        const bool pressOpen = !pressStates.isEmpty()
            && (pressStates.last() == GestureRecognizer::State::Began || pressStates.last() == GestureRecognizer::State::Changed);
        EXPECT_FALSE(pressOpen) << "a long press begun with the touch never ended";
        // The button is closed so the next case starts without it.
        table->hideDeleteConfirmation();
    }
}

// With "删除" up, a drag over the list moves nothing and closes it at the lift, as a tap does; the
// next swipe offers it again.
TEST_F(TableTest, ADragWhileTheDeleteButtonIsUpClosesIt)
{
    window->show();
    const qreal y = table->rectForRowAtIndexPath(IndexPath(0, 0)).center().y();
    // A 100-point sideways swipe on row (0, 0) brings up the delete button, as in the
    // gradual-swipe test.
    ASSERT_TRUE(TestSurface::drag(table, QPointF(250, y), QPointF(-100, 0)));
    ASSERT_NE(TestSurface::findButton(table, QStringLiteral("删除")), nullptr);
    const qreal below = table->rectForRowAtIndexPath(IndexPath(0, 2)).center().y();
    ASSERT_TRUE(TestSurface::drag(table, QPointF(160, below), QPointF(0, -60)));
    TestSurface::settle();
    EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")), nullptr) << "the delete button stayed up";
    EXPECT_TRUE(data.committed.isEmpty());
    EXPECT_TRUE(data.selected.isEmpty());
    EXPECT_FALSE(table->isTracking());
    // The same swipe must work again after the drag closed the button.
    ASSERT_TRUE(TestSurface::drag(table, QPointF(250, y), QPointF(-100, 0)));
    EXPECT_NE(TestSurface::findButton(table, QStringLiteral("删除")), nullptr);
}

TEST_F(TableTest, GroupedStyleAndCustomHeaderViews)
{
    struct Custom : Regions {
        // Each header gets tag 500 + section, so the test can find it with viewWithTag.
        View *viewForHeaderInSection(TableView *, int s) override
        {
            auto *v = new View(QRectF(0, 0, 320, 38));
            v->setTag(500 + s);
            return v;
        }
        qreal heightForHeaderInSection(TableView *, int) override { return 38; }
    } custom;
    auto *grouped = new TableView(QRectF(0, 0, 320, 568), TableViewStyle::Grouped, window.get());
    grouped->setDataSource(&custom);
    grouped->setDelegate(&custom);
    grouped->reloadData();
    // The frame is 300 points wide: 320 minus the 20 points the section index keeps.
    EXPECT_EQ(grouped->viewWithTag(500)->frame(), QRectF(0, 0, 300, 38));   // the index keeps 20 points
    // Section 0 has a 38-point header and two 44-point rows, 38 + 88, followed by a 10-point gap
    // before section 1's header.
    EXPECT_EQ(grouped->viewWithTag(501)->frame().y(), 38 + 88 + 10);   // grouped footer gap
    // Grouped cells are inset from the edges.
    EXPECT_EQ(grouped->cellForRowAtIndexPath(IndexPath(0, 0))->frame().x(), 10);
}

TEST_F(TableTest, PullDownAndPullUpTriggerOncePerLoad)
{
    // Forwards scroll and end-drag callbacks to both pull views. The loading flag tells them a
    // load is running, so they do not trigger again.
    struct Puller : Regions, PullRefreshDelegate {
        RefreshTableHeaderView *header = nullptr;
        LoadMoreTableFooterView *footer = nullptr;
        bool loading = false;
        int refreshes = 0, loadMores = 0;
        void scrollViewDidScroll(ScrollView *s) override { header->scrollViewDidScroll(s); footer->scrollViewDidScroll(s); }
        void scrollViewDidEndDragging(ScrollView *s, bool) override
        {
            header->scrollViewDidEndDragging(s);
            footer->scrollViewDidEndDragging(s);
        }
        void pullRefreshDidTrigger(View *v) override
        {
            loading = true;
            (v == header ? refreshes : loadMores) += 1;
        }
        bool pullRefreshIsLoading(View *) override { return loading; }
    } p;
    table->setDataSource(&p);
    table->setDelegate(&p);
    table->reloadData();
    // The header sits just above the content and the footer starts at the content's end, so a pull
    // beyond either edge reveals one of them.
    p.header = new RefreshTableHeaderView(QRectF(0, -200, 320, 200), table);
    p.header->setDelegate(&p);
    p.footer = new LoadMoreTableFooterView(QRectF(0, table->contentSize().height(), 320, 200), table);
    p.footer->setDelegate(&p);

    TestSurface::pullDown(table, 80);
    EXPECT_EQ(p.refreshes, 1);
    EXPECT_EQ(p.header->state(), RefreshTableHeaderView::State::Loading);
    EXPECT_EQ(p.header->statusLabel()->text(), QStringLiteral("加载中..."));
    // The pull-refresh delegate reports loading as true, so this second pull past the trigger is
    // ignored.
    TestSurface::pullDown(table, 80);   // while loading: no second trigger
    EXPECT_EQ(p.refreshes, 1);
    // loading is cleared before the finish call, so the header returns to Normal and a later pull
    // can trigger again.
    p.loading = false;
    p.header->dataSourceDidFinishedLoading(table);
    settle();
    EXPECT_EQ(p.header->state(), RefreshTableHeaderView::State::Normal);
    EXPECT_EQ(table->contentOffset().y(), 0);

    // 30 points does not reach the trigger that 80 points reached above, so the count stays at 1.
    TestSurface::pullDown(table, 30);   // not past the trigger
    EXPECT_EQ(p.refreshes, 1);
    settle();

    TestSurface::pullUp(table, 80);
    EXPECT_EQ(p.loadMores, 1);
    EXPECT_EQ(p.footer->state(), LoadMoreTableFooterView::State::Loading);
    p.loading = false;
    p.footer->dataSourceDidFinishedLoading(table);
    EXPECT_EQ(p.footer->state(), LoadMoreTableFooterView::State::Normal);
}

TEST_F(TableTest, RegisteredCellsAndReloadingRows)
{
    struct Registered : Regions {
        // There is no null check, because the factory registered for "sub" is expected to supply a
        // cell whenever the queue is empty.
        TableViewCell *cellForRowAtIndexPath(TableView *t, const IndexPath &p) override
        {
            TableViewCell *c = t->dequeueReusableCell(QStringLiteral("sub"));
            c->textLabel()->setText(names.at(p.section).at(p.row));
            c->detailTextLabel()->setText(QStringLiteral("第%1行").arg(p.row + 1));
            return c;
        }
    } reg;
    table->registerCell(QStringLiteral("sub"), [] { return new TableViewCell(TableViewCellStyle::Subtitle, QStringLiteral("sub")); });
    table->setDataSource(&reg);
    table->reloadData();
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 1))->detailTextLabel()->text(), QStringLiteral("第2行"));
    reg.names[0][1] = QStringLiteral("澳门特别行政区");
    // Only row (0, 1) is reloaded after the model changes, which is enough for its cell to show
    // the new name.
    table->reloadRowsAtIndexPaths({IndexPath(0, 1)});
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath(0, 1))->textLabel()->text(), QStringLiteral("澳门特别行政区"));
}

TEST_F(TableTest, ReloadKeepsShownCellsAndHidesTheOnesNoRowNeeds)
{
    const int made = data.cellsMade;
    const QStringList before = texts(table);
    ASSERT_EQ(before, QStringList({QStringLiteral("安徽"), QStringLiteral("澳门"), QStringLiteral("北京"), QStringLiteral("广东")}));
    table->reloadData();
    // After a reload with the same rows, the visible rows take back their cells, so no new cell is
    // constructed.
    EXPECT_EQ(data.cellsMade, made);   // the same rows take the same cells back
    EXPECT_EQ(texts(table), before);
    for (TableViewCell *c : table->visibleCells())
        EXPECT_FALSE(c->isHidden());

    // letters and names shrink together, keeping one section with one row.
    data.letters = {QStringLiteral("A")};
    data.names = {{QStringLiteral("安徽")}};
    table->reloadData();
    EXPECT_EQ(texts(table), QStringList({QStringLiteral("安徽")}));
    int shown = 0;
    // Counts cell subviews that are not hidden. Leftover cells may remain as subviews but must be
    // hidden.
    for (View *v : table->subviews())
        if (auto *c = qobject_cast<TableViewCell *>(v); c && !c->isHidden())
            ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(TableTest, ReloadWithFewerRowsBringsTheOffsetBackWithinTheContent)
{
    // The content is 438 points tall, so this moves the offset to 238.
    table->scrollToRowAtIndexPath(IndexPath(2, 3), TableViewScrollPosition::Bottom, false);
    ASSERT_GT(table->contentOffset().y(), 200);

    // Still taller than the table: its last rows show at the bottom.
    data.names[2] = {QStringLiteral("广东"), QStringLiteral("广西")};
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y(), table->contentSize().height() - 200);
    EXPECT_EQ(texts(table).last(), QStringLiteral("广西"));

    // Shorter than the table: from the top.
    data.letters = {QStringLiteral("A")};
    data.names = {{QStringLiteral("安徽")}};
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y(), 0);
    EXPECT_EQ(texts(table), QStringList({QStringLiteral("安徽")}));
}

TEST_F(TableTest, RowsStayingInSightKeepSelectionEditingAndPlaceWhileScrolling)
{
    table->selectRowAtIndexPath(IndexPath(0, 1), false);
    table->setEditing(true);
    // Both small offsets keep rows of section 0 in sight, so the same cells must keep their state
    // and follow their rows' rects.
    for (const qreal y : {10.0, 30.0}) {
        table->setContentOffset(QPointF(0, y));
        for (TableViewCell *c : table->visibleCells()) {
            EXPECT_TRUE(c->isEditing());
            EXPECT_EQ(c->isSelected(), c->indexPath() == IndexPath(0, 1));
            EXPECT_EQ(c->frame().y(), table->rectForRowAtIndexPath(c->indexPath()).y());
            EXPECT_FALSE(c->isHidden());
        }
    }
    // After editing ends and the row is deselected in code, cells brought in by scrolling to 200
    // must show neither state.
    table->setEditing(false);
    table->deselectRowAtIndexPath(IndexPath(0, 1), false);
    table->setContentOffset(QPointF(0, 200));
    for (TableViewCell *c : table->visibleCells()) {
        EXPECT_FALSE(c->isEditing());
        EXPECT_FALSE(c->isSelected());
    }
}
