#pragma once
// What the two sign-in record lists (the staff list and a member's sign-in dates) share: the
// content view with a plain table of 44-point rows, the top bar with its back button, the
// pull-down header and, where the list pages, the load-more footer; the loading flag the pull views
// wait on; and the one running request, given up (with its loading state ended) when the list goes.
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

namespace mapslists {

inline constexpr int EmptyLabelTag = 1298;
inline constexpr int PageSize = 10;
// The one empty label of a list screen: made in the content view behind the table, reused.
kit::Label *placeEmptyLabel(kit::View *contentView, kit::View *table, const QString &text);
void removeEmptyLabel(kit::View *contentView);
// A row of the two lists: one line with a disclosure indicator and a hairline under it.
kit::TableViewCell *listCell(kit::TableView *table, const QString &text);

} // namespace mapslists

class MapsListScreen : public kit::ViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate,
                       public kit::PullRefreshDelegate {
    Q_OBJECT
public:
    bool isLoading() const { return loading_; }
    bool isPullDown() const { return pullDown_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::RefreshTableHeaderView *refreshHeaderView() const { return refreshHeaderView_; }
    kit::LoadMoreTableFooterView *loadMoreFooterView() const { return loadMoreFooterView_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    void backButtonClicked();

    // TableViewDelegate
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return RowHeight; }
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool willDecelerate) override;
    // PullRefreshDelegate
    bool pullRefreshIsLoading(kit::View *) override { return loading_; }

protected:
    static constexpr qreal RowHeight = 44;

    explicit MapsListScreen(QObject *parent = nullptr);
    // Builds the content view, the table, the pull-down header (and the footer when the list
    // pages) and the top bar with its title; call from viewDidLoad.
    void setUpList(const QString &title, bool pages);
    // A fresh pull-down header in place of the old one.
    void makeRefreshHeader();
    // The end of a load: the loading flag cleared, the pull views told, the footer re-placed.
    void finishLoading();
    kit::TableView *table() const { return table_; }

    void viewWillDisappear(bool animated) override;

    bool loading_ = false;
    bool pullDown_ = false;
    ScreenRequest runningRequest_{this};

private:
    void placeFooter();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::TableView> table_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::RefreshTableHeaderView> refreshHeaderView_;
    QPointer<kit::LoadMoreTableFooterView> loadMoreFooterView_;
};
