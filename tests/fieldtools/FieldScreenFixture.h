#pragma once
// The stage of the performance and map screens: a window whose main stack (bar hidden, as in the
// app) holds a plain screen, the business server on loopback, a recording shell in place of the
// app and a logged-in staff member (1001, a manager unless a test says otherwise).
#include "core/AccountInfo.h"
#include "platform/Config.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>

namespace fieldtest {

inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");
inline const QString Token = QStringLiteral("TOK-field-1");

inline QString actionPath(const char *name) { return QStringLiteral("/Corvella-Miravo/") + QLatin1String(name); }

class FieldScreenFixture : public test::ScreenTest {
protected:
    FieldScreenFixture() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install(false);
        const AccountInfo::Ptr account = AccountInfo::sharedAccountInfo();
        account->setAccessToken(Token);
        account->setMemberId(1001);
        account->setProxyAdminFlag(QStringLiteral("0"));
        base = new kit::ViewController;
        nav = new kit::NavigationController(base);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        kit::Config::clearOverrides();
    }

    void push(kit::ViewController *screen)
    {
        nav->pushViewController(screen, false);
        kit::TestSurface::settle();
    }
    // Waits until the screen's request of the path has been answered and handled.
    template <class Screen>
    bool waitAnswered(Screen *screen, const QString &path, int count = 1)
    {
        return test::waitUntil([&] {
            // ... and the reply has been read: the busy tip is gone or going.
            const kit::ProgressHUD *tip = kit::TestSurface::visibleHUD();
            return server.count(path) >= count && screen->runningRequest().request()
                && !screen->runningRequest().isRunning() && (!tip || tip->isPassing());
        });
    }
    void screenshot(const QString &name)
    {
        kit::TestSurface::settle();
        test::saveScreenshot(window.get(), name);
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    QPointer<kit::ViewController> base;
    kit::NavigationController *nav = nullptr;
};

} // namespace fieldtest
