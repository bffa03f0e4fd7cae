/*
 * Shared fixture and JSON builders for the portfolio screen tests. The free helpers build the
 * reply bodies the fake server is given for the first-page and list paths. SetUp fills the shared
 * session with Token and sets the login flag, then makes a navigation stack with a plain root the
 * window's root. Tests must let SetUp run before calling show, which pushes onto that stack.
 */
#pragma once
// The portfolio screens on a real navigation stack in the offscreen window, against a FakeServer
// business server, with a logged-in staff member and a recording shell in place of the app.
#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/ViewController.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace portfoliotest {

inline const QString FirstPagePath = QStringLiteral("/Corvella-Miravo/first_mch_page2");
inline const QString ListPath = QStringLiteral("/Corvella-Miravo/merchant_list2");
inline const QString DetailPath = QStringLiteral("/Corvella-Miravo/mch_material");
inline const QString Token = QStringLiteral("tok-1");

// "yyyy-MM-dd HH:mm:ss" of the day `daysAgo` before today.
inline QString daysAgo(int days, const QString &time = QStringLiteral("10:30:00"))
{
    // The space ends the date format so the time joins straight on, e.g. daysAgo(1) gives
    // yesterday's date followed by " 10:30:00".
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

inline QJsonObject row(int id, const QString &name, const QString &submitTime, int status = 1)
{
    // modifyTime is set to the same value as submitTime; status is 1 unless given.
    return {{QStringLiteral("merchantId"), id},
            {QStringLiteral("merchantName"), name},
            {QStringLiteral("submitTime"), submitTime},
            {QStringLiteral("modifyTime"), submitTime},
            {QStringLiteral("status"), status}};
}

// Each total is passed apart from its array, so a test can claim more rows than the page it sends.
inline QJsonObject firstPage(const QJsonArray &submitted, int submittedTotal, const QJsonArray &rejected, int rejectedTotal)
{
    return {{QStringLiteral("auditingAndAuditedList"), submitted},
            {QStringLiteral("auditingAndAuditedTotal"), submittedTotal},
            {QStringLiteral("rejectList"), rejected},
            {QStringLiteral("rejectTotal"), rejectedTotal}};
}

inline QJsonObject listPage(const QJsonArray &content, int total)
{
    return {{QStringLiteral("content"), content}, {QStringLiteral("totalElements"), total}};
}

class PortfolioTest : public test::ScreenTest {
protected:
    PortfolioTest() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccount(QStringLiteral("张三"));
        session->setAccountName(QStringLiteral("demo"));
        // The same Token constant tests can compare against the fields of recorded requests.
        session->setAccessToken(Token);
        AppFlags::shared().setIsLogin(true);
        shell = &test::RecordingShell::install(false);
        // The plain root sits under every pushed screen, so a screen shown by show always has a
        // screen below it.
        root = new kit::ViewController;
        nav = new kit::NavigationController(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
    }

    template <class Screen>
    Screen *show(Screen *screen)
    {
        // Pushed without animation; settle runs before the wait. EXPECT rather than ASSERT, so the
        // screen is returned even when it never becomes visible.
        nav->pushViewController(screen, false);
        kit::TestSurface::settle();
        EXPECT_TRUE(test::waitUntil([screen] { return screen->isVisible(); }));
        return screen;
    }
    kit::ViewController *top() const { return nav->topViewController(); }
    // Returns false if a HUD is still visible when waitUntil gives up.
    static bool waitForTipGone() { return test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }); }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::ViewController *root = nullptr;
    kit::NavigationController *nav = nullptr;
};

} // namespace portfoliotest
