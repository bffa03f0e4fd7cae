#pragma once
// The stage of the data-entry step tests: the app's main stack (bar hidden) in the offscreen
// window with the data-entry hub at its top, the business server on loopback, a recording shell
// in place of the app, a logged-in staff member, the build's region store and a shared
// application record for a new merchant application.
#include "core/AccountInfo.h"
#include "core/Validators.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/refdata/RefdataFixture.h"
#include "onboarding/DataEntryViewController.h"
#include "platform/Config.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestSurface.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/RecordingShell.h"
#include "support/ScreenTest.h"
#include "ui/RegisterFormRow.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace stepstest {

inline const QString StaffLogin = QStringLiteral("demo");
inline constexpr int StaffId = 1001;
inline const QString MerchantMobile = QStringLiteral("13800138000");
inline const QString RecordKey = QStringLiteral("1001_13800138000");
inline const QString LocatePath = QStringLiteral("/Corvella-Miravo/translate_lat_lon");
inline const QColor ErrorRed(178, 56, 56);

// The server's region of a position, as translate_lat_lon answers it.
inline QJsonObject region(const QString &provName, const QString &cityName, const QString &districtCode,
                          const QString &districtName)
{
    return {{QStringLiteral("provCode"), districtCode.left(2) + QStringLiteral("0000")},
            {QStringLiteral("provName"), provName},
            {QStringLiteral("cityCode"), districtCode.left(4) + QStringLiteral("00")},
            {QStringLiteral("cityName"), cityName},
            {QStringLiteral("districtCode"), districtCode},
            {QStringLiteral("districtName"), districtName}};
}
inline QJsonObject dongcheng() { return region(QStringLiteral("北京市"), QStringLiteral("市辖区"), QStringLiteral("110101"), QStringLiteral("东城区")); }

// An identity number with its right check character, from its first 17 characters.
inline QString validIdentityNumber(const QString &first17)
{
    return first17 + idCardCheckCharacter(first17);
}

class StepScreenTest : public test::ScreenTest {
protected:
    StepScreenTest() : ScreenTest(Pace::Fast) {}
    void SetUp() override
    {
        ScreenTest::SetUp();
        kit::Paths::setBundle(refdatatest::buildBundle());
        server.useAsBusinessServer();
        // Nowhere known unless a test says otherwise: the business step asks for its region.
        server.on(LocatePath, test::Reply::ok());
        shell = &test::RecordingShell::install(false);
        logIn(QStringLiteral("TOK-token-1"));
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(RecordKey);
        record()->setAccount(MerchantMobile);
        record()->setMerchantType(2);
        hub = new DataEntryViewController;
        nav = new kit::NavigationController(hub);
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

    static void logIn(const QString &token)
    {
        const auto session = AccountInfo::sharedAccountInfo();
        session->setMemberId(StaffId);
        session->setAccountName(StaffLogin);
        session->setAccessToken(token);
    }
    static MerchantsInfo::Ptr record() { return MerchantsInfo::sharedMerchantsInfo(); }
    // The app started again: the record as the cache holds it, set up afresh.
    static MerchantsInfo::Ptr restart(const QString &key = RecordKey)
    {
        MerchantsInfo::deleteFromMemory();
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
        return record();
    }
    // A small picture saved as the record's photo of the index.
    static bool takePhoto(int index)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return MerchantsInfo::saveImage(image, record()->localImagePath(index));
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
    // Taps a control and lets the transitions it starts end.
    static void tap(kit::Control *control)
    {
        EXPECT_TRUE(kit::TestSurface::tap(control));
        kit::TestSurface::settle();
    }
    // Ends editing of the field (its checks run) as a user does, by a tap on the screen's
    // background, and lets the strips settle.
    void endEditing(kit::TextField *field)
    {
        EXPECT_TRUE(kit::TestSurface::tapBackground(top()->view()));
        kit::TestSurface::settle();
        EXPECT_FALSE(field->isFirstResponder());
    }
    // The text in the row's error strip while it is out, else empty.
    static QString stripText(RegisterFormRow *row)
    {
        if (!row->showingErrorView())
            return {};
        const QStringList texts = kit::TestSurface::visibleTexts(row->errorView());
        return texts.isEmpty() ? QString() : texts.first();
    }
    kit::ViewController *top() const { return nav->topViewController(); }

    test::FakeServer server;
    test::RecordingShell *shell = nullptr;
    QPointer<DataEntryViewController> hub;
    kit::NavigationController *nav = nullptr;
};

} // namespace stepstest
