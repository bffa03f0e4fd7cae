#pragma once
// Busy tips and the network-error tip: the small overlay over the key window that says what the
// app is doing or what went wrong. At most one busy tip is kept at a time (the kept tip): a new
// tip hides it, hideShowingTip ends it.
#include <QImage>
#include <QString>

namespace kit { class ProgressHUD; }

// The interval that keeps a busy tip up until hideShowingTip.
inline constexpr double TipIntervalUntilHidden = 2147483647;

class Tips {
public:
    // A tip over the key window with the image (or, without one, the loading view) and the text.
    // TipIntervalUntilHidden keeps it until hideShowingTip; any other interval hides it after that
    // many seconds, and hideShowingTip does not touch it. Null when no window is up.
    static kit::ProgressHUD *showTipWithImage(const QImage &image, const QString &text, double interval);
    // The same with the overlay's circular progress indicator in place of a picture.
    static kit::ProgressHUD *showTipsText(const QString &text, double interval);
    // Hides the kept tip 0.2 s later, animated, and forgets it.
    static void hideShowingTip();
    // "网络连接异常,请稍后重试" with the image "network" for 1.5 s.
    static void showNetworkErrorTip();
    // What the user reads when the server accepted a request but its answer lacks what the
    // request is for (the connection was fine: the network is not to blame).
    static QString incompleteAnswerText() { return QStringLiteral("服务器返回的数据不完整,请稍后重试"); }
    // incompleteAnswerText for 1.5 s.
    static void showIncompleteAnswerTip();
    // The kept tip, or null.
    static kit::ProgressHUD *keptTip();
};
