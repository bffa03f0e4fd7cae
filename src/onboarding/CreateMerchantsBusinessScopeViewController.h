#pragma once
// The business classes a merchant can be filed under, one to pick. For the "MRV" channel of the
// access token they are business scopes (mch_service_list); for every other channel MCC groups
// (merchant_mcc_group), and a picked group leads on to the MCCs of that group. The business step
// and the correction of a rejected application push it; a pick writes the shared record.
//
//     auto *list = new CreateMerchantsBusinessScopeViewController;
//     list->setLMURLString(ServerAddress::action(isMRV ? "mch_service_list" : "merchant_mcc_group"));
//     list->setIsMCCInfo(!isMRV);
//     navigationController()->pushViewController(list, true);
#include "core/merchants/CoordinateToCity.h"
#include "onboarding/ScopeListViewController.h"

#include <functional>

class CreateMerchantsBusinessScopeViewController : public ScopeListViewController {
    Q_OBJECT
public:
    explicit CreateMerchantsBusinessScopeViewController(QObject *parent = nullptr);

    // Whether the logged-in staff member's channel (the access token's first three characters)
    // is "MRV", which files merchants under business scopes instead of MCCs.
    static bool isBusinessScopeChannel();

    // The full address of the list to load.
    QString LMURLString() const { return LMURLString_; }
    void setLMURLString(const QString &url) { LMURLString_ = url; }
    // YES: the entries are MCC groups and a pick opens the MCC list; NO: business scopes.
    bool isMCCInfo() const { return isMCCInfo_; }
    void setIsMCCInfo(bool on) { isMCCInfo_ = on; }
    // The device's region, passed on to the bank step.
    CoordinateToCity::Ptr cityCode() const { return cityCode_; }
    void setCityCode(CoordinateToCity::Ptr city) { cityCode_ = std::move(city); }
    bool isModifyMerchants() const { return isModifyMerchants_; }
    void setIsModifyMerchants(bool on) { isModifyMerchants_ = on; }
    // Called with the id and name after a business scope (not an MCC group) was picked.
    using ScopeBlock = std::function<void(int scopeId, const QString &name)>;
    void setModifyBusinessScopeDidFinished(ScopeBlock block) { modifyBusinessScopeDidFinished_ = std::move(block); }
    QString currentSelectBussinessMCCCodeId() const { return currentSelectBussinessMCCCodeId_; }

    // Loads the list unless it is loaded already, then runs completion (not after a failed load).
    void setupBusinessScopeWithCompletionBlock(std::function<void()> completion);
    // The entries of a good reply, by the staff member's channel: for "MRV" the list in `result`,
    // otherwise the list `dataList` inside `result`. Anything else gives no entries.
    static BusinessScope::List parseBusinessScope(const QJsonObject &reply);
    // Writes the current choice into the shared record and saves it.
    void savePageData();
    // Opens the bank step with this list's cityCode.
    void nextStepButtonClicked();

protected:
    void viewDidLoad() override;

    QString screenTitle() const override { return QStringLiteral("选择经营范围"); }
    bool showsProgress() const override { return true; }
    kit::View *makeTableHeader() override;
    QString entryText(const BusinessScope &entry) const override { return entry.name(); }
    bool isCurrentEntry(const BusinessScope &entry) const override
    {
        return entry.scopeId() == currentSelectBussinessScope_;
    }
    void entrySelected(const BusinessScope::Ptr &entry) override;

private:
    void openBankStep();

    QString LMURLString_;
    bool isMCCInfo_ = false;
    CoordinateToCity::Ptr cityCode_;
    bool isModifyMerchants_ = false;
    ScopeBlock modifyBusinessScopeDidFinished_;
    QString currentSelectBussinessMCCCodeId_;
};
