#include "support/ScreenTest.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TestSurface.h"

#include <QCoreApplication>

namespace test {

void ScreenTest::SetUp()
{
    kit::TimeScale::setFactor(pace_ == Pace::Instant ? 0.0 : pace_ == Pace::Fast ? 0.01 : 1.0);
    if (keyWindow_ == KeyWindow::Own) {
        window = std::make_unique<kit::Window>();
        window->makeKeyAndVisible();
    }
}

void ScreenTest::TearDown()
{
    if (window) {
        settle();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    kit::Sandbox::reset(sandboxHome());
}

void ScreenTest::settle()
{
    kit::TestSurface::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ScreenTest::waitForAlert(int timeoutMs)
{
    return waitUntil([] { return kit::TestSurface::visibleAlert() != nullptr; }, timeoutMs);
}

QString ScreenTest::alertTitle()
{
    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    return alert ? alert->title() : QString();
}

QString ScreenTest::alertMessage()
{
    kit::AlertView *alert = kit::TestSurface::visibleAlert();
    return alert ? alert->message() : QString();
}

QString ScreenTest::hudText()
{
    kit::ProgressHUD *hud = kit::TestSurface::visibleHUD();
    return hud ? hud->labelText() : QString();
}

} // namespace test
