#pragma once
// The common part of the two prospect forms, the add form and the follow-up page: the rows of a
// prospect (name, mobile, shop name, shop photo, business scope, region, street address) with their
// checks and the mobile's 3-4-4 grouping, the business-scope and region pickers, and the shop-photo
// steps (source sheet, a picture scaled to 640 x 640 and written as PNG to myBusinessPic, uploaded
// at once). Each form adds its last row and what its bar button does.
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"
#include "ui/TapScrollView.h"

#include <QPointer>
#include <QTimer>

class ProspectFormViewController : public kit::ViewController,
                                   public kit::TextFieldDelegate,
                                   public kit::ActionSheetDelegate,
                                   public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit ProspectFormViewController(QObject *parent = nullptr);
    ~ProspectFormViewController() override;

    // --- views ---
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *wrapContentScrollView() const { return wrapContentScrollView_; }
    RegisterFormLeftLabelRow *merchantsNameRow() const { return merchantsNameRow_; }
    RegisterFormLeftLabelRow *merchantsMobileRow() const { return merchantsMobileRow_; }
    RegisterFormLeftLabelRow *merchantsShopNameRow() const { return merchantsShopNameRow_; }
    RegisterFormRow *merchantsPictureRow() const { return merchantsPictureRow_; }
    RegisterFormRow *merchantsBusinessScopeRow() const { return merchantsBusinessScopeRow_; }
    RegisterFormRow *merchantsCitySelectedRow() const { return merchantsCitySelectedRow_; }
    RegisterFormRow *merchantsCityAddressRow() const { return merchantsCityAddressRow_; }
    kit::TextField *merchantsNameTextField() const;
    kit::TextField *merchantsMobileTextField() const;
    kit::TextField *merchantsShopNameTextField() const;
    kit::TextField *merchantsShopAddressTextField() const { return merchantsShopAddressTextField_; }
    kit::Label *pictureTipLabel() const { return pictureTipLabel_; }
    kit::Button *takePictureButton() const { return takePictureButton_; }
    kit::Label *businessTipLabel() const { return businessTipLabel_; }
    kit::Button *businessScopeButton() const { return businessScopeButton_; }
    kit::Button *selectMerchantShopCityButton() const { return selectMerchantShopCityButton_; }
    kit::ImagePickerController *imagePickerController() const { return imagePickerController_; }

    // --- state ---
    QString businessScopeCodeStr() const { return businessScopeCodeStr_; }
    QString currentSelectBussinessScopeName() const { return currentSelectBussinessScopeName_; }
    QString currentSelectCountyCode() const { return currentSelectCountyCode_; }
    // The region's full name as the region button shows it; empty while there is none.
    QString regionText() const { return regionText_; }
    // The server path of the shop photo: the last successful upload (or, on the follow-up page,
    // the loaded one); empty when there is none.
    QString callBackImagePath() const { return callBackImagePath_; }
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    // --- actions ---
    void takePictureAction();
    void selectedBusinessScopeAction();
    void selectBusinessCityButtonClicked();
    void hideKeyboard();
    void backButtonClicked();

    // The 11 digits of the mobile field, or null when it is not a mobile number.
    QString validMobile() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

    // --- what each form adds ---
    virtual QString screenTitle() const = 0;
    virtual QString rightButtonTitle() const = 0;
    virtual void rightButtonClicked() = 0;
    // Builds the last row of the group at y (44 high) in the scroll view and anything below it.
    virtual void buildLastRow(qreal y) = 0;
    // The views below the last row that move with the rows' error strips.
    virtual QList<QObject *> viewsBelowLastRow() const { return {}; }
    // The file name of the shop photo in myBusinessPic.
    virtual QString shopPhotoFileName() const = 0;
    // Whether the photo may be taken now; shows the reason when not.
    virtual bool mayTakePicture() = 0;
    // Whether the scope and region controls act now.
    virtual bool pickersEnabled() const { return true; }
    // Called before a picker of the form opens.
    virtual void pickerWillOpen() {}
    // Called when a picture was picked, before it is written.
    virtual void pictureWasPicked() {}
    virtual void updateNextButtonStatus() = 0;
    // Called when a text field begins editing (after the colour and scroll rules).
    virtual void fieldDidBeginEditing(kit::TextField *) {}
    // The offset the form scrolls to when the field begins editing, if any.
    virtual std::optional<QPointF> scrollOffsetForField(kit::TextField *field) const;
    // The field that takes the focus after the return key in field (null: the keyboard closes).
    virtual kit::TextField *nextFieldAfter(kit::TextField *field) const;
    // The fields whose end-of-editing rule is checked, and whose strip hides after a change.
    virtual QList<kit::TextField *> checkedFields() const;
    // The row of a checked field.
    virtual RegisterFormRow *rowOfField(kit::TextField *field) const;

    // The content's height with every error strip in. Each strip that is out pushes what lies
    // below it down by its height, and the content grows along, so that the last row and its own
    // strip can be scrolled into sight.
    void setFormContentHeight(qreal height);

    // The rows' common end-of-editing check of a field.
    void checkField(kit::TextField *field);
    void showFieldError(RegisterFormRow *row, kit::TextField *field, const QString &reason, bool makeStrip);

    // The parts of enter_latent_merchant that the form fields give.
    LatentMerchantRequests::Entry entryFromFields() const;
    // Shows a region (full name) in the region button: black when picked, as loaded otherwise.
    void showRegion(const QString &regionText, bool picked);
    // Shows a scope name in the scope row.
    void showScope(const QString &name, bool picked);

    // TextFieldDelegate
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool textFieldShouldReturn(kit::TextField *field) override;
    // ActionSheetDelegate
    void clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex) override;
    // ImagePickerControllerDelegate
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker, const QVariantMap &info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController *picker) override;

    // Sends the save under the busy tip "正在上传资料" as the running request; the form pops once
    // the server took it. A refusal shows its alert, any failure (an expired login too) the network
    // tip, and the form keeps its values for another try.
    void startSave(LMRequest::Ptr request);

    // Writes the picture to the form's photo file and uploads it; false when it could not be
    // written (nothing is then uploaded: the file may hold another prospect's photo).
    bool storeAndUploadPicture(const QImage &picture);

    QString businessScopeCodeStr_;
    QString currentSelectBussinessScopeName_;
    QString currentSelectCountyCode_;
    QString regionText_;
    QString callBackImagePath_;
    ScreenRequest runningRequest_{this};

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<TapScrollView> wrapContentScrollView_;
    QPointer<RegisterFormLeftLabelRow> merchantsNameRow_;
    QPointer<RegisterFormLeftLabelRow> merchantsMobileRow_;
    QPointer<RegisterFormLeftLabelRow> merchantsShopNameRow_;
    QPointer<RegisterFormRow> merchantsPictureRow_;
    QPointer<RegisterFormRow> merchantsBusinessScopeRow_;
    QPointer<RegisterFormRow> merchantsCitySelectedRow_;
    QPointer<RegisterFormRow> merchantsCityAddressRow_;
    QPointer<RegisterFormTextField> merchantsShopAddressTextField_;
    QPointer<kit::Label> pictureTipLabel_;
    QPointer<kit::Button> takePictureButton_;
    QPointer<kit::Label> businessTipLabel_;
    QPointer<kit::Button> businessScopeButton_;
    QPointer<kit::Button> selectMerchantShopCityButton_;
    QPointer<kit::ImagePickerController> imagePickerController_;

private:
    // 0.1 s after a change: the bar button evaluated again and the changed field's strip hidden.
    void scheduleAfterChange(kit::TextField *field);
    void applyChange();
    // The content's height for the strips out now (set inside a strip's own animation).
    void fitContentToStrips();
    qreal formContentHeight_ = 0;
    QPointer<QTimer> changeTimer_;
    QPointer<kit::TextField> changedField_;
};

// The rows' look: a black 17-point title at (18, 0) in a plain row's input area.
kit::Label *prospectRowTitle(kit::View *inputView, const QString &text);
// The grey 17-point tip at (110, 0), 170 x 44.
kit::Label *prospectRowTip(kit::View *inputView, const QString &text);
