// The message centre with 5,000 cached messages against a bare QListView that reads the same
// texts from a QDataStream file and shows them. Each side runs as a child process of this program,
// the two taking turns, and reports:
//   - the time from opening (the screen pushed / the file opened) to the first painted frame
//     (target: at most 1.5 times the bare one);
//   - its resident memory once that frame is painted (target: at most 1.5 times the bare one).
// The ratios of the medians are printed after the table. The frame target is measured with the
// member's list still in its cache file, since the bare side reads its file too; the time with the
// list already in memory (the login merged its first page, the home counted the unread ones) is
// printed for information.
#include "Process.h"
#include "core/AccountInfo.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/MemberMessageCache.h"
#include "fieldtools/messages/LMMessageListViewController.h"
#include "platform/Config.h"
#include "platform/Paths.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QSaveFile>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MessageCount = 5000;
constexpr int Member = 1001;
QString homeDir;

QString bareFile() { return homeDir + QStringLiteral("/messages.bin"); }

// Paints seen on widgets of the window, counted by an application-wide filter.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *window) : window_(window) { qApp->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->window() == window_)
                ++paints;
        }
        return false;
    }
    // Runs the loop until a frame has been painted since `since`.
    void waitForFrame(int since)
    {
        while (paints <= since)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
    }

private:
    QWidget *window_;
};

// ---- the data, made once by the parent ----

void writeData()
{
    kit::Paths::setHome(homeDir);
    LMMessageModel::List list;
    QStringList titles, times;
    const QDateTime newest = QDateTime::currentDateTime();
    for (int i = 0; i < MessageCount; ++i) {
        auto m = std::make_shared<LMMessageModel>();
        m->setMessageId(MessageCount - i);
        m->setMessageType(i % 3 == 2 ? 2 : 1);
        m->setTitle(QStringLiteral("商户审核通知 #%1").arg(MessageCount - i));
        m->setContent(QStringLiteral("您提交的商户资料(编号 %1)已进入审核，请留意审核结果。").arg(MessageCount - i));
        m->setCreateTime(newest.addSecs(-60LL * i));
        m->setHasBeenRead(i % 2 == 0);
        titles << m->title();
        times << m->createTime().toString(QStringLiteral("MM-dd HH:mm"));
        list << m;
    }
    LMMessageList cache;
    cache.setMemberId(Member);
    cache.setMessages(list);
    cache.saveMessages();
    messagecache::waitForPendingSaves();

    // The bare side's file: the same titles and times.
    QSaveFile out(bareFile());
    out.open(QIODevice::WriteOnly);
    QDataStream stream(&out);
    stream << titles << times;
    out.commit();
}

// ---- the children ----

int runScreenSide(bool cold)
{
    kit::Paths::setHome(homeDir);
    // No business server answers: the first page fails after the frame; only the cache is shown.
    kit::Config::setOverride(QStringLiteral("server/baseUrl"), QStringLiteral("http://127.0.0.1:9"));
    AccountInfo::sharedAccountInfo()->setMemberId(Member);
    kit::Window window;
    auto *nav = new kit::NavigationController(new kit::ViewController);
    nav->setNavigationBarHidden(true);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    PaintWatch watch(&window);
    watch.waitForFrame(0);

    // In the app the list is in memory before the screen opens: the login merges the first page
    // into it and the home counts its unread messages for the badge. The cold side opens the
    // screen on a list still in its file.
    if (!cold)
        AccountInfo::sharedAccountInfo()->messageList()->unReadMessagesCount();
    QElapsedTimer timer;
    timer.start();
    const int before = watch.paints;
    nav->pushViewController(new LMMessageListViewController, false);
    watch.waitForFrame(before);
    const qint64 us = timer.nsecsElapsed() / 1000;
    if (AccountInfo::sharedAccountInfo()->messageList()->messages().size() != MessageCount)
        return 3;
    std::printf("frame-us %lld\nrss-kb %ld\n", static_cast<long long>(us), bench::residentKb());
    return 0;
}

int runBareSide()
{
    QWidget window;
    window.resize(320, 568);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    PaintWatch watch(&window);
    watch.waitForFrame(0);

    QElapsedTimer timer;
    timer.start();
    const int before = watch.paints;
    QFile file(bareFile());
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    QDataStream in(&file);
    QStringList titles, times;
    in >> titles >> times;
    QStringList rows;
    rows.reserve(titles.size());
    for (qsizetype i = 0; i < titles.size(); ++i)
        rows << titles.at(i) + QStringLiteral("    ") + times.value(i);
    auto *model = new QStringListModel(rows, &window);
    auto *view = new QListView(&window);
    view->setModel(model);
    view->setUniformItemSizes(true);
    layout->addWidget(view);
    view->show();
    watch.waitForFrame(before);
    const qint64 us = timer.nsecsElapsed() / 1000;
    if (model->rowCount() != MessageCount)
        return 3;
    std::printf("frame-us %lld\nrss-kb %ld\n", static_cast<long long>(us), bench::residentKb());
    return 0;
}

int runChildSide(int argc, char **argv, const std::string &side)
{
    kit::Paths::ensureRuntimeDirectory();
    QApplication app(argc, argv);
    kit::useBundledFontConfiguration();
    QApplication::setFont(kit::systemFont(17));
    if (side == "bare")
        return runBareSide();
    return runScreenSide(side == "screen-cold");
}

// ---- the parent ----

std::map<std::string, double> runChild(const std::string &side)
{
    const bench::ChildRun run = bench::runChild("/proc/self/exe", {"--side", side, "--home", homeDir.toStdString()});
    std::map<std::string, double> values;
    if (run.ok)
        for (const auto &[key, value] : run.values)
            values[key] = std::stod(value);
    return values;
}

std::map<std::string, std::vector<double>> samples;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_MessageCentreAgainstQListView(benchmark::State &state)
{
    bool screenFirst = true;
    for (auto _ : state) {
        const std::vector<std::string> order = screenFirst ? std::vector<std::string>{"screen", "bare", "screen-cold"}
                                                           : std::vector<std::string>{"bare", "screen", "screen-cold"};
        for (const std::string &side : order) {
            const auto values = runChild(side);
            if (!values.count("frame-us") || !values.count("rss-kb")) {
                state.SkipWithError("a side did not report its frame and memory");
                return;
            }
            samples[side + "-frame"].push_back(values.at("frame-us") / 1000.0);
            samples[side + "-rss"].push_back(values.at("rss-kb"));
        }
        screenFirst = !screenFirst;
    }
    state.counters["screen_frame_ms"] = median(samples["screen-frame"]);
    state.counters["bare_frame_ms"] = median(samples["bare-frame"]);
    state.counters["screen_rss_kb"] = median(samples["screen-rss"]);
    state.counters["bare_rss_kb"] = median(samples["bare-rss"]);
    state.counters["cold_frame_ms"] = median(samples["screen-cold-frame"]);
}
BENCHMARK(BM_MessageCentreAgainstQListView)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A child: bench_messages --side screen|bare --home DIR
    if (argc == 5 && std::strcmp(argv[1], "--side") == 0 && std::strcmp(argv[3], "--home") == 0) {
        homeDir = QString::fromLocal8Bit(argv[4]);
        return runChildSide(argc, argv, argv[2]);
    }
    QTemporaryDir work;
    homeDir = work.path();
    {
        int zero = 0;
        QCoreApplication core(zero, nullptr);
        writeData();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double bare = median(samples["bare-frame"]);
    const double cold = bare > 0 ? median(samples["screen-cold-frame"]) / bare : 0;
    const double warm = bare > 0 ? median(samples["screen-frame"]) / bare : 0;
    const double rss = median(samples["bare-rss"]) > 0 ? median(samples["screen-rss"]) / median(samples["bare-rss"]) : 0;
    std::printf("message centre, 5000 cached messages, against a QListView over a QDataStream file:\n");
    std::printf("  opening to first frame, list read from its file: %.2f ms vs %.2f ms, ratio %.2f (target <= 1.5)\n",
                median(samples["screen-cold-frame"]), bare, cold);
    std::printf("  resident memory:        %.0f kB vs %.0f kB, ratio %.2f (target <= 1.5)\n",
                median(samples["screen-rss"]), median(samples["bare-rss"]), rss);
    std::printf("  (for information) opening with the list already in memory: %.2f ms, ratio %.2f\n",
                median(samples["screen-frame"]), warm);
    return 0;
}
