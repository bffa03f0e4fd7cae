/*
 * Records each upward navigation call of the screens as a Call in calls_ and can forward it to the
 * shell it replaced. install puts the recorder in through Shell::install and keeps the returned
 * previous shell in next_ only when passOn is set. Each override appends its record before it
 * forwards, so the record exists even when there is no next shell. The query methods scan calls_
 * in order, and the login queries count both Login and LoginAndPopToRoot.
 */
#include "support/RecordingShell.h"

namespace test {

RecordingShell &RecordingShell::install(bool passOn)
{
    // The reference is taken before the unique_ptr is moved into Shell::install, because `shell`
    // holds nothing after the move.
    auto shell = std::make_unique<RecordingShell>();
    RecordingShell &recorder = *shell;
    std::unique_ptr<Shell> previous = Shell::install(std::move(shell));
    // Without passOn, `previous` is not moved anywhere, so the replaced shell is destroyed when
    // this function returns.
    if (passOn)
        recorder.next_ = std::move(previous);
    return recorder;
}

bool RecordingShell::loginPresentedOver(const kit::ViewController *screen) const
{
    // c.screen is a QPointer, so a screen destroyed since the call reads as null and never
    // matches. A null argument never matches either, because the stored screen must be non-null.
    for (const Call &c : calls_)
        if ((c.kind == Kind::Login || c.kind == Kind::LoginAndPopToRoot) && c.screen && c.screen == screen)
            return true;
    return false;
}

int RecordingShell::loginCount() const
{
    int n = 0;
    for (const Call &c : calls_)
        n += c.kind == Kind::Login || c.kind == Kind::LoginAndPopToRoot;
    return n;
}

bool RecordingShell::poppedToRoot() const
{
    for (const Call &c : calls_)
        if (c.kind == Kind::PopToRoot || c.kind == Kind::LoginAndPopToRoot)
            return true;
    return false;
}

QList<RecordingShell::Call> RecordingShell::webPages() const
{
    QList<Call> pages;
    for (const Call &c : calls_)
        if (c.kind == Kind::WebPage)
            pages << c;
    return pages;
}

void RecordingShell::presentLogin(kit::ViewController *over)
{
    calls_.append({Kind::Login, over, {}, {}});
    if (next_)
        next_->presentLogin(over);
}

void RecordingShell::presentLoginAndPopMainToRoot(kit::ViewController *over)
{
    calls_.append({Kind::LoginAndPopToRoot, over, {}, {}});
    if (next_)
        next_->presentLoginAndPopMainToRoot(over);
}

void RecordingShell::mainToRoot()
{
    // A pop to root has no screen, so it is stored with a null one.
    calls_.append({Kind::PopToRoot, nullptr, {}, {}});
    if (next_)
        next_->mainToRoot();
}

void RecordingShell::openWebPage(kit::ViewController *from, const QUrl &url, const QString &title)
{
    calls_.append({Kind::WebPage, from, url, title});
    if (next_)
        next_->openWebPage(from, url, title);
}

void RecordingShell::openCertificationPhotoForm(kit::ViewController *from, const QString &verifyCode)
{
    // There is no URL for this call, so the verify code is kept in the title field of the Call.
    calls_.append({Kind::CertificationPhotoForm, from, QUrl(), verifyCode});
    if (next_)
        next_->openCertificationPhotoForm(from, verifyCode);
}

void RecordingShell::openVerifyCodeTips(kit::ViewController *from)
{
    calls_.append({Kind::VerifyCodeTips, from, {}, {}});
    if (next_)
        next_->openVerifyCodeTips(from);
}

void RecordingShell::openDistributionMap(kit::ViewController *from)
{
    calls_.append({Kind::DistributionMap, from, {}, {}});
    if (next_)
        next_->openDistributionMap(from);
}


void RecordingShell::openMoreMenu(kit::ViewController *from)
{
    calls_.append({Kind::MoreMenu, from, {}, {}});
    if (next_)
        next_->openMoreMenu(from);
}

void RecordingShell::openHomeDashboard(kit::ViewController *from)
{
    calls_.append({Kind::HomeDashboard, from, {}, {}});
    if (next_)
        next_->openHomeDashboard(from);
}

} // namespace test
