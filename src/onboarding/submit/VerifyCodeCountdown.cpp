/*
 * Runs the code button's countdown on a repeating one-second timer and decides what the button
 * does once it ends. start arms the timer and counts the send. tick lowers the title until fewer
 * than 2 seconds remain. setButtonBySendCount then picks the role that tapped dispatches on:
 * resend, tips page or hotline.
 */
#include "onboarding/submit/VerifyCodeCountdown.h"

#include "core/Validators.h"
#include "platform/ui/Label.h"
#include "ui/Alerts.h"

kit::Button *VerifyCodeCountdown::makeButton(const QRectF &frame, kit::View *parent, qreal fontSize)
{
    auto *button = new kit::Button(frame, parent);
    button->setTitle(QStringLiteral("获取验证码"));
    button->titleLabel()->setFont(kit::systemFont(fontSize));
    button->setTitleColor(QColor(30, 185, 243));
    button->setTitleColor(QColor(140, 140, 140), kit::ControlState::Highlighted);
    button->setTitleColor(QColor(140, 140, 140), kit::ControlState::Disabled);
    button->setEnabled(false);
    return button;
}

VerifyCodeCountdown::VerifyCodeCountdown(kit::Button *button, Looks looks, QObject *parent)
    : QObject(parent), button_(button), looks_(std::move(looks))
{
    // Every tap on the button goes through tapped, which acts according to the current role.
    if (button_)
        button_->addTarget(this, [this] { tapped(); });
}

void VerifyCodeCountdown::setCountingLook(bool counting)
{
    if (!button_)
        return;
    // With disablesButton set, the button greys out while counting; otherwise it only stops taking
    // touches and keeps its enabled look.
    if (looks_.disablesButton)
        button_->setEnabled(!counting);
    else
        button_->setUserInteractionEnabled(!counting);
}

void VerifyCodeCountdown::start()
{
    secondsLeft_ = Seconds;
    ++sendCount_;
    if (button_)
        button_->setTitle(looks_.startTitle.arg(Seconds));
    setCountingLook(true);
    timer_.schedule(1.0, true, [this] { tick(); });
}

void VerifyCodeCountdown::stop()
{
    timer_.invalidate();
}

void VerifyCodeCountdown::tick()
{
    // Starting from 30, the 29th tick shows 1 and the 30th ends the count, so the title never
    // shows 0.
    if (secondsLeft_ < 2) {
        stop();
        if (onEnded)
            onEnded();
        setButtonBySendCount();
        return;
    }
    --secondsLeft_;
    if (button_)
        button_->setTitle(looks_.tickTitle.arg(secondsLeft_));
}

void VerifyCodeCountdown::setButtonBySendCount()
{
    // The hotline check comes first, so the ninth send shows 联系客服 even though 9 is a multiple of
    // 3. Sends 3 and 6 get the tips role, and all other sends get the reset title.
    if (sendCount_ >= 9) {
        role_ = ButtonRole::Hotline;
        if (button_)
            button_->setTitle(QStringLiteral("联系客服"));
        setCountingLook(false);
    } else if (sendCount_ > 0 && sendCount_ % 3 == 0) {
        role_ = ButtonRole::TipsPage;
        if (button_)
            button_->setTitle(QStringLiteral("收不到短信?"));
        setCountingLook(false);
    } else {
        resetButton();
    }
}

void VerifyCodeCountdown::resetButton()
{
    // Stopping first means a reset also ends a count that is still running.
    stop();
    role_ = ButtonRole::Resend;
    if (button_)
        button_->setTitle(looks_.resetTitle);
    setCountingLook(false);
}

void VerifyCodeCountdown::tapped()
{
    switch (role_) {
    case ButtonRole::Hotline:
        callServiceHotlineOrShowIt();
        break;
    case ButtonRole::TipsPage:
        if (onTipsPage)
            onTipsPage();
        // A code asked for meanwhile (a page that resets its button on leaving allows it) keeps
        // its countdown.
        kit::after(0.5, [this] {
            if (!isCounting())
                resetButton();
        }, this);
        break;
    case ButtonRole::Resend:
        // If onResend is not set, a tap in this role does nothing.
        if (onResend)
            onResend();
        break;
    }
}
