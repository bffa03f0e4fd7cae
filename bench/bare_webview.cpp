// The yardstick of the app's web page benches: a bare Qt WebEngine program that shows one page.
//   bare_webview URL   loads URL in a phone-sized QWebEngineView and prints "page-ms <n>" (from
//                      making the view to the end of the load), then "tree-pss-kb <n>" and
//                      "tree-rss-kb <n>" (this process and the engine's helpers), and exits
#include "Process.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: bare_webview URL\n");
        return 2;
    }
    const long long start = bench::steadyMicroseconds();
    QWebEngineView view;
    view.resize(320, 568);
    view.show();
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [start](bool ok) {
        std::printf("page-ms %lld\nloaded %d\n", (bench::steadyMicroseconds() - start) / 1000, ok ? 1 : 0);
        // The same settling time as the app's measurement with its page open.
        QTimer::singleShot(500, qApp, [] {
            const bench::TreeMemory memory = bench::processTreeMemory(getpid());
            std::printf("tree-pss-kb %lld\ntree-rss-kb %lld\n", memory.pssKb, memory.rssKb);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    view.load(QUrl(app.arguments().at(1)));
    return app.exec();
}
