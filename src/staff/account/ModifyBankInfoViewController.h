#pragma once
// ModifyBankInfoViewController: the staff member's own bank card - number, bank, region, branch
// and a photo of the card's front, uploaded as soon as it is taken. One page serves four roads,
// fixed at creation by the page id:
//   1 certification, last step ("银行卡信息4/4"): writes the card into the certification record
//     and opens the certification submission;
//   2 sign-up, step 4 of 5 ("银行卡信息4/5"): writes the card into the registration record and
//     opens the agency step;
//   3 change the card on file, 4 add a card (any other id too): binds the card on the server
//     (system_user/bind_bank) and goes back to the information page.
// The bank follows from the card number's BIN within the supported banks; only a number that names
// none lets the bank be picked by hand. A branch belongs to one bank in one region: changing the
// bank or the region drops it, and "取消" in the number entry gives back number, bank and branch.
#include "core/LMRequest.h"
#include "core/merchants/Bank.h"
#include "onboarding/bank/BankCardNumberEntry.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

class County;

class ModifyBankInfoViewController : public kit::ViewController,
                                     public kit::TextFieldDelegate,
                                     public kit::ActionSheetDelegate,
                                     public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    enum Page { PageCertification = 1, PageSignUp = 2, PageChange = 3, PageAdd = 4 };

    explicit ModifyBankInfoViewController(int pageID, QObject *parent = nullptr);
    ~ModifyBankInfoViewController() override;

    int pageID() const { return pageID_; }
    QString currentSelectedBankID() const { return bank_.bankCode; }
    QString currentSelectedBankCityCode() const { return bank_.regionCode; }
    QString bankCardCityName() const { return bankCardCityName_; }
    QString currentSelectedBranchBankCode() const { return bank_.branchCode; }
    QString currentSelectedBranchBankName() const { return bank_.branchName; }
    QString callBackImagePath() const { return callBackImagePath_; }
    Bank::List supportedBankArray() const { return banks_.supportedBankArray().value_or(Bank::List()); }
    // The file the card photo is written to (myBusinessPic/<photo key>).
    QString photoPath() const;
    bool isBinding() const { return runningRequest_.isRunning(); }
    bool isUploading() const { return uploadRequest_.isRunning(); }
    bool isLoadingBanks() const { return bankListRequest_.isRunning(); }

    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::Label *accountLabel() const { return accountLabel_; }
    kit::Button *editAccountNumberButton() const { return editAccountNumberButton_; }
    kit::Label *accountNumberLabel() const { return accountNumberLabel_; }
    kit::Button *selectBankButton() const { return selectBankButton_; }
    kit::Label *bankNameLabel() const { return bankNameLabel_; }
    kit::Button *selectBankCityButton() const { return selectBankCityButton_; }
    kit::Button *searchBranchBankButton() const { return searchBranchBankButton_; }
    kit::Label *pictureTipLabel() const { return pictureTipLabel_; }
    kit::Button *photoBankButton() const { return photoBankButton_; }
    kit::Button *nextButton() const { return nextButton_; }
    kit::View *accountNumberInputWrapperView() const { return accountNumberInputWrapperView_; }
    kit::TextField *accountNumberTextField() const { return accountNumberTextField_; }
    kit::ImageView *bankLogoImageView() const { return accountNumberInputViewBankLogoTipsImageView_; }
    kit::Label *inputBankNameLabel() const { return accountNumberInputViewBankNameLabel_; }
    kit::Button *cancelInputButton() const { return cancelInputButton_; }
    kit::Button *confirmInputButton() const { return confirmInputButton_; }

    // Actions.
    void editAccountNumberButtonClicked();
    void selectBankButtonClicked();
    void selectBankCityButtonClicked();
    void searchBranchBankButtonClicked();
    void photoBankButtonClicked();
    void accountNumberTextFieldDidCancelInput();
    void accountNumberTextFieldDidConfirmInput();
    void backButtonClicked();
    void submitBankInfoAction(kit::Button *sender = nullptr);

    // Hand-backs of the pickers (also what the presented pickers call).
    void bankChosen(const Bank::Ptr &bank);
    void countyChosen(const County &county);
    void regionChosen(const QString &countyCode, const QString &fullName);
    void branchChosen(const QString &unionNo, const QString &name);
    // A photo of the card: fitted, written to the photo file and uploaded.
    void cardPhotoTaken(const QImage &image);

    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    void clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker, const QVariantMap &info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController *picker) override;

protected:
    void viewDidLoad() override;

private:
    // The branch row and the next button after a branch was chosen.
    void branchShown();
    void setUpUI();
    void buildNumberEntry();
    void initbankInfoData();
    void loadSupportedBanks();
    void setupBranchBankButton();
    void updateNextStepButtonState();
    void uploadMyBankImage();
    void bindBankCard();
    void writeCardIntoRecord();
    // The agency step of the sign-up (RegisterChannelViewController) is pushed here once it is built.
    void openAgencyStep();
    QString numberDigits() const;

    int pageID_;
    QString bankCardCityName_;
    QString callBackImagePath_;
    // The banks as held (read from the stored list or fetched), and the card number with the bank
    // and branch it names.
    SupportedBankLists banks_{this};
    BankCardNumberEntry entry_{banks_, BankCardNumberEntry::BankList::AsHeld, this};
    BankChoice &bank_ = entry_.choice();

    ScreenRequest runningRequest_{this};
    ScreenRequest uploadRequest_{this};
    ScreenRequest bankListRequest_{this};

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> wrapScrollView_;
    QPointer<kit::Label> accountLabel_;
    QPointer<kit::Button> editAccountNumberButton_;
    QPointer<kit::Label> accountNumberLabel_;
    QPointer<kit::Button> selectBankButton_;
    QPointer<kit::Label> bankNameLabel_;
    QPointer<kit::Button> selectBankCityButton_;
    QPointer<kit::Button> searchBranchBankButton_;
    QPointer<kit::Label> pictureTipLabel_;
    QPointer<kit::Button> photoBankButton_;
    QPointer<kit::Button> nextButton_;
    QPointer<kit::View> accountNumberInputWrapperView_;
    QPointer<kit::TextField> accountNumberTextField_;
    QPointer<kit::ImageView> accountNumberInputViewBankLogoTipsImageView_;
    QPointer<kit::Label> accountNumberInputViewBankNameLabel_;
    QPointer<kit::View> inputAccessoryBar_;   // on the keyboard, not inside the entry
    QPointer<kit::Button> cancelInputButton_;
    QPointer<kit::Button> confirmInputButton_;
    QPointer<kit::ImagePickerController> imagePickerController_;
};
