/*
 * Styles three kinds of button from bundled images and colours. Each class's code constructor
 * calls setup at once. The layout constructor skips it, so awakeFromNib must run it after the
 * layout has placed the button. CommonUIButton picks its background images by a colour word for
 * its style, and the keyboard key repaints its background on every highlight change.
 */
#include "ui/CommonUIButton.h"

#include "platform/Image.h"

using kit::ControlState;

namespace {
// Cap insets for the colour backgrounds, so the corners stay unstretched at any button size.
const kit::EdgeInsets kColorButtonCaps{10, 7, 10, 7};
}

// --- CommonUIButton ------------------------------------------------------------------------------

CommonUIButton::CommonUIButton(const QRectF &frame, kit::View *parent) : kit::Button(frame, parent) { setup(); }

CommonUIButton::CommonUIButton(const QRectF &frame, kit::View *parent, FromLayout) : kit::Button(frame, parent) {}

void CommonUIButton::setup()
{
    // After setup the style is 1 (blue). Before setup, as on a layout-made button, buttonColor
    // reads 0.
    setButtonColor(1);
    setTitleColor(Qt::white, ControlState::Normal);
    setTitleColor(Palette::rgb(180, 180, 185), ControlState::Disabled);
    titleLabel()->setFont(kit::boldSystemFont(17));
}

// Any value not listed, such as 0 or 7, gives blue.
QString CommonUIButton::colorWord(int style)
{
    switch (style) {
    case 2: return QStringLiteral("red");
    case 3: return QStringLiteral("yellow");
    case 4: return QStringLiteral("green");
    case 5: return QStringLiteral("gray");
    default: return QStringLiteral("blue");
    }
}

void CommonUIButton::setButtonColor(int style)
{
    buttonColor_ = style;
    // Style 2 gives btn_red_bg and btn_red_bg_hl, and every style shares the disabled image
    // btn_all_bg_dis.
    const QString word = colorWord(style);
    setBackgroundImage(kit::Image::imageNamed(QStringLiteral("btn_%1_bg").arg(word)), ControlState::Normal,
                       kColorButtonCaps);
    setBackgroundImage(kit::Image::imageNamed(QStringLiteral("btn_%1_bg_hl").arg(word)), ControlState::Highlighted,
                       kColorButtonCaps);
    setBackgroundImage(kit::Image::imageNamed(QStringLiteral("btn_all_bg_dis")), ControlState::Disabled,
                       kColorButtonCaps);
    // The grey style is light: its title is black.
    setTitleColor(style == 5 ? QColor(Qt::black) : QColor(Qt::white), ControlState::Normal);
}

// --- CustomBlueButton ----------------------------------------------------------------------------

CustomBlueButton::CustomBlueButton(const QRectF &frame, kit::View *parent) : kit::Button(frame, parent) { setup(); }

CustomBlueButton::CustomBlueButton(const QRectF &frame, kit::View *parent, FromLayout) : kit::Button(frame, parent) {}

void CustomBlueButton::setup()
{
    // Fixed images, given without cap insets.
    setBackgroundImage(kit::Image::imageNamed(QStringLiteral("bluebutton_290")), ControlState::Normal);
    setBackgroundImage(kit::Image::imageNamed(QStringLiteral("bluebutton_290_hl")), ControlState::Highlighted);
    setBackgroundImage(kit::Image::imageNamed(QStringLiteral("bluebutton_290_disabled")), ControlState::Disabled);
    setTitleColor(Qt::white, ControlState::Normal);
    setTitleColor(Palette::rgb(128, 128, 128), ControlState::Disabled);
    titleLabel()->setFont(kit::boldSystemFont(17));
}

// --- MainViewKeyboardButton ----------------------------------------------------------------------

MainViewKeyboardButton::MainViewKeyboardButton(const QRectF &frame, kit::View *parent) : kit::Button(frame, parent)
{
    setup();
}

MainViewKeyboardButton::MainViewKeyboardButton(const QRectF &frame, kit::View *parent, FromLayout)
    : kit::Button(frame, parent)
{
}

void MainViewKeyboardButton::setup()
{
    setBackgroundColor(Qt::white);
    setTitleColor(Qt::black, ControlState::Normal);
    // The highlighted title is white, to read on the grey pressed background.
    setTitleColor(Qt::white, ControlState::Highlighted);
    setTitleColor(Palette::rgb(225, 225, 225), ControlState::Disabled);
    titleLabel()->setFont(kit::systemFont(32));
}

void MainViewKeyboardButton::setHighlighted(bool on)
{
    // The base class updates its state first. Then the background goes grey while pressed and back
    // to white on release.
    kit::Button::setHighlighted(on);
    setBackgroundColor(on ? Palette::rgb(198, 201, 205) : QColor(Qt::white));
}
