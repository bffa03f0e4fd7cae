/*
 * Reads the screen height and system version from the device, and keeps image names as a dynamic
 * QObject property.
 */
#include "ui/camera/CameraLayout.h"

#include "platform/DeviceInfo.h"

#include <QObject>
#include <algorithm>
#include <QStringList>
#include <QVariant>

namespace CameraLayout {

int screenHeight() { return kit::DeviceInfo::screenHeight(); }

bool isTallScreen() { return screenHeight() == 568; }

// On a 568-point screen this gives 568 - 20 = 548.
int applicationFrameHeight() { return screenHeight() - 20; }

bool isSystemNewerThan7()
{
    // Numerical comparison part by part ("7.0.1" is newer than "7.0", "12" too).
    const QStringList parts = kit::DeviceInfo::systemVersion().split(QLatin1Char('.'));
    const int reference[2] = {7, 0};
    // Missing parts count as 0, and non-numeric parts parse as 0. So "7" equals 7.0 and gives
    // false, and "6.1" stops at 6 < 7.
    for (int i = 0; i < std::max<qsizetype>(parts.size(), 2); ++i) {
        const int mine = i < parts.size() ? parts.at(i).toInt() : 0;
        const int ref = i < 2 ? reference[i] : 0;
        if (mine != ref)
            return mine > ref;
    }
    return false;
}

void setImageName(QObject *view, const QString &name)
{
    // A null view is ignored, and imageName then gives an empty string.
    if (view)
        view->setProperty("miravoImageName", name);
}

QString imageName(const QObject *view)
{
    return view ? view->property("miravoImageName").toString() : QString();
}

} // namespace CameraLayout
