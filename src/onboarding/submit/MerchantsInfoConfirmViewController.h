#pragma once
// MerchantsInfoConfirmViewController ("确认商户信息"): the staff member hands the phone to the
// merchant, who reads the whole application on one page (account and legal person, business,
// bank account, remark), may look at the key photos, and submits. The page reads the shared
// application record once when it loads; the remark typed here is written back to the record
// before the submission starts, so the submission sends what the merchant confirmed.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>

class MerchantsInfoConfirmViewController : public kit::ViewController,
                                           public kit::TextViewDelegate,
                                           public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    // The remark's placeholder, and the stored value that means "no remark".
    static QString notesPlaceholder() { return QStringLiteral("如有特殊情况请添加备注"); }
    static QString noNotes() { return QStringLiteral("无"); }

    explicit MerchantsInfoConfirmViewController(QObject *parent = nullptr);

    // Opened from the draft box: only the back button's title depends on it.
    bool isModifyChants() const { return isModifyChants_; }
    void setIsModifyChants(bool on) { isModifyChants_ = on; }

    // --- views ---
    kit::View *wrapContentView() const { return wrapContentView_; }
    ImitateNavigationBarView *navigationBarView() const { return navigationBarView_; }
    kit::ScrollView *contentScrollView() const { return contentScrollView_; }
    kit::Label *usermoblieLabel() const { return usermoblieLabel_; }
    kit::Label *userNameLabel() const { return userNameLabel_; }
    kit::Label *userIDLabel() const { return userIDLabel_; }
    kit::Label *SNLabel() const { return SNLabel_; }
    kit::View *businessView() const { return businessView_; }
    kit::View *businessDownView() const { return businessDownView_; }
    kit::Label *userShopNameLabel() const { return userShopNameLabel_; }
    kit::Label *userBusinessLicenceLabel() const { return userBusinessLicenceLabel_; }
    kit::Label *userOrganizationCodeNumberLabel() const { return userOrganizationCodeNumberLabel_; }
    kit::Label *userTaxRegistrationCertificateNumberLabel() const { return userTaxRegistrationCertificateNumberLabel_; }
    kit::Label *userMerchantsTypeLabel() const { return userMerchantsTypeLabel_; }
    kit::Label *userPayDayLimitedLabel() const { return userPayDayLimitedLabel_; }
    kit::Label *userRateTypeLabel() const { return userRateTypeLabel_; }
    kit::Label *userBusinessScopeLabel() const { return userBusinessScopeLabel_; }
    kit::Label *userBusinessAddressLabel() const { return userBusinessAddressLabel_; }
    kit::View *PersonalBusinessInfoView() const { return PersonalBusinessInfoView_; }
    kit::Label *personalTypeLabel() const { return personalTypeLabel_; }
    kit::Label *personalPayDayLimitedLabel() const { return personalPayDayLimitedLabel_; }
    kit::Label *personalRateTypeLabel() const { return personalRateTypeLabel_; }
    kit::Label *personalAddressLabel() const { return personalAddressLabel_; }
    kit::View *backInfoView() const { return backInfoView_; }
    kit::Label *bankUserNameLab() const { return bankUserNameLab_; }
    kit::Label *userBankCardNumberLabel() const { return userBankCardNumberLabel_; }
    kit::Label *userBankNameLabel() const { return userBankNameLabel_; }
    kit::Label *userBankSearchNameLabel() const { return userBankSearchNameLabel_; }
    kit::View *notesView() const { return notesView_; }
    kit::TextView *notesTV() const { return notesTV_; }
    kit::Button *submitBtn() const { return submitBtn_; }
    kit::Button *identifyImageButton() const { return identifyImageButton_; }
    kit::Button *businessLicenceImageButton() const { return businessLicenceImageButton_; }
    kit::Button *bankCardImageButton() const { return bankCardImageButton_; }
    // The bar at the content's right edge that shows, while the content is taller than the page,
    // where the page stands in it (the submit button may lie below the visible part).
    kit::View *scrollIndicator() const { return scrollIndicator_; }

    // --- actions ---
    // Stores the remark in the record, then opens the submission.
    void submitBtnAction(kit::Button *sender = nullptr);
    void checkIdentifyImageAction(kit::Button *sender = nullptr);
    void checkBusinessLicenceImageAction(kit::Button *sender = nullptr);
    void checkBankCardImageAction(kit::Button *sender = nullptr);
    void backButtonClicked();
    // Pushes the photo viewer on the photo of the index.
    void CheckConfirmImageViewController(int index);

    // --- operations ---
    // The record's notes become "无" for the placeholder or a blank text, otherwise the text as
    // typed; the record is saved.
    void saveRemarkData();
    // Texts of the three number lines and the layout with `hidden` of them left out (0 to 3).
    void showUserCodeNumber(int hidden);
    // The content scroll view moves up by 40 + v points from where it rests, in 0.25 s
    // (v = -40 puts it back).
    void animationWithKeyBoard(qreal v);

    // --- remark editing ---
    void textViewDidBeginEditing(kit::TextView *textView) override;
    void textViewDidEndEditing(kit::TextView *textView) override;
    bool shouldChangeTextInRange(kit::TextView *textView, kit::Range range, const QString &replacement) override;

    void scrollViewDidScroll(kit::ScrollView *scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void initView();
    void buildViews();
    void showRemark(const QString &notes);
    // Pushes the submission page for the shared record.
    void openSubmissionPage();
    void updateScrollIndicator();

    bool isModifyChants_ = false;

    QPointer<kit::View> wrapContentView_;
    QPointer<ImitateNavigationBarView> navigationBarView_;
    QPointer<kit::ScrollView> contentScrollView_;
    QPointer<kit::Label> usermoblieLabel_, userNameLabel_, userIDLabel_, SNLabel_;
    QPointer<kit::View> businessView_, businessDownView_;
    QPointer<kit::Label> userShopNameLabel_, userBusinessLicenceLabel_, userOrganizationCodeNumberLabel_,
        userTaxRegistrationCertificateNumberLabel_, userMerchantsTypeLabel_, userPayDayLimitedLabel_, userRateTypeLabel_,
        userBusinessScopeLabel_, userBusinessAddressLabel_;
    QPointer<kit::View> PersonalBusinessInfoView_;
    QPointer<kit::Label> personalTypeLabel_, personalPayDayLimitedLabel_, personalRateTypeLabel_, personalAddressLabel_;
    QPointer<kit::View> backInfoView_;
    QPointer<kit::Label> bankUserNameLab_, userBankCardNumberLabel_, userBankNameLabel_, userBankSearchNameLabel_;
    QPointer<kit::View> notesView_;
    QPointer<kit::TextView> notesTV_;
    QPointer<kit::Button> submitBtn_;
    QPointer<kit::Button> identifyImageButton_, businessLicenceImageButton_, bankCardImageButton_;
    QPointer<kit::View> scrollIndicator_;
};
