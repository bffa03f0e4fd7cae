/*
 * Runs the legal-person step of a merchant application: the name, identity number and reader
 * serial number fields, filled from and saved back to the shared MerchantsInfo record. loadView
 * lays out the rows and buttons. viewDidLoad then creates the text fields in updateUI and fills
 * them in setupUIByAuditStatus, which must come second because it uses those fields. Every
 * keystroke passes through shouldChangeCharactersInRange, which marks the field as edited and
 * schedules the row's error strip to close. Ending an edit checks the field and may reopen the
 * strip. Only fields whose edited flag is set are written back by savePageData, on either exit.
 */
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/reader/CreateMerchantsScanningSNViewController.h"
#include "onboarding/CreateMerchantsBusinessInfoViewController.h"
#include "onboarding/OnboardingRequests.h"
#include "onboarding/StepForm.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/Vendor.h"
#include "platform/ui/AlertView.h"
#include "ui/Alerts.h"
#include "ui/CommonUIButton.h"
#include "ui/InputFormatErrorLabel.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/ReplyRoad.h"
#include "ui/Shell.h"
#include "ui/TapScrollView.h"


namespace {

// Delay before hideStripSoon's closing runs. By then an end-of-editing check has already run, and
// the strip is only closed if the field is still being edited.
constexpr double kStripDelaySeconds = 0.1;
const QColor kBlack(Qt::black);

// The characters a name may not hold that a keyboard offers next to the middle dot of
// transcribed names ("阿依古丽·买买提"): typing one of them gives the middle dot instead.
bool isNameSeparator(const QString &typed)
{
    // The list is built once. contains compares the whole replacement, so a pasted run of several
    // characters never matches and goes in unchanged.
    static const QStringList separators{QStringLiteral(","), QStringLiteral("，"), QStringLiteral("."),
                                        QStringLiteral("。"), QStringLiteral("、"), QStringLiteral("•")};
    return separators.contains(typed);
}

// The field sits 18 points into the row's input view and is 44 high. Callers that need another
// keyboard type change it after this returns.
RegisterFormTextField *makeField(RegisterFormRow *row, qreal width, const QString &placeholder)
{
    auto *field = new RegisterFormTextField(QRectF(18, 1, width, 44), row->formInputView());
    field->setPlaceholder(placeholder);
    field->setFont(kit::systemFont(17));
    field->setBorderStyle(kit::TextBorderStyle::None);
    field->setKeyboardType(kit::KeyboardType::Default);
    return field;
}

} // namespace

CreateMerchantsJudicialInfoViewController::CreateMerchantsJudicialInfoViewController(QObject *parent)
    : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("CreateMerchantsJudicialInfoViewController"));
}

CreateMerchantsJudicialInfoViewController::~CreateMerchantsJudicialInfoViewController() = default;

void CreateMerchantsJudicialInfoViewController::loadView()
{
    const stepform::StepFrame frame = stepform::makeStepFrame(this);
    wrapContentView_ = frame.wrapContentView;
    kit::ScrollView *scroll = frame.contentWrapper;
    // The scroll range equals the wrap view's bounds, so the form scrolls only when an offset is
    // set explicitly, as textFieldDidBeginEditing and hideKeyboard do.
    scroll->setContentSize(wrapContentView_->bounds().size());
    contentWrapper_ = scroll;

    stepform::makeBlockTitle(QRectF(16, 12, 150, 20), scroll, QStringLiteral("法人信息"));
    checkIdentifyImageButton_ = stepform::makePhotoLinkButton(QRectF(170, 8, 136, 28), scroll, QStringLiteral("对照身份证照片"));
    checkIdentifyImageButton_->addTarget(this, &CreateMerchantsJudicialInfoViewController::checkIdentifyImageAction);

    merchantsNameRowView_ = stepform::makeFormRow(QRectF(0, 40, 320, 44), scroll);
    merchantsIdRowView_ = stepform::makeFormRow(QRectF(0, 84, 320, 44), scroll);

    // The serial block carries its own title, so its row sits 30 points down in a 74-high
    // container. The strip calls pass this container for the serial row.
    merchantsSNNumberView_ = new kit::View(QRectF(0, 138, 320, 74), scroll);
    stepform::makeBlockTitle(QRectF(16, 8, 288, 20), merchantsSNNumberView_, QStringLiteral("机具信息"));
    merchantsSNNumberRow_ = stepform::makeFormRow(QRectF(0, 30, 320, 44), merchantsSNNumberView_);

    // The serial block spans 138 to 212 (138 + 74), so the button at 232 leaves a 20-point gap
    // below it.
    nextStepBtn_ = new CommonUIButton(QRectF(20, 232, 280, 44), scroll, fromLayout);
    nextStepBtn_->awakeFromNib();
    nextStepBtn_->setTitle(QStringLiteral("下一步"));
    nextStepBtn_->addTarget(this, &CreateMerchantsJudicialInfoViewController::nextStepAction);

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), frame.root, fromLayout);
    navigationBarView_->awakeFromNib();
}

void CreateMerchantsJudicialInfoViewController::viewDidLoad()
{
    updateUI();
    setupUIByAuditStatus();
    // A tap anywhere ends editing and scrolls the form back to the top.
    view()->addTapGesture([this] { hideKeyboard(); });
}

void CreateMerchantsJudicialInfoViewController::viewWillAppear(bool)
{
    // The scan page writes the serial number into the record; pick it up on the way back.
    if (const auto record = MerchantsInfo::sharedMerchantsInfo(); record && SNNumberTextField_) {
        // This also runs on first appearance, right after setupUIByAuditStatus. Clearing
        // serialEdited_ means a save writes only serial text typed after this point, not the
        // record's own value.
        SNNumberTextField_->setText(record->snNumber());
        serialEdited_ = false;
    }
}

void CreateMerchantsJudicialInfoViewController::updateUI()
{
    ScreenNavigationBar look;
    look.title = QStringLiteral("基本信息2/4");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);

    merchantsNameRowView_->setIsFirstRow(true);
    // Name and identity rows form one group, styled as its first and last row; the serial row is a
    // group of its own.
    merchantsNameTextField_ = makeField(merchantsNameRowView_, 300, QStringLiteral("商户法人姓名"));
    merchantsNameTextField_->setReturnKeyType(kit::ReturnKeyType::Next);
    merchantsNameTextField_->setDelegate(this);

    merchantsIdRowView_->setIsLastRow(true);
    merchantsIdTextField_ = makeField(merchantsIdRowView_, 300, QStringLiteral("商户法人身份证号"));
    merchantsIdTextField_->setDelegate(this);

    merchantsNameRowView_->setUnderViews({merchantsIdRowView_, merchantsSNNumberView_, nextStepBtn_});
    merchantsIdRowView_->setUnderViews({merchantsSNNumberView_, nextStepBtn_});
    merchantsSNNumberRow_->setUnderViews({nextStepBtn_});

    merchantsSNNumberRow_->setIsFirstRow(true);
    merchantsSNNumberRow_->setIsLastRow(true);
    // Width 270 leaves the right edge of the row for the 44-wide scan button placed at x 270.
    SNNumberTextField_ = makeField(merchantsSNNumberRow_, 270, QStringLiteral("请输入包装盒上的SN号"));
    SNNumberTextField_->setKeyboardType(kit::KeyboardType::NumberPad);
    SNNumberTextField_->setDelegate(this);
    merchantsSNNumberButton_ = new kit::Button(QRectF(270, 0, 44, 44), merchantsSNNumberRow_->formInputView());
    merchantsSNNumberButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    merchantsSNNumberButton_->setImage(kit::Image::imageNamed(QStringLiteral("scan")));
    merchantsSNNumberButton_->setTitleColor(kBlack);
    merchantsSNNumberButton_->addTarget(this, &CreateMerchantsJudicialInfoViewController::merchantsSNNumberButtonClicked);
}

void CreateMerchantsJudicialInfoViewController::setupUIByAuditStatus()
{
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    merchantsNameTextField_->setText(record->applierName());
    // A stored number is shown whatever its length, so that what the record holds is what the
    // staff member sees (and what leaving the page keeps).
    merchantsIdTextField_->setText(formatIdCardNumberWithSpaces(record->identifyID()));
    SNNumberTextField_->setText(record->snNumber());
    // With all three flags cleared, leaving the page without typing saves the record's values
    // unchanged.
    nameEdited_ = identityEdited_ = serialEdited_ = false;

    // A false auditStatus means a rejected application is being corrected. For name and identity,
    // a passed item is disabled; a rejected one stays enabled and is flagged red, unless its mark
    // was already opened or the field is empty.
    if (!record->auditStatus()) {
        const struct {
            int key;
            RegisterFormTextField *field;
            RegisterFormRow *row;
            QString reason;
        } items[] = {
            {MerchantAuditKeyMerchantContact, merchantsNameTextField_, merchantsNameRowView_, QStringLiteral("姓名有误")},
            {MerchantAuditKeyCardId, merchantsIdTextField_, merchantsIdRowView_, QStringLiteral("身份证号有误")},
        };
        for (const auto &item : items) {
            if (record->auditStatusForKey(item.key)) {
                item.field->setEnabled(false);
                continue;
            }
            item.field->setEnabled(true);
            if (!record->errorClickedForKey(item.key) && !item.field->text().isEmpty())
                showFieldError(item.field, item.row, item.reason);
        }
        // The serial field is only enabled or disabled here; it never gets a rejection flag.
        SNNumberTextField_->setEnabled(!record->auditStatusForKey(MerchantAuditKeyTerminalNo));
    }

    // Focus goes to the first empty field of the two. When both hold text, no field takes focus.
    if (merchantsNameTextField_->text().isEmpty())
        merchantsNameTextField_->becomeFirstResponder();
    else if (merchantsIdTextField_->text().isEmpty())
        merchantsIdTextField_->becomeFirstResponder();
}

void CreateMerchantsJudicialInfoViewController::showFieldError(RegisterFormTextField *field, RegisterFormRow *row,
                                                               const QString &reason)
{
    field->setTextColor(Palette::errorRed());
    row->errorReasonLabel()->setText(reason);
    // Only the serial row needs its container passed, because that row sits inside its own titled
    // block.
    stepform::showRowStrip(row, row == merchantsSNNumberRow_ ? merchantsSNNumberView_.data() : nullptr);
}

void CreateMerchantsJudicialInfoViewController::showInputFormatError(RegisterFormTextField *field, RegisterFormRow *row,
                                                                     const QString &reason)
{
    // The label is rebuilt only when the reason changes, so repeated failures with the same reason
    // reuse it.
    auto *label = qobject_cast<kit::Label *>(row->errorView());
    if (!label || label->text() != reason)
        row->setErrorView(inputFormatErrorLabel(reason));
    field->setTextColor(Palette::errorRed());
    stepform::showRowStrip(row, nullptr);
}

void CreateMerchantsJudicialInfoViewController::hideStripSoon(kit::TextField *field, RegisterFormRow *row)
{
    // Guarded pointers let the delayed block see a field or row destroyed within the 0.1 s as
    // null.
    QPointer<kit::TextField> editing(field);
    QPointer<RegisterFormRow> target(row);
    kit::after(kStripDelaySeconds, [this, editing, target] {
        // Only while the field is still being edited: a check that ended its editing in the
        // meantime has just said what is wrong.
        if (editing && editing->isEditing())
            stepform::hideRowStrip(target, target == merchantsSNNumberRow_ ? merchantsSNNumberView_.data() : nullptr);
        // The 12-character check runs after every serial change, whether or not the strip closed.
        if (editing == SNNumberTextField_)
            updateNextButtonStatus();
    }, this);
}

// --- typing -------------------------------------------------------------------------------------

void CreateMerchantsJudicialInfoViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    // Starting an edit clears the red text left by a failed check.
    field->setTextColor(kBlack);
    // On short screens the form scrolls up 50 points so the serial field stays clear of the
    // keyboard.
    if (field == SNNumberTextField_ && !stepform::isTallScreen())
        contentWrapper_->setContentOffset(QPointF(0, 50), true);
}

bool CreateMerchantsJudicialInfoViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range,
                                                                             const QString &replacement)
{
    if (field == merchantsNameTextField_) {
        hideStripSoon(field, merchantsNameRowView_);
        // The flag is set on any attempted change, including a separator that is replaced.
        nameEdited_ = true;
        if (isNameSeparator(replacement)) {
            // The middle dot is appended to the end of the text, whatever the range, and the typed
            // character is dropped.
            field->setText(field->text() + QStringLiteral("·"));
            return false;
        }
        return true;
    }
    if (field == merchantsIdTextField_) {
        hideStripSoon(field, merchantsIdRowView_);
        return applyIdentityEdit(field, range, replacement);
    }
    if (field == SNNumberTextField_) {
        // Any keystroke counts as an edit, even one that leaves the text as it was.
        serialEdited_ = true;
        hideStripSoon(field, merchantsSNNumberRow_);
    }
    return true;
}

bool CreateMerchantsJudicialInfoViewController::applyIdentityEdit(kit::TextField *field, kit::Range range,
                                                                  const QString &replacement)
{
    // A bare blank or newline is refused; blanks in this field come only from the grouping.
    if (range.length == 0 && (replacement == QLatin1String(" ") || replacement == QLatin1String("\n")))
        return false;
    QString text = field->text();
    // The edit is applied to the grouped text as shown, and then the whole text is grouped again.
    text.replace(range.location, range.length, replacement);
    const QString grouped = formatIdCardNumberWithSpaces(text);
    int caret = range.location + int(replacement.size());
    const bool insertion = range.length == 0 && !replacement.isEmpty();
    const bool deletion = replacement.isEmpty();
    // Typing at position 6 puts the caret at 8 (6 + 2), past the new blank, instead of at 7.
    // Deleting the character at 7, right after a blank, puts it at 6, in front of that blank.
    if (insertion && (range.location == 6 || range.location == 11 || range.location == 16))
        caret = range.location + 2;   // past the blank that now stands there
    else if (deletion && (range.location == 7 || range.location == 12 || range.location == 17))
        caret = range.location - 1;   // before the blank the deleted character followed
    // The flag is set only when regrouping changes what is shown, so a refused or empty change
    // leaves it as it was.
    if (grouped != field->text())
        identityEdited_ = true;
    field->setText(grouped);
    // The caret is derived from the ungrouped edit, so it is clamped to the regrouped length. The
    // text can shrink, for example when a deletion also drops a blank.
    field->setCaretPosition(std::clamp(caret, 0, int(grouped.size())));
    // False because the field's text was already set directly above.
    return false;
}

void CreateMerchantsJudicialInfoViewController::updateNextButtonStatus()
{
    // Exactly 12 characters ends editing, which in turn runs textFieldDidEndEditing's check.
    if (SNNumberTextField_ && SNNumberTextField_->text().size() == 12)
        hideKeyboard();
}

void CreateMerchantsJudicialInfoViewController::textFieldDidEndEditing(kit::TextField *field)
{
    const QString text = field->text();
    // An empty field is never flagged when its editing ends.
    if (text.isEmpty())
        return;
    if (field == merchantsNameTextField_) {
        if (!isValidPersonName(text))
            showInputFormatError(merchantsNameTextField_, merchantsNameRowView_, QStringLiteral("请输入中文"));
    } else if (field == merchantsIdTextField_) {
        // Uppercasing and normalizing first keep a lowercase letter or the grouping blanks from
        // failing the check.
        if (!isValidIdCardNumber(normalizedIdCardNumber(text.toUpper())))
            showInputFormatError(merchantsIdTextField_, merchantsIdRowView_, QStringLiteral("请输入真实有效的身份证号"));
    } else if (field == SNNumberTextField_) {
        // Only the length is checked: any 12 characters pass, and any other length opens the
        // serial row's strip.
        if (text.size() != 12)
            showFieldError(SNNumberTextField_, merchantsSNNumberRow_, QStringLiteral("请输入POS机的SN号：12位数字"));
    }
}

bool CreateMerchantsJudicialInfoViewController::textFieldShouldReturn(kit::TextField *field)
{
    // Return moves from name to identity. On the identity field it only resigns, leaving the
    // scroll offset; anywhere else hideKeyboard also scrolls back.
    if (field == merchantsNameTextField_)
        merchantsIdTextField_->becomeFirstResponder();
    else if (field == merchantsIdTextField_)
        field->resignFirstResponder();
    else
        hideKeyboard();
    return true;
}

void CreateMerchantsJudicialInfoViewController::hideKeyboard()
{
    // Both guards let this run before the view exists without creating it; contentWrapper_ stays
    // null until loadView runs.
    if (contentWrapper_)
        contentWrapper_->setContentOffset(QPointF(0, 0), true);
    if (isViewLoaded())
        view()->endEditing(true);
}

// --- saving and leaving -------------------------------------------------------------------------

void CreateMerchantsJudicialInfoViewController::savePageData()
{
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    // Only what the staff member edited replaces the record's values.
    if (nameEdited_)
        record->setApplierName(merchantsNameTextField_->text());
    if (identityEdited_) {
        // The record gets the number without its grouping blanks, uppercased, with '*' turned into
        // 'X'.
        QString number = merchantsIdTextField_->text().toUpper();
        number.remove(QLatin1Char(' '));
        number.replace(QLatin1Char('*'), QLatin1Char('X'));
        record->setIdentifyID(number);
    }
    if (serialEdited_) {
        const QString serial = SNNumberTextField_->text();
        // A serial of any length other than 12 is saved as empty, which clears the record's
        // number.
        record->setSnNumber(serial.size() == 12 ? serial : QString());
    }
    // The cache is written even when no field was edited.
    record->saveToCache();
}

void CreateMerchantsJudicialInfoViewController::nextStepAction()
{
    hideKeyboard();
    // Saving must come before the push, because the business step reads the same record.
    savePageData();
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsBusinessInfoViewController, true);
}

void CreateMerchantsJudicialInfoViewController::backButtonClicked()
{
    hideKeyboard();
    savePageData();
    // Gone from the stack, the step hears no more of its check.
    if (stepform::popToDataEntryHub(this))
        runningRequest_.cancel();
}

void CreateMerchantsJudicialInfoViewController::merchantsSNNumberButtonClicked()
{
    // On short screens only the name and identity fields resign. The serial field and the scroll
    // offset are left as they are.
    if (stepform::isTallScreen()) {
        hideKeyboard();
    } else {
        merchantsNameTextField_->resignFirstResponder();
        merchantsIdTextField_->resignFirstResponder();
    }
    openScanStep();
}

void CreateMerchantsJudicialInfoViewController::openScanStep()
{
    // The scan page writes the number into the record; viewWillAppear shows it on return.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CreateMerchantsScanningSNViewController, true);
}

void CreateMerchantsJudicialInfoViewController::checkIdentifyImageAction()
{
    kit::Analytics::event(QStringLiteral("checkIdentifyImageAction"));
    const auto record = MerchantsInfo::sharedMerchantsInfo();
    // The comparison page needs the identity card's face photo in the record; without it only the
    // alert appears.
    if (record && record->photoPresent(MerchantsImageIdentifyFace)) {
        stepform::openComparisonPage(this, *record, MerchantsImageIdentifyFace);
        return;
    }
    kit::AlertView::show(QString(), QStringLiteral("请先在“照片资料”中上传身份证照片"), QStringLiteral("了解"));
}

// --- the serial-number check --------------------------------------------------------------------

void CreateMerchantsJudicialInfoViewController::validationSNNumberAvailable()
{
    hideKeyboard();
    // The keyboard is hidden first, even when a check is already running and the tap is then
    // ignored.
    if (runningRequest_.isRunning())
        return;
    // A reply arriving after the controller is gone finds self null and is dropped.
    QPointer<CreateMerchantsJudicialInfoViewController> self(this);
    runningRequest_.startWithReplyBlock(snStatusRequest(SNNumberTextField_->text()),
                                        [self](const QJsonObject &reply, const kit::Error &error) {
        if (!self)
            return;
        const ServerReply read = readServerReply(reply, error);
        // An answer from the server ends here: a refusal shows the server's text, and an
        // acceptance shows nothing. Without an answer, a lapsed session opens login and any other
        // error shows the network alert.
        if (read.answered()) {
            if (read.refused())
                showRefusalAlert(read);
            return;
        }
        if (isSessionExpired(error))
            Shell::current().presentLogin(self);
        else
            showAlert(QStringLiteral("验证SN号出错"), QStringLiteral("连接失败,请检查你的网络设置"));
    });
}
