#pragma once
// The app's answer to the screens' upward calls: the login presentation and the home stack of
// PresentLogin, and the screens that sit above their caller's library.
#include "ui/Shell.h"

class AppShell final : public Shell {
public:
    void presentLogin(kit::ViewController *over) override;
    void presentLoginAndPopMainToRoot(kit::ViewController *over) override;
    void mainToRoot() override;
    void openWebPage(kit::ViewController *from, const QUrl &url, const QString &title) override;
    void openCertificationPhotoForm(kit::ViewController *from, const QString &verifyCode) override;
    void openVerifyCodeTips(kit::ViewController *from) override;
    void openDistributionMap(kit::ViewController *from) override;
    void openMoreMenu(kit::ViewController *from) override;
    void openHomeDashboard(kit::ViewController *from) override;
};
