#pragma once
// CreateMerchantsAddSNNumberViewController: the wizard step that binds the card reader before the
// legal person's data: the staff member types the reader's 12-digit serial number, the server
// confirms that it may be used (sn_status), and the step goes on to the legal-person step. The
// bar's right button keeps the application for the draft box instead.
//
// The typed serial is one segment of the check's address, percent-encoded; a check still running
// when the step goes is cancelled, so its reply touches nothing.
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/CommonUIButton.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>

class CreateMerchantsAddSNNumberViewController : public kit::ViewController,
                                                 public kit::TextFieldDelegate {
    Q_OBJECT
public:
    // Delay before the continue button follows a change of the field, in seconds.
    static constexpr double ButtonUpdateDelay = 0.1;
    static constexpr int SerialNumberLength = 12;
    // The alert that leads to the draft box.
    static constexpr int DraftSavedAlertTag = 3;

    explicit CreateMerchantsAddSNNumberViewController(QObject *parent = nullptr);
    ~CreateMerchantsAddSNNumberViewController() override;

    QString snNumberStr() const { return snNumberStr_; }
    void setSnNumberStr(const QString &serial);

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    CreateMerchantsProgressView *progressView() const { return progressView_; }
    RegisterFormLeftLabelRow *merchantsSNNumberRow() const { return merchantsSNNumberRow_; }
    RegisterFormTextField *merchantsSNNumberTextField() const { return merchantsSNNumberTextField_; }
    kit::Label *tipsLabel() const { return tipsLabel_; }
    CommonUIButton *continuBtn() const { return continuBtn_; }
    // The serial-number check, running or finished (null before the first).
    LMRequest::Ptr runningRequest() const { return runningRequest_.request(); }

    void updateUI();
    void continuInputInfoAction();
    void validationSNNumberAvailable();
    void nextStepButtonClicked();
    void navigationBack();
    // The record's serial number becomes the field's text; the record is saved to the cache.
    void savePageData();
    void updateContinueButton();

    // TextFieldDelegate
    bool textFieldShouldBeginEditing(kit::TextField *textField) override;
    void textFieldDidEndEditing(kit::TextField *textField) override;
    bool shouldChangeCharactersInRange(kit::TextField *textField, kit::Range range, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField *textField) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The legal-person step that follows a confirmed serial number.
    void openJudicialInfoStep();
    bool writeDraftIndexEntry();
    // The draft box, from the alert of a kept application.
    void openDraftBox();

    QString snNumberStr_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::View> wrapContentView_;
    QPointer<CreateMerchantsProgressView> progressView_;
    QPointer<RegisterFormLeftLabelRow> merchantsSNNumberRow_;
    QPointer<RegisterFormTextField> merchantsSNNumberTextField_;
    QPointer<kit::Label> tipsLabel_;
    QPointer<CommonUIButton> continuBtn_;
    ScreenRequest runningRequest_{this};
};
