/*
 * Keeps the installed Shell in one function-local slot, and current() looks it up on every call,
 * so a shell installed later takes effect at once. While the slot is empty, a quiet shell logs
 * each call and does nothing. A sandbox reset hook empties the slot, so each new sandbox starts
 * quiet.
 */
#include "ui/Shell.h"
#include "platform/Log.h"
#include "platform/Sandbox.h"
#include "platform/ui/ViewController.h"

namespace {

// Gives the screen's class name for log lines, or "no screen" when the pointer is null.
QString nameOf(const kit::ViewController *screen)
{
    return screen ? QString::fromLatin1(screen->metaObject()->className()) : QStringLiteral("no screen");
}

// What a screen reaches while no app is there to answer (a library's tests, a tool).
class QuietShell final : public Shell {
public:
    void presentLogin(kit::ViewController *over) override
    {
        KIT_LOG_INFO("no shell installed: login over %1 not presented", nameOf(over));
    }
    void presentLoginAndPopMainToRoot(kit::ViewController *over) override
    {
        KIT_LOG_INFO("no shell installed: login over %1 not presented, home not popped", nameOf(over));
    }
    void mainToRoot() override { KIT_LOG_INFO("no shell installed: home not popped to its root"); }
    void openWebPage(kit::ViewController *from, const QUrl &, const QString &title) override
    {
        KIT_LOG_INFO("no shell installed: web page \"%1\" not opened from %2", title, nameOf(from));
    }
    void openCertificationPhotoForm(kit::ViewController *from, const QString &) override
    {
        KIT_LOG_INFO("no shell installed: certification photos not opened from %1", nameOf(from));
    }
    void openVerifyCodeTips(kit::ViewController *from) override
    {
        KIT_LOG_INFO("no shell installed: code help page not opened from %1", nameOf(from));
    }
    void openDistributionMap(kit::ViewController *from) override
    {
        KIT_LOG_INFO("no shell installed: distribution map not opened from %1", nameOf(from));
    }
    void openMoreMenu(kit::ViewController *from) override
    {
        KIT_LOG_INFO("no shell installed: More menu not opened from %1", nameOf(from));
    }
    void openHomeDashboard(kit::ViewController *from) override
    {
        KIT_LOG_INFO("no shell installed: home dashboard not opened from %1", nameOf(from));
    }
};

std::unique_ptr<Shell> &installed()
{
    static std::unique_ptr<Shell> shell;
    // The lambda runs only once, on the first use of the slot, whether that is current() or
    // install(). So the reset hook is registered exactly once.
    static const bool once = [] {
        kit::Sandbox::addResetHook([] { shell.reset(); });
        return true;
    }();
    (void)once;
    return shell;
}

} // namespace

Shell &Shell::current()
{
    // Static and never replaced, so a reference returned while nothing is installed stays valid.
    static QuietShell quiet;
    const std::unique_ptr<Shell> &shell = installed();
    return shell ? *shell : static_cast<Shell &>(quiet);
}

std::unique_ptr<Shell> Shell::install(std::unique_ptr<Shell> shell)
{
    // The old shell is moved out before the new one goes in, so the caller takes ownership of it
    // instead of it being destroyed here. Installing null leaves the slot empty.
    std::unique_ptr<Shell> previous = std::move(installed());
    installed() = std::move(shell);
    return previous;
}
