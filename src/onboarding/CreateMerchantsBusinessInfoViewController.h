#pragma once
// CreateMerchantsBusinessInfoViewController: the third section of a merchant application, the
// business name, the licence, organisation-code and tax numbers, the business region and street
// address, and the business scope (or, for most channels, the MCC group and MCC). It reads and
// writes the shared application record (MerchantsInfo) and hands the region found for the
// device's position (cityCode) to the bank step.
//
// What the form offers follows the record: an individual business sees only the region and the
// address; a merchant sees the number rows only when a licence, organisation-code or tax photo
// was taken; the access token's channel "MRV" picks business scopes, every other channel an MCC
// group and an MCC.
//
// Like every step it checks a field when its editing ends and never blocks leaving; both exits
// save, and the data-entry hub decides completeness. A field the staff member did not edit leaves
// the record's value as it was.
#include "core/merchants/CoordinateToCity.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ScreenRequest.h"

#include <QPointer>
#include <QSet>
#include <functional>

class County;

class CreateMerchantsBusinessInfoViewController : public kit::ViewController, public kit::TextFieldDelegate {
    Q_OBJECT
public:
    // The form's scroll height with every error strip closed; each open strip adds 44 points.
    static constexpr qreal FormContentHeight = 646;

    explicit CreateMerchantsBusinessInfoViewController(QObject *parent = nullptr);
    ~CreateMerchantsBusinessInfoViewController() override;

    // --- views ---
    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    kit::ScrollView *contentWrapper() const { return contentWrapper_; }
    kit::View *businessLicenseView() const { return businessLicenseView_; }
    kit::View *IdNumberView() const { return IdNumberView_; }
    kit::View *subtitleView() const { return subtitleView_; }
    kit::Label *certificatesSubTitle() const { return certificatesSubTitle_; }
    kit::View *businessAddressView() const { return businessAddressView_; }
    kit::View *businessScopeView() const { return businessScopeView_; }
    kit::Button *nextButton() const { return nextButton_; }
    kit::Button *checkImageButton() const { return checkImageButton_; }
    RegisterFormRow *merchantsShopNameRow() const { return merchantsShopNameRow_; }
    RegisterFormRow *businessLicenseRow() const { return businessLicenseRow_; }
    RegisterFormRow *organizationCodeRow() const { return organizationCodeRow_; }
    RegisterFormRow *taxRegistrationCertificateRow() const { return taxRegistrationCertificateRow_; }
    RegisterFormRow *selectMerchantShopCityRow() const { return selectMerchantShopCityRow_; }
    RegisterFormRow *merchantShopDetailAddressRow() const { return merchantShopDetailAddressRow_; }
    RegisterFormRow *businessScopeRow() const { return businessScopeRow_; }
    RegisterFormRow *businessMCCRow() const { return businessMCCRow_; }
    RegisterFormTextField *merchantsShopNameTextField() const { return merchantsShopNameTextField_; }
    RegisterFormTextField *businessLicenseNumTextField() const { return businessLicenseNumTextField_; }
    RegisterFormTextField *organizationCodeTextField() const { return organizationCodeTextField_; }
    RegisterFormTextField *taxRegistrationCertificateTextField() const { return taxRegistrationCertificateTextField_; }
    RegisterFormTextField *merchantShopDetailAddressTextField() const { return merchantShopDetailAddressTextField_; }
    kit::Button *selectMerchantShopCityButton() const { return selectMerchantShopCityButton_; }
    kit::Button *scopeOfBusinessButton() const { return scopeOfBusinessButton_; }
    kit::Button *MCCOfBusinessButton() const { return MCCOfBusinessButton_; }

    // --- state ---
    // YES when the number rows are offered (a merchant with a licence, organisation-code or tax photo).
    bool hasBusinessLicense() const { return hasBusinessLicense_; }
    // The county code of the business region, chosen or located.
    QString currentSelectCountyCode() const { return currentSelectCountyCode_; }
    // The region found for the device's position; null until the server named a region the
    // region store knows. The bank step takes it.
    CoordinateToCity::Ptr cityCode() const { return cityCode_; }
    // The location request while it runs (or the last one).
    const ScreenRequest &runningRequest() const { return runningRequest_; }

    // --- actions ---
    // The confirm button: saves, then opens the bank step with cityCode.
    void nextStepButtonClicked();
    // "返回": saves, then returns to the data-entry hub of the stack (stays when there is none).
    void navigationBack();
    // The region button: the region picker.
    void selectBusinessCityButtonClicked();
    // The scope button: the business-scope list ("MRV") or the MCC-group list.
    void scopeOfBusinessButtonClicked();
    // The MCC button: the MCC list of the chosen group, or an alert when no group is chosen.
    void MCCOfBusinessButtonClicked();
    // Shows the licence (or lease-agreement) photo beside the form, or asks for one first.
    void checkImageAction();
    // Asks the server for the region of the device's latest position (translate_lat_lon); the
    // completion gets the region when the server names one. A refusal or failure ends silently,
    // a lapsed session leads to the login screen. Nothing happens while one runs.
    using CoordinateToCityBlock = std::function<void(const CoordinateToCity::Ptr &city)>;
    void setupBusinessInfoTransformCoordinateToCityCodeWithCompletionBlock(CoordinateToCityBlock completion);

    // --- text fields ---
    bool textFieldShouldBeginEditing(kit::TextField *field) override;
    void textFieldDidEndEditing(kit::TextField *field) override;
    bool shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField *field) override;

protected:
    // The screen's layout: top bar, the scrolling form with its blocks, rows and button.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    struct FieldRow {
        RegisterFormTextField *field;
        RegisterFormRow *row;
        kit::View *block;
    };

    void updateUI();
    void setupUI();
    void setupUIByAuditStatus();
    void savePageData();
    void hideKeyboard();
    FieldRow rowOf(kit::TextField *field) const;
    void showFieldError(const FieldRow &item, const QString &reason);
    void hideErrorViewForTextField(kit::TextField *field);
    void checkDataForTextField(kit::TextField *field);
    void setRegionTitle(const QString &title, bool chosen);
    // The located region, when the server named one the region store knows.
    void applyLocatedRegion(const CoordinateToCity::Ptr &city);
    // The county picked in the region picker.
    void applyPickedCounty(const County &county);
    QString scopePlaceholder() const;

    void openRegionPicker();
    void openScopeList();
    void openMCCList();
    // The bank step, handed the located region.
    void openBankStep();

    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::View> wrapContentView_;
    QPointer<kit::ScrollView> contentWrapper_;
    QPointer<kit::View> businessLicenseView_;
    QPointer<kit::View> IdNumberView_;
    QPointer<kit::View> subtitleView_;
    QPointer<kit::Label> certificatesSubTitle_;
    QPointer<kit::View> businessAddressView_;
    QPointer<kit::View> businessScopeView_;
    QPointer<kit::Button> nextButton_;
    QPointer<kit::Button> checkImageButton_;
    QPointer<kit::Label> scopeTitleLabel_;
    QPointer<RegisterFormRow> merchantsShopNameRow_;
    QPointer<RegisterFormRow> businessLicenseRow_;
    QPointer<RegisterFormRow> organizationCodeRow_;
    QPointer<RegisterFormRow> taxRegistrationCertificateRow_;
    QPointer<RegisterFormRow> selectMerchantShopCityRow_;
    QPointer<RegisterFormRow> merchantShopDetailAddressRow_;
    QPointer<RegisterFormRow> businessScopeRow_;
    QPointer<RegisterFormRow> businessMCCRow_;
    QPointer<RegisterFormTextField> merchantsShopNameTextField_;
    QPointer<RegisterFormTextField> businessLicenseNumTextField_;
    QPointer<RegisterFormTextField> organizationCodeTextField_;
    QPointer<RegisterFormTextField> taxRegistrationCertificateTextField_;
    QPointer<RegisterFormTextField> merchantShopDetailAddressTextField_;
    QPointer<kit::Button> selectMerchantShopCityButton_;
    QPointer<kit::Button> scopeOfBusinessButton_;
    QPointer<kit::Button> MCCOfBusinessButton_;

    bool hasBusinessLicense_ = false;
    bool isBusinessScopeChannel_ = false;
    QString currentSelectCountyCode_;
    CoordinateToCity::Ptr cityCode_;
    ScreenRequest runningRequest_{this};
    // The fields the staff member edited since they were filled from the record.
    QSet<const kit::TextField *> editedFields_;
};
