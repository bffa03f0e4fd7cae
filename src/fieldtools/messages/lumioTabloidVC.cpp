/*
 * Supplies MessagePagesScreen's hooks for the bulletins. Every hook reads the list afresh from the
 * session through list(). fetchPage merges a page's items into that list and reports whether
 * another page may follow. The row hooks read a copy of the list's items, so a row index outside
 * it is ignored.
 */
#include "fieldtools/messages/lumioTabloidVC.h"

#include "core/AccountInfo.h"
#include "fieldtools/messages/LumioTabloidCell.h"

lumioTabloidVC::lumioTabloidVC(QObject *parent) : MessagePagesScreen(parent) {}

std::shared_ptr<LumioTabloidList> lumioTabloidVC::list()
{
    return AccountInfo::sharedAccountInfo()->lumioTabloidList();
}

int lumioTabloidVC::itemCount()
{
    return int(list()->lumioTabloidmessages().size());
}

int lumioTabloidVC::nextPageNumber()
{
    // The number of full pages already held gives the next page number (pages count from 0). For
    // example, 10 items give page 1, and 25 items give page 2.
    return itemCount() / PageSize;
}

LMRequest::Ptr lumioTabloidVC::fetchPage(int pageNumber, PageDone done)
{
    // The list is captured when the fetch starts, so the page is merged into that list even if the
    // session hands out another one before the reply arrives.
    std::shared_ptr<LumioTabloidList> target = list();
    return LumioTabloidModel::getLumioTabloidWithPageNumber(
        pageNumber, PageSize, [target, done](int count, const LumioTabloidModel::List &items, const kit::Error &error) {
            if (!error.isNull()) {
                // A failed page offers no further page.
                done(error, false);
                return;
            }
            target->addMessagesToLumioTabloidList(items);
            // The reply carries no page total: a full page says that another may follow.
            done(kit::Error(), count >= PageSize);
        });
}

void lumioTabloidVC::saveList()
{
    list()->saveLumioTabloidMessages();
}

void lumioTabloidVC::registerCells(kit::TableView *table)
{
    table->registerCell(LumioTabloidCell::reuseIdentifier, [] { return new LumioTabloidCell; });
}

kit::TableViewCell *lumioTabloidVC::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    auto *cell = static_cast<LumioTabloidCell *>(table->dequeueReusableCell(LumioTabloidCell::reuseIdentifier));
    const LumioTabloidModel::List items = list()->lumioTabloidmessages();
    // A row outside the copied items gets the dequeued cell back without any content set.
    if (path.row < 0 || path.row >= items.size())
        return cell;
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Default);
    cell->setMessage(items.at(path.row));
    cell->setIsFirstRow(path.row == 0);
    // Cells are reused, so the expanded state is cleared on each row, because no row expands here.
    cell->setExpand(false);
    cell->setIslastRow(path.row == items.size() - 1);
    return cell;
}

void lumioTabloidVC::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const LumioTabloidModel::List items = list()->lumioTabloidmessages();
    if (path.row < 0 || path.row >= items.size())
        return;
    const LumioTabloidModel::Ptr item = items.at(path.row);
    // The read flag is set and the row reloaded to redraw it before the page opens. The item's
    // content is used as the page address.
    item->setHasBeenRead(true);
    table->reloadRowsAtIndexPaths({path});
    openItemPage(item->content(), item->title());
}
