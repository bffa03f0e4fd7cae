/*
 * Builds the centred 17-point grey error label on a pale grey strip in one call; its frame always
 * starts at the origin, so the caller places it.
 */
#include "ui/InputFormatErrorLabel.h"
#include "platform/ui/Label.h"

kit::Label *inputFormatErrorLabel(const QString &text, kit::View *parent)
{
    auto *label = new kit::Label(QRectF(0, 0, 320, 44), parent);
    label->setText(text);
    label->setFont(kit::systemFont(17));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(QColor(140, 140, 140));
    label->setBackgroundColor(QColor(227, 227, 231));
    return label;
}
