/*
 * Supplies what the two record lists share: shared helpers for the empty-list label and the row
 * cell, and a base screen that builds the table, pull views and top bar and keeps the loading
 * state. A subclass calls setUpList from viewDidLoad, supplies rows through numberOfRowsInSection
 * and cellForRowAtIndexPath, and ends every load with finishLoading. Scrolling and drag events
 * reach the header and footer only through this class, which also hides the empty label once a
 * drag ends. When the screen goes away, the running request is cancelled and any loading it left
 * is ended.
 */
#include "fieldtools/maps/MapsListScreen.h"

#include "platform/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/WidgetLoading.h"

#include <algorithm>

namespace mapslists {

// The label is found by its tag, so repeated calls reuse one label and only change its text and
// show it again. Putting it below the table lets the rows draw over it.
kit::Label *placeEmptyLabel(kit::View *contentView, kit::View *table, const QString &text)
{
    auto *label = static_cast<kit::Label *>(contentView->viewWithTag(EmptyLabelTag));
    if (!label) {
        label = new kit::Label(QRectF(10, 140, 300, 242), contentView);
        label->setTag(EmptyLabelTag);
        label->setFont(kit::systemFont(18));
        label->setTextColor(Qt::lightGray);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
    }
    label->setText(text);
    label->setHidden(false);
    if (table)
        contentView->insertSubviewBelow(label, table);
    return label;
}

// The label is hidden rather than deleted, so the next placeEmptyLabel finds it by tag again. A
// null content view or a missing label does nothing.
void removeEmptyLabel(kit::View *contentView)
{
    if (kit::View *label = contentView ? contentView->viewWithTag(EmptyLabelTag) : nullptr)
        label->setHidden(true);
}

// The hairline sits at y 43, the last point of a 44-point row. It is added only when a new cell is
// made, so a reused cell never gets a second line. The text is set on every call because a reused
// cell still holds its old text.
kit::TableViewCell *listCell(kit::TableView *table, const QString &text)
{
    const QString identifier = QStringLiteral("cell");
    kit::TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell) {
        cell = new kit::TableViewCell(kit::TableViewCellStyle::Default, identifier);
        cell->setAccessoryType(kit::TableViewCellAccessory::DisclosureIndicator);
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        auto *line = new kit::ImageView(QRectF(0, 43, 320, 1), cell);
        line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    }
    cell->textLabel()->setText(text);
    return cell;
}

} // namespace mapslists

MapsListScreen::MapsListScreen(QObject *parent) : kit::ViewController(parent) {}

void MapsListScreen::setUpList(const QString &title, bool pages)
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The table starts at y 44 and is 44 shorter than the root, which leaves room for the 44-point
    // bar made at the end.
    table_ = new kit::TableView(QRectF(0, 44, w, h - 44), kit::TableViewStyle::Plain, wrapContentView_);
    table_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    table_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(Qt::transparent);
    table_->setDataSource(this);
    table_->setDelegate(this);
    // The header is sized from the table, so it has to be made after the table.
    makeRefreshHeader();
    if (pages) {
        // The footer starts at the table's bottom edge; placeFooter then moves it below the rows.
        loadMoreFooterView_ = new kit::LoadMoreTableFooterView(QRectF(0, table_->height(), 320, table_->height()), table_);
        loadMoreFooterView_->setDelegate(this);
        placeFooter();
    }

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = title;
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
}

void MapsListScreen::makeRefreshHeader()
{
    // Deleting through data() is a no-op on the first call, when the pointer is still null. The
    // new header is placed one table height above the content, so it shows only when the list is
    // pulled down.
    delete refreshHeaderView_.data();
    const qreal h = table_->height();
    refreshHeaderView_ = new kit::RefreshTableHeaderView(QRectF(0, -h, table_->width(), h), table_);
    refreshHeaderView_->setDelegate(this);
    refreshHeaderView_->refreshLastUpdatedDate();
}

void MapsListScreen::viewWillDisappear(bool)
{
    // A load given up here is over: the list must not stay "loading" for the next pull.
    const bool wasRunning = runningRequest_.isRunning();
    // wasRunning is read before the cancel, so a load that was still running gets its loading
    // state ended.
    runningRequest_.cancel();
    if (wasRunning || loading_)
        finishLoading();
}

void MapsListScreen::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MapsListScreen::placeFooter()
{
    if (!loadMoreFooterView_ || !table_)
        return;
    // The footer goes below the last row, or at the table's bottom when the rows are shorter. With
    // 3 rows and a 500-point table, 132 is less than 500, so y is 500. With 20 rows, y is 880.
    const qreal y = std::max<qreal>(RowHeight * numberOfRowsInSection(table_, 0), table_->height());
    loadMoreFooterView_->setFrame(QRectF(0, y, 320, table_->height()));
}

void MapsListScreen::finishLoading()
{
    loading_ = false;
    // Both pull views are told so they can leave their loading look, and the footer then moves to
    // the new row count.
    if (refreshHeaderView_)
        refreshHeaderView_->dataSourceDidFinishedLoading(table_);
    if (loadMoreFooterView_)
        loadMoreFooterView_->dataSourceDidFinishedLoading(table_);
    placeFooter();
}

void MapsListScreen::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    if (refreshHeaderView_)
        refreshHeaderView_->scrollViewDidScroll(scrollView);
    if (loadMoreFooterView_)
        loadMoreFooterView_->scrollViewDidScroll(scrollView);
}

void MapsListScreen::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    // Ending any drag hides the empty label.
    mapslists::removeEmptyLabel(wrapContentView_);
    if (refreshHeaderView_)
        refreshHeaderView_->scrollViewDidEndDragging(scrollView);
    if (loadMoreFooterView_)
        loadMoreFooterView_->scrollViewDidEndDragging(scrollView);
}
