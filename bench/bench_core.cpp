// Core services speed, each measured side by side with its bare Qt counterpart, the two taking
// turns in every iteration (bench/SideBySide.h):
//   - sequential GETs through LMRequest against a loopback server (keep-alive) vs the same
//     requests through a bare QNetworkAccessManager (target: at most 1.15 times);
//   - the reply checks plus the typed getters over a 100-row list reply vs a bare QJsonDocument
//     parse of the same bytes (target: at most 1.3 times).
// The ratios of the median rounds are printed after the table.
#include "core/DictionaryAdditions.h"
#include "core/LMRequest.h"
#include "core/ReplyCheck.h"
#include "core/ServerReply.h"
#include "platform/Http.h"
#include "ServerProcess.h"
#include "SideBySide.h"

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
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequestsPerRound = 200;
constexpr int kParsesPerRound = 50;

// ---------- the loopback server (a child process) ----------

int serverPort = 0;

void serverRoutes(httplib::Server &server)
{
    const std::string body =
        R"({"returnCode":0,"errorInfo":"","errorNo":"","result":{"totalPages":1,"content":[{"id":1,"title":"ok"}]}})";
    server.Get(".*", [body](const httplib::Request &, httplib::Response &res) {
        res.set_content(body, "application/json;charset=UTF-8");
    });
}

QString serverUrl() { return QStringLiteral("http://127.0.0.1:%1/Corvella-Miravo/message_list").arg(serverPort); }

const QVariantMap &params()
{
    static const QVariantMap p{{QStringLiteral("page.pn"), 1}, {QStringLiteral("page.size"), 10},
                               {QStringLiteral("access_token"), QStringLiteral("MRV1001a1b2c3d4e5f6a7b8c9d0")}};
    return p;
}

// One round of sequential GETs through LMRequest.
void lmRequestRound(QEventLoop &loop, qint64 &bytes, bool &failed)
{
    const QString url = serverUrl();
    for (int i = 0; i < kRequestsPerRound; ++i) {
        auto req = LMRequest::requestWithURL(url, params(), QStringLiteral("GET"));
        LMRequest *r = req.get();
        req->setCompletionBlock([&, r] {
            bytes += readServerReply(r->responseObject()).code + r->responseData().size();
            loop.quit();
        });
        req->setFailedBlock([&] {
            failed = true;
            loop.quit();
        });
        req->startAsynchronous();
        loop.exec();
    }
}

// The same round through a bare QNetworkAccessManager, with the address and query LMRequest sends.
void bareRound(QNetworkAccessManager &nam, QEventLoop &loop, qint64 &bytes, bool &failed)
{
    const QUrl url(serverUrl() + QStringLiteral("?access_token=MRV1001a1b2c3d4e5f6a7b8c9d0&page.pn=1&page.size=10"));
    for (int i = 0; i < kRequestsPerRound; ++i) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, kit::HttpClient::userAgent());
        QNetworkReply *reply = nam.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            if (reply->error() != QNetworkReply::NoError)
                failed = true;
            bytes += reply->readAll().size();
            reply->deleteLater();
            loop.quit();
        });
        loop.exec();
    }
}

bench::SideBySide requests;

void BM_Get_LMRequestVsBareQNAM(benchmark::State &state)
{
    QNetworkAccessManager nam;
    QEventLoop loop;
    qint64 bytes = 0;
    bool failed = false;
    requests.run(state, bench::SideClock::Real, [&] { lmRequestRound(loop, bytes, failed); },
                 [&] { bareRound(nam, loop, bytes, failed); });
    if (failed)
        state.SkipWithError("a request failed");
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRequestsPerRound * 2);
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
qint64 checkAndRead(const QByteArray &bytes)
{
    const LMReplyOutcome out = checkReply(200, bytes);
    const QJsonObject reply = out.document.object();
    const ServerReply read = readServerReply(reply);
    qint64 sum = read.code + read.errorNo.size();
    const QJsonObject result = dictionaryValueForKey(reply, u"result");
    sum += intValueForKey(result, u"totalPages");
    const QJsonArray rows = arrayValueForKey(result, u"content");
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const QJsonObject row = it->toObject();
        sum += intValueForKey(row, "id"_L1) + intValueForKey(row, "msgType"_L1);
        sum += stringValueForKey(row, "title"_L1).size() + stringValueForKey(row, "content"_L1).size()
            + stringValueForKey(row, "addtime"_L1).size();
    }
    return sum;
}

bench::SideBySide replies;

void BM_Reply_CheckAndGettersVsBareParse(benchmark::State &state)
{
    const QByteArray &bytes = listReply();
    replies.run(
        state, bench::SideClock::ThreadCpu,
        [&] {
            for (int i = 0; i < kParsesPerRound; ++i)
                benchmark::DoNotOptimize(checkAndRead(bytes));
        },
        [&] {
            for (int i = 0; i < kParsesPerRound; ++i) {
                QJsonDocument doc = QJsonDocument::fromJson(bytes);
                benchmark::DoNotOptimize(doc);
            }
        });
    state.SetBytesProcessed(state.iterations() * bytes.size() * kParsesPerRound * 2);
}

BENCHMARK(BM_Get_LMRequestVsBareQNAM)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_Reply_CheckAndGettersVsBareParse)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    bench::ServerProcess server(serverRoutes);
    serverPort = server.port();
    if (serverPort <= 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // As the app does at launch (every request carries it).
    kit::HttpClient::setUserAgent(QStringLiteral("Miravo;1.0.0;bench;linux;12;zh_CN;0123456789abcdef0123456789abcdef01234567"));
    // Warm up both clients (connection, first-use set-up) before measuring.
    {
        QNetworkAccessManager nam;
        QEventLoop loop;
        qint64 bytes = 0;
        bool failed = false;
        lmRequestRound(loop, bytes, failed);
        bareRound(nam, loop, bytes, failed);
    }
    benchmark::RunSpecifiedBenchmarks();

    auto ratio = [](const char *what, const bench::SideBySide &sides, double limit) {
        if (!sides.measured())
            return;
        const double r = sides.ratio();
        std::printf("ratio %-40s = %.3f (median round %.2f ms / %.2f ms; target <= %.2f) %s\n", what, r, sides.medianA(),
                    sides.medianB(), limit, r <= limit ? "ok" : "MISSED");
    };
    std::printf("\n");
    ratio("LMRequest / bare QNetworkAccessManager", requests, 1.15);
    ratio("reply check and getters / bare parse", replies, 1.30);
    benchmark::Shutdown();
    return 0;
}
