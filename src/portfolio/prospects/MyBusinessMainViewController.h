#pragma once
// "我的商机": the staff member's prospects with their follow-up status, highest status first. The
// list is loaded each time the screen comes on screen, by a pull-down and whenever a scroll comes
// to rest. "添加" opens the add form, a row the follow-up page.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <functional>

// A row of the list: name, status, shop name and time of the last change.
class BusinessTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit BusinessTableViewCell(const QString &reuseIdentifier);
    kit::Label *titleLabel() const { return titleLabel_; }
    kit::Label *statusLabel() const { return statusLabel_; }
    kit::Label *addressLabel() const { return addressLabel_; }
    kit::Label *timeLabel() const { return timeLabel_; }
    kit::ImageView *bottomLineView() const { return bottomLineView_; }

    // Fills the row from a prospect; a status outside 0 to 3 shows no status.
    void showProspect(const LatentMerchant &prospect);

private:
    QPointer<kit::Label> titleLabel_;
    QPointer<kit::Label> statusLabel_;
    QPointer<kit::Label> addressLabel_;
    QPointer<kit::Label> timeLabel_;
    QPointer<kit::ImageView> bottomLineView_;
};

class MyBusinessMainViewController : public kit::ViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate,
                                     public kit::PullRefreshDelegate {
    Q_OBJECT
public:
    explicit MyBusinessMainViewController(QObject *parent = nullptr);
    ~MyBusinessMainViewController() override;

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *warpSrollView() const { return warpSrollView_; }
    kit::TableView *businessTabelView() const { return businessTabelView_; }
    kit::RefreshTableHeaderView *refreshHeaderView() const { return refreshHeaderView_; }
    // The empty-list text while it is shown, else null.
    kit::Label *emptyLabel() const;
    const QList<LatentMerchant> &businessArray() const { return businessArray_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }
    bool isLoading() const { return reloading_; }

    // Loads the list; the block runs after a successful load. Nothing happens while a load runs.
    void getMyBusinessDataWithCompletionBlock(std::function<void()> completion);
    void addMyBusinessMerchants();
    void backButtonClicked();

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    bool canEditRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return false; }
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 60; }
    qreal heightForHeaderInSection(kit::TableView *, int) override { return 38; }
    kit::View *viewForHeaderInSection(kit::TableView *, int) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    // ScrollViewDelegate (the table and the scroll area)
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *) override;
    bool pullRefreshIsLoading(kit::View *) override { return reloading_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void createRefreshHeader();
    void doneLoadingTableViewData();
    void showEmptyLabel();
    void removeEmptyLabel();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> warpSrollView_;
    QPointer<kit::TableView> businessTabelView_;
    QPointer<kit::RefreshTableHeaderView> refreshHeaderView_;
    QPointer<kit::Label> emptyLabel_;
    QList<LatentMerchant> businessArray_;
    ScreenRequest runningRequest_{this};
    bool reloading_ = false;
};
