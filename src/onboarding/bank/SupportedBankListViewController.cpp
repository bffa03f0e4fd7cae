/*
 * Builds and drives a modal bank picker. viewDidLoad splits the held supported banks by sortRank
 * into a cooperating group, a popular group and letter groups keyed by pinyin. It writes the
 * display order to sectionTitles_ and each key's banks to sectionedBanks_. Every table callback
 * reads only those two members, so the data source is attached only after they are filled. A
 * tapped bank goes to the selection callback, and then the controller dismisses itself.
 */
#include "onboarding/bank/SupportedBankListViewController.h"

#include "core/refdata/ChineseToPinyin.h"
#include "platform/Image.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QCollator>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One key both registers the bank cell factory with the table and dequeues from it, so the two
// calls always agree.
const QString BankCellIdentifier = u"BankCell"_s;

// Polyphones are settled by dealPolyPhoneForString before conversion, so a character with several
// readings is keyed and sorted by the reading chosen there.
QString namePinyin(const Bank &bank)
{
    return ChineseToPinyin::pinyinFromChiniseString(ChineseToPinyin::dealPolyPhoneForString(bank.name()));
}

} // namespace

SupportedBankListViewController::SupportedBankListViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

// Each bank goes under the first character of its pinyin, and each group is sorted by the full
// pinyin. The returned hash has no order, so the caller sorts the keys. Elements are dereferenced,
// so they must be non-null; viewDidLoad drops null banks before calling.
QHash<QString, Bank::List> SupportedBankListViewController::letterSectionedBankFromArray(const Bank::List &banks)
{
    // Pairs keep the pinyin next to its bank, so each name is converted once rather than on every
    // comparison.
    QHash<QString, QList<std::pair<QString, Bank::Ptr>>> keyed;
    for (const Bank::Ptr &bank : banks) {
        const QString pinyin = namePinyin(*bank);
        // A name without any readable character still gets a section rather than a blank key.
        const QString key = pinyin.isEmpty() ? u"#"_s : pinyin.left(1);
        keyed[key].append({pinyin, bank});
    }
    QHash<QString, Bank::List> sections;
    for (auto it = keyed.begin(); it != keyed.end(); ++it) {
        auto &entries = it.value();
        // stable_sort keeps banks with equal pinyin in their input order. The comparison is plain
        // QString ordering by code unit, so it is case-sensitive.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        Bank::List &list = sections[it.key()];
        for (const auto &entry : entries)
            list.append(entry.second);
    }
    return sections;
}

void SupportedBankListViewController::viewDidLoad()
{
    kit::View *root = view();
    root->setBackgroundColor(Qt::black);
    const qreal w = root->width();
    const qreal h = root->height();

    contentView_ = new kit::View(QRectF(0, 0, w, h), root);
    contentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    contentView_->setBackgroundColor(Palette::pageBackground());

    tableView_ = new kit::TableView(QRectF(0, 44, w, h - 44), kit::TableViewStyle::Plain, contentView_);
    tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView_->registerCell(BankCellIdentifier,
                             [] { return CreateMerchantsTableviewCell::loadFromLayout(BankCellIdentifier); });

    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), contentView_);
    ScreenNavigationBar look;
    look.title = u"支持的银行列表"_s;
    look.presented = true;
    look.leftAction = [this] { dismiss(); };
    setupScreenNavigationBar(navigationBar_, nullptr, nullptr, look, this);
    navigationBar_->titleLabel()->setFrame(QRectF(100, 0, 150, 44));

    sectionTitles_.clear();
    sectionedBanks_.clear();
    Bank::List cooperating, popular, lettered;
    for (const Bank::Ptr &bank : supportedBankArray_) {
        if (!bank)
            continue;
        // Ranks split at 100, 200 and 300: 250 goes to popular, 300 still goes to popular, 301
        // goes to the letters, and 100 or below goes to no section at all.
        const int rank = bank->sortRank();
        if (rank > 300)
            lettered.append(bank);
        else if (rank > 200)
            popular.append(bank);
        else if (rank > 100)
            cooperating.append(bank);
    }
    // A group with no banks gets no title, so no empty header or index entry appears; when both
    // ranked groups exist, cooperating always precedes popular.
    if (!cooperating.isEmpty()) {
        sectionTitles_.append(CooperatingKey);
        sectionedBanks_.insert(CooperatingKey, cooperating);
    }
    if (!popular.isEmpty()) {
        sectionTitles_.append(PopularKey);
        sectionedBanks_.insert(PopularKey, popular);
    }
    const QHash<QString, Bank::List> letters = letterSectionedBankFromArray(lettered);
    // QHash keys come in no fixed order. A case-insensitive QCollator sorts the letter keys by the
    // current locale's rules before they are appended after the ranked groups.
    QStringList keys = letters.keys();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(keys.begin(), keys.end(), [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    for (const QString &key : keys) {
        sectionTitles_.append(key);
        sectionedBanks_.insert(key, letters.value(key));
    }

    // The table asks for its rows only once the sections are in place.
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->reloadData();
}

void SupportedBankListViewController::dismiss()
{
    dismissViewController(true);
}

// Shared by the cell and selection callbacks; an out-of-range section or row, or a key with no
// list, yields null.
Bank::Ptr SupportedBankListViewController::bankAt(const kit::IndexPath &path) const
{
    if (path.section < 0 || path.section >= sectionTitles_.size())
        return nullptr;
    const Bank::List banks = sectionedBanks_.value(sectionTitles_.at(path.section));
    return path.row >= 0 && path.row < banks.size() ? banks.at(path.row) : nullptr;
}

int SupportedBankListViewController::numberOfSectionsInTableView(kit::TableView *)
{
    return int(sectionTitles_.size());
}

int SupportedBankListViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    if (section < 0 || section >= sectionTitles_.size())
        return 0;
    return int(sectionedBanks_.value(sectionTitles_.at(section)).size());
}

kit::TableViewCell *SupportedBankListViewController::cellForRowAtIndexPath(kit::TableView *table,
                                                                           const kit::IndexPath &path)
{
    auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->dequeueReusableCell(BankCellIdentifier));
    const Bank::Ptr bank = bankAt(path);
    cell->customLabel()->setText(bank ? bank->name() : QString());
    // Inner rows get the 304-wide line, the last row of the last section gets the full-width
    // bottom line, and the last row of any other section gets none. For example, in a three-row
    // middle section rows 0 and 1 show the short line and row 2 shows nothing.
    const bool lastOfSection = path.row == numberOfRowsInSection(table, path.section) - 1;
    const bool lastSection = path.section == sectionTitles_.size() - 1;
    QImage line;
    if (!lastOfSection)
        line = kit::Image::imageNamed(u"1pxLine_304"_s);
    else if (lastSection)
        line = kit::Image::imageNamed(u"1pxLine_320Bottom"_s);
    // The image is set even when it is null, which clears the line a reused cell kept from its
    // previous row.
    if (cell->bottomLineView())
        cell->bottomLineView()->setImage(line);
    return cell;
}

QStringList SupportedBankListViewController::sectionIndexTitlesForTableView(kit::TableView *)
{
    return sectionTitles_;
}

kit::View *SupportedBankListViewController::viewForHeaderInSection(kit::TableView *, int section)
{
    if (section < 0 || section >= sectionTitles_.size())
        return nullptr;
    const QString key = sectionTitles_.at(section);
    auto *header = new CreateMerchantsSectionHeaderView(QRectF(0, 0, 304, 20));
    // The two ranked keys are shown under longer labels; letter keys are shown as they are.
    header->setSectionTitle(key == CooperatingKey ? u"合作银行"_s : key == PopularKey ? u"热门银行"_s : key);
    return header;
}

// A row without a bank does nothing and leaves the list open. Otherwise the callback gets the bank
// before the controller dismisses itself.
void SupportedBankListViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    const Bank::Ptr bank = bankAt(path);
    if (!bank)
        return;
    if (bankDidSelectBlock_)
        bankDidSelectBlock_(bank);
    dismiss();
}
