#pragma once
// The fixture of the onboarding screens of the card reader and the signature: a logged-in staff
// member, a new application as the shared record, the recording shell, FakeServer as the business
// server, and a navigation stack in the key window with a screen standing for the opener.
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QPointer>

namespace onboardingtest {

inline constexpr int kStaffId = 1001;
inline const QString kMobile = QStringLiteral("13912345678");
inline const QString kToken = QStringLiteral("token-7Hq2");

class OnboardingScreenTest : public test::ScreenTest {
protected:
    explicit OnboardingScreenTest(Pace pace = Pace::Fast) : ScreenTest(pace) {}

    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        shell = &test::RecordingShell::install();
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(kStaffId);
        session->setAccountName(QStringLiteral("demo"));
        session->setAccessToken(kToken);
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(kMobile));
        record()->setAccount(kMobile);
        record()->saveToCache();
        opener = new kit::ViewController;
        nav = new kit::NavigationController(opener);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
    }

    static MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }
    // The record as the cache holds it now.
    static MerchantsInfo::Ptr cachedRecord() { return MerchantsInfo::loadMerchantsInfoWithMemberId(record()->memberId()); }

    void push(kit::ViewController *screen)
    {
        nav->pushViewController(screen, false);
        settle();
    }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    QPointer<kit::ViewController> opener;
    kit::NavigationController *nav = nullptr;
};

} // namespace onboardingtest
