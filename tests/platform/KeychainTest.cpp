#include "platform/Keychain.h"
#include "support/Harness.h"
#include "ChildProcess.h"
#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QUuid>
#include <cstdio>
#include <gtest/gtest.h>

using namespace kit;

namespace {
bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }
} // namespace

TEST(Keychain, PasswordRoundTripReplaceAndDelete)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "needs a D-Bus session with an unlocked Secret Service (scripts/test)";
    // A service of its own per run, so that runs never see each other's items.
    const QString service = QStringLiteral("Miravo_Service_test_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString account = QStringLiteral("张三@example");
    Error error;
    ASSERT_TRUE(Keychain::setPassword(QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E"), service, account, &error))
        << error.description().toStdString();
    EXPECT_EQ(Keychain::passwordForService(service, account).value_or(QString()),
              QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E"));

    // Storing again replaces the item; another account of the same service is separate.
    ASSERT_TRUE(Keychain::setPassword(QStringLiteral("second"), service, account));
    EXPECT_EQ(Keychain::passwordForService(service, account).value_or(QString()), QStringLiteral("second"));
    EXPECT_FALSE(Keychain::passwordForService(service, QStringLiteral("other"), &error));
    EXPECT_TRUE(error.is(KeychainErrorDomain, KeychainItemNotFound)) << error.description().toStdString();

    ASSERT_TRUE(Keychain::deletePassword(service, account, &error)) << error.description().toStdString();
    EXPECT_FALSE(Keychain::passwordForService(service, account, &error));
    EXPECT_TRUE(error.is(KeychainErrorDomain, KeychainItemNotFound));
    // Deleting what is not there is not a failure (turning "remember" off twice).
    EXPECT_TRUE(Keychain::deletePassword(service, account));

    // Empty names are refused before the keychain is asked.
    EXPECT_FALSE(Keychain::setPassword(QStringLiteral("x"), service, QString(), &error));
    EXPECT_TRUE(error.is(KeychainErrorDomain, KeychainBadArguments));
}

// Runs in a child process whose session bus address leads nowhere.
TEST(KeychainChild, CallsWithoutAKeychain)
{
    if (test::childMode() != QLatin1String("no-keychain"))
        GTEST_SKIP() << "runs only as the child of Keychain.FailsQuicklyWithoutAKeychain";
    QElapsedTimer t;
    t.start();
    Error readError, writeError;
    const auto password = Keychain::passwordForService(QStringLiteral("Miravo_Service"), QStringLiteral("user"), &readError);
    const bool wrote = Keychain::setPassword(QStringLiteral("x"), QStringLiteral("Miravo_Service"), QStringLiteral("user"), &writeError);
    std::printf("read=%d\nreadCode=%d\nwrote=%d\nwriteCode=%d\nelapsedMs=%lld\nwhy=%s\n", password ? 1 : 0,
                readError.code, wrote ? 1 : 0, writeError.code, static_cast<long long>(t.elapsed()),
                qPrintable(readError.description()));
    std::fflush(stdout);
}

TEST(Keychain, FailsQuicklyWithoutAKeychain)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/miravo-test-bus"));
    env.insert(QStringLiteral("MIRAVO_KEYCHAIN_TIMEOUT"), QStringLiteral("3"));
    const auto r = test::runChildTest(QStringLiteral("KeychainChild.CallsWithoutAKeychain"),
                                      QStringLiteral("no-keychain"), env, 30000);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("read")), QStringLiteral("0")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("wrote")), QStringLiteral("0"));
    // A failure the app can report, not an item that is merely missing.
    for (const QString &key : {QStringLiteral("readCode"), QStringLiteral("writeCode")}) {
        const int code = test::childValue(r, key).toInt();
        EXPECT_EQ(code, KeychainUnavailable) << key.toStdString() << "\n" << r.out.toStdString();
    }
    // Both calls together stay within the time-out of one.
    EXPECT_LT(test::childValue(r, QStringLiteral("elapsedMs")).toInt(), 3000) << r.out.toStdString();
}
