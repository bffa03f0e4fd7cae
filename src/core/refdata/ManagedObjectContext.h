#pragma once
// The region store's object graph over SQLite (Qt SQL): three entities, Province, City and County,
// with their to-one relationships (a city's province, a county's city) stored as the related
// object's id. Fetches take a predicate on one attribute whose value is always bound as a query
// parameter, never spliced into the SQL text, and sort descriptors that may carry a comparator.
//
// A context belongs to the thread that opened it; it refuses to work from any other thread.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// A condition on one attribute of an entity.
class Predicate {
public:
    // The attribute equals the value exactly.
    static Predicate equals(const QString &key, const QVariant &value);
    // The attribute's text begins with the prefix (case-sensitive; an empty prefix matches all).
    static Predicate beginsWith(const QString &key, const QString &prefix);

    QString key() const { return key_; }
    QVariant value() const { return value_; }

private:
    friend class ManagedObjectContext;
    enum class Operator { Equals, BeginsWith };
    Predicate(const QString &key, Operator op, const QVariant &value) : key_(key), op_(op), value_(value) {}
    QString key_;
    Operator op_;
    QVariant value_;
};

// Orders fetched objects by one attribute. Without a comparator the values compare as QVariants.
struct SortDescriptor {
    QString key;
    bool ascending = true;
    // Negative, zero or positive as the first value sorts before, with or after the second.
    std::function<int(const QVariant &, const QVariant &)> comparator;
};

// One stored object: its id and attribute values (a to-one relationship under its name, holding
// the related object's id).
struct ObjectRecord {
    qint64 objectId = 0;
    QVariantMap values;
};

class ManagedObjectContext {
public:
    // Opens an existing store; null, with the reason in error, when the file is missing, is not
    // an SQLite database or lacks the entities.
    static std::shared_ptr<ManagedObjectContext> openStore(const QString &path, QString *error = nullptr);
    // Creates a new, empty store at path (an existing file there is replaced).
    static std::shared_ptr<ManagedObjectContext> createStore(const QString &path, QString *error = nullptr);

    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext &) = delete;
    ManagedObjectContext &operator=(const ManagedObjectContext &) = delete;

    QString path() const { return path_; }

    // The entity's objects matching the predicate (all without one), in insertion order, then
    // ordered by the sort descriptors (stable). nullopt, with the reason in error, on failure.
    std::optional<QList<ObjectRecord>> fetch(const QString &entity, const std::optional<Predicate> &predicate,
                                             const QList<SortDescriptor> &sortDescriptors, QString *error = nullptr);

    // Inserts an object; the change is pending until save(). Returns the new object's id.
    std::optional<qint64> insertObject(const QString &entity, const QVariantMap &values, QString *error = nullptr);
    bool hasChanges() const { return pending_; }
    // Makes the pending changes durable.
    bool save(QString *error = nullptr);
    // Drops the pending changes.
    void rollback();

private:
    ManagedObjectContext(const QString &connection, const QString &path);
    bool checkThread(QString *error) const;

    QString connection_;
    QString path_;
    void *thread_ = nullptr;
    bool pending_ = false;
};
