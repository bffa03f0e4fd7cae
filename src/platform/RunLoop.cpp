/*
 * Implements scaled delays and a clock that tests can control. Every delay in seconds passes
 * through TimeScale::toMilliseconds, which multiplies by the shared atomic factor and clamps to an
 * int millisecond count. The clock is a real elapsed timer plus an offset; while held it returns a
 * frozen value, and release turns that value back into an offset so time continues without a jump.
 * after() builds a self-deleting single-shot QTimer on the main thread, and Timer wraps a member
 * QTimer with a stored callback.
 */
#include "platform/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <cmath>

namespace kit {
namespace {
std::atomic<double> scale{1.0};

struct ClockState {
    QMutex mutex;
    QElapsedTimer real;
    qint64 offset = 0;     // added to the real time while running
    bool held = false;
    qint64 heldAt = 0;
    ClockState() { real.start(); }
    // Held: the frozen value; running: real elapsed time plus every advance made while running.
    qint64 nowLocked() const { return held ? heldAt : real.elapsed() + offset; }
};

ClockState &clockState()
{
    static ClockState state;
    return state;
}
} // namespace

qint64 RunLoopClock::milliseconds()
{
    ClockState &c = clockState();
    QMutexLocker lock(&c.mutex);
    return c.nowLocked();
}

void RunLoopClock::hold()
{
    ClockState &c = clockState();
    QMutexLocker lock(&c.mutex);
    // Freezes at the current reading, so a second hold keeps the held value rather than jumping.
    c.heldAt = c.nowLocked();
    c.held = true;
}

void RunLoopClock::advance(qint64 ms)
{
    ClockState &c = clockState();
    QMutexLocker lock(&c.mutex);
    if (c.held)
        c.heldAt += std::max<qint64>(0, ms);
    else
        c.offset += std::max<qint64>(0, ms);
}

void RunLoopClock::release()
{
    ClockState &c = clockState();
    QMutexLocker lock(&c.mutex);
    if (!c.held)
        return;
    // Picks the offset so the next reading equals heldAt: heldAt 5000 with real elapsed 3000 gives
    // offset 2000, and readings continue from 5000.
    c.offset = c.heldAt - c.real.elapsed();
    c.held = false;
}

double TimeScale::factor() { return scale.load(); }
void TimeScale::setFactor(double f) { scale.store(f < 0 ? 0 : f); }

int TimeScale::toMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0 * factor();
    // Also catches NaN, since NaN > 0 is false; negative and NaN delays become 0.
    if (!(ms > 0))
        return 0;
    // Rounds to the nearest millisecond and caps at the int maximum; 1.5 s at factor 0.01 gives 15
    // ms.
    return ms > 2147483647.0 ? 2147483647 : int(std::lround(ms));
}

QPointer<QTimer> after(double seconds, std::function<void()> fn, const QObject *context)
{
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    // Moved to the application's thread so that its timeout, and fn, run on the main loop whatever
    // thread called after().
    timer->moveToThread(QCoreApplication::instance()->thread());
    QPointer<const QObject> guard(context);
    const bool guarded = context != nullptr;
    // The timer deletes itself when it fires; guarded tells "no context given" apart from "context
    // destroyed since".
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn), guard, guarded] {
        timer->deleteLater();
        if (guarded && !guard)
            return;
        fn();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
    const int ms = TimeScale::toMilliseconds(seconds);
    // A timer is started on its own thread; from another thread the start is queued to the main
    // loop.
    if (QThread::currentThread() == timer->thread())
        timer->start(ms);
    else
        QMetaObject::invokeMethod(timer, [timer, ms] { timer->start(ms); }, Qt::QueuedConnection);
    return timer;
}

void cancelAfter(QPointer<QTimer> &timer)
{
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    // Cleared even when the timer is already gone, so the caller's pointer is null afterwards.
    timer = nullptr;
}

void onMainThread(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

Timer::Timer(QObject *parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!repeats_)
            timer_.stop();
        if (fn_) {
            // Copied so the callback stays alive when it calls invalidate() or schedule(), which
            // replace fn_.
            auto fn = fn_;   // the callback may invalidate or reschedule this timer
            fn();
        }
    });
}

void Timer::schedule(double seconds, bool repeats, std::function<void()> fn)
{
    fn_ = std::move(fn);
    repeats_ = repeats;
    timer_.setSingleShot(!repeats);
    const int ms = TimeScale::toMilliseconds(seconds);
    timer_.start(repeats && ms < 1 ? 1 : ms);   // a zero-interval repeat would spin
}

void Timer::invalidate()
{
    timer_.stop();
    fn_ = nullptr;
}

// False once a one-shot has fired or after invalidate().
bool Timer::isValid() const { return timer_.isActive(); }

} // namespace kit
