/*
 * Third step of a merchant application, covering the merchant's name, the licence, organization
 * and tax numbers, the business region and street, and the business scope or the MCC group and
 * MCC. loadView builds every block in the company layout. setupUI then creates the text fields and
 * moves or hides blocks according to merchant type and photos, and setupUIByAuditStatus fills them
 * from the shared MerchantsInfo record; these calls must run in that order. For a rejected
 * application, fields that passed audit are locked and failed ones show an error strip under their
 * row. savePageData writes the form back to the record when the page is left forward or back.
 */
#include "onboarding/CreateMerchantsBusinessInfoViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/ServerAddress.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/refdata/Region.h"
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/StepForm.h"
#include "onboarding/TranslateLatLon.h"
#include "platform/RunLoop.h"
#include "platform/Vendor.h"
#include "platform/ui/AlertView.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/TapScrollView.h"

#include <algorithm>

namespace {

// Delay after a keystroke before the edited field's error strip may be hidden; the strip only goes
// if the field is still being edited at that moment.
constexpr double kStripDelaySeconds = 0.1;
// Height an error strip adds. The scroll content grows by it when a strip shows and shrinks by it
// when one hides, so both sides must use this same value.
constexpr qreal kStripHeight = 44;
const QColor kBlack(Qt::black);

// Shown on the region button until a county is known.
const QString RegionPlaceholder = QStringLiteral("选择省市区");
// savePageData compares the scope button's title with these, so a title still equal to the
// placeholder is stored as an empty scope name.
const QString ScopePlaceholderScope = QStringLiteral("请选择经营范围");
const QString ScopePlaceholderMCCGroup = QStringLiteral("请选择商户类别");
const QString MCCPlaceholder = QStringLiteral("请选择商户MCC");

// A chosen value reads in black, a placeholder in the secondary text colour.
void showChoice(kit::Button *button, const QString &title)
{
    button->setTitle(title, kit::ControlState::Normal);
    button->setTitleColor(kBlack, kit::ControlState::Normal);
}

void showPlaceholder(kit::Button *button, const QString &placeholder)
{
    button->setTitle(placeholder, kit::ControlState::Normal);
    button->setTitleColor(Palette::secondaryText(), kit::ControlState::Normal);
}

} // namespace

CreateMerchantsBusinessInfoViewController::CreateMerchantsBusinessInfoViewController(QObject *parent)
    : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("CreateMerchantsBusinessInfoViewController"));
}

CreateMerchantsBusinessInfoViewController::~CreateMerchantsBusinessInfoViewController() = default;

void CreateMerchantsBusinessInfoViewController::loadView()
{
    // The frame supplies the outer views and the scroll view that every block goes into.
    const stepform::StepFrame frame = stepform::makeStepFrame(this);
    wrapContentView_ = frame.wrapContentView;
    kit::ScrollView *scroll = frame.contentWrapper;
    contentWrapper_ = scroll;

    // The merchant's name.
    businessLicenseView_ = new kit::View(QRectF(0, 0, 320, 98), scroll);
    // Each block's frame here is its place in the company layout with a number block; setupUI
    // moves or hides blocks for other merchants.
    stepform::makeBlockTitle(QRectF(16, 16, 160, 20), businessLicenseView_, QStringLiteral("商户信息"));
    checkImageButton_ = stepform::makePhotoLinkButton(QRectF(170, 12, 136, 28), businessLicenseView_,
                                                      QStringLiteral("对照证件照片"));
    checkImageButton_->addTarget(this, &CreateMerchantsBusinessInfoViewController::checkImageAction);
    merchantsShopNameRow_ = stepform::makeFormRow(QRectF(0, 44, 320, 44), businessLicenseView_);

    // Said when the licence photo is missing.
    subtitleView_ = new kit::View(QRectF(0, 98, 320, 35), scroll);
    // Shown only for a non-individual merchant without a licence photo; setupUI hides it in the
    // other layouts.
    auto *subtitle = stepform::makeBlockTitle(QRectF(16, 8, 288, 20), subtitleView_,
                                    QStringLiteral("未上传营业执照的商户，无需填写营业执照编号"));
    subtitle->setFont(kit::systemFont(13));

    // The certificate numbers.
    IdNumberView_ = new kit::View(QRectF(0, 133, 320, 189), scroll);
    stepform::makeBlockTitle(QRectF(16, 10, 288, 20), IdNumberView_, QStringLiteral("证件号码"));
    businessLicenseRow_ = stepform::makeFormRow(QRectF(0, 36, 320, 44), IdNumberView_);
    organizationCodeRow_ = stepform::makeFormRow(QRectF(0, 80, 320, 44), IdNumberView_);
    taxRegistrationCertificateRow_ = stepform::makeFormRow(QRectF(0, 124, 320, 44), IdNumberView_);
    certificatesSubTitle_ = stepform::makeBlockTitle(QRectF(16, 170, 288, 18), IdNumberView_,
                                           QStringLiteral("组织机构代码格式：8位数字或字母-1位校验码"));
    certificatesSubTitle_->setFont(kit::systemFont(12));

    // Region and street.
    businessAddressView_ = new kit::View(QRectF(0, 322, 320, 127), scroll);
    stepform::makeBlockTitle(QRectF(16, 12, 288, 20), businessAddressView_, QStringLiteral("经营地址"));
    selectMerchantShopCityRow_ = stepform::makeFormRow(QRectF(0, 39, 320, 44), businessAddressView_);
    merchantShopDetailAddressRow_ = stepform::makeFormRow(QRectF(0, 83, 320, 44), businessAddressView_);

    // Business scope, or MCC group and MCC.
    businessScopeView_ = new kit::View(QRectF(0, 449, 320, 126), scroll);
    // The title is set in setupUI, once the channel is known.
    scopeTitleLabel_ = stepform::makeBlockTitle(QRectF(16, 12, 288, 20), businessScopeView_, QString());
    businessScopeRow_ = stepform::makeFormRow(QRectF(0, 38, 320, 44), businessScopeView_);
    businessMCCRow_ = stepform::makeFormRow(QRectF(0, 82, 320, 44), businessScopeView_);

    // awakeFromNib is called by hand because the button is made in code with fromLayout.
    auto *next = new CommonUIButton(QRectF(20, 589, 280, 46), scroll, fromLayout);
    next->awakeFromNib();
    next->setTitle(QStringLiteral("下一步"));
    next->addTarget(this, &CreateMerchantsBusinessInfoViewController::nextStepButtonClicked);
    nextButton_ = next;

    // The bar is added to the outer root, not the scroll view, so it does not scroll with the
    // form.
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), frame.root, fromLayout);
    navigationBar_->awakeFromNib();
}

void CreateMerchantsBusinessInfoViewController::viewDidLoad()
{
    // A tap anywhere on the page scrolls back up and ends editing.
    view()->addTapGesture([this] { hideKeyboard(); });
    // setupUI, reached through updateUI, creates the fields and sets hasBusinessLicense_, both of
    // which setupUIByAuditStatus needs, so this order must stay.
    updateUI();
    setupUIByAuditStatus();

    const auto record = MerchantsInfo::sharedMerchantsInfo();
    // The position is requested only when the record is new or passed, has no county, and its
    // street field is still empty after filling. The guarded pointer drops the answer if the page
    // is gone by then.
    if (record && record->auditStatus() && record->merchantShopAddress()->countyCode().isEmpty()
        && merchantShopDetailAddressTextField_->text().isEmpty()) {
        QPointer<CreateMerchantsBusinessInfoViewController> self(this);
        setupBusinessInfoTransformCoordinateToCityCodeWithCompletionBlock([self](const CoordinateToCity::Ptr &city) {
            if (self)
                self->applyLocatedRegion(city);
        });
    }
}

void CreateMerchantsBusinessInfoViewController::viewWillAppear(bool)
{
    // The scope and MCC lists write the record; show what they chose.
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    // Before setupUI has run, the buttons do not exist, so there is nothing to show.
    if (!record || !scopeOfBusinessButton_)
        return;
    // In the scope channel only the scope name matters, because the MCC row is hidden there.
    if (isBusinessScopeChannel_) {
        if (!record->businessScopeName().isEmpty())
            showChoice(scopeOfBusinessButton_, record->businessScopeName());
        return;
    }
    if (!record->MCCTypeName().isEmpty())
        showChoice(scopeOfBusinessButton_, record->MCCTypeName());
    // Only a null MCC name brings the placeholder back; an empty but set name is shown as an empty
    // choice.
    if (record->MCCName().isNull())
        showPlaceholder(MCCOfBusinessButton_, MCCPlaceholder);
    else
        showChoice(MCCOfBusinessButton_, record->MCCName());
}

void CreateMerchantsBusinessInfoViewController::updateUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("经营信息3/4");
    // The back button goes through navigationBack, which saves the page before leaving.
    look.leftAction = [this] { navigationBack(); };
    setupScreenNavigationBar(navigationBar_, view(), wrapContentView_, look, this);

    // Pulling the form down shows the page's colour above it, not the black of the screen.
    auto *above = new kit::View(QRectF(0, -500, 320, 500), contentWrapper_);
    above->setBackgroundColor(Palette::pageBackground());
    contentWrapper_->setContentSize(QSizeF(320, FormContentHeight));
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    // Only merchant type 2 can scroll the form.
    contentWrapper_->setScrollEnabled(record && record->merchantType() == 2);
    setupUI();
}

void CreateMerchantsBusinessInfoViewController::setupUI()
{
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    // The channel is fixed here; viewWillAppear, the placeholders and the list addresses all read
    // this stored value.
    isBusinessScopeChannel_ = CreateMerchantsBusinessScopeViewController::isBusinessScopeChannel();
    // Type 1 is the individual merchant; the two photo checks choose between the licence layout
    // and the others.
    const bool individual = record && record->merchantType() == 1;
    const bool licence = record && record->photoPresent(MerchantsImageBusinessLicence);
    const bool certificate = record && record->hasCertificatePhoto();
    const bool mrv = isBusinessScopeChannel_;

    // For an individual merchant only the address block shows, at the top, with the button under
    // it.
    if (individual) {
        businessLicenseView_->setHidden(true);
        subtitleView_->setHidden(true);
        IdNumberView_->setHidden(true);
        businessAddressView_->setFrame(QRectF(0, 0, 320, 135));
        businessScopeView_->setHidden(true);
        nextButton_->setFrame(QRectF(20, 167, 280, 44));
    } else if (licence) {
        IdNumberView_->setHidden(false);
        IdNumberView_->setFrame(QRectF(0, 98, 320, 189));
        subtitleView_->setHidden(true);
        businessAddressView_->setFrame(QRectF(0, 286, 320, 127));
        businessScopeView_->setFrame(mrv ? QRectF(0, 412, 320, 82) : QRectF(0, 412, 320, 126));
        nextButton_->setFrame(mrv ? QRectF(20, 501, 280, 46) : QRectF(20, 545, 280, 46));
    } else if (!certificate) {
        IdNumberView_->setHidden(true);
        businessAddressView_->setFrame(QRectF(0, 133, 320, 127));
        businessScopeView_->setFrame(mrv ? QRectF(0, 259, 320, 82) : QRectF(0, 259, 320, 126));
        nextButton_->setFrame(mrv ? QRectF(20, 368, 280, 46) : QRectF(20, 412, 280, 46));
    }
    // The MCC row shows only outside the scope channel.
    businessMCCRow_->setHidden(mrv);
    // Numbers count for any non-individual merchant with a certificate photo; only then does
    // setupUIByAuditStatus fill them and savePageData store them.
    hasBusinessLicense_ = !individual && certificate;

    // A local description of each field to build; rowOf returns the class's FieldRow, which is a
    // different type.
    struct FieldRow {
        QPointer<RegisterFormTextField> *field;
        RegisterFormRow *row;
        QString placeholder;
        kit::ReturnKeyType returnKey;
    };
    const FieldRow rows[] = {
        {&merchantsShopNameTextField_, merchantsShopNameRow_, QStringLiteral("商户名称"), kit::ReturnKeyType::Next},
        {&businessLicenseNumTextField_, businessLicenseRow_, QStringLiteral("营业执照编号"), kit::ReturnKeyType::Next},
        {&organizationCodeTextField_, organizationCodeRow_, QStringLiteral("组织机构代码"), kit::ReturnKeyType::Next},
        {&taxRegistrationCertificateTextField_, taxRegistrationCertificateRow_, QStringLiteral("税务登记证"),
         kit::ReturnKeyType::Next},
        {&merchantShopDetailAddressTextField_, merchantShopDetailAddressRow_, QStringLiteral("具体地址"),
         kit::ReturnKeyType::Done},
    };
    // Each field goes into its row's input view and is stored through the member pointer, so all
    // five field members are set after this loop.
    for (const FieldRow &entry : rows) {
        auto *field = new RegisterFormTextField(QRectF(18, 1, 300, 44), entry.row->formInputView());
        field->setPlaceholder(entry.placeholder);
        field->setFont(kit::systemFont(17));
        field->setBorderStyle(kit::TextBorderStyle::None);
        field->setKeyboardType(kit::KeyboardType::Default);
        field->setReturnKeyType(entry.returnKey);
        field->setDelegate(this);
        *entry.field = field;
    }
    // The first and last flags mark the ends of each block's group of rows; the scope row ends its
    // group when the MCC row is hidden.
    merchantsShopNameRow_->setIsFirstRow(true);
    merchantsShopNameRow_->setIsLastRow(true);
    businessLicenseRow_->setIsFirstRow(true);
    taxRegistrationCertificateRow_->setIsLastRow(true);
    selectMerchantShopCityRow_->setIsFirstRow(true);
    merchantShopDetailAddressRow_->setIsLastRow(true);
    businessScopeRow_->setIsFirstRow(true);
    if (mrv)
        businessScopeRow_->setIsLastRow(true);
    else
        businessMCCRow_->setIsLastRow(true);

    selectMerchantShopCityButton_ = makeRowButton(selectMerchantShopCityRow_, RegionPlaceholder);
    selectMerchantShopCityButton_->addTarget(this, &CreateMerchantsBusinessInfoViewController::selectBusinessCityButtonClicked);
    scopeOfBusinessButton_ = makeRowButton(businessScopeRow_, scopePlaceholder());
    scopeOfBusinessButton_->addTarget(this, &CreateMerchantsBusinessInfoViewController::scopeOfBusinessButtonClicked);
    MCCOfBusinessButton_ = makeRowButton(businessMCCRow_, MCCPlaceholder);
    MCCOfBusinessButton_->addTarget(this, &CreateMerchantsBusinessInfoViewController::MCCOfBusinessButtonClicked);
    scopeTitleLabel_->setText(mrv ? QStringLiteral("经营范围") : QStringLiteral("商户类别"));

    // Each row is given every view that lies below it on the form, both in its own block and after
    // it.
    const QList<QObject *> belowNumbers{certificatesSubTitle_, businessAddressView_, businessScopeView_, nextButton_};
    merchantsShopNameRow_->setUnderViews({subtitleView_, IdNumberView_, businessAddressView_, businessScopeView_, nextButton_});
    businessLicenseRow_->setUnderViews(QList<QObject *>{organizationCodeRow_, taxRegistrationCertificateRow_} + belowNumbers);
    organizationCodeRow_->setUnderViews(QList<QObject *>{taxRegistrationCertificateRow_} + belowNumbers);
    taxRegistrationCertificateRow_->setUnderViews(belowNumbers);
    selectMerchantShopCityRow_->setUnderViews({merchantShopDetailAddressRow_, businessScopeView_, nextButton_});
    merchantShopDetailAddressRow_->setUnderViews({businessScopeView_, nextButton_});
}

QString CreateMerchantsBusinessInfoViewController::scopePlaceholder() const
{
    return isBusinessScopeChannel_ ? ScopePlaceholderScope : ScopePlaceholderMCCGroup;
}

void CreateMerchantsBusinessInfoViewController::setupUIByAuditStatus()
{
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    // Name and street come from the record even for a rejected application.
    merchantsShopNameTextField_->setText(record->merchantShopName());
    // Numbers are filled only when setupUI decided the merchant has them.
    if (hasBusinessLicense_) {
        businessLicenseNumTextField_->setText(record->businessLicenceCodeNumber());
        organizationCodeTextField_->setText(record->organizationCodeNumber());
        taxRegistrationCertificateTextField_->setText(record->taxRegistrationCertificateNumber());
    }
    const MerchantsAddress::Ptr address = record->merchantShopAddress();
    currentSelectCountyCode_ = address->countyCode();
    merchantShopDetailAddressTextField_->setText(address->detailAddress());
    // Filling fields with setText is not an edit. Clearing here leaves editedFields_ holding only
    // what is typed on this visit, which savePageData relies on.
    editedFields_.clear();

    if (!record->businessScopeName().isEmpty())
        showChoice(scopeOfBusinessButton_, record->businessScopeName());
    // A county code the region store cannot name leaves the placeholder in place.
    if (!currentSelectCountyCode_.isEmpty()) {
        const QString fullName = County::getCountyFullNameByCode(currentSelectCountyCode_);
        if (!fullName.isEmpty())
            setRegionTitle(fullName, true);
    }

    // The rest applies only to a rejected application, one whose auditStatus is false.
    if (record->auditStatus())
        return;
    const struct {
        int key;
        FieldRow item;
        QString reason;
    } items[] = {
        {MerchantAuditKeyMerchantName, rowOf(merchantsShopNameTextField_), QStringLiteral("商户名称有误")},
        {MerchantAuditKeyBusinessLicenseNo, rowOf(businessLicenseNumTextField_), QStringLiteral("营业执照注册号有误")},
        {MerchantAuditKeyBusinessAddress, rowOf(merchantShopDetailAddressTextField_), QStringLiteral("经营地址有误")},
    };
    for (const auto &entry : items) {
        // A field whose key passed audit is locked. A failed one stays editable and shows its
        // reason, unless the staff member has already acted on that error or the field is empty.
        if (record->auditStatusForKey(entry.key)) {
            entry.item.field->setEnabled(false);
            continue;
        }
        entry.item.field->setEnabled(true);
        if (!record->errorClickedForKey(entry.key) && !entry.item.field->text().isEmpty())
            showFieldError(entry.item, entry.reason);
    }
    // The region follows the same rule through its button: locked if passed, and a red title while
    // the error has not been acted on.
    const bool regionPassed = record->auditStatusForKey(MerchantAuditKeyBusinessRegionCode);
    selectMerchantShopCityButton_->setEnabled(!regionPassed);
    if (!regionPassed && !record->errorClickedForKey(MerchantAuditKeyBusinessRegionCode))
        selectMerchantShopCityButton_->setTitleColor(Palette::errorRed(), kit::ControlState::Normal);
}

void CreateMerchantsBusinessInfoViewController::setRegionTitle(const QString &title, bool chosen)
{
    if (chosen)
        showChoice(selectMerchantShopCityButton_, title);
    else
        showPlaceholder(selectMerchantShopCityButton_, RegionPlaceholder);
}

// --- rows, strips and checks --------------------------------------------------------------------

CreateMerchantsBusinessInfoViewController::FieldRow CreateMerchantsBusinessInfoViewController::rowOf(kit::TextField *field) const
{
    // Each field maps to its row and to the block holding that row; the strip functions need both.
    if (field == merchantsShopNameTextField_)
        return {merchantsShopNameTextField_, merchantsShopNameRow_, businessLicenseView_};
    if (field == businessLicenseNumTextField_)
        return {businessLicenseNumTextField_, businessLicenseRow_, IdNumberView_};
    if (field == organizationCodeTextField_)
        return {organizationCodeTextField_, organizationCodeRow_, IdNumberView_};
    if (field == taxRegistrationCertificateTextField_)
        return {taxRegistrationCertificateTextField_, taxRegistrationCertificateRow_, IdNumberView_};
    if (field == merchantShopDetailAddressTextField_)
        return {merchantShopDetailAddressTextField_, merchantShopDetailAddressRow_, businessAddressView_};
    // An unknown field gives a null row, which both strip callers check before going on.
    return {nullptr, nullptr, nullptr};
}

void CreateMerchantsBusinessInfoViewController::showFieldError(const FieldRow &item, const QString &reason)
{
    if (!item.row)
        return;
    // Colour and reason are updated every time, but the strip, and the extra content height with
    // it, is added only once per row.
    item.field->setTextColor(Palette::errorRed());
    item.row->errorReasonLabel()->setText(reason);
    if (item.row->showingErrorView())
        return;
    // The completion may run after the page is gone, hence the guarded pointer.
    QPointer<kit::ScrollView> scroll(contentWrapper_);
    stepform::showRowStrip(item.row, item.block, [scroll] {
        if (scroll)
            scroll->setContentSize(scroll->contentSize() + QSizeF(0, kStripHeight));
    });
}

void CreateMerchantsBusinessInfoViewController::hideErrorViewForTextField(kit::TextField *field)
{
    const FieldRow item = rowOf(field);
    // A strip is hidden only while its field is being edited and the strip is showing, so each
    // shrink of the content follows an earlier growth.
    if (!item.row || !field->isEditing() || !item.row->showingErrorView())
        return;
    QPointer<kit::ScrollView> scroll(contentWrapper_);
    stepform::hideRowStrip(item.row, item.block, [scroll] {
        if (scroll)
            scroll->setContentSize(scroll->contentSize() - QSizeF(0, kStripHeight));
    });
}

void CreateMerchantsBusinessInfoViewController::checkDataForTextField(kit::TextField *field)
{
    const QString text = field->text();
    // An empty field is not checked, so leaving a field empty raises no error here.
    if (text.isEmpty())
        return;
    const FieldRow item = rowOf(field);
    if (field == merchantsShopNameTextField_) {
        // The name needs at least two characters.
        if (text.size() < 2)
            showFieldError(item, QStringLiteral("请输入完整的商户名称"));
    } else if (field == businessLicenseNumTextField_) {
        if (!isValidBusinessLicenceNumber(text))
            showFieldError(item, QStringLiteral("请输入有效的营业执照注册号"));
    } else if (field == organizationCodeTextField_) {
        if (!isValidOrganizationCode(text))
            showFieldError(item, QStringLiteral("请输入有效的组织机构代码"));
    } else if (field == taxRegistrationCertificateTextField_) {
        if (!isValidTaxRegistrationNumber(text))
            showFieldError(item, QStringLiteral("请输入有效的税务登记码"));
    } else if (field == merchantShopDetailAddressTextField_) {
        // Blanks at either end do not count: "  ab  " trims to 2 characters and fails the
        // 4-character minimum.
        if (text.trimmed().size() < 4)
            showFieldError(item, QStringLiteral("请输入完整的地址"));
    }
}

// --- typing -------------------------------------------------------------------------------------

bool CreateMerchantsBusinessInfoViewController::textFieldShouldBeginEditing(kit::TextField *field)
{
    // Typing starts in black, which clears the red of an earlier error.
    field->setTextColor(kBlack);
    const bool tall = stepform::isTallScreen();
    // -1 means no scroll; the address field scrolls only for merchant type 2, the only type whose
    // form can scroll.
    qreal offset = -1;
    if (field == merchantsShopNameTextField_)
        offset = 0;
    else if (field == businessLicenseNumTextField_)
        offset = tall ? 0 : 120;
    else if (field == organizationCodeTextField_)
        offset = tall ? 50 : 120;
    else if (field == taxRegistrationCertificateTextField_)
        offset = tall ? 70 : 120;
    else if (field == merchantShopDetailAddressTextField_) {
        const auto record = MerchantsInfo::sharedMerchantsInfo();
        if (record && record->merchantType() == 2)
            offset = tall ? 200 : 290;
    }
    // A field with a showing strip needs its 44 points more; for example, the tax field on a short
    // screen goes from 120 to 164. The name field always stays at 0.
    if (offset >= 0) {
        if (field != merchantsShopNameTextField_) {
            const FieldRow item = rowOf(field);
            if (item.row && item.row->showingErrorView())
                offset += kStripHeight;
        }
        // The offsets are those of the form with its number block. Without that block the address
        // sits higher, and a row's strip lies below its field: the form never scrolls past the
        // top of the field that takes the keys, or the caret would be out of sight.
        stepform::scrollFormToField(contentWrapper_, field, offset);
    }
    return true;
}

bool CreateMerchantsBusinessInfoViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range,
                                                                             const QString &replacement)
{
    // The hide is deferred and guarded: a field gone by then is skipped, and passing this as the
    // context ties the call to the page.
    QPointer<kit::TextField> target(field);
    kit::after(kStripDelaySeconds, [this, target] {
        if (target)
            hideErrorViewForTextField(target);
    }, this);

    // Only inserting a single blank or newline is refused; replacing selected text with one is let
    // through.
    if (field == merchantsShopNameTextField_ || field == merchantShopDetailAddressTextField_) {
        // A blank cannot be typed into the name or the address (pasted text may hold blanks).
        if (range.length == 0 && (replacement == QLatin1String(" ") || replacement == QLatin1String("\n")))
            return false;
    } else if (field == organizationCodeTextField_ && replacement == QStringLiteral("—")) {
        // The code's separator is the hyphen; the dash a Chinese keyboard offers becomes one.
        field->setText(field->text() + QLatin1Char('-'));
        // The text changed through setText, not through the keystroke, so the field is marked
        // edited here before the key is refused.
        editedFields_.insert(field);
        return false;
    }
    // Every accepted change marks the field, so savePageData writes it back.
    editedFields_.insert(field);
    return true;
}

void CreateMerchantsBusinessInfoViewController::textFieldDidEndEditing(kit::TextField *field)
{
    // Checks run when a field loses focus, and failures show as a strip.
    checkDataForTextField(field);
}

bool CreateMerchantsBusinessInfoViewController::textFieldShouldReturn(kit::TextField *field)
{
    // From the name field, focus moves to the licence number when that field takes it. Otherwise,
    // and from every other field, the keyboard closes.
    if (field == merchantsShopNameTextField_ && businessLicenseNumTextField_->becomeFirstResponder())
        return true;
    hideKeyboard();
    return true;
}

void CreateMerchantsBusinessInfoViewController::hideKeyboard()
{
    // The form scrolls back to the top as the keyboard goes.
    if (contentWrapper_)
        contentWrapper_->setContentOffset(QPointF(0, 0), true);
    // Called from taps and buttons; the view is touched only once it is loaded.
    if (isViewLoaded())
        view()->endEditing(true);
}

// --- the region ---------------------------------------------------------------------------------

void CreateMerchantsBusinessInfoViewController::setupBusinessInfoTransformCoordinateToCityCodeWithCompletionBlock(
    CoordinateToCityBlock completion)
{
    // Only one position request runs at a time; a call made while one runs is dropped, and its
    // completion is never called.
    if (runningRequest_.isRunning())
        return;
    QPointer<CreateMerchantsBusinessInfoViewController> self(this);
    runningRequest_.startWithReplyBlock(translateLatLonRequest(), [self, completion](const QJsonObject &reply,
                                                                                   const kit::Error &error) {
        if (!self)
            return;
        const LocatedRegionReply located = readLocatedRegionReply(reply, error);
        // Without a position the staff member picks the region; only a lapsed session is said.
        if (located.read.expired())
            Shell::current().presentLogin(self);
        if (located.city && completion)
            completion(located.city);
    });
}

void CreateMerchantsBusinessInfoViewController::applyLocatedRegion(const CoordinateToCity::Ptr &city)
{
    if (!city || city->districtCode().isEmpty())
        return;
    // A region picked while the position was asked for stays.
    if (!currentSelectCountyCode_.isEmpty())
        return;
    // The record keeps the region store's name of its county; a district the store does not hold
    // would leave a county without a name, so such an answer counts as no position at all, and
    // the button shows the same name the record will hold.
    const QString fullName = County::getCountyFullNameByCode(city->districtCode());
    if (fullName.isEmpty())
        return;
    // cityCode_ is passed on to the scope list and to the bank step.
    cityCode_ = city;
    currentSelectCountyCode_ = city->districtCode();
    setRegionTitle(fullName, true);
}

void CreateMerchantsBusinessInfoViewController::applyPickedCounty(const County &county)
{
    // A picked county replaces any located or earlier one, and cityCode_ is left as it was.
    currentSelectCountyCode_ = county.code();
    setRegionTitle(SelectProvinceViewController::fullName(county), true);
}

void CreateMerchantsBusinessInfoViewController::selectBusinessCityButtonClicked()
{
    // On a tall screen the keyboard closes and the form scrolls up; on a short one only the
    // licence number field gives up focus.
    if (stepform::isTallScreen())
        hideKeyboard();
    else
        businessLicenseNumTextField_->resignFirstResponder();
    openRegionPicker();
}

void CreateMerchantsBusinessInfoViewController::openRegionPicker()
{
    // The picker reports the chosen county through applyPickedCounty.
    SelectProvinceViewController::presentOver(this, [this](const County &county) { applyPickedCounty(county); });
}

// --- scope and MCC ------------------------------------------------------------------------------

void CreateMerchantsBusinessInfoViewController::scopeOfBusinessButtonClicked()
{
    hideKeyboard();
    openScopeList();
}

void CreateMerchantsBusinessInfoViewController::openScopeList()
{
    // The list writes the record itself; viewWillAppear shows the choice on the way back.
    auto *list = new CreateMerchantsBusinessScopeViewController;
    // The scope channel loads service scopes and the other channel loads MCC groups; setIsMCCInfo
    // tells the list which of the two it shows.
    list->setLMURLString(ServerAddress::action(isBusinessScopeChannel_ ? QStringLiteral("mch_service_list")
                                                                       : QStringLiteral("merchant_mcc_group")));
    list->setIsMCCInfo(!isBusinessScopeChannel_);
    list->setCityCode(cityCode_);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(list, true);
}

void CreateMerchantsBusinessInfoViewController::MCCOfBusinessButtonClicked()
{
    hideKeyboard();
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    // The MCC list needs a group chosen first, shown by a non-empty codeid; otherwise an alert
    // asks for the merchant type.
    if (record && !record->codeid().isEmpty()) {
        openMCCList();
        return;
    }
    kit::AlertView::show(QString(), QStringLiteral("请先选择商户类型"), QStringLiteral("确认"));
}

void CreateMerchantsBusinessInfoViewController::openMCCList()
{
    auto *list = new CreateMerchantsMCCInfoViewController;
    list->setIsBusinseeInfoPush(true);
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(list, true);
}

// --- photos -------------------------------------------------------------------------------------

void CreateMerchantsBusinessInfoViewController::checkImageAction()
{
    kit::Analytics::event(QStringLiteral("checkbusinessLicenceImageAction"));
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    int selecting = -1;
    // The licence photo is preferred and the lease agreement is the fallback; -1 means the record
    // has neither.
    if (record && record->photoPresent(MerchantsImageBusinessLicence))
        selecting = MerchantsImageBusinessLicence;
    else if (record && record->photoPresent(MerchantsImageLeaseAgreement))
        selecting = MerchantsImageLeaseAgreement;
    if (selecting < 0) {
        kit::AlertView::show(QString(), QStringLiteral("请先在“照片资料”中上传租赁协议或营业执照"), QStringLiteral("了解"));
        return;
    }
    // record is non-null here, because selecting is set only when it is.
    stepform::openComparisonPage(this, *record, selecting);
}

// --- saving and leaving -------------------------------------------------------------------------

void CreateMerchantsBusinessInfoViewController::savePageData()
{
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    const auto edited = [this](const kit::TextField *field) { return editedFields_.contains(field); };
    // Name and address: what the staff member edited replaces the record's values.
    // The numbers of a correction likewise: the rejected application's photos are on the server,
    // not on this phone, so its number rows may not show, and the numbers the server holds must go
    // back unchanged. A new application stores what its form says: the numbers shown, each
    // checked, and none at all for a merchant without a certificate photo, so that the number of
    // a photo since removed is not sent for a merchant declared without a licence.
    const bool correction = !record->auditStatus();
    // The name is written only if it was typed on this visit.
    if (edited(merchantsShopNameTextField_))
        record->setMerchantShopName(merchantsShopNameTextField_->text());
    const struct {
        RegisterFormTextField *field;
        bool (*valid)(const QString &);
        void (MerchantsInfo::*store)(const QString &);
    } numbers[] = {
        {businessLicenseNumTextField_, isValidBusinessLicenceNumber, &MerchantsInfo::setBusinessLicenceCodeNumber},
        {organizationCodeTextField_, isValidOrganizationCode, &MerchantsInfo::setOrganizationCodeNumber},
        {taxRegistrationCertificateTextField_, isValidTaxRegistrationNumber,
         &MerchantsInfo::setTaxRegistrationCertificateNumber},
    };
    for (const auto &number : numbers) {
        // A correction skips every number unless the merchant has numbers and this one was edited;
        // a new application writes all three. An invalid or absent number is stored as "", so a
        // new application without a certificate photo stores "" for all three.
        if (correction && (!hasBusinessLicense_ || !edited(number.field)))
            continue;
        const QString text = hasBusinessLicense_ ? number.field->text() : QString();
        ((*record).*number.store)(number.valid(text) ? text : QStringLiteral(""));
    }
    record->setHasBusinessLicense(hasBusinessLicense_);
    // Type 1 never gets the organization code or tax certificate flags, whatever photos exist.
    const bool merchant = record->merchantType() != 1;
    record->setHasOrganizationCode(merchant && record->photoPresent(MerchantsImageOrganizationCode));
    record->setHasTaxRegistrationCertificate(merchant
                                             && record->photoPresent(MerchantsImageTaxRegistrationCertificate));

    const MerchantsAddress::Ptr address = record->merchantShopAddress();
    // The county code and its store name are always rewritten from this page, even when no county
    // was chosen.
    address->setCountyCode(currentSelectCountyCode_);
    address->setCountyName(County::getCountyFullNameByCode(currentSelectCountyCode_));
    if (edited(merchantShopDetailAddressTextField_))
        address->setDetailAddress(merchantShopDetailAddressTextField_->text());

    // A title still equal to the placeholder means no scope was chosen.
    const QString scope = scopeOfBusinessButton_->titleForState(kit::ControlState::Normal);
    record->setBusinessScopeName(scope == scopePlaceholder() ? QStringLiteral("") : scope);
    record->saveToCache();
}

void CreateMerchantsBusinessInfoViewController::nextStepButtonClicked()
{
    // Saving comes first, so the record holds this page's values when the bank step opens.
    savePageData();
    hideKeyboard();
    openBankStep();
}

void CreateMerchantsBusinessInfoViewController::openBankStep()
{
    // The bank step receives the located city, if one was applied.
    stepform::openBankStep(this, cityCode_);
}

void CreateMerchantsBusinessInfoViewController::navigationBack()
{
    // Going back saves too, so setupUIByAuditStatus finds these entries in the record on a return.
    savePageData();
    // Gone from the stack, the step hears no more of its position.
    if (stepform::popToDataEntryHub(this))
        runningRequest_.cancel();
}
