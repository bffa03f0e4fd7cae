/*
 * Builds the form rows of the registration pages. Each row has a 44-point upper part, the input
 * view under a top and a middle line, with an error strip hidden behind it. Showing the error
 * slides the strip down 44 points over 0.3 seconds, grows the row by the same amount and moves the
 * listed under-views with it; hiding reverses this. Subclasses put a text field, optionally after
 * a left title, into the input view, and makeRowButton puts a choice button there.
 */
#include "ui/RegisterFormRow.h"

#include "platform/Image.h"
#include "ui/TextDrawing.h"

#include <QFontMetricsF>
#include <cmath>

namespace {
constexpr qreal kRowHeight = 44;
constexpr double kStripSeconds = 0.3;

QColor stripColor() { return Palette::rgb(227, 227, 231); }
QColor greyText() { return Palette::rgb(140, 140, 140); }
QImage line(const char *name) { return kit::Image::imageNamed(QString::fromLatin1(name)); }
} // namespace

// --- RegisterFormErrorReasonLabel ----------------------------------------------------------------

RegisterFormErrorReasonLabel::RegisterFormErrorReasonLabel(const QRectF &frame, kit::View *parent)
    : kit::Label(frame, parent)
{
    setup();
}

void RegisterFormErrorReasonLabel::setup()
{
    setFont(kit::systemFont(17));
    setTextAlignment(kit::TextAlignment::Center);
    setTextColor(greyText());
    setBackgroundColor(stripColor());
}

// --- RegisterFormTextField -----------------------------------------------------------------------

void RegisterFormTextField::setEnabled(bool on)
{
    kit::TextField::setEnabled(on);
    setTextColor(on ? QColor(Qt::black) : greyText());
}

void RegisterFormTextField::drawPlaceholderInRect(QPainter &painter, const QRectF &rect)
{
    textdrawing::drawLine(painter, rect, placeholder(), font(), textAlignment(), greyText(), true);
}

// --- RegisterFormRow -----------------------------------------------------------------------------

RegisterFormRow::RegisterFormRow(const QRectF &frame, kit::View *parent) : kit::View(frame, parent)
{
    // This is a qualified call. The subclasses' code constructors add their own field after it,
    // while their setup() overrides call this one and then add the field.
    RegisterFormRow::setup();
}

RegisterFormRow::RegisterFormRow(const QRectF &frame, kit::View *parent, FromLayout) : kit::View(frame, parent) {}

void RegisterFormRow::setup()
{
    upperView_ = new kit::View(QRectF(0, 0, 320, kRowHeight));
    formInputView_ = new kit::View(QRectF(0, 0, 320, kRowHeight), upperView_);
    formInputView_->setBackgroundColor(Qt::white);
    topLineImageView_ = new kit::ImageView(QRectF(0, 0, 320, 1), upperView_);
    // The lines are made after the input view so they lie on top of it; the middle line sits on
    // the row's bottom pixel.
    middleLineImageView_ = new kit::ImageView(QRectF(0, 43, 320, 1), upperView_);
    addSubview(upperView_);
    showingErrorView_ = false;

    errorView_ = new kit::View(QRectF(0, 0, 320, kRowHeight));
    errorView_->setBackgroundColor(stripColor());
    addSubview(errorView_);
    // Sent behind the upper part at the same position, so the strip stays hidden until it slides
    // down.
    sendSubviewToBack(errorView_);
    errorReasonLabel_ = new RegisterFormErrorReasonLabel(QRectF(0, 0, 320, kRowHeight), errorView_);

    setIsFirstRow(false);
    setIsLastRow(false);
    setIsSingleRow(false);
}

void RegisterFormRow::setIsFirstRow(bool on)
{
    isFirstRow_ = on;
    if (topLineImageView_)
        topLineImageView_->setImage(on ? line("1pxLine_320Top") : QImage());
}

void RegisterFormRow::setIsLastRow(bool on)
{
    isLastRow_ = on;
    if (middleLineImageView_)
        middleLineImageView_->setImage(on ? line("1pxLine_320Bottom") : line("1pxLine_304"));
}

void RegisterFormRow::setIsSingleRow(bool on)
{
    isSingleRow_ = on;
    // Sets both lines, so whichever of the three setters runs last decides a shared line:
    // setIsSingleRow(false) after setIsFirstRow(true) clears the top line again.
    if (topLineImageView_)
        topLineImageView_->setImage(on ? line("1pxLine_320Top") : QImage());
    if (middleLineImageView_)
        middleLineImageView_->setImage(on ? line("1pxLine_320Bottom") : line("1pxLine_304"));
}

void RegisterFormRow::setFormInputView(kit::View *view)
{
    if (view == formInputView_)
        return;
    // The old view is only taken out, and any field built into it goes with it.
    if (formInputView_)
        formInputView_->removeFromSuperview();
    formInputView_ = view;
    if (view && upperView_) {
        // Behind the two lines.
        upperView_->addSubview(view);
        upperView_->sendSubviewToBack(view);
    }
}

void RegisterFormRow::setErrorView(kit::View *view)
{
    if (view == errorView_)
        return;
    if (errorView_)
        errorView_->removeFromSuperview();
    errorView_ = view;
    if (!view)
        return;
    // Placed where the strip currently is: 44 points down while the error shows, hidden behind the
    // upper part otherwise.
    view->setFrame(QRectF(0, showingErrorView_ ? kRowHeight : 0, 320, kRowHeight));
    addSubview(view);
    sendSubviewToBack(view);
}

QList<QObject *> RegisterFormRow::underViews() const
{
    QList<QObject *> out;
    for (const QPointer<QObject> &o : underViews_)
        if (o)
            out.append(o.data());
    return out;
}

void RegisterFormRow::setUnderViews(const QList<QObject *> &views)
{
    underViews_.clear();
    for (QObject *o : views)
        underViews_.append(QPointer<QObject>(o));
}

void RegisterFormRow::moveStrip(qreal dy, const std::function<void()> &block)
{
    kit::View::animate(kStripSeconds, [this, dy, block] {
        if (middleLineImageView_) {
            // Showing always uses the full-width line; hiding goes back to the 304 line unless the
            // row is last or single.
            const bool full = dy > 0 || isLastRow_ || isSingleRow_;
            middleLineImageView_->setImage(full ? line("1pxLine_320Bottom") : line("1pxLine_304"));
        }
        if (errorView_)
            errorView_->setY(errorView_->y() + dy);
        // With dy 44, a row 44 high becomes 88 and the views under it move 44 down together, so
        // nothing overlaps.
        setHeight(height() + dy);
        for (const QPointer<QObject> &o : underViews_)
            if (auto *v = qobject_cast<kit::View *>(o.data()))
                v->setY(v->y() + dy);
        if (block)
            block();
    });
}

void RegisterFormRow::showErrorViewWithBlock(const std::function<void()> &block)
{
    // Counted before the early return, so a repeated show while the strip is out still counts: a
    // hide waiting on stamp 3 is skipped once a later show makes the count 4. A repeated show does
    // not run its block.
    ++showRequests_;
    if (showingErrorView_)
        return;
    showingErrorView_ = true;
    moveStrip(kRowHeight, block);
}

void RegisterFormRow::hideErrorViewWithBlock(const std::function<void()> &block)
{
    // If the strip is already hidden, nothing moves and the block is not run.
    if (!showingErrorView_)
        return;
    showingErrorView_ = false;
    moveStrip(-kRowHeight, block);
}

void RegisterFormRow::hideErrorViewUnlessShownSince(quint64 stamp)
{
    // Hides only when no show request came after the stamp was taken, that is, while the count
    // still equals it.
    if (showRequests_ == stamp)
        hideErrorView();
}

// --- RegisterFormRowDefault ----------------------------------------------------------------------

RegisterFormRowDefault::RegisterFormRowDefault(const QRectF &frame, kit::View *parent) : RegisterFormRow(frame, parent)
{
    setupField();
}

RegisterFormRowDefault::RegisterFormRowDefault(const QRectF &frame, kit::View *parent, FromLayout)
    : RegisterFormRow(frame, parent, fromLayout)
{
}

void RegisterFormRowDefault::setup()
{
    RegisterFormRow::setup();
    setupField();
}

void RegisterFormRowDefault::setupField()
{
    // The field sits in a 302-wide scroll view 18 points in, filling the rest of the 320-point
    // row.
    textFieldWrapper_ = new kit::ScrollView(QRectF(18, 0, 302, kRowHeight), formInputView());
    textField_ = new RegisterFormTextField(QRectF(0, 0, 302, kRowHeight), textFieldWrapper_);
    textField_->setFont(kit::systemFont(17));
    textField_->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
}

// --- RegisterFormLeftLabelRow --------------------------------------------------------------------

RegisterFormLeftLabelRow::RegisterFormLeftLabelRow(const QRectF &frame, kit::View *parent)
    : RegisterFormRow(frame, parent)
{
    setupLabelAndField();
}

RegisterFormLeftLabelRow::RegisterFormLeftLabelRow(const QRectF &frame, kit::View *parent, FromLayout)
    : RegisterFormRow(frame, parent, fromLayout)
{
}

void RegisterFormLeftLabelRow::setup()
{
    RegisterFormRow::setup();
    setupLabelAndField();
}

void RegisterFormLeftLabelRow::setupLabelAndField()
{
    // The label and field start zero wide; layoutForLabelText sizes them once the title gets text.
    leftLabel_ = new kit::Label(QRectF(18, 0, 0, kRowHeight), formInputView());
    leftLabel_->setFont(kit::systemFont(17));
    leftLabel_->setTextColor(Palette::secondaryText());
    textFieldWrapper_ = new kit::ScrollView(QRectF(0, 0, 0, kRowHeight), formInputView());
    textField_ = new RegisterFormTextField(QRectF(0, 0, 0, kRowHeight), textFieldWrapper_);
    textField_->setFont(kit::systemFont(17));
    textField_->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    textField_->setAutoresizingMask(kit::FlexibleWidth);

    // The field follows the title: re-laid out whenever the title's text is set.
    connect(leftLabel_, &kit::Label::textChanged, this, &RegisterFormLeftLabelRow::layoutForLabelText);
    // A tap anywhere on the row focuses the field; the guarded pointer makes the tap do nothing
    // once the field is gone.
    addTapGesture([field = QPointer<RegisterFormTextField>(textField_)] {
        if (field)
            field->becomeFirstResponder();
    });
}

void RegisterFormLeftLabelRow::layoutForLabelText(const QString &text)
{
    // Empty text keeps the label zero wide and starts the field wrapper at x 38, 282 wide.
    qreal w = 0;
    if (!text.isEmpty()) {
        const QFontMetricsF fm(kit::systemFont(17));
        // Measured in a 9999-wide rect in the label's 17-point font and rounded up. A title 68.3
        // wide gives 69, so the label spans x 18 to 87 and the field wrapper starts at 107 with
        // width 213.
        w = std::ceil(fm.boundingRect(QRectF(0, 0, 9999, kRowHeight), Qt::TextWrapAnywhere, text).width());
    }
    leftLabel_->setFrame(QRectF(18, 0, w, kRowHeight));
    textFieldWrapper_->setFrame(QRectF(w + 38, 0, 320 - (w + 38), kRowHeight));
}

// --- the row's choice button ---------------------------------------------------------------------

kit::Button *makeRowButton(RegisterFormRow *row, const QString &title, qreal fontSize, const QColor &titleColour)
{
    // The button belongs to the row's input view, 18 points in and 300 wide; its disabled title
    // uses the secondary text colour.
    auto *button = new kit::Button(QRectF(18, 0, 300, kRowHeight), row->formInputView());
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->titleLabel()->setFont(kit::systemFont(fontSize));
    button->setTitle(title, kit::ControlState::Normal);
    button->setTitleColor(titleColour, kit::ControlState::Normal);
    button->setTitleColor(Palette::secondaryText(), kit::ControlState::Disabled);
    return button;
}
