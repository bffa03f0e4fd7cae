/*
 * The settlement-account step of a merchant application: a scrolling form of five rows (region,
 * card number, bank, account name, branch), a settlement area with next and help buttons, and a
 * card-number panel that shows the card photo over the number pad. It fills itself from the shared
 * application record on load, then either applies its field rules or, in correction mode, locks
 * the passed account rows or clears a rejected account once. Region, bank and branch are kept in
 * bank_; typing the number, picking the bank and searching the branch go through entry_, whose
 * change callback refreshes the account-name row, the branch row and the field rules. Leaving by
 * back or next writes the form into the record, caches it and pops to the data-entry hub. In the
 * panel, the photo can be turned in quarter steps and pinched or dragged inside its well, and
 * heldOver keeps it over the well.
 */
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"

#include "core/Validators.h"
#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/merchants/SettlementCycleRate.h"
#include "core/refdata/Region.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/TranslateLatLon.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Vendor.h"
#include "platform/camera/PanGestureRecognizer.h"
#include "platform/camera/PinchGestureRecognizer.h"
#include "platform/ui/AlertView.h"
#include "ui/CheckConfirmImageViewController.h"
#include "ui/CreateMerchantsWidgets.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/Tips.h"
#include "ui/ViewControllers.h"

#include <algorithm>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QColor RowTitleGrey = Palette::rgb(105, 105, 105);
const QColor UnchosenKindGrey = Palette::rgb(197, 195, 195);
// The whole form is laid out for a 320-point width; rows, the settlement area and both pickers use
// it as their width.
constexpr qreal ScreenWidth = 320;
constexpr qreal RowHeight = 44;
constexpr qreal PickerHeight = 240;
constexpr qreal PanelBarHeight = 44;
constexpr qreal CardPhotoHeight = 200;
constexpr qreal NumberBlockHeight = 120;

// Strips every whitespace character, so the grouped number shown in the row is stored as digits
// only, e.g. "6222 0210 0112" becomes "622202100112".
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

// Asks for the shared record on every call rather than keeping it, so each method sees the record
// as it is now; it may be null.
MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }

// Both the account-number mark and the collecting-bank mark must hold for the account rows to be
// locked; either one alone leaves them editable.
bool accountMarksPassed(const MerchantsInfo &info)
{
    return info.auditStatusForKey(MerchantAuditKeyBankAccout) && info.auditStatusForKey(MerchantAuditKeyCollectBankCode);
}

// The value sits right of the row's title at x 109 and takes no touches, so a tap on it still
// reaches the row's button underneath.
kit::Label *rowValueLabel(RegisterFormRow *row)
{
    auto *label = new kit::Label(QRectF(109, 0, 209, RowHeight), row->formInputView());
    label->setFont(kit::systemFont(17));
    label->setTextColor(Qt::black);
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

CreateMerchantsBankInfoViewController::CreateMerchantsBankInfoViewController(QObject *parent)
    : kit::ViewController(parent)
{
    // The entry calls this after it changes or gives back the bank or branch and after its panel
    // closes, so the name row, branch row and enabled rows follow every such change.
    entry_.setChoiceChanged([this] {
        setupBankAccountNameLabel();
        setupBranchBankButton();
        updateFormFieldState();
    });
}

// The lists' fetches and the located-region request are members: they are cancelled here with
// their callbacks cleared, so no reply reaches a step that is gone.
CreateMerchantsBankInfoViewController::~CreateMerchantsBankInfoViewController() = default;

// ---- opening ----

void CreateMerchantsBankInfoViewController::viewDidLoad()
{
    // The views must exist before setViews hands them to the entry, and setViews must come before
    // setupUIByAuditStatus, which calls updateConfirmButton and showBank on those views.
    buildLayout();
    buildAccountNumberPanel();
    entry_.setViews({{accountNumberInputWrapperView_}, {navigationBar_, wrapContentView_}, accountNumberTextField_,
                     bankLogoTipsImageView_, bankNameTipsLabel_, bankNameBg_, confirmInputButton_, accountNumberLabel_,
                     bankNameLabel_, selectBankButton_});
    // The settlement list arrives later; until then showSettlement falls back to the record's
    // names.
    getSettlement();
    // The name picker is built off screen in viewWillAppear, so it starts hidden.
    namePickerViewIsShowing_ = false;
    setupUIByAuditStatus();
}

// Builds the name picker on the first appearance and reloads it on each one, so its rows show the
// applicant and shop names as they are now and the preselected row follows the record's account
// kind.
void CreateMerchantsBankInfoViewController::viewWillAppear(bool)
{
    setupNamePickerView();
}

void CreateMerchantsBankInfoViewController::buildLayout()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // The scroll view starts under the 44-point bar.
    contentWrapper_ = new kit::ScrollView(QRectF(0, 44, w, h - 44), wrapContentView_);
    contentWrapper_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    contentWrapper_->setContentSize(QSizeF(ScreenWidth, 504));
    // 44 points of bar plus 504 points of content fit a 568-point screen exactly within its
    // 524-point scroll view, so only other heights scroll.
    contentWrapper_->setScrollEnabled(h != 568);

    auto makeRow = [this](qreal y) {
        auto *row = new RegisterFormRow(QRectF(0, y, ScreenWidth, RowHeight), contentWrapper_);
        return row;
    };
    // Rows stack from y 15 in steps of 44: region 15, number 59, bank 103, account name 147,
    // branch 191.
    selectBankCityRow_ = makeRow(15);
    accountNumberRow_ = makeRow(15 + RowHeight);
    selectBankRow_ = makeRow(15 + 2 * RowHeight);
    accountNameRow_ = makeRow(15 + 3 * RowHeight);
    searchBranchBankRow_ = makeRow(15 + 4 * RowHeight);
    selectBankCityRow_->setIsFirstRow(true);
    searchBranchBankRow_->setIsLastRow(true);

    selectBankCityButton_ = makeRowButton(selectBankCityRow_, RegionPlaceholder);
    selectBankCityButton_->addTarget(this, &CreateMerchantsBankInfoViewController::selectBankCityButtonClicked);

    editAccountNumberButton_ = makeRowButton(accountNumberRow_, u"银行卡号"_s);
    editAccountNumberButton_->addTarget(this, &CreateMerchantsBankInfoViewController::editAccountNumberButtonClicked);
    accountNumberLabel_ = rowValueLabel(accountNumberRow_);

    selectBankButton_ = makeRowButton(selectBankRow_, u"银行名称"_s);
    selectBankButton_->addTarget(this, &CreateMerchantsBankInfoViewController::selectBankButtonClicked);
    bankNameLabel_ = rowValueLabel(selectBankRow_);

    selectAccountNameButton_ = makeRowButton(accountNameRow_, u"开户名"_s);
    selectAccountNameButton_->addTarget(this, &CreateMerchantsBankInfoViewController::selectAccountNameButtonClicked);
    accountNameLabel_ = rowValueLabel(accountNameRow_);
    // Only merchant type 2 gets the drop-down mark on the account-name row; it takes no touches,
    // so the row's button still gets the tap.
    if (const auto info = record(); info && info->merchantType() == 2) {
        auto *dropDown = new kit::ImageView(QRectF(280, 12, 20, 20), accountNameRow_->formInputView());
        dropDown->setImage(kit::Image::imageNamed(u"snbtnimg"_s));
        dropDown->setUserInteractionEnabled(false);
    }

    searchBranchBankButton_ = makeRowButton(searchBranchBankRow_, BranchPlaceholder);
    searchBranchBankButton_->addTarget(this, &CreateMerchantsBankInfoViewController::searchBranchBankButtonClicked);

    // Settlement area.
    const qreal settlementTop = 15 + 5 * RowHeight + 15;
    // The area starts 15 points under the branch row, at 15 + 5 × 44 + 15 = 250.
    settlementView_ = new kit::View(QRectF(0, settlementTop, ScreenWidth, 66), contentWrapper_);
    settlementView_->setBackgroundColor(Qt::white);
    // A grey title and its value label on one line of the area.
    auto settlementLine = [this](qreal y, const QString &title) {
        auto *titleLabel = new kit::Label(QRectF(18, y, 80, 26), settlementView_);
        titleLabel->setText(title);
        titleLabel->setTextColor(RowTitleGrey);
        titleLabel->setFont(kit::systemFont(15));
        auto *value = new kit::Label(QRectF(109, y, 180, 26), settlementView_);
        value->setFont(kit::systemFont(15));
        return value;
    };
    settlementCycleLabel_ = settlementLine(6, u"结算周期"_s);
    settlementRateLabel_ = settlementLine(34, u"结算费率"_s);
    auto *arrow = new kit::ImageView(QRectF(296, 26, 9, 14), settlementView_);
    arrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    // The button covers the whole 66-point area and is added last, so a tap anywhere on the two
    // lines or the arrow opens the settlement page.
    settlementButton_ = new kit::Button(QRectF(0, 0, ScreenWidth, 66), settlementView_);
    settlementButton_->addTarget(this, &CreateMerchantsBankInfoViewController::settlementTypeBtnAction);

    const qreal buttonsTop = settlementTop + 66 + 20;
    // buttonsTop is 250 + 66 + 20 = 336; the two link buttons sit 54 points below it.
    nextButton_ = new kit::Button(QRectF(15, buttonsTop, 290, 44), contentWrapper_);
    nextButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290"_s));
    nextButton_->setBackgroundImage(kit::Image::imageNamed(u"bluebutton_290_hl"_s), kit::ControlState::Highlighted);
    nextButton_->setTitle(u"下一步"_s);
    nextButton_->setTitleColor(Qt::white);
    nextButton_->titleLabel()->setFont(kit::systemFont(18));
    nextButton_->addTarget(this, &CreateMerchantsBankInfoViewController::nextStepButtonClicked);

    auto linkButton = [this](const QRectF &frame, const QString &title) {
        auto *button = new kit::Button(frame, contentWrapper_);
        button->setTitle(title);
        button->setTitleColor(Palette::accentBlue());
        button->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
        button->titleLabel()->setFont(kit::systemFont(14));
        return button;
    };
    checkImageButton_ = linkButton(QRectF(15, buttonsTop + 54, 140, 36), u"对照银行卡照片"_s);
    checkImageButton_->addTarget(this, &CreateMerchantsBankInfoViewController::checkImageAction);
    detailsButton_ = linkButton(QRectF(165, buttonsTop + 54, 140, 36), u"银行信息填写说明"_s);
    detailsButton_->addTarget(this, &CreateMerchantsBankInfoViewController::detailsButtonAction);

    // What slides down when the region row's error strip opens.
    selectBankCityRow_->setUnderViews({accountNumberRow_.data(), selectBankRow_.data(), accountNameRow_.data(),
                                       searchBranchBankRow_.data(), settlementView_.data(), nextButton_.data(),
                                       checkImageButton_.data(), detailsButton_.data()});

    // Added to the root after the content, so the bar stays above the scrolling page; its back
    // action saves the page before leaving.
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = Title;
    look.leftAction = [this] { navigationBack(); };
    setupScreenNavigationBar(navigationBar_, root, wrapContentView_, look, this);
    navigationBar_->titleLabel()->setFont(kit::boldSystemFont(16));
    navigationBar_->titleLabel()->setFrame(QRectF(80, 0, 150, 44));
}

void CreateMerchantsBankInfoViewController::buildAccountNumberPanel()
{
    kit::View *root = view();
    const qreal h = root->height();
    // Starts hidden and transparent; the entry fades it in when the row's button opens it.
    accountNumberInputWrapperView_ = new kit::View(BankCardNumberEntry::panelFrame(root), root);
    accountNumberInputWrapperView_->setBackgroundColor(Qt::white);
    accountNumberInputWrapperView_->setAlpha(0);
    accountNumberInputWrapperView_->setHidden(true);

    // The card photo to read the number from, in a well that keeps a zoomed photo off the rest.
    // The well takes the fingers: a turned photo shows outside its frame, which alone would take
    // touches, so wherever the photo shows in the well it can be pinched and dragged.
    bankCardWell_ = new kit::View(QRectF(0, PanelBarHeight, ScreenWidth, CardPhotoHeight), accountNumberInputWrapperView_);
    // The well takes no touches until editAccountNumberButtonClicked puts a real photo in it, so
    // the placeholder picture cannot be zoomed.
    bankCardWell_->setClipsToBounds(true);
    bankCardWell_->setUserInteractionEnabled(false);
    bankCardImageView_ = new kit::ImageView(QRectF(0, 0, ScreenWidth, CardPhotoHeight), bankCardWell_);
    bankCardImageView_->setContentMode(kit::ContentMode::ScaleAspectFit);
    bankCardImageView_->setBackgroundColor(Palette::pageBackground());
    bankCardImageView_->setUserInteractionEnabled(false);
    // oldFrame_ is the photo's rest frame: pinching, dragging and turning all measure against it
    // or return to it, and keyboardShow sets it afresh.
    oldFrame_ = bankCardImageView_->frame();
    (new kit::PinchGestureRecognizer([this](kit::PinchGestureRecognizer *r) { pinchView(r); }))->attachTo(bankCardWell_);
    (new kit::PanGestureRecognizer([this](kit::PanGestureRecognizer *r) { panView(r); }))->attachTo(bankCardWell_);

    // A 568-point screen is 88 points taller than a 480-point one, so the turn button and number
    // block move down by that much; keyboardShow moves both again before the panel opens.
    const qreal shift = h == 568 ? 88 : 0;
    rotateBtn_ = new kit::Button(QRectF(270, 200 + shift, 40, 36), accountNumberInputWrapperView_);
    rotateBtn_->setTitle(u"旋转"_s);
    rotateBtn_->setTitleColor(Palette::accentBlue());
    rotateBtn_->titleLabel()->setFont(kit::systemFont(14));
    rotateBtn_->addTarget(this, &CreateMerchantsBankInfoViewController::rotateBtnAct);
    rotateBtn_->setHidden(true);

    // The number block: the bank's name band on top, the number field below it. The turn button
    // sits 40 points above the block's foot (both keep their distance to the number pad), so
    // the block is tall enough for the band to end where the button begins, and the field leaves
    // the button its place on the right.
    bankNumberBg_ = new kit::View(QRectF(0, 248 + shift, ScreenWidth, NumberBlockHeight), accountNumberInputWrapperView_);
    // The block's background also fills the space between the bank band and the field.
    bankNumberBg_->setBackgroundColor(Palette::pageBackground());
    bankNameBg_ = new kit::View(QRectF(0, 0, ScreenWidth, 44), bankNumberBg_);
    bankNameBg_->setBackgroundColor(Palette::rgb(226, 244, 252));
    // The entry shows the band only once a bank is named.
    bankNameBg_->setHidden(true);
    bankLogoTipsImageView_ = new kit::ImageView(QRectF(0, 4, 36, 36), bankNumberBg_);
    bankNameTipsLabel_ = BankCardNumberEntry::makeBankNameLabel(QRectF(0, 0, ScreenWidth, 44), bankNumberBg_);
    // 10 + 252 ends the field at x 262, leaving the turn button at x 270 its place. This screen is
    // the field's delegate and passes each edit to the entry.
    accountNumberTextField_ = BankCardNumberEntry::makeNumberField(QRectF(10, 60, 252, 44), bankNumberBg_, this);

    // The panel's own bar.
    auto *bar = new kit::View(QRectF(0, 0, ScreenWidth, 44), accountNumberInputWrapperView_);
    // The panel's own 44-point bar, drawn over the photo's top at y 0, where the well starts at
    // PanelBarHeight.
    bar->setBackgroundColor(Palette::bar());
    auto *title = new kit::Label(QRectF(60, 0, 200, 44), bar);
    title->setBackgroundColor(Qt::transparent);
    title->setTextColor(Qt::white);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setText(u"银行卡号"_s);

    cancelInputButton_ = new kit::Button(QRectF(0, 0, 100, 44), bar);
    cancelInputButton_->setImage(kit::Image::imageNamed(u"navBar_leftArrow"_s));
    cancelInputButton_->setImage(kit::Image::imageNamed(u"navBar_leftArrow_hl"_s), kit::ControlState::Highlighted);
    cancelInputButton_->setImage(kit::Image::imageNamed(u"navBar_leftArrow_dis"_s), kit::ControlState::Disabled);
    cancelInputButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    cancelInputButton_->setImageEdgeInsets({0, 8, 0, 0});
    cancelInputButton_->setTitleEdgeInsets({0, 16, 0, 0});
    cancelInputButton_->setTitleColor(Palette::accentBlue());
    cancelInputButton_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    cancelInputButton_->setTitleColor(Palette::rgb(0, 0, 0, 0.2), kit::ControlState::Disabled);
    cancelInputButton_->titleLabel()->setFont(kit::systemFont(18));
    cancelInputButton_->setTitle(u"返回"_s);
    // "返回" goes to entry_.cancel, which closes the panel and gives back the number, bank and
    // branch the panel opened with.
    cancelInputButton_->addTarget(this, &CreateMerchantsBankInfoViewController::accountNumberTextFieldDidCancelInput);

    confirmInputButton_ = new kit::Button(QRectF(250, 0, 70, 44), bar);
    confirmInputButton_->setTitleColor(Palette::accentBlue());
    confirmInputButton_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    confirmInputButton_->setTitleColor(Palette::rgb(34, 115, 146), kit::ControlState::Disabled);
    confirmInputButton_->titleLabel()->setFont(kit::systemFont(18));
    confirmInputButton_->setTitle(u"确定"_s);
    confirmInputButton_->addTarget(this, &CreateMerchantsBankInfoViewController::accountNumberTextFieldDidConfirmInput);
    // Disabled to start; the entry enables it while the field holds 9 to 30 digits.
    confirmInputButton_->setEnabled(false);
}

void CreateMerchantsBankInfoViewController::getSettlement()
{
    // The list answers later, so the callback goes through a guarded pointer and does nothing once
    // the step is destroyed.
    QPointer<CreateMerchantsBankInfoViewController> self(this);
    lists_.getSettlementRateArrayWithCompletionBlock([self] {
        if (!self)
            return;
        self->settlement_ = SupportedBankLists::startingSettlementChoice(
            self->lists_.cycleRateArray().value_or(SettlementCycleRate::List()), record().get());
        self->showSettlement();
    });
}

// The labels show the choice the step will save: its own once it holds one, else the record's.
void CreateMerchantsBankInfoViewController::showSettlement()
{
    // Once a choice exists, its names are shown even when the record holds others.
    if (settlement_) {
        settlementCycleLabel_->setText(SettlementCycleRate::cycleText(settlement_->cyclesName));
        settlementRateLabel_->setText(settlement_->rateName);
        return;
    }
    const auto info = record();
    // A record with no cycle name leaves both labels as they are.
    if (!info || info->settlementCycleName().isEmpty())
        return;
    settlementCycleLabel_->setText(SettlementCycleRate::cycleText(info->settlementCycleName()));
    settlementRateLabel_->setText(info->settlementRateName());
}

void CreateMerchantsBankInfoViewController::setupUIByAuditStatus()
{
    const auto info = record();
    // Without a record nothing is filled and the rows keep their placeholders.
    if (!info) {
        KIT_LOG_WARN("bank step opened without an application record");
        return;
    }
    // The record's region comes first, then the region located earlier; with neither the region
    // stays empty and setupSelectBankCityButton asks for the position.
    bank_.regionCode = !info->accountBankCityCode().isEmpty() ? info->accountBankCityCode()
                       : cityCode_                            ? cityCode_->districtCode()
                                                              : QString();
    setupSelectBankCityButton();

    // The label and the field get the same grouped number, so the panel opens on what the row
    // shows; the confirm button is then judged on that number.
    const QString grouped = formatBankCardNumberWithSpaces(info->accountNumber());
    accountNumberLabel_->setText(grouped);
    accountNumberTextField_->setText(grouped);
    entry_.updateConfirmButton();

    bank_.bankCode = info->accountBankCode();
    // The stored name stands until the bank list confirms or replaces it: a list that cannot be
    // loaded must not cost the record its bank name when the step is left.
    if (!bank_.bankCode.isEmpty())
        bankNameLabel_->setText(info->bankName());
    // Once the list is at hand this names or clears the bank shown, replacing the stored name set
    // just above.
    entry_.showBank();
    setupBankAccountNameLabel();

    // A stored branch belongs to the stored bank and region.
    bank_.setStoredBranch(info->accountBranchBankID(), info->accountBranchBankName(), info->accountBankCode(),
                          bank_.regionCode);
    // The stored branch was given the region derived above; when that region was still empty, the
    // first region chosen becomes the branch's.
    setupBranchBankButton();

    // A non-zero audit status only applies the field rules; zero goes through correction mode,
    // which applies them at its end.
    if (info->auditStatus())
        updateFormFieldState();
    else
        applyCorrectionMode();
    showSettlement();
}

void CreateMerchantsBankInfoViewController::applyCorrectionMode()
{
    const auto info = record();
    // With both marks passed every row is locked and the account values are greyed, whatever else
    // the record holds.
    if (accountMarksPassed(*info)) {
        for (kit::Button *b : {selectBankCityButton_.data(), editAccountNumberButton_.data(), selectBankButton_.data(),
                               selectAccountNameButton_.data(), searchBranchBankButton_.data()})
            b->setEnabled(false);
        for (kit::Label *l : {accountNumberLabel_.data(), bankNameLabel_.data(), accountNameLabel_.data()})
            l->setTextColor(RowTitleGrey);
    } else if (!info->errorClickedForKey(MerchantAuditKeyCollectBankCode)
               || !info->errorClickedForKey(MerchantAuditKeyBankAccout)) {
        // The rejected account is entered afresh, once: the marks are acknowledged now.
        info->setErrorClickedForKey(MerchantAuditKeyCollectBankCode);
        // Both marks are acknowledged together, so the clearing below happens on the first visit
        // only; later visits keep what was entered since.
        info->setErrorClickedForKey(MerchantAuditKeyBankAccout);
        bank_.regionCode.clear();
        // The region was just cleared, so the located region, when it answers, fills it unless one
        // is picked first.
        requestLocatedRegion();
        selectBankCityRow_->errorReasonLabel()->setText(AccountErrorText);
        QPointer<kit::ScrollView> scroller = contentWrapper_;
        // The strip opens later, so the block holds the scroll view only weakly; it adds one row
        // height to the content for the strip that pushes the rows down.
        selectBankCityRow_->showErrorViewWithBlock([scroller] {
            if (scroller)
                scroller->setContentSize(scroller->contentSize() + QSizeF(0, RowHeight));
        });
        // Number, bank and branch are cleared together, so no branch or bank outlives the rejected
        // card.
        accountNumberLabel_->setText(QString());
        accountNumberTextField_->setText(QString());
        entry_.updateConfirmButton();
        bank_.bankCode.clear();
        bankNameLabel_->setText(QString());
        entry_.showBank();
        setupBankAccountNameLabel();
        clearBranch();
    }
    updateFormFieldState();
}

// ---- leaving ----

void CreateMerchantsBankInfoViewController::savePageData()
{
    // Without a record nothing is written.
    const auto info = record();
    if (!info) {
        KIT_LOG_WARN("no application record to take the bank step");
        return;
    }
    info->setAccountBankCityCode(bank_.regionCode);
    info->setAccountBankCityName(bankCardCityName_);
    // The row's grouped number is stored without its blanks.
    info->setAccountNumber(withoutBlanks(accountNumberLabel_->text()));
    info->setAccountBankCode(bank_.bankCode);
    // The bank name is taken from the row's label, which keeps the stored name until the bank list
    // replaces it.
    info->setBankName(bankNameLabel_->text());
    info->setAccountBranchBankID(bank_.branchCode);
    info->setAccountBranchBankName(bank_.branchName);
    // Without a choice (the list never came, the page was not used) the stored settlement stays.
    if (settlement_) {
        info->setSettlementRate(QString::number(settlement_->rateId));
        info->setSettlementRateName(settlement_->rateName);
        info->setSettlementCycle(QString::number(settlement_->cyclesID));
        info->setSettlementCycleName(settlement_->cyclesName);
    }
    // Every field is written before the one save to the cache.
    info->saveToCache();
}

kit::NavigationController *CreateMerchantsBankInfoViewController::stackOf() const
{
    // The navigation stack the step stands in, or null when it stands in none.
    return navigationController();
}

void CreateMerchantsBankInfoViewController::navigationBack()
{
    // The page is saved first, so its data reaches the record even when there is no stack to leave
    // by.
    savePageData();
    kit::NavigationController *nav = stackOf();
    if (!nav)
        return;
    // Goes back only when the data-entry hub is on the stack; otherwise the step stays where it
    // is.
    if (auto *hub = ViewControllers::viewControllerForClass<DataEntryViewController>(nav))
        nav->popToViewController(hub, true);
}

void CreateMerchantsBankInfoViewController::nextStepButtonClicked()
{
    // Next does exactly what back does: save, then return to the hub.
    navigationBack();
}

void CreateMerchantsBankInfoViewController::checkImageAction()
{
    kit::Analytics::event(u"checkbankCardImageAction"_s);
    const auto info = record();
    // Without a card photo on record an alert explains it and no page opens.
    if (!info || !info->photoPresent(MerchantsImageBankCard)) {
        kit::AlertView::show(QString(), NoBankCardPhotoText, u"了解"_s);
        return;
    }
    auto *page = new CheckConfirmImageViewController;
    CheckConfirmImageViewController::RecordPhotoPaths paths;
    paths.identifyFaceImagePath = info->identifyFaceImagePath();
    paths.bankCardImagePath = info->bankCardImagePath();
    page->setRecordPhotoPaths(paths);
    page->setSelectingImage(3);
    // Without a stack the page is deleted at once.
    if (kit::NavigationController *nav = stackOf())
        nav->pushViewController(page, true);
    else
        delete page;
}

void CreateMerchantsBankInfoViewController::detailsButtonAction()
{
    // The help page opens with an empty title.
    Shell::current().openWebPage(this, helpPageUrl(), QString());
}

QUrl CreateMerchantsBankInfoViewController::helpPageUrl()
{
    // The help page's address is the upload screen's site with HelpPagePath appended.
    return QUrl(CreateMerchantsUploadPhotoViewController::makerWebSite() + HelpPagePath);
}

void CreateMerchantsBankInfoViewController::settlementTypeBtnAction()
{
    auto *page = new CreateMerchantsSettlementInfoViewController;
    // The settlement page opens in modify mode, and its answer comes back through the block rather
    // than being saved there.
    page->setIsModifyMerchants(true);
    QPointer<CreateMerchantsBankInfoViewController> self(this);
    page->setModifySettlementDidFinished([self](const QString &cycleId, const QString &cycleName,
                                                const QString &rateId, const QString &rateName) {
        if (!self)
            return;
        // Ids arrive as text and are kept as ints, then savePageData writes them back as text:
        // "12" stays "12", while text that is not a number becomes 0 and is stored as "0".
        self->settlement_ = SettlementChoice{rateId.toInt(), rateName, cycleId.toInt(), cycleName};
        self->showSettlement();
    });
    if (kit::NavigationController *nav = stackOf())
        nav->pushViewController(page, true);
    else
        delete page;
}

// ---- region ----

void CreateMerchantsBankInfoViewController::setupSelectBankCityButton()
{
    // No region yet: the position is asked for, and the answer fills the row.
    if (bank_.regionCode.isEmpty()) {
        requestLocatedRegion();
        return;
    }
    const QString fullName = County::getCountyFullNameByCode(bank_.regionCode);
    // A code the county table does not know leaves the button's placeholder and the stored name
    // unchanged.
    if (fullName.isEmpty())
        return;
    selectBankCityButton_->setTitle(fullName);
    selectBankCityButton_->setTitleColor(Qt::black);
    // Kept for savePageData, which stores the name with the code.
    bankCardCityName_ = fullName;
}

void CreateMerchantsBankInfoViewController::requestLocatedRegion()
{
    LMRequest::Ptr request = translateLatLonRequest();
    // Without a request nothing is shown and the region waits to be picked by hand.
    if (!request)
        return;
    // The tip stays until the reply hides it.
    Tips::showTipsText(u"数据加载中..."_s, TipIntervalUntilHidden);
    // Kept as the step's request: a reply after the step has gone is dropped with it.
    locateRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        // The tip is hidden for every reply, answered or not.
        Tips::hideShowingTip();
        const LocatedRegionReply located = readLocatedRegionReply(reply, error);
        // An unanswered request leads to the login when the session has expired, and to a network
        // tip otherwise; the region stays empty.
        if (!located.read.answered()) {
            if (isSessionExpired(error))
                Shell::current().presentLogin(this);
            else
                Tips::showNetworkErrorTip();
            return;
        }
        // A refusal or an empty answer leaves the region to be picked by hand.
        const CoordinateToCity::Ptr city = located.city;
        if (!city || city->districtCode().isEmpty())
            return;
        // A region picked while the position was asked for stays.
        if (!bank_.regionCode.isEmpty())
            return;
        // Kept so that setupUIByAuditStatus can fall back on it when the record holds no region.
        cityCode_ = city;
        // The shown name joins province, city and district, e.g. a province, its city and a
        // district written as one string.
        setRegion(city->districtCode(), city->provName() + city->cityName() + city->districtName());
    });
}

void CreateMerchantsBankInfoViewController::selectBankCityButtonClicked()
{
    // The name picker slides away before the region picker shows, so the two never stand together.
    hideNamePickerView();
    openRegionPicker();
}

void CreateMerchantsBankInfoViewController::openRegionPicker()
{
    // The picked county comes back through countySelected, which sets the region the same way the
    // located one is set.
    SelectProvinceViewController::presentOver(this, [this](const County &county) { countySelected(county); });
}

void CreateMerchantsBankInfoViewController::countySelected(const County &county)
{
    // The county's code and its full name, as the province picker forms it.
    countySelected(county.code(), SelectProvinceViewController::fullName(county));
}

void CreateMerchantsBankInfoViewController::countySelected(const QString &countyCode, const QString &fullName)
{
    setRegion(countyCode, fullName);
}

void CreateMerchantsBankInfoViewController::setRegion(const QString &countyCode, const QString &fullName)
{
    // A branch chosen under another region is dropped here, so the branch row is refreshed
    // straight after.
    bank_.setRegion(countyCode);
    setupBranchBankButton();
    bankCardCityName_ = fullName;
    selectBankCityButton_->setTitle(fullName);
    selectBankCityButton_->setTitleColor(Qt::black);
    // The region gates every other row, so the rules are reapplied once it changes.
    updateFormFieldState();
}

// ---- bank ----

void CreateMerchantsBankInfoViewController::selectBankButtonClicked()
{
    // The name picker slides away first; the bank picker opens once the list is at hand.
    hideNamePickerView();
    entry_.pickBank(this);
}

// ---- account kind ----

void CreateMerchantsBankInfoViewController::setupBankAccountNameLabel()
{
    // The account kind decides the row: 1 asks for a kind in grey, 2 shows the applicant's name or
    // asks for it first, 3 shows the shop's name; other values leave the label untouched.
    const auto info = record();
    if (!info)
        return;
    switch (info->bankAccountNameSelectType()) {
    case 1:
        accountNameLabel_->setText(u"选择对公或对私账户"_s);
        accountNameLabel_->setTextColor(UnchosenKindGrey);
        break;
    case 2:
        if (info->applierName().isEmpty()) {
            accountNameLabel_->setText(u"请先填写法人姓名"_s);
            accountNameLabel_->setTextColor(Palette::rgb(142, 142, 147));
            accountNameLabel_->setFont(kit::systemFont(13));
        } else {
            accountNameLabel_->setText(info->applierName());
            accountNameLabel_->setTextColor(Qt::black);
            accountNameLabel_->setFont(kit::systemFont(17));
        }
        break;
    case 3:
        accountNameLabel_->setText(info->merchantShopName());
        accountNameLabel_->setTextColor(Qt::black);
        accountNameLabel_->setFont(kit::systemFont(17));
        break;
    default:
        break;
    }
}

void CreateMerchantsBankInfoViewController::setupNamePickerView()
{
    kit::View *root = view();
    if (!namePickerWrapper_) {
        // Built once, with its top at the screen's foot so it starts out of sight; 44 points of
        // bar and 216 of picker make PickerHeight, the distance it slides.
        namePickerWrapper_ = new kit::View(QRectF(0, root->height(), ScreenWidth, PickerHeight), root);
        auto *toolbar = new kit::View(QRectF(0, 0, ScreenWidth, 44), namePickerWrapper_);
        toolbar->setBackgroundColor(Palette::bar());
        auto *cancel = new kit::Button(QRectF(0, 0, 70, 44), toolbar);
        cancel->setTitle(u"取消"_s);
        cancel->setTitleColor(Qt::white);
        cancel->addTarget(this, &CreateMerchantsBankInfoViewController::hideNamePickerView);
        auto *done = new kit::Button(QRectF(250, 0, 70, 44), toolbar);
        done->setTitle(u"确定"_s);
        done->setTitleColor(Palette::accentBlue());
        done->titleLabel()->setFont(kit::boldSystemFont(17));
        done->addTarget(this, &CreateMerchantsBankInfoViewController::confirmSelectedBankAccountName);
        namePickerView_ = new kit::PickerView(QRectF(0, 44, ScreenWidth, 216), namePickerWrapper_);
        namePickerView_->setBackgroundColor(Qt::white);
        namePickerView_->setDataSource(this);
        namePickerView_->setDelegate(this);
    }
    // Reloaded each time, so the rows show the names as they are now.
    namePickerView_->reloadAllComponents();
    const auto info = record();
    // Row 0 is preselected for kind 2 and row 1 for every other kind, matching the mapping in
    // confirmSelectedBankAccountName.
    namePickerView_->selectRow(info && info->bankAccountNameSelectType() == 2 ? 0 : 1, 0, false);
}

// Row 0 is the applicant, row 1 the shop; the component is not used.
QString CreateMerchantsBankInfoViewController::titleForRow(kit::PickerView *, int row, int)
{
    const auto info = record();
    if (!info)
        return {};
    return row == 0 ? info->applierName() : info->merchantShopName();
}

void CreateMerchantsBankInfoViewController::selectAccountNameButtonClicked()
{
    // The flag keeps a second tap from sliding the picker up twice, and nothing happens before
    // viewWillAppear has built it.
    if (namePickerViewIsShowing_ || !namePickerWrapper_)
        return;
    namePickerViewIsShowing_ = true;
    // Raised so that the picker stands above the page and the panel.
    namePickerWrapper_->raise();
    QPointer<kit::View> wrapper = namePickerWrapper_;
    kit::View::animate(0.3, [wrapper] {
        if (wrapper)
            wrapper->setFrame(wrapper->frame().translated(0, -PickerHeight));
    });
}

void CreateMerchantsBankInfoViewController::hideNamePickerView()
{
    // Hiding only a showing picker keeps it from sliding below its starting place.
    if (!namePickerViewIsShowing_ || !namePickerWrapper_)
        return;
    // The flag changes at once, before the slide ends, so a tap during the slide cannot start a
    // second one.
    namePickerViewIsShowing_ = false;
    QPointer<kit::View> wrapper = namePickerWrapper_;
    kit::View::animate(0.3, [wrapper] {
        if (wrapper)
            wrapper->setFrame(wrapper->frame().translated(0, PickerHeight));
    });
}

void CreateMerchantsBankInfoViewController::confirmSelectedBankAccountName()
{
    hideNamePickerView();
    if (const auto info = record())
        info->setBankAccountNameSelectType(namePickerView_->selectedRowInComponent(0) == 0 ? 2 : 3);
    setupBankAccountNameLabel();
    // The rules are reapplied for the new kind.
    updateFormFieldState();
}

// ---- branch ----

void CreateMerchantsBankInfoViewController::setupBranchBankButton()
{
    // A branch code or a name alone counts as a branch; the name is shown at 13 points and the
    // placeholder at 17.
    if (bank_.hasBranch()) {
        searchBranchBankButton_->setTitle(bank_.branchName);
        searchBranchBankButton_->setTitleColor(Qt::black);
        searchBranchBankButton_->titleLabel()->setFont(kit::systemFont(13));
    } else {
        searchBranchBankButton_->setTitle(BranchPlaceholder);
        searchBranchBankButton_->setTitleColor(RowTitleGrey);
        searchBranchBankButton_->titleLabel()->setFont(kit::systemFont(17));
    }
}

void CreateMerchantsBankInfoViewController::clearBranch()
{
    // Clears the branch and refreshes its row together, so the row never shows a dropped branch.
    bank_.clearBranch();
    setupBranchBankButton();
}

void CreateMerchantsBankInfoViewController::searchBranchBankButtonClicked()
{
    hideNamePickerView();
    // A branch picked in the search is chosen under the bank and region chosen now; afterwards
    // only the branch row is refreshed here.
    entry_.searchBranch(this, BankCardNumberEntry::BranchFor::Merchant, [this] { setupBranchBankButton(); });
}

// ---- field rules ----

void CreateMerchantsBankInfoViewController::updateFormFieldState()
{
    // The rules cascade, each step returning early: passed marks lock every row; no region
    // disables all rows but the region's; no number disables bank, name and branch; no bank
    // disables name and branch. This method only ever disables the bank picker.
    const auto info = record();
    if (!info)
        return;
    if (accountMarksPassed(*info)) {
        for (kit::Button *b : {selectBankCityButton_.data(), editAccountNumberButton_.data(), selectBankButton_.data(),
                               selectAccountNameButton_.data(), searchBranchBankButton_.data()})
            b->setEnabled(false);
        return;
    }
    if (bank_.regionCode.isEmpty()) {
        for (kit::Button *b : {editAccountNumberButton_.data(), selectBankButton_.data(),
                               selectAccountNameButton_.data(), searchBranchBankButton_.data()})
            b->setEnabled(false);
        return;
    }
    // With a region the number can always be edited.
    editAccountNumberButton_->setEnabled(true);
    if (accountNumberTextField_->text().isEmpty()) {
        for (kit::Button *b : {selectBankButton_.data(), selectAccountNameButton_.data(), searchBranchBankButton_.data()})
            b->setEnabled(false);
        return;
    }
    if (bank_.bankCode.isEmpty()) {
        selectAccountNameButton_->setEnabled(false);
        searchBranchBankButton_->setEnabled(false);
        return;
    }
    searchBranchBankButton_->setEnabled(true);
    // An individual merchant always settles to the private account.
    selectAccountNameButton_->setEnabled(info->merchantType() != 1);
}

// ---- card-number panel ----

void CreateMerchantsBankInfoViewController::editAccountNumberButtonClicked()
{
    // Each opening puts back the unturned, unzoomed photo: the record's card photo when it reads,
    // or the placeholder card, which cannot be turned, pinched or dragged.
    const auto info = record();
    const QImage photo =
        info && info->photoPresent(MerchantsImageBankCard) ? kit::Image::readImage(info->bankCardImagePath()) : QImage();
    angle_ = 0;
    bankCardImageView_->setTransform(QTransform());
    bankCardImageView_->setFrame(oldFrame_);
    if (!photo.isNull()) {
        bankCardImageView_->setImage(photo);
        bankCardWell_->setUserInteractionEnabled(true);
        rotateBtn_->setHidden(false);
    } else {
        bankCardImageView_->setImage(kit::Image::imageNamed(u"bankCard"_s));
        bankCardWell_->setUserInteractionEnabled(false);
        rotateBtn_->setHidden(true);
    }
    // The number block goes above the number pad first: on the short screen it starts below the
    // panel's end, out of sight, where the field would not take the keyboard.
    keyboardShow(kit::NumberPadHeight);
    // The entry opens the panel with the row's number in the field.
    entry_.open();
}

void CreateMerchantsBankInfoViewController::keyboardShow(qreal keyboardHeight)
{
    // The number and the turn button just above the keyboard, where the thumb is.
    const qreal top = view()->window() ? view()->window()->height() : view()->height();
    QRectF bg = bankNumberBg_->frame();
    // The block ends 30 points above the pad. With a 568-point window and a 216-point pad, its
    // 120-point height puts its top at 568 − 216 − 120 − 30 = 202.
    bg.moveTo(0, top - keyboardHeight - bg.height() - 30);
    bankNumberBg_->setFrame(bg);
    // The card photo lies between the panel's bar and the number. Where that space is shorter than
    // the photo, the photo's middle, where a card carries its number, shows in it, so that the
    // number can be read off the card while it is typed.
    const qreal space = bg.top() - PanelBarHeight;
    bankCardWell_->setFrame(QRectF(0, PanelBarHeight, ScreenWidth, std::max<qreal>(0, space)));
    // With that top, the space is 202 − 44 = 158, so the photo's frame starts at (158 − 200) / 2 =
    // −21 and its middle 158 points show; a space of 200 or more keeps the photo at y 0.
    oldFrame_ = QRectF(0, std::min<qreal>(0, (space - CardPhotoHeight) / 2), ScreenWidth, CardPhotoHeight);
    bankCardImageView_->setFrame(oldFrame_);
    QRectF turn = rotateBtn_->frame();
    // 70 points above the pad puts the button's foot 40 points above the block's foot; in the
    // example its top is 568 − 216 − 36 − 70 = 246.
    turn.moveTop(top - keyboardHeight - turn.height() - 70);
    rotateBtn_->setFrame(turn);
    // The button then lies over the bank's name line: above it, so that it takes the touch.
    rotateBtn_->raise();
}

void CreateMerchantsBankInfoViewController::accountNumberTextFieldDidConfirmInput()
{
    // The entry takes the number only for 9 to 30 digits; its result is not used here.
    entry_.confirm();
}

void CreateMerchantsBankInfoViewController::accountNumberTextFieldDidCancelInput()
{
    entry_.cancel();
}

bool CreateMerchantsBankInfoViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range,
                                                                          const QString &replacement)
{
    // The entry's answer is returned as it is: false means the entry has applied the edit itself,
    // grouped.
    return entry_.shouldChangeCharacters(field, range, replacement);
}

void CreateMerchantsBankInfoViewController::rotateBtnAct()
{
    // Quarter turns cycle 0, 90, 180 and 270 degrees; after the fourth, 3 becomes 0 and the photo
    // is upright again.
    angle_ = (angle_ + 1) % 4;
    QTransform turn;
    turn.rotate(angle_ * 90);
    bankCardImageView_->setTransform(turn);
    // The frame goes back to the rest frame, so a turn also drops any zoom.
    bankCardImageView_->setFrame(oldFrame_);
}

namespace {
// Where a zoomed photo may lie in its well, given the frame it would take. What shows of it is its
// picture, fitted into the frame (a photo of other proportions than its place leaves the view's
// ground beside it) and turned with it: the picture covers the well along each side where it is at
// least as long as the well, so the well never shows its background there and each edge of the
// card can be brought to the well's edge; along a side where it is shorter (a turned or oddly
// proportioned photo zoomed less than that), it stands in the middle of the well, as a turned
// photo at its own size does.
QRectF heldOver(const kit::ImageView *photo, const QRectF &frame, const QRectF &well)
{
    // Fitted, the picture is centred in the frame: turned about its own centre, it is turned
    // about the frame's, as the view draws it.
    const QRectF picture = kit::imageRect(photo->image(), frame, photo->contentMode()).intersected(frame);
    // shown is where the fitted and turned picture lands on screen, which for a turned or oddly
    // proportioned photo differs from the frame itself.
    const QRectF shown = kit::View::shownFrame(picture, photo->transform());
    auto along = [](qreal start, qreal length, qreal wellStart, qreal wellLength) {
        // For a well from 0 to 320: a 480-wide picture starting at 10 is clamped to 0, one
        // starting at −200 to −160; a 150-wide picture starts at (320 − 150) / 2 = 85.
        return length >= wellLength ? std::clamp(start, wellStart + wellLength - length, wellStart)
                                    : wellStart + (wellLength - length) / 2;
    };
    // The frame moves by the distance from where the picture shows to where it may show, so the
    // view's frame and its drawn picture keep their offset.
    return frame.translated(along(shown.left(), shown.width(), well.left(), well.width()) - shown.left(),
                            along(shown.top(), shown.height(), well.top(), well.height()) - shown.top());
}
} // namespace

void CreateMerchantsBankInfoViewController::pinchView(kit::PinchGestureRecognizer *recognizer)
{
    using State = kit::PinchGestureRecognizer::State;
    // Only the start and change of a pinch resize the photo.
    if (recognizer->state() != State::Began && recognizer->state() != State::Changed)
        return;
    // The photo grows about its centre, no smaller than its place and no wider than twice it; at
    // its own size it stands in its own place.
    const QRectF frame = bankCardImageView_->frame();
    // The width stays between the rest width and twice it: with a 320-point rest, a 400-point
    // frame at scale 1.5 gives 600, and at scale 2 gives 800, clamped to 640.
    const qreal width = std::clamp(frame.width() * recognizer->scale(), oldFrame_.width(), 2 * oldFrame_.width());
    // The scale is reset after each use, so each call applies only the step since the last one.
    recognizer->setScale(1);
    if (width <= oldFrame_.width()) {
        // At or under its rest width the photo snaps back to its rest frame, as it does after a
        // turn.
        bankCardImageView_->setFrame(oldFrame_);
        return;
    }
    // The height keeps the rest proportions: 640 wide with a 320 × 200 rest gives 400 high.
    QRectF zoomed(0, 0, width, width * oldFrame_.height() / oldFrame_.width());
    zoomed.moveCenter(frame.center());
    bankCardImageView_->setFrame(heldOver(bankCardImageView_, zoomed, bankCardWell_->bounds()));
}

void CreateMerchantsBankInfoViewController::panView(kit::PanGestureRecognizer *recognizer)
{
    using State = kit::PanGestureRecognizer::State;
    if (recognizer->state() != State::Began && recognizer->state() != State::Changed)
        return;
    // Only a zoomed photo moves: one at its own size has nowhere to go.
    const QRectF frame = bankCardImageView_->frame();
    // Comparing to the rest width tells whether the photo is zoomed.
    if (frame.width() <= oldFrame_.width())
        return;
    bankCardImageView_->setFrame(heldOver(bankCardImageView_, frame.translated(recognizer->translation()), bankCardWell_->bounds()));
    // The translation is reset after each use, so each call moves the photo by the step since the
    // last one.
    recognizer->setTranslation(QPointF());
}
