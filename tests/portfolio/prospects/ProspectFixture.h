/*
 * Provides what the prospect screen tests share: JSON builders for prospects, remarks and upload
 * replies, the endpoint paths, and a ProspectTest base that every test class here derives from.
 * SetUp runs the ScreenTest setup, makes the server answer both business calls and the
 * company-site key, gives the session a member id and token, installs the shell, then puts an
 * empty root under a navigation controller with its bar hidden. Tests push a screen with show(),
 * drive it through TestSurface, then check what the server recorded. TearDown runs the base
 * teardown and then clears config overrides, so the site override lasts the whole test.
 */
#pragma once
// The prospect screens on a real navigation stack in the offscreen window, against a FakeServer
// business server (which also stands for the company's web site), with a logged-in staff member
// and a recording shell in place of the app.
#include "core/AccountInfo.h"
#include "platform/Config.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"
#include "platform/ui/ViewController.h"
#include "portfolio/prospects/LatentMerchant.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace prospecttest {

// Token set on the session in SetUp; the list and scope tests compare it with the access_token
// query value the server received.
inline const QString kToken = QStringLiteral("MRV-tok-1");
// Tip the tests wait for when a reply cannot be read as a normal answer, such as an HTML page.
inline const QString NetworkTip = QStringLiteral("网络连接异常,请稍后重试");
// Every endpoint path below is the action name appended to one fixed prefix, so the routes a test
// sets with server.on share that prefix.
inline QString path(const char *action) { return QStringLiteral("/Corvella-Miravo/") + QLatin1String(action); }
inline const QString ListPath = path("latent_merchant_list");
inline const QString DetailPath = path("latent_merchant");
inline const QString EnterPath = path("enter_latent_merchant");
inline const QString StatusPath = path("up_latent_mch_status");
inline const QString AddRemarkPath = path("add_latent_mch_remark");
inline const QString DelRemarkPath = path("del_latent_mch_remark");
inline const QString UploadPath = path("upload_file");
inline const QString ScopePath = path("mch_service_list");

// Builds one list entry. shopName is derived from the name, so 甲 gives 甲的店, which the list test
// reads from the address label. The default updateTime 2015-03-09 14:05:59 is shown in the list as
// 03-09 14:05.
inline QJsonObject prospect(int id, const QString &name, int status, const QString &updateTime = QStringLiteral("2015-03-09 14:05:59"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("mchName"), name},
            {QStringLiteral("phone"), QStringLiteral("13800138000")},
            {QStringLiteral("shopName"), name + QStringLiteral("的店")},
            {QStringLiteral("status"), status},
            {QStringLiteral("updateTime"), updateTime}};
}

// The id is a QJsonValue, so a remark can carry either a number or a string id.
inline QJsonObject remark(const QJsonValue &id, const QString &text, const QString &time = QStringLiteral("2015-03-09 14:05:59"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("remark"), text}, {QStringLiteral("createTime"), time}};
}

class ProspectTest : public test::ScreenTest {
protected:
    ProspectTest() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        // The base setup runs first because it provides the window that the navigation controller
        // is attached to below.
        ScreenTest::SetUp();
        server.useAsBusinessServer();
        // Points the company-site key at this same server, so photo downloads hit routes a test
        // registers; TearDown clears the override.
        kit::Config::setOverride(LatentMerchantPhotos::CompanySiteKey, server.baseUrl());
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(1001);
        session->setAccessToken(kToken);
        // Tests ask this shell whether a login was presented and how many times.
        shell = &test::RecordingShell::install(false);
        root = new kit::ViewController;
        nav = new kit::NavigationController(root);
        // With the system bar hidden, tests tap the screens' own navigationBarView instead.
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        // Lets the window lay out before any test pushes a screen.
        kit::TestSurface::settle();
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        kit::Config::clearOverrides();
    }

    template <class Screen>
    Screen *show(Screen *screen)
    {
        // The push has no animation and is followed by a settle, so the wait only covers the
        // screen becoming visible. A failed wait is recorded, but the screen is still returned.
        nav->pushViewController(screen, false);
        kit::TestSurface::settle();
        EXPECT_TRUE(test::waitUntil([screen] { return screen->isVisible(); }));
        return screen;
    }
    kit::ViewController *top() const { return nav->topViewController(); }
    // Returns true once no HUD is visible, or false if waitUntil gives up first.
    static bool waitForTipGone() { return test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }); }
    // Taps the first button of a visible alert and settles. When no alert is shown it does nothing
    // and returns false.
    static bool dismissAlert()
    {
        if (!kit::TestSurface::visibleAlert())
            return false;
        kit::TestSurface::tapAlertButton(0);
        kit::TestSurface::settle();
        return true;
    }

    test::FakeServer server;
    // Null until SetUp installs the shell.
    test::RecordingShell *shell = nullptr;
    // The bottom of the stack; tests compare top() with it to check that a screen popped itself.
    kit::ViewController *root = nullptr;
    kit::NavigationController *nav = nullptr;
};

} // namespace prospecttest

#include "platform/camera/CaptureDevice.h"
#include "platform/camera/PhotoAlbum.h"
#include "platform/ui/ImagePickerController.h"

namespace prospecttest {

// A picture in the album (no camera on the machine), for the photo steps.
inline bool putPhotoInAlbum(const QColor &colour = QColor(40, 90, 160))
{
    // With an empty device list there is no camera.
    kit::CaptureDevice::setDevices({});
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(colour);
    bool saved = false;
    // The completion sets the flag whatever error it carries, so the result only says that saving
    // finished, not that it succeeded.
    kit::PhotoAlbum::saveImage(image, [&](const kit::Error &) { saved = true; });
    return test::waitUntil([&] { return saved; });
}

// Answers the source sheet with the album and picks its newest picture.
inline bool pickAlbumPhoto()
{
    kit::TestSurface::settle();
    // Fails unless a source sheet is showing and has an album button that can be tapped.
    if (!kit::TestSurface::visibleActionSheet() || !kit::TestSurface::tapActionSheetButton(QStringLiteral("相册")))
        return false;
    kit::TestSurface::settle();
    // Fails unless the picker is the presented controller and holds at least one photo cell.
    auto *picker = qobject_cast<kit::ImagePickerController *>(kit::TestSurface::presentedViewController());
    if (!picker || picker->photoCells().isEmpty())
        return false;
    // The result is the tap's own result, returned after a settle.
    const bool tapped = static_cast<bool>(kit::TestSurface::tapGesture(picker->photoCells().value(0)));
    kit::TestSurface::settle();
    return tapped;
}

inline QJsonObject uploaded(const QString &imagePath) { return {{QStringLiteral("imagePath"), imagePath}}; }

} // namespace prospecttest
