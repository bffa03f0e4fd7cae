#include "platform/UserDefaults.h"
#include "platform/AtomicFile.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "platform/StoredVariant.h"

#include <QCoreApplication>
#include <QObject>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <limits>
#include <memory>

namespace kit {
namespace {
constexpr quint32 Magic = 0x4B444546u;   // "KDEF"
// Format 2 is format 1 followed by a digest of everything before it, so that a byte changed
// inside a value is found; format 1 files are still read.
constexpr quint16 Version = 2;

QMutex standardMutex;
std::unique_ptr<UserDefaults> &standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

const bool hookInstalled = [] {
    Sandbox::addResetHook([] {
        // The old sandbox's defaults are written out (by the destructor) before the new ones load.
        QMutexLocker lock(&standardMutex);
        standardInstance().reset();
    });
    return true;
}();

QString defaultPath()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("app");
    return QDir(Paths::library()).filePath(QStringLiteral("Preferences/%1.defaults").arg(name));
}



// A stored number as an integer, its fraction cut off; 0 for one no integer holds (out of range,
// not a number), which a plain cast would make undefined.
qint64 integerOf(double d)
{
    constexpr double limit = 9223372036854775808.0;   // 2^63
    if (!(d > -limit && d < limit))
        return 0;
    return qint64(d);
}

bool isTrueText(const QString &s)
{
    const QString t = s.trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true"))
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}
} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    (void)hookInstalled;
    QMutexLocker lock(&standardMutex);
    auto &inst = standardInstance();
    if (!inst)
        inst = std::make_unique<UserDefaults>(defaultPath());
    return *inst;
}

UserDefaults::UserDefaults(const QString &filePath) : path_(filePath), context_(std::make_unique<QObject>())
{
    if (QCoreApplication *app = QCoreApplication::instance())
        context_->moveToThread(app->thread());
    // What saves cut short by a kill left behind; no save of this file has begun yet.
    removeLeftoverSaves(path_);
    removeLeftoverSaves(lastGoodPath());
    load();
}

UserDefaults::~UserDefaults()
{
    QMutexLocker lock(&mutex_);
    if (dirty_)
        writeLocked();
}

// The values stored at path, or nullopt when the file is missing, damaged or not ours.
std::optional<QVariantMap> UserDefaults::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stored = file.readAll();
    QByteArrayView bytes = stored;
    const std::optional<quint16> version = fileheader::versionOf(bytes, Magic);
    if (version && *version >= 2 && *version <= Version) {
        const auto body = fileheader::withoutDigest(bytes);
        if (!body)
            return std::nullopt;
        bytes = *body;
    }
    const QByteArray data = QByteArray::fromRawData(bytes.constData(), bytes.size());
    QDataStream in(data);
    in.setVersion(fileheader::StreamVersion);
    // Not ours or from a newer program: start empty rather than misread it.
    if (!fileheader::read(in, Magic, Version))
        return std::nullopt;
    QVariantMap values;
    if (!readStoredVariantMap(in, values) || !in.atEnd())
        return std::nullopt;
    return values;
}

void UserDefaults::load()
{
    if (auto values = readFile(path_)) {
        values_ = *values;
        return;
    }
    // A damaged file falls back on the copy of the last good write.
    if (QFile::exists(path_)) {
        if (auto values = readFile(lastGoodPath())) {
            values_ = *values;
            qWarning("UserDefaults: the file is damaged; the last good copy is read");
        }
    }
}

QString UserDefaults::lastGoodPath() const
{
    return path_ + QStringLiteral(".lastgood");
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

bool UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    if (!isStoredVariantKind(value)) {
        // One value the file cannot hold would make every later write fail.
        qWarning("UserDefaults: a value of type %s cannot be stored", value.typeName());
        return false;
    }
    {
        QMutexLocker lock(&mutex_);
        values_.insert(key, value);
    }
    changed();
    return true;
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    {
        QMutexLocker lock(&mutex_);
        if (values_.remove(key) == 0)
            return;
    }
    changed();
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.metaType() == QMetaType::fromType<QString>())
        return isTrueText(v.toString());
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.metaType() == QMetaType::fromType<QString>()) {
        // A numeric text counts by its leading number, as "12" or "12.7" -> 12.
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? integerOf(d) : 0;
    }
    if (v.metaType() == QMetaType::fromType<double>() || v.metaType() == QMetaType::fromType<float>())
        return integerOf(v.toDouble());
    if (v.metaType() == QMetaType::fromType<quint64>())
        return v.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(v.toULongLong());
    return v.toLongLong();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Only texts and numbers read as text (as the platform's defaults do); lists and data do not.
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return v.toString();
    default:
        return {};
    }
}

QDateTime UserDefaults::dateForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType() == QMetaType::fromType<QDateTime>() ? v.toDateTime() : QDateTime();
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType() == QMetaType::fromType<QByteArray>() ? v.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.metaType() == QMetaType::fromType<QVariantList>() || v.metaType() == QMetaType::fromType<QStringList>())
        return v.toList();
    return {};
}

QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.metaType() == QMetaType::fromType<QStringList>())
        return v.toStringList();
    if (v.metaType() != QMetaType::fromType<QVariantList>())
        return {};
    QStringList out;
    for (const QVariant &e : v.toList()) {
        if (e.metaType() != QMetaType::fromType<QString>())
            return {};   // a list holding something other than texts is not a list of texts
        out.append(e.toString());
    }
    return out;
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType() == QMetaType::fromType<QVariantMap>() ? v.toMap() : QVariantMap();
}

void UserDefaults::setBool(bool value, const QString &key) { setObject(value, key); }
void UserDefaults::setInteger(qint64 value, const QString &key) { setObject(value, key); }
void UserDefaults::setDouble(double value, const QString &key) { setObject(value, key); }

QStringList UserDefaults::allKeys() const
{
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&mutex_);
    return values_;
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    return writeLocked();
}

void UserDefaults::changed()
{
    QCoreApplication *app = QCoreApplication::instance();
    {
        QMutexLocker lock(&mutex_);
        dirty_ = true;
        if (!app) {
            writeLocked();   // no loop to defer to: write now so nothing is lost
            return;
        }
        if (saveQueued_)
            return;
        saveQueued_ = true;
    }
    // The write runs on the main loop; destroying the instance drops it (the destructor writes).
    QMetaObject::invokeMethod(context_.get(), [this] {
        QMutexLocker lock(&mutex_);
        saveQueued_ = false;
        if (dirty_)
            writeLocked();
    }, Qt::QueuedConnection);
}

bool UserDefaults::writeLocked()
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(fileheader::StreamVersion);
    fileheader::write(out, Magic, Version);
    out << values_;
    if (out.status() != QDataStream::Ok)
        return false;
    fileheader::appendDigest(data);
    // The file, then a copy of it that a damaged file falls back on.
    if (!writeFileAtomically(path_, data))
        return false;
    writeFileAtomically(lastGoodPath(), data);
    dirty_ = false;
    return true;
}

} // namespace kit
