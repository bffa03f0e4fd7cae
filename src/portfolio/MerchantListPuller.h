#pragma once
// The paging of a merchant list's current table: the pull-down refresh header and the load-more
// footer, the loading state while a page is on its way, and how a page joins the tab's rows.
// The header lives on one table at a time and is rebuilt when the list moves it; the footer sits
// under the rows at all times (also when every row is loaded), as wide as the table and as high
// as the screen, at the greater of the table's height and its content height.
#include "core/LMRequest.h"
#include "platform/ui/TableView.h"
#include "portfolio/MerchantListItem.h"
#include "ui/ReplyRoad.h"

#include <QList>
#include <QPointer>
#include <functional>

class MerchantListPuller : public kit::PullRefreshDelegate {
public:
    MerchantListPuller() = default;
    MerchantListPuller(const MerchantListPuller &) = delete;
    MerchantListPuller &operator=(const MerchantListPuller &) = delete;

    // What a pull asks of the list, run on the next loop turn (once the pull view has taken its
    // loading look) while context lives: page 1 again from the header, the next page from the footer.
    void setLoads(const QObject *context, std::function<void()> refresh, std::function<void()> nextPage);

    // Puts a new header on the table (the old one goes) and the footer under its rows.
    void attach(kit::TableView *table, qreal screenHeight, qreal contentHeight);
    // Places the footer again for the table's content height.
    void placeFooter(kit::TableView *table, qreal screenHeight, qreal contentHeight);
    // The page has come or failed: loading ends on both views and the footer goes under the rows.
    void finishLoading(kit::TableView *table, qreal screenHeight, qreal contentHeight);
    // A page that did not come: loading ends and the header is put back, the rows stay as they are.
    void pageFailed(kit::TableView *table, qreal screenHeight, qreal contentHeight);
    bool isLoading() const { return loading_; }

    // The table's scroll callbacks, passed on while the table is the one they live on.
    void scrolled(kit::ScrollView *scrollView);
    void endedDragging(kit::ScrollView *scrollView);

    kit::RefreshTableHeaderView *header() const { return header_; }
    kit::LoadMoreTableFooterView *footer() const { return footer_; }

    // How a page of rows joins the rows a tab holds: an empty tab takes the page; a refresh drops
    // what the tab holds first; the page is added only while the tab holds fewer rows than the
    // server's total, so a full tab stays as it is (its page counter still moves on).
    struct PageJoin {
        bool dropHeld = false;
        bool addPage = false;
    };
    static PageJoin pageJoin(qsizetype heldRows, bool refresh, int total);
    static void joinPage(QList<MerchantListItem> &rows, const QList<MerchantListItem> &page, bool refresh, int total);

    // The requests of a list: first_mch_page2 with the access token ("请求首页数据"), and a page of
    // merchant_list2 for an audit-status filter with page size 10 ("请求单个页面的列表"), its page
    // parameters named as the list asks: pageNo/pageSize or page.pn/page.size.
    enum class PageParamNames { PageNo, PagePn };
    static LMRequest::Ptr firstPageRequest();
    static LMRequest::Ptr pageRequest(PageParamNames names, int pageNumber, const QString &auditStatus);
    // How a list's replies go on the reply road: an expired session presents the login with the
    // home stack popped to its root. The first page: a failure shows the network-error tip, a
    // refusal runs `refused` (the list ends its loading) and shows its alert. A later page: a
    // failure or an expired session first runs `unanswered` (the header is put back) and shows no
    // tip, a refusal runs `refused` and shows its alert.
    static ReplyRoadWay firstPageWay(std::function<void()> refused);
    static ReplyRoadWay pageWay(std::function<void()> unanswered, std::function<void()> refused);

    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *pullView) override;
    bool pullRefreshIsLoading(kit::View *) override { return loading_; }

private:
    QPointer<const QObject> context_;
    std::function<void()> refresh_;
    std::function<void()> nextPage_;
    bool loading_ = false;
    QPointer<kit::TableView> table_;
    QPointer<kit::RefreshTableHeaderView> header_;
    QPointer<kit::LoadMoreTableFooterView> footer_;
};
