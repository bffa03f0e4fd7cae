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

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace onboardingtest {

inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");
inline const QString RecordKey = QStringLiteral("1001_13800138000");

class ListScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::TimeScale::setFactor(0.01);
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install(false);
        AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("TOK-token-1"));
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(RecordKey);
        window = std::make_unique<kit::Window>();
        form = new kit::ViewController;
        nav = new kit::NavigationController(form);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        window.reset();
        MerchantsInfo::setMerchantsInfo(nullptr);
        kit::Config::clearOverrides();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }

    static QString hudText()
    {
        kit::ProgressHUD *hud = kit::TestSurface::visibleHUD();
        return hud ? hud->labelText() : QString();
    }

    void push(kit::ViewController *screen)
    {
        nav->pushViewController(screen, true);
        kit::TestSurface::settle();
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::ViewController> form;
    kit::NavigationController *nav = nullptr;
};

} // namespace onboardingtest
