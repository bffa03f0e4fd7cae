#pragma once
// "跟进商机": one prospect. The staff member sees its data, texts or calls the merchant, changes
// the follow-up status (sent at once), views the shop photo, edits the data after "修改" and saves
// it with "完成", and adds and deletes remarks in the list at the bottom. The page reloads the
// prospect each time it comes back on screen, except from its own pickers.
#include "platform/ui/TableView.h"
#include "portfolio/prospects/ProspectFormViewController.h"
#include "core/merchants/BusinessScope.h"
#include "portfolio/prospects/RemarkTableViewCell.h"

class FollowUpViewController : public ProspectFormViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit FollowUpViewController(QObject *parent = nullptr);
    ~FollowUpViewController() override;

    // The prospect's id, given by the list.
    int businessId() const { return businessId_; }
    void setBusinessId(int id) { businessId_ = id; }
    // The id of the loaded prospect.
    int MerchantBusinessId() const { return MerchantBusinessId_; }
    const QList<LatentMerchantRemark> &remarkArray() const { return remarkArray_; }
    const BusinessScope::List &businessScopeArray() const { return businessScopeArray_; }
    QStringList statusArray() const { return statusArray_; }
    QString followUpStatusString() const { return followUpStatusString_; }
    bool isModifyBusinessInfoStatus() const { return isModifyBusinessInfoStatus_; }
    bool isNeedUpdateFollowStatus() const { return isNeedUpdateFollowStatus_; }
    bool isNeedModifyProperty() const { return isNeedModifyProperty_; }

    RegisterFormRow *merchantsFollowUpRow() const { return merchantsFollowUpRow_; }
    kit::Label *followUpStatusLabel() const { return followUpStatusLabel_; }
    kit::Button *followUpStatusButton() const { return followUpStatusButton_; }   // the whole status row
    kit::Button *checkPictureButton() const { return checkPictureButton_; }
    kit::Button *messageButton() const { return messageButton_; }
    kit::Button *phoneButton() const { return phoneButton_; }
    kit::Button *addRemarkButton() const { return addRemarkButton_; }
    kit::TableView *remarkTabelView() const { return remarkTabelView_; }
    kit::View *modalPopView() const { return modalPopView_; }
    kit::TableView *statusTabelview() const { return statusTabelview_; }
    // The remark table's height in the layout, before any remarks.
    static constexpr qreal RemarkTableLayoutHeight = 78;
    static constexpr qreal ContentHeight = 504;

    void getMyBusinessDetailWithCompletionBlock(std::function<void()> completion);
    void modifyBusinessAction();
    void completeAddMerchants();
    void changefollowStatusAction();
    void removeModalPopView();
    static QString GetCurrentSelectedStatusString(const QString &text);
    void takeMessageAction();
    void callMerchantAction();
    void checkPictureAction();
    void addRemarkAction();
    // The summed row heights of the remarks.
    qreal getALlRemarkCellHeightWithArray(const QList<LatentMerchantRemark> &remarks) const;
    // Sends the deletion of the remark of the row, which leaves the list once it succeeded.
    void deleteRemarkTabelViewData(int row);
    void updateNextButtonStatus() override;

    // TableViewDataSource / TableViewDelegate (the remark table and the status table)
    int numberOfRowsInSection(kit::TableView *table, int) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    bool canEditRowAtIndexPath(kit::TableView *table, const kit::IndexPath &) override;
    void commitEditingStyle(kit::TableView *table, kit::TableViewCellEditingStyle style, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override
    {
        return QStringLiteral("删除");
    }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    QString screenTitle() const override { return QStringLiteral("跟进商机"); }
    QString rightButtonTitle() const override { return QStringLiteral("修改"); }
    void rightButtonClicked() override { modifyBusinessAction(); }
    void buildLastRow(qreal y) override;
    QList<QObject *> viewsBelowLastRow() const override;
    QString shopPhotoFileName() const override { return QStringLiteral("temp"); }
    bool mayTakePicture() override;
    bool pickersEnabled() const override { return isModifyBusinessInfoStatus_; }
    void pickerWillOpen() override { isNeedModifyProperty_ = true; }
    void pictureWasPicked() override { isNeedModifyProperty_ = true; }
    void fieldDidBeginEditing(kit::TextField *) override { updateNextButtonStatus(); }
    kit::TextField *nextFieldAfter(kit::TextField *field) const override;

private:
    void showProspect(const LatentMerchant &prospect);
    void showRemarks();
    void showStatus(const QString &status);
    void sendFollowStatus();
    void openLink(const char *scheme);

    int businessId_ = 0;
    int MerchantBusinessId_ = 0;
    QList<LatentMerchantRemark> remarkArray_;
    BusinessScope::List businessScopeArray_;
    QStringList statusArray_;
    QString followUpStatusString_;
    // The status the server holds as far as the page knows: loaded, or accepted by a change.
    QString confirmedStatusString_;
    bool isModifyBusinessInfoStatus_ = false;
    bool isNeedUpdateFollowStatus_ = false;
    bool isNeedModifyProperty_ = false;

    QPointer<RegisterFormRow> merchantsFollowUpRow_;
    QPointer<kit::Label> followUpStatusLabel_;
    QPointer<kit::Button> followUpStatusButton_;
    QPointer<kit::Button> checkPictureButton_;
    QPointer<kit::Button> messageButton_;
    QPointer<kit::Button> phoneButton_;
    QPointer<kit::View> remarkHeaderView_;
    QPointer<kit::Button> addRemarkButton_;
    QPointer<kit::TableView> remarkTabelView_;
    QPointer<kit::View> modalPopView_;
    QPointer<kit::TableView> statusTabelview_;
};
