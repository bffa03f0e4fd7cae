/*
 * Runs the hub screen of a merchant application. It lays out a fixed 320-wide page with a four-row
 * section table, an agreement checkbox, a preview button and a hidden special-instructions panel,
 * and reads every value from the shared MerchantsInfo record. Drawing each row reruns that
 * section's completeness test from DataEntrySections, caches the result in a flag and recolours
 * the preview button, so ticks stay current after each return from a section page. Preview first
 * names the earliest missing piece. When everything is ready, it asks the server about the serial
 * number and opens the confirmation page on success. A refusal clears the serial number and offers
 * to reopen the basic-information step.
 */
#include "onboarding/DataEntryViewController.h"
#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/CreateMerchantsBusinessInfoViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/FirstDraft.h"
#include "onboarding/MerchantsTypeModifyViewController.h"
#include "onboarding/OnboardingRequests.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "onboarding/submit/ContractViewController.h"
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/Alerts.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"


namespace {

const QString CellIdentifier = QStringLiteral("DataEntryCell");
constexpr qreal RowHeight = 44;
constexpr qreal PanelHeight = 200;

// At least n characters (a null text has none).
bool atLeast(const QString &text, int n) { return text.size() >= n; }

// Builds a left-aligned, 13-point link-style button as a child of parent, with a blue title that
// darkens while pressed.
kit::Button *linkButton(const QRectF &frame, kit::View *parent, const QString &title)
{
    auto *button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Palette::accentBlue());
    button->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    button->titleLabel()->setFont(kit::systemFont(13));
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    return button;
}

} // namespace

// --- completeness ---

namespace DataEntrySections {

// Type 1 needs only the four identity and bank-card photos. Any other type also needs the checkout
// counter, door header, overall view and product photos, plus either the business licence or the
// lease agreement, so a record with a lease but no licence still passes.
bool isPhotosComplete(const MerchantsInfo &record)
{
    const auto present = [&record](int index) { return record.photoPresent(index); };
    const bool identityAndCard = present(MerchantsImageIdentifyFace) && present(MerchantsImageIdentifyReverse)
        && present(MerchantsImageUserAndIdentify) && present(MerchantsImageBankCard);
    if (record.merchantType() == 1)
        return identityAndCard;
    return identityAndCard && present(MerchantsImageCheckoutCounter)
        && (present(MerchantsImageBusinessLicence) || present(MerchantsImageLeaseAgreement))
        && present(MerchantsImageShopsDoorHeader) && present(MerchantsImageShopsOverallView) && present(MerchantsImageProduct);
}

bool isBasicInfoComplete(const MerchantsInfo &record)
{
    // These are exact lengths, not digit checks: a 12-character serial and an 18-character
    // identity number pass whatever they contain, and an 11-character serial fails.
    return record.snNumber().size() == 12 && atLeast(record.applierName(), 2) && record.identifyID().size() == 18;
}

namespace {
// Every check starts true, so a certificate without a photo never blocks the section; only a
// present photo makes its number be validated.
struct CertificateChecks {
    bool licence = true, organizationCode = true, taxRegistration = true;
};

// Each certificate whose photo is present must carry a valid number.
CertificateChecks certificateChecks(const MerchantsInfo &record)
{
    CertificateChecks checks;
    if (record.photoPresent(MerchantsImageBusinessLicence))
        checks.licence = isValidBusinessLicenceNumber(record.businessLicenceCodeNumber());
    if (record.photoPresent(MerchantsImageOrganizationCode))
        checks.organizationCode = isValidOrganizationCode(record.organizationCodeNumber());
    if (record.photoPresent(MerchantsImageTaxRegistrationCertificate))
        checks.taxRegistration = isValidTaxRegistrationNumber(record.taxRegistrationCertificateNumber());
    return checks;
}
} // namespace

bool isBusinessInfoComplete(const MerchantsInfo &record)
{
    const MerchantsAddress::Ptr address = record.merchantShopAddress();
    // A null address fails the section; otherwise the detail address needs at least four
    // characters and the county name must not be empty.
    const bool located = address && atLeast(address->detailAddress(), 4) && !address->countyName().isEmpty();
    // Type 1 stops at the address. Other types also need a shop name and a business scope of at
    // least two characters each, and a valid number for every certificate that was photographed.
    if (record.merchantType() == 1)
        return located;
    const CertificateChecks checks = certificateChecks(record);
    return located && atLeast(record.merchantShopName(), 2) && atLeast(record.businessScopeName(), 2) && checks.licence
        && checks.organizationCode && checks.taxRegistration;
}

bool isSettlementInfoComplete(const MerchantsInfo &record)
{
    // A rate or cycle name that is empty text was chosen; a null one never was.
    return !record.accountBankCityName().isEmpty() && !record.bankName().isEmpty() && !record.accountNumber().isEmpty()
        && !record.accountBranchBankName().isEmpty() && !record.settlementRateName().isNull()
        && !record.settlementCycleName().isNull();
}

} // namespace DataEntrySections

// --- page ---

DataEntryViewController::DataEntryViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("DataEntryViewController"));
    // The list order must match the Row enum, because rows are both labelled from it and
    // dispatched by index; its size also sets the row count.
    dataEntryArray_ = {QStringLiteral("1.照片资料"), QStringLiteral("2.基本信息"), QStringLiteral("3.经营信息"),
                       QStringLiteral("4.结算信息")};
}

DataEntryViewController::~DataEntryViewController() = default;

LMRequest::Ptr DataEntryViewController::runningRequest() const
{
    // Null whenever no check is in flight, so callers can test for a pending serial-number check.
    return runningRequest_.isRunning() ? runningRequest_.request() : nullptr;
}

// Every control is placed at fixed points for a 320-point-wide screen; only the root, the content
// wrapper and the navigation bar take the screen's size. The navigation bar is added last, so it
// is drawn over the content.
void DataEntryViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    setView(root);

    wrapContentView_ = new kit::View(root->bounds(), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    titleLab_ = new kit::Label(QRectF(15, 54, 200, 30), wrapContentView_);
    titleLab_->setFont(kit::systemFont(15));
    titleLab_->setTextColor(Palette::secondaryText());

    changeMarchantsTypeBtn_ = new kit::Button(QRectF(215, 54, 90, 30), wrapContentView_);
    changeMarchantsTypeBtn_->setTitleColor(Palette::accentBlue());
    changeMarchantsTypeBtn_->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    changeMarchantsTypeBtn_->titleLabel()->setFont(kit::systemFont(14));
    changeMarchantsTypeBtn_->setBackgroundColor(Qt::white);
    changeMarchantsTypeBtn_->setCornerRadius(4);
    changeMarchantsTypeBtn_->setBorder(1, Palette::accentBlue());
    changeMarchantsTypeBtn_->addTarget(this, &DataEntryViewController::changeMarchantsTypeBtnAct);

    // Four rows of RowHeight make the table exactly 176 high, from 94 to 270, so scrolling is off
    // and the special-instructions row below can start at 285.
    dataEntryTabelView_ = new kit::TableView(QRectF(0, 94, 320, 4 * RowHeight), kit::TableViewStyle::Plain, wrapContentView_);
    dataEntryTabelView_->setScrollEnabled(false);

    specialInstructionsButton_ = new kit::Button(QRectF(0, 285, 320, RowHeight), wrapContentView_);
    specialInstructionsButton_->setBackgroundColor(Qt::white);
    specialInstructionsButton_->setTitle(QStringLiteral("特殊说明"));
    specialInstructionsButton_->setTitleColor(Qt::black);
    specialInstructionsButton_->titleLabel()->setFont(kit::systemFont(17));
    specialInstructionsButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    specialInstructionsButton_->setContentEdgeInsets({0, 16, 0, 0});
    specialInstructionsButton_->addTarget(this, &DataEntryViewController::specialInstructionsButtonAction);
    // Shows an add or an edit icon for the notes; exitStatusIamgeviewAction picks which.
    exitStatusImageView_ = new kit::ImageView(QRectF(285, 297, 20, 20), wrapContentView_);

    agreedBtn_ = new kit::Button(QRectF(12, 341, 30, 30), wrapContentView_);
    agreedBtn_->addTarget(this, &DataEntryViewController::agreedBtnAct);
    lumioAgreementBtn_ = linkButton(QRectF(44, 341, 260, 30), wrapContentView_, QStringLiteral("我已阅读并同意《Lumio服务协议》"));
    lumioAgreementBtn_->addTarget(this, &DataEntryViewController::lumioAgreementBtnAct);

    previewBtn_ = new CommonUIButton(QRectF(15, 390, 290, 44), wrapContentView_);
    previewBtn_->setTitle(QStringLiteral("预览"));
    previewBtn_->addTarget(this, &DataEntryViewController::previewBtnAct);

    // The special-instructions panel, over everything while it is open.
    specialInstructionsBackgroundView_ = new kit::View(root->bounds(), root);
    // A 40 % black layer over the whole root dims the page behind the open panel; both this layer
    // and the panel start hidden.
    specialInstructionsBackgroundView_->setBackgroundColor(Palette::rgb(0, 0, 0, 0.4));
    specialInstructionsBackgroundView_->setHidden(true);
    // The panel's bottom sits 3 points below the screen edge; for example, on a 568-high screen
    // its top is 568 − 200 + 3 = 371. keyboardShow moves it later.
    specialInstructionsView_ = new kit::View(QRectF(0, screen.height() - PanelHeight + 3, 320, PanelHeight), root);
    specialInstructionsView_->setBackgroundColor(Qt::white);
    specialInstructionsView_->setHidden(true);
    auto *panelTitle = new kit::Label(QRectF(10, 8, 300, 26), specialInstructionsView_);
    panelTitle->setText(QStringLiteral("特殊说明"));
    panelTitle->setFont(kit::boldSystemFont(16));
    panelTitle->setTextAlignment(kit::TextAlignment::Center);
    specialInstructionsTextView_ = new kit::TextView(QRectF(10, 40, 300, 108), specialInstructionsView_);
    specialInstructionsTextView_->setFont(kit::systemFont(15));
    specialInstructionsTextView_->setBorder(1, Palette::rgb(200, 199, 204));
    auto *closeButton = new CommonUIButton(QRectF(10, 154, 145, 38), specialInstructionsView_);
    // Style 5 is the same value updatepreviewBtnStatus uses for a preview that is not ready, and
    // style 1 the one it uses when ready.
    closeButton->setButtonColor(5);
    closeButton->setTitle(QStringLiteral("取消"));
    closeButton->addTarget(this, &DataEntryViewController::closeButtonAction);
    auto *sureButton = new CommonUIButton(QRectF(165, 154, 145, 38), specialInstructionsView_);
    sureButton->setButtonColor(1);
    sureButton->setTitle(QStringLiteral("确定"));
    sureButton->addTarget(this, &DataEntryViewController::sureButtonAction);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, screen.width(), 44), root);
}

void DataEntryViewController::viewDidLoad()
{
    // All configuration beyond layout happens in setUpUI, once per loaded view.
    setUpUI();
}

void DataEntryViewController::setUpUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("资料录入");
    look.leftAction = [this] { backButtonClicked(); };
    // The bar's back action runs backButtonClicked, so leaving through the bar also posts the
    // first-draft notification and closes the panel.
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    // The panel stays above the bar.
    view()->bringSubviewToFront(specialInstructionsBackgroundView_);
    view()->bringSubviewToFront(specialInstructionsView_);

    dataEntryTabelView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    dataEntryTabelView_->setRowHeight(RowHeight);
    dataEntryTabelView_->setDataSource(this);
    dataEntryTabelView_->setDelegate(this);

    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // With no shared record, the label shows its prefix followed by an empty number.
    titleLab_->setText(QStringLiteral("商户手机号：%1").arg(record ? formatMobileNumberWithSpaces(record->account()) : QString()));

    specialInstructionsView_->setCornerRadius(5);
    specialInstructionsTextView_->setCornerRadius(10);
    // Sets the add or edit icon from notes already in the record, for example when a draft is
    // reopened.
    exitStatusIamgeviewAction();

    // The agreement starts ticked on every load, so the preview waits only on the four sections
    // unless the user unticks it.
    agreed_ = true;
    agreedBtn_->setImage(kit::Image::imageNamed(QStringLiteral("checkBox_checked")));

    // Sessions whose access token starts with MRV get neither the special-instructions row nor its
    // icon.
    if (AccountInfo::sharedAccountInfo()->accessToken().startsWith(QLatin1String("MRV"))) {
        exitStatusImageView_->setHidden(true);
        specialInstructionsButton_->setHidden(true);
    }
}

void DataEntryViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Merchant type 2 shows one label; type 1, any other value or a missing record shows the
    // other.
    changeMarchantsTypeBtn_->setTitle(record && record->merchantType() == 2 ? QStringLiteral("商家收款")
                                                                            : QStringLiteral("个体经营"));
    // Reloading redraws every cell, and drawing reruns each completeness test, so edits made on a
    // section page appear as ticks on return.
    dataEntryTabelView_->reloadData();
}

void DataEntryViewController::push(kit::ViewController *screen)
{
    // Pushes the screen when the hub has a navigation controller and deletes it otherwise, so
    // callers must pass a fresh heap object and never touch it afterwards.
    if (!screen)
        return;
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

// --- table ---

int DataEntryViewController::numberOfRowsInSection(kit::TableView *, int)
{
    // Always four, the number of section titles.
    return int(dataEntryArray_.size());
}

// Each case stores its flag and returns it in one step, so a missing record clears that flag; a
// row outside 0–3 changes no flag and returns false.
bool DataEntryViewController::recomputeSection(int row)
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    switch (row) {
    case PhotosRow:
        return photosComplete_ = record && DataEntrySections::isPhotosComplete(*record);
    case BasicInfoRow:
        return basicComplete_ = record && DataEntrySections::isBasicInfoComplete(*record);
    case BusinessInfoRow:
        // An incomplete section keeps its typed street address: the staff member finishes the
        // rest without typing it again.
        return businessComplete_ = record && DataEntrySections::isBusinessInfoComplete(*record);
    case SettlementInfoRow:
        return settlementComplete_ = record && DataEntrySections::isSettlementInfoComplete(*record);
    default:
        return false;
    }
}

kit::TableViewCell *DataEntryViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // A fresh cell builds its tick and separator images once and names them, so a reused cell can
    // find them again among its direct children. The tick's tag is reset on every draw because
    // reuse may move a cell to another row.
    kit::TableViewCell *cell = table->dequeueReusableCell(CellIdentifier);
    kit::ImageView *tick = nullptr;
    kit::ImageView *line = nullptr;
    if (!cell) {
        cell = new kit::TableViewCell(kit::TableViewCellStyle::Default, CellIdentifier);
        cell->setAccessoryType(kit::TableViewCellAccessory::DisclosureIndicator);
        auto *selected = new kit::View(QRectF(0, 0, 320, RowHeight));
        selected->setBackgroundColor(Palette::rgb(30, 185, 243));
        cell->setSelectedBackgroundView(selected);
        cell->textLabel()->setFont(kit::systemFont(17));
        cell->textLabel()->setBackgroundColor(Qt::transparent);
        tick = new kit::ImageView(QRectF(270, 12, 20, 20), cell);
        tick->setObjectName(QStringLiteral("tick"));
        line = new kit::ImageView(QRectF(0, 43, 320, 1), cell);
        line->setObjectName(QStringLiteral("line"));
    } else {
        tick = cell->findChild<kit::ImageView *>(QStringLiteral("tick"), Qt::FindDirectChildrenOnly);
        line = cell->findChild<kit::ImageView *>(QStringLiteral("line"), Qt::FindDirectChildrenOnly);
    }
    const int row = path.row;
    tick->setTag(DataEntryTickTagBase + row);
    // Only the last row, index 3, gets the full-width bottom line; the other rows use the inset
    // line.
    line->setImage(kit::Image::imageNamed(row == dataEntryArray_.size() - 1 ? QStringLiteral("1pxLine_320Bottom")
                                                                           : QStringLiteral("1pxLine_304")));
    cell->textLabel()->setText(dataEntryArray_.value(row));
    // Computing the tick also refreshes the cached flag, which is why the preview colour is
    // updated after every cell. An incomplete section gets an empty image, which clears any tick
    // left over from reuse.
    tick->setImage(recomputeSection(row) ? kit::Image::imageNamed(QStringLiteral("whiteright")) : QImage());
    updatepreviewBtnStatus();
    return cell;
}

void DataEntryViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    // Deselecting first lets the blue highlight fade while the section page is pushed.
    table->deselectRowAtIndexPath(path, true);
    switch (path.row) {
    case PhotosRow: openPhotoOverview(); break;
    case BasicInfoRow: openJudicialInfoStep(); break;
    case BusinessInfoRow: openBusinessInfoStep(); break;
    case SettlementInfoRow: openBankStep(); break;
    default: break;
    }
}

void DataEntryViewController::updatepreviewBtnStatus()
{
    // This changes colour only: the button still responds when not ready, and previewBtnAct then
    // names what is missing.
    const bool ready = photosComplete_ && basicComplete_ && businessComplete_ && settlementComplete_ && agreed_;
    previewBtn_->setButtonColor(ready ? 1 : 5);
}

// --- preview and the serial number ---

void DataEntryViewController::previewBtnAct(kit::Button *)
{
    // Checks run in row order and the first failure wins; for example, complete photos with an
    // incomplete basic section show the basic-information message, whatever the later sections
    // hold.
    const QString gap = !photosComplete_       ? QStringLiteral("请先补全照片资料")
                        : !basicComplete_      ? QStringLiteral("请先补全基本信息")
                        : !businessComplete_   ? QStringLiteral("请先补全经营信息")
                        : !settlementComplete_ ? QStringLiteral("请先补全结算信息")
                        : !agreed_             ? QStringLiteral("请同意并勾选服务协议")
                                               : QString();
    if (!gap.isEmpty()) {
        kit::Toast::show(gap);
        return;
    }
    validationSNNumberAvailable();
}

void DataEntryViewController::validationSNNumberAvailable()
{
    // A second tap while a check is pending is ignored, so at most one request is sent and at most
    // one confirmation page opens.
    if (runningRequest_.isRunning())
        return;
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    // The reply may arrive after the page is gone; the guarded pointer turns the callback into a
    // no-op in that case.
    QPointer<DataEntryViewController> self(this);
    runningRequest_.startWithReplyBlock(snStatusRequest(record->snNumber()), [self](const QJsonObject &reply, const kit::Error &error) {
        if (!self)
            return;
        const ServerReply read = readServerReply(reply, error);
        // An answered reply either succeeds and opens confirmation, or is a refusal carrying
        // errorInfo and errorNo. An unanswered reply is either an expired session, which brings up
        // login, or a network failure.
        if (read.answered()) {
            if (read.succeeded())
                self->openConfirmationPage();
            else
                self->snNumberRefused(reply);
            return;
        }
        if (isSessionExpired(error))
            Shell::current().presentLogin(self);
        else
            showAlert(QStringLiteral("验证SN号出错"), QStringLiteral("连接失败,请检查你的网络设置"));
    });
}

void DataEntryViewController::snNumberRefused(const QJsonObject &reply)
{
    // The refusal is blamed on the basic section, which holds the serial number, so its flag, its
    // tick and the number itself are cleared. Until a new number is entered, the next table draw
    // also fails the 12-character test.
    basicComplete_ = false;
    updatepreviewBtnStatus();
    // The tick is found by the tag set in cellForRowAtIndexPath; if no such view is in the table,
    // the lookup yields null and nothing changes.
    if (auto *tick = qobject_cast<kit::ImageView *>(dataEntryTabelView_->viewWithTag(DataEntryTickTagBase + BasicInfoRow)))
        tick->setImage(QImage());
    if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo())
        record->setSnNumber(QStringLiteral(""));
    // Button index 0 is the cancel title and index 1 the modify title, which is the index
    // clickedButtonAtIndex checks.
    auto *alert = new kit::AlertView(stringValueForKey(reply, u"errorInfo"),
                                     QStringLiteral("错误编码：%1").arg(stringValueForKey(reply, u"errorNo")), this,
                                     QStringLiteral("取消"), {QStringLiteral("修改")});
    alert->setTag(DataEntrySnRefusedAlertTag);
    alert->show();
}

void DataEntryViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // The tag check keeps any other alert that names this page as its delegate from opening the
    // step.
    if (alertView->tag() == DataEntrySnRefusedAlertTag && buttonIndex == 1)
        openJudicialInfoStep();
}

// --- agreement, type, special instructions ---

void DataEntryViewController::agreedBtnAct(kit::Button *)
{
    // Flips the tick and repaints the preview colour at once, without waiting for a table reload.
    agreed_ = !agreed_;
    agreedBtn_->setImage(kit::Image::imageNamed(agreed_ ? QStringLiteral("checkBox_checked") : QStringLiteral("checkBox_normal")));
    updatepreviewBtnStatus();
}

void DataEntryViewController::lumioAgreementBtnAct(kit::Button *)
{
    openAgreementPage();
}

void DataEntryViewController::changeMarchantsTypeBtnAct(kit::Button *)
{
    push(new MerchantsTypeModifyViewController);
}

void DataEntryViewController::specialInstructionsButtonAction(kit::Button *)
{
    // Both layers are shown together here and hidden together by the sure and close actions.
    specialInstructionsBackgroundView_->setHidden(false);
    specialInstructionsView_->setHidden(false);
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // Empty notes leave the text view untouched, so text that was typed and then cancelled earlier
    // shows again.
    if (record && !record->notes().isEmpty())
        specialInstructionsTextView_->setText(record->notes());
    specialInstructionsTextView_->becomeFirstResponder();
    // No on-screen keyboard covers the page here: the panel sits as over a keyboard of no height.
    keyboardShow(0);
}

void DataEntryViewController::keyboardShow(qreal keyboardHeight)
{
    // Falls back to the screen height when there is no key window. With a height of 568 and no
    // keyboard, y = 568 − 0 − 200 + 3 = 371; a 216-high keyboard moves the panel up to 155.
    const kit::Window *window = kit::Window::keyWindow();
    const qreal windowHeight = window ? window->height() : kit::Window::screenBounds().height();
    const QRectF frame = specialInstructionsView_->frame();
    specialInstructionsView_->setFrame(QRectF(0, windowHeight - keyboardHeight - frame.height() + 3, frame.width(), frame.height()));
}

void DataEntryViewController::hideKeyboard()
{
    specialInstructionsTextView_->resignFirstResponder();
}

void DataEntryViewController::sureButtonAction(kit::Button *)
{
    hideKeyboard();
    specialInstructionsView_->setHidden(true);
    specialInstructionsBackgroundView_->setHidden(true);
    if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo()) {
        // Only confirming writes the typed text into the record and saves it to the cache; saving
        // an empty text clears the notes and turns the icon back to add.
        record->setNotes(specialInstructionsTextView_->text());
        record->saveToCache();
    }
    exitStatusIamgeviewAction();
}

void DataEntryViewController::closeButtonAction(kit::Button *)
{
    // Cancel hides the panel without touching the record, so the icon still reflects the saved
    // notes.
    hideKeyboard();
    specialInstructionsView_->setHidden(true);
    specialInstructionsBackgroundView_->setHidden(true);
    exitStatusIamgeviewAction();
}

void DataEntryViewController::exitStatusIamgeviewAction()
{
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // A missing record counts as having no notes.
    const bool written = record && !record->notes().isEmpty();
    exitStatusImageView_->setImage(kit::Image::imageNamed(written ? QStringLiteral("edit") : QStringLiteral("add")));
}

// --- back ---

void DataEntryViewController::backButtonClicked()
{
    // The notification goes out on every exit while the default stays true, and before the pop.
    if (kit::UserDefaults::standardUserDefaults().boolForKey(FirstDraftDefaultsKey))
        kit::NotificationCenter::defaultCenter().postNotificationName(FirstDraftNotification);
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
    // Runs after the pop, so the panel is hidden and the keyboard dismissed even when there is no
    // navigation controller.
    closeButtonAction();
}

// --- the other steps ---

void DataEntryViewController::openPhotoOverview()
{
    // Each tap builds a new screen; push deletes it when the hub is not inside a navigation
    // controller.
    push(new CreateMerchantsUploadShopsPictureViewController);
}

void DataEntryViewController::openJudicialInfoStep()
{
    push(new CreateMerchantsJudicialInfoViewController);
}

void DataEntryViewController::openBusinessInfoStep()
{
    push(new CreateMerchantsBusinessInfoViewController);
}

void DataEntryViewController::openBankStep()
{
    push(new CreateMerchantsBankInfoViewController);
}

void DataEntryViewController::openConfirmationPage()
{
    // Reached only from a successful serial-number reply.
    push(new MerchantsInfoConfirmViewController);
}

void DataEntryViewController::openAgreementPage()
{
    push(new ContractViewController);
}
