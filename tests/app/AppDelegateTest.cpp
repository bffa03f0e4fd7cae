// The launch sequence, the busy tips, push registration and binding, remote notifications and the
// identity-card recognition upload.
#include "AppFixture.h"
#include "app/OCRModelInfo.h"
#include "core/AccountInfo.h"
#include "core/merchants/DraftModel.h"
#include "core/merchants/MerchantsAddress.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "platform/Log.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/RunLoop.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "platform/Vendor.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "fieldtools/LMWebViewController.h"
#include "onboarding/drafts/DraftIndex.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "portfolio/AuditStatusFailureViewController.h"
#include "portfolio/AuditStatusSuccessViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "app/MoreViewController.h"
#include "portfolio/MainViewController.h"
#include "support/RecordingShell.h"
#include "ui/CVLLoadingView.h"
#include "ui/Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>

using apptest::AppFixture;
using kit::TestSurface;

namespace {
// The standard store that launch reads and writes the first-use flags in.
kit::UserDefaults &defaults() { return kit::UserDefaults::standardUserDefaults(); }
// The device-binding path. Its request count shows whether a login bound the device.
const QString BindPath = QStringLiteral("/Corvella-Miravo/enter_mobile_devices");
} // namespace

class AppDelegateTest : public AppFixture {};

TEST_F(AppDelegateTest, FirstLaunchSetsTheFirstUseFlags)
{
    launch();
    // On a first launch all four first-use flags are set to true.
    for (const QString &key : {UserDefaultsKeyEverLaunched, UserDefaultsKeyFirstLaunch, UserDefaultsKeyFirstDraft,
                               UserDefaultsKeyFirstTemplateView})
        EXPECT_TRUE(defaults().boolForKey(key)) << qPrintable(key);
}

TEST_F(AppDelegateTest, LaterLaunchesKeepWhatTheGuidesLeft)
{
    // EverLaunched marks a later launch. The flags the guides left false must stay false, and
    // FirstTemplateView, never written here, must not be set by the launch.
    defaults().setBool(true, UserDefaultsKeyEverLaunched);
    defaults().setBool(false, UserDefaultsKeyFirstDraft);
    defaults().setBool(false, UserDefaultsKeyFirstLaunch);
    launch();
    EXPECT_FALSE(defaults().boolForKey(UserDefaultsKeyFirstDraft));
    EXPECT_FALSE(defaults().boolForKey(UserDefaultsKeyFirstLaunch));
    EXPECT_FALSE(defaults().boolForKey(UserDefaultsKeyFirstTemplateView));
}

TEST_F(AppDelegateTest, LaunchStartsTheServicesAndBuildsTheHomeStack)
{
    kit::Config::setOverride(QStringLiteral("vendor/analyticsKey"), QStringLiteral("analytics-key"));
    kit::Config::setOverride(QStringLiteral("vendor/mapKey"), QStringLiteral("map-key"));
    // Stale upgrade values that the launch is expected to remove, as checked after the stack.
    defaults().setInteger(2, UserDefaultsKeyUpgradeStatus);
    defaults().setObject(QStringLiteral("9.0"), UserDefaultsKeyUpgradeVersions);
    defaults().setObject(QStringLiteral("old"), UserDefaultsKeyUpgradeContent);
    const QVariantMap options{{QStringLiteral("source"), QStringLiteral("test")}};

    AppDelegate *delegate = app();
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(options));
    EXPECT_TRUE(kit::Analytics::isStarted());
    EXPECT_EQ(kit::Analytics::appKey(), QStringLiteral("analytics-key"));
    // Analytics gets the fixed report policy 0 and the channel "web".
    EXPECT_EQ(kit::Analytics::reportPolicy(), 0);
    EXPECT_EQ(kit::Analytics::channelId(), QStringLiteral("web"));
    EXPECT_TRUE(kit::MapManager::isStarted());
    EXPECT_EQ(kit::MapManager::key(), QStringLiteral("map-key"));
    EXPECT_EQ(kit::PushChannel::launchOptions(), options);
    EXPECT_EQ(delegate->statusBarStyle(), 1);
    EXPECT_EQ(delegate->applicationIconBadgeNumber(), 0);
    EXPECT_EQ(delegate->remoteNotificationRegistration(), QStringLiteral("settings"));

    // The user agent has seven fields separated by semicolons. Only the name, version, model and
    // device identifier are checked.
    const QStringList ua = kit::HttpClient::userAgent().split(QLatin1Char(';'));
    ASSERT_EQ(ua.size(), 7);
    EXPECT_EQ(ua.at(0), QStringLiteral("Miravo"));
    EXPECT_EQ(ua.at(1), kit::DeviceInfo::shortVersionString());
    EXPECT_EQ(ua.at(2), kit::DeviceInfo::model());
    EXPECT_EQ(ua.at(6), kit::DeviceInfo::deviceIdentifier());

    auto *nav = qobject_cast<kit::NavigationController *>(delegate->window()->rootViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The root stack holds only the main controller, with its bar hidden.
    EXPECT_EQ(nav->viewControllers(), (QList<kit::ViewController *>{delegate->mainController()}));
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    for (const QString &key : {UserDefaultsKeyUpgradeStatus, UserDefaultsKeyUpgradeVersions, UserDefaultsKeyUpgradeContent})
        EXPECT_FALSE(defaults().contains(key)) << qPrintable(key);
    EXPECT_FALSE(delegate->isLogin());

    // The home presents the login screen once, on the next turn, and sends the version check.
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return loginScreen() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/check_client_version")) == 1; }));
    // Called while the login screen is already showing, it presents nothing and sends no second
    // check. The 30 ms spin gives a duplicate time to show up.
    home()->showLoginView();   // already presenting: nothing more
    test::spin(30);
    EXPECT_EQ(server.count(QStringLiteral("/Corvella-Miravo/check_client_version")), 1);
}

TEST_F(AppDelegateTest, DeviceTokenTextIsTheHexDigitsAlone)
{
    // Angle brackets and spaces are dropped: "<<ab cd>>" gives "abcd", and an empty description
    // gives an empty string.
    EXPECT_EQ(AppDelegate::deviceTokenStringFromDescription(QStringLiteral("<0a1b2c3d 4e5f6071 8293a4b5>")),
              QStringLiteral("0a1b2c3d4e5f60718293a4b5"));
    EXPECT_EQ(AppDelegate::deviceTokenStringFromDescription(QStringLiteral("<<ab cd>>")), QStringLiteral("abcd"));
    EXPECT_EQ(AppDelegate::deviceTokenStringFromDescription(QString()), QString());

    const QByteArray token = QByteArray::fromHex("00ff10203040506070");
    // Nine bytes become hex in groups of four bytes (eight digits), separated by spaces inside
    // angle brackets; the last group holds only "70".
    EXPECT_EQ(AppDelegate::deviceTokenDescription(token), QStringLiteral("<00ff1020 30405060 70>"));
    // Registering stores the hex text and also hands the raw bytes to the push channel.
    app()->didRegisterForRemoteNotificationsWithDeviceToken(token);
    EXPECT_EQ(app()->deviceTokenString(), QStringLiteral("00ff10203040506070"));
    EXPECT_EQ(kit::PushChannel::deviceToken(), token);
}

TEST_F(AppDelegateTest, PushIdsArriveAfterTheTokenAndTheLoginBindsTheDevice)
{
    // The carrier override is sent as the binding's "operator" field.
    kit::Config::setOverride(QStringLiteral("device/carrier"), QStringLiteral("中国移动"));
    launch();
    // The push ids come some time after launch, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return !app()->baiduUserId().isEmpty(); }));
    EXPECT_FALSE(app()->channelId().isEmpty());
    EXPECT_FALSE(app()->appId().isEmpty());
    // 64 hex digits, so a 32-byte token.
    EXPECT_EQ(app()->deviceTokenString().size(), 64);

    // The login binds the device once, as a POST carrying the push ids, the token and the device
    // fields.
    loginAs();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BindPath) == 1; }));
    const test::RecordedRequest bind = server.last(BindPath);
    EXPECT_EQ(bind.method, QStringLiteral("POST"));
    EXPECT_EQ(bind.field(QStringLiteral("registerId")), app()->baiduUserId());
    EXPECT_EQ(bind.field(QStringLiteral("channelId")), app()->channelId());
    EXPECT_EQ(bind.field(QStringLiteral("deviceId")), app()->deviceTokenString());
    EXPECT_EQ(bind.field(QStringLiteral("manufacturer")), QStringLiteral("Apple"));
    EXPECT_EQ(bind.field(QStringLiteral("model")), kit::DeviceInfo::model());
    EXPECT_EQ(bind.field(QStringLiteral("os")), QStringLiteral("ios"));
    EXPECT_EQ(bind.field(QStringLiteral("osVersion")), kit::DeviceInfo::systemVersion());
    EXPECT_EQ(bind.field(QStringLiteral("appType")), QStringLiteral("3"));
    EXPECT_EQ(bind.field(QStringLiteral("appVersion")), kit::DeviceInfo::shortVersionString());
    EXPECT_EQ(bind.field(QStringLiteral("operator")), QStringLiteral("中国移动"));
    // The access token that the fixture's login reply hands out.
    EXPECT_EQ(bind.field(QStringLiteral("access_token")), QStringLiteral("MRV-token-1"));
}

// A verbose log handed on for a fault report holds no one's personal data, whichever call site
// wrote the line: a walk through the lists, an application sent (its record key and photo folder
// are named by the merchant's mobile), the staff member's identity photo saved under the staff
// member's mobile, a merchant detail the page cannot show (logged whole, at error level) and a
// detail request that fails (its address carries the device id). Merchants' and shops' names are
// masked with the people's (an individual merchant goes by its legal person's name). The push
// token is cut to its head.
TEST_F(AppDelegateTest, AVerboseLogHoldsNoPersonalData)
{
    // A file sink at verbose level, so every line written during the test reaches the file.
    const QString logPath = test::sandboxHome() + QStringLiteral("/verbose.log");
    auto sink = std::make_shared<kit::FileLogSink>(logPath);
    kit::Log::addSink(sink);
    kit::Log::setLevel(kit::LogLevel::Verbose);

    // The staff member.
    const QString staffName = QStringLiteral("周晓燕");
    const QString staffMobile = QStringLiteral("13700137000");
    const QString token = QStringLiteral("MRV-5e1f2a7c9d");
    // The login reply is changed before launch, so the staff member's name, mobile and token pass
    // through the logged login.
    loginReply.insert(QStringLiteral("userName"), staffName);
    loginReply.insert(QStringLiteral("mobile"), staffMobile);
    loginReply.insert(QStringLiteral("access_token"), token);
    // The merchant of the application sent.
    const QString merchantMobile = QStringLiteral("15912345678");
    const QString legalPerson = QStringLiteral("钱多多");
    const QString identity = QStringLiteral("11010519491231002X");
    const QString card = QStringLiteral("6222021234567890123");
    // The merchant of the detail.
    const QString detailMobile = QStringLiteral("13612345678");
    const QString contact = QStringLiteral("孙丽娟");
    const QString detailIdentity = QStringLiteral("110101199003078515");
    const QString detailCard = QStringLiteral("6222020200112233445");

    const QStringList listNames = {QStringLiteral("王小明"), QStringLiteral("李芳"), QStringLiteral("王丽")};
    // Named list entries, one with a shop name, so that masking of both fields can be checked.
    server.on(QStringLiteral("/Corvella-Miravo/latent_merchant_list"),
              test::Reply::ok(QJsonArray{QJsonObject{{QStringLiteral("id"), 1001}, {QStringLiteral("mchName"), listNames[0]},
                                                     {QStringLiteral("shopName"), QStringLiteral("小明便利店")}},
                                         QJsonObject{{QStringLiteral("id"), 1002}, {QStringLiteral("mchName"), listNames[1]}}}));
    // An individual merchant in the merchant list goes by its legal person's name.
    const QString individualMerchant = QStringLiteral("钱晓红");
    server.on(QStringLiteral("/Corvella-Miravo/merchant_list2"),
              test::Reply::ok(QJsonObject{{QStringLiteral("content"),
                                           QJsonArray{QJsonObject{{QStringLiteral("merchantId"), 6009},
                                                                  {QStringLiteral("merchantName"), individualMerchant},
                                                                  {QStringLiteral("status"), 1}}}}}));
    const QString detailPath = QStringLiteral("/Corvella-Miravo/mch_material");
    server.on(detailPath, test::Reply::ok(QJsonObject{{QStringLiteral("merchantContact"), listNames[2]},
                                                      {QStringLiteral("merchantName"), QStringLiteral("丽丽花店")}}));
    // The upload path is built from the imageName field, so a logged upload reply carries the name
    // the app chose.
    server.on(QStringLiteral("/Corvella-Miravo/upload_file"), [](const test::RecordedRequest &r) {
        return test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/%1.jpg").arg(r.field(QStringLiteral("imageName")))}});
    });
    server.on(QStringLiteral("/Corvella-Miravo/enter_mch_material"), test::Reply::ok());
    launch();
    loginAs();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BindPath) == 1; }));
    const QString pushToken = app()->deviceTokenString();
    ASSERT_EQ(pushToken.size(), 64);
    const QString deviceId = kit::DeviceInfo::deviceIdentifier();
    ASSERT_FALSE(deviceId.isEmpty());
    // Three requests sent directly through LMRequest so their replies are logged. Each must finish
    // before the next is sent.
    for (const char *action : {"latent_merchant_list", "mch_material", "merchant_list2"}) {
        const LMRequest::Ptr request = LMRequest::requestWithURL(
            ServerAddress::action(QString::fromLatin1(action)),
            QVariantMap{{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}}, QStringLiteral("POST"));
        request->startAsynchronous();
        ASSERT_TRUE(test::waitUntil([&] { return request->isFinished(); })) << action;
    }
    auto *nav = qobject_cast<kit::NavigationController *>(app()->window()->rootViewController());
    ASSERT_TRUE(nav);

    // An application sent: its draft, photos and record are saved under "<member>_<mobile>" and
    // removed once the server has it.
    const QString key = QStringLiteral("1001_") + merchantMobile;
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    record->setAccount(merchantMobile);
    record->setMerchantType(1);
    record->setApplierName(legalPerson);
    record->setIdentifyID(identity);
    record->setAccountNumber(card);
    record->setSnNumber(QStringLiteral("880000000001"));
    record->setMerchantShopName(QStringLiteral("多多水果店"));
    record->setBankName(QStringLiteral("中国工商银行"));
    record->merchantShopAddress()->setCountyCode(QStringLiteral("410105"));
    record->creatImageFolderIfNecessary();
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // Four photos, indexes 0 to 3, saved in the record's image folder.
    for (int index : {0, 1, 2, 3})
        ASSERT_TRUE(MerchantsInfo::saveImage(photo, record->localImagePath(index))) << index;
    ASSERT_TRUE(record->saveToCache());
    // A draft index entry, so the submit screen finds the application and removes its files once
    // it is sent.
    ASSERT_TRUE(draftindex::addIfMissing(key, DraftModel::WaitingToBeModified, draftindex::Position::Last));
    // Pushing the submit screen sends the application; the success screen appearing shows the
    // server took it.
    nav->pushViewController(new MerchantsSubmitInfoViewController(MerchantsSubmitInfoViewController::NewApplication), false);
    ASSERT_TRUE(test::waitUntil([&] {
        return qobject_cast<CreateMerchantsSubmitSuccessViewController *>(nav->topViewController()) != nullptr;
    }));
    EXPECT_EQ(server.count(QStringLiteral("/Corvella-Miravo/enter_mch_material")), 1);

    // The staff member's identity photo, named by the staff member's mobile.
    const auto certification = CertificationPersonInfo::sharedCertificationPersonInfo();
    certification->setUserMobile(staffMobile);
    // The identity photo's path is named by the staff member's mobile.
    ASSERT_TRUE(CertificationPersonInfo::saveImage(photo, certification->localImagePath(0)));

    // A detail the approved page cannot show: the whole detail is logged, at error level.
    const QJsonObject detail{{QStringLiteral("status"), 5},
                             {QStringLiteral("level"), 2},
                             {QStringLiteral("mobile"), detailMobile},
                             {QStringLiteral("merchantContact"), contact},
                             {QStringLiteral("cardId"), detailIdentity},
                             {QStringLiteral("bankAccout"), detailCard},
                             {QStringLiteral("merchantName"), QStringLiteral("娟娟花店")}};
    server.on(detailPath, test::Reply::ok(detail));
    // The earlier mch_material request is cleared, so the two detail counts below start from zero.
    server.clearRequests();
    auto *approved = new AuditStatusSuccessViewController;
    approved->setMerchantsID(QStringLiteral("6001"));
    nav->pushViewController(approved, false);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(detailPath) == 1 && !approved->isLoading(); }));
    // ... and a detail request the server fails: its address carries the device id.
    server.on(detailPath, test::Reply::raw("busy", QStringLiteral("text/plain"), 500));
    auto *rejected = new AuditStatusFailureViewController;
    rejected->setMerchantsID(QStringLiteral("6002"));
    nav->pushViewController(rejected, false);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(detailPath) == 2 && !rejected->isLoading(); }));
    // The device id travels in the "devideId" query field; it must still be missing from the log.
    EXPECT_EQ(server.last(detailPath).queryValue(QStringLiteral("devideId")), deviceId);

    // Flushed before the sink is removed, so every line is in the file before it is read.
    kit::Log::flush();
    kit::Log::removeSink(sink);
    kit::Log::setLevel(kit::LogLevel::Off);

    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The kept lines show the logging happened: masked names as "***", the failure texts, the
    // deletion of the key's "1001_" prefix, and only the first eight characters of the push token.
    const QString log = QString::fromUtf8(file.readAll());
    // The lines are there, with what is no one's personal data.
    for (const QString &kept : {QStringLiteral("merchant_list2"), QStringLiteral(R"("merchantName":"***")"),
                                QStringLiteral(R"("shopName":"***")"), QStringLiteral("请求商户信息详情失败"),
                                QStringLiteral("Request Failed."), QStringLiteral("成功删除文件1001_"),
                                QStringLiteral("deviceToken: ") + pushToken.left(8)})
        EXPECT_TRUE(log.contains(kept)) << kept.toStdString();
    // Shop names are masked too: one often holds its owner's name.
    QStringList secrets = listNames;
    // Each plain value from above must be absent: people's names, mobiles, ids, cards, tokens, the
    // device id and every shop name.
    secrets << staffName << staffMobile << token << merchantMobile << legalPerson << identity << card << detailMobile
            << contact << detailIdentity << detailCard << pushToken << deviceId << individualMerchant
            << QStringLiteral("小明便利店") << QStringLiteral("丽丽花店") << QStringLiteral("娟娟花店")
            << QStringLiteral("多多水果店");
    for (const QString &secret : secrets)
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(AppDelegateTest, NoBindingWithoutThePushIdsAndNoRetryLater)
{
    // With remote notifications off, no token arrives before the login, so there is nothing to
    // bind.
    kit::Config::setOverride(QStringLiteral("push/remoteNotifications"), false);
    launch();
    loginAs();
    test::spin(50);
    EXPECT_TRUE(app()->deviceTokenString().isEmpty());
    EXPECT_EQ(server.count(BindPath), 0);

    // The token and ids arriving after the login change nothing until the next login.
    app()->didRegisterForRemoteNotificationsWithDeviceToken(QByteArray(32, '\x5a'));
    ASSERT_TRUE(test::waitUntil([&] { return !app()->baiduUserId().isEmpty(); }));
    test::spin(50);
    EXPECT_EQ(server.count(BindPath), 0);
}

TEST_F(AppDelegateTest, ARefusedBindingIsOnlyLogged)
{
    // A refused binding raises no alert and does not log the user out.
    server.on(BindPath, test::Reply::refusal());
    launch();
    ASSERT_TRUE(test::waitUntil([&] { return !app()->baiduUserId().isEmpty(); }));
    loginAs();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BindPath) == 1; }));
    test::spin(50);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_TRUE(app()->isLogin());
}

TEST_F(AppDelegateTest, BusyTipKeptUntilHiddenIsReplacedByTheNextOne)
{
    launch();
    AppDelegate *delegate = app();
    // A tip shown until hidden is kept in internal(). Without an image it shows the 75 by 75
    // loading view.
    QPointer<kit::ProgressHUD> first = delegate->showTipWithImage(QImage(), QStringLiteral("一"), TipIntervalUntilHidden);
    ASSERT_TRUE(first);
    EXPECT_EQ(delegate->internal(), first);
    auto *spinner = qobject_cast<CVLLoadingView *>(first->customView());
    ASSERT_TRUE(spinner) << "a tip without an image shows the loading view";
    EXPECT_EQ(spinner->frame().size(), QSizeF(75, 75));

    // A second kept tip takes the first one's place; the first is removed 0.2 s later.
    QPointer<kit::ProgressHUD> second = delegate->showTipWithImage(QImage(), QStringLiteral("二"), TipIntervalUntilHidden);
    EXPECT_EQ(delegate->internal(), second);
    ASSERT_TRUE(test::waitUntil([&] { return !first; })) << "the first goes 0.2 s later";
    EXPECT_TRUE(second && second->isShowing());

    // Hiding clears internal(). A second hide finds nothing kept and does nothing.
    delegate->hideShowingTip();
    EXPECT_EQ(delegate->internal(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !second; }));
    delegate->hideShowingTip();   // nothing kept: nothing happens
}

TEST_F(AppDelegateTest, TimedTipSurvivesHideShowingTipAndEndsByItself)
{
    launch();
    // A factor of 0.2 shortens scaled timers, so 1.5 s of tip time runs quickly.
    kit::TimeScale::setFactor(0.2);
    AppDelegate *delegate = app();
    QElapsedTimer sinceShown;
    sinceShown.start();
    QPointer<kit::ProgressHUD> tip = delegate->showTipWithImage(QImage(4, 4, QImage::Format_ARGB32), QStringLiteral("好"), 1.5);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(qobject_cast<kit::ImageView *>(tip->customView()));
    // A tip with a time of its own is not kept in internal(), so hideShowingTip leaves it showing.
    EXPECT_EQ(delegate->internal(), nullptr);
    delegate->hideShowingTip();
    EXPECT_TRUE(tip->isShowing());
    // It keeps its own time: a hide meant for the kept tip would end it after 0.2 s, not 1.5 s.
    // A busy machine only makes timers late, so the lower bound holds under any load.
    ASSERT_TRUE(test::waitUntil([&] { return !tip || !tip->isShowing(); }));
    // The 0.9 factor allows for timer rounding, and still rules out the 0.2 s a hide would have
    // given.
    EXPECT_GE(sinceShown.elapsed(), qint64(0.9 * kit::TimeScale::toMilliseconds(1.5)));
    ASSERT_TRUE(test::waitUntil([&] { return !tip; }));
}

TEST_F(AppDelegateTest, NetworkErrorTipAndTextTip)
{
    launch();
    app()->showNetworkErrorTip();
    ASSERT_TRUE(TestSurface::visibleHUD());
    EXPECT_EQ(TestSurface::visibleHUD()->labelText(), QStringLiteral("网络连接异常,请稍后重试"));
    // A text tip shown until hidden uses the annular determinate mode and becomes the kept tip.
    kit::ProgressHUD *text = app()->showTipsText(QStringLiteral("上传中"), TipIntervalUntilHidden);
    EXPECT_EQ(text->mode(), kit::ProgressHUD::Mode::AnnularDeterminate);
    EXPECT_EQ(app()->internal(), text);
}

// The launch installs the app's shell: the screens of the libraries below reach the in-app web
// page and the home stack through it.
TEST_F(AppDelegateTest, TheShellOfTheLaunchOpensPagesAndReturnsHome)
{
    launch();
    loginAs();
    kit::NavigationController *nav = home()->navigationController();
    auto *step = new kit::ViewController;
    nav->pushViewController(step, false);
    // A recorder in front passes each call on to the app's shell.
    test::RecordingShell &recorder = test::RecordingShell::install();

    // An address with a percent-encoded query; the web page must keep it unchanged, as checked
    // against page->url().
    const QUrl address(server.url(QStringLiteral("/Corvella-Miravo/3g/branches.html?q=%E5%B7%A5%E8%A1%8C")));
    Shell::current().openWebPage(step, address, QStringLiteral("开户行查询"));
    ASSERT_EQ(recorder.webPages().size(), 1);
    EXPECT_EQ(recorder.webPages().first().screen, step);
    // Home, the plain step, then the web page.
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers().size() == 3; }));
    auto *page = qobject_cast<LMWebViewController *>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), address);
    EXPECT_EQ(page->title(), QStringLiteral("开户行查询"));

    // Returning to the root pops to the home screen. It shows no login screen and keeps the login.
    Shell::current().mainToRoot();
    EXPECT_TRUE(recorder.poppedToRoot());
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers() == QList<kit::ViewController *>{home()}; }));
    EXPECT_EQ(loginScreen(), nullptr);
    EXPECT_TRUE(app()->isLogin()) << "returning home is not a logout";
}

// The older home screen reaches the More menu and the home dashboard, which sit above its
// library, through the shell.
TEST_F(AppDelegateTest, TheOlderHomeOpensTheMoreMenuAndTheDashboard)
{
    launch();
    loginAs();
    kit::NavigationController *nav = home()->navigationController();
    auto *older = new MainViewController;
    nav->pushViewController(older, false);
    TestSurface::settle();

    // The right button pushes a new dashboard over the older home.
    ASSERT_TRUE(TestSurface::tap(older->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([&] { return nav->viewControllers().size() == 3; }));
    auto *dashboard = qobject_cast<MainHomeViewController *>(nav->topViewController());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_NE(dashboard, home()) << "a new dashboard is pushed";
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == older; }));
    TestSurface::settle();

    // The left button presents the More menu in its own stack, with its bar hidden.
    ASSERT_TRUE(TestSurface::tap(older->navigationBarView()->leftButton()));
    // Presented over the stack the older home stands on.
    ASSERT_TRUE(test::waitUntil([&] { return nav->presentedViewController() != nullptr; }));
    auto *menuStack = qobject_cast<kit::NavigationController *>(nav->presentedViewController());
    ASSERT_NE(menuStack, nullptr);
    EXPECT_TRUE(menuStack->isNavigationBarHidden());
    EXPECT_NE(qobject_cast<MoreViewController *>(menuStack->topViewController()), nullptr);
}

TEST_F(AppDelegateTest, RemoteNotificationShowsAnAlertOnlyWhileActive)
{
    launch();
    const QVariantMap payload{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("有新的消息")}}}};
    // While inactive, a notification raises no alert but is still handed to the push channel; all
    // three are counted at the end.
    app()->applicationWillResignActive();
    app()->didReceiveRemoteNotification(payload);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

    app()->applicationDidBecomeActive();
    app()->didReceiveRemoteNotification(payload);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("Miravo推送通知"));
    EXPECT_EQ(alertMessage(), QStringLiteral("有新的消息"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确定")});
    ASSERT_TRUE(TestSurface::tapAlertButton(QStringLiteral("确定")));
    // Answering the alert leaves the login screen where it was.
    EXPECT_TRUE(loginScreen()) << "answering it does nothing";

    // An empty payload still alerts, with an empty message, and the badge stays at zero.
    app()->didReceiveRemoteNotification(QVariantMap{});
    ASSERT_TRUE(waitForAlert());
    EXPECT_TRUE(alertMessage().isEmpty());
    EXPECT_EQ(app()->applicationIconBadgeNumber(), 0);
    EXPECT_EQ(kit::PushChannel::handledNotifications().size(), 3);
}

// The identity-card recognition upload.
struct OcrCase {
    const char *name;
    bool fileExists;
    std::function<test::Reply()> reply;
    // Whether the callback runs at all; a refusal never calls it.
    bool calledBack;
    const char *message;
    // Whether the result is present and the shared recognition data is filled from it.
    bool filled;
};

class OcrUploadTest : public AppFixture, public ::testing::WithParamInterface<OcrCase> {};

TEST_P(OcrUploadTest, ReportsItsOutcome)
{
    const OcrCase c = GetParam();
    // The reply is built fresh for each request from the case's factory.
    server.on(QStringLiteral("/Corvella-Miravo/identification"), [c](const test::RecordedRequest &) { return c.reply(); });
    // A seeded name tells filled, cleared and untouched data apart after the upload.
    OCRModelInfo::sharedOCRDataInfo().setUserNameStr(QStringLiteral("旧的"));
    QString path = QDir(test::sandboxHome()).filePath(QStringLiteral("card.jpg"));
    if (c.fileExists) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes must reach the server as the "image" part when recognition succeeds.
        f.write("JPEGDATA");
    }
    bool called = false;
    std::optional<QJsonObject> result;
    QString message;
    app()->getDataformServerOCRIdentificationWithPath(path, [&](const std::optional<QJsonObject> &r, const QString &m) {
        called = true;
        result = r;
        message = m;
    });
    if (c.calledBack) {
        ASSERT_TRUE(test::waitUntil([&] { return called; }));
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(result.has_value(), c.filled);
    } else {
        ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/identification")) == 1; }));
        // Gives a late callback 50 ms to show up before the test checks it was not called.
        test::spin(50);
        EXPECT_FALSE(called);
    }
    const OCRModelInfo &info = OCRModelInfo::sharedOCRDataInfo();
    if (c.filled) {
        EXPECT_EQ(info.userNameStr(), QStringLiteral("张三"));
        EXPECT_EQ(info.userIdCardNumberStr(), QStringLiteral("110101199003078515"));
        const test::RecordedPart *part = server.last(QStringLiteral("/Corvella-Miravo/identification")).part(QStringLiteral("image"));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->content, QByteArray("JPEGDATA"));
    } else if (c.calledBack) {
        // A callback without a result clears the shared data.
        EXPECT_TRUE(info.userNameStr().isEmpty()) << "cleared";
    } else {
        EXPECT_EQ(info.userNameStr(), QStringLiteral("旧的")) << "a refusal changes nothing";
    }
}

// A missing file reports "requestFailed". An expired session reports the time-out text, and a
// non-JSON reply the failure text. Only a recognised reply fills the name and card number.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OcrUploadTest,
    ::testing::Values(
        OcrCase{"NoFile", false, [] { return test::Reply::ok(); }, true, "requestFailed", false},
        OcrCase{"Recognised", true,
                [] {
                    return test::Reply::ok(QJsonObject{{QStringLiteral("name"), QStringLiteral("张三")},
                                                       {QStringLiteral("cardId"), QStringLiteral("110101199003078515")}});
                },
                true, "", true},
        OcrCase{"Refused", true, [] { return test::Reply::refusal(); }, false, "", false},
        OcrCase{"SessionExpired", true, [] { return test::Reply::sessionExpired(); }, true, "NetWork Request Timeout", false},
        OcrCase{"NotJson", true, [] { return test::Reply::raw("<html>oops</html>"); }, true, "NetWork Request Failed", false}),
    [](const ::testing::TestParamInfo<OcrCase> &info) { return std::string(info.param.name); });
