/*
 * Lets the staff member pick the settlement cycle and rate from a table of the offered entries.
 * viewDidLoad builds the views, then asks the shared bank lists for the rate entries. When they
 * arrive, the starting choice is worked out from them and the shared application record, and the
 * table is reloaded. Tapping a row makes it current_ and moves the checkmark; in the modify flow
 * the tap also hands the choice to modifySettlementDidFinished_ and leaves the screen. Leaving
 * through navigationBack writes current_, when there is one, into the record and its cache before
 * popping.
 */
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"

#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/merchants/SettlementCycleRate.h"
#include "platform/Log.h"
#include "ui/Alerts.h"
#include "ui/CreateMerchantsWidgets.h"

using namespace Qt::StringLiterals;

namespace {

const QString CellIdentifier = u"CellIdentifier"_s;

} // namespace

CreateMerchantsSettlementInfoViewController::CreateMerchantsSettlementInfoViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void CreateMerchantsSettlementInfoViewController::viewDidLoad()
{
    updateUI();
    // The completion may run after the screen is destroyed; the QPointer is null then and the
    // reply is dropped.
    QPointer<CreateMerchantsSettlementInfoViewController> self(this);
    lists_.getSettlementRateArrayWithCompletionBlock([self] {
        if (!self)
            return;
        const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
        // The starting choice is set only once the list exists, so until then current_ stays empty
        // and no row is checked.
        self->current_ = SupportedBankLists::startingSettlementChoice(self->cycleRateArray(), record.get());
        self->settlementTabelView_->reloadData();
    });
}

void CreateMerchantsSettlementInfoViewController::updateUI()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // The table fills the space between a 54-point top band and a 54-point bottom band that holds
    // the description button; on a 600-high view it starts at y 54 and is 492 high.
    settlementTabelView_ = new kit::TableView(QRectF(0, 54, w, h - 54 - 54), kit::TableViewStyle::Plain, wrapContentView_);
    settlementTabelView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    settlementTabelView_->setScrollEnabled(false);
    settlementTabelView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    settlementTabelView_->setBackgroundColor(Qt::transparent);
    settlementTabelView_->registerCell(CellIdentifier, [] { return CycleRateViewCell::loadFromLayout(CellIdentifier); });
    settlementTabelView_->setDataSource(this);
    settlementTabelView_->setDelegate(this);

    // Placed 49 points above the bottom edge; the flexible top margin keeps it there when the view
    // resizes.
    descriptionButton_ = new kit::Button(QRectF(0, h - 49, w, 44), wrapContentView_);
    descriptionButton_->setAutoresizingMask(kit::FlexibleTopMargin);
    descriptionButton_->setTitle(u"结算周期和费率说明"_s);
    descriptionButton_->setTitleColor(Palette::accentBlue());
    descriptionButton_->titleLabel()->setFont(kit::systemFont(14));
    descriptionButton_->addTarget(this, &CreateMerchantsSettlementInfoViewController::showDescriptionAction);

    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = u"结算类型"_s;
    look.leftAction = [this] { navigationBack(); };
    setupScreenNavigationBar(navigationBar_, root, wrapContentView_, look, this);
    navigationBar_->titleLabel()->setFont(kit::boldSystemFont(16));
    navigationBar_->titleLabel()->setFrame(QRectF(90, 0, 145, 44));
}

void CreateMerchantsSettlementInfoViewController::showDescriptionAction()
{
    showAlert(QString(), DescriptionText);
}

int CreateMerchantsSettlementInfoViewController::numberOfRowsInSection(kit::TableView *, int)
{
    return int(cycleRateArray().size());
}

kit::TableViewCell *CreateMerchantsSettlementInfoViewController::cellForRowAtIndexPath(kit::TableView *table,
                                                                                       const kit::IndexPath &path)
{
    auto *cell = static_cast<CycleRateViewCell *>(table->dequeueReusableCell(CellIdentifier));
    const SettlementCycleRate::List rates = cycleRateArray();
    // A row outside the current list gets the dequeued cell back unfilled.
    if (path.row < 0 || path.row >= rates.size())
        return cell;
    const SettlementCycleRate &entry = *rates.at(path.row);
    cell->cycleLabel()->setText(SettlementCycleRate::cycleText(entry.cyclesName()));
    cell->rateLabel()->setText(entry.name());

    // Only the current entry is checked. While the application's audit status is unset, its texts
    // turn grey if the rate key's audit status is set, otherwise red, or blue once that error has
    // been clicked.
    if (current_ && current_->isEntry(entry)) {
        cell->setIsSelected(true);
        cell->setAccessoryType(kit::TableViewCellAccessory::Checkmark);
        const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
        if (record && !record->auditStatus()) {
            QColor colour = Palette::secondaryText();
            if (!record->auditStatusForKey(MerchantAuditKeyRateId))
                colour = record->errorClickedForKey(MerchantAuditKeyRateId) ? Palette::accentBlue() : Palette::errorRed();
            for (kit::Label *l : {cell->cycleLabel(), cell->cycleTitleLabel(), cell->rateLabel(), cell->rateTitleLabel()})
                l->setTextColor(colour);
        }
    } else {
        cell->setIsSelected(false);
        cell->setAccessoryType(kit::TableViewCellAccessory::None);
    }
    // The last-row flag goes only to the final entry: with three entries, only row 2 gets it.
    cell->setIsLastRow(path.row == rates.size() - 1);
    return cell;
}

void CreateMerchantsSettlementInfoViewController::didSelectRowAtIndexPath(kit::TableView *table,
                                                                          const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const SettlementCycleRate::List rates = cycleRateArray();
    if (path.row < 0 || path.row >= rates.size())
        return;
    // A tap on any row while the rate key failed audit marks the error as clicked, which turns the
    // checked row blue on the reload below.
    if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
        record && !record->auditStatus() && !record->auditStatusForKey(MerchantAuditKeyRateId))
        record->setErrorClickedForKey(MerchantAuditKeyRateId);
    // The choice is replaced before the reload, so the checkmark moves to the tapped row.
    current_ = SettlementChoice::fromEntry(*rates.at(path.row));
    table->reloadData();
    // Outside the modify flow the screen stays open, and the choice reaches the record only when
    // the screen is left.
    if (!isModifyMerchants_)
        return;
    // The callback gets the ids as text; a cyclesID of 1 and a rateId of 7 are passed as "1" and
    // "7", each followed by its name.
    if (modifySettlementDidFinished_) {
        modifySettlementDidFinished_(QString::number(current_->cyclesID), current_->cyclesName,
                                     QString::number(current_->rateId), current_->rateName);
        savepageData();
    }
    navigationBack();
}

void CreateMerchantsSettlementInfoViewController::savepageData()
{
    // Without a choice (the list never came) the record keeps its stored settlement.
    if (!current_)
        return;
    // All four fields are written before a single cache save, so the stored cycle and rate come
    // from the same choice.
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record) {
        KIT_LOG_WARN("no application record to take the settlement choice");
        return;
    }
    record->setSettlementRate(QString::number(current_->rateId));
    record->setSettlementRateName(current_->rateName);
    record->setSettlementCycle(QString::number(current_->cyclesID));
    record->setSettlementCycleName(current_->cyclesName);
    record->saveToCache();
}

void CreateMerchantsSettlementInfoViewController::navigationBack()
{
    // Saving comes before popping, so a choice made outside the modify flow still reaches the
    // record; with no navigation controller the method only saves.
    savepageData();
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
