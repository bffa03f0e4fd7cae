#pragma once
// Two sides of a ratio measured in turn. Each iteration times one round of each side, the side
// that goes first changing from one iteration to the next, so that a change in the machine's
// load (other builds, other tests) meets both sides alike; the ratio compares the medians of the
// rounds. Real time suits sides that wait on something (a server); the thread's CPU time suits
// sides that only compute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace bench {

enum class SideClock { Real, ThreadCpu };

class SideBySide {
public:
    // Runs the benchmark's iterations; `a` is the side under test, `b` its bare counterpart.
    void run(benchmark::State &state, SideClock clock, const std::function<void()> &a, const std::function<void()> &b)
    {
        bool aFirst = true;
        for (auto _ : state) {
            if (aFirst) {
                a_.push_back(timed(clock, a));
                b_.push_back(timed(clock, b));
            } else {
                b_.push_back(timed(clock, b));
                a_.push_back(timed(clock, a));
            }
            aFirst = !aFirst;
        }
        state.counters["a_ms"] = medianA();
        state.counters["b_ms"] = medianB();
        state.counters["ratio"] = ratio();
    }

    double medianA() const { return median(a_); }
    double medianB() const { return median(b_); }
    // a over b; 0 when nothing was measured.
    double ratio() const { return medianB() > 0 ? medianA() / medianB() : 0; }
    bool measured() const { return !a_.empty() && !b_.empty(); }

private:
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    static double now(SideClock clock)
    {
        if (clock == SideClock::ThreadCpu) {
            timespec ts{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    static double timed(SideClock clock, const std::function<void()> &side)
    {
        const double t0 = now(clock);
        side();
        return now(clock) - t0;
    }

    std::vector<double> a_, b_;   // milliseconds per round
};

} // namespace bench
