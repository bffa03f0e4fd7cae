/*
 * Gives each context its own named Qt SQL connection to an SQLite file, with a fixed table of
 * three entities that supplies every table and column name used in generated SQL. openStore checks
 * an existing file's schema; createStore builds the tables and indexes in a fresh file. fetch
 * builds a SELECT over an entity's columns with an optional bound predicate, reads the rows into
 * ObjectRecords in id order and then sorts them in memory. insertObject opens a transaction on
 * first use and sets pending_, which save() commits and rollback() or the destructor discards.
 * Each fetch, insert and save first checks that it runs on the creating thread.
 */
#include "core/refdata/ManagedObjectContext.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

namespace {

// The entities and their columns. Entity and attribute names reach the SQL text only from here.
struct Entity {
    const char *name;
    // Their order is the order of the SELECT list, and fetch reads column i back from query
    // position i + 1.
    QList<const char *> columns;        // besides id
    const char *createSql;
};

const QList<Entity> &entities()
{
    // Also the order in which createStore creates the tables and openStore checks them.
    static const QList<Entity> list = {
        {"Province", {"name"},
         "CREATE TABLE Province (id INTEGER PRIMARY KEY, name TEXT)"},
        {"City", {"name", "province"},
         "CREATE TABLE City (id INTEGER PRIMARY KEY, name TEXT, "
         "province INTEGER REFERENCES Province(id))"},
        {"County", {"name", "code", "city"},
         "CREATE TABLE County (id INTEGER PRIMARY KEY, name TEXT, code TEXT, "
         "city INTEGER REFERENCES City(id))"},
    };
    return list;
}

// The relationship columns and code are indexed because lookups go by a city's province, a
// county's city, or a county's code.
const char *const kIndexSql[] = {
    "CREATE INDEX City_province ON City(province)",
    "CREATE INDEX County_city ON County(city)",
    "CREATE INDEX County_code ON County(code)",
};

// Exact, case-sensitive match on the entity name; nullptr for anything else, which callers report
// as "no entity".
const Entity *entityNamed(const QString &name)
{
    for (const Entity &e : entities()) {
        if (name == QLatin1String(e.name))
            return &e;
    }
    return nullptr;
}

bool hasColumn(const Entity &e, const QString &key)
{
    // "id" counts as an attribute for predicates and sorting although it is not in columns;
    // insertObject refuses it separately.
    return key == QLatin1String("id")
        || std::any_of(e.columns.begin(), e.columns.end(), [&](const char *c) { return key == QLatin1String(c); });
}

QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    // Qt SQL keys connections by name, so each context gets its own suffix from the counter (0, 1,
    // 2, ...) and none replaces another's connection.
    return QStringLiteral("miravo.refdata.%1").arg(counter.fetchAndAddRelaxed(1));
}

void setError(QString *error, const QString &text)
{
    // The error pointer is optional; a null one discards the message.
    if (error)
        *error = text;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    // Values that cannot be ordered against each other (the comparison is unordered) count as
    // equal, so the stable sort keeps their id order.
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

} // namespace

Predicate Predicate::equals(const QString &key, const QVariant &value)
{
    return Predicate(key, Operator::Equals, value);
}

Predicate Predicate::beginsWith(const QString &key, const QString &prefix)
{
    // A null prefix would bind as SQL NULL and make the condition NULL for every row; with "" the
    // test becomes substr(x, 1, 0) = '', which is true for every non-null value.
    return Predicate(key, Operator::BeginsWith, prefix.isNull() ? QStringLiteral("") : prefix);
}

// thread_ records the creating thread; checkThread compares every later call against it.
ManagedObjectContext::ManagedObjectContext(const QString &connection, const QString &path)
    : connection_(connection), path_(path), thread_(QThread::currentThread())
{
}

ManagedObjectContext::~ManagedObjectContext()
{
    {
        // The handle lives in an inner scope so that it is released before removeDatabase, which
        // Qt expects once no handle to the connection is in use. Uncommitted inserts are rolled
        // back before the close.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen()) {
            if (pending_)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection_);
}

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::openStore(const QString &path, QString *error)
{
    // Checked first because opening a missing path with SQLite would create an empty database file
    // there.
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("no store at %1").arg(path));
        return nullptr;
    }
    const QString connection = newConnectionName();
    // Created before the connection is added, so every early return below destroys it, and its
    // destructor closes and removes the connection that addDatabase registered. db is declared
    // later, so it is released first.
    std::shared_ptr<ManagedObjectContext> context(new ManagedObjectContext(connection, path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(error, db.lastError().text());
            return nullptr;
        }
        // The store must hold every entity with its columns (this also fails for a file that is
        // not an SQLite database).
        for (const Entity &e : entities()) {
            QSqlQuery q(db);
            // The entity name is bound, not spliced in. A missing table yields no rows and is
            // reported as its first missing column; extra columns in the store are allowed.
            if (!q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"))) {
                setError(error, q.lastError().text());
                return nullptr;
            }
            q.addBindValue(QString::fromLatin1(e.name));
            if (!q.exec()) {
                setError(error, q.lastError().text());
                return nullptr;
            }
            QSet<QString> columns;
            while (q.next())
                columns.insert(q.value(0).toString());
            for (const char *c : e.columns) {
                if (!columns.contains(QString::fromLatin1(c))) {
                    setError(error, QStringLiteral("the store has no %1.%2").arg(QLatin1String(e.name), QLatin1String(c)));
                    return nullptr;
                }
            }
        }
    }
    return context;
}

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::createStore(const QString &path, QString *error)
{
    // Parent folders are created, and an old file is removed because CREATE TABLE would fail on
    // tables that already exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        setError(error, QStringLiteral("cannot replace %1").arg(path));
        return nullptr;
    }
    const QString connection = newConnectionName();
    std::shared_ptr<ManagedObjectContext> context(new ManagedObjectContext(connection, path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(error, db.lastError().text());
            return nullptr;
        }
        // One query object runs every CREATE statement in turn; any failure returns null, and the
        // context's destructor then releases the connection.
        QSqlQuery q(db);
        for (const Entity &e : entities()) {
            if (!q.exec(QString::fromLatin1(e.createSql))) {
                setError(error, q.lastError().text());
                return nullptr;
            }
        }
        for (const char *sql : kIndexSql) {
            if (!q.exec(QString::fromLatin1(sql))) {
                setError(error, q.lastError().text());
                return nullptr;
            }
        }
    }
    return context;
}

bool ManagedObjectContext::checkThread(QString *error) const
{
    // Only the thread that created the context passes; there is no handing over to another thread.
    if (QThread::currentThread() == thread_)
        return true;
    setError(error, QStringLiteral("the context is used from a thread other than its own"));
    return false;
}

std::optional<QList<ObjectRecord>> ManagedObjectContext::fetch(const QString &entity,
                                                               const std::optional<Predicate> &predicate,
                                                               const QList<SortDescriptor> &sortDescriptors,
                                                               QString *error)
{
    if (!checkThread(error))
        return std::nullopt;
    const Entity *e = entityNamed(entity);
    if (!e) {
        setError(error, QStringLiteral("no entity %1").arg(entity));
        return std::nullopt;
    }
    // For County this builds "SELECT id, name, code, city FROM County".
    QString sql = QStringLiteral("SELECT id");
    for (const char *c : e->columns)
        sql += QStringLiteral(", ") + QLatin1String(c);
    sql += QStringLiteral(" FROM ") + QLatin1String(e->name);
    if (predicate) {
        if (!hasColumn(*e, predicate->key_)) {
            setError(error, QStringLiteral("%1 has no attribute %2").arg(entity, predicate->key_));
            return std::nullopt;
        }
        // The key is one of the entity's own column names (checked above); the value is bound.
        if (predicate->op_ == Predicate::Operator::Equals)
            sql += QStringLiteral(" WHERE %1 = ?").arg(predicate->key_);
        else
            sql += QStringLiteral(" WHERE substr(%1, 1, length(?)) = ?").arg(predicate->key_);
    }
    // The id order is the base that the stable in-memory sort below refines; without descriptors
    // it is the result order.
    sql += QStringLiteral(" ORDER BY id");
    // Sort keys are checked before any SQL runs, so a bad descriptor fails without touching the
    // database.
    for (const SortDescriptor &s : sortDescriptors) {
        if (!hasColumn(*e, s.key)) {
            setError(error, QStringLiteral("%1 has no attribute %2").arg(entity, s.key));
            return std::nullopt;
        }
    }

    // database(..., false) only looks up the connection already opened by openStore or
    // createStore.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }
    if (predicate) {
        if (predicate->op_ == Predicate::Operator::Equals) {
            q.addBindValue(predicate->value_);
        } else {
            // The prefix is bound twice, once for length(?) and once for the comparison, both as
            // text.
            q.addBindValue(predicate->value_.toString());
            q.addBindValue(predicate->value_.toString());
        }
    }
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }
    QList<ObjectRecord> records;
    while (q.next()) {
        ObjectRecord r;
        r.objectId = q.value(0).toLongLong();
        for (int i = 0; i < e->columns.size(); ++i)
            r.values.insert(QString::fromLatin1(e->columns[i]), q.value(i + 1));
        records.append(std::move(r));
    }
    // A step error mid-iteration also ends next(); checking lastError tells it apart from the end
    // of the rows, and it fails the whole fetch.
    if (q.lastError().isValid()) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }

    if (!sortDescriptors.isEmpty()) {
        // The descriptors are tried in turn, with each comparator's sign flipped for descending.
        // The first non-zero result decides; all equal returns false, so stable_sort keeps the id
        // order. "id" is read from objectId because it is not in values.
        std::stable_sort(records.begin(), records.end(), [&](const ObjectRecord &a, const ObjectRecord &b) {
            for (const SortDescriptor &s : sortDescriptors) {
                const QVariant va = s.key == QLatin1String("id") ? QVariant(a.objectId) : a.values.value(s.key);
                const QVariant vb = s.key == QLatin1String("id") ? QVariant(b.objectId) : b.values.value(s.key);
                int c = s.comparator ? s.comparator(va, vb) : compareValues(va, vb);
                if (!s.ascending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    return records;
}

std::optional<qint64> ManagedObjectContext::insertObject(const QString &entity, const QVariantMap &values,
                                                         QString *error)
{
    if (!checkThread(error))
        return std::nullopt;
    const Entity *e = entityNamed(entity);
    if (!e) {
        setError(error, QStringLiteral("no entity %1").arg(entity));
        return std::nullopt;
    }
    QStringList columns;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Any unknown key, or "id" (which SQLite assigns), rejects the whole insert before any SQL
        // runs or any transaction opens.
        if (it.key() == QLatin1String("id") || !hasColumn(*e, it.key())) {
            setError(error, QStringLiteral("%1 has no attribute %2").arg(entity, it.key()));
            return std::nullopt;
        }
        columns.append(it.key());
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The first insert since the last save or rollback opens the transaction and later ones join
    // it, so no insert is visible on another connection until save(). A failed insert leaves the
    // transaction and earlier inserts pending.
    if (!pending_) {
        if (!db.transaction()) {
            setError(error, db.lastError().text());
            return std::nullopt;
        }
        pending_ = true;
    }
    // QVariantMap iterates its keys in sorted order, so {name, province} for City gives "INSERT
    // INTO City (name, province) VALUES (?, ?)"; the values are then bound in that same order.
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QLatin1String(e->name), columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // With no values, only the id is assigned and the other columns stay NULL.
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(e->name));
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }
    for (const QString &c : columns)
        q.addBindValue(values.value(c));
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }
    // With SQLite the last insert id is the rowid, which is the integer primary key id.
    return q.lastInsertId().toLongLong();
}

bool ManagedObjectContext::save(QString *error)
{
    if (!checkThread(error))
        return false;
    // With nothing pending, it succeeds without touching the database.
    if (!pending_)
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.commit()) {
        setError(error, db.lastError().text());
        return false;
    }
    // Reached only after a successful commit; a failed commit leaves pending_ set.
    pending_ = false;
    return true;
}

void ManagedObjectContext::rollback()
{
    // Called from another thread it does nothing and reports nothing, because no error pointer is
    // passed.
    if (!pending_ || !checkThread(nullptr))
        return;
    QSqlDatabase::database(connection_, false).rollback();
    pending_ = false;
}
