#pragma once
// Small typed settings of the app (flags, the last login name, unread clocks), kept in one file
// under Library/Preferences of the sandbox.
//
// Reads and writes are thread-safe. Every change is written to the file on the next turn of the
// main loop (changes in a row share one write); synchronize() writes at once. Writes are atomic:
// a crash mid-write leaves the previous file intact. A file that cannot be read (truncated,
// foreign) is ignored: the defaults start empty and the next write replaces it.
#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QObject;

namespace kit {

class UserDefaults {
public:
    // The defaults of the current sandbox (Library/Preferences/<application name>.defaults).
    // A new sandbox (Sandbox::reset) gives a new instance: references must not be kept across
    // a sandbox change.
    static UserDefaults &standardUserDefaults();

    // Defaults kept in the given file, read from it when it exists.
    explicit UserDefaults(const QString &filePath);
    ~UserDefaults();   // writes pending changes
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    QString filePath() const { return path_; }

    // The stored value, or an invalid QVariant when the key is absent.
    QVariant objectForKey(const QString &key) const;
    // Stores a value of the kinds the file holds (bool, numbers, QString, QDateTime, QByteArray,
    // QStringList, QVariantList, QVariantMap, ...; see platform/StoredVariant.h). An invalid or
    // null QVariant removes the key. A value of another kind (also inside a list or map) is
    // refused: false, and the key keeps its old value.
    bool setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    bool contains(const QString &key) const;

    // Typed readers: an absent key or a value of another kind gives the zero value
    // (false, 0, empty string, invalid date, empty data, empty list or map).
    // Numbers and numeric texts convert as they would in a comparison ("12" -> 12, "YES"/"true" -> true).
    bool boolForKey(const QString &key) const;
    // A number beyond the range of qint64 (text "1e30", a stored 1e30, not a number) reads as 0.
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QStringList stringArrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;

    void setBool(bool value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setDouble(double value, const QString &key);

    QStringList allKeys() const;
    QVariantMap dictionaryRepresentation() const;

    // Writes the values to the file now (atomically). Returns false when the write failed;
    // the values stay in memory and the next change tries again.
    bool synchronize();

private:
    void load();
    static std::optional<QVariantMap> readFile(const QString &path);
    QString lastGoodPath() const;
    void changed();
    bool writeLocked();

    QString path_;
    mutable QMutex mutex_;
    QVariantMap values_;
    bool dirty_ = false;
    bool saveQueued_ = false;
    std::unique_ptr<QObject> context_;   // receives the deferred writes on the main thread
};

} // namespace kit
