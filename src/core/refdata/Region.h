#pragma once
// The objects of the region store: provinces, their cities and the cities' counties, each with
// its letter grouping by pinyin for the region pickers.
//
// Objects are small handles (id, attribute values, the context they came from); relationships
// are fetched from the store when asked for. The letter filters and index letters work on the
// shared manager's context (CityDataManager::defaultManager()); without a store they are empty.
#include "core/refdata/ManagedObjectContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ManagedObject {
public:
    ManagedObject(std::shared_ptr<ManagedObjectContext> context, ObjectRecord record)
        : context_(std::move(context)), record_(std::move(record))
    {
    }

    qint64 objectId() const { return record_.objectId; }
    const std::shared_ptr<ManagedObjectContext> &managedObjectContext() const { return context_; }
    QVariant valueForKey(const QString &key) const { return record_.values.value(key); }

    // The same stored object.
    bool operator==(const ManagedObject &other) const
    {
        return context_ == other.context_ && record_.objectId == other.record_.objectId;
    }

private:
    std::shared_ptr<ManagedObjectContext> context_;
    ObjectRecord record_;
};

// Fetches of the entity named like T (T::entityName) from a context. Errors are logged.
template <class T>
class EasyFetching {
public:
    // The objects matching the predicate (all when none) in the given order; nullopt when the
    // context is null or the fetch fails.
    static std::optional<QList<T>> findAllObjectsWithPredicate(const std::optional<Predicate> &predicate,
                                                               const QList<SortDescriptor> &sortDescriptors,
                                                               const std::shared_ptr<ManagedObjectContext> &context);
    // Every object of the entity, no predicate, no order.
    static std::optional<QList<T>> findAllObjectsInManagedObjectContext(const std::shared_ptr<ManagedObjectContext> &context)
    {
        return findAllObjectsWithPredicate(std::nullopt, {}, context);
    }
    // One object matching the predicate (the last one fetched when several match), or nullopt.
    // Both arguments are required.
    static std::optional<T> findAnObjectWithPredicate(const std::optional<Predicate> &predicate,
                                                      const std::shared_ptr<ManagedObjectContext> &context);
};

namespace refdata {
std::optional<QList<ObjectRecord>> fetchRecords(const char *entity, const std::optional<Predicate> &predicate,
                                                const QList<SortDescriptor> &sortDescriptors,
                                                const std::shared_ptr<ManagedObjectContext> &context);
bool checkSingleFetchArguments(bool hasPredicate, bool hasContext);
// Forgets the process-wide cached index letters of the provinces (a new sandbox starts afresh).
void resetProvinceCaches();
} // namespace refdata

class City;
class County;

class Province : public ManagedObject, public EasyFetching<Province> {
public:
    static constexpr const char *entityName = "Province";
    using ManagedObject::ManagedObject;

    QString name() const;
    QList<City> cities() const;

    // The text whose first letter files the object under an index letter: "CHONGQING" for a name
    // containing "重庆", else the name's pinyin (null for an empty name).
    QString fullPinyin() const;

    // "A" to "Z", each letter that begins at least one province's fullPinyin. Computed once per
    // process.
    static QStringList provinceSectionIndexTitles();
    // The provinces filed under the letter (exactly, case matters), sorted by fullPinyinSort().
    static QList<Province> provincesWithFirstLetter(const QString &letter);
    // The one order of all three levels: by the plain pinyin of the name, code-unit order.
    static SortDescriptor fullPinyinSort();

    QStringList citySectionIndexTitles() const;
    QList<City> citiesWithFirstLetter(const QString &letter) const;

    // Debug listing of every province and city by letter (verbose log lines).
    static void listAllProvinceAndCities();
};

class City : public ManagedObject, public EasyFetching<City> {
public:
    static constexpr const char *entityName = "City";
    using ManagedObject::ManagedObject;

    QString name() const;
    std::optional<Province> province() const;
    QList<County> counties() const;
    QString fullPinyin() const;

    QStringList countySectionIndexTitles() const;
    QList<County> countiesWithFirstLetter(const QString &letter) const;
};

class County : public ManagedObject, public EasyFetching<County> {
public:
    static constexpr const char *entityName = "County";
    using ManagedObject::ManagedObject;

    QString name() const;
    QString code() const;
    std::optional<City> city() const;
    QString fullPinyin() const;

    // Province name + city name + county name, run together, of the county with exactly this
    // code; null for a null code or one not in the store.
    static QString getCountyFullNameByCode(const QString &code);
    // Province name + city name of a county whose code begins with the text; null when none.
    static QString getCountyFullNameByCode2(const QString &code);
};

template <class T>
std::optional<QList<T>> EasyFetching<T>::findAllObjectsWithPredicate(const std::optional<Predicate> &predicate,
                                                                     const QList<SortDescriptor> &sortDescriptors,
                                                                     const std::shared_ptr<ManagedObjectContext> &context)
{
    auto records = refdata::fetchRecords(T::entityName, predicate, sortDescriptors, context);
    if (!records)
        return std::nullopt;
    QList<T> objects;
    objects.reserve(records->size());
    for (ObjectRecord &r : *records)
        objects.append(T(context, std::move(r)));
    return objects;
}

template <class T>
std::optional<T> EasyFetching<T>::findAnObjectWithPredicate(const std::optional<Predicate> &predicate,
                                                            const std::shared_ptr<ManagedObjectContext> &context)
{
    if (!refdata::checkSingleFetchArguments(predicate.has_value(), context != nullptr))
        return std::nullopt;
    auto records = refdata::fetchRecords(T::entityName, predicate, {}, context);
    if (!records || records->isEmpty())
        return std::nullopt;
    return T(context, records->takeLast());
}
