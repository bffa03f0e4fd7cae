#pragma once
// The stage of the onboarding list screens: a window whose main stack (bar hidden, as in the app)
// holds a form screen, the business server on loopback, a recording shell in place of the app,
// a logged-in staff member and a shared application record.
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Config.h"
#include "platform/RunLoop.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace onboardingtest {

inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");
inline const QString RecordKey = QStringLiteral("1001_13800138000");

class ListScreenFixture : public test::ScreenTest {
protected:
    ListScreenFixture() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install(false);
        AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("TOK-token-1"));
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(RecordKey);
        form = new kit::ViewController;
        nav = new kit::NavigationController(form);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        MerchantsInfo::setMerchantsInfo(nullptr);
        kit::Config::clearOverrides();
    }

    static MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }

    void push(kit::ViewController *screen)
    {
        nav->pushViewController(screen, true);
        kit::TestSurface::settle();
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    QPointer<kit::ViewController> form;
    kit::NavigationController *nav = nullptr;
};

} // namespace onboardingtest
