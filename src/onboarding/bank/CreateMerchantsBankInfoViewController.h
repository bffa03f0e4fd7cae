#pragma once
// CreateMerchantsBankInfoViewController ("结算信息4/4"): where the merchant's money is paid out.
// The staff member sets, in this order of dependence, the region of the account's branch, the
// card or account number (typed in a panel of its own over the step, which finds the bank by the
// card's BIN and shows the card photo), the bank when the number does not name one, the account
// kind (private in the legal person's name or corporate in the shop's name), the branch (searched
// or typed by hand) and the settlement cycle and rate.
//
// The step writes what it holds into the shared application record when it is left; its back and
// next buttons both save and return to the data-entry hub. A branch belongs to one bank in one
// region: changing either drops it, so a branch of one bank is never saved with another.
//
//     auto *step = new CreateMerchantsBankInfoViewController;
//     step->setCityCode(located);   // optional: the business step's located region
//     navigationController()->pushViewController(step, true);
#include "core/merchants/Bank.h"
#include "core/merchants/CoordinateToCity.h"
#include "onboarding/bank/BankCardNumberEntry.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <optional>

class County;
namespace kit {
class PanGestureRecognizer;
class PinchGestureRecognizer;
} // namespace kit

class CreateMerchantsBankInfoViewController : public kit::ViewController,
                                              public kit::TextFieldDelegate,
                                              public kit::PickerViewDataSource,
                                              public kit::PickerViewDelegate {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("结算信息4/4");
    static inline const QString AccountErrorText = QStringLiteral("账户信息有误，请重新填写！");
    static inline const QString RegionPlaceholder = QStringLiteral("请选择支行所在地区");
    static inline const QString BranchPlaceholder = QStringLiteral("搜索支行");
    static inline const QString NoBankCardPhotoText = QStringLiteral("请先在“照片资料”中上传银行卡照片");
    // The bank-information help page, on the maker's web site.
    static inline const QString HelpPagePath = QStringLiteral("/h5/lumio_help/bankInformation.html");
    static QUrl helpPageUrl();

    explicit CreateMerchantsBankInfoViewController(QObject *parent = nullptr);
    ~CreateMerchantsBankInfoViewController() override;

    // The located region handed over by the business step (null when opened from the hub).
    CoordinateToCity::Ptr cityCode() const { return cityCode_; }
    void setCityCode(const CoordinateToCity::Ptr &city) { cityCode_ = city; }

    // State as the step holds it.
    QString currentSelectedBankCityCode() const { return bank_.regionCode; }
    QString bankCardCityName() const { return bankCardCityName_; }
    QString currentSelectedBankID() const { return bank_.bankCode; }
    QString currentSelectedBranchBankCode() const { return bank_.branchCode; }
    QString currentSelectedBranchBankName() const { return bank_.branchName; }
    const std::optional<SettlementChoice> &currentSettlement() const { return settlement_; }
    const SupportedBankLists &lists() const { return lists_; }
    bool namePickerViewIsShowing() const { return namePickerViewIsShowing_; }
    // The located-region request of the step (kept so that it dies with the step).
    const ScreenRequest &locateRequest() const { return locateRequest_; }

    // Views.
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::ScrollView *contentWrapper() const { return contentWrapper_; }
    RegisterFormRow *selectBankCityRow() const { return selectBankCityRow_; }
    kit::Button *selectBankCityButton() const { return selectBankCityButton_; }
    kit::Button *editAccountNumberButton() const { return editAccountNumberButton_; }
    kit::Label *accountNumberLabel() const { return accountNumberLabel_; }
    kit::Button *selectBankButton() const { return selectBankButton_; }
    kit::Label *bankNameLabel() const { return bankNameLabel_; }
    kit::Button *selectAccountNameButton() const { return selectAccountNameButton_; }
    kit::Label *accountNameLabel() const { return accountNameLabel_; }
    kit::Button *searchBranchBankButton() const { return searchBranchBankButton_; }
    kit::Label *settlementCycleLabel() const { return settlementCycleLabel_; }
    kit::Label *settlementRateLabel() const { return settlementRateLabel_; }
    kit::Button *settlementButton() const { return settlementButton_; }
    kit::Button *nextButton() const { return nextButton_; }
    kit::Button *checkImageButton() const { return checkImageButton_; }
    kit::Button *detailsButton() const { return detailsButton_; }
    kit::View *namePickerWrapper() const { return namePickerWrapper_; }
    kit::PickerView *namePickerView() const { return namePickerView_; }
    // The card-number panel.
    kit::View *accountNumberInputWrapperView() const { return accountNumberInputWrapperView_; }
    kit::TextField *accountNumberTextField() const { return accountNumberTextField_; }
    kit::ImageView *bankLogoTipsImageView() const { return bankLogoTipsImageView_; }
    kit::Label *bankNameTipsLabel() const { return bankNameTipsLabel_; }
    kit::View *bankNameBg() const { return bankNameBg_; }
    kit::View *bankNumberBg() const { return bankNumberBg_; }
    kit::View *bankCardWell() const { return bankCardWell_; }
    kit::ImageView *bankCardImageView() const { return bankCardImageView_; }
    kit::Button *rotateBtn() const { return rotateBtn_; }
    kit::Button *cancelInputButton() const { return cancelInputButton_; }
    kit::Button *confirmInputButton() const { return confirmInputButton_; }
    int photoQuarterTurns() const { return angle_; }

    // Writes the step's fields into the record and caches it.
    void savePageData();
    // Back and next: save, then pop to the hub (nothing more when the stack holds none).
    void navigationBack();
    void nextStepButtonClicked();
    void checkImageAction();
    void detailsButtonAction();
    void settlementTypeBtnAction();

    void selectBankCityButtonClicked();
    // The region picker's hand-back: the county chosen for the account's branch.
    void countySelected(const QString &countyCode, const QString &fullName);
    void countySelected(const County &county);
    void selectBankButtonClicked();
    void selectAccountNameButtonClicked();
    void hideNamePickerView();
    void confirmSelectedBankAccountName();
    void searchBranchBankButtonClicked();

    // The card-number panel.
    void editAccountNumberButtonClicked();
    void accountNumberTextFieldDidCancelInput();
    void accountNumberTextFieldDidConfirmInput();
    void rotateBtnAct();
    // The card photo's gestures: a pinch zooms it (between its own size and twice that), a pan
    // moves a zoomed photo, always over the photo's own place. The sample card shown without a
    // photo takes no touches, so neither reaches it.
    void pinchView(kit::PinchGestureRecognizer *recognizer);
    void panView(kit::PanGestureRecognizer *recognizer);
    // Places the number field and the turn button just above a keyboard of that height.
    void keyboardShow(qreal keyboardHeight);
    bool accountNumberPanelShowing() const { return entry_.isShowing(); }
    // Whether the bank is still to be found for the number just typed.
    bool isFindingBank() const { return entry_.isFindingBank(); }

    // Text field (the number field groups the digits in fours as they are typed).
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    // Picker of the account kind.
    int numberOfRowsInComponent(kit::PickerView *, int) override { return 2; }
    QString titleForRow(kit::PickerView *, int row, int) override;
    qreal rowHeightForComponent(kit::PickerView *, int) override { return 44; }
    qreal widthForComponent(kit::PickerView *, int) override { return 300; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void buildLayout();
    void buildAccountNumberPanel();
    void setupNamePickerView();
    void getSettlement();
    void showSettlement();
    void setupUIByAuditStatus();
    void applyCorrectionMode();

    // Region.
    void setupSelectBankCityButton();
    void requestLocatedRegion();
    void openRegionPicker();
    void setRegion(const QString &countyCode, const QString &fullName);
    // Bank.
    // Account kind, branch, field rules.
    void setupBankAccountNameLabel();
    void setupBranchBankButton();
    void clearBranch();
    void updateFormFieldState();
    // Card-number panel.
    void updateAccountNumberTextFieldConfirmInputButtonState();
    kit::NavigationController *stackOf() const;

    CoordinateToCity::Ptr cityCode_;
    QString bankCardCityName_;
    std::optional<SettlementChoice> settlement_;
    bool namePickerViewIsShowing_ = false;
    int angle_ = 0;
    // The photo's unzoomed frame, in the well that shows it.
    QRectF oldFrame_;

    SupportedBankLists lists_{this};
    // The card number with the region, bank and branch it names.
    BankCardNumberEntry entry_{lists_, BankCardNumberEntry::BankList::FetchWhenMissing, this};
    BankChoice &bank_ = entry_.choice();
    ScreenRequest locateRequest_{this};

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::ScrollView> contentWrapper_;
    QPointer<RegisterFormRow> selectBankCityRow_;
    QPointer<RegisterFormRow> accountNumberRow_;
    QPointer<RegisterFormRow> selectBankRow_;
    QPointer<RegisterFormRow> accountNameRow_;
    QPointer<RegisterFormRow> searchBranchBankRow_;
    QPointer<kit::Button> selectBankCityButton_;
    QPointer<kit::Button> editAccountNumberButton_;
    QPointer<kit::Label> accountNumberLabel_;
    QPointer<kit::Button> selectBankButton_;
    QPointer<kit::Label> bankNameLabel_;
    QPointer<kit::Button> selectAccountNameButton_;
    QPointer<kit::Label> accountNameLabel_;
    QPointer<kit::Button> searchBranchBankButton_;
    QPointer<kit::View> settlementView_;
    QPointer<kit::Label> settlementCycleLabel_;
    QPointer<kit::Label> settlementRateLabel_;
    QPointer<kit::Button> settlementButton_;
    QPointer<kit::Button> nextButton_;
    QPointer<kit::Button> checkImageButton_;
    QPointer<kit::Button> detailsButton_;
    QPointer<kit::View> namePickerWrapper_;
    QPointer<kit::PickerView> namePickerView_;

    QPointer<kit::View> accountNumberInputWrapperView_;
    QPointer<kit::TextField> accountNumberTextField_;
    QPointer<kit::ImageView> bankLogoTipsImageView_;
    QPointer<kit::Label> bankNameTipsLabel_;
    QPointer<kit::View> bankNameBg_;
    QPointer<kit::View> bankNumberBg_;
    // The space between the panel's bar and the number block; a zoomed photo shows only there,
    // and the well takes the fingers that zoom and move it.
    QPointer<kit::View> bankCardWell_;
    QPointer<kit::ImageView> bankCardImageView_;
    QPointer<kit::Button> rotateBtn_;
    QPointer<kit::Button> cancelInputButton_;
    QPointer<kit::Button> confirmInputButton_;
};
