#pragma once
// An older home screen "Miravo" around a three-tab merchant list: passed, to modify and waiting,
// side by side in a paging view, each tab a plain list of rows in reply order. Nothing in the app
// opens it; the merchant list and the home dashboard do its work.
#include "core/LMRequest.h"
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

class MainViewController : public kit::ViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    enum Tab { PassedTab = 1, NotPassedTab = 2, WaitingTab = 3 };

    explicit MainViewController(QObject *parent = nullptr);

    int currentSelectStatus() const { return currentSelectStatus_; }
    // The tab's page counter and rows.
    int pageNumber(int tab) const { return pageNumbers_[index(tab)]; }
    const QList<MerchantListItem> &rows(int tab) const { return rows_[index(tab)]; }
    kit::TableView *tableView(int tab) const { return tables_[index(tab)]; }
    kit::Button *tabButton(int tab) const { return buttons_[index(tab)]; }
    kit::ScrollView *wrapTableScrollView() const { return wrapTableScrollView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Label *emptyTabLabel() const;
    bool isReloading() const { return puller_.isLoading(); }
    // Whether the certification refresh of the last appearance is still on its way (its answer not
    // yet applied).
    bool isRefreshingCertification() const { return certificationRefresh_ && certificationRefresh_->isExecuting(); }

    void getMainFirstPage();
    void getSinglepageAuditList(int pageNumber);
    void changeRecord(kit::Button *sender);
    void refreshView();
    void getNextPageView();

    int numberOfRowsInSection(kit::TableView *table, int) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    static int index(int tab) { return tab == PassedTab ? 0 : tab == WaitingTab ? 2 : 1; }
    int tabOf(const kit::TableView *table) const;
    void selectTab(int tab);
    // Makes tab the current one and loads its page 1 in place of its rows.
    void showTab(int tab);
    qreal contentHeight() const { return 44.0 * qreal(rows(currentSelectStatus_).size()); }
    void colourTabButtons();
    void updateEmptyTabLabel();
    void finishedLoadData();
    void showLoginIfNeeded();
    // The More menu and the home dashboard live in the app above this library.
    void openMoreMenu();
    void openHomeDashboard();

    int currentSelectStatus_ = NotPassedTab;
    int pageNumbers_[3] = {1, 1, 1};
    QList<MerchantListItem> rows_[3];
    bool isPullFresh_ = false;
    ScreenRequest firstPageRequest_{this};
    ScreenRequest runningRequest_{this};
    LMRequest::Ptr certificationRefresh_;
    MerchantListPuller puller_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::Label> chooseBtnBackLabel_;
    QPointer<kit::ScrollView> wrapTableScrollView_;
    QPointer<kit::TableView> tables_[3];
    QPointer<kit::Button> buttons_[3];
    QPointer<kit::Label> emptyLabel_;
};
