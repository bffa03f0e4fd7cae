/*
 * Answers questions about the machine and the app from settings, kernel files under /sys and
 * QSysInfo; where a setting is read it wins, so a deployment can pin the value. The device
 * identifier hashes a machine id that is made once and kept in the Library where the system gives
 * none.
 */
#include "platform/DeviceInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Config.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSysInfo>

namespace kit {
namespace {
// Empty when the file cannot be opened; only its first line is read, with surrounding whitespace
// trimmed.
QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine(256)).trimmed();
}

// The machine's own id, or one made once and kept in the Library where the machine has none
// (some containers), so that the identifier still stays the same from run to run.
QByteArray machineId()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    if (!id.isEmpty())
        return id;
    const QString path = QDir(Paths::library()).filePath(QStringLiteral("device-id"));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray kept = f.readAll().trimmed();
        // Sixteen random bytes in hex make 32 characters, so a kept file of any other length is
        // treated as absent and replaced.
        if (kept.size() == 32)
            return kept;
    }
    QByteArray made(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(made.data()), 4);
    made = made.toHex();
    writeFileAtomically(path, made);
    return made;
}
} // namespace

QString DeviceInfo::model()
{
    const QString configured = Config::string(QStringLiteral("device/model"));
    if (!configured.isEmpty())
        return configured;
    for (const char *path : {"/sys/class/dmi/id/product_name", "/sys/firmware/devicetree/base/model"}) {
        QString name = readFirstLine(QString::fromLatin1(path));
        // Device-tree text can carry NUL characters, which trimmed() leaves in place; removing
        // them lets such a file count as empty and fall through.
        name.remove(QChar(0));
        if (!name.isEmpty())
            return name;
    }
    return QSysInfo::currentCpuArchitecture();
}

QString DeviceInfo::systemName() { return QSysInfo::productType(); }

QString DeviceInfo::systemVersion() { return QSysInfo::productVersion(); }

QString DeviceInfo::localeIdentifier() { return QLocale().name(); }

QString DeviceInfo::deviceIdentifier()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(machineId());
    // A separator between the machine id and the application name, so the two inputs do not run
    // together.
    h.addData(QByteArrayView("\n"));
    h.addData(QCoreApplication::applicationName().toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

QString DeviceInfo::carrierName() { return Config::string(QStringLiteral("device/carrier")); }

QString DeviceInfo::shortVersionString() { return QStringLiteral(MIRAVO_VERSION); }

int DeviceInfo::screenHeight()
{
    bool ok = false;
    const int h = Config::value(QStringLiteral("screen/height"), 568).toInt(&ok);
    // Only a readable 480 gives 480: "600" gives 568, and "abc" fails toInt and gives 568.
    return ok && h == 480 ? 480 : 568;
}

} // namespace kit
