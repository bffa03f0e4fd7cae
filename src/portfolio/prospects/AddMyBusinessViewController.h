#pragma once
// The form "添加商机": a new prospect with its name and mobile (both required) and, if the staff
// member wishes, shop name, shop photo, business scope, region, street address and a first remark.
// "完成" creates it on the server with the status "跟进中" and returns to the list.
#include "portfolio/prospects/ProspectFormViewController.h"

class AddMyBusinessViewController : public ProspectFormViewController {
    Q_OBJECT
public:
    explicit AddMyBusinessViewController(QObject *parent = nullptr);

    RegisterFormLeftLabelRow *merchantsRemarkRow() const { return merchantsRemarkRow_; }
    kit::TextField *merchantsRemarkTextField() const;

    // The save ("完成").
    void completeAddMerchants();
    // Only closes the keyboard.
    void locationAddressAction() { hideKeyboard(); }
    // "完成" is enabled exactly for a valid name and mobile.
    void updateNextButtonStatus() override;

protected:
    void viewDidLoad() override;
    QString screenTitle() const override { return QStringLiteral("添加商机"); }
    QString rightButtonTitle() const override { return QStringLiteral("完成"); }
    void rightButtonClicked() override { completeAddMerchants(); }
    void buildLastRow(qreal y) override;
    QList<QObject *> viewsBelowLastRow() const override { return {merchantsRemarkRow_.data()}; }
    QString shopPhotoFileName() const override;
    bool mayTakePicture() override;
    std::optional<QPointF> scrollOffsetForField(kit::TextField *field) const override;
    kit::TextField *nextFieldAfter(kit::TextField *field) const override;
    QList<kit::TextField *> checkedFields() const override;
    RegisterFormRow *rowOfField(kit::TextField *field) const override;

private:
    bool nameAndMobileValid() const;
    QPointer<RegisterFormLeftLabelRow> merchantsRemarkRow_;
};
