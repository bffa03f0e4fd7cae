// Start-up and memory of the app against a bare Qt Widgets program with one window, each run as a
// child process, side by side, on each platform plugin: offscreen, and the X11 one users run
// (when there is a display; scripts/bench provides a virtual one):
//   - process start to the login screen's first frame (target: at most 1.5 times the bare one);
//   - resident memory with the home dashboard shown (target: at most 1.5 times the bare one), and
//     that no web engine object and no GL driver exists at that point.
// A local server answers the app's version check so that the start is the usual one.
#include "Process.h"
#include "ServerProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bench::ChildRun runChild(const std::string &platform, const std::string &program, const std::vector<std::string> &args)
{
    return bench::runChild(program, args, [&platform] { setenv("QT_QPA_PLATFORM", platform.c_str(), 1); });
}

// The business server of the app's runs: the version check answers "no upgrade".
void serverRoutes(httplib::Server &server)
{
    server.Post("/Corvella-Miravo/check_client_version", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"returnCode":0,"errorInfo":"","errorNo":"","result":{"status":0}})", "application/json");
    });
}

bench::ChildRun runApp(const std::string &platform, const char *flag)
{
    QTemporaryDir home;
    return runChild(platform, MIRAVO_EXE, {flag, "--home", home.path().toStdString()});
}

// Samples per platform and kind ("app-frame", "bare-rss", ...).
std::map<std::string, std::map<std::string, std::vector<double>>> samples;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The two programs take turns, so that both see the machine in the same state; the iteration
// time is the app's.
void firstFrameAppAfterBare(benchmark::State &state, const std::string &platform)
{
    for (auto _ : state) {
        double ms[2] = {0, 0};
        for (bool app : {false, true}) {
            const bench::ChildRun run = app ? runApp(platform, "--bench-first-frame")
                                     : runChild(platform, BARE_WINDOW_EXE, {"--first-frame"});
            const auto it = run.values.find("first-frame-us");
            if (!run.ok || it == run.values.end()) {
                state.SkipWithError("a program did not report its first frame");
                return;
            }
            ms[app] = double(std::stoll(it->second) - run.spawnedAtUs) / 1000.0;
            samples[platform][app ? "app-frame" : "bare-frame"].push_back(ms[app]);
        }
        state.counters["bare_ms"] = ms[0];
        state.SetIterationTime(ms[1] / 1000.0);
    }
}

double valueOr(const bench::ChildRun &run, const char *key, double fallback)
{
    const auto it = run.values.find(key);
    return it == run.values.end() ? fallback : std::stod(it->second);
}

void memory(benchmark::State &state, const std::string &platform, bool app)
{
    for (auto _ : state) {
        const bench::ChildRun run = app ? runApp(platform, "--bench-home-memory") : runChild(platform, BARE_WINDOW_EXE, {"--memory"});
        const auto it = run.values.find("rss-kb");
        if (!run.ok || it == run.values.end()) {
            state.SkipWithError("the program did not report its memory");
            return;
        }
        const double kb = std::stod(it->second);
        samples[platform][app ? "app-rss" : "bare-rss"].push_back(kb);
        state.counters["rss_kb"] = kb;
        if (app) {
            state.counters["webengine_objects"] = valueOr(run, "webengine-objects", -1);
            state.counters["gl_driver_mapped"] = valueOr(run, "gl-driver-mapped", -1);
        }
        state.SetIterationTime(0.001);
    }
}

void registerBenchmarks(const std::string &platform)
{
    benchmark::RegisterBenchmark(("BM_FirstFrameAppAfterBare/" + platform).c_str(), firstFrameAppAfterBare, platform)
        ->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BareWindowMemory/" + platform).c_str(), memory, platform, false)
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_AppHomeMemory/" + platform).c_str(), memory, platform, true)
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

void printRatio(const std::string &platform, const char *what, const char *unit, const std::string &kind)
{
    auto &s = samples[platform];
    const double app = median(s["app-" + kind]), bare = median(s["bare-" + kind]);
    const double ratio = app / std::max(1.0, bare);
    std::printf("%-9s %s: app %.1f %s, bare %.1f %s, ratio %.2f (target <= 1.5%s)\n", platform.c_str(), what, app, unit,
                bare, unit, ratio, ratio <= 1.5 ? "" : ", MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    bench::ServerProcess server(serverRoutes);
    if (server.port() <= 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    setenv("MIRAVO_SERVER_BASEURL", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    std::vector<std::string> platforms = {"offscreen"};
    const char *display = std::getenv("DISPLAY");
    if (display && *display)
        platforms.push_back("xcb");
    for (const std::string &p : platforms)
        registerBenchmarks(p);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    for (const std::string &p : platforms) {
        printRatio(p, "first frame", "ms", "frame");
        printRatio(p, "resident memory", "kB", "rss");
    }
    if (platforms.size() == 1)
        std::printf("xcb       not measured: no DISPLAY (scripts/bench runs this on a virtual display)\n");
    return 0;
}
