/*
 * Drives pull-down refresh and load-more for whichever table a merchant list shows. attach
 * rebuilds the header on that table and places the shared footer. The header and footer call
 * pullRefreshDidTrigger, which marks loading and defers the refresh or next-page callback given to
 * setLoads. finishLoading or pageFailed end the loading once the list has its page. Scroll
 * callbacks are passed on only for the attached table, and static helpers build the two list
 * requests, decide how a page joins held rows, and set how replies are routed.
 */
#include "portfolio/MerchantListPuller.h"

#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "platform/RunLoop.h"

#include <algorithm>

void MerchantListPuller::setLoads(const QObject *context, std::function<void()> refresh, std::function<void()> nextPage)
{
    context_ = context;
    refresh_ = std::move(refresh);
    nextPage_ = std::move(nextPage);
}

void MerchantListPuller::attach(kit::TableView *table, qreal screenHeight, qreal contentHeight)
{
    // deleteLater waits for the event loop, so the old header outlives the current call.
    if (header_) {
        header_->removeFromSuperview();
        header_->deleteLater();
    }
    table_ = table;
    // The frame sits one table height above row 0, out of sight until the user pulls down past the
    // top.
    header_ = new kit::RefreshTableHeaderView(QRectF(0, -table->height(), table->width(), table->height()), table);
    header_->setDelegate(this);
    header_->refreshLastUpdatedDate();
    // The footer is made once, on the first table; placeFooter moves it to later tables.
    if (!footer_) {
        // The width is a fixed 320, not the table's width.
        footer_ = new kit::LoadMoreTableFooterView(QRectF(0, 0, 320, screenHeight), table);
        footer_->setDelegate(this);
    }
    placeFooter(table, screenHeight, contentHeight);
}

void MerchantListPuller::placeFooter(kit::TableView *table, qreal screenHeight, qreal contentHeight)
{
    if (!footer_ || !table)
        return;
    if (footer_->superview() != table)
        table->addSubview(footer_);
    // With 3 rows of 44 in a 400-high table the content is 132, so the footer sits at y 400; with
    // 20 rows (880) it sits at 880, just under the last row.
    footer_->setFrame(QRectF(0, std::max(table->height(), contentHeight), 320, screenHeight));
}

void MerchantListPuller::finishLoading(kit::TableView *table, qreal screenHeight, qreal contentHeight)
{
    // Cleared before the table check, so even a null table ends the loading that
    // pullRefreshIsLoading reports.
    loading_ = false;
    if (!table)
        return;
    // Only views that sit on this table are told, since after a tab change they may sit on another
    // table.
    if (header_ && header_->superview() == table)
        header_->dataSourceDidFinishedLoading(table);
    if (footer_ && footer_->superview() == table)
        footer_->dataSourceDidFinishedLoading(table);
    placeFooter(table, screenHeight, contentHeight);
}

void MerchantListPuller::pageFailed(kit::TableView *table, qreal screenHeight, qreal contentHeight)
{
    finishLoading(table, screenHeight, contentHeight);
    // Reattaching replaces the header with a new one and places the footer again for the current
    // rows.
    if (table)
        attach(table, screenHeight, contentHeight);
}

void MerchantListPuller::pullRefreshDidTrigger(kit::View *pullView)
{
    loading_ = true;
    // Any other pull view, the footer included, asks for the next page.
    const bool refresh = pullView && pullView == header_.data();
    if (!context_)
        return;
    // A delay of 0 runs the load on a later loop turn, and context_ ties it to that object's life.
    kit::after(0, [this, refresh] {
        const std::function<void()> &load = refresh ? refresh_ : nextPage_;
        if (load)
            load();
    }, context_);
}

void MerchantListPuller::scrolled(kit::ScrollView *scrollView)
{
    // Callbacks from the paging scroll view, or from a table that is no longer attached, are
    // ignored.
    if (!scrollView || scrollView != table_.data())
        return;
    if (header_)
        header_->scrollViewDidScroll(scrollView);
    if (footer_)
        footer_->scrollViewDidScroll(scrollView);
}

void MerchantListPuller::endedDragging(kit::ScrollView *scrollView)
{
    if (!scrollView || scrollView != table_.data())
        return;
    if (header_)
        header_->scrollViewDidEndDragging(scrollView);
    if (footer_)
        footer_->scrollViewDidEndDragging(scrollView);
}

// Examples: 0 held gives {false, true}, so the page is added whatever the total; a refresh with 25
// held and total 30 gives {true, true}; a refresh with total 0 gives {true, false}, leaving the
// tab empty; a load-more with 30 held and total 30 gives {false, false}.
MerchantListPuller::PageJoin MerchantListPuller::pageJoin(qsizetype heldRows, bool refresh, int total)
{
    if (heldRows == 0)
        return {false, true};
    if (refresh)
        return {true, 0 < total};
    return {false, heldRows < total};
}

void MerchantListPuller::joinPage(QList<MerchantListItem> &rows, const QList<MerchantListItem> &page, bool refresh, int total)
{
    const PageJoin join = pageJoin(rows.size(), refresh, total);
    if (join.dropHeld)
        rows.clear();
    if (join.addPage)
        rows.append(page);
}

LMRequest::Ptr MerchantListPuller::firstPageRequest()
{
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("first_mch_page2")),
        QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}}, QStringLiteral("GET"));
    // The page name is set only on a built request; a null one is passed back as it is.
    if (request)
        request->setRequestPageName(QStringLiteral("请求首页数据"));
    return request;
}

LMRequest::Ptr MerchantListPuller::pageRequest(PageParamNames names, int pageNumber, const QString &auditStatus)
{
    // Any other value uses the page.pn and page.size names.
    const bool pageNo = names == PageParamNames::PageNo;
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("merchant_list2")),
        QVariantList{QVariantMap{{pageNo ? QStringLiteral("pageNo") : QStringLiteral("page.pn"), QString::number(pageNumber)}},
                     QVariantMap{{pageNo ? QStringLiteral("pageSize") : QStringLiteral("page.size"), QStringLiteral("10")}},
                     QVariantMap{{QStringLiteral("auditStatus"), auditStatus}},
                     QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}}},
        QStringLiteral("GET"));
    if (request)
        request->setRequestPageName(QStringLiteral("请求单个页面的列表"));
    return request;
}

ReplyRoadWay MerchantListPuller::firstPageWay(std::function<void()> refused)
{
    ReplyRoadWay way;
    way.popMainToRoot = true;
    // Here the alert shows first and the list's callback runs after it; pageWay runs them the
    // other way round.
    way.refused = [refused = std::move(refused)](const ServerReply &read) {
        showRefusalAlert(read);
        if (refused)
            refused();
    };
    return way;
}

ReplyRoadWay MerchantListPuller::pageWay(std::function<void()> unanswered, std::function<void()> refused)
{
    ReplyRoadWay way;
    way.popMainToRoot = true;
    // false keeps the reply road from showing its own network-error tip for a later page.
    way.networkTip = false;
    way.unanswered = std::move(unanswered);
    way.refused = [refused = std::move(refused)](const ServerReply &read) {
        if (refused)
            refused();
        showRefusalAlert(read);
    };
    return way;
}
