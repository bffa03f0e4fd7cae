/*
 * Builds and runs the shared two-row form. viewDidLoad makes the top bar through
 * SignUpForm::buildPage, a scroll view under its 44-point bar, and two rows whose fields report to
 * this object. Each edit calls changedNow at once. After 0.1 s it then hides that row's error
 * strip, unless the strip was shown again in the meantime, and asks the subclass to update the
 * right button. Ending an edit on a field with text runs the subclass's isValidText and
 * errorTextFor, then afterEndEditing.
 */
#include "staff/signup/StaffTwoRowForm.h"

#include "onboarding/submit/SignUpForm.h"
#include "platform/RunLoop.h"
#include "ui/Tips.h"

StaffTwoRowForm::StaffTwoRowForm(Look look, QObject *parent)
    : kit::ViewController(parent), look_(std::move(look))
{
}

StaffTwoRowForm::~StaffTwoRowForm() = default;

void StaffTwoRowForm::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    ScreenNavigationBar bar;
    bar.title = look_.title;
    bar.rightTitle = look_.rightTitle;
    bar.rightAction = [this] { nextStepButtonClicked(); };
    ImitateNavigationBarView *made = nullptr;
    kit::View *wrap = SignUpForm::buildPage(this, made, bar);
    navigationBarView_ = made;
    if (look_.wideTitle) {
        kit::Label *title = navigationBarView_->titleLabel();
        // A wide title gains 15 points on each side, so a 100-point label becomes 130 wide.
        title->setFrame(title->frame().adjusted(-15, 0, 15, 0));
    }

    wrapScrollview_ = new kit::ScrollView(QRectF(0, 44, w, root->height() - 44), wrap);
    wrapScrollview_->setContentSize(QSizeF(320, root->height() - 44));
    wrapScrollview_->setBackgroundColor(Qt::transparent);
    wrapScrollview_->addTapGesture([this] {
        scrollToTop();
        view()->endEditing(true);
    });

    auto makeRow = [&](qreal y, const RowLook &rowLook) {
        auto *row = SignUpForm::labelRow(QRectF(0, y, w, 44), wrapScrollview_, rowLook.label, rowLook.placeholder,
                                         kit::KeyboardType::Default);
        row->leftLabel()->setTextColor(Qt::black);
        row->textField()->setSecureTextEntry(rowLook.secure);
        row->textField()->setDelegate(this);
        // The field is captured in the handler, so fieldChanged knows which row was edited without
        // asking the sender.
        row->textField()->addTarget(this, [this, field = row->textField()] { fieldChanged(field); },
                                    kit::ControlEvent::EditingChanged);
        return row;
    };
    systemRow_ = makeRow(20, look_.first);
    systemRow_->setIsFirstRow(true);
    passwordRow_ = makeRow(64, look_.second);
    passwordRow_->setIsLastRow(true);
    // The password row is the view under the name row, so the name row's error strip pushes it
    // down instead of covering it.
    systemRow_->setUnderViews({passwordRow_.data()});
}

bool StaffTwoRowForm::shouldChangeCharactersInRange(kit::TextField *, kit::Range range, const QString &replacement)
{
    // A typed blank or line break never enters a name or a password; replacing a selection is
    // always allowed.
    if (range.length == 0 && (replacement == QLatin1String(" ") || replacement == QLatin1String("\n")))
        return false;
    return true;
}

void StaffTwoRowForm::fieldChanged(kit::TextField *field)
{
    changedNow();
    QPointer<RegisterFormRow> row = field == systemTextField() ? systemRow_.data() : passwordRow_.data();
    // The stamp lets the delayed step hide only a strip that was not shown again within the 0.1 s,
    // for example by an end of editing; QPointer turns the call into nothing if the row is gone.
    const quint64 stamp = row ? row->errorViewStamp() : 0;
    kit::after(0.1, [this, row, stamp] {
        if (row)
            row->hideErrorViewUnlessShownSince(stamp);
        updateNextStepButtonState();
    }, this);
}

void StaffTwoRowForm::textFieldDidBeginEditing(kit::TextField *field)
{
    field->setTextColor(Qt::black);
    scrollToTop();
}

void StaffTwoRowForm::textFieldDidEndEditing(kit::TextField *field)
{
    // An empty field is not tested, so leaving a row blank shows no strip and skips
    // afterEndEditing.
    if (field->text().isEmpty())
        return;
    if (!isValidText(field)) {
        RegisterFormRow *row = field == systemTextField() ? systemRow_.data() : passwordRow_.data();
        row->errorReasonLabel()->setText(errorTextFor(field));
        row->showErrorView();
        field->setTextColor(SignUpForm::ErrorRed);
    }
    afterEndEditing();
}

void StaffTwoRowForm::scrollToTop()
{
    if (wrapScrollview_)
        wrapScrollview_->setContentOffset(QPointF(0, 0), true);
}

void StaffTwoRowForm::showTransportFailure()
{
    scrollToTop();
    view()->endEditing(true);
    Tips::showNetworkErrorTip();
}
