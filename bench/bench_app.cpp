// Start-up and memory of the app against a bare Qt Widgets program with one window, each run as a
// child process, side by side, on each platform plugin: offscreen, and the X11 one users run
// (when there is a display; scripts/bench provides a virtual one):
//   - process start to the login screen's first frame (target: at most 1.5 times the bare one);
//   - resident memory with the home dashboard shown (target: at most 1.5 times the bare one), and
//     that no web engine object and no GL driver exists at that point;
//   - the web page screen opened from the home dashboard after it was idle 6 s (the engine starts in
//     the background after 2 s there): the first page of the session against a later one (target:
//     at most 1.2 times), and the memory with a page open, the app and the web
//     engine's helper processes together, against a bare QWebEngineView program showing the same
//     page (target: at most 1.3 times, by PSS; resident sizes printed beside).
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

// The web page the web page benches open (set once the server runs).
std::string pageUrl;

bench::ChildRun runChild(const std::string &platform, const std::string &program, const std::vector<std::string> &args)
{
    return bench::runChild(program, args, [&platform] { setenv("QT_QPA_PLATFORM", platform.c_str(), 1); });
}

// A message's web page as the business server's site serves it, from the loopback server.
const char *const MessagePage = R"(<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width"><title>消息详情</title>
<style>body{font-family:sans-serif;margin:12px}p{line-height:1.5}</style></head>
<body><h3>系统消息</h3><p>尊敬的用户：本月结算已完成，请登录查看明细。如有疑问请拨打客服电话。</p>
<p>商户进件、资料修改与机具绑定的说明见帮助页面。</p></body></html>)";

// The business server of the app's runs: the version check answers "no upgrade"; and the page.
void serverRoutes(httplib::Server &server)
{
    server.Post("/Corvella-Miravo/check_client_version", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"returnCode":0,"errorInfo":"","errorNo":"","result":{"status":0}})", "application/json");
    });
    server.Get("/bench/message.html", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(MessagePage, "text/html; charset=utf-8");
    });
}

bench::ChildRun runApp(const std::string &platform, std::vector<std::string> args)
{
    QTemporaryDir home;
    args.insert(args.end(), {"--home", home.path().toStdString()});
    return runChild(platform, MIRAVO_EXE, args);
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
            const bench::ChildRun run = app ? runApp(platform, {"--bench-first-frame"})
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
        const bench::ChildRun run = app ? runApp(platform, {"--bench-home-memory"}) : runChild(platform, BARE_WINDOW_EXE, {"--memory"});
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

// The app opens the web page screen twice from its dashboard; the iteration time is the first
// page's.
void webPages(benchmark::State &state, const std::string &platform)
{
    for (auto _ : state) {
        const bench::ChildRun run = runApp(platform, {"--bench-web-pages", pageUrl});
        const double first = valueOr(run, "first-page-ms", -1), later = valueOr(run, "later-page-ms", -1);
        if (!run.ok || first < 0 || later < 0) {
            state.SkipWithError("the app did not report its web pages");
            return;
        }
        auto &s = samples[platform];
        s["app-firstpage"].push_back(first);
        s["app-laterpage"].push_back(later);
        s["app-webpss"].push_back(valueOr(run, "tree-pss-kb", 0));
        s["app-webrss"].push_back(valueOr(run, "tree-rss-kb", 0));
        state.counters["later_ms"] = later;
        state.counters["tree_pss_kb"] = valueOr(run, "tree-pss-kb", 0);
        state.SetIterationTime(first / 1000.0);
    }
}

void bareWebView(benchmark::State &state, const std::string &platform)
{
    for (auto _ : state) {
        const bench::ChildRun run = runChild(platform, BARE_WEBVIEW_EXE, {pageUrl});
        if (!run.ok || valueOr(run, "loaded", 0) != 1) {
            state.SkipWithError("the bare web view did not load the page");
            return;
        }
        auto &s = samples[platform];
        s["bare-page"].push_back(valueOr(run, "page-ms", 0));
        s["bare-webpss"].push_back(valueOr(run, "tree-pss-kb", 0));
        s["bare-webrss"].push_back(valueOr(run, "tree-rss-kb", 0));
        state.counters["tree_pss_kb"] = valueOr(run, "tree-pss-kb", 0);
        state.SetIterationTime(valueOr(run, "page-ms", 0) / 1000.0);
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
    benchmark::RegisterBenchmark(("BM_AppWebPages/" + platform).c_str(), webPages, platform)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BareWebView/" + platform).c_str(), bareWebView, platform)
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

void printWebPages(const std::string &platform)
{
    auto &s = samples[platform];
    if (s["app-firstpage"].empty())
        return;
    const double first = median(s["app-firstpage"]), later = median(s["app-laterpage"]);
    const double timeRatio = first / std::max(1.0, later);
    std::printf("%-9s first web page: %.0f ms, a later page %.0f ms, ratio %.2f (target <= 1.2%s); bare web view's page %.0f ms\n",
                platform.c_str(), first, later, timeRatio, timeRatio <= 1.2 ? "" : ", MISSED", median(s["bare-page"]));
    const double app = median(s["app-webpss"]), bare = median(s["bare-webpss"]);
    const double ratio = app / std::max(1.0, bare);
    std::printf("%-9s memory with a web page open, with the engine's helpers: app %.0f kB, bare %.0f kB PSS, ratio %.2f "
                "(target <= 1.3%s); resident app %.0f kB, bare %.0f kB\n",
                platform.c_str(), app, bare, ratio, ratio <= 1.3 ? "" : ", MISSED", median(s["app-webrss"]), median(s["bare-webrss"]));
}

void printRatio(const std::string &platform, const char *what, const char *unit, const std::string &kind)
{
    auto &s = samples[platform];
    if (s["app-" + kind].empty())
        return;   // not run (a benchmark filter)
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
    pageUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/bench/message.html";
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
        printWebPages(p);
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("machine load average (1 min) at the end: %.1f on %ld cores\n", load[0], sysconf(_SC_NPROCESSORS_ONLN));
    if (platforms.size() == 1)
        std::printf("xcb       not measured: no DISPLAY (scripts/bench runs this on a virtual display)\n");
    return 0;
}
