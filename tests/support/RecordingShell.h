#pragma once
// A shell for tests: records each upward call of the screens so that a test asks "was the login
// presented over this screen", "was the home popped to its root", "which web page was opened",
// instead of reading log lines. It can pass each call on to the shell it replaced (the app's,
// once the app has launched), so that the real screens still appear.
#include "platform/ui/ViewController.h"
#include "ui/Shell.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

namespace test {

class RecordingShell final : public Shell {
public:
    enum class Kind { Login, LoginAndPopToRoot, PopToRoot, WebPage, CertificationPhotoForm, VerifyCodeTips, DistributionMap, MoreMenu, HomeDashboard };
    struct Call {
        Kind kind;
        QPointer<kit::ViewController> screen;   // the screen it was asked over / from
        QUrl url;                                // web pages
        QString title;                           // web pages; the verified code of the certification form
    };

    // Installs a recording shell in place of the current one (which it keeps, and passes every
    // call on to when passOn is set). It lives until the test's sandbox goes.
    static RecordingShell &install(bool passOn = true);

    const QList<Call> &calls() const { return calls_; }
    // Whether the login was presented over exactly this screen (with or without the pop to root).
    bool loginPresentedOver(const kit::ViewController *screen) const;
    // How many logins were asked for, over any screen.
    int loginCount() const;
    // Whether the home stack was asked to return to its root (by itself or after a login).
    bool poppedToRoot() const;
    // The web pages opened, in order.
    QList<Call> webPages() const;
    void clear() { calls_.clear(); }

    void presentLogin(kit::ViewController *over) override;
    void presentLoginAndPopMainToRoot(kit::ViewController *over) override;
    void mainToRoot() override;
    void openWebPage(kit::ViewController *from, const QUrl &url, const QString &title) override;
    void openCertificationPhotoForm(kit::ViewController *from, const QString &verifyCode) override;
    void openVerifyCodeTips(kit::ViewController *from) override;
    void openDistributionMap(kit::ViewController *from) override;
    void openMoreMenu(kit::ViewController *from) override;
    void openHomeDashboard(kit::ViewController *from) override;

private:
    QList<Call> calls_;
    std::unique_ptr<Shell> next_;
};

} // namespace test
