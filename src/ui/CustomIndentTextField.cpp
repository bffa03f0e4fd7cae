/*
 * Gives text fields an image background with a 10-point text indent and a separate selected
 * background. Marks are drawn on top: a check mark when the field is locked, and an error mark
 * with a red border. The mark and border views are made on first request and added as subviews
 * only when shown. Removing the error highlight takes them off but keeps them for next time. The
 * rect overrides decide where text, placeholder and editing text go.
 */
#include "ui/CustomIndentTextField.h"

#include "platform/Image.h"
#include "ui/TextDrawing.h"

#include <cmath>

namespace {
// Cap insets that keep the red border's corners unstretched.
const kit::EdgeInsets kRedBorderCaps{5, 4, 5, 8};
}

// --- CustomIndentTextField -----------------------------------------------------------------------

CustomIndentTextField::CustomIndentTextField(const QRectF &frame, kit::View *parent) : kit::TextField(frame, parent)
{
    setup();
}

CustomIndentTextField::CustomIndentTextField(const QRectF &frame, kit::View *parent, FromLayout)
    : kit::TextField(frame, parent)
{
}

void CustomIndentTextField::setup()
{
    setBorderStyle(kit::TextBorderStyle::None);
    setBackground(normalBackgroundImage(), backgroundCapInsets());
    setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    setFont(kit::systemFont(14));
}

QImage CustomIndentTextField::normalBackgroundImage() { return kit::Image::imageNamed(QStringLiteral("textField_bg")); }

QImage CustomIndentTextField::selectedBackgroundImage()
{
    return kit::Image::imageNamed(QStringLiteral("textField_bg_hl"));
}

// The base state is set first, and the background follows it.
void CustomIndentTextField::setSelected(bool on)
{
    kit::TextField::setSelected(on);
    setBackground(on ? selectedBackgroundImage() : normalBackgroundImage(), backgroundCapInsets());
}

kit::ImageView *CustomIndentTextField::markView(QPointer<kit::ImageView> &slot, const QString &image)
{
    if (!slot) {
        // Made once, 28 x 28 and 8 points from the top, at the right of the width the field has
        // when first asked. It has no parent until it is added.
        slot = new kit::ImageView(QRectF(width() - 36, 8, 28, 28));
        slot->setImage(kit::Image::imageNamed(image));
    }
    return slot;
}

kit::ImageView *CustomIndentTextField::checkMarkView() { return markView(checkMarkView_, QStringLiteral("checkmark")); }

kit::ImageView *CustomIndentTextField::errorMarkImageView()
{
    return markView(errorMarkImageView_, QStringLiteral("errorMark"));
}

kit::ImageView *CustomIndentTextField::borderImageView()
{
    if (!borderImageView_) {
        borderImageView_ = new kit::ImageView(QRectF(0, 0, width(), height()));
        borderImageView_->setImage(kit::Image::imageNamed(QStringLiteral("redBorder_resize")), kRedBorderCaps);
    }
    return borderImageView_;
}

void CustomIndentTextField::setDisableAndAddCheckMark()
{
    setEnabled(false);
    setTextColor(Palette::rgb(115, 140, 172));
    // The superview check keeps repeated calls from adding the mark again.
    if (checkMarkView()->superview() != this)
        addSubview(checkMarkView());
}

void CustomIndentTextField::addErrorHightLight()
{
    if (errorMarkImageView()->superview() != this)
        addSubview(errorMarkImageView());
    if (borderImageView()->superview() != this)
        addSubview(borderImageView());
}

void CustomIndentTextField::removeErrorHighLight()
{
    // The views are only detached, so they stay kept for the next highlight.
    if (errorMarkImageView_)
        errorMarkImageView_->removeFromSuperview();
    if (borderImageView_)
        borderImageView_->removeFromSuperview();
}

QRectF CustomIndentTextField::textRectForBounds(const QRectF &bounds) const
{
    // For bounds 0,0,290,44 this gives 10,0,280,44 when enabled and 10,0,245,44 when disabled.
    QRectF r(bounds.x() + 10, bounds.y(), bounds.width() - 10, bounds.height());
    if (!isEnabled()) {
        // Room for the check mark, in whole points.
        r = QRectF(std::trunc(r.x()), std::trunc(r.y()), std::trunc(r.width() - 35), std::trunc(r.height()));
    }
    return r;
}

QRectF CustomIndentTextField::placeholderRectForBounds(const QRectF &bounds) const
{
    // The placeholder keeps the full indented width even when the field is disabled.
    return QRectF(bounds.x() + 10, bounds.y(), bounds.width() - 10, bounds.height());
}

QRectF CustomIndentTextField::editingRectForBounds(const QRectF &bounds) const
{
    const QRectF text = textRectForBounds(bounds);
    // 25 points narrower than the text rect, so 280 wide becomes 255.
    return QRectF(text.x(), text.y(), text.width() - 25, text.height());
}

void CustomIndentTextField::drawPlaceholderInRect(QPainter &painter, const QRectF &rect)
{
    // Drawn in a fixed 14-point grey font, whatever the field's own font is.
    textdrawing::drawLine(painter, rect, placeholder(), kit::systemFont(14), textAlignment(),
                          Palette::rgb(199, 199, 199), false);
}

// --- CommonUITextField ---------------------------------------------------------------------------

void CommonUITextField::drawPlaceholderInRect(QPainter &painter, const QRectF &rect)
{
    // Unlike the indented field, this uses the field's own font.
    textdrawing::drawLine(painter, rect, placeholder(), font(), textAlignment(), QColor::fromRgbF(0.7f, 0.7f, 0.7f),
                          true);
}
