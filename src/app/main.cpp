// Entry point: the Qt application, the sandbox, then the app's launch through its delegate.
//
//   miravo [--home DIR]
//   miravo --bench-first-frame    prints "first-frame-us <steady clock microseconds>" at the login screen's
//                                 first paint, and exits
//   miravo --bench-home-memory    closes the login screen once it is up, and when the home
//                                 dashboard has been drawn prints "rss-kb <n>",
//                                 "webengine-objects <n>" and "gl-driver-mapped <0|1>", and exits
#include "app/AppDelegate.h"
#include "app/MainHomeViewController.h"
#include "platform/Paths.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebEngineSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>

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
    enum class Mode { FirstFrame, HomeMemory };
    explicit BenchProbe(Mode mode) : mode_(mode) {}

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
    parser.addOption(homeMemoryOption);
    parser.process(app);
    if (parser.isSet(homeOption))
        kit::Paths::setHome(parser.value(homeOption));

    std::unique_ptr<BenchProbe> probe;
    if (parser.isSet(firstFrameOption))
        probe = std::make_unique<BenchProbe>(BenchProbe::Mode::FirstFrame);
    else if (parser.isSet(homeMemoryOption))
        probe = std::make_unique<BenchProbe>(BenchProbe::Mode::HomeMemory);
    if (probe)
        app.installEventFilter(probe.get());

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
