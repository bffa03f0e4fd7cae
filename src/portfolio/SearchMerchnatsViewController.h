#pragma once
// The skeleton of a merchant search "开户支行": a search field over a table of one empty row. It
// sends nothing and lists nothing; nothing in the app opens it.
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>

class SearchMerchnatsViewController : public kit::ViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public kit::TextFieldDelegate {
    Q_OBJECT
public:
    explicit SearchMerchnatsViewController(QObject *parent = nullptr);

    kit::TextField *searchTextField() const { return searchTextField_; }
    kit::TableView *searchTableView() const { return tableView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }

    int numberOfRowsInSection(kit::TableView *, int) override { return 1; }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    void cancel();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::TextField> searchTextField_;
};
