/*
 * The paged-list screen that message lists build on. It lays out a bar and a table, pulls pages
 * through the subclass's fetchPage, and drives a pull-down header and a load-more footer. Only one
 * fetch runs at a time, held in running_. Every reply passes through pageArrived and then
 * didFinishLoadingData, which ends the loading state of both pull views. Subclasses supply the
 * title, counts, page numbers, saving and cell registration. They call resetFooterViewFrame or
 * resetFooterViewSilently when the content height changes.
 */
#include "fieldtools/messages/MessagePagesScreen.h"

#include "fieldtools/LMWebViewController.h"
#include "platform/RunLoop.h"
#include "platform/UrlOpener.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <algorithm>

const QString MessagePagesScreen::NoDataTips = QStringLiteral("没有未读消息");

MessagePagesScreen::MessagePagesScreen(QObject *parent) : kit::ViewController(parent) {}

MessagePagesScreen::~MessagePagesScreen()
{
    // A fetch still running is cancelled before the screen goes.
    cancelRunningFetch();
}

void MessagePagesScreen::viewDidLoad()
{
    // No row is expanded when the view is built.
    currentExpandRow_ = -1;
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    containerView_ = new kit::View(QRectF(0, 0, w, h), root);
    containerView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // The table starts below the 44-point bar and resizes with the view.
    tableView_ = new kit::TableView(QRectF(0, 44, w, h - 44), kit::TableViewStyle::Plain, containerView_);
    tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);

    ScreenNavigationBar look;
    look.title = barTitle();
    look.leftAction = [this] { navigationBack(); };
    setupScreenNavigationBar(navigationBar_, root, nullptr, look, this);
    root->setBackgroundColor(Qt::black);

    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(Palette::pageBackground());
    // A 35-point transparent header leaves a gap above the first row.
    auto *header = new kit::View(QRectF(0, 0, 320, 35));
    header->setBackgroundColor(Qt::transparent);
    tableView_->setTableHeaderView(header);
    // Placed 200 points above the content, so it only shows when the table is pulled down.
    refreshHeaderView_ = new kit::RefreshTableHeaderView(QRectF(0, -200, 320, 200), tableView_);
    refreshHeaderView_->setDelegate(this);
    registerCells(tableView_);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // The footer exists from the start; the first successful reply removes it when there are no
    // more pages.
    addFooterViewIfNecessary();
}

void MessagePagesScreen::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    if (!tableView_ || !refreshHeaderView_)
        return;
    // The header shows its loading state while the first page is asked for again; the rows stay
    // where the reader left them (coming back from an item's page finds the same rows in view). A
    // fetch still running gives way to this one.
    cancelRunningFetch();
    // beginLoading shows the header's loading state until didFinishLoadingData ends it.
    refreshHeaderView_->beginLoading(tableView_);
    getLatestMessages();
}

void MessagePagesScreen::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    // Read flags set while the screen was shown reach the file.
    saveList();
}

void MessagePagesScreen::navigationBack()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void MessagePagesScreen::getLatestMessages()
{
    fetch(firstPageNumber(), true);
}

void MessagePagesScreen::getNextPageMessages()
{
    fetch(nextPageNumber(), false);
}

void MessagePagesScreen::cancelRunningFetch()
{
    if (running_) {
        running_->clearDelegatesAndCancel();
        running_.reset();
    }
}

void MessagePagesScreen::fetch(int pageNumber, bool firstPage)
{
    // Starting a fetch cancels the one before, so only the latest request's reply reaches
    // pageArrived.
    cancelRunningFetch();
    loading_ = true;
    QPointer<MessagePagesScreen> self(this);
    // The callback holds only a guarded pointer, so a reply that arrives after the screen is gone
    // is dropped.
    running_ = fetchPage(pageNumber, [self, firstPage](const kit::Error &error, bool morePages) {
        if (self)
            self->pageArrived(firstPage, error, morePages);
    });
    // A null request is reported at once as a failure, so the loading state still ends.
    if (!running_) {
        // No request could be made of the address: the same as a failed one.
        pageArrived(firstPage, kit::Error(QStringLiteral("MessagePagesScreen"), 0, QStringLiteral("no request")), false);
    }
}

void MessagePagesScreen::pageArrived(bool firstPage, const kit::Error &error, bool morePages)
{
    running_.reset();
    // On failure the rows stay as they were. An expired session sends the user to sign in; any
    // other error shows the network tip.
    if (!error.isNull()) {
        if (isSessionExpired(error))
            Shell::current().presentLoginAndPopMainToRoot(this);
        else
            Tips::showNetworkErrorTip();
    } else if (tableView_) {
        tableView_->reloadData();
        // The footer stays only while the subclass reports more pages.
        if (morePages)
            addFooterViewIfNecessary();
        else
            removeFooterView();
        // The empty-list tip is checked only after the first page.
        if (firstPage)
            addNoDataTipsViewIfNecessary();
    }
    // Runs after success and failure alike, so the pull views never stay stuck in their loading
    // state.
    didFinishLoadingData();
}

void MessagePagesScreen::didFinishLoadingData()
{
    loading_ = false;
    if (!tableView_)
        return;
    if (refreshHeaderView_)
        refreshHeaderView_->dataSourceDidFinishedLoading(tableView_);
    if (refreshFooterView_)
        refreshFooterView_->dataSourceDidFinishedLoading(tableView_);
    resetFooterViewFrame();
}

void MessagePagesScreen::resetFooterViewFrame()
{
    if (!refreshFooterView_ || !tableView_)
        return;
    tableView_->layoutIfNeeded();
    // The footer sits below the last row, or below the visible area when the rows are shorter:
    // content 300 tall in a 500-tall table puts it at 500.
    const qreal y = std::max(tableView_->contentSize().height(), tableView_->height());
    refreshFooterView_->setFrame(QRectF(0, y, 320, 200));
    refreshFooterView_->setHidden(false);
}

void MessagePagesScreen::addFooterViewIfNecessary()
{
    if (!refreshFooterView_ && tableView_) {
        refreshFooterView_ = new kit::LoadMoreTableFooterView(QRectF(0, 0, 320, 200), tableView_);
        refreshFooterView_->setDelegate(this);
    }
    resetFooterViewFrame();
}

void MessagePagesScreen::removeFooterView()
{
    if (refreshFooterView_) {
        refreshFooterView_->removeFromSuperview();
        refreshFooterView_->deleteLater();
        refreshFooterView_ = nullptr;
    }
}

void MessagePagesScreen::resetFooterViewSilently()
{
    if (!refreshFooterView_)
        return;
    refreshFooterView_->setHidden(true);
    QPointer<MessagePagesScreen> self(this);
    // After 0.6 seconds the footer is moved below the new content, unless the screen is gone by
    // then.
    kit::after(0.6, [self] {
        if (self)
            self->resetFooterViewFrame();
    }, this);
}

void MessagePagesScreen::addNoDataTipsViewIfNecessary()
{
    // The tip is created once, when the list is empty, and removed as soon as the list has rows.
    if (itemCount() == 0) {
        if (!noDataTipsLabel_ && tableView_) {
            noDataTipsLabel_ = new kit::Label(QRectF(0, 180, 320, 40), tableView_);
            noDataTipsLabel_->setText(NoDataTips);
            noDataTipsLabel_->setTextAlignment(kit::TextAlignment::Center);
            noDataTipsLabel_->setBackgroundColor(Qt::transparent);
        }
    } else if (noDataTipsLabel_) {
        noDataTipsLabel_->removeFromSuperview();
        noDataTipsLabel_->deleteLater();
        noDataTipsLabel_ = nullptr;
    }
}

void MessagePagesScreen::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    if (refreshHeaderView_)
        refreshHeaderView_->scrollViewDidScroll(scrollView);
    if (refreshFooterView_)
        refreshFooterView_->scrollViewDidScroll(scrollView);
}

void MessagePagesScreen::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool)
{
    if (refreshHeaderView_)
        refreshHeaderView_->scrollViewDidEndDragging(scrollView);
    if (refreshFooterView_)
        refreshFooterView_->scrollViewDidEndDragging(scrollView);
}

void MessagePagesScreen::pullRefreshDidTrigger(kit::View *pullView)
{
    // Any pull view other than the header is the footer, which asks for the next page.
    if (pullView == refreshHeaderView_)
        getLatestMessages();
    else
        getNextPageMessages();
}

void MessagePagesScreen::openItemPage(const QString &address, const QString &title)
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    auto *page = new LMWebViewController;
    // The address goes through webAddress before the web page gets it, and an empty title falls
    // back to a default.
    page->setUrl(kit::UrlOpener::webAddress(address));
    page->setTitle(title.isEmpty() ? QStringLiteral("消息详情") : title);
    nav->pushViewController(page, true);
}
