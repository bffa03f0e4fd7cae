/*
 * Shows the business scopes as a checkable list and reports the one picked. viewDidLoad loads the
 * list through setupBusinessScopeWithCompletionBlock, which sends no request when
 * businessScopeArray_ is already set. Otherwise loadList fetches mch_service_list and parses it
 * with parseBusinessScope. On completion the list is written to the plist before the caller's
 * block runs. That block marks the entry whose id matches businessScopeStr_ and reloads the table.
 * Picking a row sets the current choice, calls the finish block with the id and name, and
 * navigates back.
 */
#include "portfolio/prospects/AddMerchantsBusinessScopeViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerAddress.h"
#include "core/Units.h"
#include "platform/Image.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/WidgetLoading.h"

using namespace Qt::StringLiterals;

namespace {
// Reuse identifier of the rows, which cellForRowAtIndexPath reads back as
// CreateMerchantsTableviewCell.
const QString CellIdentifier = QStringLiteral("CellIdentifier");
} // namespace

AddMerchantsBusinessScopeViewController::AddMerchantsBusinessScopeViewController(QObject *parent)
    : ScopeListViewController(parent)
{
    setObjectName(QStringLiteral("AddMerchantsBusinessScopeViewController"));
}

void AddMerchantsBusinessScopeViewController::viewDidLoad()
{
    ScopeListViewController::viewDidLoad();
    setupBusinessScopeWithCompletionBlock([this] {
        // The choice is marked before the reload, so the rows drawn by that reload already carry
        // the checkmark.
        hideLoadingView();
        markChosenScope();
        tableView()->reloadData();
    });
}

kit::View *AddMerchantsBusinessScopeViewController::makeTableHeader()
{
    return makeScopePromptHeader();
}

void AddMerchantsBusinessScopeViewController::setupBusinessScopeWithCompletionBlock(std::function<void()> completion)
{
    // With a list already loaded there is no request and no plist write, and the block runs at
    // once.
    if (businessScopeArray_) {
        if (completion)
            completion();
        return;
    }
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("mch_service_list")),
        QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}}, QStringLiteral("GET"));
    // A null request still goes to loadList; only the page name is skipped.
    if (request)
        request->setRequestPageName(QStringLiteral("请求商户经营范围列表"));
    loadList(request, &AddMerchantsBusinessScopeViewController::parseBusinessScope,
             [this, completion = std::move(completion)] {
                 // A failed plist write is only logged, and the block still runs on the list held
                 // in businessScopeArray_.
                 if (!saveBusinessScopeDataToLocalWithArrary(*businessScopeArray_))
                     KIT_LOG_WARN("businessScope.plist could not be written");
                 if (completion)
                     completion();
             });
}

BusinessScope::List AddMerchantsBusinessScopeViewController::parseBusinessScope(const QJsonObject &reply)
{
    // Entries come from the reply's result array, each tagged as ServiceScope.
    return BusinessScope::parseBusinessScopes(arrayValueForKey(reply, "result"_L1), BusinessScope::Source::ServiceScope);
}

bool AddMerchantsBusinessScopeViewController::saveBusinessScopeDataToLocalWithArrary(const BusinessScope::List &list)
{
    return kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(list),
                                                 Units::saveBusinessScopeDataToLocalPlistPath());
}

void AddMerchantsBusinessScopeViewController::markChosenScope()
{
    // toInt gives 0 for an empty or non-numeric string. So with nothing chosen, only a scope whose
    // id is 0 would be marked.
    const int chosen = businessScopeStr_.toInt();
    // The choice is cleared first, so a stored id that is not in the list leaves no choice. A
    // match takes the opener's name, not the list's.
    setCurrentChoice(-1, QString());
    for (const BusinessScope::Ptr &entry : std::as_const(*businessScopeArray_))
        if (entry->scopeId() == chosen)
            setCurrentChoice(entry->scopeId(), bussinessScopeName_);
}

// A prospect is no merchant application: its rows neither take the colours of an application's
// audit nor acknowledge one.
kit::TableViewCell *AddMerchantsBusinessScopeViewController::cellForRowAtIndexPath(kit::TableView *table,
                                                                                   const kit::IndexPath &path)
{
    auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->dequeueReusableCell(CellIdentifier));
    // A missing list, or a row past its end, yields a null entry and so a blank, unmarked cell.
    const BusinessScope::Ptr entry = businessScopeArray_ ? businessScopeArray_->value(path.row) : nullptr;
    cell->customLabel()->setText(entry ? entry->name() : QString());
    const bool marked = entry && isCurrentEntry(*entry);
    cell->setAccessoryType(marked ? kit::TableViewCellAccessory::Checkmark : kit::TableViewCellAccessory::None);
    cell->customLabel()->setTextColor(marked ? Palette::accentBlue() : QColor(Qt::black));
    cell->setIsLastRow(path.row == numberOfRowsInSection(table, path.section) - 1);
    return cell;
}

void AddMerchantsBusinessScopeViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const BusinessScope::Ptr entry = businessScopeArray_ ? businessScopeArray_->value(path.row) : nullptr;
    if (entry)
        entrySelected(entry);
}

void AddMerchantsBusinessScopeViewController::entrySelected(const BusinessScope::Ptr &entry)
{
    setCurrentChoice(entry->scopeId(), entry->name());
    // The reload moves the checkmark to the picked row before the block runs and the page pops.
    tableView()->reloadData();
    // A missing block is skipped, and the page still pops.
    if (addMerchantsBusinessScopeDidFinished_)
        addMerchantsBusinessScopeDidFinished_(entry->scopeId(), entry->name());
    navigationBack();
}
