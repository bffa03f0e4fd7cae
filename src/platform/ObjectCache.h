#pragma once
// An on-disk cache of archived values with a lifetime per entry (reference lists for minutes,
// application records for years). Each entry is one file in Caches/ObjectCache of the sandbox,
// written atomically, so entries survive a restart. An expired entry reads as absent and its file
// is removed when it is next touched.
//
// Lifetimes are wall-clock time; tests replace the clock with setClock instead of waiting.
// Thread-safe (records may be cached from a background job).
#include "platform/Error.h"
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class ObjectCache {
public:
    using Clock = std::function<QDateTime()>;

    // The cache of the current sandbox (Caches/ObjectCache). A new sandbox gives a new instance.
    static ObjectCache &sharedCache();
    // A cache over the given folder (created when missing).
    explicit ObjectCache(const QString &folder);

    QString folder() const { return folder_; }

    // Stores value (any archivable root: a QVariant, possibly holding ModelPtr or ModelList)
    // under key for lifetimeSeconds from now; a lifetime of 0 or less stores nothing and removes
    // the key. Returns false when the entry could not be written (the previous entry is kept).
    bool setObject(const QVariant &value, const QString &key, double lifetimeSeconds,
                   Error *error = nullptr);
    bool setObject(const ModelPtr &model, const QString &key, double lifetimeSeconds,
                   Error *error = nullptr);
    bool setObject(const ModelList &models, const QString &key, double lifetimeSeconds,
                   Error *error = nullptr);

    // The value under key, or an invalid QVariant when absent, expired or unreadable.
    QVariant objectForKey(const QString &key) const;
    template <class T>
    std::shared_ptr<T> modelForKey(const QString &key) const
    {
        if constexpr (requires { T::ensureRegistered(); })
            (void)T::ensureRegistered();
        return modelCast<T>(objectForKey(key));
    }
    template <class T>
    QList<std::shared_ptr<T>> modelListForKey(const QString &key) const
    {
        if constexpr (requires { T::ensureRegistered(); })
            (void)T::ensureRegistered();
        QList<std::shared_ptr<T>> out;
        const QVariant v = objectForKey(key);
        if (!v.canConvert<ModelList>())
            return out;
        for (const ModelPtr &m : v.value<ModelList>())
            if (auto t = std::dynamic_pointer_cast<T>(m))
                out.append(t);
        return out;
    }

    bool hasCacheForKey(const QString &key) const;
    // True when the key has an entry on disk that cannot be read (truncated, emptied, overwritten):
    // objectForKey gives nothing for it, yet it is not simply absent.
    bool isDamagedForKey(const QString &key) const;
    // True when the key has an entry file, whatever state it is in.
    bool hasFileForKey(const QString &key) const;
    // Moves a damaged entry aside, so that a new entry can be written without destroying what is
    // left of the old one: its file gets the suffix ".damaged", numbered (".damaged.1", ...) when
    // earlier copies exist, none of which is ever replaced. The name of the copy; nullopt when the
    // entry could not be moved (it is then left where it is).
    std::optional<QString> setAsideDamagedForKey(const QString &key);
    // The keys of the entries that are live, whether or not their values can still be read: an
    // entry whose header (key, expiry) is damaged counts as live, as long as its key can be read.
    QStringList keys() const;
    // When the entry expires; invalid when there is none.
    QDateTime expiryForKey(const QString &key) const;
    // Removes the key's entry file (removeFile); true when none is left, false (logged by the
    // caller) when the file could not be removed and the entry is still there.
    bool removeCacheForKey(const QString &key, Error *error = nullptr);
    void clearCache();

    // The clock used for lifetimes (QDateTime::currentDateTimeUtc by default); null restores it.
    void setClock(Clock clock);
    QDateTime now() const;

private:
    QString fileForKey(const QString &key) const;

    QString folder_;
    mutable QMutex mutex_;
    Clock clock_;
};

} // namespace kit
