#pragma once
// An X server of a test's own (Xvfb), for behaviour that shows only on the X11 platform plugin
// that users run, not offscreen. The server picks a free display number itself, so tests running
// side by side do not race for one; it stops when the object goes.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace test {

class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            failure_ = QStringLiteral("Xvfb is not installed");
            return;
        }
        // With -displayfd the server writes its display number once it accepts clients.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("480x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n') && server_.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
            server_.waitForReadyRead(500);
            out += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok)
            display_ = QStringLiteral(":%1").arg(number);
        else
            failure_ = QStringLiteral("Xvfb did not start: %1").arg(QString::fromLocal8Bit(server_.readAllStandardError()));
    }
    ~VirtualDisplay()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return !display_.isEmpty(); }
    QString display() const { return display_; }   // ":N", for DISPLAY
    QString failure() const { return failure_; }
    // What a program needs to run on this display with the X11 platform plugin.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

private:
    QProcess server_;
    QString display_;
    QString failure_;
};

} // namespace test
