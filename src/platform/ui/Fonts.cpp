#include "platform/ui/Fonts.h"

#include "platform/Paths.h"

#include <QDebug>
#include <QFileInfo>
#include <fontconfig/fontconfig.h>

namespace kit {

namespace {
bool configured = false;
bool attempted = false;
} // namespace

bool useBundledFontConfiguration()
{
    if (attempted)
        return configured;
    attempted = true;
    // The bundle's folders go in front of its rules, with the bundle's real path: fontconfig
    // finds a folder's cache by its full path, and writes a missing one to the first cache folder.
    const QString rules = QFileInfo(Paths::bundleFile(QStringLiteral("fonts.conf"))).canonicalFilePath();
    if (rules.isEmpty())
        return false;
    const QString bundle = QFileInfo(rules).absolutePath();
    const QByteArray xml = QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                          "  <dir>%1/fonts</dir>\n  <cachedir>%1/fontconfig-cache</cachedir>\n"
                                          "  <include>%2</include>\n</fontconfig>\n")
                               .arg(bundle.toHtmlEscaped(), rules.toHtmlEscaped())
                               .toUtf8();
    FcConfig *config = FcConfigCreate();
    if (!config)
        return false;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.constData()), FcTrue) ||
        !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        qWarning() << "kit: the font configuration" << rules << "cannot be loaded; keeping the system's";
        FcConfigDestroy(config);
        return false;
    }
    FcConfigDestroy(config);   // fontconfig keeps its own reference to the current configuration
    configured = true;
    return true;
}

} // namespace kit
