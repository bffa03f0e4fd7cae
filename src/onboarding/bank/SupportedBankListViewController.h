#pragma once
// SupportedBankListViewController: the modal list of the banks a merchant (or a staff member) may
// settle to. The caller hands it the supported banks it holds and a callback; the list groups them
// into cooperating banks (rank 101 to 200), popular banks (201 to 300) and sections by the first
// letter of the name's pinyin (above 300; ranks of 100 or less are not offered), and hands the
// tapped bank back. Any screen may present it:
//
//     auto *picker = new SupportedBankListViewController;
//     picker->setSupportedBankArray(banks);
//     picker->setBankDidSelectBlock([this](const Bank::Ptr &bank) { ... });
//     presentViewController(picker, true);
//
// It dismisses itself after a tap (after the callback) and on "取消" (without it). The sections are
// built once, when the view loads.
#include "core/merchants/Bank.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>

class SupportedBankListViewController : public kit::ViewController,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate {
    Q_OBJECT
public:
    using BankDidSelectBlock = std::function<void(const Bank::Ptr &bank)>;

    // Section keys of the two ranked groups.
    static inline const QString CooperatingKey = QStringLiteral("合作");
    static inline const QString PopularKey = QStringLiteral("热门");

    explicit SupportedBankListViewController(QObject *parent = nullptr);

    Bank::List supportedBankArray() const { return supportedBankArray_; }
    void setSupportedBankArray(const Bank::List &banks) { supportedBankArray_ = banks; }
    void setBankDidSelectBlock(BankDidSelectBlock block) { bankDidSelectBlock_ = std::move(block); }

    kit::TableView *tableView() const { return tableView_; }
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    // Section keys in display order (also the index titles), and the banks of a key.
    QStringList sectionTitles() const { return sectionTitles_; }
    Bank::List banksOfSection(const QString &key) const { return sectionedBanks_.value(key); }

    // The lettered sections of banks: key (first pinyin letter of the name, Chongqing read right)
    // to the banks sorted by the pinyin of their names.
    static QHash<QString, Bank::List> letterSectionedBankFromArray(const Bank::List &banks);

    void dismiss();

    // Table.
    int numberOfSectionsInTableView(kit::TableView *) override;
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    QStringList sectionIndexTitlesForTableView(kit::TableView *) override;
    // The plain table's own header height.
    qreal heightForHeaderInSection(kit::TableView *, int) override { return 22; }
    kit::View *viewForHeaderInSection(kit::TableView *, int section) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    Bank::Ptr bankAt(const kit::IndexPath &path) const;

    Bank::List supportedBankArray_;
    BankDidSelectBlock bankDidSelectBlock_;
    QStringList sectionTitles_;
    QHash<QString, Bank::List> sectionedBanks_;
    QPointer<kit::View> contentView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> tableView_;
};
