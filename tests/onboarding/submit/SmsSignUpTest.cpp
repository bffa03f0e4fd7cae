// The merchant sign-up by SMS code: what the pages send to the SMS registration server and the
// business server, every outcome of their replies as the user sees it, the record they set up,
// and the code button's countdown.
#include "core/AccountInfo.h"
#include "core/Units.h"
#include "core/merchants/DraftModel.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/drafts/DraftBoxViewController.h"
#include "onboarding/submit/CertificationValidationMessageViewController.h"
#include "onboarding/submit/ContractViewController.h"
#include "onboarding/submit/CreateMerchantsAccountViewController.h"
#include "onboarding/submit/RegisterMerchantsViewController.h"
#include "platform/AtomicFile.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/UrlOpener.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "support/TipRecorder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <utility>

using kit::TestSurface;
using test::Reply;

namespace {

// Runs the merchant sign-up by SMS code against a fake server that answers for the business server
// and, through a config override, for the SMS registration server too. Each test pushes a page
// onto a fresh navigation stack and types into its fields through TestSurface. It then waits until
// the expected requests are recorded and the page has no request running. After that it checks the
// request fields, the alert, the network tip, which page is on top, and the stored merchant record
// and draft index. Table-driven tests loop over reply cases, clearing recorded requests and
// popping to the root between cases so each case starts from the same stack. The countdown test
// drives the verify-code button through ten sends.
const QString SendPath = QStringLiteral("/Corvella/sendSMS.htm");
const QString RegisterPath = QStringLiteral("/Corvella/registerWithSms_v2.htm");
const QString kMobile = QStringLiteral("13912345678");
const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");

// Builds an SMS-server JSON reply with a status and a remark; the default remark means every reply
// carries one even when the case does not care.
Reply sms(int status, const QString &remark = QStringLiteral("说明"))
{
    return Reply::json(QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("remark"), remark}});
}

class SmsSignUpTest : public test::ScreenTest {
public:
    // The alert the user sees now (none when the title and message are empty); closes it.
    static void expectAlert(const QString &title, const QString &message)
    {
        if (title.isEmpty() && message.isEmpty()) {
            EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
            return;
        }
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), title);
        EXPECT_EQ(alertMessage(), message);
        // Tapping the first button and settling clears the alert, so the next check in a case sees
        // the page without it.
        TestSurface::tapAlertButton(0);
        settle();
    }

protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        // The SMS registration server is its own setting; here the same fake answers its paths.
        kit::Config::setOverride(QStringLiteral("server/smsBaseUrl"), server.baseUrl());
        shell = &test::RecordingShell::install();
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccountName(QStringLiteral("demo"));
        // This account name is what the draft index must record as the operator account after a
        // sign-up.
        session->setAccount(QStringLiteral("张三"));
        // The token is expected back as the access_token field of the account-status request.
        session->setAccessToken(QStringLiteral("tok"));
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
    }
    void TearDown() override
    {
        // The time-out case shortens the HTTP time-out, and SetUp overrides the SMS server URL;
        // both are reset so no later test inherits them.
        kit::HttpClient::setTimeoutScale(1.0);
        kit::Config::clearOverrides();
        ScreenTest::TearDown();
    }

    template <class Page>
    Page *push(Page *page)
    {
        nav->pushViewController(page, false);
        settle();
        return page;
    }
    // Signs kMobile up with a code, as the staff member does, and waits for the agreement page.
    void signUp()
    {
        auto *page = push(new RegisterMerchantsViewController);
        TestSurface::typeText(page->mobileTextField(), kMobile);
        TestSurface::typeText(page->verifyCodeTextField(), QStringLiteral("123456"));
        // Waiting for the button to enable keeps the tap from landing before the page has taken
        // both fields.
        ASSERT_TRUE(test::waitUntil([&] { return page->submitButton()->isEnabled(); }));
        ASSERT_TRUE(TestSurface::tap(page->submitButton()));
        // The sign-up counts as done only once the agreement page is on top, which happens after
        // the register reply is handled.
        ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ContractViewController *>(nav->topViewController()) != nullptr; }));
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
};

// The outcomes of a reply as the user sees them.
struct OutcomeCase {
    const char *name;
    Reply reply;
    bool timeOut;            // the reply is held back past a shortened time-out
    QString alertTitle;      // empty: no alert
    QString alertMessage;
    // True when the network-error tip is expected instead of an alert.
    bool networkTip;
    bool goesOn;             // the next page opens
};

// Only status 1 goes on. Status 372 and any other status give the "注册失败" alert, the refusal
// showing the server's remark. An empty body, HTML, JSON without a status, an HTTP 500 and a
// time-out all give the network tip with no alert.
const OutcomeCase registerCases[] = {
    {"registered", sms(1), false, {}, {}, false, true},
    {"already registered", sms(372), false, QStringLiteral("注册失败"),
     QStringLiteral("该手机号码已经是Lumio用户，请直接在Lumio登录"), false, false},
    {"refused with a remark", sms(5, QStringLiteral("验证码错误")), false, QStringLiteral("注册失败"),
     QStringLiteral("验证码错误"), false, false},
    {"short reply", Reply::raw(""), false, {}, {}, true, false},
    {"non-JSON reply", Reply::raw("<html>oops</html>", QStringLiteral("text/html")), false, {}, {}, true, false},
    {"JSON without a status", Reply::json(QJsonObject{{QStringLiteral("remark"), QStringLiteral("?")}}), false, {}, {},
     true, false},
    {"server error", Reply::raw("{}", QStringLiteral("application/json"), 500), false, {}, {}, true, false},
    {"time-out", sms(1).heldBack(), true, {}, {}, true, false},
};

TEST_F(SmsSignUpTest, RegisterPageSendsTheMobileWithoutBlanksAndTheLastSixDigitsHashed)
{
    for (const OutcomeCase &c : registerCases) {
        SCOPED_TRACE(c.name);
        server.on(RegisterPath, c.reply);
        server.clearRequests();
        // 0.005 of the normal 20-second time-out is 0.1 s, short enough for the held-back reply to
        // expire within the test.
        kit::HttpClient::setTimeoutScale(c.timeOut ? 0.005 : 1.0);   // 20 s become 0.1 s
        auto *page = new RegisterMerchantsViewController;
        page->setMerchantsType(QStringLiteral("7"));
        page->setPayDayLimited(QStringLiteral("5万"));
        push(page);
        EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("注册商户(1/7)"));
        test::TipRecorder tips;
        TestSurface::typeText(page->mobileTextField(), kMobile);
        // The field shows the mobile grouped as "139 1234 5678", but the request below must carry
        // the eleven digits without the blanks.
        EXPECT_EQ(page->mobileTextField()->text(), QStringLiteral("139 1234 5678"));
        TestSurface::typeText(page->verifyCodeTextField(), QStringLiteral("123456"));
        ASSERT_TRUE(test::waitUntil([&] { return page->submitButton()->isEnabled(); }));
        // Only the successful case is photographed, so the screenshot shows the filled page rather
        // than an error.
        if (c.reply.status == 200 && !c.timeOut && QByteArray(c.name) == "registered")
            test::saveScreenshot(window.get(), QStringLiteral("sms_register"));
        ASSERT_TRUE(TestSurface::tap(page->submitButton()));
        // A request timed out after 0.1 s may not have reached the server on a loaded machine; its
        // outcome is the same, and the other cases check what is sent.
        ASSERT_TRUE(test::waitUntil([&] { return (c.timeOut || server.count(RegisterPath) == 1) && !page->isRequestRunning(); }));
        settle();

        if (!c.timeOut) {
            const test::RecordedRequest sent = server.last(RegisterPath);
            EXPECT_EQ(sent.field("userMob"), kMobile);
            // The password field is the MD5 hex of the mobile's last six digits: 13912345678 gives
            // the hash of "345678". It is lower-cased before comparing so either hex case passes.
            EXPECT_EQ(sent.field("password").toLower(),
                      QString::fromLatin1(QCryptographicHash::hash("345678", QCryptographicHash::Md5).toHex()));
            EXPECT_EQ(sent.field("verify"), QStringLiteral("123456"));
            EXPECT_EQ(sent.field("userFlag"), QStringLiteral("MERCHANT"));
        }

        expectAlert(c.alertTitle, c.alertMessage);
        if (c.networkTip) {
            EXPECT_TRUE(tips.waitFor(NetworkTip));
        }
        const bool opened = qobject_cast<ContractViewController *>(nav->topViewController()) != nullptr;
        EXPECT_EQ(opened, c.goesOn);
        // A new application's record is keyed by member id and mobile, here "1001_13912345678".
        const auto record = MerchantsInfo::searchMerchantsInfoWithMemberId(QStringLiteral("1001_") + kMobile);
        // A missing index reads as an empty list through value_or, so a failed case compares equal
        // to no entries.
        const QList<DraftModel::Ptr> index = DraftModel::loadDraftIndex().value_or(QList<DraftModel::Ptr>());
        if (c.goesOn) {
            // The new application waits in the draft box to be completed.
            ASSERT_EQ(index.size(), 1);
            EXPECT_EQ(index.first()->account(), QStringLiteral("1001_") + kMobile);
            // A fresh sign-up's entry is marked as waiting to be modified, not waiting to be
            // submitted.
            EXPECT_EQ(index.first()->status(), uint(DraftModel::WaitingToBeModified));
            EXPECT_EQ(index.first()->operatorAccount(), QStringLiteral("张三"));
            // The index file and the cached record are removed so the next case starts with
            // neither.
            QFile::remove(Units::saveDraftDataToLocalPlistPath());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->account(), kMobile);
            EXPECT_EQ(record->merchantType(), 1);
            EXPECT_EQ(record->payDayLimited(), QStringLiteral("5万"));
            record->deleteFromCache();
        } else {
            // A sign-up that does not go on leaves no record and no index entry behind.
            EXPECT_FALSE(record);
            EXPECT_TRUE(index.isEmpty());
        }
        nav->popToRootViewController(false);
        settle();
    }
}

// A mobile whose draft entry exists (kept for submission earlier) gets no second entry, and its
// entry keeps what it says.
TEST_F(SmsSignUpTest, ARegistrationKeepsAnExistingDraftEntry)
{
    const QString key = QStringLiteral("1001_") + kMobile;
    // Seeds an entry for the same key in the submitted-waiting state before the sign-up runs.
    ASSERT_TRUE(DraftModel::saveDraftIndex({DraftModel::entry(DraftModel::WaitingToBeSubmitted, QStringLiteral("张三"), key)}));
    server.on(RegisterPath, sms(1));
    signUp();
    const QList<DraftModel::Ptr> index = DraftModel::loadDraftIndex().value_or(QList<DraftModel::Ptr>());
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index.first()->account(), key);
    // The status stays WaitingToBeSubmitted: the sign-up neither duplicates the entry nor rewrites
    // its state.
    EXPECT_EQ(index.first()->status(), uint(DraftModel::WaitingToBeSubmitted));
}

// A write of the draft index that fails at the sign-up is logged and the sign-up goes on: the
// record and its photos are kept, and the draft box lists the draft once the record is no longer
// the open one, whether an index existed before or this was to be the first one.
TEST_F(SmsSignUpTest, AnIndexWriteThatFailsCostsNeitherTheDraftNorItsPhotos)
{
    const QString key = QStringLiteral("1001_") + kMobile;
    const QString indexPath = Units::saveDraftDataToLocalPlistPath();
    server.on(RegisterPath, sms(1));
    for (const bool indexExists : {true, false}) {
        SCOPED_TRACE(indexExists ? "an index exists" : "no index yet");
        if (indexExists) {
            // Writes an empty index, so the first pass fails a write over an existing file and the
            // second pass one that would create it.
            ASSERT_TRUE(DraftModel::saveDraftIndex({}));
        }
        bool failNext = true;
        // std::exchange returns true once and then leaves failNext false, so only the first write
        // to the index path fails and later writes go through.
        kit::setWriteFailureForTests([&](const QString &path) { return path == indexPath && std::exchange(failNext, false); });
        signUp();
        kit::setWriteFailureForTests(nullptr);
        // failNext being false proves the sign-up did try to write the index.
        EXPECT_FALSE(failNext);
        // The failed write leaves the index empty, or absent in the second pass.
        EXPECT_TRUE(DraftModel::loadDraftIndex().value_or(QList<DraftModel::Ptr>()).isEmpty());

        // A photo is taken, then the application is left.
        const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(record);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The photo is saved at the record's own path for the bank-card image, so it belongs to
        // this draft.
        const QString photo = record->localImagePath(MerchantsImageBankCard);
        ASSERT_TRUE(MerchantsInfo::saveImage(image, photo));
        nav->popToRootViewController(false);
        settle();
        // Dropping the record from memory makes it no longer the open one, which is when the draft
        // box is expected to list it.
        MerchantsInfo::deleteFromMemory();

        // Two visits check that the draft box lists the draft and that a second visit still shows
        // exactly one row and one index entry.
        for (int visit = 0; visit < 2; ++visit) {
            auto *box = push(new DraftBoxViewController);
            ASSERT_TRUE(test::waitUntil([&] { return box->isVisible(); }));
            ASSERT_EQ(box->draftTabelView()->numberOfSections(), 1) << visit;
            EXPECT_EQ(box->draftTabelView()->numberOfRowsInSection(0), 1) << visit;
            EXPECT_TRUE(MerchantsInfo::loadMerchantsInfoWithMemberId(key)) << visit;
            EXPECT_TRUE(QFile::exists(photo)) << visit;
            const QList<DraftModel::Ptr> index = DraftModel::loadDraftIndex().value_or(QList<DraftModel::Ptr>());
            ASSERT_EQ(index.size(), 1);
            EXPECT_EQ(index.first()->account(), key);
            EXPECT_EQ(index.first()->status(), uint(DraftModel::WaitingToBeModified));
            EXPECT_EQ(index.first()->operatorAccount(), QStringLiteral("张三"));
            nav->popToRootViewController(false);
            settle();
        }
        // A probe with the same member id deletes the cached record; removing the index file lets
        // the next pass really start with no index.
        MerchantsInfo probe;
        probe.setMemberId(key);
        ASSERT_TRUE(probe.deleteFromCache());
        QFile::remove(indexPath);
    }
}

TEST_F(SmsSignUpTest, RegisterPageCodeRequestOutcomes)
{
    struct CodeCase {
        const char *name;
        Reply reply;
        QString alertMessage;     // empty: none
        bool counting;            // the countdown still runs afterwards
        bool accountChecked;
    };
    // Status 1 starts the countdown. 371 and 372 stop it with their alerts, and only 372 goes on
    // to check the account. A refusal shows the server's remark, and a non-JSON reply shows no
    // alert.
    const CodeCase cases[] = {
        {"sent", sms(1), {}, true, false},
        {"no code needed", sms(371), QStringLiteral("该手机号无须验证，点击”继续“进入下一步"), false, false},
        {"registered: unfinished application", sms(372), QStringLiteral("该手机号已经注册,但没有提交完整的资料，是否继续录入资料。"), false, true},
        {"refused", sms(9, QStringLiteral("发送太频繁")), QStringLiteral("发送太频繁"), false, false},
        {"non-JSON", Reply::raw("nope"), {}, false, false},
    };
    // The countdown keeps its real 30 seconds here: whether it still runs is looked at after the
    // reply, which a loaded machine may bring later than a scaled countdown lasts.
    kit::TimeScale::setFactor(1.0);
    // The account check answers yes, which gives the unfinished-application alert in the 372 case.
    server.on(QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile, Reply::ok());
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(SendPath, c.reply);
        server.clearRequests();
        auto *page = push(new RegisterMerchantsViewController);
        EXPECT_EQ(page->navigationBarView()->titleLabel()->text(), QStringLiteral("注册商户(1/9)"));
        // The code button stays off until a mobile is typed.
        EXPECT_FALSE(page->getVerifyCodeButton()->isEnabled());
        TestSurface::typeText(page->mobileTextField(), kMobile);
        ASSERT_TRUE(test::waitUntil([&] { return page->getVerifyCodeButton()->isEnabled(); }));
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        // The mobile field is locked as soon as the code is requested.
        EXPECT_FALSE(page->mobileTextField()->isEnabled());
        ASSERT_TRUE(test::waitUntil([&] { return server.count(SendPath) == 1 && !page->isRequestRunning(); }));
        settle();
        EXPECT_EQ(server.last(SendPath).field("userMob"), kMobile);
        EXPECT_EQ(server.last(SendPath).field("messageTag"), QStringLiteral("REGISTER_LUMIO"));
        // Only the 372 case goes on to the account check, which must carry the session's access
        // token.
        if (c.accountChecked) {
            ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile) == 1; }));
            EXPECT_EQ(server.last(QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile).field("access_token"), QStringLiteral("tok"));
        }
        if (c.alertMessage.isEmpty()) {
            EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        } else {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertMessage(), c.alertMessage);
            TestSurface::tapAlertButton(0);
            settle();
        }
        EXPECT_EQ(page->countdown()->isCounting(), c.counting);
        // The mobile field is locked exactly while the countdown runs, and unlocked again whenever
        // the reply stops it.
        EXPECT_EQ(page->mobileTextField()->isEnabled(), !c.counting);
        EXPECT_EQ(nav->topViewController(), page);
        nav->popToRootViewController(false);
        settle();
    }
}

// The mobile-only page: the account check's outcomes, then the code request's.
TEST_F(SmsSignUpTest, AccountPageChecksTheMobileThenRequestsTheCode)
{
    const QString accPath = QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile;
    struct AccountCase {
        const char *name;
        Reply account;
        Reply code;
        QString alertTitle;
        QString alertMessage;
        bool login;
        bool codePage;
        // Defaulted so the rows that leave it out read false.
        bool legalStep = false;   // an account registered before goes straight to the application
    };
    // A refused account shows its message, with the error code as the alert body. An expired
    // session or a malformed reply gives the "验证账号出错" alert. Once the account is free, the code
    // reply decides: 1 opens the code page, 371 asks to sync the password, 372 skips to the
    // legal-information step, and a refusal or failure gives the "验证码发送失败" alert.
    const AccountCase cases[] = {
        {"free, code sent", Reply::ok(), sms(1), {}, {}, false, true},
        {"refused", Reply::refusal(QStringLiteral("该手机号已开通商户"), QStringLiteral("2202")), sms(1),
         QStringLiteral("该手机号已开通商户"), QStringLiteral("错误编码：2202"), false, false},
        // An expired session is no answer about the account: the page keeps the user here.
        {"session expired", Reply::sessionExpired(), sms(1), QStringLiteral("验证账号出错"),
         QStringLiteral("连接失败,请检查你的网络设置"), false, false},
        {"malformed account reply", Reply::raw("{\"x\":1}", QStringLiteral("application/json")), sms(1),
         QStringLiteral("验证账号出错"), QStringLiteral("连接失败,请检查你的网络设置"), false, false},
        {"code refused", Reply::ok(), sms(9, QStringLiteral("今日次数已用完")), QStringLiteral("验证码发送失败"),
         QStringLiteral("今日次数已用完"), false, false},
        {"code request fails", Reply::ok(), Reply::raw(""), QStringLiteral("验证码发送失败"),
         QStringLiteral("连接失败,请检查你的网络设置"), false, false},
        {"code: sync password asked", Reply::ok(), sms(371), {},
         QStringLiteral("该手机号已经注册了Corvella，点击继续，Corvella的登录密码会被同步修改！"), false, false},
        {"code: registered before", Reply::ok(), sms(372), {}, {}, false, false, true},
    };
    for (const AccountCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(accPath, c.account);
        server.on(SendPath, c.code);
        server.clearRequests();
        shell->clear();
        auto *page = push(new CreateMerchantsAccountViewController);
        // The next button stays off until a mobile is typed.
        EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
        TestSurface::typeText(page->accountTextField(), kMobile);
        ASSERT_TRUE(test::waitUntil([&] { return page->navigationBarView()->rightButton()->isEnabled(); }));
        if (QByteArray(c.name) == "free, code sent")
            test::saveScreenshot(window.get(), QStringLiteral("sms_account"));
        ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(accPath) == 1; }));
        // A yes to the account check starts the code request on the next turn of the loop, so the
        // page runs no request for a moment between the two: the case ends with the code request
        // answered, or with the account check's alert.
        ASSERT_TRUE(test::waitUntil([&] {
            return !page->isRequestRunning() && (server.count(SendPath) == 1 || TestSurface::visibleAlert());
        }));
        settle();
        expectAlert(c.alertTitle, c.alertMessage);
        // Every row expects no login over this page, the expired session included.
        EXPECT_EQ(shell->loginPresentedOver(page), c.login);
        auto *codePage = qobject_cast<CertificationValidationMessageViewController *>(nav->topViewController());
        EXPECT_EQ(codePage != nullptr, c.codePage);
        if (codePage) {
            EXPECT_EQ(codePage->phoneStr(), kMobile);
            EXPECT_TRUE(codePage->isCreateMerchants());
            EXPECT_EQ(codePage->tipTitlelabel()->text(), QStringLiteral("验证码已通过短信发送到商户手机"));
            // The previous page sent the first code: the countdown runs from the start.
            EXPECT_EQ(codePage->countdown()->sendCount(), 1);
            EXPECT_TRUE(codePage->getVerifyCodeButton()->currentTitle().startsWith(QStringLiteral("接收短信大概需要")));
            test::saveScreenshot(window.get(), QStringLiteral("sms_code"));
        } else if (c.legalStep) {
            EXPECT_TRUE(qobject_cast<CreateMerchantsJudicialInfoViewController *>(nav->topViewController()));
        } else {
            EXPECT_EQ(nav->topViewController(), page);
            // A page left on top is accepted if it still needs a code sent, if no code request was
            // made, or in the sync-password case whose alert follows a sent code.
            EXPECT_TRUE(page->isNeedSendMsg() || server.count(SendPath) == 0 || QByteArray(c.name).startsWith("code: sync"));
        }
        nav->popToRootViewController(false);
        settle();
    }
}

// A correction's record is keyed by the mobile alone; the sign-up sets up a new application's own.
TEST_F(SmsSignUpTest, AccountPageNeverTouchesACorrectionOfTheSameMobile)
{
    // The correction is saved under the mobile alone, unlike a new application's
    // member-id-and-mobile key.
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(kMobile);
    auto correction = MerchantsInfo::sharedMerchantsInfo();
    correction->setAccount(kMobile);
    correction->setApplierName(QStringLiteral("李四"));
    correction->setAuditStatus(false);
    ASSERT_TRUE(correction->saveToCache());

    server.on(QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile, Reply::ok());
    server.on(SendPath, sms(1));
    auto *page = push(new CreateMerchantsAccountViewController);
    TestSurface::typeText(page->accountTextField(), kMobile);
    ASSERT_TRUE(test::waitUntil([&] { return page->navigationBarView()->rightButton()->isEnabled(); }));
    ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<CertificationValidationMessageViewController *>(nav->topViewController()); }));
    settle();

    const auto shared = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(shared);
    // After the sign-up the shared record is a new one under "1001_13912345678".
    EXPECT_EQ(shared->memberId(), QStringLiteral("1001_") + kMobile);
    EXPECT_EQ(shared->account(), kMobile);
    // The correction under the bare mobile still has its applier name and false audit status.
    const auto kept = MerchantsInfo::searchMerchantsInfoWithMemberId(kMobile);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->applierName(), QStringLiteral("李四"));
    EXPECT_FALSE(kept->auditStatus());
}

TEST_F(SmsSignUpTest, CodePageRegistersWithTheTypedCode)
{
    struct CodeCase {
        const char *name;
        Reply reply;
        QString alertMessage;
        bool networkTip;
    };
    // Status 1 shows nothing. 372 and a refusal show the "注册失败" alert, the refusal with the
    // server's remark. A non-JSON reply shows the network tip.
    const CodeCase cases[] = {
        {"registered", sms(1), {}, false},
        {"already registered", sms(372), QStringLiteral("该手机号码已被注册，请返回登录"), false},
        {"refused", sms(3, QStringLiteral("验证码已过期")), QStringLiteral("验证码已过期"), false},
        {"non-JSON", Reply::raw("<html/>", QStringLiteral("text/html")), {}, true},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(RegisterPath, c.reply);
        server.clearRequests();
        auto *page = new CertificationValidationMessageViewController;
        page->setPhoneStr(kMobile);
        page->setIsCreateMerchants(true);
        push(page);
        test::TipRecorder tips;
        // The next button stays off until a code is typed.
        EXPECT_FALSE(page->navigationBarView()->rightButton()->isEnabled());
        TestSurface::typeText(page->messageTextField(), QStringLiteral("654321"));
        ASSERT_TRUE(test::waitUntil([&] { return page->navigationBarView()->rightButton()->isEnabled(); }));
        ASSERT_TRUE(TestSurface::tap(page->navigationBarView()->rightButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(RegisterPath) == 1 && !page->isRequestRunning(); }));
        settle();
        EXPECT_EQ(server.last(RegisterPath).field("verify"), QStringLiteral("654321"));
        EXPECT_EQ(server.last(RegisterPath).field("userMob"), kMobile);
        // An empty message means no alert is expected, so the title is empty too.
        expectAlert(c.alertMessage.isEmpty() ? QString() : QStringLiteral("注册失败"), c.alertMessage);
        if (c.networkTip) {
            EXPECT_TRUE(tips.waitFor(NetworkTip));
        }
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(SmsSignUpTest, CountdownEndsByTheNumberOfCodesSent)
{
    auto *screen = push(new kit::ViewController);
    auto *button = new kit::Button(QRectF(10, 100, 200, 40), screen->view());
    int resends = 0;
    int tipsPages = 0;
    // Starts the countdown on this button with the button texts given here; the two callbacks
    // count how often the button asks for a resend or for the tips page.
    auto *countdown = new VerifyCodeCountdown(button, {QStringLiteral("%1秒后可重发"), QStringLiteral("%1秒后可重发"),
                                                       QStringLiteral("重获验证码"), false},
                                              screen);
    countdown->onResend = [&] { ++resends; };
    countdown->onTipsPage = [&] { ++tipsPages; };
    // Each pass is one sent code. Send 9 and later ask for "联系客服", sends 3 and 6 ask for "收不到短信?",
    // and the others ask for "重获验证码". Send 9 is divisible by 3, but the sent >= 9 test is checked
    // first.
    for (int sent = 1; sent <= 10; ++sent) {
        countdown->start();
        // Each start resets the title to 30 seconds and makes the button untappable until the
        // count ends.
        EXPECT_EQ(button->currentTitle(), QStringLiteral("30秒后可重发"));
        EXPECT_FALSE(button->isUserInteractionEnabled());
        ASSERT_TRUE(test::waitUntil([&] { return !countdown->isCounting(); }));
        const QString expected = sent >= 9 ? QStringLiteral("联系客服")
            : sent % 3 == 0               ? QStringLiteral("收不到短信?")
                                          : QStringLiteral("重获验证码");
        EXPECT_EQ(button->currentTitle(), expected) << sent;
        EXPECT_TRUE(button->isUserInteractionEnabled());
        // At the third send a tap opens the tips page once, and the title then returns to the
        // resend text.
        if (sent == 3) {
            ASSERT_TRUE(TestSurface::tap(button));
            EXPECT_EQ(tipsPages, 1);
            ASSERT_TRUE(test::waitUntil([&] { return button->currentTitle() == QStringLiteral("重获验证码"); }));
        }
        // At the fourth send a tap asks for a resend; the loop's start calls do not count as
        // resends, so the count is exactly 1.
        if (sent == 4) {
            ASSERT_TRUE(TestSurface::tap(button));
            EXPECT_EQ(resends, 1);
        }
    }
    // "联系客服" without a hotline number says so.
    ASSERT_TRUE(TestSurface::tap(button));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QStringLiteral("未设置客服电话号码"));
    // No URL is opened, so no call is attempted.
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
}

// The register page's account check (after a code request answered 372): a refusal marks the
// mobile, and whatever is no answer about the account, an expired session included, is the
// "验证账号出错" alert, never the login.
TEST_F(SmsSignUpTest, RegisterPageAccountCheckOutcomes)
{
    struct AccountCase {
        const char *name;
        Reply reply;
        QString alertMessage;
        // The error text expected on the mobile row; empty when the row shows no error.
        QString strip;
    };
    const AccountCase cases[] = {
        {"unfinished application", Reply::ok(), QStringLiteral("该手机号已经注册,但没有提交完整的资料，是否继续录入资料。"), {}},
        {"refused", Reply::refusal(QStringLiteral("该手机号已开通商户"), QStringLiteral("2202")), {},
         QStringLiteral("该手机号已开通商户")},
        {"session expired", Reply::sessionExpired(), QStringLiteral("连接失败,请检查你的网络设置"), {}},
        {"malformed", Reply::raw("{\"x\":1}", QStringLiteral("application/json")), QStringLiteral("连接失败,请检查你的网络设置"), {}},
    };
    // Every code request answers 372, so each case goes on to the account check.
    server.on(SendPath, sms(372));
    for (const AccountCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile, c.reply);
        server.clearRequests();
        shell->clear();
        auto *page = push(new RegisterMerchantsViewController);
        TestSurface::typeText(page->mobileTextField(), kMobile);
        ASSERT_TRUE(test::waitUntil([&] { return page->getVerifyCodeButton()->isEnabled(); }));
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        ASSERT_TRUE(test::waitUntil([&] {
            return server.count(QStringLiteral("/Corvella-Miravo/acc_status/") + kMobile) == 1 && !page->isRequestRunning();
        }));
        settle();
        if (c.alertMessage.isEmpty()) {
            EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        } else {
            ASSERT_TRUE(waitForAlert());
            // Only the connection-failure alert has the "验证账号出错" title; the unfinished-application
            // alert has none.
            EXPECT_EQ(alertTitle(), c.alertMessage.startsWith(QStringLiteral("连接失败")) ? QStringLiteral("验证账号出错") : QString());
            EXPECT_EQ(alertMessage(), c.alertMessage);
            TestSurface::tapAlertButton(0);
            settle();
        }
        // Only the refusal marks the mobile row, showing the refusal message.
        EXPECT_EQ(page->mobileRow()->showingErrorView(), !c.strip.isEmpty());
        if (!c.strip.isEmpty()) {
            EXPECT_EQ(page->mobileRow()->errorReasonLabel()->text(), c.strip);
        }
        // No case presents the login, the expired session included.
        EXPECT_EQ(shell->loginCount(), 0);
        EXPECT_EQ(nav->topViewController(), page);
        nav->popToRootViewController(false);
        settle();
    }
}

// The code page in certification mode: a resend that gets no answer, an expired session among
// them, hides the keyboard and shows the network tip; the login is never presented.
TEST_F(SmsSignUpTest, CertificationCodePageResendWithoutAnAnswerShowsTheNetworkTip)
{
    // In certification mode the code is sent through this business-server path, not through
    // SendPath.
    const QString sendPath = QStringLiteral("/Corvella-Miravo/send_verify_code");
    for (const auto &[name, reply] : {std::pair{"session expired", Reply::sessionExpired()},
                                      std::pair{"malformed", Reply::raw("<html/>", QStringLiteral("text/html"))}}) {
        SCOPED_TRACE(name);
        server.on(sendPath, reply);
        server.clearRequests();
        shell->clear();
        auto *page = new CertificationValidationMessageViewController;
        page->setPhoneStr(kMobile);
        // false puts the page in certification mode, not in the create-merchants flow.
        page->setIsCreateMerchants(false);
        push(page);
        // The page starts counting once shown; the resend can only be tapped once that count has
        // ended.
        ASSERT_TRUE(test::waitUntil([&] { return !page->countdown()->isCounting(); }));
        // The recorder is created after the first count, so the tip it waits for comes from the
        // resend.
        test::TipRecorder tips;
        ASSERT_TRUE(TestSurface::tap(page->getVerifyCodeButton()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(sendPath) == 1 && !page->isRequestRunning(); }));
        EXPECT_TRUE(tips.waitFor(NetworkTip));
        EXPECT_EQ(shell->loginCount(), 0);
        // The failed resend shows only the tip, with no alert, and the page stays on top.
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(nav->topViewController(), page);
        nav->popToRootViewController(false);
        settle();
    }
}

} // namespace
