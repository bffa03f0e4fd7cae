#include "platform/RunLoop.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

using namespace kit;

TEST(RunLoop, DelaysFollowTheTimeScale)
{
    // A 60 s watchdog under the factor 0.001 fires after about 60 ms, not a minute.
    TimeScale::setFactor(0.001);
    bool fired = false;
    QElapsedTimer clock;
    clock.start();
    after(60.0, [&] { fired = true; });
    EXPECT_FALSE(fired);   // never synchronously
    ASSERT_TRUE(test::waitUntil([&] { return fired; }));
    EXPECT_GE(clock.elapsed(), 50);

    // Factor 0 runs on the next loop turn, in the order of scheduling.
    TimeScale::setFactor(0);
    std::vector<int> order;
    after(5.0, [&] { order.push_back(1); });
    after(1.0, [&] { order.push_back(2); });
    ASSERT_TRUE(test::waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    const struct {
        double seconds, factor;
        int ms;
    } cases[] = {{1.5, 1.0, 1500}, {60, 0.01, 600}, {0.05, 0.5, 25}, {-3, 1.0, 0}, {1e12, 1.0, 2147483647}};
    for (const auto &c : cases) {
        TimeScale::setFactor(c.factor);
        EXPECT_EQ(TimeScale::toMilliseconds(c.seconds), c.ms) << c.seconds << " s at " << c.factor;
    }
}

TEST(RunLoop, DelayDiesWithItsContextAndCanBeCancelled)
{
    TimeScale::setFactor(0.001);
    int runs = 0;
    auto context = std::make_unique<QObject>();
    after(10.0, [&] { ++runs; }, context.get());
    context.reset();   // the screen went away first
    QPointer<QTimer> cancelled = after(10.0, [&] { ++runs; });
    ASSERT_TRUE(cancelled);
    delete cancelled.data();
    test::spin(60);
    EXPECT_EQ(runs, 0);
}

// A delay that is already due when it is cancelled (an edit's update, a tip's slide) must not
// run: letting its timer go for deletion is not enough, a timer waiting for its deletion fires.
TEST(RunLoop, ACancelledDelayThatIsAlreadyDueDoesNotRun)
{
    TimeScale::setFactor(0);
    int runs = 0;
    QPointer<QTimer> due = after(1.0, [&] { ++runs; });
    QThread::msleep(5);   // past its time, its timeout waits for the next loop turn
    cancelAfter(due);
    EXPECT_TRUE(due.isNull());
    cancelAfter(due);     // twice is harmless
    bool later = false;
    after(1.0, [&] { later = true; });
    ASSERT_TRUE(test::waitUntil([&] { return later; }));
    EXPECT_EQ(runs, 0);
}

TEST(RunLoop, DelayScheduledFromAnotherThreadRunsOnTheMainThread)
{
    TimeScale::setFactor(0.001);
    std::atomic<QThread *> ranOn{nullptr};
    std::unique_ptr<QThread> worker(QThread::create([&] { after(1.0, [&] { ranOn = QThread::currentThread(); }); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(test::waitUntil([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), QCoreApplication::instance()->thread());
}

TEST(RunLoop, RepeatingTimerFiresUntilInvalidated)
{
    // A one-second countdown of an SMS code, scaled to 10 ms a tick.
    TimeScale::setFactor(0.01);
    Timer timer;
    int ticks = 0;
    timer.schedule(1.0, true, [&] {
        if (++ticks == 3)
            timer.invalidate();   // from inside its own callback
    });
    EXPECT_TRUE(timer.isValid());
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 3; }));
    test::spin(60);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isValid());

    // A one-shot timer fires once; rescheduling replaces the callback.
    int first = 0, second = 0;
    timer.schedule(1.0, false, [&] { ++first; });
    timer.schedule(1.0, false, [&] { ++second; });
    ASSERT_TRUE(test::waitUntil([&] { return second == 1; }));
    test::spin(40);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(timer.isValid());

    // A repeating timer under factor 0 still fires, and yields to the loop instead of spinning:
    // a few ticks in 20 ms at most, however little of them a busy machine gives the test.
    TimeScale::setFactor(0);
    int fast = 0;
    timer.schedule(1.0, true, [&] { ++fast; });
    ASSERT_TRUE(test::waitUntil([&] { return fast > 0; }));
    const int fired = fast;
    test::spin(20);
    timer.invalidate();
    EXPECT_LT(fast - fired, 1000);
}
