/*
 * Builds the rows shared by both prospect forms into the step frame's scroll view, wires their
 * text checks, and runs the pickers, the photo upload and the save. A keystroke restarts a 0.1 s
 * timer whose applyChange re-evaluates the bar button and hides the changed field's strip. End of
 * editing runs checkField, which may show a strip. fitContentToStrips then sets the content height
 * to the stored base plus 44 for each strip that is out. The scope picker, the region picker and
 * the photo upload fill businessScopeCodeStr_, regionText_ and callBackImagePath_, which
 * entryFromFields reads when a form builds its save for startSave.
 */
#include "portfolio/prospects/ProspectFormViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/PhotoUploadReply.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "core/refdata/Region.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/StepForm.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "portfolio/prospects/AddMerchantsBusinessScopeViewController.h"
#include "ui/Alerts.h"
#include "ui/InputFormatErrorLabel.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Height of every row, and also what each visible error strip adds to the content height in
// fitContentToStrips.
constexpr qreal kRowHeight = 44;
// Top of the first row: rows land at 15, 59, 103, 147, 191, 235 and 279, so buildLastRow receives
// y = 323.
constexpr qreal kFirstRowY = 15;
// Colour of a field's text after its check failed; textFieldDidBeginEditing turns it back to
// black.
const QColor ErrorTextColor(178, 56, 56);

// The row is always 320 wide and kRowHeight high at the given y; the caller advances y itself
// after each row.
RegisterFormLeftLabelRow *makeLeftLabelRow(kit::View *parent, qreal y, const QString &title, const QString &placeholder,
                                           kit::KeyboardType keyboard)
{
    auto *row = new RegisterFormLeftLabelRow(QRectF(0, y, 320, kRowHeight), parent);
    row->leftLabel()->setTextColor(Qt::black);
    row->leftLabel()->setBackgroundColor(Qt::transparent);
    row->leftLabel()->setTextAlignment(kit::TextAlignment::Left);
    row->leftLabel()->setText(title);
    row->textField()->setPlaceholder(placeholder);
    row->textField()->setKeyboardType(keyboard);
    return row;
}

} // namespace

// The label is parented to inputView; loadView ignores the returned pointer for titles.
kit::Label *prospectRowTitle(kit::View *inputView, const QString &text)
{
    auto *label = new kit::Label(QRectF(18, 0, 100, 44), inputView);
    label->setText(text);
    label->setFont(kit::systemFont(17));
    label->setTextColor(Qt::black);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(kit::TextAlignment::Left);
    return label;
}

// Returned so loadView can keep the photo and scope tips and later replace their text (upload
// success, picked scope name).
kit::Label *prospectRowTip(kit::View *inputView, const QString &text)
{
    auto *label = new kit::Label(QRectF(110, 0, 170, 44), inputView);
    label->setText(text);
    label->setFont(kit::systemFont(17));
    label->setTextColor(Palette::secondaryText());
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(kit::TextAlignment::Left);
    return label;
}

ProspectFormViewController::ProspectFormViewController(QObject *parent) : kit::ViewController(parent) {}

ProspectFormViewController::~ProspectFormViewController() = default;

// Null until loadView has built the row, and null again once the row is destroyed, since the row
// is held by a QPointer.
kit::TextField *ProspectFormViewController::merchantsNameTextField() const
{
    return merchantsNameRow_ ? merchantsNameRow_->textField() : nullptr;
}

kit::TextField *ProspectFormViewController::merchantsMobileTextField() const
{
    return merchantsMobileRow_ ? merchantsMobileRow_->textField() : nullptr;
}

kit::TextField *ProspectFormViewController::merchantsShopNameTextField() const
{
    return merchantsShopNameRow_ ? merchantsShopNameRow_->textField() : nullptr;
}

// --- page ---

void ProspectFormViewController::loadView()
{
    // The frame supplies the root view, the content wrapper and the scroll view; the imitation bar
    // sits on the root, 44 high at the top.
    const stepform::StepFrame frame = stepform::makeStepFrame(this);
    wrapContentView_ = frame.wrapContentView;
    wrapContentScrollView_ = frame.contentWrapper;
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), frame.root);

    // Every row is a child of the scroll view, so they all scroll together and the subclass's last
    // row joins them.
    kit::View *scroll = wrapContentScrollView_;
    qreal y = kFirstRowY;
    merchantsNameRow_ = makeLeftLabelRow(scroll, y, QStringLiteral("姓       名:"), QStringLiteral("商户姓名，必填"),
                                         kit::KeyboardType::Default);
    // Only the name row is flagged as the first row of the group.
    merchantsNameRow_->setIsFirstRow(true);
    y += kRowHeight;
    // The number pad only limits the keys; the 3-4-4 grouping is applied in
    // shouldChangeCharactersInRange.
    merchantsMobileRow_ = makeLeftLabelRow(scroll, y, QStringLiteral("联系电话:"), QStringLiteral("商户电话，必填"),
                                           kit::KeyboardType::NumberPad);
    y += kRowHeight;
    merchantsShopNameRow_ = makeLeftLabelRow(scroll, y, QStringLiteral("店铺名称:"), QStringLiteral("请输入店铺名称"),
                                             kit::KeyboardType::Default);
    y += kRowHeight;

    // Photo row: title, the tip that later reports the upload, and the camera button at x 275 that
    // starts takePictureAction.
    merchantsPictureRow_ = stepform::makeFormRow(QRectF(0, y, 320, kRowHeight), scroll);
    prospectRowTitle(merchantsPictureRow_->formInputView(), QStringLiteral("店铺照片:"));
    pictureTipLabel_ = prospectRowTip(merchantsPictureRow_->formInputView(), QStringLiteral("帮助您更快的找到商户"));
    takePictureButton_ = new kit::Button(QRectF(275, 0, 50, 44), merchantsPictureRow_->formInputView());
    takePictureButton_->setImage(kit::Image::imageNamed(QStringLiteral("camera")));
    takePictureButton_->addTarget(this, [this] { takePictureAction(); });
    y += kRowHeight;

    merchantsBusinessScopeRow_ = stepform::makeFormRow(QRectF(0, y, 320, kRowHeight), scroll);
    prospectRowTitle(merchantsBusinessScopeRow_->formInputView(), QStringLiteral("经营范围:"));
    businessTipLabel_ = prospectRowTip(merchantsBusinessScopeRow_->formInputView(), QStringLiteral("选择经营范围"));
    auto *arrow = new kit::ImageView(QRectF(304, 15, 7, 13), merchantsBusinessScopeRow_->formInputView());
    arrow->setImage(kit::Image::imageNamed(QStringLiteral("cell_arr")));
    // This button spans the whole 320 x 44 row and is added after the title, tip and arrow, so a
    // tap anywhere in the row opens the scope picker.
    businessScopeButton_ = new kit::Button(QRectF(0, 0, 320, 44), merchantsBusinessScopeRow_->formInputView());
    businessScopeButton_->addTarget(this, [this] { selectedBusinessScopeAction(); });
    y += kRowHeight;

    merchantsCitySelectedRow_ = stepform::makeFormRow(QRectF(0, y, 320, kRowHeight), scroll);
    prospectRowTitle(merchantsCitySelectedRow_->formInputView(), QStringLiteral("经营地区:"));
    // The placeholder is grey in both the normal and the disabled state; showRegion turns both
    // black once a region is picked.
    selectMerchantShopCityButton_ = new kit::Button(QRectF(110, 0, 200, 44), merchantsCitySelectedRow_->formInputView());
    selectMerchantShopCityButton_->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    selectMerchantShopCityButton_->setTitle(QStringLiteral("选择省市区"));
    selectMerchantShopCityButton_->setTitleColor(Palette::secondaryText());
    selectMerchantShopCityButton_->setTitleColor(Palette::secondaryText(), kit::ControlState::Disabled);
    selectMerchantShopCityButton_->titleLabel()->setFont(kit::systemFont(17));
    selectMerchantShopCityButton_->addTarget(this, [this] { selectBusinessCityButtonClicked(); });
    y += kRowHeight;

    merchantsCityAddressRow_ = stepform::makeFormRow(QRectF(0, y, 320, kRowHeight), scroll);
    prospectRowTitle(merchantsCityAddressRow_->formInputView(), QStringLiteral("具体地址:"));
    // The street address is a bare field inside the city-address row, not a left-label row;
    // rowOfField maps it to that row.
    merchantsShopAddressTextField_ = new RegisterFormTextField(QRectF(110, 0, 200, 44), merchantsCityAddressRow_->formInputView());
    merchantsShopAddressTextField_->setPlaceholder(QStringLiteral("详细地址"));
    merchantsShopAddressTextField_->setFont(kit::systemFont(17));
    merchantsShopAddressTextField_->setBorderStyle(kit::TextBorderStyle::None);
    merchantsShopAddressTextField_->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    merchantsShopAddressTextField_->setKeyboardType(kit::KeyboardType::Default);
    // The address check shows this row's own strip without building a new label (makeStrip false),
    // so this is the reason text it carries.
    merchantsCityAddressRow_->errorReasonLabel()->setText(QStringLiteral("请输入完整的地址"));
    y += kRowHeight;

    // Here y is 323 (15 + 7 × 44), the top of the form's own last row.
    buildLastRow(y);
}

// Relies on loadView having built every row and field, since they are dereferenced without checks.
void ProspectFormViewController::viewDidLoad()
{
    ScreenNavigationBar look;
    look.title = screenTitle();
    look.leftAction = [this] { backButtonClicked(); };
    look.rightTitle = rightButtonTitle();
    look.rightAction = [this] { rightButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);

    // One picker is made here and reused for every photo, switching only its source type.
    imagePickerController_ = new kit::ImagePickerController(this);
    imagePickerController_->setDelegate(this);

    // Routes the four fields' edits, focus changes and return key to this controller's
    // TextFieldDelegate methods.
    for (kit::TextField *field : {merchantsNameTextField(), merchantsMobileTextField(), merchantsShopNameTextField(),
                                  static_cast<kit::TextField *>(merchantsShopAddressTextField_.data())})
        field->setDelegate(this);

    // The rows below each row move with its error strip.
    const QList<QObject *> below = viewsBelowLastRow();
    // Rows in top-to-bottom order, so rows.mid(n) is everything under row n. For example, the
    // mobile row moves the shop name row through the address row plus the views below. The
    // picture, scope and city rows get no under-views here.
    QList<QObject *> rows{merchantsNameRow_.data(), merchantsMobileRow_.data(), merchantsShopNameRow_.data(),
                          merchantsPictureRow_.data(), merchantsBusinessScopeRow_.data(),
                          merchantsCitySelectedRow_.data(), merchantsCityAddressRow_.data()};
    merchantsNameRow_->setUnderViews(rows.mid(1) + below);
    merchantsMobileRow_->setUnderViews(rows.mid(2) + below);
    merchantsShopNameRow_->setUnderViews(rows.mid(3) + below);
    merchantsCityAddressRow_->setUnderViews(below);

    // A tap outside any control ends editing (a tap on the resting form reaches the root too).
    view()->addTapGesture([this] { hideKeyboard(); });
}

// Does nothing outside a navigation controller. It is also how startSave leaves the form after a
// successful save.
void ProspectFormViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

// The bar button is updated before editing ends. Ending editing fires textFieldDidEndEditing and
// its check, then the form scrolls back to the top.
void ProspectFormViewController::hideKeyboard()
{
    updateNextButtonStatus();
    view()->endEditing(true);
    wrapContentScrollView_->setContentOffset(QPointF(0, 0), true);
}

// --- fields ---

QString ProspectFormViewController::validMobile() const
{
    // Returns a null QString, not merely an empty one, on failure; checkField tests isNull, and
    // entryFromFields then sends no phone.
    const QString mobile = normalizedMobileNumber(merchantsMobileTextField()->text());
    return isMobileNumber(mobile) ? mobile : QString();
}

// The four text fields of the shared rows; a form may extend this list with its own fields.
QList<kit::TextField *> ProspectFormViewController::checkedFields() const
{
    return {merchantsNameTextField(), merchantsMobileTextField(), merchantsShopNameTextField(),
            merchantsShopAddressTextField_.data()};
}

// Null for any field not listed, which makes checkField, applyChange and fitContentToStrips skip
// it.
RegisterFormRow *ProspectFormViewController::rowOfField(kit::TextField *field) const
{
    if (field == merchantsNameTextField())
        return merchantsNameRow_;
    if (field == merchantsMobileTextField())
        return merchantsMobileRow_;
    if (field == merchantsShopNameTextField())
        return merchantsShopNameRow_;
    if (field == merchantsShopAddressTextField_)
        return merchantsCityAddressRow_;
    return nullptr;
}

// Only the street address scrolls the form: to 120 on a tall screen and 220 otherwise.
std::optional<QPointF> ProspectFormViewController::scrollOffsetForField(kit::TextField *field) const
{
    if (field == merchantsShopAddressTextField_)
        return QPointF(0, stepform::isTallScreen() ? 120 : 220);
    return std::nullopt;
}

// Return moves name → mobile → shop name; every other field gets null, so its return key closes
// the keyboard.
kit::TextField *ProspectFormViewController::nextFieldAfter(kit::TextField *field) const
{
    if (field == merchantsNameTextField())
        return merchantsMobileTextField();
    if (field == merchantsMobileTextField())
        return merchantsShopNameTextField();
    return nullptr;
}

// A debounce: each keystroke cancels the pending timer and remembers only the latest field, so
// only the last change within 0.1 s is applied.
void ProspectFormViewController::scheduleAfterChange(kit::TextField *field)
{
    kit::cancelAfter(changeTimer_);
    changedField_ = field;
    changeTimer_ = kit::after(0.1, [this] { applyChange(); }, this);
}

// Cancels the timer again because textFieldDidEndEditing may call this directly while it is still
// pending.
void ProspectFormViewController::applyChange()
{
    kit::cancelAfter(changeTimer_);
    updateNextButtonStatus();
    // Only a checked field with a row hides its strip; the content height is refitted inside the
    // hide's completion.
    if (changedField_ && checkedFields().contains(changedField_.data()))
        if (RegisterFormRow *row = rowOfField(changedField_))
            row->hideErrorViewWithBlock([this] { fitContentToStrips(); });
    changedField_.clear();
}

void ProspectFormViewController::setFormContentHeight(qreal height)
{
    // Stored as the base height; for example, a base of 500 with two strips out gives a content
    // height of 588.
    formContentHeight_ = height;
    fitContentToStrips();
}

void ProspectFormViewController::fitContentToStrips()
{
    // Counts only the rows of checked fields whose strip is currently showing.
    qreal strips = 0;
    for (kit::TextField *field : checkedFields())
        if (RegisterFormRow *row = rowOfField(field); row && row->showingErrorView())
            strips += kRowHeight;
    wrapContentScrollView_->setContentSize(QSizeF(320, formContentHeight_ + strips));
}

// Every field schedules the delayed update. The mobile field applies the edit itself, regroups the
// digits, places the caret, and returns false so the field does not apply the replacement a second
// time.
bool ProspectFormViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement)
{
    scheduleAfterChange(field);
    if (field != merchantsMobileTextField())
        return true;

    QString text = field->text();
    text.replace(range.location, range.length, replacement);
    field->setText(formatMobileNumberWithSpaces(text));
    int caret = range.location + int(replacement.size());
    // With blanks after the 3rd and 7th digits, typing "1" at location 3 of "138" gives "138 1";
    // the default caret of 4 would sit before the new digit, so it moves to 5.
    if (!replacement.isEmpty() && (range.location == 3 || range.location == 8))
        caret = range.location + 2;   // typed just before a blank: past it
    else if (replacement.isEmpty() && (range.location == 4 || range.location == 9))
        caret = range.location - 1;   // deleted just after a blank: before it
    // Grouping can change the text's length, so the caret is clamped to the new text.
    field->setCaretPosition(qBound(0, caret, int(field->text().size())));
    return false;
}

// Clears the error colour left by showFieldError before the form's scroll rule and hook run.
void ProspectFormViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    field->setTextColor(Qt::black);
    if (const std::optional<QPointF> offset = scrollOffsetForField(field))
        wrapContentScrollView_->setContentOffset(*offset, true);
    fieldDidBeginEditing(field);
}

void ProspectFormViewController::textFieldDidEndEditing(kit::TextField *field)
{
    // A change's pending update runs first: its strip hiding must not undo this check.
    if (changeTimer_ && changeTimer_->isActive())
        applyChange();
    // Only checked fields get the end-of-editing check.
    if (checkedFields().contains(field))
        checkField(field);
}

// Always returns true; only the focus move or the resign differs.
bool ProspectFormViewController::textFieldShouldReturn(kit::TextField *field)
{
    if (kit::TextField *next = nextFieldAfter(field))
        next->becomeFirstResponder();
    else
        field->resignFirstResponder();
    return true;
}

// makeStrip true installs a new strip with the reason; false reuses the row's existing strip. In
// both cases the content is refitted once the strip is shown.
void ProspectFormViewController::showFieldError(RegisterFormRow *row, kit::TextField *field, const QString &reason, bool makeStrip)
{
    if (makeStrip)
        row->setErrorView(inputFormatErrorLabel(reason));
    row->showErrorViewWithBlock([this] { fitContentToStrips(); });
    field->setTextColor(ErrorTextColor);
}

void ProspectFormViewController::checkField(kit::TextField *field)
{
    const QString text = field->text();
    // Empty text is never flagged here, so a required field left blank gets no strip.
    if (text.isEmpty())
        return;
    RegisterFormRow *row = rowOfField(field);
    if (!row)
        return;
    if (field == merchantsNameTextField()) {
        if (!isValidPersonName(text))
            showFieldError(row, field, QStringLiteral("请输入中文"), true);
    } else if (field == merchantsMobileTextField()) {
        const QString mobile = validMobile();
        // A valid number is rewritten in its grouped form, so a number pasted or typed without
        // blanks ends up grouped.
        if (!mobile.isNull())
            field->setText(formatMobileNumberWithSpaces(mobile));
        else
            showFieldError(row, field, QStringLiteral("手机号格式不正确"), true);
    } else if (field == merchantsShopNameTextField()) {
        // Shop names need at least 2 characters and street addresses at least 4.
        if (text.size() < 2)
            showFieldError(row, field, QStringLiteral("请输入完整的店铺名称"), true);
    } else if (field == merchantsShopAddressTextField_) {
        if (text.size() < 4)
            showFieldError(row, field, QString(), false);
    } else if (text.size() < 2) {
        // A form's own field (the remark): its row's preset strip.
        showFieldError(row, field, QString(), false);
    }
}

// --- values ---

LatentMerchantRequests::Entry ProspectFormViewController::entryFromFields() const
{
    LatentMerchantRequests::Entry entry;
    entry.mchName = merchantsNameTextField()->text();
    entry.phone = validMobile();
    entry.shopName = merchantsShopNameTextField()->text();
    // The text "(null)" stored as a scope code is sent as no service type.
    entry.serviceType = businessScopeCodeStr_ == "(null)"_L1 ? QString() : businessScopeCodeStr_;
    // The address joins the region's full name with the street text.
    entry.merchantAddr = LatentMerchantAddress::compose(regionText_, merchantsShopAddressTextField_->text());
    entry.shopPIC = callBackImagePath_;
    return entry;
}

// An empty text restores the placeholder. With picked false the colours are left unchanged, so a
// loaded region keeps the current colour.
void ProspectFormViewController::showRegion(const QString &text, bool picked)
{
    regionText_ = text;
    selectMerchantShopCityButton_->setTitle(text.isEmpty() ? QStringLiteral("选择省市区") : text);
    if (picked) {
        selectMerchantShopCityButton_->setTitleColor(Qt::black);
        selectMerchantShopCityButton_->setTitleColor(Qt::black, kit::ControlState::Disabled);
    }
}

void ProspectFormViewController::showScope(const QString &name, bool picked)
{
    // Like showRegion, an empty name restores the placeholder tip.
    businessTipLabel_->setText(name.isEmpty() ? QStringLiteral("选择经营范围") : name);
    if (picked)
        businessTipLabel_->setTextColor(Qt::black);
}

void ProspectFormViewController::startSave(LMRequest::Ptr request)
{
    // A null request is ignored without showing the busy tip.
    if (!request)
        return;
    Tips::showTipWithImage(QImage(), QStringLiteral("正在上传资料"), TipIntervalUntilHidden);
    runningRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        // The busy tip is hidden first on every outcome; an unanswered reply shows the network
        // tip, and a refusal shows its alert.
        Tips::hideShowingTip();
        const ServerReply read = readServerReply(reply, error);
        if (!read.answered()) {
            Tips::showNetworkErrorTip();
            return;
        }
        if (read.refused()) {
            showRefusalAlert(read);
            return;
        }
        backButtonClicked();
    });
}

// --- pickers ---

void ProspectFormViewController::selectedBusinessScopeAction()
{
    hideKeyboard();
    // The keyboard is closed and the fields checked even when the form keeps its pickers disabled.
    if (!pickersEnabled())
        return;
    pickerWillOpen();
    auto *picker = new AddMerchantsBusinessScopeViewController;
    picker->setBusinessScopeStr(businessScopeCodeStr_);
    picker->setBussinessScopeName(currentSelectBussinessScopeName_);
    // Guards the callback against the form having been destroyed while the picker was open; the
    // scope id is stored as decimal text.
    QPointer<ProspectFormViewController> self(this);
    picker->setAddMerchantsBusinessScopeDidFinished([self](int scopeId, const QString &name) {
        if (!self)
            return;
        self->businessScopeCodeStr_ = QString::number(scopeId);
        self->currentSelectBussinessScopeName_ = name;
        self->showScope(name, true);
    });
    // Without a navigation controller nothing would own the picker, so it is deleted.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(picker, true);
    else
        delete picker;
}

void ProspectFormViewController::selectBusinessCityButtonClicked()
{
    hideKeyboard();
    if (!pickersEnabled())
        return;
    pickerWillOpen();
    SelectProvinceViewController::presentOver(this, [this](const County &county) {
        currentSelectCountyCode_ = county.code();
        // Falls back to the county's own name when no full name is found for its code; the code
        // itself is kept in currentSelectCountyCode_.
        QString full = County::getCountyFullNameByCode(county.code());
        if (full.isEmpty())
            full = county.name();
        showRegion(full, true);
    });
}

// --- shop photo ---

void ProspectFormViewController::takePictureAction()
{
    hideKeyboard();
    if (!mayTakePicture())
        return;
    // The camera button is offered only when a camera is available; the album is always offered.
    const bool camera = kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera);
    QStringList buttons;
    if (camera)
        buttons << QStringLiteral("拍照");
    buttons << QStringLiteral("相册");
    auto *sheet = new kit::ActionSheet(camera ? QStringLiteral("选取照片来源") : QStringLiteral("选择照片来源"), this,
                                       QStringLiteral("取消"), QString(), buttons);
    sheet->showInView(view());
}

void ProspectFormViewController::clickedButtonAtIndex(kit::ActionSheet *sheet, int buttonIndex)
{
    if (!sheet || buttonIndex == sheet->cancelButtonIndex() || buttonIndex < 0)
        return;
    // The source is chosen by title because button indexes shift when the camera button is absent.
    const bool camera = sheet->buttonTitleAtIndex(buttonIndex) == QStringLiteral("拍照");
    imagePickerController_->setSourceType(camera ? kit::ImagePickerController::SourceType::Camera
                                                 : kit::ImagePickerController::SourceType::PhotoLibrary);
    presentViewController(imagePickerController_, true);
}

void ProspectFormViewController::imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController *picker,
                                                                                    const QVariantMap &info)
{
    // The subclass hook runs before the picture is written, and the picker is dismissed even when
    // no image came back.
    pictureWasPicked();
    const QImage picked = info.value(kit::ImagePickerControllerOriginalImage).value<QImage>();
    if (!picked.isNull())
        storeAndUploadPicture(Units::rotateAndCompressImage(picked, QSizeF(640, 640)));
    if (picker)
        picker->dismissViewController(true);
}

void ProspectFormViewController::imagePickerControllerDidCancel(kit::ImagePickerController *picker)
{
    if (picker)
        picker->dismissViewController(true);
}

bool ProspectFormViewController::storeAndUploadPicture(const QImage &picture)
{
    const QString path = Units::saveMyBusinessImageFolderPathWithImageBackString(shopPhotoFileName());
    // The file is shared by every prospect of the page: a picture that cannot be written must not
    // let the upload send what an earlier one left there.
    if (path.isEmpty() || picture.isNull() || (QFile::exists(path) && !QFile::remove(path))
        || !Units::saveMyBusinessImage(picture, path)) {
        KIT_LOG_WARN("the shop photo could not be written");
        Tips::showTipWithImage(QImage(), QStringLiteral("照片保存失败，请重新选择"), 1.5);
        return false;
    }

    Tips::showTipWithImage(QImage(), QStringLiteral("正在上传照片"), TipIntervalUntilHidden);
    // A null request hides the busy tip and returns false, even though the file has already been
    // written.
    LMRequest::Ptr upload = LatentMerchantRequests::uploadShopPhoto(path);
    if (!upload) {
        Tips::hideShowingTip();
        return false;
    }
    // The upload is not the screen's running request and outlives the screen; its reply reaches
    // the screen only while it is there.
    QPointer<ProspectFormViewController> self(this);
    // Tips and alerts are shown even after the screen is gone; only storing the path needs the
    // screen.
    upload->startWithReplyBlock([self](const QJsonObject &reply, const kit::Error &error) {
        Tips::hideShowingTip();
        const PhotoUploadReply upload = readPhotoUploadReply(reply, error);
        if (!upload.read.answered()) {
            Tips::showNetworkErrorTip();
            return;
        }
        if (upload.read.refused()) {
            showRefusalAlert(upload.read);
            return;
        }
        if (!self)
            return;
        // A reply that was answered but reports no stored image shows the incomplete-answer tip
        // and keeps the previous path.
        if (!upload.stored()) {
            Tips::showIncompleteAnswerTip();
            return;
        }
        // This path becomes shopPIC in entryFromFields at the next save.
        self->callBackImagePath_ = upload.imagePath;
        self->pictureTipLabel_->setText(QStringLiteral("上传图片成功"));
    });
    return true;
}
