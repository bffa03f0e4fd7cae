// Core services speed, each measured side by side with its bare Qt counterpart in one run:
//   - sequential GETs through LMRequest against a loopback server (keep-alive) vs the same
//     requests through a bare QNetworkAccessManager (target: at most 1.15 times);
//   - the reply checks plus the typed getters over a 100-row list reply vs a bare QJsonDocument
//     parse of the same bytes (target: at most 1.3 times).
// The ratios are printed after the table (best repetition of each side).
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ReplyCheck.h"
#include "platform/Http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequests = 2000;

// ---------- the loopback server ----------

struct Loopback {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    Loopback()
    {
        const std::string body =
            R"({"returnCode":0,"errorInfo":"","errorNo":"","result":{"totalPages":1,"content":[{"id":1,"title":"ok"}]}})";
        server.Get(".*", [body](const httplib::Request &, httplib::Response &res) {
            res.set_content(body, "application/json;charset=UTF-8");
        });
        server.set_tcp_nodelay(true);   // no delayed-ACK stalls between the header and body writes
        server.set_keep_alive_max_count(1000000);
        server.set_keep_alive_timeout(60);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback()
    {
        server.stop();
        thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/Corvella-Miravo/message_list").arg(port); }
};

Loopback &loopback()
{
    static Loopback l;
    return l;
}

const QVariantMap &params()
{
    static const QVariantMap p{{QStringLiteral("page.pn"), 1}, {QStringLiteral("page.size"), 10},
                               {QStringLiteral("access_token"), QStringLiteral("MRV1001a1b2c3d4e5f6a7b8c9d0")}};
    return p;
}

void BM_Get_LMRequest(benchmark::State &state)
{
    const QString url = loopback().url();
    QEventLoop loop;
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            auto req = LMRequest::requestWithURL(url, params(), QStringLiteral("GET"));
            LMRequest *r = req.get();
            req->setCompletionBlock([&, r] {
                bytes += intValueForKey(r->responseObject(), u"returnCode") + r->responseData().size();
                loop.quit();
            });
            req->setFailedBlock([&] {
                state.SkipWithError("request failed");
                loop.quit();
            });
            req->startAsynchronous();
            loop.exec();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_Get_BareQNAM(benchmark::State &state)
{
    // The same address and query as LMRequest sends.
    const QUrl url(loopback().url() + QStringLiteral("?access_token=MRV1001a1b2c3d4e5f6a7b8c9d0&page.pn=1&page.size=10"));
    QNetworkAccessManager nam;
    QEventLoop loop;
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::UserAgentHeader, kit::HttpClient::userAgent());
            QNetworkReply *reply = nam.get(request);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                if (reply->error() != QNetworkReply::NoError)
                    state.SkipWithError("request failed");
                bytes += reply->readAll().size();
                reply->deleteLater();
                loop.quit();
            });
            loop.exec();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

// ---------- a 100-row list reply ----------

// A message_list page of 100 rows as the server sends it (more fields than the app reads).
const QByteArray &listReply()
{
    static const QByteArray bytes = [] {
        QJsonArray rows;
        for (int i = 0; i < 100; ++i) {
            const bool text = i % 3 != 2;
            rows.append(QJsonObject{
                {QStringLiteral("id"), 100000 + i},
                {QStringLiteral("msgType"), text ? 1 : 2},
                {QStringLiteral("title"), QStringLiteral("商户审核通知 %1").arg(100000 + i)},
                {QStringLiteral("content"), text ? QStringLiteral("您提交的商户资料(编号 %1)已进入审核,请留意审核结果。").arg(i)
                                                 : QStringLiteral("https://m.example.com/Miravo/notice/%1.html").arg(i)},
                {QStringLiteral("addtime"), QStringLiteral("2026-12-%1 08:30:05").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                {QStringLiteral("userId"), 1001},
                {QStringLiteral("status"), QStringLiteral("1")},
                {QStringLiteral("sender"), i % 5 ? QJsonValue(QStringLiteral("系统")) : QJsonValue()},
            });
        }
        const QJsonObject reply{{QStringLiteral("returnCode"), 0}, {QStringLiteral("errorInfo"), QString()},
                                {QStringLiteral("errorNo"), QString()},
                                {QStringLiteral("result"), QJsonObject{{QStringLiteral("totalPages"), 10},
                                                                       {QStringLiteral("totalElements"), 1000},
                                                                       {QStringLiteral("content"), rows}}}};
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// What a completion callback does with it: the envelope, then every row's fields as the message
// model reads them.
void BM_Reply_CheckAndGetters(benchmark::State &state)
{
    const QByteArray &bytes = listReply();
    for (auto _ : state) {
        const LMReplyOutcome out = checkReply(200, bytes);
        const QJsonObject reply = out.document.object();
        qint64 sum = intValueForKey(reply, u"returnCode") + stringValueForKey(reply, u"errorNo").size();
        const QJsonObject result = dictionaryValueForKey(reply, u"result");
        sum += intValueForKey(result, u"totalPages");
        const QJsonArray rows = arrayValueForKey(result, u"content");
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
            const QJsonObject row = it->toObject();
            sum += intValueForKey(row, "id"_L1) + intValueForKey(row, "msgType"_L1);
            sum += stringValueForKey(row, "title"_L1).size() + stringValueForKey(row, "content"_L1).size()
                + stringValueForKey(row, "addtime"_L1).size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Reply_BareParse(benchmark::State &state)
{
    const QByteArray &bytes = listReply();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_Get_LMRequest)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_Get_BareQNAM)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_Reply_CheckAndGetters)->Unit(benchmark::kMicrosecond)->Repetitions(9);
BENCHMARK(BM_Reply_BareParse)->Unit(benchmark::kMicrosecond)->Repetitions(9);

// Keeps the best time of each benchmark for the ratios: real time for the requests (they wait on
// the server), CPU time for the parses (unaffected by other processes' scheduling).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double t = run.run_name.function_name.rfind("BM_Get_", 0) == 0 ? run.GetAdjustedRealTime()
                                                                                   : run.GetAdjustedCPUTime();
            auto it = best.find(name);
            if (it == best.end() || t < it->second)
                best[name] = t;
        }
    }
    std::map<std::string, double> best;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Repetitions of the benchmarks are interleaved, so that a change of the machine's load
    // affects both sides of a ratio alike.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // As the app does at launch (every request carries it).
    kit::HttpClient::setUserAgent(QStringLiteral("Miravo;1.0.0;bench;linux;12;zh_CN;0123456789abcdef0123456789abcdef01234567"));
    // Warm up both clients (connection, first-use set-up) before measuring.
    {
        QEventLoop loop;
        auto req = LMRequest::requestWithURL(loopback().url(), params(), QStringLiteral("GET"));
        req->setCompletionBlock([&] { loop.quit(); });
        req->setFailedBlock([&] { loop.quit(); });
        req->startAsynchronous();
        loop.exec();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto ratio = [&](const char *a, const char *b, double limit) {
        if (!reporter.best.count(a) || !reporter.best.count(b))
            return;
        const double r = reporter.best[a] / reporter.best[b];
        std::printf("ratio %-26s / %-20s = %.3f (target <= %.2f) %s\n", a, b, r, limit, r <= limit ? "ok" : "MISSED");
    };
    std::printf("\n");
    ratio("BM_Get_LMRequest", "BM_Get_BareQNAM", 1.15);
    ratio("BM_Reply_CheckAndGetters", "BM_Reply_BareParse", 1.30);
    benchmark::Shutdown();
    return 0;
}
