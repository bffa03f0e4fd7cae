#pragma once
// The app's own buttons: the main action button with five colour styles, the wide blue button
// and the key of a number pad. Each styles itself in setup(), made in code or placed by a layout.
#include "platform/ui/Button.h"
#include "ui/WidgetLoading.h"

class CommonUIButton : public kit::Button {
    Q_OBJECT
public:
    explicit CommonUIButton(const QRectF &frame, kit::View *parent = nullptr);
    CommonUIButton(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib() { setup(); }

    // 1 "blue" (and any value not listed), 2 "red", 3 "yellow", 4 "green", 5 "gray".
    int buttonColor() const { return buttonColor_; }
    void setButtonColor(int style);
    static QString colorWord(int style);

private:
    void setup();
    int buttonColor_ = 0;
};

class CustomBlueButton : public kit::Button {
    Q_OBJECT
public:
    explicit CustomBlueButton(const QRectF &frame, kit::View *parent = nullptr);
    CustomBlueButton(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib() { setup(); }

private:
    void setup();
};

class MainViewKeyboardButton : public kit::Button {
    Q_OBJECT
public:
    explicit MainViewKeyboardButton(const QRectF &frame, kit::View *parent = nullptr);
    MainViewKeyboardButton(const QRectF &frame, kit::View *parent, FromLayout);
    void awakeFromNib() { setup(); }
    // The key turns grey while pressed.
    void setHighlighted(bool on) override;

private:
    void setup();
};
