// Entry point: the Qt application, the sandbox, then the app's launch through its delegate.
//
//   miravo [--home DIR]
//   miravo --bench-first-frame    prints "first-frame-us <steady clock microseconds>" at the login screen's
//                                 first paint, and exits
//   miravo --bench-home-memory    closes the login screen once it is up, and when the home
//                                 dashboard has been drawn prints "rss-kb <n>",
//                                 "webengine-objects <n>" and "gl-driver-mapped <0|1>", and exits
//   miravo --bench-web-pages URL  from the home dashboard, once it has been idle 6 seconds, opens the
//                                 web page screen on URL twice (the second after the first was
//                                 closed) and prints "first-page-ms <n>" and "later-page-ms <n>",
//                                 then with the page open "tree-pss-kb <n>" and "tree-rss-kb <n>"
//                                 (this process and the engine's helper processes), and exits
#include "app/AppDelegate.h"
#include "app/MainHomeViewController.h"
#include "fieldtools/LMWebViewController.h"
#include "platform/Paths.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebEngineSetup.h"
#include "platform/ui/WebView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6).trimmed().split(' ').value(0));
    return QStringLiteral("0");
}

// The proportional (PSS: shared pages split among the processes that map them) and the resident
// memory of this process and every process it started (the web engine's helpers), in kB.
std::pair<qint64, qint64> processTreeKilobytes()
{
    QMap<int, QList<int>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');   // state, ppid, ...
        children[fields.value(1).toInt()].append(pid);
    }
    qint64 pss = 0, rss = 0;
    QList<int> todo{int(getpid())};
    while (!todo.isEmpty()) {
        const int pid = todo.takeFirst();
        todo += children.value(pid);
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &l : rollup.readAll().split('\n')) {
            if (l.startsWith("Pss:"))
                pss += l.mid(4).trimmed().split(' ').value(0).toLongLong();
            else if (l.startsWith("Rss:"))
                rss += l.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return {pss, rss};
}

// Opens the web page screen on url over the home dashboard and calls done with the time from the
// push to the end of the page's load, in ms.
void openWebPage(MainHomeViewController *home, const QUrl &url, std::function<void(qint64)> done)
{
    const qint64 start = steadyMicroseconds();
    auto *page = new LMWebViewController;
    page->setUrl(url);
    home->navigationController()->pushViewController(page, false);
    QPointer<LMWebViewController> guard(page);
    auto *poll = new QTimer(qApp);
    auto started = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, qApp, [guard, poll, started, start, done] {
        kit::WebView *view = guard ? guard->webview() : nullptr;
        if (!view)
            return;
        if (view->isLoading()) {
            *started = true;
            return;
        }
        if (!*started)
            return;
        poll->deleteLater();
        poll->stop();
        done((steadyMicroseconds() - start) / 1000);
    });
    poll->start(2);
}

int webEngineObjects()
{
    int count = 0;
    std::function<void(QObject *)> visit = [&](QObject *o) {
        if (QString::fromLatin1(o->metaObject()->className()).startsWith(QLatin1String("QWebEngine")))
            ++count;
        for (QObject *child : o->children())
            visit(child);
    };
    visit(qApp);
    for (QWidget *w : QApplication::topLevelWidgets())
        visit(w);
    return count;
}

// The presented login screen's view, once it is there.
kit::View *presentedLoginView()
{
    MainHomeViewController *home = AppDelegate::sharedAppDelegate()->mainController();
    kit::NavigationController *nav = home ? home->navigationController() : nullptr;
    kit::ViewController *presented = nav ? nav->presentedViewController() : nullptr;
    return presented && presented->isViewLoaded() ? presented->view() : nullptr;
}

// Watches paint events for the measurements of the bench flags.
class BenchProbe : public QObject {
public:
    enum class Mode { FirstFrame, HomeMemory, WebPages };
    explicit BenchProbe(Mode mode, QUrl pageUrl = {}) : mode_(mode), pageUrl_(std::move(pageUrl)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || done_)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (mode_ == Mode::FirstFrame) {
            kit::View *login = presentedLoginView();
            if (login && (widget == login || login->isAncestorOf(widget))) {
                done_ = true;
                std::printf("first-frame-us %lld\n", static_cast<long long>(steadyMicroseconds()));
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            return false;
        }
        MainHomeViewController *home = AppDelegate::sharedAppDelegate()->mainController();
        if (presentedLoginView() && home) {
            done_ = true;
            QPointer<MainHomeViewController> guard(home);
            if (mode_ == Mode::WebPages) {
                const QUrl url = pageUrl_;
                QTimer::singleShot(0, home, [guard, url] {
                    guard->dismissViewController(false, [guard, url] {
                        // The dashboard has been shown and idle a while, as a user looks at it.
                        QTimer::singleShot(6000, qApp, [guard, url] {
                            if (!guard)
                                return;
                            openWebPage(guard, url, [guard, url](qint64 first) {
                                std::printf("first-page-ms %lld\n", static_cast<long long>(first));
                                guard->navigationController()->popViewController(false);
                                QTimer::singleShot(500, qApp, [guard, url] {
                                    openWebPage(guard, url, [](qint64 later) {
                                        std::printf("later-page-ms %lld\n", static_cast<long long>(later));
                                        QTimer::singleShot(500, qApp, [] {
                                            const auto [pss, rss] = processTreeKilobytes();
                                            std::printf("tree-pss-kb %lld\ntree-rss-kb %lld\n", static_cast<long long>(pss),
                                                        static_cast<long long>(rss));
                                            std::fflush(stdout);
                                            QCoreApplication::quit();
                                        });
                                    });
                                });
                            });
                        });
                    });
                });
                return false;
            }
            QTimer::singleShot(0, home, [guard] {
                guard->dismissViewController(false, [guard] {
                    // The home dashboard is in sight: draw it, let the loop settle, then measure.
                    if (guard)
                        guard->view()->repaint();
                    QTimer::singleShot(300, qApp, [] {
                        std::printf("rss-kb %s\nwebengine-objects %d\ngl-driver-mapped %d\n", qPrintable(residentKilobytes()),
                                    webEngineObjects(), kit::glDriverMapped() ? 1 : 0);
                        std::fflush(stdout);
                        QCoreApplication::quit();
                    });
                });
            });
        }
        return false;
    }

private:
    Mode mode_;
    QUrl pageUrl_;
    bool done_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    // Nothing GL-related is asked for here: the web engine's GL set-up waits for the first web
    // page (kit::WebView), so that the home screens do without a GL driver.
    // Whatever the app creates (records, photos, logs) is the user's alone.
    umask(077);
    kit::Paths::ensureRuntimeDirectory();
    QApplication app(argc, argv);
    kit::useBundledFontConfiguration();
    // Qt's own text (a line edit measures its empty text while it is made) uses the interface
    // font too, so no other font is loaded for it.
    QApplication::setFont(kit::systemFont(17));
    QCoreApplication::setApplicationName(QStringLiteral("Miravo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRAVO_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Sandbox home folder."), QStringLiteral("dir"));
    QCommandLineOption firstFrameOption(QStringLiteral("bench-first-frame"),
                                        QStringLiteral("Print the time of the login screen's first paint and exit."));
    QCommandLineOption homeMemoryOption(QStringLiteral("bench-home-memory"),
                                        QStringLiteral("Print the resident memory with the home dashboard shown and exit."));
    parser.addOption(homeOption);
    parser.addOption(firstFrameOption);
    QCommandLineOption webPagesOption(QStringLiteral("bench-web-pages"),
                                      QStringLiteral("Open a web page twice from the home dashboard, print the times and the memory, and exit."),
                                      QStringLiteral("url"));
    parser.addOption(homeMemoryOption);
    parser.addOption(webPagesOption);
    parser.process(app);
    if (parser.isSet(homeOption))
        kit::Paths::setHome(parser.value(homeOption));

    std::unique_ptr<BenchProbe> probe;
    if (parser.isSet(firstFrameOption))
        probe = std::make_unique<BenchProbe>(BenchProbe::Mode::FirstFrame);
    else if (parser.isSet(homeMemoryOption))
        probe = std::make_unique<BenchProbe>(BenchProbe::Mode::HomeMemory);
    else if (parser.isSet(webPagesOption))
        probe = std::make_unique<BenchProbe>(BenchProbe::Mode::WebPages, QUrl(parser.value(webPagesOption)));
    if (probe)
        app.installEventFilter(probe.get());

    // The dashboard starts the web engine in the background once the user rests there.
    kit::WebView::setEngineWarmUpEnabled(true);
    QPointer<AppDelegate> delegate(AppDelegate::sharedAppDelegate());
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [delegate](Qt::ApplicationState state) {
        if (!delegate)
            return;
        if (state == Qt::ApplicationActive) {
            if (!delegate->isActive())
                delegate->applicationDidBecomeActive();
        } else if (delegate->isActive()) {
            delegate->applicationWillResignActive();
        }
    });
    delegate->didFinishLaunchingWithOptions({});
    // The app comes to the front once launched.
    QTimer::singleShot(0, &app, [delegate] {
        if (delegate && !delegate->isActive())
            delegate->applicationDidBecomeActive();
    });
    const int status = app.exec();
    delete delegate.data();
    return status;
}
