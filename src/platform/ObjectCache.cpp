#include "platform/ObjectCache.h"
#include "platform/AtomicFile.h"
#include "platform/FileHeader.h"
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
// Format 2 gives the header a digest of its own; format 1 entries are still read.
constexpr quint16 Version = 2;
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

// An entry file: the header (magic number, format version, key, expiry and, from format 2 on, a
// digest of the header), then the value's archive, which carries its own digest. The header's
// digest tells damage to the key or the expiry from an entry that has simply expired: an expiry
// overwritten with an earlier date must not make a record look old enough to delete.
struct Header {
    QString key;
    qint64 expiresMs = 0;   // UTC milliseconds since the epoch
    bool checks = false;    // the header is whole (in format 1, which has no digest: it reads)
};

struct Entry {
    Header header;
    QByteArray archive;
};

// The header of the entry file open in file, the device left at its end; nullopt when not even a
// key can be read from it. A key read from a header that does not check is only a guess (the
// caller compares it with the file's name, which is the hash of the true key).
std::optional<Header> readHeader(QFile &file)
{
    QDataStream in(&file);
    in.setVersion(fileheader::StreamVersion);
    const std::optional<quint16> version = fileheader::read(in, Magic, Version);
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    Header h;
    in >> h.key >> h.expiresMs;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    if (version == quint16(1)) {
        h.checks = true;
        return h;
    }
    const qint64 headerSize = file.pos();
    QByteArray digest(fileheader::DigestSize, Qt::Uninitialized);
    if (in.readRawData(digest.data(), int(digest.size())) != digest.size())
        return h;
    if (version) {
        const qint64 end = file.pos();
        file.seek(0);
        h.checks = fileheader::digestOf(file.read(headerSize)) == digest;
        file.seek(end);
    }
    return h;
}

std::optional<Entry> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto header = readHeader(file);
    if (!header)
        return std::nullopt;
    Entry e{*header, {}};
    if (!e.header.checks)
        return e;
    QDataStream in(&file);
    in.setVersion(fileheader::StreamVersion);
    in >> e.archive;
    if (in.status() != QDataStream::Ok)
        e.archive.clear();
    return e;
}

// The entry stored for key, unless it is damaged or has expired by nowMs (an expired file is
// removed; a damaged one never is).
std::optional<Entry> liveEntry(const QString &path, const QString &key, qint64 nowMs)
{
    auto entry = readEntry(path);
    if (!entry || !entry->header.checks || entry->header.key != key)
        return std::nullopt;
    if (entry->header.expiresMs <= nowMs) {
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
    removeLeftoverSavesIn(folder_, Suffix);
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
    out.setVersion(fileheader::StreamVersion);
    fileheader::write(out, Magic, Version);
    out << key << expiresMs;
    const QByteArray headerDigest = fileheader::digestOf(bytes);
    out.writeRawData(headerDigest.constData(), int(headerDigest.size()));
    out << *archive;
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
    return QDateTime::fromMSecsSinceEpoch(entry->header.expiresMs, Qt::UTC);
}

bool ObjectCache::isDamagedForKey(const QString &key) const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    QMutexLocker lock(&mutex_);
    const QString path = fileForKey(key);
    if (!QFile::exists(path))
        return false;
    const auto entry = readEntry(path);
    if (!entry || !entry->header.checks || entry->header.key != key)
        return true;
    if (entry->header.expiresMs <= nowMs)
        return false;   // expired, not damaged
    return !KeyedArchiver::unarchiveData(entry->archive);
}

bool ObjectCache::hasFileForKey(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    return QFile::exists(fileForKey(key));
}

std::optional<QString> ObjectCache::setAsideDamagedForKey(const QString &key)
{
    QMutexLocker lock(&mutex_);
    return keepAside(fileForKey(key), QStringLiteral(".damaged"), true);
}

QStringList ObjectCache::keys() const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    QMutexLocker lock(&mutex_);
    QStringList out;
    const QDir dir(folder_);
    for (const QString &name : dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto header = readHeader(file);
        // A key is taken only when it names this file; an entry whose header does not check is
        // damaged, never expired.
        if (header && fileForKey(header->key) == dir.filePath(name) && (!header->checks || header->expiresMs > nowMs))
            out.append(header->key);
    }
    return out;
}

bool ObjectCache::removeCacheForKey(const QString &key, Error *error)
{
    QMutexLocker lock(&mutex_);
    QString why;
    if (removeFile(fileForKey(key), &why))
        return true;
    if (error)
        *error = Error(ArchiveErrorDomain, ArchiveWriteFailure, why);
    return false;
}

void ObjectCache::clearCache()
{
    QMutexLocker lock(&mutex_);
    QDir dir(folder_);
    for (const QString &name : dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files))
        dir.remove(name);
}

} // namespace kit
