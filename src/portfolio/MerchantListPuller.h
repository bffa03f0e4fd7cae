#pragma once
// The pull-down refresh header and the load-more footer of a merchant list's current table.
// The header lives on one table at a time and is rebuilt when the list moves it; the footer sits
// under the rows at all times (also when every row is loaded), as wide as the table and as high
// as the screen, at the greater of the table's height and its content height.
#include "platform/ui/TableView.h"

#include <QPointer>

class MerchantListPuller {
public:
    // Puts a new header on the table (the old one goes) and the footer under its rows.
    void attach(kit::TableView *table, kit::PullRefreshDelegate *delegate, qreal screenHeight, qreal contentHeight);
    // Places the footer again for the table's content height.
    void placeFooter(kit::TableView *table, qreal screenHeight, qreal contentHeight);
    // Tells both views that loading has ended.
    void finishLoading(kit::TableView *table);
    // The table's scroll callbacks, passed on while the table is the one they live on.
    void scrolled(kit::ScrollView *scrollView);
    void endedDragging(kit::ScrollView *scrollView);

    kit::RefreshTableHeaderView *header() const { return header_; }
    kit::LoadMoreTableFooterView *footer() const { return footer_; }
    bool isHeader(const kit::View *view) const { return view && view == header_.data(); }

private:
    QPointer<kit::TableView> table_;
    QPointer<kit::RefreshTableHeaderView> header_;
    QPointer<kit::LoadMoreTableFooterView> footer_;
};
