#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Reachability.h"
#include "platform/Sandbox.h"
#include "support/Harness.h"
#include "ChildProcess.h"
#include "QtPrinters.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>

using namespace kit;

// Prints the identifier from a process of its own.
TEST(DeviceInfoChild, PrintIdentifier)
{
    if (test::childMode() != QLatin1String("device-id"))
        GTEST_SKIP() << "runs only as the child of DeviceInfo.IdentifierIsFortyHexAndStableAcrossRuns";
    std::printf("id=%s\n", qPrintable(DeviceInfo::deviceIdentifier()));
    std::fflush(stdout);
}

TEST(DeviceInfo, IdentifierIsFortyHexAndStableAcrossRuns)
{
    const QString id = DeviceInfo::deviceIdentifier();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(DeviceInfo::deviceIdentifier(), id);

    // Another run of the program on this machine, with its own home, gives the same identifier.
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_HOME"), test::sandboxHome() + QStringLiteral("/other"));
    const auto r = test::runChildTest(QStringLiteral("DeviceInfoChild.PrintIdentifier"), QStringLiteral("device-id"), env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(test::childValue(r, QStringLiteral("id")), id);

    // Not some other fixed value: it depends on the application it identifies.
    const QString app = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("OtherApp"));
    const QString other = DeviceInfo::deviceIdentifier();
    QCoreApplication::setApplicationName(app);
    EXPECT_NE(other, id);
}

TEST(DeviceInfo, DescribesTheDeviceForTheUserAgent)
{
    EXPECT_FALSE(DeviceInfo::model().isEmpty());
    EXPECT_FALSE(DeviceInfo::systemName().isEmpty());
    EXPECT_EQ(DeviceInfo::shortVersionString(), QStringLiteral(MIRAVO_VERSION));
    EXPECT_TRUE(DeviceInfo::carrierName().isEmpty());   // a desktop has no SIM card

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(DeviceInfo::localeIdentifier(), QStringLiteral("zh_CN"));
    QLocale::setDefault(saved);

    Config::setOverride(QStringLiteral("device/model"), QStringLiteral("iPhone5,2"));
    EXPECT_EQ(DeviceInfo::model(), QStringLiteral("iPhone5,2"));
}

TEST(DeviceInfo, ScreenHeightIsOneOfTheTwoLayouts)
{
    // Unset here, the height is the environment's (the small screen's test runs set it to 480).
    const int unset = qgetenv("MIRAVO_SCREEN_HEIGHT") == "480" ? 480 : 568;
    const struct {
        QVariant setting;
        int height;
    } cases[] = {{QVariant(), unset}, {QStringLiteral("480"), 480}, {480, 480}, {QStringLiteral("568"), 568},
                 {QStringLiteral("500"), 568}, {QStringLiteral("tall"), 568}};
    for (const auto &c : cases) {
        Config::clearOverrides();
        if (c.setting.isValid())
            Config::setOverride(QStringLiteral("screen/height"), c.setting);
        EXPECT_EQ(DeviceInfo::screenHeight(), c.height) << c.setting.toString().toStdString();
    }
}

TEST(Reachability, ForcedOfflineBySettingOrForTests)
{
    // Forced in code (tests).
    Reachability::setForceOffline(true);
    EXPECT_EQ(Reachability::internetStatus(), NetworkStatus::NotReachable);
    EXPECT_EQ(Reachability::localWiFiStatus(), NetworkStatus::NotReachable);
    EXPECT_FALSE(Reachability::isInternetReachable() || Reachability::isLocalWiFiReachable());
    Reachability::setForceOffline(false);
    EXPECT_FALSE(Reachability::isForcedOffline());

    // Forced by the setting, as the settings file or the environment gives it.
    for (const QVariant &v : {QVariant(true), QVariant(QStringLiteral("true")), QVariant(QStringLiteral("1"))}) {
        Config::setOverride(QStringLiteral("network/forceOffline"), v);
        EXPECT_FALSE(Reachability::isInternetReachable()) << v.toString().toStdString();
        EXPECT_FALSE(Reachability::isLocalWiFiReachable()) << v.toString().toStdString();
    }
    Config::setOverride(QStringLiteral("network/forceOffline"), QStringLiteral("false"));
    EXPECT_FALSE(Reachability::isForcedOffline());

    // A new sandbox is not offline because an earlier test forced it.
    Reachability::setForceOffline(true);
    Sandbox::reset(test::sandboxHome());
    EXPECT_FALSE(Reachability::isForcedOffline());
}
