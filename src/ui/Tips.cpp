/*
 * Shows one progress overlay on the key window at a time: every new tip first hides the kept one.
 * A tip shown with TipIntervalUntilHidden then becomes the kept one, held through a guarded
 * pointer that empties itself once the overlay is destroyed. Any other interval hides the tip on a
 * timer. The image, the annular progress mode or a 75-point loading view fills its centre.
 */
#include "ui/Tips.h"
#include "platform/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "ui/CVLLoadingView.h"

#include <QPointer>

namespace {

// The kept tip; it goes with its window, so a new sandbox never sees an old one.
QPointer<kit::ProgressHUD> &kept()
{
    static QPointer<kit::ProgressHUD> hud;
    return hud;
}

kit::ProgressHUD *showTip(const QImage &image, const QString &text, double interval, bool annular)
{
    // This runs even when no window is up, so asking for a tip always ends the kept one.
    Tips::hideShowingTip();
    kit::Window *window = kit::Window::keyWindow();
    if (!window)
        return nullptr;
    auto *hud = new kit::ProgressHUD(window);
    if (annular) {
        hud->setMode(kit::ProgressHUD::Mode::AnnularDeterminate);
    } else if (!image.isNull()) {
        hud->setCustomView(new kit::ImageView(image));
        hud->setMode(kit::ProgressHUD::Mode::CustomView);
    } else {
        hud->setCustomView(new CVLLoadingView(QRectF(0, 0, 75, 75)));
        hud->setMode(kit::ProgressHUD::Mode::CustomView);
    }
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setLabelText(text);
    hud->show(true);
    // The comparison is exact, so only the constant itself keeps the tip. A timed tip is never
    // remembered, and hideShowingTip leaves it alone.
    if (interval != TipIntervalUntilHidden)
        hud->hide(true, interval);
    else
        kept() = hud;
    return hud;
}

} // namespace

kit::ProgressHUD *Tips::showTipWithImage(const QImage &image, const QString &text, double interval)
{
    return showTip(image, text, interval, false);
}

kit::ProgressHUD *Tips::showTipsText(const QString &text, double interval)
{
    return showTip(QImage(), text, interval, true);
}

void Tips::hideShowingTip()
{
    QPointer<kit::ProgressHUD> &hud = kept();
    if (!hud)
        return;
    hud->hide(true, 0.2);
    // The pointer is cleared at once, so a second call before the overlay is gone does nothing.
    hud = nullptr;
}

void Tips::showNetworkErrorTip()
{
    showTipWithImage(kit::Image::imageNamed(QStringLiteral("network")), QStringLiteral("网络连接异常,请稍后重试"), 1.5);
}

void Tips::showIncompleteAnswerTip()
{
    showTipWithImage(kit::Image::imageNamed(QStringLiteral("errorMark")), incompleteAnswerText(), 1.5);
}

kit::ProgressHUD *Tips::keptTip()
{
    return kept();
}
