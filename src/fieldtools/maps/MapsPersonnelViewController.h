#pragma once
// The staff list of a manager: the field staff under them, reloaded each time the list shows;
// a row opens that member's sign-in dates.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QJsonArray>
#include <QPointer>

class MapsPersonnelViewController : public kit::ViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate,
                                    public kit::PullRefreshDelegate {
    Q_OBJECT
public:
    explicit MapsPersonnelViewController(QObject *parent = nullptr);

    // The staff rows ({id, userName}) as the server sent them.
    const QJsonArray &mapsPersonArray() const { return mapsPersonArray_; }
    bool isLoading() const { return loading_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::TableView *mapsPersonTabelView() const { return mapsPersonTabelView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::RefreshTableHeaderView *refreshHeaderView() const { return refreshHeaderView_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    void backButtonClicked();
    void loadStaff();

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override { return int(mapsPersonArray_.size()); }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *pullView) override;
    bool pullRefreshIsLoading(kit::View *) override { return loading_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void makeRefreshHeader();
    void finishLoading();

    QJsonArray mapsPersonArray_;
    bool loading_ = false;
    bool pullDown_ = false;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::TableView> mapsPersonTabelView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::RefreshTableHeaderView> refreshHeaderView_;
    ScreenRequest runningRequest_{this};
};
