#pragma once
// DataEntryViewController ("资料录入"): the centre of an application in progress. It lists the four
// sections of the shared application record (photos, basic, business and settlement information)
// with a tick on each complete one, recomputed from the record every time the table draws. From
// here the staff member opens a section, changes the merchant type, writes special instructions
// and ticks the service agreement. The preview asks the server whether the card reader's serial
// number may be bound (sn_status) before the merchant's confirmation page.
//
// The hub saves nothing of its own when it is left: each section saves its own page. Its running
// request dies with the page.
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class MerchantsInfo;

// The tag of the alert of a refused serial number.
inline constexpr int DataEntrySnRefusedAlertTag = 1008601;
// The tick view of row r is tagged DataEntryTickTagBase + r.
inline constexpr int DataEntryTickTagBase = 1000;

// The completeness tests of the four sections, on a record (photos count when their file reads as
// an image). They only read the record.
namespace DataEntrySections {
bool isPhotosComplete(const MerchantsInfo &record);
bool isBasicInfoComplete(const MerchantsInfo &record);
bool isBusinessInfoComplete(const MerchantsInfo &record);
bool isSettlementInfoComplete(const MerchantsInfo &record);
} // namespace DataEntrySections

class DataEntryViewController : public kit::ViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::AlertViewDelegate {
    Q_OBJECT
public:
    enum Row { PhotosRow = 0, BasicInfoRow = 1, BusinessInfoRow = 2, SettlementInfoRow = 3 };

    explicit DataEntryViewController(QObject *parent = nullptr);
    ~DataEntryViewController() override;

    // Values from the wizard start (the draft box passes none).
    QString merchantsType() const { return merchantsType_; }
    void setMerchantsType(const QString &type) { merchantsType_ = type; }
    QString payDayLimited() const { return payDayLimited_; }
    void setPayDayLimited(const QString &limit) { payDayLimited_ = limit; }

    // --- views ---
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::TableView *dataEntryTabelView() const { return dataEntryTabelView_; }
    kit::Label *titleLab() const { return titleLab_; }
    kit::Button *changeMarchantsTypeBtn() const { return changeMarchantsTypeBtn_; }
    CommonUIButton *previewBtn() const { return previewBtn_; }
    kit::Button *agreedBtn() const { return agreedBtn_; }
    kit::Button *lumioAgreementBtn() const { return lumioAgreementBtn_; }
    kit::Button *specialInstructionsButton() const { return specialInstructionsButton_; }
    kit::ImageView *exitStatusImageView() const { return exitStatusImageView_; }
    kit::View *specialInstructionsBackgroundView() const { return specialInstructionsBackgroundView_; }
    kit::View *specialInstructionsView() const { return specialInstructionsView_; }
    kit::TextView *specialInstructionsTextView() const { return specialInstructionsTextView_; }
    QStringList dataEntryArray() const { return dataEntryArray_; }

    // --- state ---
    bool isPhotosComplete() const { return photosComplete_; }
    bool isBasicInfoComplete() const { return basicComplete_; }
    bool isBusinessInfoComplete() const { return businessComplete_; }
    bool isSettlementInfoComplete() const { return settlementComplete_; }
    bool isAgreed() const { return agreed_; }
    // The serial-number check in flight, or null.
    LMRequest::Ptr runningRequest() const;

    // --- actions ---
    void backButtonClicked();
    void changeMarchantsTypeBtnAct(kit::Button *sender = nullptr);
    void specialInstructionsButtonAction(kit::Button *sender = nullptr);
    void closeButtonAction(kit::Button *sender = nullptr);
    void sureButtonAction(kit::Button *sender = nullptr);
    void agreedBtnAct(kit::Button *sender = nullptr);
    void lumioAgreementBtnAct(kit::Button *sender = nullptr);
    void previewBtnAct(kit::Button *sender = nullptr);

    // --- operations ---
    void updatepreviewBtnStatus();
    void validationSNNumberAvailable();
    void exitStatusIamgeviewAction();
    // Places the special-instructions panel above a keyboard of that height.
    void keyboardShow(qreal keyboardHeight);
    void hideKeyboard();

    // --- table ---
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 44; }
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

    // --- alert ---
    void clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setUpUI();
    // Recomputes the flag of a row's section from the shared record.
    bool recomputeSection(int row);
    void snNumberRefused(const QJsonObject &reply);
    void push(kit::ViewController *screen);

    // Screens of the other steps.
    void openPhotoOverview();
    void openJudicialInfoStep();
    void openBusinessInfoStep();
    void openBankStep();
    void openConfirmationPage();
    void openAgreementPage();

    QString merchantsType_;
    QString payDayLimited_;
    QStringList dataEntryArray_;
    bool photosComplete_ = false;
    bool basicComplete_ = false;
    bool businessComplete_ = false;
    bool settlementComplete_ = false;
    bool agreed_ = false;

    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::TableView> dataEntryTabelView_;
    QPointer<kit::Label> titleLab_;
    QPointer<kit::Button> changeMarchantsTypeBtn_;
    QPointer<CommonUIButton> previewBtn_;
    QPointer<kit::Button> agreedBtn_;
    QPointer<kit::Button> lumioAgreementBtn_;
    QPointer<kit::Button> specialInstructionsButton_;
    QPointer<kit::ImageView> exitStatusImageView_;
    QPointer<kit::View> specialInstructionsBackgroundView_;
    QPointer<kit::View> specialInstructionsView_;
    QPointer<kit::TextView> specialInstructionsTextView_;
    ScreenRequest runningRequest_{this};
};
