#pragma once
// "我的商户": the staff member's merchant applications in two tabs side by side in a paging view,
// "待修改" (rejected applications to correct, shown first) and "已提交" (waiting, passed, re-audit
// and abnormal, grouped under "今天", "昨天" and "更早" by the day of submission). Each tab's title
// carries the server's total. One first-page call fills both tabs; pages of ten rows, pull-down
// refreshes and tab changes go through the per-tab page call. A row opens its detail page.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "portfolio/MerchantListItem.h"
#include "portfolio/MerchantListPuller.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class MyMerchantsViewController : public kit::ViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum Tab { SubmittedTab = 1, NotPassedTab = 2 };

    explicit MyMerchantsViewController(QObject *parent = nullptr);

    int currentSelectStatus() const { return currentSelectStatus_; }
    int curSubmitPageNum() const { return curSubmitPageNum_; }
    int curNotPassedPageNum() const { return curNotPassedPageNum_; }
    bool isReloading() const { return puller_.isLoading(); }
    // A page load is on its way.
    bool isPageLoading() const { return runningRequest_.isRunning(); }
    bool isClickedSelectedRow() const { return isClickedSelectedRow_; }
    const QList<MerchantListItem> &notPassedAuditDatas() const { return notPassedAuditDatas_; }
    const QList<MerchantListItem> &todayArray() const { return todayArray_; }
    const QList<MerchantListItem> &yestedayArray() const { return yestedayArray_; }
    const QList<MerchantListItem> &moreArray() const { return moreArray_; }
    const QStringList &sectionIndexTitles() const { return sectionIndexTitles_; }
    // The submitted tab's sections, one group per title.
    QList<QList<MerchantListItem>> sectionedMerchantsArray() const;

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::Button *submitDataButton() const { return submitDataButton_; }
    kit::Button *notPassedAuditDataButton() const { return notPassedAuditDataButton_; }
    kit::ScrollView *wrapTableScrollView() const { return wrapTableScrollView_; }
    kit::TableView *notPassedTabelView() const { return notPassedTabelView_; }
    kit::TableView *submitTabelView() const { return submitTabelView_; }
    kit::TableView *currentTableView() const;
    // The empty-tab text while it is shown, else null.
    kit::Label *emptyTabLabel() const;
    const MerchantListPuller &puller() const { return puller_; }

    // The first page of both tabs (busy tip); `completion` runs after a successful reply.
    void getMainFirstPageAllDataArrayWithCompletionBlock(std::function<void()> completion);
    // One page of the current tab.
    void getSinglepageAuditList(int pageNumber);
    // A tab button's action (its tag names the tab).
    void changeRecord(kit::Button *sender);
    // Page 1 of the current tab, replacing its rows; both page counters back to 1.
    void refreshView();
    // The next page of the current tab, added to its rows.
    void getNextPageView();

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(kit::TableView *table) override;
    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &) override;
    qreal heightForHeaderInSection(kit::TableView *table, int) override;
    kit::View *viewForHeaderInSection(kit::TableView *table, int section) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setupTabs(kit::View *root);
    void setupTables(kit::View *root);
    void colourTabButtons();
    void selectTab(int tab);
    // Makes tab the current one and loads its page 1 in place of its rows.
    void showTab(int tab);
    void separateTimeToDataWithArray(const QJsonArray &rows, bool isPullFresh, int totalElements);
    void addNotPassedRows(const QJsonArray &rows, bool isPullFresh, int totalElements);
    void updateEmptyTabLabel();
    void finishedLoadData();
    qreal contentHeight(kit::TableView *table) const;
    const QList<MerchantListItem> *sectionRows(int section) const;
    void openDetailPage(int tab, const QJsonValue &merchantId);
    void openMap();

    int currentSelectStatus_ = NotPassedTab;
    int curSubmitPageNum_ = 1;
    int curNotPassedPageNum_ = 1;
    bool isPullFresh_ = false;
    bool isClickedSelectedRow_ = false;
    QList<MerchantListItem> notPassedAuditDatas_;
    QList<MerchantListItem> todayArray_;
    QList<MerchantListItem> yestedayArray_;
    QList<MerchantListItem> moreArray_;
    QStringList sectionIndexTitles_;
    // Which group (0 today, 1 yesterday, 2 older) each section shows.
    QList<int> sectionGroups_;

    ScreenRequest firstPageRequest_{this};
    ScreenRequest runningRequest_{this};
    MerchantListPuller puller_;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::Label> chooseBtnBackLabel_;
    QPointer<kit::Button> submitDataButton_;
    QPointer<kit::Button> notPassedAuditDataButton_;
    QPointer<kit::ScrollView> wrapTableScrollView_;
    QPointer<kit::TableView> notPassedTabelView_;
    QPointer<kit::TableView> submitTabelView_;
    QPointer<kit::Label> emptyLabel_;
};
