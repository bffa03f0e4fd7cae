#pragma once
// CreateMerchantsJudicialInfoViewController: the second section of a merchant application, the
// legal person's name and identity number and the serial number of the card reader the merchant
// receives. It reads and writes the shared application record (MerchantsInfo) and hands nothing
// on: the business step reads the same record.
//
// The step never blocks leaving. Each field is checked when its editing ends (red text and the
// row's error strip); both exits (the confirm button and "返回") save what is in the fields, and
// the data-entry hub decides whether the section is complete. A field the staff member did not
// edit leaves the record's value as it was.
//
// In the correction of a rejected application the items that passed the audit are disabled and
// the rejected ones are flagged until the mark is opened elsewhere.
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>


class CreateMerchantsJudicialInfoViewController : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    explicit CreateMerchantsJudicialInfoViewController(QObject *parent = nullptr);
    ~CreateMerchantsJudicialInfoViewController() override;

    // --- views ---
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *contentWrapper() const { return contentWrapper_; }
    RegisterFormRow *merchantsNameRowView() const { return merchantsNameRowView_; }
    RegisterFormRow *merchantsIdRowView() const { return merchantsIdRowView_; }
    RegisterFormRow *merchantsSNNumberRow() const { return merchantsSNNumberRow_; }
    kit::View *merchantsSNNumberView() const { return merchantsSNNumberView_; }
    CommonUIButton *nextStepBtn() const { return nextStepBtn_; }
    kit::Button *checkIdentifyImageButton() const { return checkIdentifyImageButton_; }
    RegisterFormTextField *merchantsNameTextField() const { return merchantsNameTextField_; }
    RegisterFormTextField *merchantsIdTextField() const { return merchantsIdTextField_; }
    RegisterFormTextField *SNNumberTextField() const { return SNNumberTextField_; }
    kit::Button *merchantsSNNumberButton() const { return merchantsSNNumberButton_; }
    // The serial-number check while it runs (or the last one).
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    // --- actions ---
    // The confirm button: saves, then opens the business step.
    void nextStepAction();
    // "返回": saves, then returns to the data-entry hub of the stack (stays when there is none).
    void backButtonClicked();
    // The scan button beside the serial number.
    void merchantsSNNumberButtonClicked();
    // Shows the identity card's front beside the form, or asks for the photo first.
    void checkIdentifyImageAction();
    // Asks the server whether the reader with the typed serial number may be bound (sn_status):
    // a refusal is shown with the server's text, a lapsed session leads to the login screen and
    // any other failure to an alert; a yes shows nothing.
    void validationSNNumberAvailable();

    // --- text fields ---
    void textFieldDidBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField *field) override;

protected:
    // The screen's layout: top bar, the form in a scroll view, the three rows and the button.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void updateUI();
    void setupUIByAuditStatus();
    void updateNextButtonStatus();
    void savePageData();
    void hideKeyboard();
    // Red text and the row's strip with the reason.
    void showFieldError(RegisterFormTextField *field, RegisterFormRow *row, const QString &reason);
    void showInputFormatError(RegisterFormTextField *field, RegisterFormRow *row, const QString &reason);
    // Closes the row's strip 0.1 s after a change of the field (and, for the serial number, closes
    // the keyboard at 12 characters).
    void hideStripSoon(kit::TextField *field, RegisterFormRow *row);
    bool applyIdentityEdit(kit::TextField *field, kit::Range range, const QString &replacement);
    // The serial-number scan page: not part of this build yet, so the scan button opens nothing.
    void openScanStep();

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> contentWrapper_;
    QPointer<RegisterFormRow> merchantsNameRowView_;
    QPointer<RegisterFormRow> merchantsIdRowView_;
    QPointer<RegisterFormRow> merchantsSNNumberRow_;
    QPointer<kit::View> merchantsSNNumberView_;
    QPointer<CommonUIButton> nextStepBtn_;
    QPointer<kit::Button> checkIdentifyImageButton_;
    QPointer<RegisterFormTextField> merchantsNameTextField_;
    QPointer<RegisterFormTextField> merchantsIdTextField_;
    QPointer<RegisterFormTextField> SNNumberTextField_;
    QPointer<kit::Button> merchantsSNNumberButton_;
    ScreenRequest runningRequest_{this};

    // Which fields the staff member edited since they were filled from the record.
    bool nameEdited_ = false;
    bool identityEdited_ = false;
    bool serialEdited_ = false;
};
