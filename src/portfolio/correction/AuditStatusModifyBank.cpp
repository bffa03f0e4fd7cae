// The settlement account rows of the correction form: the bank's region, the card number typed on
// its own panel (whose BIN names the bank when it can), the bank, the account kind and the branch.
#include "portfolio/correction/AuditStatusModifyViewController.h"

#include "core/Validators.h"
#include "core/merchants/MerchantAuditKey.h"
#include "core/refdata/Region.h"
#include "onboarding/SelectProvinceViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QFontMetricsF>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// All frames in this file assume a 320-point-wide screen. A row is 44 points tall, and the name
// picker is 240 points: a 44-point toolbar plus a 196-point picker.
constexpr qreal ScreenWidth = 320;
constexpr qreal RowHeight = 44;
constexpr qreal PickerHeight = 240;
const QColor Grey = Palette::secondaryText();
const QColor Red = Palette::errorRed();
const QColor UnchosenGrey = Palette::rgb(197, 195, 195);

} // namespace

// ---- the supported banks ----

void AuditStatusModifyViewController::loadSupportedBanks()
{
    // Without a readable file the list comes from the server when first needed (and is written
    // to the file then), so that the card's bank can still be found.
    banks_.loadSupportedBanksFromDocuments();
}

// ---- rows ----

void AuditStatusModifyViewController::buildBankSection()
{
    collectionLab_ = new kit::Label(QRectF(15, 0, 290, 30), wrapScrollView_);
    collectionLab_->setFont(kit::systemFont(13));
    collectionLab_->setTextColor(Grey);
    collectionLab_->setText(u"收款信息"_s);

    // The container holds five 44-point rows, so it is 220 points tall. Each row's y is its index
    // times RowHeight.
    bankInfoAndSnView_ = new kit::View(QRectF(0, 0, ScreenWidth, 5 * RowHeight), wrapScrollView_);
    auto city = makeButtonRow(bankInfoAndSnView_, 0, u"支行所在地区:"_s, u"请选择支行所在地区"_s, false);
    auto number = makeButtonRow(bankInfoAndSnView_, RowHeight, u"收款银行:"_s, QString(), true);
    auto bank = makeButtonRow(bankInfoAndSnView_, 2 * RowHeight, u"银行名称:"_s, QString(), true);
    auto holder = makeButtonRow(bankInfoAndSnView_, 3 * RowHeight, u"开户名:"_s, QString(), true);
    // The branch row has no caption. Its button title itself acts as the prompt until a branch is
    // chosen.
    auto branch = makeButtonRow(bankInfoAndSnView_, 4 * RowHeight, QString(), u"搜索支行"_s, false);
    selectMerchantbankCityRow_ = city.row;
    selectBankCityButton_ = city.button;
    bankCardNumberRow_ = number.row;
    editAccountNumberButton_ = number.button;
    accountNumberLabel_ = number.value;
    selectBankRow_ = bank.row;
    selectBankButton_ = bank.button;
    bankNameLabel_ = bank.value;
    bankAccountNameRow_ = holder.row;
    selectAccountNameButton_ = holder.button;
    accountNameLabel_ = holder.value;
    searchBranchBankRow_ = branch.row;
    searchBranchBankButton_ = branch.button;
    // The first and last flags mark the ends of the grouped block of five rows.
    selectMerchantbankCityRow_->setIsFirstRow(true);
    searchBranchBankRow_->setIsLastRow(true);

    selectBankCityButton_->addTarget(this, &AuditStatusModifyViewController::selectBankCityButtonClicked);
    editAccountNumberButton_->addTarget(this, &AuditStatusModifyViewController::editAccountNumberButtonClicked);
    selectBankButton_->addTarget(this, &AuditStatusModifyViewController::selectBankButtonClicked);
    selectAccountNameButton_->addTarget(this, &AuditStatusModifyViewController::selectAccountNameButtonClicked);
    searchBranchBankButton_->addTarget(this, &AuditStatusModifyViewController::searchBranchBankButtonClicked);
}

void AuditStatusModifyViewController::buildAccountNumberPanel()
{
    kit::View *root = view();
    // The panel starts fully transparent and hidden. The entry helper's open and cancel calls are
    // what show and fade it.
    accountNumberInputWrapperView_ = new kit::View(BankCardNumberEntry::panelFrame(root), root);
    accountNumberInputWrapperView_->setBackgroundColor(Palette::pageBackground());
    accountNumberInputWrapperView_->setAlpha(0);
    accountNumberInputWrapperView_->setHidden(true);

    auto *title = new kit::Label(QRectF(0, 20, ScreenWidth, 30), accountNumberInputWrapperView_);
    title->setText(u"请输入银行卡号"_s);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setTextColor(Grey);
    bankLogoTipsImageView_ = new kit::ImageView(QRectF(0, 64, 36, 36), accountNumberInputWrapperView_);
    bankNameTipsLabel_ = BankCardNumberEntry::makeBankNameLabel(QRectF(0, 60, ScreenWidth, 44), accountNumberInputWrapperView_);
    accountNumberTextField_ = BankCardNumberEntry::makeNumberField(QRectF(10, 110, 300, 44), accountNumberInputWrapperView_, this);

    // The accessory bar over the keyboard.
    // It sits on the keyboard, below the panel on the short screen, and shows and fades with it.
    auto *bar = new kit::View(QRectF(0, root->height() - kit::NumberPadHeight - 55, ScreenWidth, 55), root);
    // The flexible top margin keeps the bar pinned to the bottom of the root view when the root
    // view's height changes.
    bar->setAutoresizingMask(kit::FlexibleTopMargin);
    bar->setAlpha(0);
    bar->setHidden(true);
    inputAccessoryBar_ = bar;
    cancelInputButton_ = new kit::Button(QRectF(0, 0, 106, 55), bar);
    cancelInputButton_->setBackgroundImage(kit::Image::imageNamed(u"accessory_cancel_bg"_s));
    cancelInputButton_->setTitle(u"取消"_s);
    cancelInputButton_->setTitleColor(Qt::white);
    cancelInputButton_->addTarget(this, &AuditStatusModifyViewController::accountNumberTextFieldDidCancelInput);
    confirmInputButton_ = new kit::Button(QRectF(106, 0, 214, 55), bar);
    confirmInputButton_->setBackgroundImage(kit::Image::imageNamed(u"accessory_confirm_bg"_s));
    confirmInputButton_->setBackgroundImage(kit::Image::imageNamed(u"accessory_confirm_dis_bg"_s), kit::ControlState::Disabled);
    confirmInputButton_->setTitle(u"确定"_s);
    confirmInputButton_->setTitleColor(Qt::white);
    confirmInputButton_->addTarget(this, &AuditStatusModifyViewController::accountNumberTextFieldDidConfirmInput);
    // Confirm starts disabled. Only the entry helper's updateConfirmButton enables it, based on
    // the typed number.
    confirmInputButton_->setEnabled(false);
}

// ---- filling ----

void AuditStatusModifyViewController::fillBankSection()
{
    // The record must already be set, because it is dereferenced without a check.
    MerchantsInfo &r = *record_;
    bank_.regionCode = r.accountBankCityCode();
    setupSelectBankCityButton();

    // The spaced form of the number goes into both the row label and the panel field, so the panel
    // opens showing the stored number. updateConfirmButton then judges that text.
    const QString grouped = formatBankCardNumberWithSpaces(r.accountNumber());
    accountNumberLabel_->setText(grouped);
    accountNumberTextField_->setText(grouped);
    entry_.updateConfirmButton();

    bank_.bankCode = r.accountBankCode();
    bankNameLabel_->setText(r.bankName());
    entry_.showBank();

    // The stored branch is recorded together with its bank and city codes, so that a later region
    // change can tell whether the branch still applies.
    bank_.setStoredBranch(r.accountBranchBankID(), r.accountBranchBankName(), r.accountBankCode(), r.accountBankCityCode());
    setupBranchBankButton();
    setupBankAccountNameLabel();
}

void AuditStatusModifyViewController::showBankFlags()
{
    MerchantsInfo &r = *record_;
    // The section counts as passed only when both the account key and the bank-code key passed. In
    // that case the three value labels turn grey and no error marks are shown.
    const bool passed = r.auditStatusForKey(MerchantAuditKeyBankAccout) && r.auditStatusForKey(MerchantAuditKeyCollectBankCode);
    if (passed) {
        for (kit::Label *l : {accountNumberLabel_.data(), bankNameLabel_.data(), accountNameLabel_.data()})
            l->setTextColor(Grey);
        return;
    }
    // If both error marks were already acknowledged, the labels keep the colours fill gave them
    // and nothing turns red.
    if (r.errorClickedForKey(MerchantAuditKeyBankAccout) && r.errorClickedForKey(MerchantAuditKeyCollectBankCode))
        return;
    // Shown on this build of the form only: the marks are acknowledged now.
    r.setErrorClickedForKey(MerchantAuditKeyCollectBankCode);
    r.setErrorClickedForKey(MerchantAuditKeyBankAccout);
    showRowError(selectMerchantbankCityRow_, BankErrorText);
    setupSelectBankCityButton();
    entry_.showBank();
    setupBankAccountNameLabel();
    setupBranchBankButton();
    // The red colours are applied after the setup calls, because those calls reset the button and
    // label colours to grey or to the unchosen colour.
    selectBankCityButton_->setTitleColor(Red);
    accountNumberLabel_->setTextColor(Red);
    accountNumberTextField_->setTextColor(Red);
    selectBankButton_->setTitleColor(Red);
    bankNameLabel_->setTextColor(Red);
    searchBranchBankButton_->setTitleColor(Red);
}

// ---- bank region ----

void AuditStatusModifyViewController::setupSelectBankCityButton()
{
    // With no region code the button shows the red prompt. Region validity is judged only by
    // whether the code is empty.
    if (bank_.regionCode.isEmpty()) {
        selectBankCityButton_->setTitle(u"请选择支行所在地区"_s);
        selectBankCityButton_->setTitleColor(Red);
        return;
    }
    const QString fullName = County::getCountyFullNameByCode(bank_.regionCode);
    // A code that resolves to no county name leaves both the button title and bankCardCityName_
    // unchanged.
    if (fullName.isEmpty())
        return;
    selectBankCityButton_->setTitle(fullName);
    selectBankCityButton_->setTitleColor(Grey);
    bankCardCityName_ = fullName;
}

void AuditStatusModifyViewController::selectBankCityButtonClicked()
{
    hideNamePickerView();
    hideRowError(selectMerchantbankCityRow_);
    SelectProvinceViewController::presentOver(this, [this](const County &county) {
        bankCountySelected(county.code(), SelectProvinceViewController::fullName(county));
    });
}

void AuditStatusModifyViewController::bankCountySelected(const QString &countyCode, const QString &fullName)
{
    // branchDropped_ is set only when setRegion clears a branch that existed before. For example,
    // a stored branch followed by a different county leaves no branch, so the flag is set.
    // Choosing a region when no branch existed leaves the flag untouched.
    const bool hadBranch = bank_.hasBranch();
    bank_.setRegion(countyCode);
    if (hadBranch && !bank_.hasBranch())
        branchDropped_ = true;
    setupBranchBankButton();
    bankCardCityName_ = fullName;
    selectBankCityButton_->setTitle(fullName);
    selectBankCityButton_->setTitleColor(Grey);
    // The next-step button is re-evaluated because the region, and possibly the branch, just
    // changed.
    updateNextStepButtonState();
}

// ---- card number ----

void AuditStatusModifyViewController::editAccountNumberButtonClicked()
{
    hideNamePickerView();
    // The tips view is hidden so it does not sit over the number panel the helper opens.
    if (showTipsView_)
        showTipsView_->setHidden(true);
    entry_.open();
}

void AuditStatusModifyViewController::accountNumberTextFieldDidCancelInput()
{
    entry_.cancel();
}

void AuditStatusModifyViewController::accountNumberTextFieldDidConfirmInput()
{
    // The label text is saved first so that accountEdited_ is set only when confirming actually
    // changes the shown number. Confirming the same number leaves the flag as it was.
    const QString before = accountNumberLabel_->text();
    // When the helper rejects the confirm, the label colour and the edit flag are both left as
    // they were.
    if (!entry_.confirm())
        return;
    if (accountNumberLabel_->text() != before)
        accountEdited_ = true;
    accountNumberLabel_->setTextColor(Grey);
}

// ---- bank ----

void AuditStatusModifyViewController::selectBankButtonClicked()
{
    hideNamePickerView();
    // The callback runs only after a bank is picked. It marks the account as edited and clears the
    // label's error colour.
    entry_.pickBank(this, [this] {
        accountEdited_ = true;
        bankNameLabel_->setTextColor(Grey);
        updateNextStepButtonState();
    });
}

// ---- account kind ----

void AuditStatusModifyViewController::setupBankAccountNameLabel()
{
    const MerchantsInfo &r = *record_;
    // Select type 1 means no choice has been made yet. The other codes written here are 2 for the
    // applier's name and 3 for the shop name, set in confirmSelectedBankAccountName.
    if (r.bankAccountNameSelectType() == 1) {
        accountNameLabel_->setText(u"选择对公或对私账户"_s);
        accountNameLabel_->setTextColor(UnchosenGrey);
        return;
    }
    // The shop name is shown only for merchant type 2 when the choice is not 2. For example, type
    // 2 with choice 3 gives the shop name, while type 1 with choice 3 gives the applier name.
    const bool corporate = r.merchantType() == 2 && r.bankAccountNameSelectType() != 2;
    accountNameLabel_->setText(corporate ? r.merchantShopName() : r.applierName());
    accountNameLabel_->setTextColor(Grey);
}

void AuditStatusModifyViewController::setupNamePickerView()
{
    kit::View *root = view();
    // The picker and its toolbar are built once. They start at y equal to the root view's height,
    // just off the bottom of the screen. Later calls only reload the picker and reselect a row.
    if (!namePickerWrapperView_) {
        namePickerWrapperView_ = new kit::View(QRectF(0, root->height(), ScreenWidth, PickerHeight), root);
        auto *toolbar = new kit::View(QRectF(0, 0, ScreenWidth, 44), namePickerWrapperView_);
        toolbar->setBackgroundColor(Qt::black);
        auto *cancel = new kit::Button(QRectF(0, 0, 70, 44), toolbar);
        cancel->setTitle(u"取消"_s);
        cancel->setTitleColor(Qt::white);
        cancel->addTarget(this, &AuditStatusModifyViewController::hideNamePickerView);
        auto *done = new kit::Button(QRectF(250, 0, 70, 44), toolbar);
        done->setTitle(u"确定"_s);
        done->setTitleColor(Qt::white);
        done->addTarget(this, &AuditStatusModifyViewController::confirmSelectedBankAccountName);
        namePickerView_ = new kit::PickerView(QRectF(0, 44, ScreenWidth, 196), namePickerWrapperView_);
        namePickerView_->setBackgroundColor(Qt::white);
        namePickerView_->setDataSource(this);
        namePickerView_->setDelegate(this);
    }
    namePickerView_->reloadAllComponents();
    // Row 0 is the applier's name and row 1 is the shop name, so choice 2 selects row 0 and any
    // other choice selects row 1.
    namePickerView_->selectRow(record_->bankAccountNameSelectType() == 2 ? 0 : 1, 0, false);
}

QString AuditStatusModifyViewController::titleForRow(kit::PickerView *, int row, int)
{
    return row == 0 ? record_->applierName() : record_->merchantShopName();
}

void AuditStatusModifyViewController::selectAccountNameButtonClicked()
{
    hideKeyboard();
    // The form scrolls to offset 200 for merchant type 1 and to 460 for any other type, whether or
    // not the picker exists.
    wrapScrollView_->setContentOffset(QPointF(0, record_->merchantType() == 1 ? 200 : 460), true);
    // This guard stops a second tap from sliding the picker up twice. It also returns when
    // setupNamePickerView has not built the picker yet.
    if (namePickerViewIsShowing_ || !namePickerWrapperView_)
        return;
    namePickerViewIsShowing_ = true;
    view()->bringSubviewToFront(namePickerWrapperView_);
    // The animation holds a weak pointer, so a wrapper destroyed mid-animation is skipped rather
    // than touched.
    QPointer<kit::View> wrapper = namePickerWrapperView_;
    kit::View::animate(0.3, [wrapper] {
        if (wrapper)
            wrapper->setY(wrapper->y() - PickerHeight);
    });
}

void AuditStatusModifyViewController::hideNamePickerView()
{
    if (!namePickerViewIsShowing_ || !namePickerWrapperView_)
        return;
    namePickerViewIsShowing_ = false;
    QPointer<kit::View> wrapper = namePickerWrapperView_;
    kit::View::animate(0.3, [wrapper] {
        if (wrapper)
            wrapper->setY(wrapper->y() + PickerHeight);
    });
}

void AuditStatusModifyViewController::confirmSelectedBankAccountName()
{
    hideNamePickerView();
    // The choice is written only when there is a record. The label refresh that follows reads the
    // record either way.
    if (hasRecord_)
        record_->setBankAccountNameSelectType(namePickerView_->selectedRowInComponent(0) == 1 ? 3 : 2);
    setupBankAccountNameLabel();
    updateNextStepButtonState();
}

// ---- branch ----

void AuditStatusModifyViewController::setupBranchBankButton()
{
    const bool chosen = bank_.hasBranch();
    searchBranchBankButton_->setTitle(chosen ? bank_.branchName : u"搜索支行"_s);
    searchBranchBankButton_->setTitleColor(Grey);
    // A chosen branch name is set in 13-point text and the "搜索支行" prompt in 15-point text. The
    // title colour is grey in both cases.
    searchBranchBankButton_->titleLabel()->setFont(kit::systemFont(chosen ? 13 : 15));
}

void AuditStatusModifyViewController::searchBranchBankButtonClicked()
{
    hideNamePickerView();
    // The search is run for the merchant branch. The callback fires only when a branch is chosen,
    // and it marks the account as edited.
    entry_.searchBranch(this, BankCardNumberEntry::BranchFor::Merchant, [this] {
        accountEdited_ = true;
        setupBranchBankButton();
        updateNextStepButtonState();
    });
}
