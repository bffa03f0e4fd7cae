/*
 * One page base serves the sign-up, password retrieval and certification code steps. mode()
 * decides the title width, whether the rows sit in a scroll view, how the mobile field is grouped,
 * which request sends the code and what the next button does. Typing goes through fieldChanged,
 * which after 0.1 s hides a stale error strip and recomputes the code and next buttons.
 * VerifyCodeCountdown runs the code button, and its resend calls getVerifyCode. Every server call
 * goes through running_, the screen's one request, and sign-up keeps the accepted request's
 * smsToken to send with the code check.
 */
#include "staff/signup/StaffVerifyCodePage.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "onboarding/submit/SignUpForm.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "staff/certification/StaffIdentityPhotoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "staff/signup/CanotGetVerifyCodeTipsViewController.h"
#include "staff/signup/RetrievePasswordViewController.h"
#include "staff/signup/SettingLoginInfoVC.h"
#include "staff/signup/StaffSignupRequests.h"
#include "ui/Alerts.h"
#include "ui/Tips.h"

using StaffSignupRequests::Outcome;

namespace {

const QString CertificationErrorTitle = QStringLiteral("验证账号出错");
const QString CertificationErrorMessage = QStringLiteral("连接失败,请检查你的网络设置");

} // namespace

StaffVerifyCodePage::StaffVerifyCodePage(QObject *parent)
    : kit::ViewController(parent)
{
}

StaffVerifyCodePage::~StaffVerifyCodePage() = default;

void StaffVerifyCodePage::viewDidLoad()
{
    kit::View *root = view();
    const bool certification = mode() == Mode::Certification;
    ScreenNavigationBar look;
    look.title = pageTitle();
    look.rightTitle = QStringLiteral("下一步");
    look.rightAction = [this] { nextStepButtonClicked(); };
    ImitateNavigationBarView *bar = nullptr;
    wrapContentView_ = SignUpForm::buildPage(this, bar, look);
    navigationBarView_ = bar;
    // Only the certification title is widened by 15 points on each side.
    if (certification) {
        kit::Label *title = navigationBarView_->titleLabel();
        title->setFrame(title->frame().adjusted(-15, 0, 15, 0));
    }

    kit::View *container = wrapContentView_;
    if (!certification) {
        wrapScrollview_ = new kit::ScrollView(QRectF(0, 44, root->width(), root->height() - 44), wrapContentView_);
        wrapScrollview_->setContentSize(QSizeF(320, root->height() - 44));
        wrapScrollview_->setBackgroundColor(Qt::transparent);
        wrapScrollview_->addTapGesture([this] {
            view()->endEditing(true);
            scrollToTop();
        });
        container = wrapScrollview_;
    }
    buildRows(container);

    // The earlier number is offered only if it still passes isMobileNumber; the code button is
    // enabled by hand because no edit will run updateNextStepButtonState.
    if (certification) {
        // An unfinished certification of this member offers its number again.
        const QString earlier = CertificationPersonInfo::sharedCertificationPersonInfo()->userMobile();
        if (isMobileNumber(earlier)) {
            mobileTextField_->setText(formatMobileNumberWithSpaces(earlier));
            getVerifyCodeButton_->setEnabled(true);
        }
    }
}

void StaffVerifyCodePage::buildRows(kit::View *container)
{
    const bool certification = mode() == Mode::Certification;
    const qreal w = view()->width();
    // Without a scroll view the rows sit in the content view at 64, the same place that the scroll
    // view's 44 plus 20 gives.
    const qreal top = certification ? 64 : 20;

    mobileRow_ = SignUpForm::labelRow(QRectF(0, top, w, 44), container, QStringLiteral("手机号:"),
                                      certification ? QStringLiteral("请输入您的手机号") : QStringLiteral("请输入手机号"),
                                      kit::KeyboardType::NumberPad);
    mobileRow_->setIsFirstRow(true);
    mobileRow_->leftLabel()->setTextColor(Qt::black);
    mobileTextField_ = mobileRow_->textField();
    mobileTextField_->setDelegate(this);

    // The code row is laid out by hand across 320 points: the label at 18, the field at 88 (120
    // wide) and the code button at 210 (110 wide).
    verifyCodeRow_ = new RegisterFormRow(QRectF(0, top + 44, w, 44), container);
    verifyCodeRow_->setIsLastRow(true);
    kit::View *input = verifyCodeRow_->formInputView();
    auto *label = new kit::Label(QRectF(18, 7, 70, 30), input);
    label->setText(QStringLiteral("验证码:"));
    label->setFont(kit::systemFont(17));
    label->setTextColor(Qt::black);
    auto *codeField = new RegisterFormTextField(QRectF(88, 0, 120, 44), input);
    codeField->setPlaceholder(QStringLiteral("请输入验证码"));
    codeField->setFont(kit::systemFont(17));
    codeField->setBorderStyle(kit::TextBorderStyle::None);
    codeField->setKeyboardType(kit::KeyboardType::NumberPad);
    codeField->setDelegate(this);
    verifyCodeTextField_ = codeField;

    getVerifyCodeButton_ = VerifyCodeCountdown::makeButton(QRectF(210, 0, 110, 44), input, 17);
    // Once the countdown owns the button's text, its end callback re-enables the mobile field that
    // startCountdown disabled.
    countdown_ = new VerifyCodeCountdown(getVerifyCodeButton_,
                                         {QStringLiteral("%1秒后可重发"), QStringLiteral("%1秒后可重发"),
                                          QStringLiteral("重获验证码"), false},
                                         this);
    countdown_->onResend = [this] { getVerifyCode(); };
    countdown_->onTipsPage = [this] { openTipsPage(); };
    countdown_->onEnded = [this] { mobileTextField_->setEnabled(true); };

    // The code row is the view under the mobile row, so a strip about the number pushes the code
    // row down.
    mobileRow_->setUnderViews({verifyCodeRow_.data()});

    for (kit::TextField *field : {mobileTextField_.data(), verifyCodeTextField_.data()})
        field->addTarget(this, [this, field] { fieldChanged(field); }, kit::ControlEvent::EditingChanged);
}

QString StaffVerifyCodePage::mobileNumber() const
{
    const QString number = normalizedMobileNumber(mobileTextField_ ? mobileTextField_->text() : QString());
    // Text that does not normalize to a mobile number yields an empty string, so callers test
    // isEmpty instead of validating again.
    return isMobileNumber(number) ? number : QString();
}

// --- typing ---

bool StaffVerifyCodePage::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range, const QString &replacement)
{
    // Certification typing is left as typed; its grouping happens in the delayed step of
    // fieldChanged.
    if (field != mobileTextField_ || mode() == Mode::Certification)
        return true;
    // The page groups the number itself as it is typed: 3, 4 and the rest.
    QString text = field->text();
    text.replace(range.location, range.length, replacement);
    const QString grouped = formatMobileNumberWithSpaces(text);
    // The caret is placed by hand because the grouping adds or drops spaces. Typing a fourth digit
    // at location 3 of "138" puts the caret at 5, past the new space; deleting at 4 or 9 puts it
    // at 3 or 8, before the space.
    int caret = range.location + replacement.size();
    if (!replacement.isEmpty() && (range.location == 3 || range.location == 8))
        caret = range.location + 2;
    else if (replacement.isEmpty() && (range.location == 4 || range.location == 9))
        caret = range.location - 1;
    field->setText(grouped);
    // The clamp keeps the caret inside the grouped text when the grouping made it shorter than the
    // computed position.
    field->setCaretPosition(std::clamp(caret, 0, int(grouped.size())));
    fieldChanged(field);
    // The change is refused because the grouped text was already set, so fieldChanged is called
    // here directly.
    return false;
}

void StaffVerifyCodePage::fieldChanged(kit::TextField *field)
{
    QPointer<RegisterFormRow> row = field == mobileTextField_ ? static_cast<RegisterFormRow *>(mobileRow_)
                                                               : verifyCodeRow_.data();
    const bool reformat = field == mobileTextField_ && mode() == Mode::Certification;
    const quint64 stamp = row ? row->errorViewStamp() : 0;
    kit::after(0.1, [this, row, reformat, stamp] {
        if (reformat)
            formatMobileField();
        if (row)
            row->hideErrorViewUnlessShownSince(stamp);
        updateNextStepButtonState();
    }, this);
}

void StaffVerifyCodePage::formatMobileField()
{
    const QString text = mobileTextField_->text();
    const QString grouped = formatMobileNumberWithSpaces(text);
    if (grouped != text)
        mobileTextField_->setText(grouped);
}

void StaffVerifyCodePage::updateNextStepButtonState()
{
    const bool valid = !mobileNumber().isEmpty();
    getVerifyCodeButton_->setEnabled(valid);
    bool next = valid && !verifyCodeTextField_->text().isEmpty();
    // Sign-up also needs the smsToken of an accepted code request, so the next button stays off
    // until that reply has arrived.
    if (mode() == Mode::SignUp)
        next = next && !smsToken_.isEmpty();
    if (kit::Button *button = nextStepButton())
        button->setEnabled(next);
}

void StaffVerifyCodePage::textFieldDidBeginEditing(kit::TextField *field)
{
    field->setTextColor(Qt::black);
    if (mode() != Mode::Certification)
        scrollToTop();
}

void StaffVerifyCodePage::textFieldDidEndEditing(kit::TextField *field)
{
    // Only a non-empty mobile field is checked when editing ends; the code field has no check
    // here.
    if (field == mobileTextField_ && !field->text().isEmpty())
        SignUpForm::checkMobileOnEnd(mobileRow_, mobileTextField_);
}

void StaffVerifyCodePage::scrollToTop()
{
    if (wrapScrollview_)
        wrapScrollview_->setContentOffset(QPointF(0, 0), true);
}

// --- the countdown ---

void StaffVerifyCodePage::startCountdown()
{
    countdown_->start();
    // The number cannot change while the code sent to it is counting down, and the focus moves to
    // the code field.
    mobileTextField_->setEnabled(false);
    verifyCodeTextField_->becomeFirstResponder();
}

void StaffVerifyCodePage::stopCountdown()
{
    mobileTextField_->setEnabled(true);
    countdown_->resetButton();
}

void StaffVerifyCodePage::openTipsPage()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new CanotGetVerifyCodeTipsViewController, true);
}

// --- the code request ---

void StaffVerifyCodePage::getVerifyCode()
{
    const QString mobile = mobileNumber();
    // No request is made for text that is not a mobile number.
    if (mobile.isEmpty())
        return;
    switch (mode()) {
    case Mode::SignUp:
        requestSignUpCode(mobile);
        break;
    case Mode::Retrieval:
        requestRetrievalCode(mobile);
        break;
    case Mode::Certification:
        requestCertificationCode(mobile);
        break;
    }
}

void StaffVerifyCodePage::refuseMobile(const QString &errorInfo)
{
    stopCountdown();
    mobileTextField_->setTextColor(SignUpForm::ErrorRed);
    // A refused number turns red and stops the countdown; certification shows the reason in the
    // row's strip, the other flows in an alert.
    if (mode() == Mode::Certification) {
        mobileRow_->errorReasonLabel()->setText(errorInfo);
        mobileRow_->showErrorView();
    } else {
        showAlert(QString(), errorInfo);
    }
}

void StaffVerifyCodePage::requestSignUpCode(const QString &mobile)
{
    requestCodeCountingDown(StaffSignupRequests::sendRegistVerifyCode(mobile), [this](const QJsonObject &reply) {
        // The token is stored before the button update, which in sign-up needs it.
        smsToken_ = stringValueForKey(reply.value(QStringLiteral("result")).toObject(), QStringLiteral("smsToken"));
        updateNextStepButtonState();
    });
}

void StaffVerifyCodePage::requestRetrievalCode(const QString &mobile)
{
    requestCodeCountingDown(StaffSignupRequests::sendChangePasswordVerifyCode(mobile), {});
}

// Sign-up and retrieval count down from the tap; a refusal or a failure stops the countdown.
void StaffVerifyCodePage::requestCodeCountingDown(LMRequest::Ptr request, std::function<void(const QJsonObject &)> accepted)
{
    // The countdown starts at the tap, before any reply, and is stopped on a refusal or a failure.
    startCountdown();
    running_.startWithReplyBlock(std::move(request), [this, accepted = std::move(accepted)](const QJsonObject &reply, const kit::Error &error) {
        Tips::hideShowingTip();
        switch (StaffSignupRequests::outcomeOf(reply, error)) {
        case Outcome::Accepted:
            if (accepted)
                accepted(reply);
            break;
        case Outcome::Refused:
            refuseMobile(stringValueForKey(reply, QStringLiteral("errorInfo")));
            break;
        case Outcome::Failed:
            view()->endEditing(true);
            Tips::showNetworkErrorTip();
            stopCountdown();
            break;
        }
    });
}

void StaffVerifyCodePage::requestCertificationCode(const QString &mobile)
{
    // A tap while a request runs is ignored, and the countdown starts only once the server
    // accepts.
    if (running_.isRunning())
        return;
    running_.startWithReplyBlock(StaffSignupRequests::sendVerifyCode(mobile), [this](const QJsonObject &reply, const kit::Error &error) {
        Tips::hideShowingTip();
        switch (StaffSignupRequests::outcomeOf(reply, error)) {
        case Outcome::Accepted:
            startCountdown();
            break;
        case Outcome::Refused:
            refuseMobile(stringValueForKey(reply, QStringLiteral("errorInfo")));
            break;
        case Outcome::Failed:
            // stopCountdown also works when no countdown started: it re-enables the mobile field
            // and resets the button.
            stopCountdown();
            showAlert(CertificationErrorTitle, CertificationErrorMessage);
            break;
        }
    });
}

// --- the next step ---

void StaffVerifyCodePage::nextStepButtonClicked()
{
    // The same test guards the public entry as the button state, so a direct call with empty
    // fields does nothing.
    if (mobileNumber().isEmpty() || verifyCodeTextField_->text().isEmpty())
        return;
    switch (mode()) {
    case Mode::SignUp:
        nextSignUp();
        break;
    case Mode::Retrieval:
        nextRetrieval();
        break;
    case Mode::Certification:
        nextCertification();
        break;
    }
}

void StaffVerifyCodePage::nextRetrieval()
{
    // The code is checked by the server together with the new password.
    Registerinfo::Ptr record = Registerinfo::sharedRegisterinfo();
    record->setRetrieveMobile(mobileNumber());
    record->setVerifyCode(verifyCodeTextField_->text());
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new RetrievePasswordViewController, true);
}

void StaffVerifyCodePage::nextSignUp()
{
    const QString mobile = mobileNumber();
    const QString code = verifyCodeTextField_->text();
    // The values are captured at the tap. They are saved both before the request and on
    // acceptance, so the record holds what was checked and not what the fields show when the reply
    // arrives.
    auto savePageData = [mobile, code, token = smsToken_] {
        Registerinfo::Ptr record = Registerinfo::sharedRegisterinfo();
        record->setUserMobile(mobile);
        record->setVerifyCode(code);
        record->setSmstoken(token);
    };
    // Saving comes before the running test, so a tap during a check still updates the record.
    savePageData();
    if (running_.isRunning())
        return;
    running_.startWithReplyBlock(
        StaffSignupRequests::checkRegistVerifyCode(mobile, code, smsToken_, QStringLiteral("新账户注册—校验短信验证码")),
        [this, savePageData](const QJsonObject &reply, const kit::Error &error) {
            Tips::hideShowingTip();
            switch (StaffSignupRequests::outcomeOf(reply, error)) {
            case Outcome::Accepted:
                savePageData();
                openLoginNameStep();
                break;
            case Outcome::Refused:
                // A refused code stops the countdown, so a new code can be asked for at once.
                stopCountdown();
                showAlert(QString(), stringValueForKey(reply, QStringLiteral("errorInfo")));
                break;
            case Outcome::Failed:
                view()->endEditing(true);
                Tips::showNetworkErrorTip();
                break;
            }
        });
}

void StaffVerifyCodePage::openLoginNameStep()
{
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new SettingLoginInfoVC, true);
}

void StaffVerifyCodePage::nextCertification()
{
    view()->endEditing(true);
    if (running_.isRunning())
        return;
    const QString mobile = mobileNumber();
    running_.startWithReplyBlock(
        StaffSignupRequests::checkRegistVerifyCode(mobile, verifyCodeTextField_->text(),
                                                   AccountInfo::sharedAccountInfo()->accessToken(),
                                                   QStringLiteral("实名认证--验证码验证")),
        [this, mobile](const QJsonObject &reply, const kit::Error &error) {
            Tips::hideShowingTip();
            switch (StaffSignupRequests::outcomeOf(reply, error)) {
            case Outcome::Accepted:
                // The accepted number is the one viewDidLoad reads back to offer again in a later
                // certification.
                CertificationPersonInfo::sharedCertificationPersonInfo()->setUserMobile(mobile);
                pushCertifyUploadPictureVC();
                break;
            case Outcome::Refused:
                // A refused code is shown in the code row's strip, not in an alert, and the
                // countdown keeps running.
                verifyCodeRow_->errorReasonLabel()->setText(stringValueForKey(reply, QStringLiteral("errorInfo")));
                verifyCodeRow_->showErrorView();
                verifyCodeTextField_->setTextColor(SignUpForm::ErrorRed);
                break;
            case Outcome::Failed:
                showAlert(CertificationErrorTitle, CertificationErrorMessage);
                break;
            }
        });
}

void StaffVerifyCodePage::pushCertifyUploadPictureVC()
{
    navigationController()->pushViewController(new CertifyUploadPictureViewController, true);
}
