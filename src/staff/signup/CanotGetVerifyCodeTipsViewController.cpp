/*
 * Builds the help page for SMS codes that do not arrive: a heading, four numbered tips stacked
 * under it, and a 联系客服 button. The back action pops this page, and the button hands over to the
 * shared hotline routine.
 */
#include "staff/signup/CanotGetVerifyCodeTipsViewController.h"

#include "core/Validators.h"
#include "platform/ui/Label.h"
#include "ui/CommonUIButton.h"
#include "ui/Alerts.h"

CanotGetVerifyCodeTipsViewController::CanotGetVerifyCodeTipsViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void CanotGetVerifyCodeTipsViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    // Every label and the button go into this wrap view, which resizes with the root view. The
    // navigation bar is set up with wrap as well.
    auto *wrap = new kit::View(QRectF(0, 0, w, root->height()), root);
    wrap->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("收不到验证码");
    look.leftAction = [this] { popBack(); };
    setupScreenNavigationBar(navigationBarView_, root, wrap, look, this);

    auto *heading = new kit::Label(QRectF(15, 64, w - 30, 24), wrap);
    heading->setFont(kit::boldSystemFont(16));
    heading->setTextColor(QColor(51, 51, 51));
    heading->setText(QStringLiteral("收不到短信验证码？请检查："));

    const QStringList tips = {
        QStringLiteral("1. 手机号码是否填写正确，手机是否欠费停机。"),
        QStringLiteral("2. 短信是否被手机安全软件拦截，请查看拦截记录。"),
        QStringLiteral("3. 网络繁忙时短信可能延迟送达，请稍候再试。"),
        QStringLiteral("4. 多次获取仍收不到，请联系客服为您处理。"),
    };
    // The tips start at y = 96 and each one steps 48 down. The four labels sit at 96, 144, 192 and
    // 240, so y ends at 288. Each label is 44 high and wraps its text.
    qreal y = 96;
    for (const QString &tip : tips) {
        auto *label = new kit::Label(QRectF(15, y, w - 30, 44), wrap);
        label->setFont(kit::systemFont(15));
        label->setTextColor(QColor(105, 105, 105));
        label->setNumberOfLines(0);
        label->setText(tip);
        y += 48;
    }

    // The button sits 20 below the last tip's step: with the four tips that is y = 308.
    auto *contact = new CommonUIButton(QRectF(15, y + 20, w - 30, 44), wrap);
    contact->setButtonColor(1);
    contact->setTitle(QStringLiteral("联系客服"));
    contact->addTarget(this, [this] { contactCustomerService(); });
    contactButton_ = contact;
}

void CanotGetVerifyCodeTipsViewController::popBack()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void CanotGetVerifyCodeTipsViewController::contactCustomerService()
{
    // Whether the hotline is dialled or only shown is left to the shared routine.
    callServiceHotlineOrShowIt();
}
