#include "platform/ObjectCache.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>

namespace kit {
namespace {
constexpr quint32 Magic = 0x4B4F4345u;   // "KOCE"
constexpr quint16 Version = 1;
const QString Suffix = QStringLiteral(".cache");

QMutex sharedMutex;
std::unique_ptr<ObjectCache> &sharedInstance()
{
    static std::unique_ptr<ObjectCache> instance;
    return instance;
}

const bool hookInstalled = [] {
    Sandbox::addResetHook([] {
        QMutexLocker lock(&sharedMutex);
        sharedInstance().reset();
    });
    return true;
}();

struct Entry {
    QString key;
    qint64 expiresMs = 0;   // UTC milliseconds since the epoch
    QByteArray archive;
};

// The entry in the file; with headerOnly, its key and expiry even when the value is damaged.
std::optional<Entry> readEntry(const QString &path, bool headerOnly = false)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    Entry e;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic || version != Version)
        return std::nullopt;
    in >> e.key >> e.expiresMs;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    if (headerOnly)
        return e;
    in >> e.archive;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return e;
}

// The entry stored for key, unless it has expired by nowMs (an expired file is removed).
std::optional<Entry> liveEntry(const QString &path, const QString &key, qint64 nowMs)
{
    auto entry = readEntry(path);
    if (!entry || entry->key != key)
        return std::nullopt;
    if (entry->expiresMs <= nowMs) {
        QFile::remove(path);
        return std::nullopt;
    }
    return entry;
}
} // namespace

ObjectCache &ObjectCache::sharedCache()
{
    (void)hookInstalled;
    QMutexLocker lock(&sharedMutex);
    auto &inst = sharedInstance();
    if (!inst)
        inst = std::make_unique<ObjectCache>(QDir(Paths::caches()).filePath(QStringLiteral("ObjectCache")));
    return *inst;
}

ObjectCache::ObjectCache(const QString &folder) : folder_(folder)
{
    makePrivateFolder(folder_);
}

QString ObjectCache::fileForKey(const QString &key) const
{
    // Keys are free text (record keys hold ids and phone numbers): the file name is their hash,
    // so no key can name a path outside the folder.
    const QByteArray h = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder_).filePath(QString::fromLatin1(h) + Suffix);
}

void ObjectCache::setClock(Clock clock)
{
    QMutexLocker lock(&mutex_);
    clock_ = std::move(clock);
}

QDateTime ObjectCache::now() const
{
    Clock c;
    {
        QMutexLocker lock(&mutex_);
        c = clock_;
    }
    return c ? c() : QDateTime::currentDateTimeUtc();
}

bool ObjectCache::setObject(const QVariant &value, const QString &key, double lifetimeSeconds,
                            Error *error)
{
    if (!(lifetimeSeconds > 0)) {
        removeCacheForKey(key);
        return true;
    }
    const auto archive = KeyedArchiver::archivedData(value, error);
    if (!archive)
        return false;
    const qint64 nowMs = now().toMSecsSinceEpoch();
    const double expires = double(nowMs) + lifetimeSeconds * 1000.0;
    const qint64 expiresMs = expires >= 9.0e18 ? std::numeric_limits<qint64>::max() : qint64(expires);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << key << expiresMs << *archive;
    QMutexLocker lock(&mutex_);
    QString why;
    if (out.status() != QDataStream::Ok || !writeFileAtomically(fileForKey(key), bytes, &why)) {
        if (error)
            *error = Error(ArchiveErrorDomain, ArchiveWriteFailure, why);
        return false;
    }
    return true;
}

bool ObjectCache::setObject(const ModelPtr &model, const QString &key, double lifetimeSeconds, Error *error)
{
    return setObject(QVariant::fromValue(model), key, lifetimeSeconds, error);
}

bool ObjectCache::setObject(const ModelList &models, const QString &key, double lifetimeSeconds,
                            Error *error)
{
    return setObject(QVariant::fromValue(models), key, lifetimeSeconds, error);
}

QVariant ObjectCache::objectForKey(const QString &key) const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    QMutexLocker lock(&mutex_);
    const auto entry = liveEntry(fileForKey(key), key, nowMs);
    if (!entry)
        return {};
    const auto value = KeyedArchiver::unarchiveData(entry->archive);
    return value ? *value : QVariant();
}

bool ObjectCache::hasCacheForKey(const QString &key) const
{
    return expiryForKey(key).isValid();
}

QDateTime ObjectCache::expiryForKey(const QString &key) const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    QMutexLocker lock(&mutex_);
    const auto entry = liveEntry(fileForKey(key), key, nowMs);
    if (!entry)
        return {};
    return QDateTime::fromMSecsSinceEpoch(entry->expiresMs, Qt::UTC);
}

bool ObjectCache::isDamagedForKey(const QString &key) const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    QMutexLocker lock(&mutex_);
    const QString path = fileForKey(key);
    if (!QFile::exists(path))
        return false;
    const auto entry = readEntry(path);
    if (entry && entry->key == key && entry->expiresMs <= nowMs)
        return false;   // expired, not damaged
    return !entry || entry->key != key || !KeyedArchiver::unarchiveData(entry->archive);
}

bool ObjectCache::setAsideDamagedForKey(const QString &key)
{
    QMutexLocker lock(&mutex_);
    const QString path = fileForKey(key);
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    return QFile::rename(path, aside);
}

QStringList ObjectCache::keys() const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    QMutexLocker lock(&mutex_);
    QStringList out;
    const QDir dir(folder_);
    for (const QString &name : dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Name)) {
        const auto entry = readEntry(dir.filePath(name), true);
        if (entry && entry->expiresMs > nowMs && fileForKey(entry->key) == dir.filePath(name))
            out.append(entry->key);
    }
    return out;
}

void ObjectCache::removeCacheForKey(const QString &key)
{
    QMutexLocker lock(&mutex_);
    QFile::remove(fileForKey(key));
}

void ObjectCache::clearCache()
{
    QMutexLocker lock(&mutex_);
    QDir dir(folder_);
    for (const QString &name : dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files))
        dir.remove(name);
}

} // namespace kit
