/*
 * Shared constants, a builder of the real-name refresh payload and the base fixture that every
 * staff screen test derives from. SetUp runs the base screen setup, then points the business
 * server at the fake server with default replies for the refresh and logout paths. It then
 * installs the recording shell, fills the shared session and login flag, and stores three banks.
 * Only after all that does it build the navigation stack into the window and settle it. Tests push
 * their screen with push, which settles before returning, read the top of the stack with top, and
 * save pictures with shoot.
 */
#pragma once
// The ground of the staff account's screen tests: a phone window whose root is a navigation stack
// with one plain screen (the caller), a business server on loopback answering the real-name
// refresh, a recording shell, a logged-in staff member, and the supported banks in the documents
// folder.
#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "core/Units.h"
#include "core/merchants/Bank.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>

namespace stafftest {

// SetUp makes this the session's access token, and the tests compare the access_token field of
// bind and logout requests against it.
inline const QString Token = QStringLiteral("tok-staff-5c21");
inline const QString RealNamePath = QStringLiteral("/Corvella-Miravo/real_name_auth_info");
inline const QString UploadPath = QStringLiteral("/Corvella-Miravo/upload_file");
inline const QString BindPath = QStringLiteral("/Corvella-Miravo/system_user/bind_bank");
inline const QString BranchPath = QStringLiteral("/Corvella-Miravo/branch_bank_list");
inline const QString LogoutPath = QStringLiteral("/Corvella-Miravo/logout");
inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");
// A card of 中国工商银行 by the card-BIN table, and one no bank of the table names.
inline const QString IcbcCard = QStringLiteral("6222020200112233445");
inline const QString UnknownCard = QStringLiteral("9999888877776666");

// Account statuses as the refresh reply carries them, as strings. The defaults give an active,
// certified account with a card on file. Tests write other accounts in member order (user, audit,
// data, card, remark), for example {"0", "3", "2", false, {}}.
struct Account {
    QString userStatus = QStringLiteral("0");
    // realNameResult sends this value under the key auditStatus, not authStatus.
    QString authStatus = QStringLiteral("1");
    QString dataStatus = QStringLiteral("2");
    // When false, realNameResult leaves out systemUserBank altogether, so the account has no card
    // on file.
    bool card = true;
    QString remark;
};

// The result of a real-name refresh for the account.
inline QJsonObject realNameResult(const Account &a)
{
    // Everything but the four statuses, the remark and the card is fixed, so every account shows
    // the same real name, mobile, id number and proxy.
    QJsonObject result{
        {QStringLiteral("realName"), QStringLiteral("李四")},
        {QStringLiteral("auditStatus"), a.authStatus},
        {QStringLiteral("dataStatus"), a.dataStatus},
        {QStringLiteral("userStatus"), a.userStatus},
        {QStringLiteral("remark"), a.remark},
        {QStringLiteral("systemUser"), QJsonObject{{QStringLiteral("mobile"), QStringLiteral("13800138000")},
                                                   {QStringLiteral("cardNo"), QStringLiteral("110101199003078515")}}},
        {QStringLiteral("proxy"), QJsonObject{{QStringLiteral("proxyName"), QStringLiteral("北京演示代理")}}},
    };
    // The card on file carries a branch id and name but no region. The bank-card tests rely on
    // this when the first region chosen keeps that branch.
    if (a.card)
        result.insert(QStringLiteral("systemUserBank"),
                      QJsonObject{{QStringLiteral("id"), 501}, {QStringLiteral("cardId"), IcbcCard},
                                  {QStringLiteral("bankId"), QStringLiteral("ICBC")},
                                  {QStringLiteral("bankName"), QStringLiteral("中国工商银行")},
                                  {QStringLiteral("branchName"), QStringLiteral("中国工商银行北京西单支行")},
                                  {QStringLiteral("branchId"), QStringLiteral("102100000458")}});
    return result;
}

// Sets only the code and the name, which is all the stored bank list and bankChosen are given in
// these tests.
inline Bank::Ptr bank(const QString &code, const QString &name)
{
    auto b = Bank::create();
    b->setBankCode(code);
    b->setName(name);
    return b;
}

class StaffScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        // The base setup runs first because the window it provides is used at the end of this
        // method.
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        // These are defaults. A later server.on for the same path replaces them, as openPage does
        // for each account.
        server.on(RealNamePath, test::Reply::ok(realNameResult(Account())));
        server.on(LogoutPath, test::Reply::ok());
        // Keeps a pointer to the installed shell so tests can read and clear its recorded calls.
        shell = &test::RecordingShell::install(false);
        auto session = AccountInfo::sharedAccountInfo();
        session->setAccessToken(Token);
        // Photo paths on the change and add roads end in this member id, for example
        // "/myBusinessPic/1001".
        session->setMemberId(1001);
        session->setAccountName(QStringLiteral("demo"));
        // The session and the login flag are set before any screen is built, so the first refresh
        // already carries Token.
        AppFlags::shared().setIsLogin(true);
        // These three codes are the banks the bank-card tests choose from by BIN or by bankChosen.
        // With this list stored, the bank page finds its banks without asking the server.
        SupportedBankLists::saveBanklistDataToLocalWithArrary(
            {bank(QStringLiteral("ICBC"), QStringLiteral("中国工商银行")), bank(QStringLiteral("ABC"), QStringLiteral("中国农业银行")),
             bank(QStringLiteral("ZZB"), QStringLiteral("郑州银行"))});
        // A plain screen at the root; popToRootViewController returns every test to it. The
        // QPointer reads as null if the controller is deleted.
        caller = new kit::ViewController;
        nav = new kit::NavigationController(caller);
        // The screens under test show their own navigationBarView, which the tests read, so the
        // stack's bar is hidden.
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        // Settles once so layout and the first events are done before any test pushes a screen.
        kit::TestSurface::settle();
    }

    template <class Screen>
    Screen *push(Screen *screen)
    {
        // The push is unanimated, so one settle is enough to have the screen laid out on top.
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }

    kit::ViewController *top() const { return nav->topViewController(); }

    void shoot(const QString &name) { test::saveScreenshot(window.get(), name); }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::NavigationController *nav = nullptr;
    QPointer<kit::ViewController> caller;
};

} // namespace stafftest
