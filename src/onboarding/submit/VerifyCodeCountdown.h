#pragma once
// The countdown of an SMS code button, shared by the sign-up page and the code page.
//
// Sending a code starts it: the button shows the start title with 30 seconds and takes no
// touches; each second counts down; below 2 seconds left it ends and the button is set by how
// many codes were sent: from the ninth on "联系客服" (calls the service hotline), at every third
// "收不到短信?" (opens the tips page, and resets itself 0.5 s later), otherwise the reset title
// with the resend action.
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"

#include <QObject>
#include <QPointer>
#include <functional>

class VerifyCodeCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int Seconds = 30;

    struct Looks {
        QString startTitle;       // "%1" for the seconds
        QString tickTitle;
        QString resetTitle;
        bool disablesButton = false;   // disabled rather than touch-blocked while counting
    };
    enum class ButtonRole { Resend, TipsPage, Hotline };

    VerifyCodeCountdown(kit::Button *button, Looks looks, QObject *parent);

    // The code button as the code pages show it before a code was asked for: "获取验证码" in blue,
    // grey when pressed or disabled, and disabled until a mobile is typed.
    static kit::Button *makeButton(const QRectF &frame, kit::View *parent, qreal fontSize);

    // What the button does when it reads as the reset title.
    std::function<void()> onResend;
    // Opens the tips page of a member whose codes do not arrive.
    std::function<void()> onTipsPage;
    // The countdown ended by itself (the sign-up page enables its mobile field again).
    std::function<void()> onEnded;

    void start();
    // Stops counting; the button keeps its title until set.
    void stop();
    void setButtonBySendCount();
    void resetButton();

    bool isCounting() const { return timer_.isValid(); }
    int secondsLeft() const { return secondsLeft_; }
    int sendCount() const { return sendCount_; }
    ButtonRole buttonRole() const { return role_; }

private:
    void tick();
    void tapped();
    void setCountingLook(bool counting);

    QPointer<kit::Button> button_;
    Looks looks_;
    kit::Timer timer_;
    int secondsLeft_ = 0;
    int sendCount_ = 0;
    ButtonRole role_ = ButtonRole::Resend;
};
