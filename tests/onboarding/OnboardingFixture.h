#pragma once
// The onboarding screens on a real navigation stack in the offscreen window, against a FakeServer
// business server, with a logged-in staff member and a recording shell in place of the app.
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Http.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/ViewController.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace onboardingtest {

inline constexpr int kStaffId = 1001;
inline const QString kStaffAccount = QStringLiteral("张三");
inline const QString kStaffLogin = QStringLiteral("demo");
inline const QString kToken = QStringLiteral("tok-1");
inline const QString kMobile = QStringLiteral("13800138000");

inline const QString ConfigPath = QStringLiteral("/Corvella-Miravo/merchent_config");
inline QString accStatusPath(const QString &mobile) { return QStringLiteral("/Corvella-Miravo/acc_status/") + mobile; }
inline QString snStatusPath(const QString &sn) { return QStringLiteral("/Corvella-Miravo/sn_status/") + sn; }

// The limits of the demo: 50,000 and 5,000 yuan for an individual, 100,000, 20,000 and 10,000.50
// for a merchant (in fen, as the server sends them).
inline QJsonObject demoLimits()
{
    return {{QStringLiteral("personalDayQuota"), QStringLiteral("5000000")},
            {QStringLiteral("personalEachQuota"), QStringLiteral("500000")},
            {QStringLiteral("merchantDayQuota"), 10000000},
            {QStringLiteral("merchantEachJQuota"), 2000000},
            {QStringLiteral("merchantEachDQuota"), QStringLiteral("1000050")}};
}

// The replies of a call that matter, by name.
struct ReplyCase {
    const char *name;
    test::Reply reply;
};

// Every reply but a timely yes: the refusal given, an expired session, and the replies that are no
// answer (too short, not JSON, cut off, without a readable returnCode, a server error, the yes
// given too late).
inline std::vector<ReplyCase> replyCases(const test::Reply &refusal, const test::Reply &yes)
{
    using test::Reply;
    const QString json = QStringLiteral("application/json");
    return {{"Refused", refusal},
            {"Expired", Reply::sessionExpired()},
            {"Short", Reply::raw("{}", json)},
            {"NotJson", Reply::raw("<html>502 Bad Gateway</html>", QStringLiteral("text/html"))},
            {"Malformed", Reply::raw("{\"returnCode\":0,\"result\":{\"personalDayQuota\":", json)},
            {"WithoutReturnCode", Reply::json(QJsonObject{{QStringLiteral("result"), QJsonObject()}})},
            {"ServerError", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500)},
            {"TimedOut", yes.withDelay(3000)}};
}
inline std::string replyCaseName(const ::testing::TestParamInfo<ReplyCase> &info) { return info.param.name; }

class OnboardingTest : public test::ScreenTest {
protected:
    OnboardingTest() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        server.on(ConfigPath, test::Reply::ok(demoLimits()));
        logIn(kToken);
        MerchantsInfo::deleteFromMemory();
        shell = &test::RecordingShell::install();
        root = new kit::ViewController;
        nav = new kit::NavigationController(root);
        nav->setNavigationBarHidden(true);   // as on the app's one stack: every screen draws its own bar
        window->setRootViewController(nav);
    }

    static void logIn(const QString &token)
    {
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(kStaffId);
        session->setAccount(kStaffAccount);
        session->setAccountName(kStaffLogin);
        session->setAccessToken(token);
    }

    // Pushes the screen without animation and waits until it is in sight.
    template <class Screen>
    Screen *show(Screen *screen)
    {
        nav->pushViewController(screen, false);
        kit::TestSurface::settle();
        EXPECT_TRUE(test::waitUntil([screen] { return screen->isVisible(); }));
        return screen;
    }
    // Waits until no busy tip is up.
    static bool waitForTipGone() { return test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }); }
    kit::ViewController *top() const { return nav->topViewController(); }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    kit::ViewController *root = nullptr;
    kit::NavigationController *nav = nullptr;
};

// A small picture saved as the record's photo of the index.
inline bool savePhoto(const MerchantsInfo &record, int index)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return MerchantsInfo::saveImage(image, record.localImagePath(index));
}

} // namespace onboardingtest
