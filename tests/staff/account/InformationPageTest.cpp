// The staff information page through the real screen against a loopback server: what each account
// state shows and allows, the masks of the personal numbers, the logout, and the openers' rule for
// the page's kind.
#include "staff/StaffFixture.h"

#include "platform/Config.h"
#include "platform/UrlOpener.h"
#include "staff/account/DeviceAuthorizedSuccessViewController.h"
#include "staff/account/DeviceAuthorizedViewController.h"
#include "staff/account/InformationPageType.h"
#include "staff/account/ModifyBankInfoViewController.h"
#include "staff/account/PreCertificationViewController.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"

#include "platform/ObjectCache.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace stafftest;

namespace {

class InformationPageTest : public StaffScreenTest {
protected:
    // The account's refresh reply is set before the push, because the page starts its refresh when
    // shown. The wait is not asserted, so a test sees whatever state the page has reached. type
    // defaults to 1.
    DeviceAuthorizedViewController *openPage(const Account &account, int type = 1)
    {
        server.on(RealNamePath, test::Reply::ok(realNameResult(account)));
        auto *page = new DeviceAuthorizedViewController;
        page->setType(type);
        push(page);
        test::waitUntil([page] { return !page->isRefreshing(); });
        settle();
        return page;
    }

    // "注销" in the bar: the confirmation's "取消" changes nothing; its "确定" ends the session on
    // the server and in the app, asks the merchant list to load afresh for the next member, and
    // presents the login with the home stack popped to its root.
    void cancelThenConfirmLogout(ImitateNavigationBarView *bar)
    {
        // Cleared first, so the check below proves the logout is what set it.
        AppFlags::shared().setIsMainviewRefresh(false);
        ASSERT_TRUE(kit::TestSurface::tap(bar->rightButton()));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("退出当前账号"));
        // Cancel leaves the member logged in, sends no logout and makes no shell call.
        ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("取消")));
        settle();
        EXPECT_TRUE(AppFlags::shared().isLogin());
        EXPECT_EQ(server.count(LogoutPath), 0);
        EXPECT_TRUE(shell->calls().isEmpty());

        ASSERT_TRUE(kit::TestSurface::tap(bar->rightButton()));
        ASSERT_TRUE(waitForAlert());
        ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));
        // Confirming sends one logout request carrying Token, then clears the login flag and the
        // token.
        ASSERT_TRUE(test::waitUntil([this] { return server.count(LogoutPath) == 1; }));
        EXPECT_EQ(server.last(LogoutPath).field(QStringLiteral("access_token")), Token);
        EXPECT_FALSE(AppFlags::shared().isLogin());
        EXPECT_TRUE(AppFlags::shared().isMainviewRefresh());
        EXPECT_TRUE(AccountInfo::sharedAccountInfo()->accessToken().isEmpty());
        ASSERT_FALSE(shell->calls().isEmpty());
        // The shell's last call presents the login and pops the home stack to its root.
        EXPECT_EQ(shell->calls().last().kind, test::RecordingShell::Kind::LoginAndPopToRoot);
    }
};

struct GateCase {
    const char *name;
    Account account;
    // True when the account must show the disabled-account alert and then be logged out.
    bool blocked;
    QString cardButton;   // empty: hidden
    // The page kind the opener's rule gives for the account, checked only for accounts that are
    // not blocked.
    int type;
};

TEST_F(InformationPageTest, AccountStateDecidesWhatThePageOffers)
{
    // An audit status of 2 or a data status of 4 gives kind 2; the others give kind 1. Audit 12 or
    // user status 1 blocks the account. 4294967308 is 2^32 + 12, so reading it as a 32-bit value
    // would turn it into the blocked 12.
    const QList<GateCase> cases{
        {"certified_with_card", {"0", "1", "2", true, {}}, false, "修改", 1},
        {"certified_without_card", {"0", "1", "2", false, {}}, false, "", 1},
        {"waiting_without_card_may_add", {"0", "3", "2", false, {}}, false, "添加", 1},
        {"refused_data_redo", {"0", "2", "2", true, "照片不清晰"}, false, "修改", 2},
        {"data_to_redo_while_certified", {"0", "1", "4", true, {}}, false, "修改", 2},
        {"status_12_with_card", {"0", "12", "2", true, {}}, true, "", 1},
        {"status_12_without_card", {"0", "12", "2", false, {}}, true, "", 1},
        {"user_blocked", {"1", "1", "2", true, {}}, true, "", 1},
        // Beyond the int range the status is no small number (and so no blocked state) at all.
        {"status_beyond_int_range", {"0", "4294967308", "2", true, {}}, false, "修改", 1},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so that calls().last() belongs to this round.
        shell->clear();
        auto *page = openPage(c.account);
        if (c.blocked) {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertMessage(), QStringLiteral("您的账号已被禁用！"));
            EXPECT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("确定")));
            settle();
            // Confirming the alert logs the account out on the server and presents the login.
            EXPECT_TRUE(test::waitUntil([this] { return server.count(LogoutPath) > 0; }));
            EXPECT_EQ(shell->calls().last().kind, test::RecordingShell::Kind::LoginAndPopToRoot);
            EXPECT_FALSE(AppFlags::shared().isLogin());
            // The values of a blocked account are not shown.
            EXPECT_TRUE(page->valueLabel(2)->text().isEmpty());
            // Restores the token and the login and clears the requests, so the next round starts
            // logged in with no logout counted.
            AccountInfo::sharedAccountInfo()->setAccessToken(Token);
            AppFlags::shared().setIsLogin(true);
            server.clearRequests();
        } else {
            EXPECT_EQ(page->valueLabel(2)->text(), QStringLiteral("李四"));
            EXPECT_EQ(page->type(), c.type);
            // Kind 2 offers "修改资料" and shows the tips. Kind 1 offers the hotline and hides them.
            EXPECT_EQ(page->authorizedORTeleButton()->titleForState(kit::ControlState::Normal).startsWith(
                          c.type == 2 ? QStringLiteral("修改资料") : QStringLiteral("拨打客服电话")),
                      true);
            EXPECT_EQ(page->tipslabel()->isHidden(), c.type == 1);
        }
        kit::Button *card = page->addOrModifyBankNumberButton();
        EXPECT_EQ(card->isHidden(), c.cardButton.isEmpty());
        if (!c.cardButton.isEmpty()) {
            EXPECT_EQ(card->titleForState(kit::ControlState::Normal), c.cardButton);
            // addOrModifyVal is 3 behind "修改" and 4 behind "添加". The page opened from "添加" has
            // pageID 4.
            EXPECT_EQ(page->addOrModifyVal(), c.cardButton == QStringLiteral("修改") ? 3 : 4);
        }
        // Only two of the cases save screenshots.
        if (QString::fromLatin1(c.name) == QLatin1String("refused_data_redo"))
            shoot(QStringLiteral("staff_information_redo"));
        if (QString::fromLatin1(c.name) == QLatin1String("certified_with_card"))
            shoot(QStringLiteral("staff_information"));
        // Back to the caller so each round pushes a fresh page.
        nav->popToRootViewController(false);
        settle();
    }
}

// The login name as the login reply gave it: null (JSON null or the text "null") shows "无", a
// name not given at all leaves the row empty.
TEST_F(InformationPageTest, LoginNameGivenAsNullShowsNone)
{
    struct Case { const char *name; QJsonValue systemName; QString shown; };
    const QList<Case> cases{
        {"null", QJsonValue(QJsonValue::Null), QStringLiteral("无")},
        {"text_null", QStringLiteral("null"), QStringLiteral("无")},
        {"missing", QJsonValue(QJsonValue::Undefined), QString()},
        {"given", QStringLiteral("demo"), QStringLiteral("demo")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject login{{QStringLiteral("systemId"), 1001}, {QStringLiteral("access_token"), Token},
                          {QStringLiteral("authStatus"), QStringLiteral("1")}, {QStringLiteral("userStatus"), QStringLiteral("0")}};
        // systemName is inserted only when it is defined, so the "missing" case has no such key at
        // all, unlike JSON null.
        if (!c.systemName.isUndefined())
            login.insert(QStringLiteral("systemName"), c.systemName);
        AccountInfo::sharedAccountInfo()->parseInfoWithInfoDictionary(login);
        auto *page = openPage(Account());
        // Row 0 is the login name. Row 2 is the real name from the refresh, unaffected by the
        // login name.
        EXPECT_EQ(page->valueLabel(0)->text(), c.shown);
        EXPECT_EQ(page->valueLabel(2)->text(), QStringLiteral("李四"));
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(InformationPageTest, PersonalNumbersAreMasked)
{
    struct Case { QString in; QString mobile; QString id; QString card; };
    // Mobile: 11 digits keep the first 3 and last 4 around "****"; shorter stays as it is. Id
    // number: 8 or more characters become 14 stars and the last 4. Card: 11 digits keep the first
    // 6, "****" and the last 4; 10 digits keep the first 6 and "****"; 8 digits keep the first 4
    // and "****". Four characters stay unmasked, and empty gives "无" for all three.
    const QList<Case> cases{
        {QStringLiteral("13800138000"), QStringLiteral("138****8000"), QStringLiteral("**************8000"), QStringLiteral("138001****8000")},
        {QStringLiteral("1380013800"), QStringLiteral("1380013800"), QStringLiteral("**************3800"), QStringLiteral("138001****")},
        {QStringLiteral("62220202"), QStringLiteral("62220202"), QStringLiteral("**************0202"), QStringLiteral("6222****")},
        {QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("1234")},
        {QString(), QStringLiteral("无"), QStringLiteral("无"), QStringLiteral("无")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(DeviceAuthorizedViewController::maskedMobile(c.in), c.mobile);
        EXPECT_EQ(DeviceAuthorizedViewController::maskedIdCard(c.in), c.id);
        EXPECT_EQ(DeviceAuthorizedViewController::maskedBankNumber(c.in), c.card);
    }
    // 19 digits: the first 6, "****", then the last 4.
    EXPECT_EQ(DeviceAuthorizedViewController::maskedBankNumber(QStringLiteral("6222020200112233445")), QStringLiteral("622202****3445"));
}

TEST_F(InformationPageTest, CardButtonWaitsForTheRefresh)
{
    // With the refresh held, the card button stays hidden and a tap does not reach it, until the
    // reply is released.
    server.on(RealNamePath, test::Reply::ok(realNameResult({"0", "3", "2", false, {}})).heldBack());
    auto *page = push(new DeviceAuthorizedViewController);
    ASSERT_TRUE(page->isRefreshing());
    EXPECT_TRUE(page->addOrModifyBankNumberButton()->isHidden());
    EXPECT_FALSE(kit::TestSurface::tap(page->addOrModifyBankNumberButton())) << "no finger reaches it while refreshing";
    settle();
    EXPECT_EQ(top(), page);
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([page] { return !page->isRefreshing(); }));
    settle();
    ASSERT_FALSE(page->addOrModifyBankNumberButton()->isHidden());
    ASSERT_TRUE(kit::TestSurface::tap(page->addOrModifyBankNumberButton()));
    settle();
    auto *bankPage = qobject_cast<ModifyBankInfoViewController *>(top());
    ASSERT_NE(bankPage, nullptr);
    EXPECT_EQ(bankPage->pageID(), 4);
}

// The busy tip covers the window and takes every touch: a page left mid-refresh ends it.
TEST_F(InformationPageTest, LeavingMidRefreshEndsItsTip)
{
    server.on(RealNamePath, test::Reply::ok(realNameResult({"0", "3", "2", false, {}})).heldBack());
    // The caller, which the pop must return to.
    auto *below = top();
    auto *page = push(new DeviceAuthorizedViewController);
    ASSERT_TRUE(page->isRefreshing());
    ASSERT_NE(kit::TestSurface::visibleHUD(), nullptr);
    // Watches for the page's deletion after the pop.
    QPointer<DeviceAuthorizedViewController> watched(page);
    // The tip takes every touch, so the page goes by the app's hand (a login over it, a pop).
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([&] { return watched.isNull() && top() == below; }));
    ASSERT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }));
    // The late reply arrives after the page is gone and must not bring the tip back. spin(30)
    // gives it time to arrive.
    server.releaseHeldReplies();
    test::spin(30);
    EXPECT_EQ(kit::TestSurface::visibleHUD(), nullptr);
}

TEST_F(InformationPageTest, FailedRefreshKeepsThePageAndExpiryPresentsTheLogin)
{
    // A refused refresh leaves the rows empty and presents no login.
    server.on(RealNamePath, test::Reply::refusal());
    auto *page = push(new DeviceAuthorizedViewController);
    ASSERT_TRUE(test::waitUntil([page] { return !page->isRefreshing(); }));
    settle();
    EXPECT_TRUE(page->valueLabel(0)->text().isEmpty());
    EXPECT_EQ(shell->loginCount(), 0);

    // The push and pop bring the page back on top, and the refresh it makes then is answered as
    // expired.
    server.on(RealNamePath, test::Reply::sessionExpired());
    nav->pushViewController(new kit::ViewController, false);
    settle();
    nav->popViewController(false);
    ASSERT_TRUE(test::waitUntil([this] { return shell->loginCount() == 1; }));
    EXPECT_TRUE(shell->loginPresentedOver(page));
}

TEST_F(InformationPageTest, LogoutEndsTheSessionAfterConfirmation)
{
    auto certification = CertificationPersonInfo::sharedCertificationPersonInfo();
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QString photoPath = QDir(CertificationPersonInfo::certificationPersonImageFileFolder()).filePath(QStringLiteral("face.png"));
    ASSERT_TRUE(CertificationPersonInfo::saveImage(photo, photoPath));
    // Releases the test's handles, so what remains after the logout is only what the logout left.
    certification.reset();
    // A sign-up begun on this phone earlier, with its photo.
    auto registration = Registerinfo::sharedRegisterinfo();
    registration->setUserMobile(QStringLiteral("13912345678"));
    registration->setSystem(QStringLiteral("earlier"));
    // The sign-up photo's path comes from the record, which is keyed by the mobile set above.
    const QString signUpPhoto = registration->regist_identifyFaceImagePath();
    ASSERT_TRUE(Registerinfo::saveImage(photo, signUpPhoto));
    registration.reset();
    auto *page = openPage(Account());
    cancelThenConfirmLogout(page->navigationBarView());
    EXPECT_TRUE(shell->loginPresentedOver(page));
    // Both records and their photos are gone with the logout.
    EXPECT_EQ(CertificationPersonInfo::existingCertificationPersonInfo(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(photoPath));
    EXPECT_EQ(Registerinfo::existingRegisterinfo(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(signUpPhoto));
}

TEST_F(InformationPageTest, RedoButtonLeadsToTheCertificationIntro)
{
    // An account with audit status 4; its redo button opens the certification intro titled "修改资料".
    auto *page = openPage({"0", "4", "2", true, {}});
    ASSERT_TRUE(kit::TestSurface::tap(page->authorizedORTeleButton()));
    settle();
    auto *intro = qobject_cast<PreCertificationViewController *>(top());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->navigationBarView()->titleLabel()->text(), QStringLiteral("修改资料"));
    shoot(QStringLiteral("staff_certification_intro"));
}

// The short form of the page, which no screen opens: at both screen heights.
class ShortInformationPageTest : public InformationPageTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The screen height is read when the fixture makes the window.
        kit::Config::setOverride(QStringLiteral("screen/height"), GetParam());
        // The hotline shows in the phone button's title and in the tel URL opened.
        kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral("400-800-1234"));
        InformationPageTest::SetUp();
    }

    DeviceAuthorizedSuccessViewController *openShortPage()
    {
        auto *page = new DeviceAuthorizedSuccessViewController;
        page->setAccountNumStr(QStringLiteral("demo"));
        page->setIdcardStr(QStringLiteral("110101199003078515"));
        page->setUserNameStr(QStringLiteral("李四"));
        return push(page);
    }
};

TEST_P(ShortInformationPageTest, ShowsWhatItsCreatorGaveAndCallsTheService)
{
    auto *page = openShortPage();
    // The page is exactly the overridden screen height.
    ASSERT_EQ(page->view()->height(), GetParam());
    EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("我的信息"));
    EXPECT_EQ(page->valueLabel(0)->text(), QStringLiteral("demo"));
    EXPECT_EQ(page->valueLabel(1)->text(), QStringLiteral("110101199003078515"));
    EXPECT_EQ(page->valueLabel(2)->text(), QStringLiteral("李四"));
    EXPECT_EQ(page->telePhoneButton()->titleForState(kit::ControlState::Normal), QStringLiteral("拨打客服电话 400-800-1234"));
    shoot(QStringLiteral("staff_information_short_%1").arg(GetParam()));

    ASSERT_TRUE(kit::TestSurface::tap(page->telePhoneButton()));
    ASSERT_FALSE(kit::UrlOpener::openedUrls().isEmpty());
    EXPECT_EQ(kit::UrlOpener::openedUrls().last(), QUrl(QStringLiteral("tel:400-800-1234")));
    // A system that cannot dial shows the number to be copied.
    kit::UrlOpener::setSystemAnswerForTests([](const QUrl &) { return false; });
    ASSERT_TRUE(kit::TestSurface::tap(page->telePhoneButton()));
    ASSERT_NE(kit::TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(kit::TestSurface::visibleAlert()->message(), QStringLiteral("400-800-1234"));
    ASSERT_TRUE(kit::TestSurface::tapAlertButton(QStringLiteral("复制")));
    ASSERT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleAlert() == nullptr; }));

    // Back sets the flag for binding the device and pops to the root, still logged in.
    ASSERT_TRUE(kit::TestSurface::tap(page->navigationBarView()->leftButton()));
    settle();
    EXPECT_TRUE(AppFlags::shared().isNeedBindDevice());
    ASSERT_FALSE(shell->calls().isEmpty());
    EXPECT_EQ(shell->calls().last().kind, test::RecordingShell::Kind::PopToRoot);
    EXPECT_TRUE(AppFlags::shared().isLogin());
}

TEST_P(ShortInformationPageTest, LogoutIsTheInformationPagesLogout)
{
    auto registration = Registerinfo::sharedRegisterinfo();
    registration->setUserMobile(QStringLiteral("13912345678"));
    // Saves the sign-up record in the cache under its mobile, which the logout must remove.
    ASSERT_TRUE(registration->saveToCache());
    registration.reset();
    auto *page = openShortPage();

    cancelThenConfirmLogout(page->navigationBarView());
    EXPECT_TRUE(shell->loginPresentedOver(page));
    EXPECT_FALSE(kit::ObjectCache::sharedCache().hasCacheForKey(QStringLiteral("13912345678")));
}

INSTANTIATE_TEST_SUITE_P(BothHeights, ShortInformationPageTest, ::testing::Values(568, 480));

TEST(InformationPageType, OneRuleForEveryOpener)
{
    struct Case { int auth; int data; int type; };
    // Each case is audit status, data status, then the expected kind. With data 2, audit 2 and 6
    // give 2 and the rest give 1. Data 0, 3, 4 and 6 give 2 in the shown pairs, and data 5 with
    // audit 3 gives 1.
    const QList<Case> cases{{0, 2, 1}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1}, {4, 0, 2}, {5, 2, 1},
                            {6, 2, 2}, {1, 3, 2}, {0, 4, 2}, {1, 6, 2}, {3, 5, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(InformationPage::typeFor(c.auth, c.data), c.type) << c.auth << "/" << c.data;
}

} // namespace
