#pragma once
// The sign-in date list: the days on which a staff member signed in, ten to a page, more pages
// on a pull-up and page 1 again on a pull-down; a row opens that day's track on the map. Without
// a member set it lists the staff member's own days.
#include "fieldtools/maps/MapsListScreen.h"

#include <QJsonValue>
#include <QStringList>

class MapsDateTableVC : public MapsListScreen {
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
    kit::TableView *mapsDateTabelView() const { return table(); }

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override { return int(mapsDateArray_.size()); }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    // PullRefreshDelegate
    void pullRefreshDidTrigger(kit::View *pullView) override;

protected:
    void viewDidLoad() override;

private:
    // Sends the page; false (and the loading state ended) when it may not be sent now.
    bool loadPage(int page);

    QJsonValue userID_;
    QString userName_;
    QStringList mapsDateArray_;
    int pageNumber_ = 1;
    int total_ = 0;
};
