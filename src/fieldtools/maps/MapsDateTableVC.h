#pragma once
// The sign-in date list: the days on which a staff member signed in, ten to a page, more pages
// on a pull-up and page 1 again on a pull-down; a row opens that day's track on the map. Without
// a member set it lists the staff member's own days.
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QJsonValue>
#include <QPointer>
#include <QStringList>

namespace mapslists {

inline constexpr int EmptyLabelTag = 1298;
inline constexpr int PageSize = 10;
// The one empty label of a list screen: made in the content view behind the table, reused.
kit::Label *placeEmptyLabel(kit::View *contentView, kit::View *table, const QString &text);
void removeEmptyLabel(kit::View *contentView);
// The content view and the table of a list screen (clear, without separators), served by screen.
template <class Screen>
kit::TableView *makeListTable(kit::View *root, QPointer<kit::View> &wrapContentView, Screen *screen);
// A row of the two lists: one line with a disclosure indicator and a hairline under it.
kit::TableViewCell *listCell(kit::TableView *table, const QString &text);

template <class Screen>
kit::TableView *makeListTable(kit::View *root, QPointer<kit::View> &wrapContentView, Screen *screen)
{
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    auto *table = new kit::TableView(QRectF(0, 44, w, h - 44), kit::TableViewStyle::Plain, wrapContentView);
    table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(Qt::transparent);
    table->setDataSource(screen);
    table->setDelegate(screen);
    return table;
}

} // namespace mapslists

class MapsDateTableVC : public kit::ViewController,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate,
                        public kit::PullRefreshDelegate {
    Q_OBJECT
public:
    explicit MapsDateTableVC(QObject *parent = nullptr);

    QJsonValue userID() const { return userID_; }
    void setUserID(const QJsonValue &id) { userID_ = id; }
    QString userName() const { return userName_; }
    void setUserName(const QString &name) { userName_ = name; }

    const QStringList &mapsDateArray() const { return mapsDateArray_; }
    // The last page that came (1 before the first).
    int pageNumber() const { return pageNumber_; }
    int total() const { return total_; }
    bool isPullDown() const { return pullDown_; }
    bool isLoading() const { return loading_; }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::TableView *mapsDateTabelView() const { return mapsDateTabelView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::RefreshTableHeaderView *refreshHeaderView() const { return refreshHeaderView_; }
    kit::LoadMoreTableFooterView *loadMoreFooterView() const { return loadMoreFooterView_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    void backButtonClicked();

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override { return int(mapsDateArray_.size()); }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool willDecelerate) override;
    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *pullView) override;
    bool pullRefreshIsLoading(kit::View *) override { return loading_; }

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    // Sends the page; false (and the loading state ended) when it may not be sent now.
    bool loadPage(int page);
    void finishLoading();
    void placeFooter();

    QJsonValue userID_;
    QString userName_;
    QStringList mapsDateArray_;
    int pageNumber_ = 1;
    int total_ = 0;
    bool pullDown_ = false;
    bool loading_ = false;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::TableView> mapsDateTabelView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::RefreshTableHeaderView> refreshHeaderView_;
    QPointer<kit::LoadMoreTableFooterView> loadMoreFooterView_;
    ScreenRequest runningRequest_{this};
};
