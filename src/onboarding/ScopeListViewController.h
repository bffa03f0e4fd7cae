#pragma once
// The common part of the business-class lists of a merchant application: the business scopes
// (or MCC groups) and the MCCs of a group. Each is a pushed screen with a top bar ("返回"), a
// table of one-line rows and, while its list loads, a loading view over the table. The list is
// loaded once per screen; a pick writes the shared application record.
//
// The row of the current choice carries the check mark and the accent blue; in the correction of
// a rejected application its colour tells the audit of the business class instead: grey when it
// passed, red while its rejection has not been looked at, blue once it has (any tap counts).
#include "core/LMRequest.h"
#include "core/merchants/BusinessScope.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <functional>
#include <optional>

class ScopeListViewController : public kit::ViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
    Q_OBJECT
public:
    // The object-cache entry that keeps the last list loaded (300 s); nothing reads it.
    static const QString LocalCacheKeyBusinessScope;
    static constexpr double BusinessScopeCacheSeconds = 300;

    explicit ScopeListViewController(QObject *parent = nullptr);

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::TableView *tableView() const { return tableView_; }
    // The loading view over the table while the list loads (hidden once it ended).
    kit::View *dataLoadingView() const { return dataLoadingView_; }
    // The wizard's progress bar (null on screens without it).
    CreateMerchantsProgressView *progressView() const { return progressView_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    // The rows; null until a load succeeded.
    const std::optional<BusinessScope::List> &businessScopeArray() const { return businessScopeArray_; }
    // The choice made on this screen: id (-1 none) and name.
    int currentSelectBussinessScope() const { return currentSelectBussinessScope_; }
    QString currentSelectBussinessScopeName() const { return currentSelectBussinessScopeName_; }

    // Back without choosing.
    void navigationBack();

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(kit::TableView *, int) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void viewDidLoad() override;

    virtual QString screenTitle() const = 0;
    // Whether the screen shows the wizard's progress bar under its top bar.
    virtual bool showsProgress() const { return false; }
    // The view above the first row.
    virtual kit::View *makeTableHeader() = 0;
    // The header of the business-scope lists: "请选择最接近您经营范围的选项" over a full-width line.
    static kit::View *makeScopePromptHeader();
    virtual QString entryText(const BusinessScope &entry) const = 0;
    // Whether the entry is the current choice (check mark).
    virtual bool isCurrentEntry(const BusinessScope &entry) const = 0;
    // A tap on an entry, after the common steps (deselect, audit acknowledgement).
    virtual void entrySelected(const BusinessScope::Ptr &entry) = 0;

    // Sends the list request as the running one, unless one runs: a refusal hides the loading
    // view and shows the server's alert; an expired session presents the login (the loading view
    // stays); any other failure hides the loading view and shows the network tip. A good reply's
    // rows (parse) become the list, kept in the object cache, and then done runs.
    using Parse = std::function<BusinessScope::List(const QJsonObject &reply)>;
    void loadList(LMRequest::Ptr request, Parse parse, std::function<void()> done);
    void hideLoadingView();
    void setCurrentChoice(int scopeId, const QString &name);

    std::optional<BusinessScope::List> businessScopeArray_;
    int currentSelectBussinessScope_ = -1;
    QString currentSelectBussinessScopeName_;

private:
    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::View> dataLoadingView_;
    QPointer<CreateMerchantsProgressView> progressView_;
    ScreenRequest runningRequest_{this};
};
