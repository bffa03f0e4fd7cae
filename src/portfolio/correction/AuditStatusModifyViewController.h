#pragma once
// AuditStatusModifyViewController ("商户详情"): the correction form of an application the audit
// rejected. The rejected-application page has just loaded the server's copy of the application
// into the shared record (correction mode, the audit marks set); the form shows all of it on one
// scrolling page, flags the rejected items in red with their reasons, lets each be corrected in
// place or through the onboarding pickers and steps, binds or unbinds the merchant's card reader,
// checks the whole at "完成" and hands the record to the submission page.
//
//     auto *form = new AuditStatusModifyViewController;   // reads MerchantsInfo::sharedMerchantsInfo()
//     navigationController()->pushViewController(form, true);
//
// The form works on the record that was shared when it loaded and on no other: a reader binding
// that answers after the form has left, or after another record became the shared one, writes
// nothing. While a reader is bound its serial cannot be typed over: a new serial reaches the
// server only through the check and the bind, after an unbind, and "完成" sends no other. Text
// fields, the regions, the card number, the bank and the branch reach the record only at "完成"
// (savepageData); "返回" saves nothing and asks before typed corrections are dropped.
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/bank/BankCardNumberEntry.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "portfolio/correction/CorrectionCheck.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <QTimer>
#include <functional>

class County;

class AuditStatusModifyViewController : public kit::ViewController,
                                        public kit::TextFieldDelegate,
                                        public kit::ScrollViewDelegate,
                                        public kit::PickerViewDataSource,
                                        public kit::PickerViewDelegate {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("商户详情");
    static inline const QString ModifySNNumberNotification = QStringLiteral("ModifySNNumber");
    static inline const QString TipsText = QStringLiteral("标红的资料未通过审核，请修改后点击“完成”重新提交");
    static inline const QString PhotoTipsText = QStringLiteral("请按审核意见修改照片资料");
    static inline const QString BankErrorText = QStringLiteral("商户收款信息有误，请重新填写！");
    static inline const QString LeaveAlertMessage = QStringLiteral("已修改的资料尚未提交，返回后将不会保存，确定返回吗？");
    static inline const QString NoRecordMessage = QStringLiteral("商户资料未能加载，请返回后重试");
    // Alert tags.
    static constexpr int UnbindAlertTag = 101;
    static constexpr int RejectedPhotosAlertTag = 102;
    static constexpr int LeaveAlertTag = 103;

    explicit AuditStatusModifyViewController(QObject *parent = nullptr);
    ~AuditStatusModifyViewController() override;

    // The record the form works on (null when none was shared at load).
    MerchantsInfo::Ptr record() const { return record_; }
    // What the server holds of the application: the reader bound now, and the registration numbers
    // as the server sent them. A form opened over another (after a change of type) is given the
    // numbers of the first before it loads; otherwise it takes them from the record at load.
    const ServerCopy &serverCopy() const { return serverCopy_; }
    void setServerNumbers(const ServerCopy &from);

    // ---- state ----
    QString currentSelectCountyCode() const { return currentSelectCountyCode_; }
    int currentSelectBussinessScope() const { return currentSelectBussinessScope_; }
    QString currentSelectBussinessScopeName() const { return currentSelectBussinessScopeName_; }
    int currentSelectRate() const { return currentSelectRate_; }
    QString currentSelectRateName() const { return currentSelectRateName_; }
    int currentSelectcycle() const { return currentSelectcycle_; }
    QString currentSelectcycleName() const { return currentSelectcycleName_; }
    bool isModifyPictureSuccess() const { return isModifyPictureSuccess_; }
    // The bank section.
    QString currentSelectedBankCityCode() const { return bank_.regionCode; }
    QString bankCardCityName() const { return bankCardCityName_; }
    QString currentSelectedBankID() const { return bank_.bankCode; }
    QString currentSelectedBranchBankCode() const { return bank_.branchCode; }
    QString currentSelectedBranchBankName() const { return bank_.branchName; }
    const SupportedBankLists &supportedBanks() const { return banks_; }
    bool namePickerViewIsShowing() const { return namePickerViewIsShowing_; }
    bool accountNumberPanelShowing() const { return entry_.isShowing(); }
    // Whether the bank is still to be found for the number just typed.
    bool isFindingBank() const { return entry_.isFindingBank(); }
    // The reader request in flight (the check, the bind or the unbind), or null.
    LMRequest::Ptr runningRequest() const;

    // ---- views ----
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::ScrollView *wrapScrollView() const { return wrapScrollView_; }
    kit::View *showTipsView() const { return showTipsView_; }
    kit::View *baseInfoView() const { return baseInfoView_; }
    kit::View *businessInfoView() const { return businessInfoView_; }
    kit::View *personalBusinessInfoView() const { return personalBusinessInfoView_; }
    kit::View *merchantsView() const { return merchantsView_; }
    kit::View *bankInfoAndSnView() const { return bankInfoAndSnView_; }
    kit::View *specialInstructionsButtonView() const { return specialInstructionsButtonView_; }
    kit::View *modifyPictureView() const { return modifyPictureView_; }
    RegisterFormRow *nameRow() const { return nameRow_; }
    RegisterFormRow *idCardRow() const { return idCardRow_; }
    RegisterFormRow *snNumberRow() const { return snNumberRow_; }
    RegisterFormRow *shopNameRow() const { return shopNameRow_; }
    RegisterFormRow *licenceRow() const { return licenceRow_; }
    RegisterFormRow *organizationCodeRow() const { return organizationCodeRow_; }
    RegisterFormRow *taxRegistrationRow() const { return taxRegistrationRow_; }
    // The address row of the section in view.
    RegisterFormRow *businessAddressRow() const;
    kit::TextField *nameTextField() const { return nameTextField_; }
    kit::TextField *idCardTextField() const { return idCardTextField_; }
    kit::TextField *mobileTextField() const { return mobileTextField_; }
    kit::TextField *snNumberTextField() const { return snNumberTextField_; }
    kit::TextField *shopNameTextField() const { return shopNameTextField_; }
    kit::TextField *licenceTextField() const { return licenceTextField_; }
    kit::TextField *organizationCodeTextField() const { return organizationCodeTextField_; }
    kit::TextField *taxRegistrationTextField() const { return taxRegistrationTextField_; }
    // The address field and city button of the section in view.
    kit::TextField *businessAddressTextField() const;
    kit::Button *businessCityButton() const;
    kit::Button *addOrModifyBankNumberButton() const { return addOrModifyBankNumberButton_; }
    kit::Label *scopeLabel() const { return scopeLabel_; }
    kit::Label *scopeTitleLabel() const { return scopeTitleLabel_; }
    kit::Label *personalScopeLabel() const { return personalScopeLabel_; }
    kit::Label *mccLabel() const { return mccLabel_; }
    kit::View *mccRow() const { return mccRow_; }
    kit::ImageView *selectedServiceImage() const { return selectedServiceImage_; }
    kit::ImageView *personalselectedServiceImage() const { return personalselectedServiceImage_; }
    kit::Label *merchantsTypeLabel() const { return merchantsTypeLabel_; }
    kit::Label *payDayLimitedLabel() const { return payDayLimitedLabel_; }
    kit::Label *settlementCycleLabel() const { return settlementCycleLabel_; }
    kit::Label *settlementRateLabel() const { return settlementRateLabel_; }
    kit::ImageView *selectedSettlementImage() const { return selectedSettlementImage_; }
    kit::ImageView *specialInstructionsImage() const { return specialInstructionsImage_; }
    kit::View *specialInstructionsPanel() const { return specialInstructionsPanel_; }
    kit::TextView *specialInstructionsTextView() const { return specialInstructionsTextView_; }
    kit::Label *photoTipsLabel() const { return photoTipsLabel_; }
    // The bank section.
    RegisterFormRow *selectMerchantbankCityRow() const { return selectMerchantbankCityRow_; }
    kit::Button *selectBankCityButton() const { return selectBankCityButton_; }
    kit::Button *editAccountNumberButton() const { return editAccountNumberButton_; }
    kit::Label *accountNumberLabel() const { return accountNumberLabel_; }
    kit::Button *selectBankButton() const { return selectBankButton_; }
    kit::Label *bankNameLabel() const { return bankNameLabel_; }
    kit::Button *selectAccountNameButton() const { return selectAccountNameButton_; }
    kit::Label *accountNameLabel() const { return accountNameLabel_; }
    kit::Button *searchBranchBankButton() const { return searchBranchBankButton_; }
    kit::View *accountNumberInputWrapperView() const { return accountNumberInputWrapperView_; }
    kit::TextField *accountNumberTextField() const { return accountNumberTextField_; }
    kit::ImageView *accountNumberInputViewBankLogoTipsImageView() const { return bankLogoTipsImageView_; }
    kit::Label *accountNumberInputViewBankNameLabel() const { return bankNameTipsLabel_; }
    kit::Button *accountNumberTextFieldCancelInputButton() const { return cancelInputButton_; }
    kit::Button *accountNumberTextFieldConfirmInputButton() const { return confirmInputButton_; }
    kit::View *namePickerWrapperView() const { return namePickerWrapperView_; }
    kit::PickerView *namePickerView() const { return namePickerView_; }

    // ---- actions ----
    void backButtonClicked();
    void completeModifyMerchantsInfo();
    void selectBusinessCityButtonClicked();
    void modifyServiceScopeAction();
    void MCCOfBusinessButtonClicked();
    void modifyMerchantsTypeAction();
    void modifySettlementAction();
    void specialInstructionsButtonAction();
    void closeButtonAction();
    void sureButtonAction();
    void modifyPictureAction();
    void ModifySNNumberAction();
    // The bank section.
    void selectBankCityButtonClicked();
    void editAccountNumberButtonClicked();
    void accountNumberTextFieldDidCancelInput();
    void accountNumberTextFieldDidConfirmInput();
    void selectBankButtonClicked();
    void selectAccountNameButtonClicked();
    void confirmSelectedBankAccountName();
    void hideNamePickerView();
    void searchBranchBankButtonClicked();

    // ---- operations ----
    // Writes the form into the record (not into the cache).
    void savepageData();
    void hideKeyboard();
    void updateNextStepButtonState();
    // The keyboard stands keyboardHeight points high: the special-instructions panel sits on it.
    void keyboardShow(qreal keyboardHeight);
    // What the region picker hands back, for the business region and the bank region.
    void businessCountySelected(const QString &countyCode, const QString &fullName);
    void bankCountySelected(const QString &countyCode, const QString &fullName);
    // Whether the form holds corrections that leaving would drop.
    bool hasUnsavedCorrections() const;

    // Text fields.
    bool textFieldShouldBeginEditing(kit::TextField *field) override;
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField *field) override;
    // Scroll view: a drag closes the keyboard.
    void scrollViewWillBeginDragging(kit::ScrollView *) override { hideKeyboard(); }
    // The account-kind picker.
    int numberOfRowsInComponent(kit::PickerView *, int) override { return 2; }
    QString titleForRow(kit::PickerView *, int row, int) override;
    qreal rowHeightForComponent(kit::PickerView *, int) override { return 44; }
    qreal widthForComponent(kit::PickerView *, int) override { return 300; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    struct TextRow {
        RegisterFormRow *row = nullptr;
        kit::TextField *field = nullptr;
    };
    struct ButtonRow {
        RegisterFormRow *row = nullptr;
        kit::Button *button = nullptr;
        kit::Label *value = nullptr;
    };

    // ---- loading and layout ----
    void setUpUI();
    void buildBaseSection();
    void buildBusinessSection();
    void buildPersonalSection();
    void buildMerchantsSection();
    void buildBankSection();
    void buildBottomRows();
    void buildTipsView();
    void buildSpecialInstructionsPanel();
    void buildAccountNumberPanel();
    void setupNamePickerView();
    void updateMerchantsInfodata();
    void placeSections();
    void showErrorFaileValue();
    void refreshScopeRowsByToken();
    TextRow makeTextRow(kit::View *section, qreal y, const QString &title, const QString &placeholder,
                        kit::KeyboardType keyboard);
    ButtonRow makeButtonRow(kit::View *section, qreal y, const QString &title, const QString &buttonTitle,
                            bool withValueLabel);
    kit::Button *makeCoverButton(kit::View *over);
    // A strip of the row slides in or out; the section and the scroll content follow.
    void showRowError(RegisterFormRow *row, const QString &reason);
    void showRowErrorView(RegisterFormRow *row, kit::View *errorView);
    void hideRowError(RegisterFormRow *row);
    void flagTextRow(RegisterFormRow *row, kit::TextField *field, int key, const QString &reason);
    RegisterFormRow *rowOfField(const kit::TextField *field) const;
    bool isMRV() const;

    // ---- editing ----
    void formatIdCardField(kit::TextField *field, kit::Range range, const QString &replacement);
    void refreshHolderAfterNameChange();
    void setPhotoTipsComplete(bool complete);
    // The form's values written into a record (the write-back, and the probe of unsaved changes).
    void writeFormInto(MerchantsInfo &target) const;
    QVariantMap formSnapshot() const;
    void leaveForm();
    void openSubmissionPage();

    // ---- photos and checks ----
    void applyPhotoCompleteness();
    void handOver();

    // ---- the card reader ----
    void checkSerialNumber(const QString &serial);
    void BindSNLumioRequset(const QString &serial);
    void unbindSerialNumber();
    void unbindConfirmed();
    bool ownsSharedRecord() const;
    void markSerialFailed();
    void dropReaderRequests();

    // ---- the bank section ----
    void loadSupportedBanks();
    void fillBankSection();
    void setupSelectBankCityButton();
    void setupBankAccountNameLabel();
    void setupBranchBankButton();
    void showBankFlags();

    MerchantsInfo::Ptr record_;
    bool hasRecord_ = false;
    ServerCopy serverCopy_;
    bool serverNumbersGiven_ = false;
    QVariantMap loadedSnapshot_;

    QString currentSelectCountyCode_;
    int currentSelectBussinessScope_ = -1;
    QString currentSelectBussinessScopeName_;
    int currentSelectRate_ = 0;
    QString currentSelectRateName_;
    int currentSelectcycle_ = 0;
    QString currentSelectcycleName_;
    bool isModifyPictureSuccess_ = false;

    // The daily limit as the record holds it (the label shows "--" for none).
    QString payDayLimited_;
    QString bankCardCityName_;
    // Set once the staff member changes the card number, the bank or the branch: the write-back
    // then takes the section as it stands, emptied bank and branch included.
    bool accountEdited_ = false;
    // Set once a region other than the branch's dropped the branch.
    bool branchDropped_ = false;
    bool namePickerViewIsShowing_ = false;
    SupportedBankLists banks_{this};
    // The card number with the bank and branch it names.
    BankCardNumberEntry entry_{banks_, BankCardNumberEntry::BankList::FetchWhenMissing, this};
    BankChoice &bank_ = entry_.choice();

    ScreenRequest runningRequest_{this};
    bool left_ = false;
    int keyboardObserver_ = 0;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapScrollView_;
    QPointer<kit::View> showTipsView_;
    QPointer<kit::View> baseInfoView_;
    QPointer<kit::View> businessInfoView_;
    QPointer<kit::View> personalBusinessInfoView_;
    QPointer<kit::View> merchantsView_;
    QPointer<kit::Label> collectionLab_;
    QPointer<kit::View> bankInfoAndSnView_;
    QPointer<kit::View> specialInstructionsButtonView_;
    QPointer<kit::View> modifyPictureView_;

    QPointer<RegisterFormRow> nameRow_, idCardRow_, mobileRow_, snNumberRow_;
    QPointer<RegisterFormRow> shopNameRow_, licenceRow_, organizationCodeRow_, taxRegistrationRow_;
    QPointer<RegisterFormRow> businessCityRow_, businessAddressRow_, personalCityRow_, personalAddressRow_;
    QPointer<kit::TextField> nameTextField_, idCardTextField_, mobileTextField_, snNumberTextField_;
    QPointer<kit::TextField> shopNameTextField_, licenceTextField_, organizationCodeTextField_, taxRegistrationTextField_;
    QPointer<kit::TextField> businessAddressTextField_, personalAddressTextField_;
    QPointer<kit::Button> businessCityButton_, personalCityButton_;
    QPointer<kit::Button> addOrModifyBankNumberButton_;
    QPointer<kit::View> serviceNameView_;
    QPointer<kit::Label> scopeTitleLabel_, scopeLabel_, personalScopeLabel_, mccLabel_;
    QPointer<kit::View> mccRow_;
    QPointer<kit::ImageView> selectedServiceImage_, personalselectedServiceImage_;
    QPointer<kit::Label> merchantsTypeLabel_, payDayLimitedLabel_, settlementCycleLabel_, settlementRateLabel_;
    QPointer<kit::ImageView> selectedSettlementImage_;
    QPointer<kit::ImageView> specialInstructionsImage_;
    QPointer<kit::View> specialInstructionsBackground_;
    QPointer<kit::View> specialInstructionsPanel_;
    QPointer<kit::TextView> specialInstructionsTextView_;
    QPointer<kit::Label> photoTipsLabel_;

    QPointer<RegisterFormRow> selectMerchantbankCityRow_, bankCardNumberRow_, selectBankRow_, bankAccountNameRow_,
        searchBranchBankRow_;
    QPointer<kit::Button> selectBankCityButton_, editAccountNumberButton_, selectBankButton_, selectAccountNameButton_,
        searchBranchBankButton_;
    QPointer<kit::Label> accountNumberLabel_, bankNameLabel_, accountNameLabel_;
    QPointer<kit::View> accountNumberInputWrapperView_;
    QPointer<kit::TextField> accountNumberTextField_;
    QPointer<kit::ImageView> bankLogoTipsImageView_;
    QPointer<kit::Label> bankNameTipsLabel_;
    QPointer<kit::View> inputAccessoryBar_;   // on the keyboard, not inside the panel
    QPointer<kit::Button> cancelInputButton_, confirmInputButton_;
    QPointer<kit::View> namePickerWrapperView_;
    QPointer<kit::PickerView> namePickerView_;
};
