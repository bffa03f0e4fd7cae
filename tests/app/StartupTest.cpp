// The app started as users start it: its own process on the X11 platform plugin (an X server of
// the test's own), against a FakeServer.
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using test::Reply;

TEST(Startup, HomeScreenOnX11WithoutGLDriverOrConsoleNoise)
{
    test::VirtualDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    test::FakeServer server;
    server.on(QStringLiteral("/Corvella-Miravo/check_client_version"), Reply::ok(QJsonObject{{QStringLiteral("status"), 0}}));

    // No runtime folder given, as under a bare root shell or a service.
    const QString temp = test::sandboxHome() + QStringLiteral("/temp");
    ASSERT_TRUE(QDir().mkpath(temp));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(display.environment());
    env.insert(QStringLiteral("MIRAVO_SERVER_BASEURL"), server.baseUrl());
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(MIRAVO_EXE), {QStringLiteral("--bench-home-memory"), QStringLiteral("--home"),
                                           test::sandboxHome() + QStringLiteral("/app")});
    ASSERT_TRUE(app.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(app.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(app.readAllStandardError());
    ASSERT_EQ(app.exitCode(), 0) << out.toStdString() << err.toStdString();
    QMap<QString, QString> values;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));

    // The home dashboard is drawn without the web engine and without any GL driver.
    EXPECT_EQ(values.value(QStringLiteral("webengine-objects")), QStringLiteral("0")) << out.toStdString();
    EXPECT_EQ(values.value(QStringLiteral("gl-driver-mapped")), QStringLiteral("0")) << out.toStdString();

    // The app made a private runtime folder instead of Qt warning about the missing one.
    EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
    const QString runtime = temp + QStringLiteral("/miravo-runtime-%1").arg(geteuid());
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(runtime).constData(), &st), 0) << runtime.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}
