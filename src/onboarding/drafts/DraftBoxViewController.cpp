/*
 * Lists saved drafts that isOwnEntry accepts in two sections, waiting to be submitted and waiting
 * to be modified. getDraftData rebuilds them on every viewWillAppear from the draft index and the
 * cached records. submitDataArray_ and editorDataArray_ hold the records by status, while
 * sectionIndexTitles_ and sectionedMerchantsArray_ are parallel lists, one title per non-empty
 * group, that the table callbacks read through recordAt. damagedKeys_ marks placeholder rows for
 * records that could not be read. Selecting a sound draft makes its record the shared one and
 * brings up the data entry screen, and a delete in editing mode removes the cached record, then
 * its index entry, then the row.
 */
#include "onboarding/drafts/DraftBoxViewController.h"

#include "core/AccountInfo.h"
#include "core/merchants/DraftModel.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "platform/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/MainMerchantsTabelViewCell.h"

namespace {

// One key both registers the cell factory and dequeues from it.
const QString CellIdentifier = QStringLiteral("CellIdentifier");
const QString WaitingToBeSubmittedTitle = QStringLiteral("等待提交");
const QString WaitingToBeModifiedTitle = QStringLiteral("等待修改");
const QString DamagedText = QStringLiteral("资料已损坏");

// Returns the stack to the first screen of the class in it, from the bottom; false when none is.
template <class Screen>
bool popBackToFirst(kit::NavigationController *nav)
{
    for (kit::ViewController *controller : nav->viewControllers()) {
        if (qobject_cast<Screen *>(controller)) {
            nav->popToViewController(controller, true);
            return true;
        }
    }
    return false;
}

} // namespace

DraftBoxViewController::DraftBoxViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("DraftBoxViewController"));
}

void DraftBoxViewController::viewDidLoad()
{
    kit::View *root = view();
    wrapContentView_ = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("资料柜");
    look.leftAction = [this] { backButtonClicked(); };
    look.rightTitle = QStringLiteral("编辑");
    look.rightAction = [this] { editorButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    wrapContentView_->setBackgroundColor(QColor(245, 245, 245));
    // The edit button stays disabled until getDraftData, run from viewWillAppear, finds at least
    // one draft.
    setEditorButtonEnabled(false);

    draftTabelView_ = new kit::TableView(QRectF(0, 44, root->width(), root->height() - 44), kit::TableViewStyle::Plain,
                                         wrapContentView_);
    draftTabelView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    draftTabelView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    draftTabelView_->setBackgroundColor(Qt::transparent);
    draftTabelView_->registerCell(CellIdentifier, [] { return MainMerchantsTabelViewCell::loadFromLayout(CellIdentifier); });
    draftTabelView_->setDataSource(this);
    draftTabelView_->setDelegate(this);
    isEditorStatus_ = false;
}

void DraftBoxViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Rebuilding on every appearance picks up drafts saved or deleted on other screens.
    getDraftData();
}

// A type 2 record with a shop name shows the shop name; otherwise the applier name is shown, and
// with neither the account. A type 2 record without a shop name therefore falls through to the
// applier name.
QString DraftBoxViewController::displayName(const MerchantsInfo &record)
{
    if (!record.merchantShopName().isEmpty() && record.merchantType() == 2)
        return record.merchantShopName();
    if (!record.applierName().isEmpty())
        return record.applierName();
    return record.account();
}

// Keyed by memberId, which getDraftData overwrites with the index key, the same key it puts into
// damagedKeys_.
bool DraftBoxViewController::isDamaged(const MerchantsInfo &record) const
{
    return damagedKeys_.contains(record.memberId());
}

// Null unless the label exists, is visible and is attached, so a hidden label counts as no label.
kit::Label *DraftBoxViewController::emptyListLabel() const
{
    return emptyListLabel_ && !emptyListLabel_->isHidden() && emptyListLabel_->superview() ? emptyListLabel_.data() : nullptr;
}

void DraftBoxViewController::getDraftData()
{
    // Every list and the damaged set are emptied, so nothing from the previous pass survives a
    // reload.
    editorDataArray_.clear();
    submitDataArray_.clear();
    sectionIndexTitles_.clear();
    sectionedMerchantsArray_.clear();

    damagedKeys_.clear();

    // An index that cannot be read is rebuilt from the cached records; only when even that fails
    // is the list empty.
    const QList<DraftModel::Ptr> index = draftindex::loadForDraftBox().value_or(QList<DraftModel::Ptr>());
    if (draftindex::takeRebuildNotice())
        kit::AlertView::show(QStringLiteral("温馨提示"), QStringLiteral("资料柜的索引已损坏，已按本机保存的资料重新整理"),
                             QStringLiteral("确定"));
    for (const DraftModel::Ptr &entry : index) {
        if (!entry || !draftindex::isOwnEntry(*entry))
            continue;
        MerchantsInfo::Ptr record = MerchantsInfo::searchMerchantsInfoWithMemberId(entry->account());
        if (!record && MerchantsInfo::isDamagedInCache(entry->account())) {
            // Listed as damaged rather than hidden: the staff member sees what was lost and can
            // delete it.
            record = std::make_shared<MerchantsInfo>();
            // The placeholder's account is the second underscore-separated field of the key; a key
            // a_b_c yields b.
            record->setAccount(entry->account().section(QLatin1Char('_'), 1));
            damagedKeys_.insert(entry->account());
        }
        if (!record)
            continue;
        // The copy is deleted under the key it is cached under, whatever its own field says.
        record->setMemberId(entry->account());
        // Entries with any other status are not listed.
        if (entry->status() == DraftModel::WaitingToBeModified)
            editorDataArray_.append(record);
        else if (entry->status() == DraftModel::WaitingToBeSubmitted)
            submitDataArray_.append(record);
    }
    // The submit section is added first, so when both exist it is section 0. Titles and record
    // lists are appended in pairs, so index i of both refers to the same section.
    if (!submitDataArray_.isEmpty()) {
        sectionIndexTitles_.append(WaitingToBeSubmittedTitle);
        sectionedMerchantsArray_.append(submitDataArray_);
    }
    if (!editorDataArray_.isEmpty()) {
        sectionIndexTitles_.append(WaitingToBeModifiedTitle);
        sectionedMerchantsArray_.append(editorDataArray_);
    }

    // The table is reloaded in both branches, so rows from the previous pass disappear even when
    // nothing is left. The label is hidden first and shown again only for an empty list.
    removeCustomView();
    if (!sectionIndexTitles_.isEmpty()) {
        draftTabelView_->reloadData();
        setEditorButtonEnabled(true);
    } else {
        draftTabelView_->reloadData();
        addCustomView();
        setEditorButtonEnabled(false);
    }
}

void DraftBoxViewController::setEditorButtonEnabled(bool enabled)
{
    if (kit::Button *button = navigationBarView_ ? navigationBarView_->rightButton() : nullptr)
        button->setEnabled(enabled);
}

void DraftBoxViewController::addCustomView()
{
    // The label is built once and reused. Each call reinserts it above the table, since
    // removeCustomView only hides it.
    if (!emptyListLabel_) {
        emptyListLabel_ = new kit::Label(QRectF(10, 140, 300, 242));
        emptyListLabel_->setTag(EmptyListLabelTag);
        emptyListLabel_->setFont(kit::systemFont(18));
        emptyListLabel_->setTextColor(QColor(Qt::lightGray));
        emptyListLabel_->setTextAlignment(kit::TextAlignment::Center);
        emptyListLabel_->setBackgroundColor(Qt::transparent);
        emptyListLabel_->setText(QStringLiteral("保存的草稿资料会在这里"));
    }
    wrapContentView_->insertSubviewAbove(emptyListLabel_, draftTabelView_);
    emptyListLabel_->setHidden(false);
}

void DraftBoxViewController::removeCustomView()
{
    if (emptyListLabel_)
        emptyListLabel_->setHidden(true);
}

void DraftBoxViewController::editorButtonClicked()
{
    // The flag, the table's editing mode and the button title change together; the title names
    // what the next tap will do.
    isEditorStatus_ = !isEditorStatus_;
    draftTabelView_->setEditing(isEditorStatus_, true);
    if (kit::Button *button = navigationBarView_->rightButton())
        button->setTitle(isEditorStatus_ ? QStringLiteral("完成") : QStringLiteral("编辑"));
}

void DraftBoxViewController::backButtonClicked()
{
    // Editing ends without animation, and the flag is reset together with it.
    draftTabelView_->setEditing(false, false);
    isEditorStatus_ = false;
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // The wizard start lies below on the roads through a new application; a correction's pages
    // do not pass it, and then the box simply goes back one screen.
    if (!popBackToFirst<SelectedMarchantsTypeViewController>(nav))
        nav->popViewController(true);
}

// Shared by cells, selection and deletion; an out-of-range section or row yields null.
MerchantsInfo::Ptr DraftBoxViewController::recordAt(const kit::IndexPath &path) const
{
    if (path.section < 0 || path.section >= sectionedMerchantsArray_.size())
        return nullptr;
    const QList<MerchantsInfo::Ptr> &records = sectionedMerchantsArray_.at(path.section);
    return path.row >= 0 && path.row < records.size() ? records.at(path.row) : nullptr;
}

int DraftBoxViewController::numberOfSectionsInTableView(kit::TableView *)
{
    return int(sectionIndexTitles_.size());
}

int DraftBoxViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    return section >= 0 && section < sectionedMerchantsArray_.size() ? int(sectionedMerchantsArray_.at(section).size()) : 0;
}

kit::TableViewCell *DraftBoxViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    auto *cell = static_cast<MainMerchantsTabelViewCell *>(table->dequeueReusableCell(CellIdentifier));
    if (const MerchantsInfo::Ptr record = recordAt(path)) {
        cell->customLabel()->setText(displayName(*record));
        // A damaged placeholder shows the damaged text where a sound record shows its creation
        // time.
        cell->timeLabel()->setText(isDamaged(*record) ? DamagedText : record->createTime());
    }
    // The last-row flag comes from the live row count, so it follows deletions after the reload.
    cell->setIsLastRow(path.row == numberOfRowsInSection(table, path.section) - 1);
    return cell;
}

kit::View *DraftBoxViewController::viewForHeaderInSection(kit::TableView *, int section)
{
    auto *header = new CreateMerchantsSectionHeaderView(QRectF(0, 0, 304, 20));
    // value returns an empty title for a section outside the list.
    header->setSectionTitle(sectionIndexTitles_.value(section));
    // The 320-wide line is a child of the header, placed at y 22, below the header's 20-high
    // frame.
    auto *line = new kit::ImageView(QRectF(0, 22, 320, 1), header);
    line->setImage(kit::Image::imageNamed(QStringLiteral("1pxLine_320Bottom")));
    return header;
}

void DraftBoxViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const MerchantsInfo::Ptr record = recordAt(path);
    if (!record)
        return;
    // Damaged placeholders only show an alert; nothing is opened.
    if (isDamaged(*record)) {
        kit::AlertView::show(QStringLiteral("温馨提示"), DamagedText, QStringLiteral("确定"));
        return;
    }
    // The shared record is set up under the key newApplicationKey builds from the account.
    // deleteDraftMerchantsData removes the same key from the index.
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(record->account()));
    pushContractVC();
}

void DraftBoxViewController::pushContractVC()
{
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // An existing data entry screen in the stack is reused by popping back to it; a new one is
    // pushed only when none is present.
    if (!popBackToFirst<DataEntryViewController>(nav))
        nav->pushViewController(new DataEntryViewController, true);
}

void DraftBoxViewController::commitEditingStyle(kit::TableView *table, kit::TableViewCellEditingStyle style,
                                                const kit::IndexPath &path)
{
    if (style != kit::TableViewCellEditingStyle::Delete)
        return;
    const MerchantsInfo::Ptr record = recordAt(path);
    if (!record)
        return;
    // The row leaves this pass's lists even when the cache deletion below fails. The next
    // getDraftData lists it again, since its record and entry both remain.
    sectionedMerchantsArray_[path.section].removeAt(path.row);
    // removeOne drops the first pointer equal to the record; the record was appended to only one
    // of the two lists.
    editorDataArray_.removeOne(record);
    submitDataArray_.removeOne(record);
    // The record goes before its entry: a deletion cut short between the two leaves an entry
    // without a record, which is not listed, never a record that would be listed again. A record
    // that cannot be removed keeps its entry.
    if (deleteMerchantsInfoCacheData(record))
        deleteDraftMerchantsData(record);
    // An emptied section loses its title too, which keeps the two parallel lists aligned so
    // section counts and headers stay matched.
    if (sectionedMerchantsArray_.at(path.section).isEmpty()) {
        sectionedMerchantsArray_.removeAt(path.section);
        sectionIndexTitles_.removeAt(path.section);
    }
    table->reloadData();
    // With the last draft gone, editing is left and the button is reset to its first title and
    // disabled.
    if (sectionIndexTitles_.isEmpty()) {
        isEditorStatus_ = false;
        table->setEditing(false, false);
        setEditorButtonEnabled(false);
        navigationBarView_->rightButton()->setTitle(QStringLiteral("编辑"));
    } else {
        setEditorButtonEnabled(true);
    }
}

void DraftBoxViewController::deleteDraftMerchantsData(const MerchantsInfo::Ptr &record)
{
    draftindex::removeEntry(MerchantsInfo::newApplicationKey(record->account()));
}

bool DraftBoxViewController::deleteMerchantsInfoCacheData(const MerchantsInfo::Ptr &record)
{
    // When the cache deletion fails, the shared record is left alone, and returning false keeps
    // the index entry.
    if (!record->deleteFromCache())
        return false;
    // The shared record may belong to another application (one open in the hub below the box):
    // only this draft's own record is released.
    const MerchantsInfo::Ptr shared = MerchantsInfo::sharedMerchantsInfo();
    if (shared && shared->memberId() == record->memberId())
        MerchantsInfo::deleteFromMemory();
    return true;
}
