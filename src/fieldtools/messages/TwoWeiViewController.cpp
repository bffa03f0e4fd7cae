/*
 * Builds the follow page and handles its two buttons. viewDidLoad fills a content view with two
 * white blocks under an imitation navigation bar. Each block holds a logo, a heading, a text and a
 * button. The WeChat button hands WeChat's scanner link to the platform when the platform can open
 * it, and shows an alert otherwise. The Weibo button pushes the in-app web page on the address
 * from weiboPage. The buttons exist only after viewDidLoad has run, and both the back and Weibo
 * actions rely on the screen being inside a navigation controller.
 */
#include "fieldtools/messages/TwoWeiViewController.h"

#include "fieldtools/LMWebViewController.h"
#include "platform/Config.h"
#include "platform/Image.h"
#include "platform/UrlOpener.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/Alerts.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/WidgetLoading.h"

const QUrl TwoWeiViewController::WeixinScanUrl(QStringLiteral("weixin://scanqrcode"));

TwoWeiViewController::TwoWeiViewController(QObject *parent) : kit::ViewController(parent) {}

QUrl TwoWeiViewController::weiboPage()
{
    // The address is the setting web/weiboPage, or the built-in default when the setting is
    // absent, passed through UrlOpener::webAddress before use.
    return kit::UrlOpener::webAddress(
        kit::Config::string(QStringLiteral("web/weiboPage"), QStringLiteral("https://m.weibo.cn/corvellalumio")));
}

kit::Button *TwoWeiViewController::makeBlock(qreal y, const QString &imageName, const QString &heading,
                                             const QString &text, const QString &buttonTitle)
{
    // Every block is 300 by 200 points at x = 10 and is parented to wrapContentView_, so
    // viewDidLoad must create that view before calling makeBlock.
    auto *block = new kit::View(QRectF(10, y, 300, 200), wrapContentView_);
    block->setBackgroundColor(Qt::white);
    block->setCornerRadius(5);
    auto *logo = new kit::ImageView(QRectF(15, 20, 60, 60), block);
    logo->setImage(kit::Image::imageNamed(imageName));
    auto *title = new kit::Label(QRectF(90, 20, 200, 24), block);
    title->setFont(kit::boldSystemFont(17));
    title->setText(heading);
    auto *body = new kit::Label(QRectF(90, 46, 200, 64), block);
    body->setFont(kit::systemFont(14));
    body->setTextColor(Palette::secondaryText());
    body->setNumberOfLines(0);
    body->setText(text);
    // The button leaves 15 points on either side (15 + 270 + 15 = 300). Only the button is
    // returned; the block and its labels stay alive as children of wrapContentView_.
    auto *button = new kit::Button(QRectF(15, 130, 270, 44), block);
    button->setBackgroundColor(Palette::accentBlue());
    button->setCornerRadius(5);
    button->setTitle(buttonTitle);
    button->setTitleColor(Qt::white);
    button->setTitleColor(Palette::accentBluePressed(), kit::ControlState::Highlighted);
    return button;
}

void TwoWeiViewController::viewDidLoad()
{
    kit::View *root = view();
    const qreal w = root->width();
    const qreal h = root->height();
    // Created before the blocks, which need it as their parent. The bar is added to root after it.
    wrapContentView_ = new kit::View(QRectF(0, 0, w, h), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, w, 44), root);

    // Block positions: y = 64 leaves 20 points under the 44-point bar, and the second block at 284
    // starts 20 points below the first one's end (64 + 200 = 264).
    weixinButton_ = makeBlock(64, QStringLiteral("twoWei_weixin"), QStringLiteral("Lumio微信公众号"),
                              QStringLiteral("扫一扫关注公众号，及时了解最新活动与产品资讯。"), QStringLiteral("打开微信扫一扫"));
    weixinButton_->addTarget(this, &TwoWeiViewController::weixinBtnAction);
    weiBoButton_ = makeBlock(284, QStringLiteral("twoWei_weibo"), QStringLiteral("Lumio官方微博"),
                             QStringLiteral("关注官方微博，分享展业经验，获取第一手消息。"), QStringLiteral("访问Lumio微博"));
    weiBoButton_->addTarget(this, &TwoWeiViewController::weiBoBtnAction);

    // A black view, the page in grey, the bar titled "关注Lumio" without a right button.
    ScreenNavigationBar look;
    look.title = QStringLiteral("关注Lumio");
    look.leftAction = [this] { backButtonClicked(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);
    root->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(Palette::pageBackground());
}

void TwoWeiViewController::backButtonClicked()
{
    if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void TwoWeiViewController::weixinBtnAction(kit::Button *)
{
    // The link is opened only when the platform reports that it can be opened; every other case
    // ends in the alert below.
    if (kit::UrlOpener::canOpenURL(WeixinScanUrl)) {
        kit::UrlOpener::open(WeixinScanUrl);
        return;
    }
    showAlert(QStringLiteral("温馨提示"), QStringLiteral("您的设备没有安装微信，请先安装微信！"));
}

void TwoWeiViewController::weiBoBtnAction(kit::Button *)
{
    auto *page = new LMWebViewController;
    page->setUrl(weiboPage());
    page->setTitle(QStringLiteral("Lumio微博"));
    // Without a navigation controller nothing would take the new page, so it is deleted here.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(page, true);
    else
        delete page;
}
