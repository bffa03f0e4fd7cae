#pragma once
// Delays and timers on the main run loop. Every delay is multiplied by a process-wide time
// scale, so tests shorten the app's waits without changing them.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace kit {

class TimeScale {
public:
    static double factor();            // 1.0 unless changed
    static void setFactor(double f);   // tests: e.g. 0.01; 0 runs delays on the next loop turn
    static int toMilliseconds(double seconds);
};

// The run loop's clock in milliseconds (monotonic, from an arbitrary start). Touch handling
// measures speeds and intervals with it (a drag's velocity, a double tap), not with the wall clock,
// so that a test can hold it still and move it on in exact steps, and a slow machine does not turn
// a resting finger into a fling.
class RunLoopClock {
public:
    static qint64 milliseconds();
    // Tests: the clock stops where it stands and then moves only by advance().
    static void hold();
    static void advance(qint64 ms);
    // Follows real time again, from where it stands.
    static void release();
};

// Runs fn on the main thread after seconds (scaled). When context is given and is destroyed
// first, fn is not run. Returns the timer so that the caller may cancel it (delete or stop).
QPointer<QTimer> after(double seconds, std::function<void()> fn, const QObject *context = nullptr);

// Cancels what after() scheduled, if it is still due: the timer is stopped, not only let go (a
// timer waiting for its deletion still fires), and the pointer is cleared.
void cancelAfter(QPointer<QTimer> &timer);

// Runs fn on the main thread on the next loop turn (from any thread).
void onMainThread(std::function<void()> fn);

// A repeating or one-shot timer with a target callback, scaled like every delay.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    // Starts firing every `seconds` (scaled); repeats until invalidated when `repeats` is true.
    void schedule(double seconds, bool repeats, std::function<void()> fn);
    void invalidate();
    bool isValid() const;

private:
    QTimer timer_;
    std::function<void()> fn_;
    bool repeats_ = false;
};

} // namespace kit
