#pragma once
// CreateMerchantsSettlementInfoViewController ("结算类型"): the settlement choices the business
// server offers (a cycle of working days with its rate), one to pick for the application in the
// shared record. Any screen may push it:
//
//     auto *page = new CreateMerchantsSettlementInfoViewController;
//     page->setIsModifyMerchants(true);
//     page->setModifySettlementDidFinished([this](const QString &cycleId, const QString &cycleName,
//                                                 const QString &rateId, const QString &rateName) { ... });
//     navigationController()->pushViewController(page, true);
//
// With the hand-back flag a tap writes the choice into the record, hands it back and returns at
// once; without it the page stays and the choice is written when the page is left. The list comes
// from SupportedBankLists (shared cache entry with the bank step). While the page holds no choice
// (the list could not be loaded) leaving it keeps the record's stored settlement.
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>
#include <functional>
#include <optional>

class CreateMerchantsSettlementInfoViewController : public kit::ViewController,
                                                    public kit::TableViewDataSource,
                                                    public kit::TableViewDelegate {
    Q_OBJECT
public:
    // (cycle id as decimal text, cycle name, rate id as decimal text, rate name)
    using ModifySettlementDidFinished = std::function<void(const QString &cycleId, const QString &cycleName,
                                                           const QString &rateId, const QString &rateName)>;

    static inline const QString DescriptionText = QStringLiteral(
        "结算周期中的T是指交易时间，一般类商户的结算费率0.78%，民生类商户的结算费率是0.5%，如果有变动，以官方通知为准.");

    explicit CreateMerchantsSettlementInfoViewController(QObject *parent = nullptr);

    bool isModifyMerchants() const { return isModifyMerchants_; }
    void setIsModifyMerchants(bool on) { isModifyMerchants_ = on; }
    void setModifySettlementDidFinished(ModifySettlementDidFinished block) { modifySettlementDidFinished_ = std::move(block); }

    // The choices (empty while the list is not loaded) and the current choice (nullopt: none).
    SettlementCycleRate::List cycleRateArray() const { return lists_.cycleRateArray().value_or(SettlementCycleRate::List()); }
    const std::optional<SettlementChoice> &currentChoice() const { return current_; }
    int currentSelectRate() const { return current_ ? current_->rateId : 0; }
    QString currentSelectRateName() const { return current_ ? current_->rateName : QString(); }
    int currentSelectcycle() const { return current_ ? current_->cyclesID : 0; }
    QString currentSelectcycleName() const { return current_ ? current_->cyclesName : QString(); }

    kit::TableView *settlementTabelView() const { return settlementTabelView_; }
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::Button *descriptionButton() const { return descriptionButton_; }

    // Writes the current choice into the shared record and caches the record.
    void savepageData();
    // Saves, then pops.
    void navigationBack();
    void showDescriptionAction();

    // Table.
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 61; }
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    void updateUI();

    bool isModifyMerchants_ = false;
    ModifySettlementDidFinished modifySettlementDidFinished_;
    SupportedBankLists lists_{this};
    std::optional<SettlementChoice> current_;

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> settlementTabelView_;
    QPointer<kit::Button> descriptionButton_;
};
