/*
 * Builds the help page: four white rows on a full-size content view under an imitation navigation
 * bar titled "Miravo". The help row pushes a web page with the tutorial. The hotline row reads a
 * configured number and, when the system can dial it, asks for confirmation through an alert whose
 * answer comes back to clickedButtonAtIndex. The view is built once, from viewDidLoad.
 */
#include "app/QuestionViewController.h"
#include "core/ServerAddress.h"

#include "core/Validators.h"
#include "fieldtools/LMWebViewController.h"
#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/UrlOpener.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/WidgetLoading.h"
#include "ui/Alerts.h"

namespace {

// Surrounding blanks are cut, so a value of only spaces counts as empty in
// serviceLineButtonClicked.
QString hotlineNumber()
{
    return kit::Config::string(QStringLiteral("service/hotline")).trimmed();
}

// Makes one left-aligned row with a 15-point left inset, a normal background image given 1-point
// edge insets, and a second image for the pressed state.
kit::Button *makeRow(const QRectF &frame, kit::View *parent, const QString &title)
{
    auto *button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(Qt::black);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->setContentEdgeInsets(kit::EdgeInsets{0, 15, 0, 0});
    button->setBackgroundColor(Qt::white);
    button->setBackgroundImage(kit::Image::imageNamed(QStringLiteral("button_line.png")), kit::ControlState::Normal,
                               kit::EdgeInsets{1, 1, 1, 1});
    button->setBackgroundImage(kit::Image::imageNamed(QStringLiteral("more_cell_bg_hl")), kit::ControlState::Highlighted);
    return button;
}

} // namespace

QuestionViewController::QuestionViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void QuestionViewController::viewDidLoad()
{
    _initView();
}

void QuestionViewController::_initView()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // Rows are 44 high with 20-point gaps between groups: help runs from 64 to 108, the two social
    // rows touch at 128 and 172 and end at 216, and the hotline row starts at 236.
    helpBtn_ = makeRow(QRectF(0, 64, w, 44), wrapContentView_, QStringLiteral("常用帮助"));
    helpBtn_->addTarget(this, &QuestionViewController::helpBtnTapped);
    weixinBtn_ = makeRow(QRectF(0, 128, w, 44), wrapContentView_, QStringLiteral("官方微信"));
    weixinBtn_->addTarget(this, &QuestionViewController::weixinBtnTapped);
    weiboBtn_ = makeRow(QRectF(0, 172, w, 44), wrapContentView_, QStringLiteral("官方微博"));
    weiboBtn_->addTarget(this, &QuestionViewController::weiboBtnTapped);
    serviceLineBtn_ = makeRow(QRectF(0, 236, w, 44), wrapContentView_, QStringLiteral("客服热线"));
    serviceLineBtn_->addTarget(this, [this] { serviceLineButtonClicked(); });

    // The bar is added after the content view, so it lies above it; setupScreenNavigationBar gets
    // both views and the back action.
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("Miravo");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
}

void QuestionViewController::helpBtnTapped(kit::Button *)
{
    // Without a navigation controller the tap does nothing.
    kit::NavigationController *nav = navigationController();
    if (!nav)
        return;
    auto *page = new LMWebViewController;
    page->setUrl(ServerAddress::url(QStringLiteral("/Corvella-Miravo/3g/tutorial.html")));
    page->setTitle(QStringLiteral("常用帮助"));
    nav->pushViewController(page, true);
}

void QuestionViewController::weixinBtnTapped(kit::Button *)
{
}

void QuestionViewController::weiboBtnTapped(kit::Button *)
{
}

void QuestionViewController::serviceLineButtonClicked()
{
    const QString number = hotlineNumber();
    // Without a number the user is told so; a system that cannot dial shows the number to be copied
    // at once instead of asking first.
    if (number.isEmpty() || !kit::UrlOpener::canOpenURL(QUrl(QStringLiteral("tel:") + number))) {
        callServiceHotlineOrShowIt();
        return;
    }
    // The number is shown in the question, and this page is the alert's delegate, so the answer
    // arrives in clickedButtonAtIndex.
    auto *alert = new kit::AlertView(QString(), QStringLiteral("确定拨打%1?").arg(number), this, QStringLiteral("取消"),
                                     {QStringLiteral("确定")});
    alert->show();
}

void QuestionViewController::clickedButtonAtIndex(kit::AlertView *, int buttonIndex)
{
    // Only index 1 goes on to the call; any other index does nothing.
    if (buttonIndex == 1)
        callServiceHotlineOrShowIt();
}

void QuestionViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
