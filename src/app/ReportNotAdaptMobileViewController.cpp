/*
 * Lets the user type a phone's brand, model and system version into three form rows and post them
 * to the server. viewDidLoad lays out the rows and the bar, then updateUI builds the fields with
 * this page as their delegate. Each edit schedules updateNextButtonStatus, which enables the bar's
 * right button only while all three fields hold text. confirmAction sends one request, kept in
 * requests_ until the destructor cancels it. Its reply shows either a success alert, whose button
 * returns to the root page, or a failure tip.
 */
#include "app/ReportNotAdaptMobileViewController.h"
#include "core/ServerAddress.h"

#include "platform/ui/ProgressHUD.h"
#include "app/AppDelegate.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/RegisterFormRow.h"
#include "ui/WidgetLoading.h"


ReportNotAdaptMobileViewController::ReportNotAdaptMobileViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

ReportNotAdaptMobileViewController::~ReportNotAdaptMobileViewController()
{
    // No report's callback may reach the page once it is gone.
    for (const LMRequest::Ptr &request : std::as_const(requests_))
        request->clearDelegatesAndCancel();
}

kit::Button *ReportNotAdaptMobileViewController::confirmButton() const
{
    // Null until viewDidLoad has made the bar; after that, whatever the bar gives as its right
    // button.
    return navigationBarView_ ? navigationBarView_->rightButton() : nullptr;
}

void ReportNotAdaptMobileViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // Rows stack 44 apart from y 64: brand at 64, model at 108, system at 152.
    mobileBrandRowView_ = new RegisterFormRow(QRectF(0, 64, w, 44), wrapContentView_);
    mobileTypeRowView_ = new RegisterFormRow(QRectF(0, 108, w, 44), wrapContentView_);
    mobileSystemRowView_ = new RegisterFormRow(QRectF(0, 152, w, 44), wrapContentView_);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    // updateUI reads all three rows and the bar without checks, so they must exist before it runs.
    updateUI();
}

void ReportNotAdaptMobileViewController::updateUI()
{
    ScreenNavigationBar look;
    look.rightTitle = QStringLiteral("确定");
    look.rightAction = [this] { confirmAction(); };
    look.leftAction = [this] { backButtonClicked(); };
    // The confirm button starts disabled; only updateNextButtonStatus turns it on.
    setupScreenNavigationBar(navigationBarView_, view(), wrapContentView_, look, this);
    if (kit::Button *confirm = confirmButton())
        confirm->setEnabled(false);

    mobileBrandRowView_->setIsFirstRow(true);
    mobileSystemRowView_->setIsLastRow(true);
    mobileBrandRowView_->setUnderViews({mobileTypeRowView_.data(), mobileSystemRowView_.data()});
    mobileTypeRowView_->setUnderViews({mobileSystemRowView_.data()});

    struct RowLayout {
        RegisterFormRow *row;
        QPointer<RegisterFormTextField> *field;
        QString label;
        QString placeholder;
        kit::ReturnKeyType returnKey;
    };
    // Each entry ties a row to the member that receives its field, so the loop fills the three
    // text-field members through the stored pointer. The first two fields get a Next return key
    // and the last gets Done, matching the chain in textFieldShouldReturn.
    const RowLayout rows[] = {
        {mobileBrandRowView_, &mobileBrandTextField_, QStringLiteral("移动设备品牌"), QStringLiteral("请输入手机品牌"),
         kit::ReturnKeyType::Next},
        {mobileTypeRowView_, &mobileTypeTextField_, QStringLiteral("详细型号"), QStringLiteral("请输入手机型号"),
         kit::ReturnKeyType::Next},
        {mobileSystemRowView_, &mobileSystemTextField_, QStringLiteral("操作系统版本"),
         QStringLiteral("请输入手机系统版本号"), kit::ReturnKeyType::Done},
    };
    for (const RowLayout &row : rows) {
        kit::View *input = row.row->formInputView();
        auto *label = new kit::Label(QRectF(18, 7, 120, 30), input);
        label->setBackgroundColor(Qt::transparent);
        label->setTextAlignment(kit::TextAlignment::Left);
        label->setFont(kit::systemFont(17));
        label->setTextColor(Qt::black);
        label->setText(row.label);

        auto *field = new RegisterFormTextField(QRectF(128, 1, 190, 44), input);
        field->setFont(kit::systemFont(17));
        field->setBorderStyle(kit::TextBorderStyle::None);
        field->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
        field->setKeyboardType(kit::KeyboardType::Default);
        field->setPlaceholder(row.placeholder);
        field->setReturnKeyType(row.returnKey);
        // This page is every field's delegate, so the callbacks below tell the fields apart by
        // pointer.
        field->setDelegate(this);
        *row.field = field;
    }

    // The destructor cancels whatever this list holds.
    requests_.clear();
    // A tap outside the fields and buttons ends editing (controls keep their own taps).
    view()->addTapGesture([this] { hideKeyboard(); });
}

void ReportNotAdaptMobileViewController::hideKeyboard()
{
    view()->endEditing(true);
}

RegisterFormRow *ReportNotAdaptMobileViewController::rowOf(kit::TextField *textField) const
{
    // Maps a field to its row by pointer. Any other field gives null, which the delayed step in
    // shouldChangeCharactersInRange checks before it hides an error view.
    if (textField == mobileBrandTextField_)
        return mobileBrandRowView_;
    if (textField == mobileTypeTextField_)
        return mobileTypeRowView_;
    if (textField == mobileSystemTextField_)
        return mobileSystemRowView_;
    return nullptr;
}

bool ReportNotAdaptMobileViewController::textFieldShouldBeginEditing(kit::TextField *textField)
{
    // Resets the text to black whenever editing starts, and never refuses it.
    textField->setTextColor(Qt::black);
    return true;
}

void ReportNotAdaptMobileViewController::textFieldDidEndEditing(kit::TextField *)
{
}

bool ReportNotAdaptMobileViewController::shouldChangeCharactersInRange(kit::TextField *textField, kit::Range,
                                                                        const QString &)
{
    // The field takes the edit only after this returns true, so the button check waits
    // ButtonUpdateDelay (0.1 s) to see the new text. The QPointer lets the step skip a row that
    // was deleted in the meantime.
    QPointer<RegisterFormRow> row(rowOf(textField));
    kit::after(ButtonUpdateDelay, [this, row] {
        updateNextButtonStatus();
        if (row)
            row->hideErrorView();
    }, this);
    return true;
}

bool ReportNotAdaptMobileViewController::textFieldShouldReturn(kit::TextField *textField)
{
    // Return moves from brand to model and from model to system. From the system field, or any
    // other, it ends editing and rechecks the button at once, with no delay.
    if (textField == mobileBrandTextField_) {
        mobileTypeTextField_->becomeFirstResponder();
    } else if (textField == mobileTypeTextField_) {
        mobileSystemTextField_->becomeFirstResponder();
    } else {
        view()->endEditing(true);
        updateNextButtonStatus();
    }
    return true;
}

void ReportNotAdaptMobileViewController::updateNextButtonStatus()
{
    kit::Button *confirm = confirmButton();
    if (!confirm)
        return;
    // Only emptiness is checked, so a field holding just spaces counts as filled.
    confirm->setEnabled(!mobileBrandTextField_->text().isEmpty() && !mobileTypeTextField_->text().isEmpty()
                        && !mobileSystemTextField_->text().isEmpty());
}

void ReportNotAdaptMobileViewController::confirmAction()
{
    // Ending editing first closes the keyboard before the request is built from the current texts.
    view()->endEditing(true);
    sendReportData();
}

void ReportNotAdaptMobileViewController::sendReportData()
{
    // The texts go as they stand, blanks included.
    const QVariantList params{
        QVariantMap{{QStringLiteral("mobileBrand"), mobileBrandTextField_->text()}},
        QVariantMap{{QStringLiteral("mobileType"), mobileTypeTextField_->text()}},
        QVariantMap{{QStringLiteral("mobileSystem"), mobileSystemTextField_->text()}},
    };
    // Each field goes as its own one-key map in a list, posted to modMch/uploadFile.htm with the
    // upload time-out.
    LMRequest::Ptr request = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("modMch/uploadFile.htm")), params, QStringLiteral("POST"));
    request->setTimeOutSeconds(LMRequest::UploadTimeOutSeconds);

    // The callbacks hold the page by QPointer and the request weakly, so neither keeps the other
    // alive. The tip is hidden even when the page is gone, and nothing else happens then.
    QPointer<ReportNotAdaptMobileViewController> self(this);
    std::weak_ptr<LMRequest> weak = request;
    request->setCompletionBlock([self, weak] {
        AppDelegate::sharedAppDelegate()->hideShowingTip();
        LMRequest::Ptr req = weak.lock();
        if (!self || !req)
            return;
        const QJsonObject reply = req->responseObject();
        // A status of 1 counts as success; any other status is logged in redacted form and shows
        // the failure tip.
        if (intValueForKey(reply, u"status") == 1) {
            self->sumbitPhoneInfoComplete();
            return;
        }
        KIT_LOG_ERROR("phone report refused: %1", redact::json(reply));
        self->showFailureTip();
    });
    request->setFailedBlock([self, weak] {
        AppDelegate::sharedAppDelegate()->hideShowingTip();
        LMRequest::Ptr req = weak.lock();
        if (!self || !req)
            return;
        // A session time-out shows no tip; every other failure does.
        if (req->error().is(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout))
            return;
        self->showFailureTip();
    });
    // Kept here so the destructor can cancel it; entries are never removed.
    requests_.append(request);
    request->startAsynchronous();
}

void ReportNotAdaptMobileViewController::showFailureTip()
{
    AppDelegate::sharedAppDelegate()->showTipWithImage(kit::Image::imageNamed(QStringLiteral("network")),
                                                       QStringLiteral("提交数据失败，请稍后重试"), 1.5);
}

void ReportNotAdaptMobileViewController::sumbitPhoneInfoComplete()
{
    // This page is the alert's delegate, so its only button, "确定", leads to clickedButtonAtIndex.
    auto *alert = new kit::AlertView(QString(), QStringLiteral("提交无法适配的手机型号数据成功，请返回主页。"), this,
                                     QStringLiteral("确定"));
    alert->show();
}

void ReportNotAdaptMobileViewController::clickedButtonAtIndex(kit::AlertView *, int buttonIndex)
{
    // Index 0 returns to the root page, skipping any pages in between.
    if (buttonIndex == 0)
        popMainVc();
}

void ReportNotAdaptMobileViewController::popMainVc()
{
    // Pops all the way to the root, not just this page as backButtonClicked does.
    if (kit::NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
}

void ReportNotAdaptMobileViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
