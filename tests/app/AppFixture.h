#pragma once
// The app launched against a FakeServer: the delegate, the home dashboard under its login screen,
// and the steps a staff member takes to log in, on top of the screen-test fixture (the app makes
// its own window; its delays run a hundred times faster).
#include "app/AppDelegate.h"
#include "app/MainHomeViewController.h"
#include "app/MiravoLoginViewController.h"
#include "support/FakeServer.h"
#include "support/ScreenTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

// The result of a successful login for the given statuses and token.
QJsonObject loginResult(const QString &userStatus = QStringLiteral("0"), const QString &authStatus = QStringLiteral("3"),
                        const QString &token = QStringLiteral("MRV-token-1"), const QString &dataStatus = QStringLiteral("2"));

// Records the notifications of the given names, in order, while it lives.
class NotificationRecorder : public QObject {
public:
    explicit NotificationRecorder(const QStringList &names);
    QStringList posted;
};

class AppFixture : public test::ScreenTest {
protected:
    AppFixture() : ScreenTest(Pace::Fast, KeyWindow::None) {}
    void SetUp() override;

    // Launches the app and waits until the login screen is up.
    AppDelegate *launch();
    AppDelegate *app() const { return AppDelegate::sharedAppDelegate(); }
    MainHomeViewController *home() const { return app()->mainController(); }
    // The login screen presented over the home stack (or over any screen), or null.
    MiravoLoginViewController *loginScreen() const;
    // Types the name and password as a user and taps the login button.
    void typeCredentials(const QString &name, const QString &password);
    void tapLogin();
    // Logs in through the screen and waits until the login screen is gone.
    void loginAs(const QString &name = QStringLiteral("demo"), const QString &password = QStringLiteral("secret1"));
    // A login name of this test in this process only (the keychain outlives a test and is shared
    // by the processes of a run).
    QString uniqueName(const QString &stem = QStringLiteral("user")) const;
    // What a login with the password remembered leaves: the name, the toggle on and the hash of
    // password in the keychain under the name. False when the keychain did not take it.
    bool rememberPassword(const QString &name, const QString &password);

    test::FakeServer server;
    QJsonObject loginReply;   // the result the login answers with
};

} // namespace apptest
