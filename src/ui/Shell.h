#pragma once
// Shell: the one way a screen reaches what sits above its own library — the login presented
// over it, the home stack popped to its root, and the few screens that live in a library above
// the caller. The app implements it and installs it at launch; until then (and in tests that
// install nothing) a quiet default logs each call and does nothing.
//
// A screen calls the screens below it directly; only calls that would go up or sideways come
// here, one typed function each:
//     Shell::current().presentLogin(this);
#include <QString>
#include <QUrl>
#include <memory>

namespace kit { class ViewController; }

class Shell {
public:
    virtual ~Shell() = default;

    // The login screen presented over the screen (a session that has expired, an account that
    // must log in again); the app counts as logged out from here on.
    virtual void presentLogin(kit::ViewController *over) = 0;
    // The same, and shortly after the home stack returns to its root beneath the login.
    virtual void presentLoginAndPopMainToRoot(kit::ViewController *over) = 0;
    // Pops the home stack to its root.
    virtual void mainToRoot() = 0;
    // The in-app web page for the address and the title, pushed on the stack of `from`.
    virtual void openWebPage(kit::ViewController *from, const QUrl &url, const QString &title) = 0;
    // The staff certification's one-page photo form, pushed on the stack of `from`, for the code
    // the staff member verified there.
    virtual void openCertificationPhotoForm(kit::ViewController *from, const QString &verifyCode) = 0;
    // The help page for codes that do not arrive, pushed on the stack of `from`.
    virtual void openVerifyCodeTips(kit::ViewController *from) = 0;
    // The map of the merchants' distribution (the sign-in map in its third mode), pushed on the
    // stack of `from`.
    virtual void openDistributionMap(kit::ViewController *from) = 0;
    // The More menu, presented over `from` as the root of its own stack (no bar), animated.
    virtual void openMoreMenu(kit::ViewController *from) = 0;
    // A new home dashboard pushed on the stack of `from`.
    virtual void openHomeDashboard(kit::ViewController *from) = 0;

    // The installed shell, or the quiet default.
    static Shell &current();
    // Installs the shell (null: back to the quiet default) and hands back the one it replaces.
    // A new sandbox starts with the quiet default.
    static std::unique_ptr<Shell> install(std::unique_ptr<Shell> shell);
};
