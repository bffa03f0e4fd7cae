// The in-app web page over the real web engine, served by FakeServer, and its page bridge.
#include "UiFixture.h"
#include "../ChildProcess.h"

#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/ui/WebEngineSetup.h"
#include "platform/ui/WebView.h"
#include "support/FakeServer.h"
#include "support/VirtualDisplay.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QScreen>
#include <QWindow>
#include <cstdio>

using namespace kit;
using test::FakeServer;
using test::Reply;

namespace {

// A page that, once the bridge is there, calls the app's "echo" handler, registers a handler
// of its own, and writes what it gets into the title so the test can read it.
const char *kBridgePage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>门户</title></head><body>
<p>页面</p>
<script>
function start() {
  MiravoBridge.registerHandler('openAddressHandler', function (data, reply) {
    document.title = 'address:' + data.addressCode + ':' + data.addressName;
    reply({got: data.addressCode});
  });
  MiravoBridge.callHandler('echo', {n: 1, text: '你好'}, function (answer) {
    document.title = 'reply:' + JSON.stringify(answer);
  });
}
if (window.MiravoBridge) start(); else document.addEventListener('MiravoBridgeReady', start);
</script></body></html>)HTML";

// What a web view tells its delegate.
struct LoadRecorder : WebViewDelegate {
    QList<Error> failures;
    int starts = 0, finishes = 0;
    void webViewDidStartLoad(WebView *) override { ++starts; }
    void webViewDidFinishLoad(WebView *) override { ++finishes; }
    void didFailLoadWithError(WebView *, const Error &e) override { failures.append(e); }
    QString failureCodes() const
    {
        QStringList codes;
        for (const Error &e : failures)
            codes << QString::number(e.code);
        return codes.join(QLatin1Char(','));
    }
};

class WebViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TimeScale::setFactor(1.0);   // the engine needs real time; nothing here animates
        server.on(QStringLiteral("/page.html"), Reply::raw(QByteArray(kBridgePage), QStringLiteral("text/html; charset=utf-8")));
        Config::setOverride(QStringLiteral("web/bridgeHosts"), server.baseUrl());
        web = new WebView(QRectF(0, 44, 320, 524), window.get());
        web->bridge()->registerHandler(QStringLiteral("echo"), [this](const QVariant &data, WebBridge::Reply reply) {
            received.append(data);
            QVariantMap answer = data.toMap();
            answer.insert(QStringLiteral("n"), answer.value(QStringLiteral("n")).toInt() + 1);
            reply(answer);
        });
    }
    void TearDown() override
    {
        Config::clearOverrides();
        UiTest::TearDown();
    }
    bool load(const QString &url)
    {
        bool finished = false;
        web->setOnFinish([&] { finished = true; });
        web->loadRequest(QUrl(url), 30);
        const bool ok = test::waitUntil([&] { return finished; }, 30000);
        web->setOnFinish({});
        return ok;
    }
    QVariant js(const QString &script)
    {
        QVariant out;
        bool done = false;
        web->evaluateJavaScript(script, [&](const QVariant &v) { out = v; done = true; });
        test::waitUntil([&] { return done; }, 10000);
        return out;
    }

    FakeServer server;
    WebView *web = nullptr;
    QVariantList received;
};

} // namespace

TEST_F(WebViewTest, PageOfAConfiguredHostTalksToNamedHandlers)
{
    int started = 0;
    web->setOnStart([&] { ++started; });
    ASSERT_TRUE(load(server.url(QStringLiteral("/page.html"))));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(js(QStringLiteral("1 + 2")).toInt(), 3);

    ASSERT_TRUE(test::waitUntil([&] { return web->pageTitle().startsWith(QStringLiteral("reply:")); }, 15000))
        << web->pageTitle().toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("你好"));
    const QJsonObject answer = QJsonDocument::fromJson(web->pageTitle().mid(6).toUtf8()).object();
    EXPECT_EQ(answer.value(QStringLiteral("n")).toInt(), 2);

    // A message without this page's token (what a frame of another origin inside the page
    // would send) is refused.
    web->bridge()->postMessage(QStringLiteral(R"({"handlerName":"echo","data":{"n":7}})"));
    EXPECT_EQ(received.size(), 1);

    // The app calls the page's handler and hears its reply.
    QVariant pageAnswer;
    web->bridge()->callHandler(QStringLiteral("openAddressHandler"),
                               QVariantMap{{QStringLiteral("addressCode"), QStringLiteral("110101")},
                                           {QStringLiteral("addressName"), QStringLiteral("北京,北京市,东城区")}},
                               [&](const QVariant &v) { pageAnswer = v; });
    ASSERT_TRUE(test::waitUntil([&] { return pageAnswer.isValid(); }, 10000));
    EXPECT_EQ(pageAnswer.toMap().value(QStringLiteral("got")).toString(), QStringLiteral("110101"));
    EXPECT_EQ(web->pageTitle(), QStringLiteral("address:110101:北京,北京市,东城区"));
}

TEST_F(WebViewTest, PageOfAnotherHostCannotReachTheBridge)
{
    // The same server, reached by a name that is not configured: first, then after a page that
    // had the bridge, then back again.
    const QString allowed = server.url(QStringLiteral("/page.html"));
    const QString other = QStringLiteral("http://localhost:%1/page.html").arg(server.port());
    for (const QString &first : {other, allowed}) {
        SCOPED_TRACE(first.toStdString());
        received.clear();
        if (first == allowed) {
            ASSERT_TRUE(load(allowed));
            ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }, 15000));
        }
        ASSERT_TRUE(load(other));
        EXPECT_EQ(web->url().host(), QStringLiteral("localhost"));
        test::spin(500);   // time for any bridge set-up the page might get
        EXPECT_EQ(js(QStringLiteral("typeof window.MiravoBridge")).toString(), QStringLiteral("undefined"));
        EXPECT_TRUE(js(QStringLiteral("typeof qt === 'undefined' || !qt.webChannelTransport")).toBool());
        EXPECT_EQ(web->pageTitle(), QStringLiteral("门户"));
        EXPECT_EQ(received.size(), first == allowed ? 1 : 0);
    }

    // Even a message that reached the app object while such a page is shown is refused.
    received.clear();
    web->bridge()->postMessage(QStringLiteral(R"({"handlerName":"echo","data":{"n":5}})"));
    EXPECT_TRUE(received.isEmpty());

    // Back on the configured host, the bridge works again.
    ASSERT_TRUE(load(allowed));
    EXPECT_TRUE(test::waitUntil([&] { return received.size() == 1; }, 15000));
}

// A business server given by an IPv6 address: its own pages get the bridge, whether the setting
// names it bare or in brackets or is left to the default (the server's own origin); a page of the
// same address on another port, or of the IPv4 loopback on the server's port, gets none.
struct Ipv6Case {
    const char *name;
    const char *bridgeHosts;   // "" leaves the setting to its default
    enum Page { TheServer, AnotherPort, Ipv4Loopback } page;
    bool bridged;
};

class Ipv6BridgeHosts : public WebViewTest, public ::testing::WithParamInterface<Ipv6Case> {};

TEST_P(Ipv6BridgeHosts, OnlyTheConfiguredOriginReachesTheBridge)
{
    const Ipv6Case c = GetParam();
    FakeServer v6(FakeServer::Mode::Http, FakeServer::Connections::OnePerRequest, QStringLiteral("::1"));
    FakeServer v6OtherPort(FakeServer::Mode::Http, FakeServer::Connections::OnePerRequest, QStringLiteral("::1"));
    ASSERT_GT(v6.port(), 0) << "no IPv6 loopback";
    ASSERT_GT(v6OtherPort.port(), 0);
    v6.useAsBusinessServer();
    ASSERT_EQ(Config::serverBaseUrl(), QStringLiteral("http://[::1]:%1").arg(v6.port()));
    Config::setOverride(QStringLiteral("web/bridgeHosts"), QString::fromLatin1(c.bridgeHosts));
    QString page;
    switch (c.page) {
    case Ipv6Case::TheServer:
        v6.on(QStringLiteral("/page.html"), Reply::raw(QByteArray(kBridgePage), QStringLiteral("text/html; charset=utf-8")));
        page = v6.url(QStringLiteral("/page.html"));
        break;
    case Ipv6Case::AnotherPort:
        v6OtherPort.on(QStringLiteral("/page.html"), Reply::raw(QByteArray(kBridgePage), QStringLiteral("text/html; charset=utf-8")));
        page = v6OtherPort.url(QStringLiteral("/page.html"));
        break;
    case Ipv6Case::Ipv4Loopback:   // the IPv4 loopback on the business server's port
        page = server.url(QStringLiteral("/page.html"));
        Config::setOverride(QStringLiteral("server/baseUrl"), QStringLiteral("http://[::1]:%1").arg(server.port()));
        break;
    }
    ASSERT_TRUE(load(page)) << page.toStdString();
    if (c.bridged) {
        EXPECT_TRUE(test::waitUntil([&] { return received.size() == 1; }, 15000))
            << "origins " << WebView::bridgeOrigins().join(QLatin1Char(' ')).toStdString();
    } else {
        test::spin(500);   // time for any bridge set-up the page might get
        EXPECT_EQ(js(QStringLiteral("typeof window.MiravoBridge")).toString(), QStringLiteral("undefined"));
        web->bridge()->postMessage(QStringLiteral(R"({"handlerName":"echo","data":{"n":5}})"));
        EXPECT_TRUE(received.isEmpty());
    }
}

// Named from WebView like every test of the platform that runs the web engine, whose own deletes
// the sanitizer run excuses for those tests alone (tests/CMakeLists.txt).
INSTANTIATE_TEST_SUITE_P(
    WebViewHosts, Ipv6BridgeHosts,
    ::testing::Values(Ipv6Case{"Default", "", Ipv6Case::TheServer, true},
                      Ipv6Case{"Bare", "::1", Ipv6Case::TheServer, true},
                      Ipv6Case{"Bracketed", "[::1]", Ipv6Case::TheServer, true},
                      Ipv6Case{"AmongOthers", "example.com, [::1] ,127.0.0.2", Ipv6Case::TheServer, true},
                      Ipv6Case{"DefaultOnAnotherPort", "", Ipv6Case::AnotherPort, false},
                      Ipv6Case{"BracketedOnAnotherPort", "[::1]", Ipv6Case::AnotherPort, false},
                      Ipv6Case{"DefaultForTheIpv4Loopback", "", Ipv6Case::Ipv4Loopback, false},
                      Ipv6Case{"BareForTheIpv4Loopback", "::1", Ipv6Case::Ipv4Loopback, false}),
    [](const ::testing::TestParamInfo<Ipv6Case> &info) { return std::string(info.param.name); });

// Which page addresses the bridge is given to, for settings that name IPv6 hosts in every way a
// setting can write them: only a page of a configured host, on the business server's port, gets it.
// A zone id (an interface number such as "%2" is common) or an address's other spellings must not
// let a page of another host or port pass for a configured one, and an entry that is no host alone
// nor an origin names nobody.
TEST(BridgeOrigins, OnlyAConfiguredHostOnTheServersPortGetsTheBridge)
{
    struct Case {
        const char *bridgeHosts;   // "" leaves the setting to its default, the server's own host
        const char *server;
        const char *page;
        bool bridged;
    } const cases[] = {
        // A zone id made of digits: the page's port must not be read into the host's text.
        {"fe80::1%2", "http://[::1]:8808", "http://[fe80::1%252]:8808/a.html", true},
        {"fe80::1%2", "http://[::1]:8808", "http://[fe80::18%252]:808/a.html", false},
        {"fe80::1%2", "http://[::1]:8808", "http://[fe80::1%252]:9999/a.html", false},
        {"", "http://[fe80::1%252]:8808", "http://[fe80::1%252]:8808/a.html", true},
        {"", "http://[fe80::1%252]:8808", "http://[fe80::18%252]:808/a.html", false},
        {"[fe80::1%2]", "http://[::1]:8808", "http://[fe80::18%252]:808/a.html", false},
        // A zone is part of the host: the same address on another interface is another host.
        {"fe80::1%lo", "http://[::1]:8808", "http://[fe80::1%25lo]:8808/", true},
        {"fe80::1%lo", "http://[::1]:8808", "http://[fe80::1%25eth0]:8808/", false},
        {"fe80::1%lo", "http://[::1]:8808", "http://[fe80::1]:8808/", false},
        // Other spellings of one address are that address; an IPv4-mapped one is not the IPv4 host.
        {"[::ABCD]", "http://[::1]:8808", "http://[0:0:0:0:0:0:0:abcd]:8808/", true},
        {"[::ffff:127.0.0.1]", "http://[::1]:8808", "http://[::ffff:7f00:1]:8808/", true},
        {"[::ffff:127.0.0.1]", "http://[::1]:8808", "http://127.0.0.1:8808/", false},
        {"127.0.0.1", "http://[::1]:8808", "http://[::ffff:127.0.0.1]:8808/", false},
        // Entries that are no host alone: a port without a scheme, brackets that do not close, text
        // around the address.
        {"[::1]:8808", "http://[::1]:8808", "http://[::1]:8808/", false},
        {"[::1", "http://[::1]:8808", "http://[::1]:8808/", false},
        {"::1]", "http://[::1]:8808", "http://[::1]:8808/", false},
        {"[[::1]]", "http://[::1]:8808", "http://[::1]:8808/", false},
        {"[::1]@evil.example", "http://[::1]:8808", "http://evil.example:8808/", false},
        {"evil.example@[::1]", "http://[::1]:8808", "http://[::1]:8808/", false},
        // A page that names the configured host only as user info is another host's.
        {"::1", "http://[::1]:8808", "http://[::1]:8808@evil.example/", false},
        {"::1", "http://[::1]:8808", "http://evil.example:8808/", false},
    };
    for (const Case &c : cases) {
        Config::setOverride(QStringLiteral("server/baseUrl"), QString::fromLatin1(c.server));
        Config::setOverride(QStringLiteral("web/bridgeHosts"), QString::fromLatin1(c.bridgeHosts));
        EXPECT_EQ(WebView::originMayUseBridge(QUrl(QString::fromLatin1(c.page))), c.bridged)
            << "bridgeHosts \"" << c.bridgeHosts << "\", server " << c.server << ", page " << c.page << ": origins "
            << WebView::bridgeOrigins().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(WebViewTest, LoadFailsAfterItsTimeOut)
{
    HttpClient::setTimeoutScale(0.01);   // 40 s become 0.4 s
    server.on(QStringLiteral("/slow"), Reply::raw("late", QStringLiteral("text/html")).heldBack());
    LoadRecorder rec;
    web->setDelegate(&rec);
    web->loadRequest(QUrl(server.url(QStringLiteral("/slow"))), 40);
    ASSERT_TRUE(test::waitUntil([&] { return !rec.failures.isEmpty(); }, 10000));
    EXPECT_EQ(rec.failureCodes(), QStringLiteral("-1001"));
    test::spin(200);
    EXPECT_EQ(rec.finishes, 0);
    EXPECT_EQ(rec.failures.size(), 1);   // one answer per load
}

TEST_F(WebViewTest, DelegateCanStopANavigation)
{
    struct Blocker : WebViewDelegate {
        QList<QUrl> asked;
        bool shouldStartLoadWithRequest(WebView *, const QUrl &u, WebViewNavigationType) override
        {
            asked.append(u);
            return !u.path().endsWith(QStringLiteral("blocked.html"));
        }
    } blocker;
    web->setDelegate(&blocker);
    ASSERT_TRUE(load(server.url(QStringLiteral("/page.html"))));
    js(QStringLiteral("location.href = '/blocked.html'; 0"));
    ASSERT_TRUE(test::waitUntil([&] { return blocker.asked.size() >= 2; }, 10000));
    test::spin(300);
    EXPECT_TRUE(web->url().path().endsWith(QStringLiteral("page.html")));
    EXPECT_EQ(server.count(QStringLiteral("/blocked.html")), 0);
}

TEST_F(WebViewTest, FailedLoadShowsNothingOfTheEngine)
{
    // A port nothing listens on: the connection is refused.
    const test::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);

    // In a fresh web view the failed page leaves it empty; after a page, that page stays.
    for (const bool pageBefore : {false, true}) {
        SCOPED_TRACE(pageBefore ? "after a page" : "fresh");
        if (pageBefore) {
            ASSERT_TRUE(load(server.url(QStringLiteral("/page.html"))));
        } else {
            delete web;
            web = new WebView(QRectF(0, 44, 320, 524), window.get());
        }
        QList<Error> failures;
        web->setOnFail([&](const Error &e) { failures.append(e); });
        web->loadRequest(QUrl(closed.url(QStringLiteral("/page.html"))), 30);
        ASSERT_TRUE(test::waitUntil([&] { return !failures.isEmpty(); }, 30000));
        EXPECT_EQ(failures.first().domain, QStringLiteral("WebViewErrorDomain"));

        // The engine would have put its error page ("This site can't be reached", the error
        // code, Reload) in place by now.
        const QString html = js(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''")).toString();
        EXPECT_FALSE(html.contains(QStringLiteral("ERR_"))) << html.toStdString();
        EXPECT_EQ(js(QStringLiteral("document.body ? document.body.innerText : ''")).toString().trimmed(),
                  pageBefore ? QStringLiteral("页面") : QString())
            << html.toStdString();
        test::spin(100);
        EXPECT_EQ(failures.size(), 1);   // one answer per load
    }
}

TEST_F(WebViewTest, PagesDrawOverlayScrollBars)
{
    const QString tall = QStringLiteral("<!DOCTYPE html><html><body style='margin:0'>"
                                        "<div style='height:3000px;width:100%'>长页面</div></body></html>");
    server.on(QStringLiteral("/tall.html"), Reply::raw(tall.toUtf8(), QStringLiteral("text/html; charset=utf-8")));
    ASSERT_TRUE(load(server.url(QStringLiteral("/tall.html"))));
    ASSERT_GT(js(QStringLiteral("document.documentElement.scrollHeight - window.innerHeight")).toInt(), 0);
    // A desktop scroll bar takes its width from the page; an overlay one floats above it.
    EXPECT_EQ(js(QStringLiteral("window.innerWidth - document.documentElement.clientWidth")).toInt(), 0);
}

namespace {

// Whether this process has the web engine's library mapped.
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// Runs in a fresh child process: the engine is mapped only once a web view is made.
TEST(WebViewChild, MapsTheEngineOnFirstWebView)
{
    if (test::childMode() != QLatin1String("engine-on-demand"))
        GTEST_SKIP() << "runs only as the child of WebViewLoading.EngineIsMappedOnlyWhenAWebViewIsMade";
    std::printf("before=%d\n", webEngineMapped() ? 1 : 0);
    std::fflush(stdout);
    auto web = std::make_unique<WebView>(QRectF(0, 0, 320, 480));
    std::printf("after=%d\nengineView=%d\n", webEngineMapped() ? 1 : 0, web->engineView() ? 1 : 0);
    std::fflush(stdout);
}

TEST(WebViewLoading, EngineIsMappedOnlyWhenAWebViewIsMade)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_WEBENGINE_MODULE"), QString());
    const auto r = test::runChildTest(QStringLiteral("WebViewChild.MapsTheEngineOnFirstWebView"),
                                      QStringLiteral("engine-on-demand"), env);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("before")), QStringLiteral("0")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("after")), QStringLiteral("1")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("engineView")), QStringLiteral("1")) << r.out.toStdString();
}

// Runs in a child process whose engine reports only what the test tells it to.
TEST(WebViewChild, TimesOutBeforeTheEngineReportsTheStart)
{
    if (test::childMode() != QLatin1String("scripted-engine"))
        GTEST_SKIP() << "runs only as the child of WebViewLoading.TimeOutFiresEvenBeforeTheLoadHasStarted";
    LoadRecorder rec;
    auto web = std::make_unique<WebView>(QRectF(0, 0, 320, 480));
    web->setDelegate(&rec);
    QObject *engine = web->engineView();
    auto report = [engine](const char *event) { QMetaObject::invokeMethod(engine, event); };
    auto count = [engine](const char *what) {
        int n = -1;
        QMetaObject::invokeMethod(engine, what, Q_RETURN_ARG(int, n));
        return n;
    };

    // The engine is too busy to start the load: the time-out fails it all the same, once, and
    // stops the engine.
    HttpClient::setTimeoutScale(0.001);   // 40 s become 40 ms
    web->loadRequest(QUrl(QStringLiteral("http://127.0.0.1:9/slow.html")), 40);
    test::waitUntil([&] { return !rec.failures.isEmpty(); }, 10000);
    const bool loadingAfterTimeOut = web->isLoading();
    // What the engine says of that load later on reaches nobody.
    report("reportStarted");
    report("reportStopped");
    test::spin(50);
    std::printf("failures=%s\nstartsAfterTimeOut=%d\nloadingAfterTimeOut=%d\nstops=%d\n", qPrintable(rec.failureCodes()),
                rec.starts, loadingAfterTimeOut ? 1 : 0, count("stops"));

    // The next load is heard in full.
    HttpClient::setTimeoutScale(1.0);
    web->loadRequest(QUrl(QStringLiteral("http://127.0.0.1:9/next.html")), 40);
    report("reportStarted");
    report("reportSucceeded");
    std::printf("starts=%d\nfinishes=%d\nfailuresInAll=%lld\nloads=%d\n", rec.starts, rec.finishes,
                static_cast<long long>(rec.failures.size()), count("loads"));
    std::fflush(stdout);
}

TEST(WebViewLoading, TimeOutFiresEvenBeforeTheLoadHasStarted)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_WEBENGINE_MODULE"), QStringLiteral(MIRAVO_SCRIPTED_WEBENGINE));
    const auto r = test::runChildTest(QStringLiteral("WebViewChild.TimesOutBeforeTheEngineReportsTheStart"),
                                      QStringLiteral("scripted-engine"), env);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("failures")), QStringLiteral("-1001")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("startsAfterTimeOut")), QStringLiteral("0"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("loadingAfterTimeOut")), QStringLiteral("0"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("stops")), QStringLiteral("1"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("starts")), QStringLiteral("1"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("finishes")), QStringLiteral("1"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("failuresInAll")), QStringLiteral("1"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("loads")), QStringLiteral("2"));
}

// Runs in a child process pointed at a module that does not exist.
TEST(WebViewChild, LoadsWithoutTheEngineModule)
{
    if (test::childMode() != QLatin1String("no-engine"))
        GTEST_SKIP() << "runs only as the child of WebViewLoading.MissingEngineModuleFailsLoadsInsteadOfCrashing";
    LoadRecorder rec;
    auto web = std::make_unique<WebView>(QRectF(0, 0, 320, 480));
    web->setDelegate(&rec);
    QList<int> callbackCodes;
    web->setOnFail([&](const Error &e) { callbackCodes.append(e.code); });
    web->bridge()->registerHandler(QStringLiteral("echo"), [](const QVariant &, WebBridge::Reply) {});
    web->loadRequest(QUrl(QStringLiteral("http://127.0.0.1:9/page.html")), 5);
    test::waitUntil([&] { return !rec.failures.isEmpty(); }, 5000);
    web->loadHTMLString(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("http://127.0.0.1/")));
    test::waitUntil([&] { return rec.failures.size() >= 2; }, 5000);
    test::spin(100);
    std::printf("failures=%lld\ncallbacks=%lld\nfinishes=%d\ndomain=%s\nreason=%s\nurlEmpty=%d\nengineView=%d\n",
                static_cast<long long>(rec.failures.size()), static_cast<long long>(callbackCodes.size()),
                rec.finishes, qPrintable(rec.failures.value(0).domain), qPrintable(rec.failures.value(0).description()),
                web->url().isEmpty() ? 1 : 0, web->engineView() ? 1 : 0);
    std::fflush(stdout);
}

TEST(WebViewLoading, MissingEngineModuleFailsLoadsInsteadOfCrashing)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_WEBENGINE_MODULE"), QStringLiteral("/nonexistent/libkit_webengine.so"));
    const auto r = test::runChildTest(QStringLiteral("WebViewChild.LoadsWithoutTheEngineModule"),
                                      QStringLiteral("no-engine"), env);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // Each load gets exactly one failure, through the delegate and the callback alike.
    EXPECT_EQ(test::childValue(r, QStringLiteral("failures")), QStringLiteral("2")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("callbacks")), QStringLiteral("2")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("finishes")), QStringLiteral("0"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("domain")), QStringLiteral("WebViewErrorDomain"));
    EXPECT_TRUE(test::childValue(r, QStringLiteral("reason")).contains(QStringLiteral("/nonexistent/libkit_webengine.so")))
        << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("urlEmpty")), QStringLiteral("1"));
    EXPECT_EQ(test::childValue(r, QStringLiteral("engineView")), QStringLiteral("1"));
}

// Runs in a child process on an X11 display of its own.
TEST(WebViewChild, RendersOnX11)
{
    if (test::childMode() != QLatin1String("x11"))
        GTEST_SKIP() << "runs only as the child of WebViewLoading.RendersOnX11WithNoGLBeforeTheFirstPage";
    Window window;
    window.makeKeyAndVisible();
    test::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000);
    test::spin(100);   // the window's first frame
    std::printf("glBefore=%d\n", kit::glDriverMapped() ? 1 : 0);
    std::fflush(stdout);

    auto *web = new WebView(QRectF(0, 44, 320, 524), &window);
    bool finished = false;
    web->setOnFinish([&] { finished = true; });
    web->loadHTMLString(QStringLiteral("<!DOCTYPE html><html><body style='margin:0;background:#00a060'>页面</body></html>"),
                        QUrl(QStringLiteral("http://127.0.0.1/")));
    test::waitUntil([&] { return finished; }, 30000);
    // The page's colour as the X server shows it.
    auto colourShown = [&] {
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        return shot.pixelColor(QPoint(160, 300) * shot.devicePixelRatio()).rgb() & 0xffffff;
    };
    const bool rendered = test::waitUntil([&] { return colourShown() == 0x00a060; }, 20000);
    test::saveScreenshot(&window, QStringLiteral("webview-x11"));
    std::printf("finished=%d\nrendered=%d\ncolour=%06x\n", finished ? 1 : 0, rendered ? 1 : 0, colourShown());
    std::fflush(stdout);
}

TEST(WebViewLoading, RendersOnX11WithNoGLBeforeTheFirstPage)
{
    test::VirtualDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << display.failure().toStdString();
    const auto r = test::runChildTest(QStringLiteral("WebViewChild.RendersOnX11"), QStringLiteral("x11"), display.environment());
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // Windows and widgets draw without GL; the engine's GL set-up waits for the first page.
    EXPECT_EQ(test::childValue(r, QStringLiteral("glBefore")), QStringLiteral("0")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("finished")), QStringLiteral("1")) << r.out.toStdString();
    EXPECT_EQ(test::childValue(r, QStringLiteral("rendered")), QStringLiteral("1")) << r.out.toStdString();
}

// Runs in a child process whose engine reports only what the test tells it to: the background
// start of the engine happens only where it was turned on and the screen is still idle when the
// wait is over; it loads an empty page in a view of the screen's size, in a window of its own that
// never reaches the screen (the screen's window is left as it is), and then goes.
TEST(WebViewChild, WarmsTheEngineUpOnlyOnAnIdleScreen)
{
    if (test::childMode() != QLatin1String("warm-up"))
        GTEST_SKIP() << "runs only as the child of WebViewLoading.EngineWarmsUpOnlyWhenTurnedOnAndIdle";
    auto host = std::make_unique<View>(QRectF(0, 0, 320, 480));
    auto *content = new View(QRectF(0, 0, 320, 480), host.get());
    auto turns = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto allWebViews = [] {
        QList<WebView *> found;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *web = qobject_cast<WebView *>(w))
                found << web;
        return found;
    };
    auto webViews = [&] { return allWebViews().size(); };

    WebView::warmUpEngineWhenIdle(host.get(), 0);
    turns();
    std::printf("whileOff=%lld\n", static_cast<long long>(webViews()));
    WebView::setEngineWarmUpEnabled(true);
    WebView::warmUpEngineWhenIdle(host.get(), 0, [] { return false; });
    turns();
    std::printf("busy=%lld\n", static_cast<long long>(webViews()));
    WebView::warmUpEngineWhenIdle(host.get(), 0);
    WebView::cancelEngineWarmUp();
    turns();
    std::printf("cancelled=%lld\n", static_cast<long long>(webViews()));

    WebView::warmUpEngineWhenIdle(host.get(), 0, [] { return true; });
    test::waitUntil([&] { return webViews() == 1; }, 10000);
    const QList<WebView *> made = allWebViews();
    if (made.size() == 1) {
        WebView *warm = made.first();
        QObject *engine = warm->engineView();
        int loads = -1;
        QMetaObject::invokeMethod(engine, "loads", Q_RETURN_ARG(int, loads));
        std::printf("idle=1\nownWindow=%d\nnotOnScreen=%d\nsize=%dx%d\nhostUntouched=%d\nurl=%s\nloads=%d\n",
                    warm->QWidget::window() != host->QWidget::window() ? 1 : 0,
                    warm->QWidget::window()->testAttribute(Qt::WA_DontShowOnScreen) ? 1 : 0,
                    int(warm->width()), int(warm->height()), host->subviews() == QList<View *>{content} ? 1 : 0,
                    qPrintable(warm->url().toString()), loads);
        QMetaObject::invokeMethod(engine, "reportStarted");
        QMetaObject::invokeMethod(engine, "reportSucceeded");
    }
    test::waitUntil([&] { return webViews() == 0; }, 10000);
    std::printf("afterLoad=%lld\n", static_cast<long long>(webViews()));
    // Started once: another idle wait makes nothing.
    WebView::warmUpEngineWhenIdle(host.get(), 0, [] { return true; });
    turns();
    std::printf("again=%lld\n", static_cast<long long>(webViews()));
    std::fflush(stdout);
}

TEST(WebViewLoading, EngineWarmsUpOnlyWhenTurnedOnAndIdle)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_WEBENGINE_MODULE"), QStringLiteral(MIRAVO_SCRIPTED_WEBENGINE));
    const auto r = test::runChildTest(QStringLiteral("WebViewChild.WarmsTheEngineUpOnlyOnAnIdleScreen"), QStringLiteral("warm-up"), env);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    test::expectChildValues(r, {
        {"whileOff", "0"}, {"busy", "0"}, {"cancelled", "0"}, {"idle", "1"}, {"ownWindow", "1"},
        {"notOnScreen", "1"}, {"size", "320x480"}, {"hostUntouched", "1"},
        {"url", "about:blank"}, {"loads", "1"}, {"afterLoad", "0"}, {"again", "0"},
    });
}

TEST(WebEngineSwitches, AddTheAppsOwnAndKeepTheUsers)
{
    struct Case {
        const char *current;
        bool diagnostics;
        const char *expected;
    };
    const Case cases[] = {
        {"", false, "--enable-features=OverlayScrollbar --log-level=3"},
        {"", true, "--enable-features=OverlayScrollbar"},
        {"  --disable-gpu   --no-sandbox ", false, "--disable-gpu --no-sandbox --enable-features=OverlayScrollbar --log-level=3"},
        {"--enable-features=Foo,Bar", true, "--enable-features=Foo,Bar,OverlayScrollbar"},
        {"--enable-features=OverlayScrollbar", true, "--enable-features=OverlayScrollbar"},
        {"--disable-features=Foo,OverlayScrollbar", true, "--disable-features=Foo,OverlayScrollbar"},
        {"--log-level=0", false, "--log-level=0 --enable-features=OverlayScrollbar"},
        {"--enable-logging --v=1", false, "--enable-logging --v=1 --enable-features=OverlayScrollbar"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kit::webEngineSwitches(c.current, c.diagnostics), QByteArray(c.expected)) << c.current << " " << c.diagnostics;
}
