#include "onboarding/bank/FillBranchBankNameViewController.h"

#include "onboarding/StepForm.h"
#include "platform/ui/Button.h"

using namespace Qt::StringLiterals;

namespace {

bool isBlankOrTab(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

FillBranchBankNameViewController::FillBranchBankNameViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void FillBranchBankNameViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();

    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    contentWrapper_ = new kit::ScrollView(QRectF(0, 44, w, h - 44), wrapContentView_);
    contentWrapper_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // White above the content when it is pulled down.
    auto *overscroll = new kit::View(QRectF(0, -500, 320, 500), contentWrapper_);
    overscroll->setBackgroundColor(Qt::white);
    // A tap beside the field ends editing; a tap on a control stays the control's.
    auto *tap = new kit::GestureRecognizer(kit::GestureRecognizer::Kind::Tap, [this](kit::GestureRecognizer *g) {
        const QPointF at = g->locationInView(contentWrapper_);
        if (branchNameTextField_
            && branchNameTextField_->convertRect(branchNameTextField_->bounds(), contentWrapper_).contains(at))
            return;
        hideKeyboard();
    });
    contentWrapper_->addGestureRecognizer(tap);

    branchNameRow_ = new RegisterFormRowDefault(QRectF(0, 20, 320, 44), contentWrapper_);
    branchNameRow_->setIsSingleRow(true);
    branchNameTextField_ = branchNameRow_->textField();
    branchNameTextField_->setPlaceholder(u"发卡支行的完整名称"_s);
    branchNameTextField_->setDelegate(this);
    branchNameTextField_->setAutocapitalizationEnabled(false);
    branchNameTextField_->setReturnKeyType(kit::ReturnKeyType::Done);
    branchNameTextField_->addTarget(this, &FillBranchBankNameViewController::updateConfirmButtonState,
                                    kit::ControlEvent::EditingChanged);

    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = u"开户支行"_s;
    look.leftAction = [this] { navigationBack(); };
    look.rightTitle = u"确认"_s;
    look.rightAction = [this] { confirmButtonClicked(); };
    setupScreenNavigationBar(navigationBar_, root, wrapContentView_, look, this);
    updateConfirmButtonState();
}

void FillBranchBankNameViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // The short screen scrolls its content.
    if (contentWrapper_ && !stepform::isTallScreen())
        contentWrapper_->setContentSize(QSizeF(320, 460));
}

void FillBranchBankNameViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    if (branchNameTextField_)
        branchNameTextField_->becomeFirstResponder();
}

QString FillBranchBankNameViewController::trimmedBranchName() const
{
    const QString text = branchNameTextField_ ? branchNameTextField_->text() : QString();
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlankOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void FillBranchBankNameViewController::updateConfirmButtonState()
{
    if (navigationBar_ && navigationBar_->rightButton())
        navigationBar_->rightButton()->setEnabled(trimmedBranchName().size() > 3);
}

void FillBranchBankNameViewController::confirmButtonClicked()
{
    // The button's state is the rule; a name it would not take is never handed back.
    if (trimmedBranchName().size() <= 3)
        return;
    if (branchBankDidFinishSearch_)
        branchBankDidFinishSearch_(QString(), trimmedBranchName());
    dismissViewController(true);
}

void FillBranchBankNameViewController::navigationBack()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void FillBranchBankNameViewController::hideKeyboard()
{
    if (branchNameTextField_)
        branchNameTextField_->resignFirstResponder();
}

bool FillBranchBankNameViewController::textFieldShouldReturn(kit::TextField *field)
{
    field->resignFirstResponder();
    return true;
}

// The short screen lifts the field towards the bar while it takes the keys (on a phone, above its
// keyboard), no further than keeps it whole below the bar, and lays the form back at its origin once
// the keys are put away (Return, a tap beside the field); the window has no keyboard of its own whose
// coming and going could say when.
void FillBranchBankNameViewController::textFieldDidBeginEditing(kit::TextField *field)
{
    if (contentWrapper_ && !stepform::isTallScreen())
        stepform::scrollFormToField(contentWrapper_, field, 44);
}

void FillBranchBankNameViewController::textFieldDidEndEditing(kit::TextField *)
{
    if (contentWrapper_ && !stepform::isTallScreen())
        contentWrapper_->setContentOffset(QPointF(0, 0), true);
}
