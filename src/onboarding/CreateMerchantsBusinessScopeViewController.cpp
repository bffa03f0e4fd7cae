/*
 * Loads a list of business scopes or MCC groups, marks the entry the shared application record
 * already holds, and on a pick writes that pick back into the record. When the list holds MCC
 * groups, a pick pushes the MCC list. Otherwise it reports the scope through the finish callback
 * and goes back. How a reply is read depends only on the access token's channel. The list is
 * fetched once per controller: later calls reuse businessScopeArray_.
 */
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/StepForm.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ui/ImageView.h"
#include "ui/CreateMerchantsWidgets.h"

using namespace Qt::StringLiterals;

CreateMerchantsBusinessScopeViewController::CreateMerchantsBusinessScopeViewController(QObject *parent)
    : ScopeListViewController(parent)
{
}

bool CreateMerchantsBusinessScopeViewController::isBusinessScopeChannel()
{
    // A token shorter than three characters is compared whole, so an empty token never counts as
    // "MRV".
    return AccountInfo::sharedAccountInfo()->accessToken().left(3) == "MRV"_L1;
}

void CreateMerchantsBusinessScopeViewController::viewDidLoad()
{
    ScopeListViewController::viewDidLoad();
    if (progressView())
        progressView()->setValue(8.0f / 9.0f);

    setupBusinessScopeWithCompletionBlock([this] {
        hideLoadingView();
        // The choice is cleared first, so a record scope that matches no entry leaves nothing
        // marked. The loop has no break, so with duplicate ids the last match wins.
        setCurrentChoice(-1, QString());
        if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo()) {
            for (const BusinessScope::Ptr &entry : std::as_const(*businessScopeArray_))
                if (entry->scopeId() == record->businessScope())
                    setCurrentChoice(entry->scopeId(), record->businessScopeName());
        }
        tableView()->reloadData();
    });
}

kit::View *CreateMerchantsBusinessScopeViewController::makeTableHeader()
{
    return makeScopePromptHeader();
}

void CreateMerchantsBusinessScopeViewController::setupBusinessScopeWithCompletionBlock(std::function<void()> completion)
{
    // A list already loaded skips the request and runs the completion at once.
    if (businessScopeArray_) {
        if (completion)
            completion();
        return;
    }
    LMRequest::Ptr request = LMRequest::requestWithURL(
        LMURLString_, QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}},
        QStringLiteral("GET"));
    if (request)
        request->setRequestPageName(QStringLiteral("请求商户经营范围列表"));
    loadList(request, &CreateMerchantsBusinessScopeViewController::parseBusinessScope, std::move(completion));
}

BusinessScope::List CreateMerchantsBusinessScopeViewController::parseBusinessScope(const QJsonObject &reply)
{
    // The channel decides how the rows are read, whatever list was asked for.
    if (isBusinessScopeChannel())
        return BusinessScope::parseBusinessScopes(arrayValueForKey(reply, "result"_L1), BusinessScope::Source::ServiceScope);
    return BusinessScope::parseBusinessScopes(arrayValueForKey(dictionaryValueForKey(reply, "result"_L1), "dataList"_L1),
                                              BusinessScope::Source::MccGroup);
}

void CreateMerchantsBusinessScopeViewController::entrySelected(const BusinessScope::Ptr &entry)
{
    setCurrentChoice(entry->scopeId(), entry->name());
    currentSelectBussinessMCCCodeId_ = entry->codeId();
    tableView()->reloadData();

    if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo()) {
        // An MCC belongs to its group: another group drops it.
        const bool holdsMcc = !record->MCCName().isEmpty() || !record->MCCcode().isEmpty();
        // For example, if the record holds group "A" with an MCC and group "B" is picked, the MCC
        // code and name are cleared. If no group name was recorded, the MCC stays.
        if (!record->MCCTypeName().isEmpty() && holdsMcc && record->MCCTypeName() != entry->name()) {
            record->setMCCcode(QString());
            record->setMCCName(QString());
        }
    }
    // Saving happens before leaving, so the MCC list or the caller sees the new choice.
    savePageData();

    if (isMCCInfo_) {
        auto *mcc = new CreateMerchantsMCCInfoViewController;
        mcc->setIsBusinseeInfoPush(false);
        // Without a navigation controller the new list is deleted rather than leaked.
        if (kit::NavigationController *nav = navigationController())
            nav->pushViewController(mcc, true);
        else
            delete mcc;
        return;
    }
    // Runs only for a business scope, since an MCC-group pick returned above.
    if (modifyBusinessScopeDidFinished_)
        modifyBusinessScopeDidFinished_(currentSelectBussinessScope_, currentSelectBussinessScopeName_);
    navigationBack();
}

void CreateMerchantsBusinessScopeViewController::savePageData()
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    record->setBusinessScope(currentSelectBussinessScope_);
    record->setBusinessScopeName(currentSelectBussinessScopeName_);
    record->setCodeid(currentSelectBussinessMCCCodeId_);
    // The group name stored here is what the check on the next pick compares against.
    record->setMCCTypeName(currentSelectBussinessScopeName_);
    record->saveToCache();
}

void CreateMerchantsBusinessScopeViewController::nextStepButtonClicked()
{
    openBankStep();
}

void CreateMerchantsBusinessScopeViewController::openBankStep()
{
    // cityCode_ is passed as it stands and may be null when no region was located.
    stepform::openBankStep(this, cityCode_);
}
