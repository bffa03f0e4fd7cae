#pragma once
// Tables (UITableView) in plain and grouped styles, their cells, and the pull-down refresh
// header and load-more footer that list screens put on them.
//
// The table asks its data source for sections, rows and cells, and its delegate for heights,
// header views and what a selection or an edit does. Cells are made by the data source and
// reused by identifier: dequeueReusableCell(identifier) gives back a cell that left the screen.
// Only the rows in sight have cells.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include <QDateTime>

namespace kit {

struct IndexPath {
    int section = -1;
    int row = -1;
    IndexPath() = default;
    IndexPath(int s, int r) : section(s), row(r) {}
    static IndexPath indexPathForRow(int row, int section) { return IndexPath(section, row); }
    bool isValid() const { return section >= 0 && row >= 0; }
    bool operator==(const IndexPath &o) const = default;
    auto operator<=>(const IndexPath &o) const = default;
};

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

class TableViewCell : public View {
    Q_OBJECT
public:
    TableViewCell(TableViewCellStyle style, const QString &reuseIdentifier);
    QString reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle style() const { return style_; }

    // Subviews of content go here; it spans the cell less the accessory.
    View *contentView() const { return content_; }
    // Made on first use.
    Label *textLabel();
    Label *detailTextLabel();
    ImageView *imageView();
    View *backgroundView() const { return background_; }
    void setBackgroundView(View *view);
    View *selectedBackgroundView() const { return selectedBackground_; }
    void setSelectedBackgroundView(View *view);

    TableViewCellAccessory accessoryType() const { return accessory_; }
    virtual void setAccessoryType(TableViewCellAccessory type);
    View *accessoryView() const { return accessoryView_; }
    void setAccessoryView(View *view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    // Called before the cell is handed out again by dequeueReusableCell.
    virtual void prepareForReuse() {}
    // Editing: the cell shows a delete control at its left and its content moves aside.
    bool isEditing() const { return editing_; }
    void setEditing(bool on) { editing_ = on; setNeedsLayout(); update(); }

    // The table and index path the cell now shows (invalid when off screen).
    TableView *tableView() const;
    IndexPath indexPath() const { return indexPath_; }

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    friend class TableView;
    void applySelectionLook();
    TableViewCellStyle style_;
    QString reuseIdentifier_;
    View *content_;
    Label *text_ = nullptr;
    Label *detail_ = nullptr;
    ImageView *image_ = nullptr;
    QPointer<View> background_;
    QPointer<View> selectedBackground_;
    QPointer<View> accessoryView_;
    View *accessoryDefault_ = nullptr;
    TableViewCellAccessory accessory_ = TableViewCellAccessory::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    IndexPath indexPath_;
    bool groupedStyle_ = false;
};

class TableViewDataSource : public Protocol {
public:
    virtual int numberOfSectionsInTableView(TableView *) { return 1; }
    virtual int numberOfRowsInSection(TableView *, int section) = 0;
    // The cell for a row: dequeue one with the identifier, or make one (the table owns it).
    virtual TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) = 0;
    virtual QString titleForHeaderInSection(TableView *, int) { return {}; }
    virtual QString titleForFooterInSection(TableView *, int) { return {}; }
    // The index down the right edge (empty: none).
    virtual QStringList sectionIndexTitlesForTableView(TableView *) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView *, const QString & /*title*/, int index) { return index; }
    // Whether a row offers deletion (a swipe's "删除", the editing mode's delete control): only
    // where the data source handles commitEditingStyle, so none unless it says so.
    virtual bool canEditRowAtIndexPath(TableView *, const IndexPath &) { return false; }
    // A confirmed deletion (or insertion) of a row.
    virtual void commitEditingStyle(TableView *, TableViewCellEditingStyle, const IndexPath &) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Negative: the table's rowHeight / sectionHeaderHeight / sectionFooterHeight.
    virtual qreal heightForRowAtIndexPath(TableView *, const IndexPath &) { return -1; }
    virtual qreal heightForHeaderInSection(TableView *, int) { return -1; }
    virtual qreal heightForFooterInSection(TableView *, int) { return -1; }
    // A custom header or footer view (the table owns it); null: the title, if any.
    virtual View *viewForHeaderInSection(TableView *, int) { return nullptr; }
    virtual View *viewForFooterInSection(TableView *, int) { return nullptr; }
    // May redirect or refuse (invalid index path) a selection.
    virtual IndexPath willSelectRowAtIndexPath(TableView *, const IndexPath &p) { return p; }
    virtual void didSelectRowAtIndexPath(TableView *, const IndexPath &) {}
    virtual void didDeselectRowAtIndexPath(TableView *, const IndexPath &) {}
    virtual void willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView *, const IndexPath &) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView *, const IndexPath &)
    { return TableViewCellEditingStyle::Delete; }
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView *, const IndexPath &)
    { return QStringLiteral("删除"); }
};

class TableView : public ScrollView {
    Q_OBJECT
public:
    explicit TableView(const QRectF &frame = QRectF(), TableViewStyle style = TableViewStyle::Plain, View *parent = nullptr);
    ~TableView() override;
    TableViewStyle style() const { return style_; }

    TableViewDataSource *dataSource() const { return dataSource_.get(); }
    void setDataSource(TableViewDataSource *d);
    TableViewDelegate *delegate() const { return tableDelegate_.get(); }
    void setDelegate(TableViewDelegate *d);

    qreal rowHeight() const { return rowHeight_; }
    void setRowHeight(qreal h) { rowHeight_ = h; setNeedsReload(); }
    qreal sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(qreal h) { headerHeight_ = h; setNeedsReload(); }
    qreal sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(qreal h) { footerHeight_ = h; setNeedsReload(); }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; update(); }
    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor &c) { separatorColor_ = c; update(); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    // Views above the first section and below the last (the table owns them).
    View *tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(View *view);
    View *tableFooterView() const { return tableFooter_; }
    void setTableFooterView(View *view);
    // The view behind the rows.
    void setBackgroundView(View *view);

    // Class-free reuse registration: the factory makes a cell for the identifier when the queue is empty.
    void registerCell(const QString &identifier, std::function<TableViewCell *()> factory);
    // A cell that left the screen, prepared for reuse; else a new one from a registration; else null.
    TableViewCell *dequeueReusableCell(const QString &identifier);

    void reloadData();
    void reloadRowsAtIndexPaths(const QList<IndexPath> &paths, TableViewRowAnimation animation = TableViewRowAnimation::None);
    void reloadSections(const QList<int> &sections, TableViewRowAnimation animation = TableViewRowAnimation::None);
    // The data source has already changed; the table reloads to match.
    void deleteRowsAtIndexPaths(const QList<IndexPath> &paths, TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    void insertRowsAtIndexPaths(const QList<IndexPath> &paths, TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    void beginUpdates() {}
    void endUpdates() { reloadData(); }

    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    // The cell shown for a row, or null when the row is out of sight.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &path) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    IndexPath indexPathForCell(const TableViewCell *cell) const;
    IndexPath indexPathForRowAtPoint(const QPointF &contentPoint) const;
    QRectF rectForRowAtIndexPath(const IndexPath &path) const;
    QRectF rectForSection(int section) const;
    QRectF rectForHeaderInSection(int section) const;
    // The header view shown for a section (custom or the title's), or null.
    View *headerViewForSection(int section) const;

    void scrollToRowAtIndexPath(const IndexPath &path, TableViewScrollPosition position, bool animated);

    // Selection in code (no delegate calls), like the platform.
    IndexPath indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const IndexPath &path, bool animated, TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath &path, bool animated);
    // A user's tap on a row: willSelect, the previous row's deselect, select, didSelect.
    void userSelectRow(const IndexPath &path);

    // Editing: in editing mode a tap on an editable row shows its delete button instead of
    // selecting it; in any mode a swipe to the left on a row shows its delete button.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // Shows the delete confirmation of one row (what a swipe does); returns the button or null.
    Button *showDeleteConfirmation(const IndexPath &path);
    // The delete button a swipe or the editing control has put up, or null.
    Button *deleteConfirmationButton() const { return deleteButton_; }
    void hideDeleteConfirmation();
    // What the confirmation button does: the data source commits the deletion.
    void commitDeletion(const IndexPath &path);

    // The section index down the right edge (null when the data source gives none).
    View *sectionIndexView() const { return indexView_; }
    QStringList sectionIndexTitles() const { return indexTitles_; }
    // A tap on the index entry at position index: scrolls to its section.
    void selectSectionIndex(int index);

    void layoutSubviews() override;

protected:
    void contentOffsetChanged() override;
    bool scrollViewTapped(const QPointF &point) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct SectionInfo {
        qreal top = 0, headerHeight = 0, footerHeight = 0;
        QString headerTitle, footerTitle;
        QList<qreal> rowTops;
        QList<qreal> rowHeights;
        qreal bottom = 0;
    };
    void setNeedsReload();
    void computeGeometry();
    bool showsDeleteControl(const IndexPath &path);
    void layoutVisible();
    void enqueue(TableViewCell *cell);
    View *makeHeader(int section, bool footer);
    void placeIndexView();
    bool tapRowAt(const QPointF &viewPoint);

    TableViewStyle style_;
    WeakDelegate<TableViewDataSource> dataSource_;
    WeakDelegate<TableViewDelegate> tableDelegate_;
    qreal rowHeight_ = 44;
    qreal headerHeight_ = -1;
    qreal footerHeight_ = -1;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    QColor separatorColor_ = QColor(224, 224, 224);
    bool allowsSelection_ = true;
    bool editing_ = false;
    bool reloadPending_ = false;
    bool laidOut_ = false;
    QPointer<View> tableHeader_, tableFooter_, backgroundView_;
    QList<SectionInfo> sections_;
    qreal contentHeight_ = 0;
    QMap<IndexPath, TableViewCell *> visible_;
    QHash<QString, QList<TableViewCell *>> reuse_;
    QHash<QString, std::function<TableViewCell *()>> factories_;
    QMap<int, QPointer<View>> headers_, footers_;
    IndexPath selected_;
    IndexPath confirming_;
    QPointer<Button> deleteButton_;
    View *indexView_ = nullptr;
    qreal indexWidth_ = 0;   // the index column's width, set when the index is placed
    QStringList indexTitles_;
    QPointF pressPoint_;
    bool pressMoved_ = false;
    bool confirmingAtPress_ = false;   // a delete button was up when the finger went down
};

class RefreshTableHeaderView;
class LoadMoreTableFooterView;

// What the pull views ask of their screen.
class PullRefreshDelegate : public Protocol {
public:
    // Pulled past the trigger and released: start loading (on the next loop turn is fine).
    virtual void pullRefreshDidTrigger(View * /*pullView*/) {}
    // Whether a load is running (the pull views do not trigger while it is).
    virtual bool pullRefreshIsLoading(View * /*pullView*/) { return false; }
    virtual QDateTime pullRefreshLastUpdated(View * /*pullView*/) { return QDateTime::currentDateTime(); }
};

// The pull-down refresh header: placed above the first row (frame ending at content y = 0).
// The screen forwards its scroll view's callbacks: scrollViewDidScroll and
// scrollViewDidEndDragging; and calls dataSourceDidFinishedLoading when the load ends.
class RefreshTableHeaderView : public View {
    Q_OBJECT
public:
    enum class State { Normal, Pulling, Loading };
    explicit RefreshTableHeaderView(const QRectF &frame, View *parent = nullptr);
    PullRefreshDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(PullRefreshDelegate *d) { delegate_.reset(d); }
    State state() const { return state_; }
    // Pulled further than this (points) and released: the header triggers.
    static constexpr qreal triggerDistance = 65;
    void refreshLastUpdatedDate();
    void scrollViewDidScroll(ScrollView *scrollView);
    void scrollViewDidEndDragging(ScrollView *scrollView);
    // Enters the loading state without a pull (the screen starts the load itself): the top inset
    // makes room for the header, and the content stays where the reader left it.
    void beginLoading(ScrollView *scrollView);
    void dataSourceDidFinishedLoading(ScrollView *scrollView);
    Label *statusLabel() const { return status_; }
    Label *lastUpdatedLabel() const { return updated_; }

private:
    void setState(State s);
    WeakDelegate<PullRefreshDelegate> delegate_;
    State state_ = State::Normal;
    Label *status_;
    Label *updated_;
    class ActivityIndicator *spinner_;
};

// The load-more footer: placed below the rows; triggers when pulled up past its trigger.
class LoadMoreTableFooterView : public View {
    Q_OBJECT
public:
    enum class State { Normal, Pulling, Loading };
    explicit LoadMoreTableFooterView(const QRectF &frame, View *parent = nullptr);
    PullRefreshDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(PullRefreshDelegate *d) { delegate_.reset(d); }
    State state() const { return state_; }
    static constexpr qreal triggerDistance = 65;
    void scrollViewDidScroll(ScrollView *scrollView);
    void scrollViewDidEndDragging(ScrollView *scrollView);
    void dataSourceDidFinishedLoading(ScrollView *scrollView);
    Label *statusLabel() const { return status_; }

private:
    void setState(State s);
    qreal pulledBeyondBottom(ScrollView *scrollView) const;
    WeakDelegate<PullRefreshDelegate> delegate_;
    State state_ = State::Normal;
    Label *status_;
    class ActivityIndicator *spinner_;
};

} // namespace kit
