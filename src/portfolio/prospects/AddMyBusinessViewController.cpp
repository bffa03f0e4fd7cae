/*
 * Form for adding a prospect, built on ProspectFormViewController, with a remark row as its last
 * row. The overridden hooks fit the remark field into the base form: it is checked, mapped to its
 * row, scrolled into view and reached after the shop address. Both the next button and the gate
 * before taking a picture rest on nameAndMobileValid. The shop photo is named after the valid
 * mobile number. completeAddMerchants sends the base fields plus the remark through startSave,
 * unless a request is running or the name or mobile is invalid.
 */
#include "portfolio/prospects/AddMyBusinessViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "onboarding/StepForm.h"
#include "ui/Alerts.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"

using namespace Qt::StringLiterals;

AddMyBusinessViewController::AddMyBusinessViewController(QObject *parent) : ProspectFormViewController(parent)
{
    setObjectName(QStringLiteral("AddMyBusinessViewController"));
}

kit::TextField *AddMyBusinessViewController::merchantsRemarkTextField() const
{
    // Null until buildLastRow has created the row.
    return merchantsRemarkRow_ ? merchantsRemarkRow_->textField() : nullptr;
}

void AddMyBusinessViewController::buildLastRow(qreal y)
{
    // The row is 320 wide and 44 high, placed at the y that the base form hands over.
    merchantsRemarkRow_ = new RegisterFormLeftLabelRow(QRectF(0, y, 320, 44), wrapContentScrollView_);
    merchantsRemarkRow_->leftLabel()->setTextColor(Qt::black);
    merchantsRemarkRow_->leftLabel()->setBackgroundColor(Qt::transparent);
    merchantsRemarkRow_->leftLabel()->setText(QStringLiteral("备       注:"));
    merchantsRemarkRow_->textField()->setPlaceholder(QStringLiteral("请输入商户的备注信息"));
    merchantsRemarkRow_->textField()->setReturnKeyType(kit::ReturnKeyType::Done);
    merchantsRemarkRow_->errorReasonLabel()->setText(QStringLiteral("请输入完整的备注信息"));
    merchantsRemarkRow_->setIsLastRow(true);
    // The content ends 15 below the 44-high row; for example, y 400 gives a height of 459.
    setFormContentHeight(y + 44 + 15);
}

void AddMyBusinessViewController::viewDidLoad()
{
    ProspectFormViewController::viewDidLoad();
    merchantsRemarkTextField()->setDelegate(this);
    // The button starts disabled and is enabled only by updateNextButtonStatus, once the name and
    // mobile are valid.
    navigationBarView_->rightButton()->setEnabled(false);
}

QList<kit::TextField *> AddMyBusinessViewController::checkedFields() const
{
    // The remark is appended, so it is checked after every base field.
    return ProspectFormViewController::checkedFields() << merchantsRemarkTextField();
}

RegisterFormRow *AddMyBusinessViewController::rowOfField(kit::TextField *field) const
{
    if (field && field == merchantsRemarkTextField())
        return merchantsRemarkRow_;
    return ProspectFormViewController::rowOfField(field);
}

std::optional<QPointF> AddMyBusinessViewController::scrollOffsetForField(kit::TextField *field) const
{
    if (field == merchantsRemarkTextField() || field == merchantsShopAddressTextField())
        return QPointF(0, stepform::isTallScreen() ? 120 : 220);
    if (field == merchantsShopNameTextField() && !stepform::isTallScreen())
        return QPointF(0, 50);
    return std::nullopt;
}

kit::TextField *AddMyBusinessViewController::nextFieldAfter(kit::TextField *field) const
{
    if (field == merchantsShopAddressTextField())
        return merchantsRemarkTextField();
    return ProspectFormViewController::nextFieldAfter(field);
}

bool AddMyBusinessViewController::nameAndMobileValid() const
{
    // A null validMobile stands for an invalid number, so a non-null result means the mobile
    // passed.
    return isValidPersonName(merchantsNameTextField()->text()) && !validMobile().isNull();
}

void AddMyBusinessViewController::updateNextButtonStatus()
{
    navigationBarView_->rightButton()->setEnabled(nameAndMobileValid());
}

QString AddMyBusinessViewController::shopPhotoFileName() const
{
    // The photo file name is the valid mobile, or a null string while the mobile is invalid.
    return validMobile();
}

bool AddMyBusinessViewController::mayTakePicture()
{
    // Empty fields get their own message before the format is tested, so the user learns first
    // what is missing.
    if (merchantsNameTextField()->text().isEmpty() || merchantsMobileTextField()->text().isEmpty()) {
        showAlert(QStringLiteral("温馨提示"), QStringLiteral("您好，请确保你的姓名和手机号不为空，再继续！"));
        return false;
    }
    if (!nameAndMobileValid()) {
        showAlert(QStringLiteral("温馨提示"), QStringLiteral("您好，您的姓名或手机号格式不正确，请重新输入！"));
        return false;
    }
    return true;
}

void AddMyBusinessViewController::completeAddMerchants()
{
    hideKeyboard();
    // Returns silently while a save is running or when the same test that enables the button
    // fails.
    if (runningRequest_.isRunning() || !nameAndMobileValid())
        return;
    LatentMerchantRequests::Entry entry = entryFromFields();
    // The remark is added to the base fields as typed; an empty remark is allowed.
    entry.remark = merchantsRemarkTextField()->text();
    // An expired login reads like any other failure here: the form keeps what was typed.
    startSave(LatentMerchantRequests::create(entry));
}
