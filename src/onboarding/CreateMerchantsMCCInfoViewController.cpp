/*
 * Lists the MCCs of the record's MCC group on top of ScopeListViewController. viewDidLoad loads
 * the list once, and the search key replaces it with matching results. Both requests come from
 * mccRequest, which sends the group code, an optional search text and the access token, in that
 * order. Picking an entry stores its code and name in the shared record, saves it, and pops back
 * past the number of screens set by isBusinseeInfoPush_.
 */
#include "onboarding/CreateMerchantsMCCInfoViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerAddress.h"
#include "core/merchants/MerchantsInfo.h"

using namespace Qt::StringLiterals;

CreateMerchantsMCCInfoViewController::CreateMerchantsMCCInfoViewController(QObject *parent)
    : ScopeListViewController(parent)
{
}

void CreateMerchantsMCCInfoViewController::viewDidLoad()
{
    ScopeListViewController::viewDidLoad();
    setupBusinessScopeWithCompletionBlock(nullptr);
}

kit::View *CreateMerchantsMCCInfoViewController::makeTableHeader()
{
    searchBar_ = new kit::SearchBar(QRectF(0, 0, view()->width(), 40));
    searchBar_->setPlaceholder(QStringLiteral("搜索商户MCC"));
    searchBar_->setAutocorrectionEnabled(false);
    searchBar_->setAutocapitalizationEnabled(false);
    searchBar_->setDelegate(this);
    return searchBar_;
}

LMRequest::Ptr CreateMerchantsMCCInfoViewController::mccRequest(const QString &action, const QString &pageName,
                                                                const QString &descr) const
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Without a record the group code is sent as an empty string.
    QVariantList params{QVariantMap{{QStringLiteral("code"), record ? record->codeid() : QString()}}};
    // isNull, not isEmpty, decides: the default QString() leaves descr out, while a search always
    // passes non-empty text.
    if (!descr.isNull())
        params.append(QVariantMap{{QStringLiteral("descr"), descr}});
    params.append(QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}});
    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(action), params, QStringLiteral("POST"));
    if (request)
        request->setRequestPageName(pageName);
    return request;
}

void CreateMerchantsMCCInfoViewController::setupBusinessScopeWithCompletionBlock(std::function<void()> completion)
{
    // A list that is already loaded skips the request, and completion runs at once.
    if (businessScopeArray_) {
        if (completion)
            completion();
        return;
    }
    loadList(mccRequest(QStringLiteral("merchant_mcc_info"), QStringLiteral("请求商户MCC")),
             &CreateMerchantsMCCInfoViewController::parseBusinessScope, [this, completion = std::move(completion)] {
                 hideLoadingView();
                 tableView()->reloadData();
                 if (completion)
                     completion();
             });
}

void CreateMerchantsMCCInfoViewController::searchBarSearchButtonClicked(kit::SearchBar *searchBar)
{
    const QString text = searchBar ? searchBar->text() : QString();
    // A search while a request runs, or with empty text, is ignored.
    if (runningRequest().isRunning() || text.isEmpty())
        return;
    // The keyboard stays up for the next search.
    loadList(mccRequest(QStringLiteral("search_merchant_mcc_info"), QStringLiteral("搜索商户MCC"), text),
             &CreateMerchantsMCCInfoViewController::parseBusinessScope, [this] { tableView()->reloadData(); });
}

BusinessScope::List CreateMerchantsMCCInfoViewController::parseBusinessScope(const QJsonObject &reply)
{
    return BusinessScope::parseBusinessScopes(arrayValueForKey(reply, "result"_L1), BusinessScope::Source::Mcc);
}

QString CreateMerchantsMCCInfoViewController::entryText(const BusinessScope &entry) const
{
    return QStringLiteral("%1 %2").arg(entry.codeId(), entry.name());
}

bool CreateMerchantsMCCInfoViewController::isCurrentEntry(const BusinessScope &entry) const
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record || record->MCCcode().isEmpty())
        return false;
    // The same code, also when one side lost its leading zeros on the way.
    bool numeric = false;
    const int code = record->MCCcode().toInt(&numeric);
    // A record code of "0742" gives 742, so it matches an entry whose scopeId is 742 even when
    // that entry's code text is "742".
    return record->MCCcode() == entry.codeId() || (numeric && code == entry.scopeId());
}

void CreateMerchantsMCCInfoViewController::entrySelected(const BusinessScope::Ptr &entry)
{
    setCurrentChoice(entry->scopeId(), entry->name());
    currentSelectMCCCode_ = entry->codeId();
    tableView()->reloadData();
    // Saving comes after the choice and code are set, so the record gets this pick, and before the
    // pop.
    savePageData();
    selectBack();
}

void CreateMerchantsMCCInfoViewController::savePageData()
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    // With nothing picked here the code written is empty.
    record->setMCCcode(currentSelectMCCCode_);
    record->setMCCName(currentSelectBussinessScopeName_);
    record->saveToCache();
}

void CreateMerchantsMCCInfoViewController::selectBack()
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    const QList<kit::ViewController *> stack = nav->viewControllers();
    const qsizetype mine = stack.indexOf(this);
    // A controller missing from the stack (-1) or at its bottom (0) pops nothing.
    if (mine <= 0)
        return;
    // With a stack of hub, form, group list and this list at index 3: false pops to index 1, the
    // form, skipping the group list; true pops to index 2, the screen directly below.
    const qsizetype target = std::max<qsizetype>(0, mine - (isBusinseeInfoPush_ ? 1 : 2));
    nav->popToViewController(stack.at(target), true);
}
