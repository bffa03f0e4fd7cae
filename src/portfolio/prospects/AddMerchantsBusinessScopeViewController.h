#pragma once
// The business scope of a prospect, one to pick ("选择经营范围"). The add form and the follow-up
// page push it with the scope chosen so far; it loads the scopes from the server each time it
// opens (mch_service_list), keeps them in the object cache and in businessScope.plist (from which
// the follow-up page names a loaded scope), marks the current one, and hands a picked scope's id
// and name back before it pops itself. The back button hands nothing back.
#include "onboarding/ScopeListViewController.h"

#include <functional>

class AddMerchantsBusinessScopeViewController : public ScopeListViewController {
    Q_OBJECT
public:
    explicit AddMerchantsBusinessScopeViewController(QObject *parent = nullptr);

    // The id of the scope chosen so far, in decimal; empty when none.
    QString businessScopeStr() const { return businessScopeStr_; }
    void setBusinessScopeStr(const QString &text) { businessScopeStr_ = text; }
    // That scope's name, as the opener knows it.
    QString bussinessScopeName() const { return bussinessScopeName_; }
    void setBussinessScopeName(const QString &name) { bussinessScopeName_ = name; }
    using ScopeBlock = std::function<void(int scopeId, const QString &name)>;
    void setAddMerchantsBusinessScopeDidFinished(ScopeBlock block) { addMerchantsBusinessScopeDidFinished_ = std::move(block); }

    // Loads the list unless it is loaded, then runs the block (not after a failed load).
    void setupBusinessScopeWithCompletionBlock(std::function<void()> completion);
    // The scopes of a good reply's result, in order.
    static BusinessScope::List parseBusinessScope(const QJsonObject &reply);
    // Writes businessScope.plist (atomically); false when it could not be written.
    static bool saveBusinessScopeDataToLocalWithArrary(const BusinessScope::List &list);

    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    QString screenTitle() const override { return QStringLiteral("选择经营范围"); }
    kit::View *makeTableHeader() override;
    QString entryText(const BusinessScope &entry) const override { return entry.name(); }
    bool isCurrentEntry(const BusinessScope &entry) const override
    {
        return entry.scopeId() == currentSelectBussinessScope_;
    }
    void entrySelected(const BusinessScope::Ptr &entry) override;

private:
    void markChosenScope();

    QString businessScopeStr_;
    QString bussinessScopeName_;
    ScopeBlock addMerchantsBusinessScopeDidFinished_;
};
