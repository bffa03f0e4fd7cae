#pragma once
// What the message centre and the bulletins share: a list screen of the member's cached items
// with the pull-down refresh header, the load-more footer, the no-data label, the first page
// fetched each time the screen is shown and further pages on demand. The list itself lives with
// the session (AccountInfo); the screen asks it for every row.
//
// Each screen keeps one running fetch: a new one replaces it, and it is cancelled when the screen
// goes, so a late page never reaches a screen that is gone.
#include "core/LMRequest.h"
#include "platform/Error.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <functional>

#include "ui/ImitateNavigationBarView.h"

class MessagePagesScreen : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public kit::PullRefreshDelegate {
    Q_OBJECT
public:
    static constexpr int PageSize = 10;
    static const QString NoDataTips;   // "没有未读消息"

    explicit MessagePagesScreen(QObject *parent = nullptr);
    ~MessagePagesScreen() override;

    // Outlets and state.
    kit::View *containerView() const { return containerView_; }
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::TableView *tableView() const { return tableView_; }
    kit::RefreshTableHeaderView *refreshHeaderView() const { return refreshHeaderView_; }
    kit::LoadMoreTableFooterView *refreshFooterView() const { return refreshFooterView_; }
    kit::Label *noDataTipsLabel() const { return noDataTipsLabel_; }
    bool loading() const { return loading_; }
    int currentExpandRow() const { return currentExpandRow_; }

    void navigationBack();
    // The first page (pull-down, and each time the screen is shown) and the next one (the footer).
    void getLatestMessages();
    void getNextPageMessages();

    void addFooterViewIfNecessary();
    void removeFooterView();
    void resetFooterViewFrame();
    // Hides the footer and puts it back in place 0.6 s later (after a row's height changed).
    void resetFooterViewSilently();
    void addNoDataTipsViewIfNecessary();
    void didFinishLoadingData();

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override { return itemCount(); }
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool willDecelerate) override;
    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *pullView) override;
    bool pullRefreshIsLoading(kit::View *) override { return loading_; }

protected:
    // The end of a page fetch: the error (null on success; the items are merged by then) and
    // whether a further page is to be offered.
    using PageDone = std::function<void(const kit::Error &error, bool morePages)>;

    virtual QString barTitle() const = 0;
    virtual int itemCount() = 0;
    virtual int firstPageNumber() const = 0;
    virtual int nextPageNumber() = 0;
    // Starts the fetch of a page; the subclass merges what arrives and then calls done.
    virtual LMRequest::Ptr fetchPage(int pageNumber, PageDone done) = 0;
    // Writes the list's read flags to its file.
    virtual void saveList() = 0;
    virtual void registerCells(kit::TableView *table) = 0;

    // Pushes the in-app web page of an item: its address (only a web address is loaded: it comes
    // from a server) under its title, or "消息详情" without one.
    void openItemPage(const QString &address, const QString &title);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int currentExpandRow_ = -1;

private:
    void fetch(int pageNumber, bool firstPage);
    void pageArrived(bool firstPage, const kit::Error &error, bool morePages);
    void cancelRunningFetch();

    QPointer<kit::View> containerView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::RefreshTableHeaderView> refreshHeaderView_;
    QPointer<kit::LoadMoreTableFooterView> refreshFooterView_;
    QPointer<kit::Label> noDataTipsLabel_;
    bool loading_ = false;
    LMRequest::Ptr running_;
};
