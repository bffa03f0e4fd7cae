/*
 * Collects the name and identity number for either the certification flow or the sign-up flow,
 * chosen by the page id, and reads and writes the matching shared record. Every edit schedules a
 * delayed re-check that enables the right-hand button only when both fields pass validation. The
 * identity field is re-grouped on each keystroke by formatTextField, which also places the caret.
 * On confirm, the values are saved, the number is checked on the server (user_cardId), and only an
 * accepted reply pushes the bank-card page.
 */
#include "staff/certification/CertificationInfoViewController.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerAddress.h"
#include "core/ServerReply.h"
#include "core/Units.h"
#include "core/Validators.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "staff/account/ModifyBankInfoViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "ui/InputFormatErrorLabel.h"
#include "ui/Tips.h"
#include "ui/WidgetLoading.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString NameError = u"请输入有效中文名"_s;
const QString IdError = u"请输入真实有效的身份证号"_s;

bool validName(const QString &name) { return isValidPersonName(name); }

// The typed text is normalised first, so a value shown as "1101 ... 002*" with blanks is validated
// as "...002X".
bool validIdNumber(const QString &typed)
{
    return isValidIdCardNumber(normalizedIdCardNumber(CertificationInfoViewController::normalisedIdNumber(typed)));
}

} // namespace

CertificationInfoViewController::CertificationInfoViewController(int pageID, QObject *parent)
    : kit::ViewController(parent), pageID_(pageID)
{
    setObjectName(u"CertificationInfoViewController"_s);
}

// The field shows "X" as "*" (see setInitCertifyData), so "*" maps back here; the record never
// keeps blanks or lower case.
QString CertificationInfoViewController::normalisedIdNumber(const QString &typed)
{
    QString number = typed.toUpper();
    number.remove(QLatin1Char(' '));
    number.replace(QLatin1Char('*'), QLatin1Char('X'));
    return number;
}

void CertificationInfoViewController::viewDidLoad()
{
    updateUI();
    setInitCertifyData();
}

void CertificationInfoViewController::updateUI()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    scrollView_ = new kit::ScrollView(QRectF(0, 44, w, h - 44), wrapContentView_);
    // The content stays 320 wide whatever the view width; the form rows are laid out for that
    // width.
    scrollView_->setContentSize(QSizeF(320, h - 44));
    scrollView_->setAlwaysBounceVertical(true);

    nameRowView_ = new RegisterFormRow(QRectF(0, 20, 320, 44), scrollView_);
    idCardRowView_ = new RegisterFormRow(QRectF(0, 64, 320, 44), scrollView_);
    nameRowView_->setIsFirstRow(true);
    idCardRowView_->setIsLastRow(true);
    auto addField = [this](RegisterFormRow *row, const QString &caption, const QString &placeholder) {
        auto *label = new kit::Label(QRectF(18, 7, 100, 30), row->formInputView());
        label->setFont(kit::systemFont(17));
        label->setTextColor(Qt::black);
        label->setBackgroundColor(Qt::transparent);
        label->setText(caption);
        auto *field = new RegisterFormTextField(QRectF(108, 1, 210, 44), row->formInputView());
        field->setFont(kit::systemFont(17));
        field->setPlaceholder(placeholder);
        field->setReturnKeyType(kit::ReturnKeyType::Next);
        field->setDelegate(this);
        // Editing-changed events also trigger a delayed re-check, besides the delegate's own
        // scheduling.
        field->addTarget(this, [this] { scheduleUpdate(); }, kit::ControlEvent::EditingChanged);
        return field;
    };
    nameTextField_ = addField(nameRowView_, u"真实姓名"_s, u"请输入真实姓名"_s);
    idCardTextField_ = addField(idCardRowView_, u"身份证号"_s, u"请输入身份证号"_s);
    // The name row's error view takes the identity row into account through this link.
    nameRowView_->setUnderViews({idCardRowView_});

    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = pageID_ == 1 ? u"身份证信息3/4"_s : u"身份证信息3/5"_s;
    look.leftAction = [this] { backAction(); };
    look.rightTitle = pageID_ == 1 ? u"提交"_s : u"下一步"_s;
    look.rightAction = [this] { nextStepAction(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    const QRectF titleFrame = navigationBarView_->titleLabel()->frame();
    // The title is widened by 15 on each side so the longer "身份证信息3/x" title fits.
    navigationBarView_->titleLabel()->setFrame(titleFrame.adjusted(-15, 0, 15, 0));
    // The button starts disabled; setInitCertifyData and each later edit enable it once both
    // fields validate.
    navigationBarView_->rightButton()->setEnabled(false);

    // The bank-card page that follows keeps its card photo there.
    Units::createMyBusinessImageFolderIfNecessary();
}

void CertificationInfoViewController::setInitCertifyData()
{
    QString name;
    QString number;
    if (pageID_ == 1) {
        const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
        name = record->userName();
        number = record->userIdcard();
    } else {
        const auto record = Registerinfo::sharedRegisterinfo();
        name = record->userName();
        number = record->userIdcard();
    }
    if (!name.isEmpty())
        nameTextField_->setText(name);
    if (!number.isEmpty())
        idCardTextField_->setText(formatIdCardNumberWithSpaces(QString(number).replace(QLatin1Char('X'), QLatin1Char('*'))));
    // A record that already holds valid values enables the button at once, without any edit.
    updateNextButtonStatus();
}

void CertificationInfoViewController::updateNextButtonStatus()
{
    navigationBarView_->rightButton()->setEnabled(validName(nameTextField_->text()) && validIdNumber(idCardTextField_->text()));
}

// When the delegate is asked, the field still holds the old text. The 0.1 s delay lets the check
// read the text after the change. The QPointer drops the call if the page has gone.
void CertificationInfoViewController::scheduleUpdate()
{
    QPointer<CertificationInfoViewController> self(this);
    kit::after(0.1, [self] {
        if (self)
            self->updateNextButtonStatus();
    }, this);
}

bool CertificationInfoViewController::shouldChangeCharactersInRange(kit::TextField *field, kit::Range range,
                                                                    const QString &replacement)
{
    scheduleUpdate();
    RegisterFormRow *row = field == nameTextField_ ? nameRowView_.data() : idCardRowView_.data();
    QPointer<RegisterFormRow> rowGuard(row);
    // The stamp taken now hides only an error shown before this edit, so an error raised after it
    // (for example by textFieldDidEndEditing) stays.
    kit::after(0.1, [rowGuard, stamp = row->errorViewStamp()] {
        if (rowGuard)
            rowGuard->hideErrorViewUnlessShownSince(stamp);
    }, this);
    if (field == nameTextField_) {
        // Typing any of these separators in the name appends "·" at the end, whatever the caret
        // position, and the typed character itself is refused.
        static const QStringList dots{u","_s, u"，"_s, u"."_s, u"。"_s, u"、"_s, u"•"_s};
        if (dots.contains(replacement)) {
            field->setText(field->text() + u"·"_s);
            return false;
        }
        return true;
    }
    // The identity field never accepts a change directly: formatTextField writes the whole
    // re-grouped text itself, so false is always returned.
    formatTextField(field, range, replacement);
    return false;
}

void CertificationInfoViewController::formatTextField(kit::TextField *field, kit::Range range, const QString &replacement)
{
    // Blanks and returns are dropped; blanks come only from the grouping.
    if (replacement == u" "_s || replacement == u"\n"_s)
        return;
    QString text = field->text();
    const int location = qBound(0, range.location, int(text.size()));
    // The range is clamped to the current text, so a stale or oversized range cannot index past
    // its end.
    text.replace(location, qBound(0, range.length, int(text.size()) - location), replacement);
    const QString grouped = formatIdCardNumberWithSpaces(text);
    field->setText(grouped);
    int caret = location + int(replacement.size());
    // Example: typing at location 6 puts the caret at 8, not 7, and deleting at location 7 puts it
    // at 6; other positions follow the replacement length. The result is clamped to the new text.
    if (!replacement.isEmpty() && (location == 6 || location == 11 || location == 16))
        caret = location + 2;
    else if (replacement.isEmpty() && (location == 7 || location == 12 || location == 17))
        caret = location - 1;
    field->setCaretPosition(qBound(0, caret, int(grouped.size())));
}

void CertificationInfoViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    field->setTextColor(Qt::black);
    // The form is scrolled back to the top whenever a field takes focus.
    scrollView_->setContentOffset(QPointF(0, 0), true);
}

void CertificationInfoViewController::textFieldDidEndEditing(kit::TextField *field)
{
    // An empty field shows no error; the button stays disabled through updateNextButtonStatus
    // instead.
    if (field->text().isEmpty())
        return;
    if (field == nameTextField_) {
        if (!validName(field->text()))
            showRowError(nameRowView_, field, NameError);
        else
            updateNextButtonStatus();
    } else if (!validIdNumber(field->text())) {
        showRowError(idCardRowView_, field, IdError);
    }
}

bool CertificationInfoViewController::textFieldShouldReturn(kit::TextField *field)
{
    field->resignFirstResponder();
    if (field == idCardTextField_)
        updateNextButtonStatus();
    return true;
}

void CertificationInfoViewController::showRowError(RegisterFormRow *row, kit::TextField *field, const QString &reason)
{
    row->setErrorView(inputFormatErrorLabel(reason));
    field->setTextColor(Palette::errorRed());
    row->showErrorView();
}

void CertificationInfoViewController::savepageData()
{
    const QString name = nameTextField_->text();
    const QString number = normalisedIdNumber(idCardTextField_->text());
    if (pageID_ == 1) {
        const auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
        record->setUserName(name);
        record->setUserIdcard(number);
    } else {
        const auto record = Registerinfo::sharedRegisterinfo();
        record->setUserName(name);
        record->setUserIdcard(number);
    }
}

void CertificationInfoViewController::nextStepAction()
{
    // Ending editing first runs textFieldDidEndEditing, so an invalid field shows its error before
    // the request is considered.
    view()->endEditing(true);
    // The typed values reach the record before the guard below, even when no request follows.
    savepageData();
    // A running check or a disabled button ends here, so repeated taps send a single request.
    if (runningRequest_.isRunning() || !navigationBarView_->rightButton()->isEnabled())
        return;
    const QString number = normalisedIdNumber(idCardTextField_->text());
    // The number is a path segment: percent-encoded so that no typed text changes the address.
    const QString url = ServerAddress::action(u"user_cardId/"_s + QString::fromLatin1(QUrl::toPercentEncoding(number)));
    // A sign-up has no member yet, whatever session (an expired member's, kept by the login
    // screen) is in place.
    const int systemId = pageID_ == 1 ? AccountInfo::sharedAccountInfo()->memberId() : 0;
    auto request = LMRequest::requestWithURL(url, QVariantMap{{u"systemId"_s, QString::number(systemId)}}, u"POST"_s);
    if (!request)
        return;
    request->setRequestPageName(u"校验身份证号唯一性"_s);
    runningRequest_.startWithReplyBlock(request, [this](const QJsonObject &reply, const kit::Error &error) {
        const ServerReply read = readServerReply(reply, error);
        // An unanswered reply (no reply or one that cannot be read) only shows the network tip;
        // the page stays.
        if (!read.answered()) {
            view()->endEditing(true);
            Tips::showNetworkErrorTip();
            return;
        }
        if (read.refused()) {
            kit::AlertView::show(QString(), read.errorInfo, u"确定"_s);
            return;
        }
        openBankCardPage();
    });
}

void CertificationInfoViewController::openBankCardPage()
{
    // Certification keeps page id 1 on the bank page, and every other page id becomes 2 there.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new ModifyBankInfoViewController(pageID_ == 1 ? 1 : 2), true);
}

void CertificationInfoViewController::backAction()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
