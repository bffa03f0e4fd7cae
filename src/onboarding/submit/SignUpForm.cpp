/*
 * Implements the shared sign-up helpers. reformatMobile keeps the mobile field in a 3-4-4
 * blank-separated form while the user types, checkMobileOnEnd checks it when editing ends, and
 * mobileOf reads it back as bare digits. buildPage lays out a page's content view and top bar.
 * readAccountStatus turns an acc_status reply into a usable ServerReply or a shown alert.
 */
#include "onboarding/submit/SignUpForm.h"

#include "onboarding/OnboardingRequests.h"
#include "ui/Alerts.h"
#include "core/Validators.h"


QString SignUpForm::mobileOf(const kit::TextField *field)
{
    // A null field reads as an empty string.
    QString text = field ? field->text() : QString();
    text.remove(QLatin1Char(' '));
    return text;
}

void SignUpForm::reformatMobile(kit::TextField *field)
{
    const QString text = field->text();
    const int caret = field->caretPosition();
    // Counts the non-blank characters left of the caret, so the caret can be put back after the
    // same digit once the blanks move.
    int digitsBefore = 0;
    for (int i = 0; i < caret && i < text.size(); ++i)
        digitsBefore += text.at(i) != u' ';
    const QString formatted = formatMobileNumberWithSpaces(mobileOf(field));
    // A null result from the formatter, or text already in shape, leaves both the field and the
    // caret untouched.
    if (formatted.isNull() || formatted == text)
        return;
    field->setText(formatted);
    int at = 0;
    // Walks the new text until as many non-blanks are passed. For example, "1381" with the caret
    // at 4 becomes "138 1" with the caret at 5.
    for (int seen = 0; at < formatted.size() && seen < digitsBefore; ++at)
        seen += formatted.at(at) != u' ';
    field->setCaretPosition(at);
}

bool SignUpForm::checkMobileOnEnd(RegisterFormRow *row, kit::TextField *field)
{
    const QString mobile = mobileOf(field);
    if (!isMobileNumber(mobile)) {
        row->errorReasonLabel()->setText(QStringLiteral("手机号格式不正确"));
        row->showErrorView();
        field->setTextColor(ErrorRed);
        return false;
    }
    field->setText(formatMobileNumberWithSpaces(mobile));
    return true;
}

RegisterFormLeftLabelRow *SignUpForm::labelRow(const QRectF &frame, kit::View *parent, const QString &label,
                                               const QString &placeholder, kit::KeyboardType keyboard)
{
    auto *row = new RegisterFormLeftLabelRow(frame, parent);
    row->leftLabel()->setText(label);
    row->textField()->setPlaceholder(placeholder);
    row->textField()->setKeyboardType(keyboard);
    row->setIsSingleRow(true);
    return row;
}

kit::View *SignUpForm::buildPage(kit::ViewController *page, ImitateNavigationBarView *&bar, ScreenNavigationBar look)
{
    kit::View *root = page->view();
    auto *wrap = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    wrap->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    wrap->addTapGesture([root] { root->endEditing(true); });
    bar = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    // Replaces any left action the look had: going back pops this page only when it sits in a
    // navigation controller.
    look.leftAction = [page] {
        if (kit::NavigationController *nav = page->navigationController())
            nav->popViewController(true);
    };
    setupScreenNavigationBar(bar, root, wrap, look, page);
    // The right button, if the look has one, starts disabled until the page enables it.
    if (bar->rightButton())
        bar->rightButton()->setEnabled(false);
    return wrap;
}

LMRequest::Ptr SignUpForm::accountStatusRequest(const QString &mobile)
{
    return accStatusRequest(mobile);
}

std::optional<ServerReply> SignUpForm::readAccountStatus(const QJsonObject &reply, const kit::Error &error)
{
    ServerReply read = readServerReply(reply, error);
    // Anything left unanswered stops here with the alert, so callers only handle refusals and
    // acceptances.
    if (!read.answered()) {
        showAlert(QStringLiteral("验证账号出错"), QStringLiteral("连接失败,请检查你的网络设置"));
        return std::nullopt;
    }
    return read;
}
