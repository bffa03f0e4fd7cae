#include "support/Harness.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace test {
namespace {
std::unique_ptr<QTemporaryDir> currentHome;

// Gives each test a fresh sandbox before it starts.
class SandboxListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        auto home = std::make_unique<QTemporaryDir>();
        kit::TimeScale::setFactor(1.0);
        kit::RunLoopClock::release();
        kit::HttpClient::setTimeoutScale(1.0);
        kit::Sandbox::reset(home->path());
        // The old home is removed only now: the reset waited for the writes still going into it.
        currentHome = std::move(home);
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Let deferred deletions and queued callbacks of the test run before the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};
} // namespace

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

bool waitForDelaysSetBefore(double seconds)
{
    bool ran = false;
    QObject guard;
    kit::after(2 * seconds, [&ran] { ran = true; }, &guard);
    return waitUntil([&ran] { return ran; });
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QString sandboxHome() { return currentHome ? currentHome->path() : QString(); }

void installSandboxListener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new SandboxListener);
}

} // namespace test
