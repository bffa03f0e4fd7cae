// The submission of a merchant application with all 15 photos (about 300 KB each) through the real
// submission page to a loopback server, side by side with a bare QNetworkAccessManager program that
// makes the same 15 multipart uploads and the one form post in the same order, to the same server.
//   - time: the page's submission at most 1.2 times the bare one (medians of rounds taken in turn,
//     the side that goes first changing every round);
//   - memory: the process's resident memory grows during a submission by at most three photos.
// The server runs in a child process, so that what it receives never counts in the app's memory.
// The page's own delays (its 1 s start, the 1 s watchdog) run 100 times faster: the start is not
// transfer time, and the watchdog still gives each photo far more than a loopback upload needs.
#include "Process.h"
#include "ServerProcess.h"
#include "core/AccountInfo.h"
#include "core/LocationManager.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/merchants/MerchantsSubmitParam.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPhotos = MerchantsPhotoCount;
const QString kMobile = QStringLiteral("13800138000");
const QString kToken = QStringLiteral("MRV1001a1b2c3d4e5f6a7b8c9d0");

QTemporaryDir *workDir = nullptr;
QString baseUrl;
qint64 photoBytes = 0;          // the mean size of one photo

// ---------- the loopback server (a child process) ----------

void serverRoutes(httplib::Server &server)
{
    auto uploads = std::make_shared<int>(0);
    server.Post("/Corvella-Miravo/upload_file", [uploads](const httplib::Request &req, httplib::Response &res) {
        const bool hasImage = req.has_file("image") && !req.get_file_value("image").content.empty();
        const std::string name = req.has_file("imageName") ? req.get_file_value("imageName").content : std::string();
        if (!hasImage || name.empty()) {
            res.set_content(R"({"returnCode":1,"errorInfo":"no image","errorNo":"2002","result":null})", "application/json");
            return;
        }
        res.set_content(R"({"returnCode":0,"errorInfo":"","errorNo":"","result":{"imagePath":"/upload/)" + name + "_" +
                            std::to_string(++*uploads) + R"(.jpg"}})",
                        "application/json");
    });
    server.Post("/Corvella-Miravo/enter_mch_material", [](const httplib::Request &req, httplib::Response &res) {
        const bool complete = req.has_param("legalIdPositive") && req.has_param("picture3") && req.has_param("access_token");
        res.set_content(complete ? R"({"returnCode":0,"errorInfo":"","errorNo":"","result":null})"
                                 : R"({"returnCode":1,"errorInfo":"missing","errorNo":"3001","result":null})",
                        "application/json");
    });
}

// ---------- photos and memory ----------


// A noisy picture saved as a JPEG of about 300 KB (noise does not compress away): drawn once at a
// first size, then once more at the size that the first one's bytes say gives 300 KB.
QString makePhoto(int n)
{
    const QString path = workDir->filePath(QStringLiteral("photo%1.jpg").arg(n));
    auto draw = [&](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(quint32(1000 + n));
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x + n * 10) & 0xff, int(random.bounded(256)), int(random.bounded(256)));
        }
        image.save(path, "JPEG", 70);
        return QFileInfo(path).size();
    };
    const qint64 first = draw(400, 300);
    const double scale = first > 0 ? std::sqrt(300.0 * 1024.0 / double(first)) : 1.0;
    draw(int(400 * scale), int(300 * scale));
    return path;
}

QStringList photos;

// The application of one round: a merchant with every photo, none sent yet. The photo files are
// linked into the record's folder (the page's success removes the folder, not the originals).
bool prepareApplication(int round)
{
    const QString key = MerchantsInfo::newApplicationKey(1001, kMobile) + QStringLiteral("_%1").arg(round);
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    auto record = MerchantsInfo::sharedMerchantsInfo();
    record->setAccount(kMobile);
    record->setMerchantType(2);
    record->setApplierName(QStringLiteral("张晓明"));
    record->setIdentifyID(QStringLiteral("41010519880315002X"));
    record->setMerchantShopName(QStringLiteral("郑州市金水区晓明宠物诊所"));
    record->setSnNumber(QStringLiteral("880000000001"));
    record->setBankName(QStringLiteral("中国工商银行"));
    record->setAccountNumber(QStringLiteral("6222021702041234567"));
    for (int i = 0; i < kPhotos; ++i) {
        const QString target = record->localImagePath(i);
        QFile::remove(target);
        if (::link(QFile::encodeName(photos[i]).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
    }
    return record->saveToCache();
}

// ---------- the two sides ----------

kit::NavigationController *nav = nullptr;
kit::ViewController *root = nullptr;
long peakGrowthKb = 0;

// The resident memory is sampled every 2 ms while either side runs, so both bear the sampling.
long peakKb = 0;
void sampleMemory() { peakKb = std::max(peakKb, bench::residentKb()); }

// The submission page from its push to the success page. Its start, scheduled 1 s (scaled) after
// it loads, is not part of the submission: that wait is taken off its time.
double pageStartMs() { return 1000.0 * kit::TimeScale::factor(); }

bool submitThroughThePage()
{
    const long before = bench::residentKb();
    peakKb = before;
    nav->pushViewController(new MerchantsSubmitInfoViewController, false);
    QEventLoop loop;
    bool ok = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (qobject_cast<CreateMerchantsSubmitSuccessViewController *>(nav->topViewController())) {
            ok = true;
            loop.quit();
        } else if (kit::AlertView::visibleAlert()) {
            std::fprintf(stderr, "the page stopped: %s\n", qPrintable(kit::AlertView::visibleAlert()->message()));
            loop.quit();
        }
    });
    poll.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    sampleMemory();
    peakGrowthKb = std::max(peakGrowthKb, peakKb - before);
    nav->popToRootViewController(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

QNetworkAccessManager *nam = nullptr;
QVariantMap bareForm;

bool bareRequest(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError && reply->readAll().contains("\"returnCode\":0");
    reply->deleteLater();
    return ok;
}

// The same 15 uploads and the form post through a bare QNetworkAccessManager.
bool submitBare()
{
    static const char *names[kPhotos] = {"legalIdPositive", "legalIdNegative", "userAndIdentify", "bankCardPositive",
                                         "businessLicence", "organizationCode", "taxRegistrationCertificate",
                                         "opensAccountLicence", "leaseAgreement", "shopsDoorHeader", "ShopsOverallView",
                                         "Product", "CheckoutCounter", "partners", "supplementary"};
    const QUrl uploadUrl(baseUrl + QStringLiteral("/Corvella-Miravo/upload_file"));
    for (int i = 0; i < kPhotos; ++i) {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto text = [multi](const QString &key, const QString &value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(key));
            part.setBody(value.toUtf8());
            multi->append(part);
        };
        text(QStringLiteral("imageName"), QString::fromLatin1(names[i]));
        text(QStringLiteral("mobile"), kMobile);
        text(QStringLiteral("imgType"), QStringLiteral("1"));
        text(QStringLiteral("access_token"), kToken);
        auto *file = new QFile(photos[i], multi);
        if (!file->open(QIODevice::ReadOnly))
            return false;
        QHttpPart image;
        image.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
        image.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"image\"; filename=\"photo%1.jpg\"").arg(i));
        image.setBodyDevice(file);
        multi->append(image);
        QNetworkReply *reply = nam->post(QNetworkRequest(uploadUrl), multi);
        multi->setParent(reply);
        if (!bareRequest(reply))
            return false;
    }
    QUrlQuery query;
    for (auto it = bareForm.cbegin(); it != bareForm.cend(); ++it)
        query.addQueryItem(it.key(), it.value().toString());
    QNetworkRequest post(QUrl(baseUrl + QStringLiteral("/Corvella-Miravo/enter_mch_material")));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return bareRequest(nam->post(post, query.toString(QUrl::FullyEncoded).toUtf8()));
}

std::vector<double> pageMs, bareMs;
bool failed = false;
int round = 0;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timedMs(const std::function<bool()> &side)
{
    QElapsedTimer t;
    t.start();
    if (!side())
        failed = true;
    return double(t.nsecsElapsed()) / 1e6;
}

// Each round prepares the application (not timed), then times both sides, the first side
// changing from one round to the next.
void BM_Submit_PageVsBareQNAM(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepareApplication(++round)) {
            state.SkipWithError("the application could not be prepared");
            return;
        }
        state.ResumeTiming();
        if (round % 2) {
            pageMs.push_back(timedMs(submitThroughThePage) - pageStartMs());
            bareMs.push_back(timedMs(submitBare));
        } else {
            bareMs.push_back(timedMs(submitBare));
            pageMs.push_back(timedMs(submitThroughThePage) - pageStartMs());
        }
        if (failed) {
            state.SkipWithError("a submission failed");
            return;
        }
    }
    state.counters["page_ms"] = median(pageMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(bareMs) > 0 ? median(pageMs) / median(bareMs) : 0;
}
BENCHMARK(BM_Submit_PageVsBareQNAM)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    bench::ServerProcess server(serverRoutes);
    const int port = server.port();
    if (port <= 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    qputenv("MIRAVO_SERVER_BASEURL", baseUrl.toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    kit::Sandbox::reset(dir.filePath(QStringLiteral("home")));
    kit::TimeScale::setFactor(0.01);
    kit::HttpClient::setUserAgent(QStringLiteral("Miravo;1.0.0;bench;linux;12;zh_CN;0123456789abcdef0123456789abcdef01234567"));
    auto session = AccountInfo::sharedAccountInfo();
    session->setMemberId(1001);
    session->setAccount(QStringLiteral("张三"));
    session->setAccountName(QStringLiteral("demo"));
    session->setAccessToken(kToken);

    qint64 total = 0;
    for (int i = 0; i < kPhotos; ++i) {
        photos.append(makePhoto(i));
        total += QFileInfo(photos.last()).size();
    }
    photoBytes = total / kPhotos;
    std::printf("photos: %d of %lld bytes on average\n", kPhotos, photoBytes);

    kit::Window window;
    root = new kit::ViewController;
    nav = new kit::NavigationController(root);
    nav->setNavigationBarHidden(true);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    QNetworkAccessManager bareNam;
    nam = &bareNam;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampleMemory);
    sampler.start(2);

    // The bare post carries the page's form of the same application.
    if (!prepareApplication(0))
        return 1;
    bareForm = formateSubmitParam(*MerchantsInfo::sharedMerchantsInfo(), kToken, LocationCoordinate2D{}, false);
    // Warm up both sides (connections, first use of the page's widgets) before measuring.
    if (!submitThroughThePage() || !submitBare()) {
        std::fprintf(stderr, "the warm-up submission failed\n");
        return 1;
    }
    peakGrowthKb = 0;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stop();

    std::printf("\n");
    if (pageMs.empty() || bareMs.empty()) {
        std::printf("nothing measured\n");
        return 1;
    }
    const double timeRatio = median(pageMs) / median(bareMs);
    std::printf("ratio %-40s = %.3f (median round %.2f ms / %.2f ms; target <= 1.20) %s\n",
                "submission page / bare QNetworkAccessManager", timeRatio, median(pageMs), median(bareMs),
                timeRatio <= 1.2 ? "ok" : "MISSED");
    const double photoKb = double(photoBytes) / 1024.0;
    const double memoryRatio = double(peakGrowthKb) / photoKb;
    std::printf("ratio %-40s = %.2f photos (%ld kB over a photo of %.0f kB; target <= 3) %s\n",
                "resident memory growth / photo size", memoryRatio, peakGrowthKb, photoKb,
                memoryRatio <= 3.0 ? "ok" : "MISSED");
    return 0;
}
