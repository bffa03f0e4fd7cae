// Screenshots of the tests of screens (declared in Harness.h).
#include "support/Harness.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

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

} // namespace test
