// The correction form: its rows, loading from the record, the audit flags, editing in place, the
// pickers and steps it opens, the special instructions, the write-back and leaving.
#include "portfolio/correction/AuditStatusModifyViewController.h"

#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "core/Validators.h"
#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/SettlementCycleRate.h"
#include "core/refdata/Region.h"
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/MerchantsTypeModifyViewController.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "ui/InputFormatErrorLabel.h"

#include <QFontMetricsF>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Layout width for every section, row and panel built here. Rows are sized against it rather than
// the view's own width; only the navigation bar and the scroll view take the root view's width.
constexpr qreal ScreenWidth = 320;
// Height of one form row. It is also the amount an error strip adds to its section and to the
// scroll content. In placeSections, 0.5 less than this (43.5) is the smallest height a child view
// can have and still count as a row.
constexpr qreal RowHeight = 44;
// Gap that placeSections leaves above the first block and after each block, except after
// collectionLab_.
constexpr qreal SectionGap = 10;
// Seconds that strip hiding and the serial button check wait after an edit begins or a key is
// typed. By then the field holds its new text and focus has settled.
constexpr double EditDelay = 0.1;
// Grey marks values that passed or were just picked or edited; Red marks values the audit rejected
// or that failed a local check.
const QColor Grey = Palette::secondaryText();
const QColor Red = Palette::errorRed();

// Creates the label with a width of 10, then resizes it to the text's measured advance plus 2
// points. The field or value that follows can then start right after it: a title 90 points wide
// gets a frame of width 92 at x 15.
kit::Label *titleLabel(kit::View *parent, const QString &text)
{
    auto *label = new kit::Label(QRectF(15, 0, 10, RowHeight), parent);
    label->setFont(kit::systemFont(15));
    label->setTextColor(Qt::black);
    label->setText(text);
    const qreal width = QFontMetricsF(label->font()).horizontalAdvance(text) + 2;
    label->setFrame(QRectF(15, 0, width, RowHeight));
    label->setUserInteractionEnabled(false);
    return label;
}

// Grey, read-only text in a fixed frame. Rows that show a value this way take their taps through a
// cover button laid over them.
kit::Label *valueLabel(kit::View *parent, const QRectF &frame)
{
    auto *label = new kit::Label(frame, parent);
    label->setFont(kit::systemFont(15));
    label->setTextColor(Grey);
    label->setUserInteractionEnabled(false);
    return label;
}

// Container with zero height at the top left. Callers set its height once they have added its
// rows, and placeSections sets its y. Its transparent background lets the page background show
// through.
kit::View *whiteSection(kit::View *parent)
{
    auto *section = new kit::View(QRectF(0, 0, ScreenWidth, 0), parent);
    section->setBackgroundColor(Qt::transparent);
    return section;
}

} // namespace

// The entry's choice callback redraws the branch button at any time, but redraws the holder label
// only once record_ is set. record_ stays empty until viewDidLoad, so a choice made earlier skips
// that step.
AuditStatusModifyViewController::AuditStatusModifyViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(u"AuditStatusModifyViewController"_s);
    entry_.setChoiceChanged([this] {
        setupBranchBankButton();
        if (record_)
            setupBankAccountNameLabel();
    });
}

// The reader request and the bank list's fetch are members: they go with the form, callbacks
// cleared, so a late reply touches nothing.
AuditStatusModifyViewController::~AuditStatusModifyViewController() = default;

// Returns the reader request only while it runs; a finished or cancelled one gives null.
LMRequest::Ptr AuditStatusModifyViewController::runningRequest() const
{
    return runningRequest_.isRunning() ? runningRequest_.request() : nullptr;
}

// Copies only the three registration numbers and sets serverNumbersGiven_. That flag stops
// viewDidLoad from overwriting them with the shared record's values, so this must be called before
// the view loads to have any effect.
void AuditStatusModifyViewController::setServerNumbers(const ServerCopy &from)
{
    serverCopy_.businessLicenceCodeNumber = from.businessLicenceCodeNumber;
    serverCopy_.organizationCodeNumber = from.organizationCodeNumber;
    serverCopy_.taxRegistrationCertificateNumber = from.taxRegistrationCertificateNumber;
    serverNumbersGiven_ = true;
}

// Decided by the first three characters of the session token. The result chooses the scope list's
// source, whether the MCC row and the special instructions row show, and how the scope row is
// labelled.
bool AuditStatusModifyViewController::isMRV() const
{
    return AccountInfo::sharedAccountInfo()->accessToken().left(3) == u"MRV"_s;
}

// This and the next two accessors pick the merchant section's control for merchant type 2. For any
// other type, or before a record exists, they pick the personal section's control.
RegisterFormRow *AuditStatusModifyViewController::businessAddressRow() const
{
    return record_ && record_->merchantType() == 2 ? businessAddressRow_.data() : personalAddressRow_.data();
}

kit::TextField *AuditStatusModifyViewController::businessAddressTextField() const
{
    return record_ && record_->merchantType() == 2 ? businessAddressTextField_.data() : personalAddressTextField_.data();
}

kit::Button *AuditStatusModifyViewController::businessCityButton() const
{
    return record_ && record_->merchantType() == 2 ? businessCityButton_.data() : personalCityButton_.data();
}

// ---- loading ----

void AuditStatusModifyViewController::viewDidLoad()
{
    // The form edits the shared record itself: savepageData writes into this object, and the
    // submission page reads it afterwards.
    record_ = MerchantsInfo::sharedMerchantsInfo();
    // Only a correction loaded from the server is edited here; anything else (no record, a new
    // application in progress) is left alone and the form stays empty.
    hasRecord_ = record_ && !record_->auditStatus();
    if (!hasRecord_) {
        KIT_LOG_ERROR("the correction form opened without a rejected application in the shared record");
        // A new empty record takes its place, marked not passed and with no audit marks, so
        // loading has something to read. hasRecord_ stays false, so name edits, notes and the
        // unsaved-change check leave it alone, and the done button is disabled further down.
        record_ = MerchantsInfo::create();
        record_->setAuditStatus(false);
        record_->setAuditStatusDic(QVariantMap());
    }

    // Numbers handed over by a previous form win; otherwise the record's current numbers are kept
    // as the server's copy.
    if (!serverNumbersGiven_) {
        serverCopy_.businessLicenceCodeNumber = record_->businessLicenceCodeNumber();
        serverCopy_.organizationCodeNumber = record_->organizationCodeNumber();
        serverCopy_.taxRegistrationCertificateNumber = record_->taxRegistrationCertificateNumber();
    }
    // A serial counts as bound only when it has exactly 12 characters. Anything else leaves
    // boundSerial empty, which keeps the serial field editable and the done button off.
    serverCopy_.boundSerial = record_->snNumber().size() == 12 ? record_->snNumber() : QString();

    kit::View *root = view();
    root->setBackgroundColor(Qt::black);
    wrapContentView_ = new kit::View(root->bounds(), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    wrapContentView_->setBackgroundColor(Palette::pageBackground());
    // The scroll view starts 44 points down, under the navigation bar, and is 44 shorter than the
    // root view. The initial content height of 960 is replaced by placeSections.
    wrapScrollView_ = new kit::ScrollView(QRectF(0, 44, root->width(), root->height() - 44), wrapContentView_);
    wrapScrollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    wrapScrollView_->setContentSize(QSizeF(ScreenWidth, 960));
    wrapScrollView_->setDelegate(this);
    buildTipsView();

    // The bar is added to the root view after wrapContentView_, so it covers the tip strip while
    // that strip sits at y 0.
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = Title;
    look.leftAction = [this] { backButtonClicked(); };
    look.rightTitle = u"完成"_s;
    look.rightAction = [this] { completeModifyMerchantsInfo(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    navigationBarView_->setLeftButtonStyle(2);
    // Done starts enabled only with a 12-character serial. A successful bind turns it on and an
    // unbind turns it off.
    navigationBarView_->rightButton()->setEnabled(record_->snNumber().size() == 12);

    // The tip strip comes down under the bar, and goes back up 5 s later.
    QPointer<kit::View> tips = showTipsView_;
    // Each step checks the QPointer because the strip may be gone by the time a delayed animation
    // runs.
    kit::View::animate(0.5, [tips] {
        if (tips)
            tips->setY(44);
    }, [tips](bool) {
        kit::after(5, [tips] {
            if (tips)
                kit::View::animate(0.5, [tips] {
                    if (tips)
                        tips->setY(0);
                });
        }, tips);
    });

    loadSupportedBanks();
    // A tap anywhere on the page content ends editing. That runs the field checks and closes the
    // pickers and the account entry through hideKeyboard.
    wrapContentView_->addTapGesture([this] { hideKeyboard(); });
    buildAccountNumberPanel();
    buildSpecialInstructionsPanel();

    setUpUI();
    // The account entry receives its views only after setUpUI has built the bank section that
    // holds them.
    entry_.setViews({{accountNumberInputWrapperView_, inputAccessoryBar_}, {navigationBarView_, wrapContentView_}, accountNumberTextField_,
                     bankLogoTipsImageView_, bankNameTipsLabel_, nullptr, confirmInputButton_, accountNumberLabel_,
                     bankNameLabel_, selectBankButton_});
    // The fields are filled before the flags run, because flagTextRow skips a field whose text is
    // empty.
    updateMerchantsInfodata();
    showErrorFaileValue();
    // The snapshot is taken after filling and flagging and before any edit. hasUnsavedCorrections
    // compares against it. Bind and unbind update its snNumber entry, so those server-side changes
    // never count as unsaved.
    loadedSnapshot_ = formSnapshot();

    // Without a rejected application there is nothing to submit: done stays off and an alert
    // explains why.
    if (!hasRecord_) {
        navigationBarView_->rightButton()->setEnabled(false);
        kit::AlertView::show(u"温馨提示"_s, NoRecordMessage, u"确定"_s);
    }
}

// Coming back from a pushed page clears left_. The scope row is then read again from the shared
// record, so changes made there while another page was on top show up.
void AuditStatusModifyViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    left_ = false;
    setupNamePickerView();
    refreshScopeRowsByToken();
}

// A push keeps the form in the navigation stack, so only a pop or removal reaches leaveForm.
void AuditStatusModifyViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    kit::NavigationController *nav = navigationController();
    if (!nav || !nav->viewControllers().contains(this))
        leaveForm();
}

// The same stack check runs again once the disappearance has finished.
void AuditStatusModifyViewController::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    kit::NavigationController *nav = navigationController();
    if (!nav || !nav->viewControllers().contains(this))
        leaveForm();
}

// The form has left the stack: what it started for the reader must not land anywhere now.
void AuditStatusModifyViewController::leaveForm()
{
    left_ = true;
    dropReaderRequests();
    entry_.dropPendingLookup();
}

// A 36-point strip at y 0 inside the content view, hidden behind the navigation bar until
// viewDidLoad slides it down to y 44. Its label wraps to at most two lines in red.
void AuditStatusModifyViewController::buildTipsView()
{
    showTipsView_ = new kit::View(QRectF(0, 0, ScreenWidth, 36), wrapContentView_);
    showTipsView_->setBackgroundColor(Palette::rgb(255, 248, 220));
    auto *text = new kit::Label(QRectF(10, 0, 300, 36), showTipsView_);
    text->setFont(kit::systemFont(13));
    text->setTextColor(Red);
    text->setNumberOfLines(2);
    text->setText(TipsText);
}

// The field starts 6 points after the title's right edge and ends 10 points before the screen
// edge. For a title 92 wide starting at x 15, the field is at x 113 with width 197. The form is
// the field's delegate, so every editing callback below reaches it.
AuditStatusModifyViewController::TextRow AuditStatusModifyViewController::makeTextRow(
    kit::View *section, qreal y, const QString &title, const QString &placeholder, kit::KeyboardType keyboard)
{
    auto *row = new RegisterFormRow(QRectF(0, y, ScreenWidth, RowHeight), section);
    kit::Label *label = titleLabel(row->formInputView(), title);
    const qreal x = label->frame().right() + 6;
    auto *field = new RegisterFormTextField(QRectF(x, 0, ScreenWidth - x - 10, RowHeight), row->formInputView());
    field->setFont(kit::systemFont(15));
    field->setPlaceholder(placeholder);
    field->setKeyboardType(keyboard);
    field->setTextColor(Grey);
    field->setDelegate(this);
    return {row, field};
}

// With a value label, the label ends 30 points before the edge to leave room for the arrow, and a
// cover button over the whole row takes the tap. Without one, the button itself shows buttonTitle
// and starts after the title, or at x 15 when the title is empty.
AuditStatusModifyViewController::ButtonRow AuditStatusModifyViewController::makeButtonRow(
    kit::View *section, qreal y, const QString &title, const QString &buttonTitle, bool withValueLabel)
{
    ButtonRow out;
    out.row = new RegisterFormRow(QRectF(0, y, ScreenWidth, RowHeight), section);
    qreal x = 15;
    if (!title.isEmpty())
        x = titleLabel(out.row->formInputView(), title)->frame().right() + 6;
    if (withValueLabel) {
        out.value = valueLabel(out.row->formInputView(), QRectF(x, 0, ScreenWidth - x - 30, RowHeight));
        out.button = makeCoverButton(out.row->formInputView());
    } else {
        out.button = new kit::Button(QRectF(x, 0, ScreenWidth - x - 10, RowHeight), out.row->formInputView());
        out.button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        out.button->setTitle(buttonTitle);
        out.button->setTitleColor(Grey);
        out.button->titleLabel()->setFont(kit::systemFont(15));
    }
    // The arrow sits at x 298, 15 down, so it is centred in a 44-high row.
    auto *arrow = new kit::ImageView(QRectF(ScreenWidth - 22, 15, 9, 14), out.row->formInputView());
    arrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    arrow->setUserInteractionEnabled(false);
    return out;
}

// Transparent button the size of the view's bounds at creation. Because it is added last, it lies
// over the row's labels and images and receives every tap on the row.
kit::Button *AuditStatusModifyViewController::makeCoverButton(kit::View *over)
{
    auto *button = new kit::Button(over->bounds(), over);
    button->setBackgroundColor(Qt::transparent);
    return button;
}

// The sections are only built here, all at y 0; placeSections sets their order and positions once
// the record's merchant type is known.
void AuditStatusModifyViewController::setUpUI()
{
    buildBaseSection();
    buildBusinessSection();
    buildPersonalSection();
    buildMerchantsSection();
    buildBankSection();
    buildBottomRows();
}

void AuditStatusModifyViewController::buildBaseSection()
{
    baseInfoView_ = whiteSection(wrapScrollView_);
    auto name = makeTextRow(baseInfoView_, 0, u"法人姓名:"_s, u"请输入商户中文名"_s, kit::KeyboardType::Default);
    auto id = makeTextRow(baseInfoView_, RowHeight, u"法人身份证号:"_s, u"请输入商户身份证号"_s, kit::KeyboardType::Default);
    auto mobile = makeTextRow(baseInfoView_, 2 * RowHeight, u"商户手机:"_s, u"请输入商户手机号"_s, kit::KeyboardType::NumberPad);
    auto sn = makeTextRow(baseInfoView_, 3 * RowHeight, u"绑定LumioSN号:"_s, u"请输入LumioSN号"_s, kit::KeyboardType::NumberPad);
    nameRow_ = name.row;
    nameTextField_ = name.field;
    idCardRow_ = id.row;
    idCardTextField_ = id.field;
    mobileRow_ = mobile.row;
    mobileTextField_ = mobile.field;
    snNumberRow_ = sn.row;
    snNumberTextField_ = sn.field;
    nameRow_->setIsFirstRow(true);
    snNumberRow_->setIsLastRow(true);
    // Four rows high, 176 points; each error strip shown later adds 44.
    baseInfoView_->setHeight(4 * RowHeight);

    // The bind or unbind button at the right end of the reader's row.
    snNumberTextField_->setWidth(snNumberTextField_->width() - 50);
    addOrModifyBankNumberButton_ = new kit::Button(QRectF(ScreenWidth - 50, 0, 50, RowHeight), snNumberRow_->formInputView());
    addOrModifyBankNumberButton_->setTitleColor(Palette::accentBlue());
    addOrModifyBankNumberButton_->setTitleColor(Palette::rgb(140, 140, 140), kit::ControlState::Highlighted);
    addOrModifyBankNumberButton_->setTitleColor(Palette::rgb(140, 140, 140), kit::ControlState::Disabled);
    addOrModifyBankNumberButton_->titleLabel()->setFont(kit::systemFont(15));
    // The title is what ModifySNNumberAction checks: "解绑" unbinds, and any other title checks the
    // serial and binds it. It follows the same 12-character rule as boundSerial.
    addOrModifyBankNumberButton_->setTitle(record_->snNumber().size() == 12 ? u"解绑"_s : u"绑定"_s);
    addOrModifyBankNumberButton_->addTarget(this, &AuditStatusModifyViewController::ModifySNNumberAction);
}

void AuditStatusModifyViewController::buildBusinessSection()
{
    businessInfoView_ = whiteSection(wrapScrollView_);
    auto shop = makeTextRow(businessInfoView_, 0, u"商铺名称:"_s, u"请输入商铺名称"_s, kit::KeyboardType::Default);
    auto licence = makeTextRow(businessInfoView_, RowHeight, u"营业执照:"_s, u"请输入营业执照号"_s, kit::KeyboardType::Default);
    auto org = makeTextRow(businessInfoView_, 2 * RowHeight, u"组织机构代码:"_s, u"请输入组织机构代码"_s, kit::KeyboardType::Default);
    auto tax = makeTextRow(businessInfoView_, 3 * RowHeight, u"税务登记证:"_s, u"请输入税务登记证号"_s, kit::KeyboardType::Default);
    auto city = makeButtonRow(businessInfoView_, 4 * RowHeight, u"经营所在城市:"_s, u"选择省市区"_s, false);
    auto address = makeTextRow(businessInfoView_, 5 * RowHeight, u"经营详细地址:"_s, u"请输入营业详细地址"_s, kit::KeyboardType::Default);
    shopNameRow_ = shop.row;
    shopNameTextField_ = shop.field;
    licenceRow_ = licence.row;
    licenceTextField_ = licence.field;
    organizationCodeRow_ = org.row;
    organizationCodeTextField_ = org.field;
    taxRegistrationRow_ = tax.row;
    taxRegistrationTextField_ = tax.field;
    businessCityRow_ = city.row;
    businessCityButton_ = city.button;
    businessAddressRow_ = address.row;
    businessAddressTextField_ = address.field;
    shopNameRow_->setIsFirstRow(true);
    businessCityButton_->addTarget(this, &AuditStatusModifyViewController::selectBusinessCityButtonClicked);

    // The scope row and, for the MCC channel, the MCC row below it.
    serviceNameView_ = new kit::View(QRectF(0, 6 * RowHeight, ScreenWidth, RowHeight), businessInfoView_);
    serviceNameView_->setBackgroundColor(Qt::white);
    scopeTitleLabel_ = titleLabel(serviceNameView_, u"经营范围:"_s);
    scopeLabel_ = valueLabel(serviceNameView_, QRectF(110, 0, 170, RowHeight));
    selectedServiceImage_ = new kit::ImageView(QRectF(262, 12, 20, 20), serviceNameView_);
    selectedServiceImage_->setImage(kit::Image::imageNamed(u"errorMark"_s));
    selectedServiceImage_->setHidden(true);
    auto *arrow = new kit::ImageView(QRectF(ScreenWidth - 22, 15, 9, 14), serviceNameView_);
    arrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    makeCoverButton(serviceNameView_)->addTarget(this, &AuditStatusModifyViewController::modifyServiceScopeAction);

    mccRow_ = new kit::View(QRectF(0, 7 * RowHeight, ScreenWidth, RowHeight), businessInfoView_);
    mccRow_->setBackgroundColor(Qt::white);
    titleLabel(mccRow_, u"商户MCC:"_s);
    mccLabel_ = valueLabel(mccRow_, QRectF(110, 0, 170, RowHeight));
    auto *mccArrow = new kit::ImageView(QRectF(ScreenWidth - 22, 15, 9, 14), mccRow_);
    mccArrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    makeCoverButton(mccRow_)->addTarget(this, &AuditStatusModifyViewController::MCCOfBusinessButtonClicked);
    // The MCC row exists in both modes but is hidden for MRV tokens, and the section is 8 rows
    // (352 points) or 7 rows (308 points) high.
    const bool mcc = !isMRV();
    mccRow_->setHidden(!mcc);
    businessInfoView_->setHeight((mcc ? 8 : 7) * RowHeight);
}

void AuditStatusModifyViewController::buildPersonalSection()
{
    personalBusinessInfoView_ = whiteSection(wrapScrollView_);
    auto city = makeButtonRow(personalBusinessInfoView_, 0, u"经营所在城市:"_s, u"选择省市区"_s, false);
    auto address = makeTextRow(personalBusinessInfoView_, RowHeight, u"经营详细地址:"_s, u"请输入营业详细地址"_s, kit::KeyboardType::Default);
    personalCityRow_ = city.row;
    personalCityButton_ = city.button;
    personalAddressRow_ = address.row;
    personalAddressTextField_ = address.field;
    personalCityRow_->setIsFirstRow(true);
    personalCityButton_->addTarget(this, &AuditStatusModifyViewController::selectBusinessCityButtonClicked);

    // Like the merchant section's scope row, it is a plain view whose rejection is shown by colour
    // and mark. Its cover button opens the same scope list.
    auto *scopeRow = new kit::View(QRectF(0, 2 * RowHeight, ScreenWidth, RowHeight), personalBusinessInfoView_);
    scopeRow->setBackgroundColor(Qt::white);
    titleLabel(scopeRow, u"经营范围:"_s);
    personalScopeLabel_ = valueLabel(scopeRow, QRectF(110, 0, 170, RowHeight));
    personalselectedServiceImage_ = new kit::ImageView(QRectF(262, 12, 20, 20), scopeRow);
    personalselectedServiceImage_->setImage(kit::Image::imageNamed(u"errorMark"_s));
    personalselectedServiceImage_->setHidden(true);
    auto *arrow = new kit::ImageView(QRectF(ScreenWidth - 22, 15, 9, 14), scopeRow);
    arrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    makeCoverButton(scopeRow)->addTarget(this, &AuditStatusModifyViewController::modifyServiceScopeAction);
    personalBusinessInfoView_->setHeight(3 * RowHeight);
}

void AuditStatusModifyViewController::buildMerchantsSection()
{
    merchantsView_ = whiteSection(wrapScrollView_);
    merchantsView_->setBackgroundColor(Qt::white);
    // 104 points: a 44-high type row plus a 60-high settlement row with two lines of text.
    merchantsView_->setHeight(RowHeight + 60);

    auto *typeRow = new kit::View(QRectF(0, 0, ScreenWidth, RowHeight), merchantsView_);
    titleLabel(typeRow, u"商户类型:"_s);
    merchantsTypeLabel_ = valueLabel(typeRow, QRectF(90, 0, 80, RowHeight));
    payDayLimitedLabel_ = valueLabel(typeRow, QRectF(170, 0, 120, RowHeight));
    payDayLimitedLabel_->setFont(kit::systemFont(13));
    auto *typeArrow = new kit::ImageView(QRectF(ScreenWidth - 22, 15, 9, 14), typeRow);
    typeArrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    makeCoverButton(typeRow)->addTarget(this, &AuditStatusModifyViewController::modifyMerchantsTypeAction);

    auto *line = new kit::View(QRectF(15, RowHeight, ScreenWidth - 15, 0.5), merchantsView_);
    line->setBackgroundColor(Palette::rgb(200, 199, 204));

    // At 60 points this row is tall enough to count as a row in placeSections, but it is not a
    // RegisterFormRow, so nothing is pushed under it.
    auto *settlementRow = new kit::View(QRectF(0, RowHeight, ScreenWidth, 60), merchantsView_);
    auto *title = titleLabel(settlementRow, u"结算方式:"_s);
    title->setHeight(60);
    settlementCycleLabel_ = valueLabel(settlementRow, QRectF(90, 6, 170, 24));
    settlementRateLabel_ = valueLabel(settlementRow, QRectF(90, 30, 170, 24));
    selectedSettlementImage_ = new kit::ImageView(QRectF(262, 20, 20, 20), settlementRow);
    selectedSettlementImage_->setImage(kit::Image::imageNamed(u"errorMark"_s));
    selectedSettlementImage_->setHidden(true);
    auto *arrow = new kit::ImageView(QRectF(ScreenWidth - 22, 23, 9, 14), settlementRow);
    arrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    makeCoverButton(settlementRow)->addTarget(this, &AuditStatusModifyViewController::modifySettlementAction);
}

// The special instructions row is hidden for MRV tokens, and placeSections leaves a hidden row out
// of the stack. The photo row is 60 high, with the completeness tip on its second line.
void AuditStatusModifyViewController::buildBottomRows()
{
    specialInstructionsButtonView_ = new kit::View(QRectF(0, 0, ScreenWidth, RowHeight), wrapScrollView_);
    specialInstructionsButtonView_->setBackgroundColor(Qt::white);
    titleLabel(specialInstructionsButtonView_, u"特殊说明"_s);
    specialInstructionsImage_ = new kit::ImageView(QRectF(ScreenWidth - 38, 12, 20, 20), specialInstructionsButtonView_);
    makeCoverButton(specialInstructionsButtonView_)->addTarget(this, &AuditStatusModifyViewController::specialInstructionsButtonAction);
    specialInstructionsButtonView_->setHidden(isMRV());

    // The photo row's tip text never changes here; only its colour moves between grey and red
    // through setPhotoTipsComplete.
    modifyPictureView_ = new kit::View(QRectF(0, 0, ScreenWidth, 60), wrapScrollView_);
    modifyPictureView_->setBackgroundColor(Qt::white);
    auto *title = titleLabel(modifyPictureView_, u"照片资料"_s);
    title->setHeight(34);
    photoTipsLabel_ = valueLabel(modifyPictureView_, QRectF(15, 30, 270, 24));
    photoTipsLabel_->setFont(kit::systemFont(13));
    photoTipsLabel_->setText(PhotoTipsText);
    auto *arrow = new kit::ImageView(QRectF(ScreenWidth - 22, 23, 9, 14), modifyPictureView_);
    arrow->setImage(kit::Image::imageNamed(u"rightArrow"_s));
    makeCoverButton(modifyPictureView_)->addTarget(this, &AuditStatusModifyViewController::modifyPictureAction);
}

void AuditStatusModifyViewController::buildSpecialInstructionsPanel()
{
    kit::View *root = view();
    // The 40% black backdrop dims the whole page behind the panel. Both stay hidden until the
    // special instructions row is tapped.
    specialInstructionsBackground_ = new kit::View(root->bounds(), root);
    specialInstructionsBackground_->setBackgroundColor(Palette::rgb(0, 0, 0, 0.4));
    specialInstructionsBackground_->setHidden(true);
    // The panel is 200 high and placed so its lower edge sits 3 points past the bottom of the
    // view; keyboardShow keeps that offset.
    specialInstructionsPanel_ = new kit::View(QRectF(0, root->height() - 200 + 3, ScreenWidth, 200), root);
    specialInstructionsPanel_->setBackgroundColor(Qt::white);
    specialInstructionsPanel_->setCornerRadius(5);
    specialInstructionsPanel_->setHidden(true);
    auto *title = new kit::Label(QRectF(10, 8, 300, 26), specialInstructionsPanel_);
    title->setText(u"特殊说明"_s);
    title->setFont(kit::boldSystemFont(16));
    title->setTextAlignment(kit::TextAlignment::Center);
    specialInstructionsTextView_ = new kit::TextView(QRectF(10, 40, 300, 108), specialInstructionsPanel_);
    specialInstructionsTextView_->setFont(kit::systemFont(15));
    specialInstructionsTextView_->setBorder(1, Palette::rgb(200, 199, 204));
    specialInstructionsTextView_->setCornerRadius(10);
    auto panelButton = [this](const QRectF &frame, const QString &text, const QColor &colour) {
        auto *button = new kit::Button(frame, specialInstructionsPanel_);
        button->setTitle(text);
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(colour);
        button->setCornerRadius(4);
        return button;
    };
    // Cancel sits on the left at x 10 and confirm at x 165, each 145 wide, leaving 10 points at
    // both edges and between them.
    panelButton(QRectF(10, 154, 145, 38), u"取消"_s, Palette::rgb(160, 160, 166))
        ->addTarget(this, &AuditStatusModifyViewController::closeButtonAction);
    panelButton(QRectF(165, 154, 145, 38), u"确定"_s, Palette::accentBlue())
        ->addTarget(this, &AuditStatusModifyViewController::sureButtonAction);
}

// Places the visible sections one under another and names, for each row, what lies below it.
void AuditStatusModifyViewController::placeSections()
{
    // Merchant type 2 shows the business section; any other type shows the personal one.
    const bool merchant = record_->merchantType() == 2;
    businessInfoView_->setHidden(!merchant);
    personalBusinessInfoView_->setHidden(merchant);

    QList<kit::View *> blocks{baseInfoView_.data(), merchant ? businessInfoView_.data() : personalBusinessInfoView_.data(),
                              merchantsView_.data(), collectionLab_.data(), bankInfoAndSnView_.data()};
    if (!specialInstructionsButtonView_->isHidden())
        blocks.append(specialInstructionsButtonView_.data());
    blocks.append(modifyPictureView_.data());
    // With the base section at 176 points, it sits at y 10 and the next block at y 196.
    // collectionLab_ adds no gap, so the block after it touches it.
    qreal y = SectionGap;
    for (kit::View *block : blocks) {
        block->setY(y);
        y += block->height() + (block == collectionLab_ ? 0 : SectionGap);
    }
    // The content height is fixed per type at 1118 or 844. Error strips then add or remove 44 each
    // from that figure.
    wrapScrollView_->setContentSize(QSizeF(ScreenWidth, merchant ? 1118 : 844));

    // A row's strip pushes the rows after it in its section and every block below the section.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        QList<kit::View *> rows;
        // Only direct children at least 43.5 high count as rows, which leaves out the 0.5-point
        // separator and the labels. Sorting by y puts them in screen order.
        for (QObject *child : blocks.at(i)->children())
            if (auto *v = qobject_cast<kit::View *>(child); v && v->height() >= RowHeight - 0.5)
                rows.append(v);
        std::sort(rows.begin(), rows.end(), [](kit::View *a, kit::View *b) { return a->y() < b->y(); });
        for (qsizetype r = 0; r < rows.size(); ++r) {
            auto *row = qobject_cast<RegisterFormRow *>(rows.at(r));
            if (!row)
                continue;
            // In the base section, the name row's list holds the ID, mobile and serial rows, then
            // every block after the base section.
            QList<QObject *> under;
            for (qsizetype k = r + 1; k < rows.size(); ++k)
                under.append(rows.at(k));
            for (qsizetype k = i + 1; k < blocks.size(); ++k)
                under.append(blocks.at(k));
            row->setUnderViews(under);
        }
    }
}

// Fills every control from the record and stores the picked ids and names the write-back needs,
// then lays out the sections for the record's type.
void AuditStatusModifyViewController::updateMerchantsInfodata()
{
    MerchantsInfo &r = *record_;
    nameTextField_->setText(r.applierName());
    idCardTextField_->setText(formatIdCardNumberWithSpaces(r.identifyID()));
    const QString mobile = formatMobileNumberWithSpaces(r.account());
    // A number the formatter cannot group is shown as the record holds it.
    mobileTextField_->setText(mobile.isNull() ? r.account() : mobile);
    snNumberTextField_->setText(r.snNumber());
    // When the record has isAddPic set, the shop name starts blank so one must be typed; the
    // write-back then sends whatever the field holds.
    shopNameTextField_->setText(r.isAddPic() ? QString() : r.merchantShopName());
    licenceTextField_->setText(r.businessLicenceCodeNumber());
    organizationCodeTextField_->setText(r.organizationCodeNumber());
    taxRegistrationTextField_->setText(r.taxRegistrationCertificateNumber());

    const MerchantsAddress::Ptr address = r.merchantShopAddress();
    // The county code is kept for the write-back. When the code gives no name, both city buttons
    // keep their "选择省市区" title.
    currentSelectCountyCode_ = address->countyCode();
    const QString cityName = County::getCountyFullNameByCode(currentSelectCountyCode_);
    for (kit::Button *city : {businessCityButton_.data(), personalCityButton_.data()})
        if (!cityName.isEmpty())
            city->setTitle(cityName);
    businessAddressTextField_->setText(address->detailAddress());
    personalAddressTextField_->setText(address->detailAddress());

    currentSelectBussinessScope_ = r.businessScope();
    currentSelectBussinessScopeName_ = r.businessScopeName();
    // For a merchant outside MRV, the scope row becomes the MCC category: its label and the kept
    // scope name take the MCC type name, while the scope id stays the record's businessScope.
    if (r.merchantType() == 2 && !isMRV()) {
        scopeTitleLabel_->setText(u"商户类别:"_s);
        currentSelectBussinessScopeName_ = r.MCCTypeName();
        scopeLabel_->setText(r.MCCTypeName());
        mccLabel_->setText(r.MCCName());
    } else {
        scopeLabel_->setText(r.businessScopeName());
    }
    personalScopeLabel_->setText(r.businessScopeName());

    merchantsTypeLabel_->setText(r.merchantType() == 2 ? u"商户收款"_s : u"个人经营"_s);
    // The daily limit is kept only to be written back as it came.
    payDayLimited_ = r.payDayLimited();
    payDayLimitedLabel_->setText(MerchantsTypeTilesView::perDayLimitText(payDayLimited_));
    // QString::toInt gives 0 for text that is not a number, so such an id is written back as "0".
    currentSelectcycle_ = r.settlementCycle().toInt();
    currentSelectRate_ = r.settlementRate().toInt();
    currentSelectcycleName_ = r.settlementCycleName();
    currentSelectRateName_ = r.settlementRateName();
    // The comma makes the two settlement lines read as one phrase, cycle first.
    settlementCycleLabel_->setText(SettlementCycleRate::cycleText(currentSelectcycleName_) + u',');
    settlementRateLabel_->setText(currentSelectRateName_);

    fillBankSection();
    // The special instructions icon shows "add" while the record has no notes and "edit" once it
    // has some.
    specialInstructionsImage_->setImage(kit::Image::imageNamed(r.notes().isEmpty() ? u"add"_s : u"edit"_s));
    placeSections();
}

// Runs on each appearance. The guard skips it before the rows exist. Outside MRV it relabels the
// scope row and reads the MCC fields whatever the merchant type; under MRV it reads the plain
// scope.
void AuditStatusModifyViewController::refreshScopeRowsByToken()
{
    if (!record_ || !scopeLabel_)
        return;
    if (isMRV()) {
        currentSelectBussinessScope_ = record_->businessScope();
        currentSelectBussinessScopeName_ = record_->businessScopeName();
        scopeLabel_->setText(record_->businessScopeName());
    } else {
        scopeTitleLabel_->setText(u"商户类别:"_s);
        currentSelectBussinessScopeName_ = record_->MCCTypeName();
        scopeLabel_->setText(record_->MCCTypeName());
        mccLabel_->setText(record_->MCCName());
        currentSelectBussinessScope_ = record_->businessScope();
    }
}

// ---- audit flags ----

void AuditStatusModifyViewController::showRowErrorView(RegisterFormRow *row, kit::View *errorView)
{
    // A given view replaces the row's error view. A strip already showing is left alone, so a
    // section and the scroll content grow by 44 only once per strip.
    if (!row)
        return;
    if (errorView)
        row->setErrorView(errorView);
    if (row->showingErrorView())
        return;
    QPointer<kit::View> section = row->superview();
    QPointer<kit::ScrollView> scroller = wrapScrollView_;
    // The growth waits for the row's own completion block; the QPointers let it do nothing if the
    // section or scroll view is gone by then.
    row->showErrorViewWithBlock([section, scroller] {
        if (section)
            section->setHeight(section->height() + RowHeight);
        if (scroller)
            scroller->setContentSize(scroller->contentSize() + QSizeF(0, RowHeight));
    });
}

// Puts the reason on the row's own label and shows the row's existing error view with it.
void AuditStatusModifyViewController::showRowError(RegisterFormRow *row, const QString &reason)
{
    row->errorReasonLabel()->setText(reason);
    showRowErrorView(row, nullptr);
}

// Shrinks the section and the content by 44 only when a strip is actually showing, mirroring
// showRowErrorView.
void AuditStatusModifyViewController::hideRowError(RegisterFormRow *row)
{
    if (!row || !row->showingErrorView())
        return;
    QPointer<kit::View> section = row->superview();
    QPointer<kit::ScrollView> scroller = wrapScrollView_;
    row->hideErrorViewWithBlock([section, scroller] {
        if (section)
            section->setHeight(section->height() - RowHeight);
        if (scroller)
            scroller->setContentSize(scroller->contentSize() - QSizeF(0, RowHeight));
    });
}

// A row is flagged only when its key did not pass the audit, the staff member has not acknowledged
// that mark, and the field has text; an empty field gets no red and no strip.
void AuditStatusModifyViewController::flagTextRow(RegisterFormRow *row, kit::TextField *field, int key, const QString &reason)
{
    if (record_->auditStatusForKey(key) || record_->errorClickedForKey(key) || field->text().isEmpty())
        return;
    field->setTextColor(Red);
    showRowError(row, reason);
}

void AuditStatusModifyViewController::showErrorFaileValue()
{
    MerchantsInfo &r = *record_;
    const bool merchant = r.merchantType() == 2;
    // The mobile number is never edited on this form and shows grey whatever the audit says.
    mobileTextField_->setEnabled(false);
    mobileTextField_->setTextColor(Grey);
    // A bound reader's serial is locked, rejected or not: "解绑" frees it, and a serial typed in its
    // place would never be checked nor bound. Everything else stays editable.
    snNumberTextField_->setEnabled(serverCopy_.boundSerial.isEmpty());

    flagTextRow(nameRow_, nameTextField_, MerchantAuditKeyMerchantContact, u"姓名有误"_s);
    flagTextRow(idCardRow_, idCardTextField_, MerchantAuditKeyCardId, u"身份证号有误"_s);
    if (merchant) {
        flagTextRow(shopNameRow_, shopNameTextField_, MerchantAuditKeyMerchantName, u"商户名称有误"_s);
        flagTextRow(licenceRow_, licenceTextField_, MerchantAuditKeyBusinessLicenseNo, u"营业执照注册号有误"_s);
        flagTextRow(organizationCodeRow_, organizationCodeTextField_, MerchantAuditKeyOrganizationcode, u"组织机构代码号有误"_s);
        flagTextRow(taxRegistrationRow_, taxRegistrationTextField_, MerchantAuditKeyTaxRegistrationNo, u"税务登记号有误"_s);
    }
    flagTextRow(businessAddressRow(), businessAddressTextField(), MerchantAuditKeyBusinessAddress, u"经营详细地址有误"_s);
    flagTextRow(snNumberRow_, snNumberTextField_, MerchantAuditKeyTerminalNo, u"Lumio的SN号不合法"_s);

    // The city button turns red under the same rule as the text rows, except that an empty title
    // is not an exception.
    if (!r.auditStatusForKey(MerchantAuditKeyBusinessRegionCode) && !r.errorClickedForKey(MerchantAuditKeyBusinessRegionCode))
        businessCityButton()->setTitleColor(Red);

    // The settlement lines stay grey only when the rate key both passed and was acknowledged;
    // otherwise both turn red. The error mark is unhidden either way.
    const bool settlementPassed = r.auditStatusForKey(MerchantAuditKeyRateId) && r.errorClickedForKey(MerchantAuditKeyRateId);
    settlementCycleLabel_->setTextColor(settlementPassed ? Grey : Red);
    settlementRateLabel_->setTextColor(settlementPassed ? Grey : Red);
    selectedSettlementImage_->setHidden(false);

    // The scope mark ignores acknowledgements: any scope that did not pass shows red on both scope
    // labels and unhides both marks.
    const bool scopeRejected = !r.auditStatusForKey(MerchantAuditKeyServiceType);
    selectedServiceImage_->setHidden(!scopeRejected);
    personalselectedServiceImage_->setHidden(!scopeRejected);
    scopeLabel_->setTextColor(scopeRejected ? Red : Grey);
    personalScopeLabel_->setTextColor(scopeRejected ? Red : Grey);

    showBankFlags();
    // Photo completeness comes last; it unhides the photo row and colours its tip from the
    // record's photo marks.
    applyPhotoCompleteness();
}

// ---- editing in place ----

RegisterFormRow *AuditStatusModifyViewController::rowOfField(const kit::TextField *field) const
{
    // Walks up from the field's parent to the nearest RegisterFormRow. A null field, or one
    // outside any row, gives null.
    for (kit::View *v = field ? field->superview() : nullptr; v; v = v->superview())
        if (auto *row = qobject_cast<RegisterFormRow *>(v))
            return row;
    return nullptr;
}

// The red text clears at once. The strip is hidden only after EditDelay, and only if this field
// really holds focus by then, so a refused or diverted focus keeps it.
bool AuditStatusModifyViewController::textFieldShouldBeginEditing(kit::TextField *field)
{
    field->setTextColor(Grey);
    QPointer<RegisterFormRow> row = rowOfField(field);
    QPointer<kit::TextField> edited = field;
    kit::after(EditDelay, [this, row, edited] {
        if (edited && edited->isFirstResponder())
            hideRowError(row);
    }, this);
    return true;
}

// The scroll waits for the editing to have begun: the field that had the keys has ended its
// editing by then, and its strip, when its text failed, has pushed this row down already.
void AuditStatusModifyViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    // The target rectangle is the row's place in scroll-content coordinates: its section's y plus
    // the row's y, one row high.
    RegisterFormRow *row = rowOfField(field);
    if (row && row->superview() && wrapScrollView_)
        wrapScrollView_->scrollRectToVisible(QRectF(0, row->superview()->y() + row->y(), ScreenWidth, RowHeight), true);
}

// Empty text is not checked, and the account field belongs to the account entry. Only the name and
// the shop name reach the record here, and only for a real record; the rest wait for
// writeFormInto.
void AuditStatusModifyViewController::textFieldDidEndEditing(kit::TextField *field)
{
    const QString text = field->text();
    if (text.isEmpty() || field == accountNumberTextField_)
        return;
    QString message;
    if (field == nameTextField_) {
        if (!isValidPersonName(text)) {
            message = u"请输入有效的中文名"_s;
        } else if (hasRecord_) {
            record_->setApplierName(text);
            // For an individual (type 1) the contact name also serves as the shop name.
            if (record_->merchantType() == 1)
                record_->setMerchantShopName(text);
            refreshHolderAfterNameChange();
        }
    } else if (field == idCardTextField_) {
        // The ID is checked after normalisation, so blanks and the display grouping do not make a
        // valid number fail.
        if (!isValidIdCardNumber(normalizedIdCardNumber(text)))
            message = u"请输入真实有效的身份证号"_s;
    } else if (field == shopNameTextField_) {
        if (text.size() < 2) {
            message = u"商铺名称长度不能小于2"_s;
        } else if (hasRecord_) {
            record_->setMerchantShopName(text);
            refreshHolderAfterNameChange();
        }
    } else if (field == licenceTextField_) {
        if (!isValidBusinessLicenceNumber(text))
            message = u"请输入有效的营业执照注册号"_s;
    } else if (field == organizationCodeTextField_) {
        if (!isValidOrganizationCode(text))
            message = u"请输入有效的组织机构代码"_s;
    } else if (field == taxRegistrationTextField_) {
        if (!isValidTaxRegistrationNumber(text))
            message = u"请输入有效的税务登记码"_s;
    } else if (field == businessAddressTextField_ || field == personalAddressTextField_) {
        if (text.size() < 4)
            message = u"请输入完整的地址"_s;
    } else if (field == snNumberTextField_) {
        // Only the length is checked here; validity on the server is checked when the serial is
        // bound.
        if (text.size() != 12)
            message = u"请输入POS机的SN号：12位数字"_s;
    }
    if (message.isEmpty())
        return;
    field->setTextColor(Red);
    // The old strip is hidden first: showRowErrorView does nothing for a row already showing one,
    // so without this the new message would never appear.
    if (RegisterFormRow *row = rowOfField(field)) {
        if (row->showingErrorView())
            hideRowError(row);
        showRowErrorView(row, inputFormatErrorLabel(message));
    }
}

// A new name may change the account holder text and the names the picker offers, so both are
// redrawn.
void AuditStatusModifyViewController::refreshHolderAfterNameChange()
{
    setupBankAccountNameLabel();
    if (namePickerView_)
        namePickerView_->reloadAllComponents();
}

// Regroups the field's text after an edit, keeping the caret after the characters typed.
void AuditStatusModifyViewController::formatIdCardField(kit::TextField *field, kit::Range range, const QString &replacement)
{
    QString text = field->text();
    // The range is clamped to the text, so a stale or oversized range cannot run past it. A
    // location of 20 on a 9-character text becomes 9 with length 0, which appends the replacement.
    const int location = qBound(0, range.location, int(text.size()));
    text.replace(location, qBound(0, range.length, int(text.size()) - location), replacement);
    // Characters that are not blanks, up to the caret's place in the edited text.
    int kept = 0;
    // With "1234 5678", typing "9" at location 4 gives "12349 5678" and caretInEdited 5. Five
    // non-blank characters come before that point, so kept is 5.
    const int caretInEdited = location + int(replacement.size());
    for (int i = 0; i < caretInEdited && i < text.size(); ++i)
        if (!text.at(i).isSpace())
            ++kept;
    const QString grouped = formatIdCardNumberWithSpaces(text);
    field->setText(grouped);
    // The caret lands just after the kept-th non-blank character of the grouped text, skipping any
    // blanks the grouping added; kept 0 puts it at the start.
    int caret = 0;
    for (int seen = 0; caret < grouped.size() && seen < kept; ++caret)
        if (!grouped.at(caret).isSpace())
            ++seen;
    field->setCaretPosition(caret);
}

bool AuditStatusModifyViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range,
                                                                    const QString &replacement)
{
    // The account number's typing rules belong to the account entry entirely.
    if (field == accountNumberTextField_)
        return entry_.shouldChangeCharacters(field, range, replacement);
    QPointer<RegisterFormRow> row = rowOfField(field);
    QPointer<kit::TextField> edited = field;
    // The strip of an earlier check goes while the field is typed in; a check that ran when
    // editing ended in the meantime keeps its strip.
    auto hideStripWhileEditing = [this, row, edited] {
        if (edited && edited->isFirstResponder())
            hideRowError(row);
    };
    if (field == snNumberTextField_) {
        // The serial's button state is checked after the keystroke lands. Reaching 12 characters
        // enables bind and hides the keyboard; anything else disables it.
        kit::after(EditDelay, [this, hideStripWhileEditing] {
            updateNextStepButtonState();
            hideStripWhileEditing();
        }, this);
        return true;
    }
    kit::after(EditDelay, hideStripWhileEditing, this);
    // The ID field gets its text set directly, so returning false stops the same edit from being
    // applied a second time.
    if (field == idCardTextField_) {
        formatIdCardField(field, range, replacement);
        return false;
    }
    // A typed "—" is not inserted. A plain "-" is appended to the end of the text instead,
    // wherever the caret stood.
    if (field == organizationCodeTextField_ && replacement == u"—"_s) {
        field->setText(field->text() + u"-"_s);
        return false;
    }
    return true;
}

// Return ends editing, which runs the checks in textFieldDidEndEditing.
bool AuditStatusModifyViewController::textFieldShouldReturn(kit::TextField *field)
{
    field->resignFirstResponder();
    return true;
}

// Ending editing on the whole view runs each field's end-of-edit check before the pickers and the
// account entry close.
void AuditStatusModifyViewController::hideKeyboard()
{
    view()->endEditing(true);
    if (specialInstructionsTextView_)
        specialInstructionsTextView_->resignFirstResponder();
    hideNamePickerView();
    if (entry_.isShowing())
        accountNumberTextFieldDidCancelInput();
}

// ---- regions ----

void AuditStatusModifyViewController::selectBusinessCityButtonClicked()
{
    // The picker hands back a county; its code and full name go to businessCountySelected.
    SelectProvinceViewController::presentOver(this, [this](const County &county) {
        businessCountySelected(county.code(), SelectProvinceViewController::fullName(county));
    });
}

// Stores the code for the write-back and sets the title on the current type's button, grey so it
// no longer reads as rejected. It also repeats the serial-length check on the bind button.
void AuditStatusModifyViewController::businessCountySelected(const QString &countyCode, const QString &fullName)
{
    currentSelectCountyCode_ = countyCode;
    kit::Button *city = businessCityButton();
    city->setTitle(fullName);
    city->setTitleColor(Grey);
    updateNextStepButtonState();
}

// ---- scope, MCC, type, settlement ----

void AuditStatusModifyViewController::modifyServiceScopeAction()
{
    // MRV tokens pick from the service list and others from the MCC group list. The choice updates
    // both scope labels in grey and the kept id and name; the record changes only at the
    // write-back.
    auto *list = new CreateMerchantsBusinessScopeViewController;
    list->setLMURLString(ServerAddress::action(isMRV() ? u"mch_service_list"_s : u"merchant_mcc_group"_s));
    list->setIsMCCInfo(!isMRV());
    list->setIsModifyMerchants(true);
    QPointer<AuditStatusModifyViewController> self(this);
    list->setModifyBusinessScopeDidFinished([self](int scopeId, const QString &name) {
        if (!self)
            return;
        self->currentSelectBussinessScope_ = scopeId;
        self->currentSelectBussinessScopeName_ = name;
        for (kit::Label *label : {self->scopeLabel_.data(), self->personalScopeLabel_.data()}) {
            label->setText(name);
            label->setTextColor(Grey);
        }
    });
    navigationController()->pushViewController(list, true);
}

void AuditStatusModifyViewController::MCCOfBusinessButtonClicked()
{
    // The MCC list needs a merchant category code first. It returns nothing through a callback
    // here; viewWillAppear reads the MCC fields again when this form reappears.
    if (record_->codeid().isEmpty()) {
        kit::AlertView::show(QString(), u"请先选择商户类型"_s, u"确认"_s);
        return;
    }
    auto *list = new CreateMerchantsMCCInfoViewController;
    list->setIsBusinseeInfoPush(true);
    navigationController()->pushViewController(list, true);
}

void AuditStatusModifyViewController::modifyMerchantsTypeAction()
{
    auto *page = new MerchantsTypeModifyViewController;
    page->setIsModifyMerChants(true);
    // The new form loads the record again; what the server sent is known to this one only.
    page->setNextScreenFactory([numbers = serverCopy_] {
        auto *form = new AuditStatusModifyViewController;
        form->setServerNumbers(numbers);
        return form;
    });
    navigationController()->pushViewController(page, true);
}

void AuditStatusModifyViewController::modifySettlementAction()
{
    // The chosen ids and names replace the kept ones and the label texts, while the label colours
    // stay as they were.
    auto *page = new CreateMerchantsSettlementInfoViewController;
    page->setIsModifyMerchants(true);
    QPointer<AuditStatusModifyViewController> self(this);
    page->setModifySettlementDidFinished([self](const QString &cycleId, const QString &cycleName, const QString &rateId,
                                                const QString &rateName) {
        if (!self)
            return;
        self->currentSelectcycle_ = cycleId.toInt();
        self->currentSelectRate_ = rateId.toInt();
        self->currentSelectcycleName_ = cycleName;
        self->currentSelectRateName_ = rateName;
        self->settlementCycleLabel_->setText(SettlementCycleRate::cycleText(cycleName) + u',');
        self->settlementRateLabel_->setText(rateName);
    });
    navigationController()->pushViewController(page, true);
}

// ---- special instructions ----

void AuditStatusModifyViewController::specialInstructionsButtonAction()
{
    // The backdrop and panel are raised above every other subview, including the navigation bar.
    // With no notes saved, the text view keeps whatever it last held.
    specialInstructionsBackground_->setHidden(false);
    specialInstructionsPanel_->setHidden(false);
    view()->bringSubviewToFront(specialInstructionsBackground_);
    view()->bringSubviewToFront(specialInstructionsPanel_);
    if (!record_->notes().isEmpty())
        specialInstructionsTextView_->setText(record_->notes());
    specialInstructionsTextView_->becomeFirstResponder();
    // No on-screen keyboard covers the page here: the panel sits as over a keyboard of no height.
    keyboardShow(0);
}

// The panel's bottom sits keyboardHeight above the view's bottom, plus the 3-point overhang. In a
// view 568 high with a 200-high panel, a height of 0 gives y 371 and a height of 216 gives y 155.
void AuditStatusModifyViewController::keyboardShow(qreal keyboardHeight)
{
    const qreal height = view()->height();
    const QRectF frame = specialInstructionsPanel_->frame();
    specialInstructionsPanel_->setY(height - keyboardHeight - frame.height() + 3);
}

// Cancelling writes nothing; the icon follows the notes already in the record.
void AuditStatusModifyViewController::closeButtonAction()
{
    specialInstructionsTextView_->resignFirstResponder();
    view()->endEditing(true);
    specialInstructionsPanel_->setHidden(true);
    specialInstructionsBackground_->setHidden(true);
    specialInstructionsImage_->setImage(kit::Image::imageNamed(record_->notes().isEmpty() ? u"add"_s : u"edit"_s));
}

// Confirm stores the text, empty or not, and writes the record to the cache, but only for a real
// record. The icon then shows "add" again when the text was empty.
void AuditStatusModifyViewController::sureButtonAction()
{
    if (hasRecord_) {
        record_->setNotes(specialInstructionsTextView_->text());
        record_->saveToCache();
    }
    closeButtonAction();
}

// ---- photos ----

void AuditStatusModifyViewController::modifyPictureAction()
{
    // Editing ends first, so pending field checks run before the photo page covers the form.
    hideKeyboard();
    auto *overview = new CreateMerchantsUploadShopsPictureViewController;
    overview->setIsModifyMerChants(true);
    QPointer<AuditStatusModifyViewController> self(this);
    overview->setModifyPictureDidFinished([self](bool complete) {
        if (!self)
            return;
        // The photo page's verdict replaces the one applyPhotoCompleteness set at load; the
        // completion check at "完成" reads this flag.
        self->isModifyPictureSuccess_ = complete;
        self->setPhotoTipsComplete(complete);
    });
    navigationController()->pushViewController(overview, true);
}

void AuditStatusModifyViewController::setPhotoTipsComplete(bool complete)
{
    photoTipsLabel_->setTextColor(complete ? Grey : Red);
}

// ---- the write-back ----

void AuditStatusModifyViewController::writeFormInto(MerchantsInfo &target) const
{
    // A mobile the server gave in another form than eleven digits goes back as it came.
    const QString mobile = normalizedMobileNumber(mobileTextField_->text());
    // The result of normalizedMobileNumber is written only when it is not null.
    if (!mobile.isNull())
        target.setAccount(mobile);
    // Blanks from the grouping are dropped and '*' becomes 'X': "12 34*" is written as "1234X".
    QString id = idCardTextField_->text();
    id.remove(u' ');
    id.replace(u'*', u'X');
    target.setIdentifyID(id);
    target.setApplierName(nameTextField_->text());
    // The form does not change the limit; the label's "--" stands for none and is no limit.
    target.setPayDayLimited(payDayLimited_);
    // The kept ids go back as decimal text, so an id that failed to parse goes back as "0".
    target.setSettlementRate(QString::number(currentSelectRate_));
    target.setSettlementRateName(currentSelectRateName_);
    target.setSettlementCycle(QString::number(currentSelectcycle_));
    target.setSettlementCycleName(currentSelectcycleName_);
    target.setMerchantShopName(shopNameTextField_->text());
    // The registration numbers go as typed: a changed or rejected number that fails its check is
    // refused at "完成" rather than sent as nothing over the server's value, and one left as the
    // server sent it goes back as it came.
    target.setBusinessLicenceCodeNumber(licenceTextField_->text());
    target.setOrganizationCodeNumber(organizationCodeTextField_->text());
    target.setTaxRegistrationCertificateNumber(taxRegistrationTextField_->text());

    // The record's address object is changed through its pointer. The county name is looked up
    // from the kept code, and the detail comes from the current type's address field.
    const MerchantsAddress::Ptr address = target.merchantShopAddress();
    address->setCountyName(County::getCountyFullNameByCode(currentSelectCountyCode_));
    address->setCountyCode(currentSelectCountyCode_);
    address->setDetailAddress(businessAddressTextField()->text());

    target.setBusinessScope(currentSelectBussinessScope_);
    target.setBusinessScopeName(currentSelectBussinessScopeName_);
    target.setSnNumber(snNumberTextField_->text());

    // Bank city and account number are written only when they have a value, so a blank never
    // replaces what the record holds. Blanks are removed from the account number first.
    if (!bank_.regionCode.isEmpty())
        target.setAccountBankCityCode(bank_.regionCode);
    if (!bankCardCityName_.isEmpty())
        target.setAccountBankCityName(bankCardCityName_);
    QString number = accountNumberLabel_->text();
    number.remove(u' ');
    if (!number.isEmpty())
        target.setAccountNumber(number);
    // A bank the list does not know is kept while the account is untouched; once the staff member
    // changed the card, the bank or the branch, the section goes as it stands, emptied or not, so a
    // new card never leaves with the old bank and branch.
    if (accountEdited_ || !bank_.bankCode.isEmpty())
        target.setAccountBankCode(bank_.bankCode);
    if (accountEdited_ || !bankNameLabel_->text().isEmpty())
        target.setBankName(bankNameLabel_->text());
    // A branch the new region dropped does not stay in the record either.
    if (accountEdited_ || branchDropped_ || !bank_.branchCode.isEmpty())
        target.setAccountBranchBankID(bank_.branchCode);
    if (accountEdited_ || branchDropped_ || !bank_.branchName.isEmpty())
        target.setAccountBranchBankName(bank_.branchName);
}

void AuditStatusModifyViewController::savepageData()
{
    // Writes the form into the shared record; the completion check and the submission page both
    // read it from there.
    writeFormInto(*record_);
}

QVariantMap AuditStatusModifyViewController::formSnapshot() const
{
    // The form is written into a copy, so building a snapshot never changes the shared record. The
    // same writeFormInto keeps snapshots and the real write-back in step.
    const auto probe = std::static_pointer_cast<MerchantsInfo>(record_->copy());
    writeFormInto(*probe);
    QVariantMap values = probe->encode();
    // Acknowledged marks and upload states are bookkeeping, not corrections.
    values.remove(u"errorClickedDic"_s);
    values.remove(u"imageUploadStatus"_s);
    // The photo step, even left untouched, writes its per-slot list (in a correction a copy of the
    // photo sources) and turns a source the server left empty into "3": both mean "not taken
    // here", so only a source the step really changed counts.
    values.remove(u"isTakePictre"_s);
    for (int i = 0; i < MerchantsPhotoCount; ++i) {
        const QString key = QString::fromLatin1(MerchantsInfo::photo(i).sourceKey);
        if (values.value(key).toString().isEmpty())
            values.insert(key, u"3"_s);
    }
    // The address goes in as its own encoded map, so a changed county or detail counts as a
    // difference.
    values.insert(u"merchantShopAddress"_s, probe->merchantShopAddress()->encode());
    return values;
}

bool AuditStatusModifyViewController::hasUnsavedCorrections() const
{
    // Without a real record nothing counts as unsaved, so back leaves without asking.
    return hasRecord_ && formSnapshot() != loadedSnapshot_;
}

// ---- back ----

void AuditStatusModifyViewController::backButtonClicked()
{
    // Editing ends before the comparison, so text still being typed takes part in the unsaved
    // check.
    hideKeyboard();
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    auto pop = [nav = QPointer<kit::NavigationController>(nav), self = QPointer<AuditStatusModifyViewController>(this)] {
        if (!nav || !self)
            return;
        // Back to the screen that opened the first correction form (the rejected-application
        // page), closing a second form and the type screen above it at once.
        const QList<kit::ViewController *> stack = nav->viewControllers();
        // Searching starts at index 1 because the screen below a form is needed. With [list,
        // rejected page, form, type page, form], the first form is at 2 and the pop goes to the
        // rejected page at 1.
        for (qsizetype i = 1; i < stack.size(); ++i) {
            if (qobject_cast<AuditStatusModifyViewController *>(stack.at(i))) {
                self->leaveForm();
                nav->popToViewController(stack.at(i - 1), true);
                return;
            }
        }
        // When no correction form sits above the bottom of the stack, only this screen is popped.
        nav->popViewController(true);
    };
    // Leaving saves nothing, and the rejected page loads the server's copy again: typed
    // corrections would be lost without a word.
    if (!hasUnsavedCorrections()) {
        pop();
        return;
    }
    // "取消" (index 0) keeps the form open; "返回" (index 1) pops without saving. The tag is set only
    // when an alert came back.
    QPointer<kit::AlertView> alert = kit::AlertView::show(u"温馨提示"_s, LeaveAlertMessage, u"取消"_s, {u"返回"_s},
                                                          [pop](int index) {
                                                              if (index == 1)
                                                                  pop();
                                                          });
    if (alert)
        alert->setTag(LeaveAlertTag);
}

// Reached from handOver once the completion checks pass or the staff member accepts the warning
// about rejected photos.
void AuditStatusModifyViewController::openSubmissionPage()
{
    // The submission page in correction mode reads the shared record made ready above.
    navigationController()->pushViewController(new MerchantsSubmitInfoViewController(MerchantsSubmitInfoViewController::Correction), true);
}
