/*
 * Shows sectioned rows in a vertically scrolling table that builds cells only for rows in sight
 * and reuses them, plus a pull-to-refresh header and a load-more footer. TableView asks its data
 * source and delegate for counts, titles and heights in computeGeometry and keeps each section's
 * top, bottom and row tops and heights. layoutVisible reads those to place just the rows
 * overlapping the visible band, asking the data source for new cells and returning departed cells
 * to per-identifier reuse queues. Setters only flag a pending reload; queries and layout run
 * reloadData first when it is pending. Mouse handling tells taps, scrolls and leftward swipes
 * apart; a swipe or a tap while editing opens a row's delete button. TableViewCell places its
 * lazily made labels and image per style, and the pull views are state machines driven by scroll
 * callbacks.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Controls.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Lower bound for the index column width; a title 10 wide gives ceil(10 + 2 * 3) = 16, so the
// column stays 20.
constexpr qreal kIndexMinWidth = 20;
constexpr qreal kIndexPadding = 3;   // each side of the widest index title
// Width of the delete confirmation button, which sits at the row's right edge and left of the
// index column when there is one.
constexpr qreal kDeleteWidth = 82;
// Left inset of an editing cell's content view, leaving room for the red disc drawn at x 9 to 31
// in drawRect.
constexpr qreal kEditingControlWidth = 38;   // the delete control beside an editing row

// The default header of a titled section.
class TitleHeader : public View {
public:
    // Grouped tables get no background, a bold 17 title for headers or a plain 14 one for footers;
    // plain tables get a nearly opaque light bar, so rows scrolling under a sticky header are
    // mostly covered.
    TitleHeader(const QString &title, bool grouped, bool footer) : View(QRectF())
    {
        label = new Label(QRectF(), this);
        label->setText(title);
        label->setNumberOfLines(0);
        if (grouped) {
            label->setFont(footer ? systemFont(14) : boldSystemFont(17));
            label->setTextColor(footer ? QColor(76, 86, 108) : QColor(76, 86, 108));
        } else {
            setBackgroundColor(QColor(247, 247, 247, 240));
            label->setFont(boldSystemFont(16));
            label->setTextColor(QColor(60, 60, 60));
        }
        grouped_ = grouped;
    }
    void layoutSubviews() override
    {
        // Insets the label 19 per side when grouped and 12 when plain; a 320-wide grouped header
        // gives a label at x 19, 282 wide.
        label->setFrame(QRectF(grouped_ ? 19 : 12, 0, width() - (grouped_ ? 38 : 24), height()));
    }
    Label *label;
    bool grouped_;
};

// The accessory drawn for the platform's accessory types.
class AccessoryMark : public View {
public:
    // The fixed 20 by 20 frame is what the cell's layoutSubviews reads to place the mark at the
    // right edge.
    explicit AccessoryMark(TableViewCellAccessory t) : View(QRectF(0, 0, 20, 20)), type(t) { setUserInteractionEnabled(false); }
    TableViewCellAccessory type;
    void drawRect(QPainter &p, const QRectF &r) override
    {
        // Every shape is drawn around the rect centre: a chevron 6 wide and 12 tall, a checkmark,
        // or a circle of radius 9 around the letter i; other types draw nothing.
        const QPointF c = r.center();
        switch (type) {
        case TableViewCellAccessory::DisclosureIndicator:
            p.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(c.x() - 2, c.y() - 6), QPointF(c.x() + 4, c.y()), QPointF(c.x() - 2, c.y() + 6)}));
            break;
        case TableViewCellAccessory::Checkmark:
            p.setPen(QPen(QColor(0, 122, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(c.x() - 6, c.y()), QPointF(c.x() - 2, c.y() + 5), QPointF(c.x() + 6, c.y() - 6)}));
            break;
        case TableViewCellAccessory::DetailDisclosureButton:
            p.setPen(QPen(QColor(0, 122, 255), 1.5));
            p.drawEllipse(c, 9, 9);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
            break;
        default:
            break;
        }
    }
};
} // namespace

// --- TableViewCell ----------------------------------------------------------------------------

TableViewCell::TableViewCell(TableViewCellStyle style, const QString &reuseIdentifier)
    : View(QRectF(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier)
{
    // Labels and the image are children of content_, not of the cell, so layoutSubviews can narrow
    // content_ for an accessory or the editing control and everything inside moves with it.
    setBackgroundColor(Qt::white);
    content_ = new View(QRectF(0, 0, 320, 44), this);
    content_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

// Made on first use, then kept; setNeedsLayout makes the next pass place it. In Value2 it is the
// small right-aligned left column.
Label *TableViewCell::textLabel()
{
    if (!text_) {
        text_ = new Label(QRectF(), content_);
        text_->setFont(boldSystemFont(style_ == TableViewCellStyle::Value2 ? 12 : 17));
        if (style_ == TableViewCellStyle::Value2) {
            text_->setTextColor(QColor(82, 102, 145));
            text_->setTextAlignment(TextAlignment::Right);
        }
        text_->setHighlightedTextColor(Qt::white);
        setNeedsLayout();
    }
    return text_;
}

// Made on first use with a look per style: Value1 is a gray right-aligned value, Value2 a bold 15
// value column, other styles a gray 14 line.
Label *TableViewCell::detailTextLabel()
{
    if (!detail_) {
        detail_ = new Label(QRectF(), content_);
        switch (style_) {
        case TableViewCellStyle::Value1:
            detail_->setFont(systemFont(17));
            detail_->setTextColor(QColor(128, 128, 128));
            detail_->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            detail_->setFont(boldSystemFont(15));
            break;
        default:
            detail_->setFont(systemFont(14));
            detail_->setTextColor(QColor(128, 128, 128));
            break;
        }
        detail_->setHighlightedTextColor(Qt::white);
        setNeedsLayout();
    }
    return detail_;
}

// Made on first use; layoutSubviews gives it a frame only while it holds a non-null image,
// otherwise text starts at the left margin.
ImageView *TableViewCell::imageView()
{
    if (!image_) {
        image_ = new ImageView(QRectF(), content_);
        image_->setContentMode(ContentMode::Center);
        setNeedsLayout();
    }
    return image_;
}

// A different previous view is deleted later; passing the same view again keeps it. Index 0 keeps
// it below the selected background and content.
void TableViewCell::setBackgroundView(View *view)
{
    if (background_ && background_ != view)
        background_->deleteLater();
    background_ = view;
    if (view) {
        insertSubview(view, 0);
        view->setFrame(QRectF(0, 0, width(), height()));
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    applySelectionLook();
}

// Goes just above the background view when there is one, else at the bottom; applySelectionLook
// shows it only while selected or highlighted.
void TableViewCell::setSelectedBackgroundView(View *view)
{
    if (selectedBackground_ && selectedBackground_ != view)
        selectedBackground_->deleteLater();
    selectedBackground_ = view;
    if (view) {
        insertSubview(view, background_ ? 1 : 0);
        view->setFrame(QRectF(0, 0, width(), height()));
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    applySelectionLook();
}

// The old drawn mark is deleted at once and None leaves none; layout runs immediately so content_
// narrows or widens without waiting for a pass.
void TableViewCell::setAccessoryType(TableViewCellAccessory type)
{
    accessory_ = type;
    delete accessoryDefault_;
    accessoryDefault_ = nullptr;
    if (type != TableViewCellAccessory::None) {
        accessoryDefault_ = new AccessoryMark(type);
        addSubview(accessoryDefault_);
    }
    setNeedsLayout();
    layoutSubviews();
}

// A custom view keeps its own size, and layoutSubviews uses it in place of the drawn mark.
void TableViewCell::setAccessoryView(View *view)
{
    if (accessoryView_ && accessoryView_ != view)
        accessoryView_->deleteLater();
    accessoryView_ = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
    layoutSubviews();
}

// The animation flag is ignored; the look changes at once.
void TableViewCell::setSelected(bool selected, bool)
{
    selected_ = selected;
    applySelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    applySelectionLook();
}

// With a selected background view, that view is shown and the labels keep their colours; without
// one, drawRect paints the fill and the labels turn highlighted only for Blue and Default, since
// Gray keeps dark text on light gray.
void TableViewCell::applySelectionLook()
{
    const bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (selectedBackground_) {
        selectedBackground_->setHidden(!on);
        // Re-inserting puts the selected background back at its layer above the background view
        // even after other subviews were inserted below.
        if (on)
            insertSubview(selectedBackground_, background_ ? 1 : 0);
    }
    const bool blue = selectionStyle_ == TableViewCellSelectionStyle::Blue || selectionStyle_ == TableViewCellSelectionStyle::Default;
    if (text_)
        text_->setHighlighted(on && !selectedBackground_ && blue);
    if (detail_)
        detail_->setHighlighted(on && !selectedBackground_ && blue);
    update();
}

// Null whenever the cell's direct superview is not a TableView.
TableView *TableViewCell::tableView() const
{
    return qobject_cast<TableView *>(superview());
}

// Worked example: width 320 with a 20-wide mark, mark x = 320 - 10 - 20 = 290 and right = 285; not
// editing, content_ is 285 wide; plain x = 15; no image, w = 285 - 15 - 10 = 260, so Value1 gives
// text width 143 and detail x 106, width 169.
void TableViewCell::layoutSubviews()
{
    // A custom accessory view wins over the drawn mark.
    View *acc = accessoryView_ ? accessoryView_.data() : accessoryDefault_;
    qreal right = width();
    if (acc) {
        const QSizeF s = acc->frame().size();
        acc->setFrame(QRectF(width() - 10 - s.width(), (height() - s.height()) / 2, s.width(), s.height()));
        right = acc->x() - 5;
    }
    const qreal left = editing_ ? kEditingControlWidth : 0;
    content_->setFrame(QRectF(left, 0, right - left, height()));
    // Grouped cells start text at 10 because the table already insets the grouped cell 10 from
    // each side.
    qreal x = groupedStyle_ ? 10 : 15;
    if (image_ && !image_->image().isNull()) {
        const QSizeF s = image_->sizeThatFits(QSizeF());
        // The image is clamped to the cell height on both sides, starts 5 left of the margin, and
        // text then begins 10 past its right edge.
        const qreal side = std::min(s.height(), height());
        image_->setFrame(QRectF(x - 5, (height() - side) / 2, std::min(s.width(), height()), side));
        x = image_->maxX() + 10;
    }
    // x is measured from content_'s left edge, so the width is taken from content_, not the cell.
    const qreal w = content_->width() - x - 10;
    switch (style_) {
    case TableViewCellStyle::Default:
        if (text_)
            text_->setFrame(QRectF(x, 0, w, height()));
        break;
    case TableViewCellStyle::Value1:
        if (text_)
            text_->setFrame(QRectF(x, 0, w * 0.55, height()));
        if (detail_)
            detail_->setFrame(QRectF(x + w * 0.35, 0, w * 0.65, height()));
        break;
    case TableViewCellStyle::Value2:
        if (text_)
            text_->setFrame(QRectF(x, 0, 67, height()));
        if (detail_)
            detail_->setFrame(QRectF(x + 73, 0, w - 73, height()));
        break;
    // Both labels are measured at width w and stacked, the pair centred; height 44 with heights 21
    // and 17 gives top (44 - 38) / 2 = 3.
    case TableViewCellStyle::Subtitle: {
        const qreal th = text_ ? text_->sizeThatFits(QSizeF(w, 0)).height() : 0;
        const qreal dh = detail_ ? detail_->sizeThatFits(QSizeF(w, 0)).height() : 0;
        const qreal top = (height() - th - dh) / 2;
        if (text_)
            text_->setFrame(QRectF(x, top, w, th));
        if (detail_)
            detail_->setFrame(QRectF(x, top + th, w, dh));
        break;
    }
    }
}

void TableViewCell::drawRect(QPainter &p, const QRectF &r)
{
    // The fill is painted only when no selected background view is set, matching
    // applySelectionLook; Gray gets light gray, Blue and Default blue.
    const bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None && !selectedBackground_;
    if (on)
        p.fillRect(r, selectionStyle_ == TableViewCellSelectionStyle::Gray ? QColor(217, 217, 217) : QColor(4, 127, 240));
    if (editing_) {
        // The delete control: a red disc with a white bar.
        const QRectF disc(9, height() / 2 - 11, 22, 22);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 59, 48));
        p.drawEllipse(disc);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(disc.left() + 5, disc.center().y() - 1.5, disc.width() - 10, 3));
    }
}

// --- TableView --------------------------------------------------------------------------------

TableView::TableView(const QRectF &frame, TableViewStyle style, View *parent) : ScrollView(frame, parent), style_(style)
{
    // Bounces vertically even when the content is shorter than the view.
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? QColor(239, 239, 244) : QColor(Qt::white));
    // In grouped style -1 for the fixed heights makes computeGeometry fall back to its per-section
    // defaults.
    if (style == TableViewStyle::Grouped) {
        headerHeight_ = -1;
        footerHeight_ = -1;
    }
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource *d)
{
    // Only flags a reload; the data source is first asked anything at the next layout pass or
    // query.
    dataSource_.reset(d);
    setNeedsReload();
}

void TableView::setDelegate(TableViewDelegate *d)
{
    tableDelegate_.reset(d);
    // Also given to the scroll view, so the same object gets scroll callbacks.
    ScrollView::setDelegate(d);
    setNeedsReload();
}

void TableView::setNeedsReload()
{
    // Deferred, so several setters in a row cost one reload.
    reloadPending_ = true;
    setNeedsLayout();
}

// computeGeometry puts the header at y 0 with its own height and starts the first section below
// it.
void TableView::setTableHeaderView(View *view)
{
    if (tableHeader_ && tableHeader_ != view)
        tableHeader_->deleteLater();
    tableHeader_ = view;
    if (view)
        addSubview(view);
    setNeedsReload();
}

void TableView::setTableFooterView(View *view)
{
    if (tableFooter_ && tableFooter_ != view)
        tableFooter_->deleteLater();
    tableFooter_ = view;
    if (view)
        addSubview(view);
    setNeedsReload();
}

// Kept at index 0, and layoutVisible moves it with the content offset so it stays fixed on screen.
void TableView::setBackgroundView(View *view)
{
    if (backgroundView_ && backgroundView_ != view)
        backgroundView_->deleteLater();
    backgroundView_ = view;
    if (view) {
        insertSubview(view, 0);
        view->setFrame(QRectF(contentOffset(), frame().size()));
    }
}

void TableView::registerCell(const QString &identifier, std::function<TableViewCell *()> factory)
{
    // An insert for an identifier already registered replaces its factory.
    factories_.insert(identifier, std::move(factory));
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    // Takes the most recently queued cell and calls prepareForReuse on it; with an empty queue the
    // registered factory makes one; an unknown identifier gives null.
    auto it = reuse_.find(identifier);
    if (it != reuse_.end() && !it->isEmpty()) {
        TableViewCell *cell = it->takeLast();
        cell->prepareForReuse();
        return cell;
    }
    if (auto f = factories_.value(identifier))
        return f();
    return nullptr;
}

int TableView::numberOfSections() const
{
    // Const queries run a pending reload first so their answers reflect the current data source.
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    // Out-of-range sections report zero rows.
    return section >= 0 && section < sections_.size() ? int(sections_.at(section).rowTops.size()) : 0;
}

// Worked example: a 100-tall table header, grouped, section 0 without titles and two 44 rows with
// no delegate heights: top 100, header 35, row tops 135 and 179, footer 10, bottom 233.
void TableView::computeGeometry()
{
    sections_.clear();
    auto *ds = dataSource_.get();
    auto *dl = tableDelegate_.get();
    const bool grouped = style_ == TableViewStyle::Grouped;
    qreal y = tableHeader_ ? tableHeader_->height() : 0;
    if (tableHeader_)
        tableHeader_->setFrame(QRectF(0, 0, width(), tableHeader_->height()));
    // Negative counts become zero, and no data source means no sections; inside the loop ds is
    // therefore never null.
    const int n = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < n; ++s) {
        SectionInfo info;
        info.top = y;
        info.headerTitle = ds->titleForHeaderInSection(this, s);
        info.footerTitle = ds->titleForFooterInSection(this, s);
        qreal hh = dl ? dl->heightForHeaderInSection(this, s) : -1;
        // A delegate height of zero or more wins; otherwise the fixed height if set, then 45 or 22
        // for a titled header, then 35 for a grouped first section and 10 for later ones, else 0.
        if (hh < 0)
            hh = headerHeight_ >= 0 ? headerHeight_
                 : !info.headerTitle.isEmpty() ? (grouped ? 45 : 22)
                 : grouped ? (s == 0 ? 35 : 10) : 0;
        qreal fh = dl ? dl->heightForFooterInSection(this, s) : -1;
        if (fh < 0)
            fh = footerHeight_ >= 0 ? footerHeight_ : !info.footerTitle.isEmpty() ? (grouped ? 30 : 22) : grouped ? 10 : 0;
        info.headerHeight = hh;
        info.footerHeight = fh;
        y += hh;
        const int rows = std::max(0, ds->numberOfRowsInSection(this, s));
        info.rowTops.reserve(rows);
        info.rowHeights.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            qreal h = dl ? dl->heightForRowAtIndexPath(this, IndexPath(s, r)) : -1;
            // A negative delegate row height falls back to rowHeight_.
            if (h < 0)
                h = rowHeight_;
            info.rowTops.append(y);
            info.rowHeights.append(h);
            y += h;
        }
        y += fh;
        info.bottom = y;
        sections_.append(info);
    }
    if (tableFooter_) {
        tableFooter_->setFrame(QRectF(0, y, width(), tableFooter_->height()));
        y += tableFooter_->height();
    }
    // The content height includes the table header, every section and the table footer.
    contentHeight_ = y;
    setContentSize(QSizeF(width(), y));
    // Fetched again on each geometry pass; placeIndexView builds the index column from them.
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(this) : QStringList();
}

// The cell goes back to the reuse queue, still shown: its caller hides it once the pass is over
// unless a new row took it (ParkedCells).
void TableView::enqueue(TableViewCell *cell)
{
    // A focused control inside the cell gives up focus, so it does not stay focused while the cell
    // waits to show another row.
    if (View *responder = cell->findFirstResponder())
        responder->resignFirstResponder();
    // An invalid index path marks the cell unused; ParkedCells::hideUnused hides only such cells,
    // and layoutVisible sets a new path when it reuses one.
    cell->indexPath_ = IndexPath();
    cell->setHighlighted(false);
    // Appended to its identifier's queue; dequeueReusableCell takes from the same end.
    reuse_[cell->reuseIdentifier()].append(cell);
}

namespace {
// Cells that left their rows during one layout pass. They wait in the reuse queue still shown, and
// only those that no new row took are hidden at the end: a cell that shows another row at once is
// neither hidden nor shown again (each costs a walk over its subviews and events).
class ParkedCells {
public:
    void add(TableViewCell *cell) { cells_.append(cell); }
    void hideUnused()
    {
        // QPointer skips cells deleted in the meantime.
        for (const QPointer<TableViewCell> &cell : std::as_const(cells_))
            if (cell && !cell->indexPath().isValid())
                cell->setHidden(true);
        cells_.clear();
    }

private:
    QList<QPointer<TableViewCell>> cells_;
};
} // namespace

void TableView::reloadData()
{
    // Cleared first, so queries the data source makes back into the table during this reload do
    // not start another reload.
    reloadPending_ = false;
    // The row the open delete button belongs to may no longer exist.
    hideDeleteConfirmation();
    ParkedCells parked;
    // Every visible cell is parked; rows still in sight get cells again through the data source,
    // often these same ones through dequeue.
    for (TableViewCell *cell : std::as_const(visible_)) {
        enqueue(cell);
        parked.add(cell);
    }
    visible_.clear();
    // Header and footer views are dropped; makeHeader builds them again for sections in sight.
    for (auto &h : headers_)
        if (h)
            h->deleteLater();
    for (auto &h : footers_)
        if (h)
            h->deleteLater();
    headers_.clear();
    footers_.clear();
    computeGeometry();
    // Fewer rows than before: a resting table comes back within its content, or it would show
    // nothing until touched.
    if (!isDragging() && !isDecelerating()) {
        const qreal lastTop = std::max(0.0, maximumContentOffset().y());
        if (contentOffset().y() > lastTop)
            setContentOffset(QPointF(contentOffset().x(), lastTop));
    }
    // Selection is dropped only when its row no longer exists; an index that still exists stays
    // selected whatever it now shows.
    if (selected_.isValid() && (selected_.section >= sections_.size() ||
                                selected_.row >= sections_.at(selected_.section).rowTops.size()))
        selected_ = IndexPath();
    placeIndexView();
    // Until this is set, layoutVisible does nothing, so nothing is placed before the first reload.
    laidOut_ = true;
    layoutVisible();
    parked.hideUnused();
}

// The animation is ignored. Listed rows that are off screen are simply skipped; other visible
// cells keep their cells and are only moved to the new geometry.
void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &paths, TableViewRowAnimation)
{
    if (reloadPending_) {
        reloadData();
        return;
    }
    // Heights may have changed: recompute, then make the listed rows' cells anew.
    ParkedCells parked;
    for (const IndexPath &p : paths)
        if (TableViewCell *c = visible_.take(p)) {
            enqueue(c);
            parked.add(c);
        }
    computeGeometry();
    layoutVisible();
    parked.hideUnused();
}

// Every section is reloaded whatever is listed; the animation is ignored.
void TableView::reloadSections(const QList<int> &, TableViewRowAnimation)
{
    reloadData();
}

// The whole table is reloaded from the data source, which must already reflect the deletion.
void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &, TableViewRowAnimation)
{
    reloadData();
}

// The whole table is reloaded from the data source, which must already reflect the insertion.
void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &, TableViewRowAnimation)
{
    reloadData();
}

// The delegate's view comes first; otherwise a title view is made, and a section without a title
// gets null, leaving only the reserved space. The view is added to the table, not to any cell.
View *TableView::makeHeader(int section, bool footer)
{
    auto *dl = tableDelegate_.get();
    View *v = dl ? (footer ? dl->viewForFooterInSection(this, section) : dl->viewForHeaderInSection(this, section)) : nullptr;
    if (!v) {
        const SectionInfo &info = sections_.at(section);
        const QString title = footer ? info.footerTitle : info.headerTitle;
        if (title.isEmpty())
            return nullptr;
        v = new TitleHeader(title, style_ == TableViewStyle::Grouped, footer);
    }
    addSubview(v);
    return v;
}

void TableView::layoutVisible()
{
    if (!laidOut_)
        return;
    // The visible band in content coordinates, from the offset down one view height.
    const qreal top = contentOffset().y(), bottom = top + height();
    auto *ds = dataSource_.get();
    // Cells that left the screen go back to the reuse queue first, so the new rows can use them.
    ParkedCells parked;
    for (auto it = visible_.begin(); it != visible_.end();) {
        const IndexPath p = it.key();
        // A row whose section or index no longer exists, or that merely touches an edge of the
        // band, counts as gone.
        const bool gone = p.section >= sections_.size() || p.row >= sections_.at(p.section).rowTops.size() ||
                          sections_.at(p.section).rowTops.at(p.row) >= bottom ||
                          sections_.at(p.section).rowTops.at(p.row) + sections_.at(p.section).rowHeights.at(p.row) <= top;
        if (gone) {
            enqueue(it.value());
            parked.add(it.value());
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    const bool grouped = style_ == TableViewStyle::Grouped;
    // Rows and headers narrow by the index column's width while it is shown.
    const qreal indexSpace = indexView_ ? indexWidth_ : 0;
    for (int s = 0; s < sections_.size(); ++s) {
        const SectionInfo &info = sections_.at(s);
        // Sections fully outside the band lose their header and footer views.
        if (info.bottom <= top || info.top >= bottom) {
            if (auto h = headers_.take(s))
                h->deleteLater();
            if (auto f = footers_.take(s))
                f->deleteLater();
            continue;
        }
        // Rows are sorted by their tops: start at the last row beginning at or above the top edge.
        const int rowCount = int(info.rowTops.size());
        // Example: tops 0, 44, 88 with top 50 give firstRow 2, so the loop starts at row 1, which
        // runs from 44 to 88 and is partly visible.
        const int firstRow = int(std::upper_bound(info.rowTops.begin(), info.rowTops.end(), top) - info.rowTops.begin());
        for (int r = std::max(0, firstRow - 1); r < rowCount; ++r) {
            const qreal y = info.rowTops.at(r), h = info.rowHeights.at(r);
            if (y >= bottom)
                break;
            // Covers the row before firstRow when it ends exactly at the top edge.
            if (y + h <= top)
                continue;
            const IndexPath p(s, r);
            TableViewCell *cell = visible_.value(p);
            const bool fresh = !cell;
            if (!cell && ds) {
                cell = ds->cellForRowAtIndexPath(this, p);
                // A null cell is logged and replaced by a blank default cell so layout carries on.
                if (!cell) {
                    qWarning() << "kit: the data source gave no cell for" << s << r;
                    cell = new TableViewCell(TableViewCellStyle::Default, QString());
                }
                // A dequeued cell may still sit in the queue when the data source made its own.
                for (auto &q : reuse_)
                    q.removeAll(cell);
                // The cell is now on screen, so it is taken out of every reuse queue and cannot be
                // dequeued for another row.
                visible_.insert(p, cell);
            }
            // Without a data source a row with no cell is skipped.
            if (!cell)
                continue;
            // Grouped cells are inset 10 from each side; both styles leave room for the index
            // column.
            const QRectF cellFrame = grouped ? QRectF(10, y, width() - 20 - indexSpace, h) : QRectF(0, y, width() - indexSpace, h);
            if (!fresh) {
                // A row that stays in sight: only what changed is applied.
                if (cell->frame() != cellFrame)
                    cell->setFrame(cellFrame);
                if (cell->isSelected() != (selected_ == p))
                    cell->setSelected(selected_ == p);
                // Setting the same editing state would still ask for a layout pass.
                if (cell->isEditing() != showsDeleteControl(p))
                    cell->setEditing(showsDeleteControl(p));
                if (cell->isHidden())
                    cell->setHidden(false);
                cell->layoutIfNeeded();
                continue;
            }
            // Set before layout so the cell starts its text at the grouped margin.
            cell->groupedStyle_ = grouped;
            // Placed at the bottom, above only the background view, so headers, the delete button
            // and the index column stay on top; a reused cell already in the table keeps its
            // place.
            if (cell->superview() != this)
                insertSubview(cell, backgroundView_ ? 1 : 0);
            // A valid path marks the cell as used, so ParkedCells will not hide it at the end of
            // the pass.
            cell->indexPath_ = p;
            cell->setFrame(cellFrame);
            cell->setSelected(selected_ == p);
            if (cell->isEditing() != showsDeleteControl(p))
                cell->setEditing(showsDeleteControl(p));
            cell->setHidden(false);
            cell->layoutIfNeeded();
            // Called directly as well, so the labels are placed for this row's frame and content
            // even if no layout was flagged.
            cell->layoutSubviews();
            // Only fresh cells are announced to the delegate, not cells that stay in sight.
            if (auto *dl = tableDelegate_.get())
                dl->willDisplayCell(this, cell, p);
        }
        // Section header: in a plain table it sticks to the top while its section is in sight.
        if (info.headerHeight > 0) {
            QPointer<View> &hv = headers_[s];
            if (!hv)
                hv = makeHeader(s, false);
            if (hv) {
                qreal hy = info.top;
                if (!grouped)
                    hy = std::min(std::max(info.top, top), info.bottom - info.footerHeight - info.headerHeight);
                hv->setFrame(QRectF(0, hy, width() - indexSpace, info.headerHeight));
                hv->setHidden(false);
                // Raised every pass so the header stays above cells scrolling under it.
                hv->raise();
            }
        }
        if (info.footerHeight > 0) {
            QPointer<View> &fv = footers_[s];
            if (!fv)
                fv = makeHeader(s, true);
            if (fv) {
                // Footers stay at the bottom of their section and do not stick.
                fv->setFrame(QRectF(0, info.bottom - info.footerHeight, width() - indexSpace, info.footerHeight));
                fv->setHidden(false);
            }
        }
    }
    // Moved with the offset so it looks fixed behind the rows.
    if (backgroundView_)
        backgroundView_->setFrame(QRectF(contentOffset(), frame().size()));
    if (deleteButton_)
        deleteButton_->raise();
    // The index column follows the offset so it stays at the right edge of the screen, above
    // everything.
    if (indexView_) {
        indexView_->setFrame(QRectF(width() - indexWidth_, contentOffset().y(), indexWidth_, height()));
        indexView_->raise();
    }
    // Parked cells that no row took in this pass are hidden now.
    parked.hideUnused();
    update();
}

void TableView::placeIndexView()
{
    // The column is rebuilt from scratch on every call, and removed when there are no titles.
    if (indexTitles_.isEmpty()) {
        delete indexView_;
        indexView_ = nullptr;
        return;
    }
    delete indexView_;
    indexView_ = new View(QRectF(), this);
    indexView_->setProperty("kitSectionIndex", true);
    // Each line is at most 16 tall and shrinks to fit: height 300 with 10 titles gives 16 and y0
    // (300 - 160) / 2 = 70; with 26 titles, 300 / 26 each and y0 0.
    const qreal lineH = std::min(16.0, height() / indexTitles_.size());
    const qreal y0 = (height() - lineH * indexTitles_.size()) / 2;
    // The column is as wide as its widest title (a title of two CJK characters would otherwise be
    // elided to "…"); the rows and headers beside it narrow by the same width.
    QList<Button *> entries;
    qreal widest = 0;
    for (int i = 0; i < indexTitles_.size(); ++i) {
        auto *b = new Button(QRectF(), indexView_);
        b->setTitle(indexTitles_.at(i));
        b->setTitleColor(QColor(0, 122, 255));
        b->titleLabel()->setFont(boldSystemFont(11));
        // Each entry scrolls to the section the data source maps its title to.
        b->addTarget(this, [this, i] { selectSectionIndex(i); });
        widest = std::max(widest, b->sizeThatFits(QSizeF()).width());
        entries.append(b);
    }
    // Example: widest title 14.2 gives ceil(20.2) = 21; anything under 14 stays at the 20 minimum.
    indexWidth_ = std::max(kIndexMinWidth, std::ceil(widest + 2 * kIndexPadding));
    indexView_->setFrame(QRectF(width() - indexWidth_, contentOffset().y(), indexWidth_, height()));
    for (int i = 0; i < entries.size(); ++i)
        entries.at(i)->setFrame(QRectF(0, y0 + i * lineH, indexWidth_, lineH));
}

void TableView::selectSectionIndex(int index)
{
    auto *ds = dataSource_.get();
    // With no data source or an index out of range nothing happens.
    if (!ds || index < 0 || index >= indexTitles_.size())
        return;
    const int section = ds->sectionForSectionIndexTitle(this, indexTitles_.at(index), index);
    // A section the data source maps outside the table is ignored.
    if (section < 0 || section >= sections_.size())
        return;
    const QPointF mx = maximumContentOffset();
    // The section's top is clamped to the scrollable range and jumped to without animation.
    setContentOffset(QPointF(contentOffset().x(), std::clamp(sections_.at(section).top, 0.0, std::max(0.0, mx.y()))), false);
}

void TableView::layoutSubviews()
{
    // Before the first reload nothing is laid out; afterwards geometry is recomputed on each pass
    // because the width, and with it header and footer frames, may change.
    if (reloadPending_)
        reloadData();
    else if (laidOut_) {
        computeGeometry();
        layoutVisible();
    }
}

// Scrolling only places rows; geometry stays as computed.
void TableView::contentOffsetChanged()
{
    if (reloadPending_)
        reloadData();
    else
        layoutVisible();
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &path) const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    // Only cells in sight exist; any other row gives null.
    return visible_.value(path);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    return visible_.values();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    return visible_.keys();
}

// Linear search over the visible cells, without running a pending reload.
IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (auto it = visible_.begin(); it != visible_.end(); ++it)
        if (it.value() == cell)
            return it.key();
    return IndexPath();
}

// The point is in content coordinates; a point in a header, footer or gap gives an invalid path.
// Every row of every section is scanned.
IndexPath TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    for (int s = 0; s < sections_.size(); ++s) {
        const SectionInfo &info = sections_.at(s);
        for (int r = 0; r < info.rowTops.size(); ++r)
            if (p.y() >= info.rowTops.at(r) && p.y() < info.rowTops.at(r) + info.rowHeights.at(r))
                return IndexPath(s, r);
    }
    return IndexPath();
}

// The rect spans the full table width, without the grouped inset or index column; an invalid path
// gives a null rect.
QRectF TableView::rectForRowAtIndexPath(const IndexPath &path) const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    if (path.section < 0 || path.section >= sections_.size() || path.row < 0 ||
        path.row >= sections_.at(path.section).rowTops.size())
        return {};
    const SectionInfo &info = sections_.at(path.section);
    return QRectF(0, info.rowTops.at(path.row), width(), info.rowHeights.at(path.row));
}

QRectF TableView::rectForSection(int section) const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    if (section < 0 || section >= sections_.size())
        return {};
    return QRectF(0, sections_.at(section).top, width(), sections_.at(section).bottom - sections_.at(section).top);
}

// A null section rect is passed through; otherwise the section's top strip of header height.
QRectF TableView::rectForHeaderInSection(int section) const
{
    const QRectF r = rectForSection(section);
    return r.isNull() ? r : QRectF(r.topLeft(), QSizeF(r.width(), sections_.at(section).headerHeight));
}

// Only sections in sight have a header view; others give null.
View *TableView::headerViewForSection(int section) const
{
    if (reloadPending_)
        const_cast<TableView *>(this)->reloadData();
    return headers_.value(section);
}

// Worked example for None: height 400, row from 500 to 544 and offset 0 give y = 544 - 400 = 144;
// a row already fully in sight leaves the offset as it is.
void TableView::scrollToRowAtIndexPath(const IndexPath &path, TableViewScrollPosition position, bool animated)
{
    const QRectF r = rectForRowAtIndexPath(path);
    if (r.isNull())
        return;
    qreal y = contentOffset().y();
    switch (position) {
    case TableViewScrollPosition::Top: y = r.top(); break;
    case TableViewScrollPosition::Middle: y = r.center().y() - height() / 2; break;
    case TableViewScrollPosition::Bottom: y = r.bottom() - height(); break;
    case TableViewScrollPosition::None:
        if (r.top() < y)
            y = r.top();
        else if (r.bottom() > y + height())
            y = r.bottom() - height();
        break;
    }
    const QPointF mx = maximumContentOffset();
    // Clamped to the scrollable range, which is just 0 when the content is shorter than the view.
    setContentOffset(QPointF(contentOffset().x(), std::clamp(y, std::min(0.0, mx.y()), std::max(0.0, mx.y()))), animated);
}

// No delegate callbacks are made here; a row off screen is only remembered and layoutVisible
// applies it when its cell appears.
void TableView::selectRowAtIndexPath(const IndexPath &path, bool animated, TableViewScrollPosition position)
{
    if (selected_.isValid())
        if (TableViewCell *c = visible_.value(selected_))
            c->setSelected(false, animated);
    selected_ = path;
    if (TableViewCell *c = visible_.value(path))
        c->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &path, bool animated)
{
    if (TableViewCell *c = visible_.value(path))
        c->setSelected(false, animated);
    if (selected_ == path)
        selected_ = IndexPath();
}

// The delegate may redirect the selection or cancel it with an invalid path; the QPointer guard
// stops work if a callback deleted the table.
void TableView::userSelectRow(const IndexPath &path)
{
    if (!allowsSelection_ || rectForRowAtIndexPath(path).isNull())
        return;
    QPointer<TableView> self(this);
    IndexPath p = path;
    if (auto *dl = tableDelegate_.get())
        p = dl->willSelectRowAtIndexPath(this, path);
    if (!self || !p.isValid())
        return;
    // Selecting the row already selected skips the deselect step and reports didSelect again.
    if (selected_.isValid() && selected_ != p) {
        const IndexPath old = selected_;
        deselectRowAtIndexPath(old, false);
        if (auto *dl = tableDelegate_.get())
            dl->didDeselectRowAtIndexPath(this, old);
        if (!self)
            return;
    }
    selectRowAtIndexPath(p, false);
    if (auto *dl = tableDelegate_.get())
        dl->didSelectRowAtIndexPath(this, p);
}

// The animation flag is ignored; off-screen cells get their state when layoutVisible shows them.
void TableView::setEditing(bool editing, bool)
{
    editing_ = editing;
    if (!editing)
        hideDeleteConfirmation();
    for (auto it = visible_.cbegin(); it != visible_.cend(); ++it)
        it.value()->setEditing(showsDeleteControl(it.key()));
}

// True only while editing, when the data source allows editing the row and the delegate, if there
// is one, answers Delete.
bool TableView::showsDeleteControl(const IndexPath &path)
{
    if (!editing_)
        return false;
    auto *ds = dataSource_.get();
    auto *dl = tableDelegate_.get();
    return ds && ds->canEditRowAtIndexPath(this, path)
        && (!dl || dl->editingStyleForRowAtIndexPath(this, path) == TableViewCellEditingStyle::Delete);
}

// Closes any open button first; returns null when the row is outside the table, not editable or
// not in Delete style. The title comes from the delegate, else a fixed string.
Button *TableView::showDeleteConfirmation(const IndexPath &path)
{
    hideDeleteConfirmation();
    auto *ds = dataSource_.get();
    auto *dl = tableDelegate_.get();
    const QRectF r = rectForRowAtIndexPath(path);
    if (!ds || r.isNull() || !ds->canEditRowAtIndexPath(this, path))
        return nullptr;
    const TableViewCellEditingStyle style =
        dl ? dl->editingStyleForRowAtIndexPath(this, path) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete)
        return nullptr;
    const QString title = dl ? dl->titleForDeleteConfirmationButtonForRowAtIndexPath(this, path) : QStringLiteral("删除");
    auto *b = new Button(QRectF(width() - kDeleteWidth - (indexView_ ? indexWidth_ : 0), r.top(), kDeleteWidth, r.height()), this);
    b->setBackgroundColor(QColor(255, 59, 48));
    b->setTitle(title);
    b->titleLabel()->setFont(systemFont(17));
    // Tapping the button asks the data source to commit the deletion of this row.
    b->addTarget(this, [this, path] { commitDeletion(path); });
    deleteButton_ = b;
    confirming_ = path;
    return b;
}

void TableView::hideDeleteConfirmation()
{
    if (deleteButton_) {
        // deleteLater waits for the event loop, so the button is hidden first.
        deleteButton_->setHidden(true);   // gone at once, though deleted later
        deleteButton_->deleteLater();
    }
    deleteButton_ = nullptr;
    confirming_ = IndexPath();
}

// The table does not reload itself here; the data source's commit must update its rows and then
// call one of the reload methods.
void TableView::commitDeletion(const IndexPath &path)
{
    hideDeleteConfirmation();
    if (auto *ds = dataSource_.get())
        ds->commitEditingStyle(this, TableViewCellEditingStyle::Delete, path);
}

// The point is in view coordinates and becomes a content point by adding the offset. Returns true
// when the tap was used; while editing, a row tap opens its delete button instead of selecting.
bool TableView::tapRowAt(const QPointF &viewPoint)
{
    if (deleteButton_) {
        // A tap anywhere else closes an open delete button.
        hideDeleteConfirmation();
        return true;
    }
    const IndexPath p = indexPathForRowAtPoint(viewPoint + contentOffset());
    if (!p.isValid())
        return false;
    if (editing_) {
        showDeleteConfirmation(p);
        return true;
    }
    userSelectRow(p);
    return true;
}

bool TableView::scrollViewTapped(const QPointF &point)
{
    return tapRowAt(point);
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    // Remembers whether the delete button was already up at press, for the release handling.
    pressPoint_ = event->position();
    pressMoved_ = false;
    confirmingAtPress_ = deleteButton_ != nullptr;
    // The pressed row is highlighted at once, but not while a delete button is open, since the tap
    // will only close it.
    if (!deleteButton_)
        if (TableViewCell *c = visible_.value(indexPathForRowAtPoint(pressPoint_ + contentOffset())))
            c->setHighlighted(true);
    ScrollView::mousePressEvent(event);
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF d = event->position() - pressPoint_;
    // Moves of 6 points or less count as a still finger. Example: (-20, 3) is leftwards and not
    // yet 30 long, so it is held; (-35, 5) opens the delete button when the row allows it; (-20,
    // 15) fails the twice-as-horizontal test and scrolls.
    if (!pressMoved_ && QLineF(QPointF(), d).length() > 6) {
        for (TableViewCell *c : std::as_const(visible_))
            c->setHighlighted(false);
        // A swipe to the left over a row offers its delete button once it is 30 points long. A finger
        // or mouse reports it in small steps, so a leftward move shorter than that is held (neither a
        // scroll nor a tap) until it is long enough or turns into a scroll.
        const bool leftwards = d.x() < 0 && std::abs(d.x()) > 2 * std::abs(d.y());
        if (leftwards && d.x() >= -30)
            return;
        pressMoved_ = true;
        // A row that offers no deletion lets the swipe go on as a drag (a pager around the table
        // takes it).
        if (leftwards && showDeleteConfirmation(indexPathForRowAtPoint(pressPoint_ + contentOffset())))
            return;
    }
    // Once this swipe has opened the delete button, further moves are swallowed so the table does
    // not scroll.
    if (pressMoved_ && deleteButton_ && confirming_.isValid())
        return;
    ScrollView::mouseMoveEvent(event);
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    for (TableViewCell *c : std::as_const(visible_))
        c->setHighlighted(false);
    // The swipe that brought up the delete button, and a leftward move too short to be a swipe,
    // are no tap; the touch ends all the same. A drag that began while the button was already up
    // is kept from the list as well, and closes the button as a tap elsewhere does.
    if (pressMoved_ && deleteButton_) {
        pressMoved_ = false;
        if (confirmingAtPress_)
            hideDeleteConfirmation();
        endTouchWithoutTap(event->position());
        return;
    }
    // A held leftward move longer than 6 that never became a swipe or scroll ends without a tap.
    if (!pressMoved_ && QLineF(pressPoint_, event->position()).length() > 6) {
        endTouchWithoutTap(event->position());
        return;
    }
    // Otherwise the scroll view ends the touch, which may report a tap through scrollViewTapped.
    ScrollView::mouseReleaseEvent(event);
}

// --- Pull views -------------------------------------------------------------------------------

namespace {
QString updatedText(PullRefreshDelegate *d, View *v)
{
    // Without a delegate the current time is shown, formatted as year-month-day hours:minutes
    // after a fixed prefix.
    const QDateTime t = d ? d->pullRefreshLastUpdated(v) : QDateTime::currentDateTime();
    return QStringLiteral("最后更新: ") + t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
} // namespace

RefreshTableHeaderView::RefreshTableHeaderView(const QRectF &frame, View *parent) : View(frame, parent)
{
    setBackgroundColor(QColor(226, 231, 237));
    setAutoresizingMask(FlexibleWidth);
    // The labels and spinner sit near the bottom edge, 48, 30 and 32 points above it, with the
    // spinner at x 40.
    status_ = new Label(QRectF(0, frame.height() - 48, frame.width(), 20), this);
    status_->setFont(boldSystemFont(13));
    status_->setTextColor(QColor(87, 108, 137));
    status_->setTextAlignment(TextAlignment::Center);
    status_->setAutoresizingMask(FlexibleWidth);
    updated_ = new Label(QRectF(0, frame.height() - 30, frame.width(), 20), this);
    updated_->setFont(systemFont(12));
    updated_->setTextColor(QColor(87, 108, 137));
    updated_->setTextAlignment(TextAlignment::Center);
    updated_->setAutoresizingMask(FlexibleWidth);
    spinner_ = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    spinner_->setCenter(QPointF(40, frame.height() - 32));
    // Starting in Normal also fills the last-updated label.
    setState(State::Normal);
}

void RefreshTableHeaderView::setState(State s)
{
    state_ = s;
    // Normal stops the spinner and refreshes the time; Pulling only changes the text; Loading
    // starts the spinner.
    switch (s) {
    case State::Normal:
        status_->setText(QStringLiteral("下拉可以刷新..."));
        spinner_->stopAnimating();
        refreshLastUpdatedDate();
        break;
    case State::Pulling:
        status_->setText(QStringLiteral("松开即可刷新..."));
        break;
    case State::Loading:
        status_->setText(QStringLiteral("加载中..."));
        spinner_->startAnimating();
        break;
    }
}

void RefreshTableHeaderView::refreshLastUpdatedDate()
{
    updated_->setText(updatedText(delegate_.get(), this));
}

void RefreshTableHeaderView::scrollViewDidScroll(ScrollView *sv)
{
    if (state_ == State::Loading) {
        // While loading, the top inset follows how far the content is pulled down, clamped to
        // 0..60: offset -25 gives 25, offset -80 gives 60.
        const qreal inset = std::clamp(-sv->contentOffset().y(), 0.0, 60.0);
        EdgeInsets e = sv->contentInset();
        e.top = inset;
        sv->setContentInset(e);
        return;
    }
    if (!sv->isDragging())
        return;
    const bool loading = delegate_ && delegate_->pullRefreshIsLoading(this);
    const qreal y = sv->contentOffset().y();
    // While dragging, passing -triggerDistance moves Normal to Pulling and coming back between it
    // and 0 returns to Normal; no state changes while the delegate reports loading.
    if (state_ == State::Pulling && y > -triggerDistance && y < 0 && !loading)
        setState(State::Normal);
    else if (state_ == State::Normal && y < -triggerDistance && !loading)
        setState(State::Pulling);
}

void RefreshTableHeaderView::scrollViewDidEndDragging(ScrollView *sv)
{
    const bool loading = delegate_ && delegate_->pullRefreshIsLoading(this);
    // Released at or beyond the threshold: the delegate is told, and the guard stops work if that
    // call deleted this view.
    if (sv->contentOffset().y() <= -triggerDistance && !loading) {
        QPointer<RefreshTableHeaderView> self(this);
        if (auto *d = delegate_.get())
            d->pullRefreshDidTrigger(this);
        if (!self)
            return;
        beginLoading(sv);
    }
}

void RefreshTableHeaderView::beginLoading(ScrollView *sv)
{
    setState(State::Loading);
    EdgeInsets e = sv->contentInset();
    // A 60-point top inset keeps the header in sight while loading.
    e.top = 60;
    sv->setContentInset(e);
}

void RefreshTableHeaderView::dataSourceDidFinishedLoading(ScrollView *sv)
{
    EdgeInsets e = sv->contentInset();
    e.top = 0;
    sv->setContentInset(e);
    // The table bounces back to the top with animation unless the user is still dragging.
    if (sv->contentOffset().y() < 0 && !sv->isDragging())
        sv->setContentOffset(QPointF(sv->contentOffset().x(), 0), true);
    setState(State::Normal);
}

LoadMoreTableFooterView::LoadMoreTableFooterView(const QRectF &frame, View *parent) : View(frame, parent)
{
    setBackgroundColor(QColor(226, 231, 237));
    setAutoresizingMask(FlexibleWidth);
    // The status label sits 10 below the top edge with the spinner at x 40.
    status_ = new Label(QRectF(0, 10, frame.width(), 20), this);
    status_->setFont(boldSystemFont(13));
    status_->setTextColor(QColor(87, 108, 137));
    status_->setTextAlignment(TextAlignment::Center);
    status_->setAutoresizingMask(FlexibleWidth);
    spinner_ = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    spinner_->setCenter(QPointF(40, 20));
    setState(State::Normal);
}

void LoadMoreTableFooterView::setState(State s)
{
    state_ = s;
    switch (s) {
    case State::Normal:
        status_->setText(QStringLiteral("上拉加载更多..."));
        spinner_->stopAnimating();
        break;
    case State::Pulling:
        status_->setText(QStringLiteral("松开即可加载更多..."));
        break;
    case State::Loading:
        status_->setText(QStringLiteral("加载中..."));
        spinner_->startAnimating();
        break;
    }
}

qreal LoadMoreTableFooterView::pulledBeyondBottom(ScrollView *sv) const
{
    // Example: content 1000, view 400 and offset 650 give 650 + 400 - 1000 = 50; content shorter
    // than the view counts as ending at the view height, so offset 30 gives 30.
    const qreal contentBottom = std::max(sv->contentSize().height(), sv->height());
    return sv->contentOffset().y() + sv->height() - contentBottom;
}

void LoadMoreTableFooterView::scrollViewDidScroll(ScrollView *sv)
{
    // Scrolls while loading or not dragging change nothing; unlike the header, the footer never
    // sets an inset.
    if (state_ == State::Loading || !sv->isDragging())
        return;
    const bool loading = delegate_ && delegate_->pullRefreshIsLoading(this);
    const qreal beyond = pulledBeyondBottom(sv);
    // Passing triggerDistance below the bottom moves Normal to Pulling; coming back between 0 and
    // it returns to Normal, unless the delegate reports loading.
    if (state_ == State::Pulling && beyond < triggerDistance && beyond > 0 && !loading)
        setState(State::Normal);
    else if (state_ == State::Normal && beyond > triggerDistance && !loading)
        setState(State::Pulling);
}

void LoadMoreTableFooterView::scrollViewDidEndDragging(ScrollView *sv)
{
    const bool loading = delegate_ && delegate_->pullRefreshIsLoading(this);
    // The guard stops work if the delegate's trigger call deleted this view.
    if (pulledBeyondBottom(sv) >= triggerDistance && !loading) {
        QPointer<LoadMoreTableFooterView> self(this);
        if (auto *d = delegate_.get())
            d->pullRefreshDidTrigger(this);
        if (!self)
            return;
        setState(State::Loading);
    }
}

void LoadMoreTableFooterView::dataSourceDidFinishedLoading(ScrollView *)
{
    // Only the state is reset; the footer changed no inset, so there is nothing to undo.
    setState(State::Normal);
}

} // namespace kit
