/*
 * Builds and drives the home dashboard. loadView lays out seventeen tiles in a fixed-width scroll
 * view under an imitation navigation bar, with a notice strip hidden under the bar and two count
 * badges. viewDidLoad defers the login screen, starts the client-version check and subscribes to
 * four notifications: one re-runs the forced-upgrade check, one the audit notice, and one each of
 * the two badges. Tiles open their screens through push, and the opening and merchant-list tiles
 * first refresh the account's real-name data through refreshThenGate. Every alert raised here
 * carries a tag, and clickedButtonAtIndex acts on that tag.
 */
#include "app/MainHomeViewController.h"
#include "app/AppDelegate.h"
#include "app/AboutViewController.h"
#include "app/AdaptMobileViewController.h"
#include "app/MiravoLoginViewController.h"
#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "core/Units.h"
#include "fieldtools/LMWebViewController.h"
#include "fieldtools/maps/MapsViewController.h"
#include "fieldtools/performance/performanceRankingVC.h"
#include "fieldtools/messages/LMMessageListViewController.h"
#include "fieldtools/messages/TwoWeiViewController.h"
#include "fieldtools/messages/lumioTabloidVC.h"
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "portfolio/MyMerchantsViewController.h"
#include "portfolio/prospects/MyBusinessMainViewController.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/InformationPageType.h"
#include "staff/account/PreCertificationViewController.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/LumioTabloidList.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Image.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Vendor.h"
#include "platform/ui/Button.h"
#include "platform/ui/FeedbackViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "ui/ImitateNavigationBarView.h"


namespace {

const QColor ContentBackground(240, 240, 245);
// An 80-point tile puts four columns across the 320-point content width.
constexpr qreal TileWidth = 80;
constexpr qreal TileHeight = 89;
constexpr qreal TipsStripHeight = 40;

// The maker's mobile web site (the product videos); the business server's host by default.
QString makerMobileSite()
{
    // The address comes from configuration, and the server base address is used when no value is
    // set. Trailing slashes are chopped so that an appended path starting with "/" gives a single
    // slash; for example, "x//" becomes "x".
    QString site = kit::Config::string(QStringLiteral("web/makerMobileSite"), kit::Config::serverBaseUrl());
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

} // namespace

MainHomeViewController::MainHomeViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("MainHomeViewController"));
}

// A gate still waiting for its refresh (ScreenRequest) ends with the screen, and so does its tip.
MainHomeViewController::~MainHomeViewController() = default;

// --- page ---

void MainHomeViewController::loadView()
{
    const QRectF screen = kit::Window::screenBounds();
    auto *root = new kit::View(QRectF(0, 0, screen.width(), screen.height()));
    setView(root);

    wrapContentView_ = new kit::View(root->bounds(), root);
    wrapContentView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

    // The scroll view starts at y 44, just under the 44-point bar, and fills the rest of the
    // screen's height.
    wrapScrollView_ = new kit::ScrollView(QRectF(0, 44, 320, screen.height() - 44), wrapContentView_);
    wrapScrollView_->setShowsHorizontalScrollIndicator(false);
    // The tiles and badges live in this view. Its height of 534 is six tile rows of 89, and the
    // same height is set as the scroll content size in _initView.
    countView_ = new kit::View(QRectF(0, 0, 320, 534), wrapScrollView_);

    speedOpenButton_ = makeTile(0, QStringLiteral("speedOpen"), QStringLiteral("开通商户"));
    myMerchantsButton_ = makeTile(1, QStringLiteral("myMerchants"), QStringLiteral("我的商户"));
    myBusinessOpportunitiesButton_ = makeTile(2, QStringLiteral("myBusinessOpportunities"), QStringLiteral("我的商机"));
    messageCenterButton_ = makeTile(3, QStringLiteral("messageCenter"), QStringLiteral("消息中心"));
    lumioTabloidBtn_ = makeTile(4, QStringLiteral("LumioTabloid"), QStringLiteral("Lumio小报"));
    mapsBtn_ = makeTile(5, QStringLiteral("VisitTrajectory"), QStringLiteral("签到"));
    rankinglistButton_ = makeTile(6, QStringLiteral("rankinglist"), QStringLiteral("业绩排行"));
    transactionsSummaryButton_ = makeTile(7, QStringLiteral("transactionsSummary"), QStringLiteral("交易汇总"));
    orderLumioBtn_ = makeTile(8, QStringLiteral("orderLumio"), QStringLiteral("订购Lumio"));
    safetyQualificationButton_ = makeTile(9, QStringLiteral("safetyQualification"), QStringLiteral("安全资质"));
    productShowButton_ = makeTile(10, QStringLiteral("productShow"), QStringLiteral("产品展示"));
    // The product tile and the video tile share one action. The tags 6 and 7 are how
    // productShowButtonAction tells them apart.
    productShowButton_->setTag(6);
    videoButton_ = makeTile(11, QStringLiteral("video"), QStringLiteral("视频介绍"));
    videoButton_->setTag(7);
    adaptMobileButton_ = makeTile(12, QStringLiteral("adaptMobile"), QStringLiteral("适配机型"));
    questionButton_ = makeTile(13, QStringLiteral("operationGuide"), QStringLiteral("使用指南"));
    aboutButton_ = makeTile(14, QStringLiteral("about"), QStringLiteral("关于我们"));
    feedbackButton_ = makeTile(15, QStringLiteral("feedback"), QStringLiteral("意见反馈"));
    attentionButton_ = makeTile(16, QStringLiteral("attention"), QStringLiteral("关注我们"));

    // The layout's wiring of the tiles.
    speedOpenButton_->addTarget(this, &MainHomeViewController::speedOpenButtonAction);
    myMerchantsButton_->addTarget(this, &MainHomeViewController::myMerchantsButtonAction);
    myBusinessOpportunitiesButton_->addTarget(this, &MainHomeViewController::myBusinessOpportunitiesButtonAction);
    messageCenterButton_->addTarget(this, &MainHomeViewController::messageCenterButtonAction);
    lumioTabloidBtn_->addTarget(this, &MainHomeViewController::lumioTabloidBtnAction);
    mapsBtn_->addTarget(this, &MainHomeViewController::mapSignINBtnAction);
    rankinglistButton_->addTarget(this, &MainHomeViewController::rankinglistBtnAction);
    transactionsSummaryButton_->addTarget(this, &MainHomeViewController::transactionsSummaryButtonAction);
    orderLumioBtn_->addTarget(this, &MainHomeViewController::orderLumioVCBtnAct);
    safetyQualificationButton_->addTarget(this, &MainHomeViewController::safetyQualificationButtonAction);
    productShowButton_->addTarget(this, &MainHomeViewController::productShowButtonAction);
    videoButton_->addTarget(this, &MainHomeViewController::productShowButtonAction);
    adaptMobileButton_->addTarget(this, &MainHomeViewController::AdaptMobileButtonAction);
    questionButton_->addTarget(this, &MainHomeViewController::questionButtonAction);
    aboutButton_->addTarget(this, &MainHomeViewController::aboutButtonAction);
    feedbackButton_->addTarget(this, &MainHomeViewController::feedbackButtonAction);
    attentionButton_->addTarget(this, &MainHomeViewController::twoWeiBtnAction);

    // Count badges at the top right of their tiles.
    const auto badgeFor = [this](kit::Button *tile) {
        // The badge sits 52 points right of the tile's left edge and is 26 wide, so it ends at 78,
        // inside the 80-point tile. It starts hidden until updateBadge has a non-zero count.
        auto *badge = new kit::Label(QRectF(tile->x() + 52, tile->y() + 6, 26, 18), countView_);
        badge->setHidden(true);
        return badge;
    };
    messageCountView_ = badgeFor(messageCenterButton_);
    lumioTabloidCountView_ = badgeFor(lumioTabloidBtn_);

    // The notice strip lies over the tiles and under the bar, and slides down out of the bar.
    showTipsView_ = new kit::View(QRectF(0, 0, 320, TipsStripHeight), wrapContentView_);
    showTipsView_->setBackgroundColor(QColor(255, 248, 220));
    showTipsLable_ = new kit::Label(QRectF(10, 0, 300, TipsStripHeight), showTipsView_);
    showTipsLable_->setFont(kit::systemFont(13));
    showTipsLable_->setTextColor(QColor(178, 56, 56));
    showTipsLable_->setNumberOfLines(2);

    // The bar is made last so it covers the strip at rest, and _initView brings it to the front
    // again.
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), wrapContentView_);
}

kit::Button *MainHomeViewController::makeTile(int index, const QString &image, const QString &title)
{
    // The index is laid out row by row, four tiles to a row. For example, tile 13 lands in column
    // 13 % 4 = 1 and row 13 / 4 = 3, at (80, 267).
    const qreal x = (index % 4) * TileWidth;
    const qreal y = (index / 4) * TileHeight;
    auto *tile = new kit::Button(QRectF(x, y, TileWidth, TileHeight), countView_);
    tile->setObjectName(title);
    // Until its picture is loaded a tile shows its name.
    tile->setTitle(title);
    tile->setTitleColor(QColor(60, 60, 60));
    tile->setTitleColor(QColor(30, 185, 243), kit::ControlState::Highlighted);
    tile->setTitleColor(QColor(180, 180, 180), kit::ControlState::Disabled);
    tile->titleLabel()->setFont(kit::systemFont(14));
    tile->setBackgroundColor(Qt::white);
    tile->setBorder(0.5, QColor(220, 220, 225));
    // Only tiles given a picture name are queued for loadTilePictures. Every tile made in loadView
    // has one.
    if (!image.isEmpty())
        tilePictures_.append({tile, image});
    return tile;
}

void MainHomeViewController::loadTilePictures()
{
    // The flag is set before the loop, so viewWillAppear calls this only once, even when some
    // pictures fail to load.
    tilePicturesLoaded_ = true;
    for (const TilePicture &p : std::as_const(tilePictures_)) {
        const QImage normal = kit::Image::imageNamed(p.image);
        // A tile whose picture is missing, or whose button is gone, keeps the text style given in
        // makeTile.
        if (normal.isNull() || !p.tile)
            continue;
        // The title, background and border are cleared so that the picture replaces the text style
        // instead of sitting on top of it.
        p.tile->setTitle(QString());
        p.tile->setBackgroundColor(QColor());
        p.tile->setBorder(0, QColor());
        p.tile->setImage(normal, kit::ControlState::Normal);
        p.tile->setImage(kit::Image::imageNamed(p.image + QStringLiteral("_press")), kit::ControlState::Highlighted);
        // A tile that cannot be used now (the opening tile during an audit) is shown in grey.
        p.tile->setImage(normal.convertToFormat(QImage::Format_Grayscale8), kit::ControlState::Disabled);
    }
}

void MainHomeViewController::viewDidLoad()
{
    QPointer<MainHomeViewController> self(this);
    // The login check runs on a later turn of the run loop, after the rest of viewDidLoad. The
    // guard skips it if the screen has been destroyed by then.
    kit::after(0, [self] {
        if (self)
            self->showLoginView();
    }, this);
    _initView();
    sendCheckClientVersion();

    auto &center = kit::NotificationCenter::defaultCenter();
    // Each observer holds only a guarded pointer, so a notification that arrives after the screen
    // is gone does nothing.
    center.addObserver(this, UIApplicationDidBecomeActiveNotification, [self](const kit::Notification &) {
        if (self)
            self->forcedToUpgradeVersion();
    });
    center.addObserver(this, NeedGetMerchantsAuditStatusNotification, [self](const kit::Notification &) {
        if (self)
            self->showTipsAction();
    });
    center.addObserver(this, RefreshunReadMessagesCountNotification, [self](const kit::Notification &) {
        if (self)
            self->RefreshunReadMessagesCountFun();
    });
    center.addObserver(this, RefreshunReadLumioTabloidCountNotification, [self](const kit::Notification &) {
        if (self)
            self->RefreshunReadLumioTabliodCountFun();
    });
}

void MainHomeViewController::_initView()
{
    view()->setBackgroundColor(Qt::black);
    wrapContentView_->setBackgroundColor(ContentBackground);
    wrapContentView_->bringSubviewToFront(navigationBarView_);
    navigationBarView_->titleLabel()->setText(QStringLiteral("Miravo"));
    if (kit::Button *right = navigationBarView_->rightButton()) {
        right->setTitle(QStringLiteral("我的信息"));
        right->addTarget(this, &MainHomeViewController::MyHomeAction);
    }
    // The dashboard is the stack's root, so its bar gets no left button.
    navigationBarView_->setLeftButton(nullptr);
    navigationBarView_->setHideBottomLine(true);

    wrapScrollView_->setContentSize(QSizeF(320, 534));
    wrapScrollView_->setScrollEnabled(true);

    whiteView_ = new kit::View(QRectF(0, -200, 106, 105), countView_);
    whiteView_->setBackgroundColor(Qt::white);
}

void MainHomeViewController::viewDidAppear(bool)
{
    // The dashboard is where a session rests: after a while here with nothing over it, the web
    // engine starts in the background, so that the first web page opens as fast as later ones.
    QPointer<MainHomeViewController> self(this);
    kit::WebView::warmUpEngineWhenIdle(view(), 2.0, [self] {
        // The test runs when the idle time comes. It fails if the screen is gone, if something is
        // presented over the stack, or if another screen has been pushed on top.
        kit::NavigationController *nav = self ? self->navigationController() : nullptr;
        return nav && !nav->presentedViewController() && nav->topViewController() == self;
    });
}

void MainHomeViewController::viewWillDisappear(bool)
{
    // Cancelling on the way out keeps a pending warm-up from starting while another screen is in
    // front.
    kit::WebView::cancelEngineWarmUp();
}

void MainHomeViewController::viewWillAppear(bool)
{
    // The bulletin badge is refreshed on every appearance. The message badge changes only through
    // its notification.
    RefreshunReadLumioTabliodCountFun();
    AppDelegate *app = AppDelegate::sharedAppDelegate();
    // The pictures are drawn when the staff member first sees the page, not behind the login
    // screen at start.
    if (!tilePicturesLoaded_ && app->isLogin())
        loadTilePictures();
    // While the flag is set, each appearance refreshes the real-name data, and the flag is cleared
    // only when that refresh returns code 0. The guard covers a delegate that is gone by the time
    // the reply arrives.
    if (app->isNeedCertification()) {
        QPointer<AppDelegate> appGuard(app);
        AccountInfo::sharedAccountInfo()->getRealNameAuthInfoWithResultBlock([appGuard](int code, const QString &) {
            if (appGuard && code == 0)
                appGuard->setIsNeedCertification(false);
        });
    }
}

void MainHomeViewController::push(kit::ViewController *screen)
{
    // A null screen is ignored. Without a navigation controller the screen is deleted, because
    // nothing else would own it.
    if (!screen)
        return;
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

// --- login ---

void MainHomeViewController::showLoginView()
{
    if (AppDelegate::sharedAppDelegate()->isLogin())
        return;
    auto *login = new MiravoLoginViewController;
    auto *nav = new kit::NavigationController(login);
    nav->setNavigationBarHidden(true);
    presentViewController(nav, true);
    // If the presentation did not take, nothing is presenting the navigation controller, so it is
    // deleted here.
    if (!nav->presentingViewController())
        delete nav;
}

// --- tiles ---

void MainHomeViewController::refreshThenGate(std::function<void()> gate)
{
    // This tip stays up until hideShowingTip is called in the refresh's callback.
    AppDelegate::sharedAppDelegate()->showTipWithImage(QImage(), QStringLiteral("数据加载中..."), TipIntervalUntilHidden);
    QPointer<MainHomeViewController> self(this);
    // The request is held by gateRequest_, so it ends with the screen. The callback's guard then
    // keeps a late reply from reaching a destroyed screen.
    gateRequest_.hold(AccountInfo::sharedAccountInfo()->getRealNameAuthInfoWithResultBlock(
        [self, gate](int code, const QString &text) {
            if (!self)
                return;
            AppDelegate *app = AppDelegate::sharedAppDelegate();
            app->hideShowingTip();
            // The outcomes are as follows. Code -2 shows the network-error tip. Code 1 with the
            // text "1006" presents the login screen. Code 0 runs the gate. Any other code only
            // hides the tip.
            if (code == -2)
                app->showNetworkErrorTip();
            else if (code == 1 && text == QLatin1String("1006"))
                PresentLogin::presentLoginViewControllerWithDelegate(self, nullptr);
            else if (code == 0)
                gate();
        }));
}

void MainHomeViewController::speedOpenButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("speedOpenBtnClick"));
    QPointer<MainHomeViewController> self(this);
    // The gate runs only from refreshThenGate's callback, after that callback's own check that the
    // screen still exists, so self is set here.
    refreshThenGate([self] {
        AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
        const int userStatus = AccountStatus::value(session->userStatus());
        const int authStatus = AccountStatus::value(session->authStatus());
        // Opening a merchant needs userStatus 0 and an auth status that is not blocked. Refused
        // data goes to the certification intro, and every other case goes to the merchant-type
        // wizard. Anything else gets the disabled-account alert, whose button presents the login
        // screen.
        if (userStatus == 0 && !AccountStatus::isBlockedAuthStatus(authStatus)) {
            if (AccountStatus::isAuditRefusedData(authStatus))
                self->push(new PreCertificationViewController);
            else
                self->push(new SelectedMarchantsTypeViewController);
        } else {
            auto *alert = new kit::AlertView(QStringLiteral("温馨提示"), QStringLiteral("您的账号已被禁用！"), self,
                                             QStringLiteral("确定"));
            alert->setTag(MainHomeAlertAccountDisabled);
            alert->show();
        }
    });
}

void MainHomeViewController::myMerchantsButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("myMerchantsBtnClick"));
    QPointer<MainHomeViewController> self(this);
    refreshThenGate([self] {
        AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
        const int userStatus = AccountStatus::value(session->userStatus());
        const int authStatus = AccountStatus::value(session->authStatus());
        // This rule is looser than the one for opening a merchant. For example, userStatus 2
        // passes here but not there, and only 1 and 3 are turned away.
        if (userStatus != 1 && userStatus != 3 && !AccountStatus::isBlockedAuthStatus(authStatus)) {
            if (AccountStatus::isAuditRefusedData(authStatus)) {
                auto *alert = new kit::AlertView(QStringLiteral("账号资料未通过审核"),
                                                 QStringLiteral("您的账号资料未通过审核，请先提交您本人的身份信息"), self,
                                                 QStringLiteral("取消"), {QStringLiteral("去认证")});
                // On this alert, cancelling still opens the merchant list, while the other button
                // opens the information page; both are handled in clickedButtonAtIndex.
                alert->setTag(MainHomeAlertDataNotApproved);
                alert->show();
            } else {
                self->openMerchantList();
            }
        } else {
            auto *alert = new kit::AlertView(QStringLiteral("温馨提示"), QStringLiteral("您的账号已被禁用！"), self,
                                             QStringLiteral("确定"));
            alert->setTag(MainHomeAlertAccountDisabled);
            alert->show();
        }
    });
}

void MainHomeViewController::openMerchantList() { push(new MyMerchantsViewController); }

void MainHomeViewController::openInformationPage()
{
    // The page's kind by the one rule the page itself applies after its refresh.
    auto *page = new DeviceAuthorizedViewController;
    page->setType(InformationPage::typeFor(*AccountInfo::sharedAccountInfo()));
    push(page);
}

void MainHomeViewController::myBusinessOpportunitiesButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("myBusinessOpportunitiesBtnClick"));
    // This goes to the navigation controller directly, not through push, so no screen is made when
    // there is no navigation controller.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(new MyBusinessMainViewController, true);
}

void MainHomeViewController::messageCenterButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("messageCenterBtnClick"));
    // The badge is hidden on entry, and shown again at the next message-count notification that
    // brings a non-zero count.
    messageCountView_->setHidden(true);
    push(new LMMessageListViewController);
}

void MainHomeViewController::lumioTabloidBtnAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("lumioTabloidBtnClick"));
    push(new lumioTabloidVC);
}

void MainHomeViewController::safetyQualificationButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("safetyQualificationBtnClick"));
    openWebPage(safetyQualificationPage());
}

void MainHomeViewController::questionButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("questionBtnClick"));
    openWebPage(questionPage());
}

void MainHomeViewController::productShowButtonAction(kit::Button *sender)
{
    // A null sender, or any tag other than 6 or 7, logs no event. productShowPage gives such a tag
    // an empty page.
    const int tag = sender ? sender->tag() : 0;
    if (tag == 6)
        kit::Analytics::event(QStringLiteral("productShowBtnClick"));
    else if (tag == 7)
        kit::Analytics::event(QStringLiteral("videoBtnClick"));
    openWebPage(productShowPage(tag));
}

void MainHomeViewController::transactionsSummaryButtonAction(kit::Button *)
{
    // An access token that does not start with "DPT" gets the alert and no page, and no event is
    // logged for it.
    if (!AccountInfo::sharedAccountInfo()->accessToken().startsWith(QLatin1String("DPT"))) {
        kit::AlertView::show(QString(), QStringLiteral("现网暂不支持此功能"), QStringLiteral("取消"));
        return;
    }
    kit::Analytics::event(QStringLiteral("transactionsSummaryButtonClick"));
    openWebPage(transactionsSummaryPage());
}

void MainHomeViewController::orderLumioVCBtnAct(kit::Button *)
{
    openWebPage(orderLumioPage());
}

void MainHomeViewController::aboutButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("aboutBtnClick"));
    push(new AboutViewController);
}

void MainHomeViewController::AdaptMobileButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("AdaptMobileBtnClick"));
    push(new AdaptMobileViewController);
}

void MainHomeViewController::twoWeiBtnAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("twoWeiBtnClick"));
    push(new TwoWeiViewController);
}

void MainHomeViewController::mapSignINBtnAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("mapsBtnClick"));
    push(new MapsViewController(MapsViewController::SignInMode));
}

void MainHomeViewController::rankinglistBtnAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("rankinglistBtnClick"));
    push(new performanceRankingVC);
}

void MainHomeViewController::feedbackButtonAction(kit::Button *)
{
    kit::Analytics::event(QStringLiteral("feedbackBtnClick"));
    // The analytics key is set as the feedback app key before the screen is pushed.
    const QString appKey = kit::Vendor::analyticsKey();
    kit::Feedback::setAppkey(appKey);
    push(new kit::FeedbackViewController);
}

void MainHomeViewController::MyHomeAction()
{
    kit::Analytics::event(QStringLiteral("MyHomeClick"));
    openInformationPage();
}

// --- web pages ---

MainHomeViewController::WebPage MainHomeViewController::safetyQualificationPage()
{
    return {ServerAddress::url(QStringLiteral("/Corvella-Miravo/3g/qualification.html")), QStringLiteral("安全资质")};
}

MainHomeViewController::WebPage MainHomeViewController::questionPage()
{
    return {ServerAddress::url(QStringLiteral("/Corvella-Miravo/3g/tutorial.html")), QStringLiteral("使用指南")};
}

MainHomeViewController::WebPage MainHomeViewController::productShowPage(int tag)
{
    if (tag == 6)
        return {ServerAddress::url(QStringLiteral("/Corvella-Miravo/3g/other/603.html")), QStringLiteral("产品展示")};
    // Unlike the other pages, this address is built from makerMobileSite instead of ServerAddress.
    // The path is appended to the site after its trailing slashes have been chopped.
    if (tag == 7)
        return {QUrl(makerMobileSite() + QStringLiteral("/other/lumio-videos/")), QStringLiteral("视频介绍")};
    return {};
}

MainHomeViewController::WebPage MainHomeViewController::orderLumioPage()
{
    // The access token goes out under the query key "tikct".
    return {ServerAddress::url(QStringLiteral("/Corvella-Miravo/mall/redirectToGoodsList"),
                         {{QStringLiteral("tikct"), AccountInfo::sharedAccountInfo()->accessToken()}}),
            QStringLiteral("订购Lumio")};
}

MainHomeViewController::WebPage MainHomeViewController::transactionsSummaryPage()
{
    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    // The page receives the access token, the proxy-admin flag and the member id, the last one
    // written as decimal text.
    return {ServerAddress::url(QStringLiteral("/Miravo/gather_trade/index.html"),
                         {{QStringLiteral("access_token"), session->accessToken()},
                          {QStringLiteral("proxyAdminFlag"), session->proxyAdminFlag()},
                          {QStringLiteral("systemId"), QString::number(session->memberId())}}),
            QStringLiteral("交易汇总")};
}

void MainHomeViewController::openWebPage(const WebPage &page)
{
    auto *web = new LMWebViewController;
    web->setUrl(page.url);
    web->setTitle(page.title);
    push(web);
}

// --- audit notices ---

void MainHomeViewController::showTipsAction()
{
    if (!AppDelegate::sharedAppDelegate()->isLogin())
        return;
    // With neither 3G nor WiFi, the strip slides down showing whatever text it last held, and the
    // opening tile's state is left as it was.
    if (!Units::IsEnable3G() && !Units::IsEnableWiFi()) {
        slideTipsDown();
        return;
    }
    // The strip is put away and the opening tile re-enabled first, so an account whose auth status
    // raises no notice ends up with a usable tile.
    slideTipsUp();
    speedOpenButton_->setEnabled(true);

    AccountInfo::Ptr session = AccountInfo::sharedAccountInfo();
    QString strip;
    // Auth statuses 1, 2, 4 and 6 each set a strip text and disable the opening tile, which then
    // shows its grey picture. These cases return before the data-status check.
    switch (AccountStatus::value(session->authStatus())) {
    case 1:
        strip = QStringLiteral("您的账号等待审核中,请联系直属代理商,尽快审核通过!");
        break;
    case 2:
    case 4:
        strip = QStringLiteral("您的账号未审核通过，暂时不能开通商户");
        break;
    case 6:
        strip = QStringLiteral("您的账号未认证通过，暂时不能开通商户");
        break;
    default:
        break;
    }
    if (!strip.isEmpty()) {
        showTipsLable_->setText(strip);
        slideTipsDown();
        speedOpenButton_->setEnabled(false);
        return;
    }

    QString message;
    // Data statuses 1, 3, 4, 5 and 6 raise the notice alert, whose other button opens the
    // information page. Any other data status raises nothing.
    switch (AccountStatus::value(session->dataStatus())) {
    case 1:
        message = QStringLiteral("您提交的身份证信息已通过审核，可点击查看您的最新资料。");
        break;
    case 3:
        message = QStringLiteral("您提交的身份证信息未通过审核，请修改资料并重新提交。");
        break;
    case 4:
        message = QStringLiteral("请检查您的账户资料是否为您身份证上的姓名与身份证号，若不是，请重新进行实名认证！否则日后无法收到活动的奖励。");
        break;
    case 5:
        message = QStringLiteral("请检查您的银行卡是否有效，如果确认无效请重新提交资料！否则日后无法收到活动的奖励。");
        break;
    case 6:
        message = QStringLiteral("请检查您的账户资料中身份证、银行卡是否准确，若不准确，请修改身份证、银行卡信息，否则日后无法收到活动的奖励。");
        break;
    default:
        return;
    }
    auto *alert = new kit::AlertView(QString(), message, this, QStringLiteral("取消"), {QStringLiteral("查看详情")});
    alert->setTag(MainHomeAlertAuditNotice);
    alert->show();
}

void MainHomeViewController::slideTipsDown()
{
    QPointer<MainHomeViewController> self(this);
    kit::View *strip = showTipsView_;
    // The strip slides down over 0.5 s. When it lands, any pending slide-up is cancelled before a
    // new 5 s one is set, so repeated calls restart the wait instead of stacking timers.
    kit::View::animate(0.5, [strip] { strip->setY(44); }, [self](bool) {
        if (!self)
            return;
        kit::cancelAfter(self->slideUpTimer_);
        self->slideUpTimer_ = kit::after(5, [self] {
            if (self)
                self->slideTipsUp();
        }, self);
    });
}

void MainHomeViewController::slideTipsUp()
{
    kit::View *strip = showTipsView_;
    // No timer is cancelled here; a slide-up that is still pending later just runs the same
    // animation again.
    kit::View::animate(0.5, [strip] { strip->setY(0); });
}

// --- badges ---

void MainHomeViewController::updateBadge(kit::Label *badge, int count)
{
    if (!badge)
        return;
    // A count of zero hides the badge. Any other count is written out and the style is set again
    // each time.
    if (count == 0) {
        badge->setHidden(true);
        return;
    }
    badge->setText(QString::number(count));
    badge->setFont(kit::systemFont(14));
    badge->setTextColor(Qt::red);
    badge->setTextAlignment(kit::TextAlignment::Left);
    badge->setShadowColor(QColor());
    badge->setHidden(false);
}

void MainHomeViewController::RefreshunReadMessagesCountFun()
{
    updateBadge(messageCountView_, AccountInfo::sharedAccountInfo()->messageList()->unReadMessagesCount());
}

void MainHomeViewController::RefreshunReadLumioTabliodCountFun()
{
    updateBadge(lumioTabloidCountView_, AccountInfo::sharedAccountInfo()->lumioTabloidList()->unReadLumioTabloidCount());
}

// --- alerts ---

void MainHomeViewController::clickedButtonAtIndex(kit::AlertView *alertView, int buttonIndex)
{
    // Alerts made without a cancel title, such as the forced upgrade alert, have no cancel button
    // to compare against here.
    const bool cancel = buttonIndex == alertView->cancelButtonIndex();
    switch (alertView->tag()) {
    case MainHomeAlertForcedUpgrade:
    case MainHomeAlertOptionalUpgrade:
    {
        // A forced upgrade leaves no way on but the download. Where opening the address leaves
        // the app in front (no browser, nothing to open), nothing else would bring the alert
        // back, so it returns as soon as this one has gone, or, where the system could not open
        // the address and shows it to be copied, as soon as that alert has gone.
        const bool forced = alertView->tag() == MainHomeAlertForcedUpgrade;
        QPointer<MainHomeViewController> self(this);
        const auto comeBack = [self] {
            if (self)
                kit::after(0, [self] { if (self) self->forcedToUpgradeVersion(); }, self.data());
        };
        bool alertShown = false;
        // Only a non-cancel tap on button 0 or 1 opens the address. alertShown records whether the
        // address was shown for copying instead of being opened.
        if (!cancel && (buttonIndex == 0 || buttonIndex == 1))
            alertShown = !openUpgradeAddress(forced ? std::function<void()>(comeBack) : std::function<void()>());
        // If the address was shown for copying, comeBack is handed on to run when that alert
        // closes; otherwise a forced alert is queued right away.
        if (forced && !alertShown)
            comeBack();
        break;
    }
    case MainHomeAlertAccountDisabled:
        // The disabled-account alert, like any alert whose tag is not handled here, leads to the
        // login screen.
        PresentLogin::presentLoginViewControllerWithDelegate(this, nullptr);
        break;
    case MainHomeAlertDataNotApproved:
        if (cancel)
            openMerchantList();
        else
            openInformationPage();
        break;
    case MainHomeAlertAuditNotice:
        if (!cancel)
            openInformationPage();
        break;
    default:
        PresentLogin::presentLoginViewControllerWithDelegate(this, nullptr);
        break;
    }
}
