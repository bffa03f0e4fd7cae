/*
 * Gives a button the look of a table row. setup() fixes the title style and adds an orange
 * accessory label and a grey right arrow; the row type picks the background images and, on error,
 * the border. The check mark, error mark and border are image views that are taken off the button
 * and put back rather than rebuilt. The arrow is the exception: addAccessoryImageView deletes it
 * and makes a new one on each call.
 */
#include "ui/ImitateTableRowButton.h"

#include "platform/Image.h"

using kit::ControlState;

namespace {
// Cap insets used to stretch the stand-alone row's red border image to the button's size.
const kit::EdgeInsets kRedBorderCaps{5, 4, 5, 8};
}

ImitateTableRowButton::ImitateTableRowButton(const QRectF &frame, kit::View *parent) : kit::Button(frame, parent)
{
    setup();
}

ImitateTableRowButton::ImitateTableRowButton(const QRectF &frame, kit::View *parent, FromLayout)
    : kit::Button(frame, parent)
{
}

void ImitateTableRowButton::setup()
{
    titleLabel()->setFont(kit::boldSystemFont(17));
    setTitleColor(Qt::white, ControlState::Normal);
    setTitleColor(Palette::rgb(170, 170, 170), ControlState::Highlighted);
    setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    setContentEdgeInsets(kit::EdgeInsets{0, 8, 0, 0});

    // Placed from the frame at set-up time: on a 320-wide row the label spans x 225 to 305, left
    // of the arrow.
    auto *label = new kit::Label(QRectF(width() - 95, 0, 80, height()));
    label->setFont(kit::boldSystemFont(13));
    label->setTextColor(Palette::rgb(255, 153, 0));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(kit::TextAlignment::Center);
    setAccessoryLabel(label);

    setAccessoryArrowDirection(1);
}

void ImitateTableRowButton::setTableRowbuttonType(int type)
{
    tableRowbuttonType_ = type;
    QString normal, highlighted;
    switch (type) {
    case 1: normal = QStringLiteral("more_kuang_nor"); highlighted = QStringLiteral("more_kuang_pre"); break;
    case 2: normal = QStringLiteral("tableFirstrow"); highlighted = QStringLiteral("tableFirstrow_hl"); break;
    case 3: normal = QStringLiteral("tableLastrow"); highlighted = QStringLiteral("tableLastrow_hl"); break;
    default: normal = QStringLiteral("tableMiddlerow"); highlighted = QStringLiteral("tableMiddlerow_hl"); break;
    }
    setBackgroundImage(kit::Image::imageNamed(normal), ControlState::Normal);
    setBackgroundImage(kit::Image::imageNamed(highlighted), ControlState::Highlighted);
}

void ImitateTableRowButton::setAccessoryArrowDirection(int direction)
{
    accessoryArrowDirection_ = direction;
    addAccessoryImageView();
}

void ImitateTableRowButton::addAccessoryImageView()
{
    // The old arrow leaves the button at once and is deleted later, so repeated calls never stack
    // arrows.
    if (accessoryImageView_) {
        accessoryImageView_->removeFromSuperview();
        accessoryImageView_->deleteLater();
    }
    const QString name = accessoryArrowDirection_ == 2 ? QStringLiteral("blue_down_arrow") : QStringLiteral("more_right_nor");
    const QImage arrow = kit::Image::imageNamed(name);
    const QSizeF size = kit::Image::pointSizeOfImageNamed(name);
    // Placed 10 points in from the right edge and centred vertically: an 8 by 13 image on a 320 by
    // 44 row lands at x 302, y 15.5.
    accessoryImageView_ = new kit::ImageView(
        QRectF(width() - 10 - size.width(), (height() - size.height()) / 2, size.width(), size.height()), this);
    accessoryImageView_->setImage(arrow);
}

void ImitateTableRowButton::setAccessoryLabel(kit::Label *label)
{
    if (accessoryLabel_ == label)
        return;
    if (accessoryLabel_)
        accessoryLabel_->removeFromSuperview();
    accessoryLabel_ = label;
    if (label)
        addSubview(label);
}

kit::ImageView *ImitateTableRowButton::markView(QPointer<kit::ImageView> &slot, const QString &image)
{
    if (!slot) {
        // Made once as a 28-point square 36 points from the right; on a 44-high row, y 8 centres
        // it. A mark taken off earlier is added back below.
        slot = new kit::ImageView(QRectF(width() - 36, 8, 28, 28));
        slot->setImage(kit::Image::imageNamed(image));
    }
    if (slot->superview() != this)
        addSubview(slot);
    return slot;
}

void ImitateTableRowButton::setDisableAndAddCheckMark()
{
    setEnabled(false);
    // Keeps the background and images at their normal look although the button is disabled.
    setAdjustsImageWhenDisabled(false);
    markView(checkMarkImageView_, QStringLiteral("checkmark"));
    if (accessoryImageView_)
        accessoryImageView_->removeFromSuperview();
}

void ImitateTableRowButton::addErrorHightLight()
{
    markView(errorMarkImageView_, QStringLiteral("errorMark"));
    // The border is sized to the button when it is first made and reused afterwards.
    if (!borderImageView_)
        borderImageView_ = new kit::ImageView(QRectF(0, 0, width(), height()));
    switch (tableRowbuttonType_) {
    case 1: borderImageView_->setImage(kit::Image::imageNamed(QStringLiteral("redBorder_resize")), kRedBorderCaps); break;
    case 2: borderImageView_->setImage(kit::Image::imageNamed(QStringLiteral("border_firstRow"))); break;
    case 3: borderImageView_->setImage(kit::Image::imageNamed(QStringLiteral("border_lastRow"))); break;
    default: borderImageView_->setImage(QImage()); break;   // middle rows have no border
    }
    if (borderImageView_->superview() != this)
        addSubview(borderImageView_);
    if (accessoryImageView_)
        accessoryImageView_->removeFromSuperview();
}

void ImitateTableRowButton::removeErrorHighLight()
{
    if (errorMarkImageView_)
        errorMarkImageView_->removeFromSuperview();
    if (borderImageView_)
        borderImageView_->removeFromSuperview();
    // The arrow is rebuilt rather than re-added; the check mark is left as it is.
    addAccessoryImageView();
}
