#pragma once
// The staff list of a manager: the field staff under them, reloaded each time the list shows;
// a row opens that member's sign-in dates.
#include "fieldtools/maps/MapsListScreen.h"
#include "fieldtools/maps/SignInReplies.h"

#include <QList>

class MapsPersonnelViewController : public MapsListScreen {
    Q_OBJECT
public:
    explicit MapsPersonnelViewController(QObject *parent = nullptr);

    // The staff rows ({id, userName}) as the server sent them.
    const QList<signin::StaffRow> &mapsPersonArray() const { return mapsPersonArray_; }
    kit::TableView *mapsPersonTabelView() const { return table(); }

    void loadStaff();

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override { return int(mapsPersonArray_.size()); }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *pullView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<signin::StaffRow> mapsPersonArray_;
};
