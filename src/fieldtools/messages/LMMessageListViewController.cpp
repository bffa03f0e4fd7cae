/*
 * Feeds the message-centre pages to MessagePagesScreen. Counts, page numbers and fetches all go to
 * the current account's message list, and the table callbacks draw LMMessageCell rows from that
 * list. heightForRowAtIndexPath and cellForRowAtIndexPath both read currentExpandRow_, so
 * toggleExpansion must reload the rows it changes for the change to show.
 */
#include "fieldtools/messages/LMMessageListViewController.h"

#include "core/AccountInfo.h"
#include "fieldtools/messages/LMMessageCell.h"

#include <QFutureWatcher>
#include <cmath>

LMMessageListViewController::LMMessageListViewController(QObject *parent) : MessagePagesScreen(parent)
{
    // A list still in its file is read while the screen builds itself, and its first rows are
    // shown before its last ones are read. A file that proves damaged further on leaves the list
    // empty: the rows shown from it go.
    list()->prefetch();
    // Only a read still under way is watched. When it ends, the table reloads if its row count no
    // longer matches the list, e.g. 20 rows shown while the finished read left 0.
    if (const QFuture<void> reading = list()->reading(); reading.isValid() && !reading.isFinished()) {
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            if (tableView() && tableView()->numberOfRowsInSection(0) != itemCount()) {
                tableView()->reloadData();
                resetFooterViewFrame();
            }
        });
        watcher->setFuture(reading);
    }
}

// Looked up on every call, so it always names the list of the account signed in now.
std::shared_ptr<LMMessageList> LMMessageListViewController::list()
{
    return AccountInfo::sharedAccountInfo()->messageList();
}

int LMMessageListViewController::itemCount()
{
    return list()->messageCount();
}

int LMMessageListViewController::nextPageNumber()
{
    // Integer division counts only full pages. For a page size of 20, 45 cached messages give page
    // 3, which asks again for the partly filled page.
    return itemCount() / PageSize + 1;
}

LMRequest::Ptr LMMessageListViewController::fetchPage(int pageNumber, PageDone done)
{
    // The page goes into the list of the member it was asked for.
    std::shared_ptr<LMMessageList> target = list();
    return LMMessageModel::getMessagesWithPageNumber(
        pageNumber, PageSize, [target, done](int totalPages, const LMMessageModel::List &messages, const kit::Error &error) {
            if (!error.isNull()) {
                done(error, false);
                return;
            }
            target->addMessagesToMessageList(messages);
            // More pages remain while the cache, counted in pages, is below the server's total.
            // For a page size of 20, 45 messages make 3 pages: a total of 3 ends paging, while a
            // total of 4 keeps the footer.
            const int cachedPages = int(std::ceil(double(target->messages().size()) / PageSize));
            done(kit::Error(), cachedPages < totalPages);
        });
}

void LMMessageListViewController::saveList()
{
    list()->saveMessages();
}

void LMMessageListViewController::registerCells(kit::TableView *table)
{
    table->registerCell(LMMessageCell::reuseIdentifier, [] { return new LMMessageCell; });
}

qreal LMMessageListViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &path)
{
    // Only the expanded row grows. Any other row, or one whose message is gone, stays 44.
    if (path.row != currentExpandRow_)
        return 44;
    const LMMessageModel::Ptr message = list()->messageAt(path.row);
    return message ? 65 + LMMessageCell::contentHeight(message->content()) : 44;
}

kit::TableViewCell *LMMessageListViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    auto *cell = static_cast<LMMessageCell *>(table->dequeueReusableCell(LMMessageCell::reuseIdentifier));
    const LMMessageModel::Ptr message = list()->messageAt(path.row);
    // Past the end of the list, the cell is returned as dequeued, without being configured.
    if (!message)
        return cell;
    // Text messages expand rather than open a page, so their rows get no selection highlight.
    cell->setSelectionStyle(message->messageType() == 1 ? kit::TableViewCellSelectionStyle::None
                                                        : kit::TableViewCellSelectionStyle::Default);
    cell->setMessage(message);
    // Shown once, read for good.
    message->setHasBeenRead(true);
    cell->setIsFirstRow(path.row == 0);
    cell->setExpand(path.row == currentExpandRow_);
    cell->setIslastRow(path.row == itemCount() - 1);
    return cell;
}

void LMMessageListViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const LMMessageModel::Ptr message = list()->messageAt(path.row);
    if (!message)
        return;
    if (message->messageType() == 1)
        toggleExpansion(path.row);
    else
        openItemPage(message->content(), message->title());
}

void LMMessageListViewController::toggleExpansion(int row)
{
    QList<kit::IndexPath> reload;
    if (currentExpandRow_ >= 0)
        reload << kit::IndexPath(0, currentExpandRow_);
    // Tapping the expanded row collapses it. Tapping another row collapses the old one and expands
    // the new one, so both rows are reloaded.
    if (row == currentExpandRow_) {
        currentExpandRow_ = -1;
    } else {
        currentExpandRow_ = row;
        reload << kit::IndexPath(0, row);
    }
    tableView()->reloadRowsAtIndexPaths(reload, kit::TableViewRowAnimation::Automatic);
    tableView()->scrollToRowAtIndexPath(kit::IndexPath(0, row), kit::TableViewScrollPosition::None, true);
    // Row heights change here, so the footer is hidden and moved once the animation has run.
    resetFooterViewSilently();
}

