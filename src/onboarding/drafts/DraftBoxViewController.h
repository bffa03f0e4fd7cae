#pragma once
// The draft box "资料柜": the logged-in staff member's applications that are not submitted yet,
// in two groups, "等待提交" (status 2) above "等待修改" (status 1), each in the order of the draft
// index. A draft is listed while both its index entry and its cached record exist. A row tap
// makes the draft the shared record and opens the data-entry hub; a draft can be deleted by a
// swipe or in editing mode, with its index entry, photo folder and cached record.
//
// The lists are rebuilt from the index each time the page is about to appear.
#include "core/merchants/MerchantsInfo.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

class DraftBoxViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int EmptyListLabelTag = 1298;

    explicit DraftBoxViewController(QObject *parent = nullptr);

    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::TableView *draftTabelView() const { return draftTabelView_; }
    // The section titles shown now and the record copies of each section.
    QStringList sectionIndexTitles() const { return sectionIndexTitles_; }
    QList<QList<MerchantsInfo::Ptr>> sectionedMerchantsArray() const { return sectionedMerchantsArray_; }
    bool isEditorStatus() const { return isEditorStatus_; }
    // The empty-list text, while it is shown (null otherwise).
    kit::Label *emptyListLabel() const;

    // The text a row shows for a record: the shop name of a merchant-type record, else the legal
    // person's name, else the merchant's mobile.
    static QString displayName(const MerchantsInfo &record);

    void getDraftData();
    void editorButtonClicked();
    void backButtonClicked();
    // Removes the draft of a record copy: its cache entry and photo folder (false, and nothing
    // else done, when the entry could not be removed), then its index entry; the shared record is
    // released only when it is this draft's record.
    void deleteDraftMerchantsData(const MerchantsInfo::Ptr &record);
    bool deleteMerchantsInfoCacheData(const MerchantsInfo::Ptr &record);
    // Opens the data-entry hub for the shared record: back to one in the stack, else a new one.
    void pushContractVC();

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(kit::TableView *) override;
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    bool canEditRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return true; }
    void commitEditingStyle(kit::TableView *table, kit::TableViewCellEditingStyle style, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    qreal heightForHeaderInSection(kit::TableView *, int) override { return 23; }
    kit::View *viewForHeaderInSection(kit::TableView *, int section) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    MerchantsInfo::Ptr recordAt(const kit::IndexPath &path) const;
    void setEditorButtonEnabled(bool enabled);
    // A draft whose cached record can no longer be read: listed by its mobile, never opened.
    bool isDamaged(const MerchantsInfo &record) const;
    void addCustomView();
    void removeCustomView();

    QList<MerchantsInfo::Ptr> editorDataArray_;   // status 1
    QList<MerchantsInfo::Ptr> submitDataArray_;   // status 2
    QStringList sectionIndexTitles_;
    QSet<QString> damagedKeys_;
    QList<QList<MerchantsInfo::Ptr>> sectionedMerchantsArray_;
    bool isEditorStatus_ = false;
    QPointer<kit::TableView> draftTabelView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::Label> emptyListLabel_;
};
