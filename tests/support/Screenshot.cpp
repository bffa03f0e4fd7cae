// Screenshots of the tests of screens (declared in Harness.h).
#include "support/Harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace test {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("MIRAVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return {};
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

QImage shownOnScreen(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    if (!top || !top->windowHandle())
        return {};
    // The updates that are due are posted: a few turns of the loop make them.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return top->windowHandle()->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace test
