// The yardstick of the app's start-up benches: a bare Qt Widgets program that shows one window.
//   bare_window --first-frame   prints "first-frame-us <steady clock microseconds>" at the first paint, exits
//   bare_window --memory        prints "rss-kb <n>" once the window has been drawn, exits
#include "Process.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {
qint64 steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


class Window : public QLabel {
public:
    explicit Window(bool memory) : QLabel(QStringLiteral("Miravo")), memory_(memory) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (done_)
            return;
        done_ = true;
        if (!memory_) {
            std::printf("first-frame-us %lld\n", static_cast<long long>(steadyMicroseconds()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        QTimer::singleShot(300, qApp, [] {
            std::printf("rss-kb %ld\n", bench::residentKb());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool memory_;
    bool done_ = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool memory = app.arguments().contains(QStringLiteral("--memory"));
    Window window(memory);
    window.setAlignment(Qt::AlignCenter);
    window.resize(320, 568);
    window.show();
    return app.exec();
}
