/*
 * Implements the region entities' accessors over the shared manager's context, and files
 * provinces, cities and counties under pinyin index letters. fullPinyinOfName decides the letter,
 * forcing names containing "重庆" to CHONGQING. withFirstLetter and indexTitles filter by that
 * letter, and withFirstLetter orders its result with Province::fullPinyinSort. Relationships are
 * resolved by fetching with an equals predicate on the stored id column. The province index titles
 * are cached under a mutex until resetProvinceCaches, which the manager's release calls. The
 * refdata helpers log fetch failures and argument errors in one place.
 */
#include "core/refdata/Region.h"
#include "core/refdata/ChineseToPinyin.h"
#include "core/refdata/CityDataManager.h"

#include "platform/Log.h"

#include <QMutex>
#include <algorithm>
#include <optional>

namespace {

QMutex provinceCacheMutex;
// nullopt means not yet computed; resetProvinceCaches returns it to that state.
std::optional<QStringList> provinceIndexTitles;

std::shared_ptr<ManagedObjectContext> sharedContext()
{
    // The manager always exists, but its context may be null when the store could not be opened.
    return CityDataManager::defaultManager()->context();
}

QString fullPinyinOfName(const QString &name)
{
    // The syllable table reads 重 as ZHONG; Chongqing's regions belong under C.
    if (name.contains(QStringLiteral("重庆")))
        return QStringLiteral("CHONGQING");
    // A whole name containing "重庆" becomes just CHONGQING, so "重庆市" does not give CHONGQINGSHI;
    // other names go through the syllable table.
    return ChineseToPinyin::pinyinFromChiniseString(name);
}

// The objects filed under the letter, in the shared order.
template <class T>
QList<T> withFirstLetter(const QList<T> &candidates, const QString &letter)
{
    QList<T> kept;
    for (const T &object : candidates) {
        // A name with no convertible characters gives empty pinyin and is filed under no letter.
        // The letter must be a single upper-case character to match.
        const QString pinyin = object.fullPinyin();
        if (!pinyin.isEmpty() && QStringView(pinyin).left(1) == letter)
            kept.append(object);
    }
    // Ordering uses the name comparator of fullPinyinSort, fed from valueForKey; a descending
    // descriptor would swap the test.
    const SortDescriptor sort = Province::fullPinyinSort();
    std::stable_sort(kept.begin(), kept.end(), [&](const T &a, const T &b) {
        const int c = sort.comparator(a.valueForKey(sort.key), b.valueForKey(sort.key));
        return sort.ascending ? c < 0 : c > 0;
    });
    return kept;
}

// "A" to "Z", each letter under which at least one of the objects is filed.
template <class T>
QStringList indexTitles(const QList<T> &candidates)
{
    bool present[26] = {};
    for (const T &object : candidates) {
        const QString pinyin = object.fullPinyin();
        // Only A to Z count, so a pinyin that starts with a digit (ASCII is kept, "3号" gives
        // "3HAO") gets no title; the titles come out in alphabetical order.
        if (!pinyin.isEmpty() && pinyin.at(0) >= u'A' && pinyin.at(0) <= u'Z')
            present[pinyin.at(0).unicode() - u'A'] = true;
    }
    QStringList titles;
    for (int i = 0; i < 26; ++i) {
        if (present[i])
            titles.append(QString(QChar(u'A' + i)));
    }
    return titles;
}

template <class T>
QList<T> related(const std::shared_ptr<ManagedObjectContext> &context, const char *key, qint64 id)
{
    // Children are the objects whose relationship column equals the parent's id, in id order with
    // no descriptors. A failed fetch gives an empty list, the same as having no children.
    return T::findAllObjectsWithPredicate(Predicate::equals(QString::fromLatin1(key), id), {}, context)
        .value_or(QList<T>());
}

template <class T>
std::optional<T> owner(const std::shared_ptr<ManagedObjectContext> &context, const QVariant &id)
{
    // A relationship that was never set reads as a null id, and no query is made.
    if (!context || id.isNull())
        return std::nullopt;
    return T::findAnObjectWithPredicate(Predicate::equals(QStringLiteral("id"), id), context);
}

} // namespace

namespace refdata {

std::optional<QList<ObjectRecord>> fetchRecords(const char *entity, const std::optional<Predicate> &predicate,
                                                const QList<SortDescriptor> &sortDescriptors,
                                                const std::shared_ptr<ManagedObjectContext> &context)
{
    // Both a null context and a failed fetch are logged here, so callers can just test the
    // optional.
    if (!context) {
        KIT_LOG_ERROR("查询时 managedObjectContext 不能为空");
        return std::nullopt;
    }
    QString error;
    auto records = context->fetch(QString::fromLatin1(entity), predicate, sortDescriptors, &error);
    if (!records)
        KIT_LOG_ERROR("查询时出错:%1", error);
    return records;
}

bool checkSingleFetchArguments(bool hasPredicate, bool hasContext)
{
    // A single-object fetch needs both a predicate and a context; either missing is logged and
    // refused.
    if (hasPredicate && hasContext)
        return true;
    KIT_LOG_ERROR("唯一查询时传入的predicate 或 managedObejctContext不能为空");
    return false;
}

void resetProvinceCaches()
{
    // Called when the shared manager is released, so the next request recomputes from the new
    // store.
    QMutexLocker lock(&provinceCacheMutex);
    provinceIndexTitles.reset();
}

} // namespace refdata

// --- Province ---

QString Province::name() const { return valueForKey(QStringLiteral("name")).toString(); }

// Fetched on each call; nothing is cached per province.
QList<City> Province::cities() const { return related<City>(managedObjectContext(), "province", objectId()); }

QString Province::fullPinyin() const { return fullPinyinOfName(name()); }

QStringList Province::provinceSectionIndexTitles()
{
    QMutexLocker lock(&provinceCacheMutex);
    // The lock is held during the fetch, so concurrent first callers compute once. A failed fetch
    // is cached as an empty title list until the next reset.
    if (!provinceIndexTitles)
        provinceIndexTitles = indexTitles(findAllObjectsInManagedObjectContext(sharedContext()).value_or(QList<Province>()));
    return *provinceIndexTitles;
}

QList<Province> Province::provincesWithFirstLetter(const QString &letter)
{
    // Not cached: all provinces are fetched again on each call.
    return withFirstLetter(findAllObjectsInManagedObjectContext(sharedContext()).value_or(QList<Province>()), letter);
}

SortDescriptor Province::fullPinyinSort()
{
    // By the plain pinyin of the name, without the Chongqing rule: a name containing "重庆" is
    // filed under C but sorts by ZHONG..., after the other C entries.
    static const SortDescriptor sort{QStringLiteral("name"), true, [](const QVariant &a, const QVariant &b) {
        // Example: "河北省" gives HEBEISHENG and "河南省" gives HENANSHENG, so 河北 sorts first at HEB
        // before HEN; both are all upper-case ASCII, so case-sensitivity changes nothing.
        const QString pa = ChineseToPinyin::pinyinFromChiniseString(a.toString());
        const QString pb = ChineseToPinyin::pinyinFromChiniseString(b.toString());
        return QString::compare(pa, pb, Qt::CaseSensitive);
    }};
    return sort;
}

// Each of these re-fetches the province's cities.
QStringList Province::citySectionIndexTitles() const { return indexTitles(cities()); }

QList<City> Province::citiesWithFirstLetter(const QString &letter) const { return withFirstLetter(cities(), letter); }

void Province::listAllProvinceAndCities()
{
    KIT_LOG_VERBOSE("List All Provinces");
    // Walks the same letters and order a section index would show, issuing fetches for each
    // province and letter.
    for (const QString &letter : provinceSectionIndexTitles()) {
        KIT_LOG_VERBOSE("%1", letter);
        for (const Province &province : provincesWithFirstLetter(letter)) {
            KIT_LOG_VERBOSE("  %1", province.name());
            for (const QString &cityLetter : province.citySectionIndexTitles()) {
                KIT_LOG_VERBOSE("  %1", cityLetter);
                for (const City &city : province.citiesWithFirstLetter(cityLetter))
                    KIT_LOG_VERBOSE("     %1", city.name());
            }
        }
    }
}

// --- City ---

QString City::name() const { return valueForKey(QStringLiteral("name")).toString(); }

std::optional<Province> City::province() const
{
    // The city's province column holds the province's id, which owner() looks up by id.
    return owner<Province>(managedObjectContext(), valueForKey(QStringLiteral("province")));
}

QList<County> City::counties() const { return related<County>(managedObjectContext(), "city", objectId()); }

QString City::fullPinyin() const { return fullPinyinOfName(name()); }

QStringList City::countySectionIndexTitles() const { return indexTitles(counties()); }

QList<County> City::countiesWithFirstLetter(const QString &letter) const { return withFirstLetter(counties(), letter); }

// --- County ---

QString County::name() const { return valueForKey(QStringLiteral("name")).toString(); }

QString County::code() const { return valueForKey(QStringLiteral("code")).toString(); }

std::optional<City> County::city() const
{
    return owner<City>(managedObjectContext(), valueForKey(QStringLiteral("city")));
}

QString County::fullPinyin() const { return fullPinyinOfName(name()); }

QString County::getCountyFullNameByCode(const QString &code)
{
    // A null code gives an empty result without a query.
    if (code.isNull())
        return {};
    // Exact code match. The result joins the province, city and county names without a separator,
    // e.g. "河南省" + "郑州市" + "中原区"; it is empty when the county, its city or the city's province is
    // not found.
    const auto county = findAnObjectWithPredicate(Predicate::equals(QStringLiteral("code"), code), sharedContext());
    if (!county)
        return {};
    const auto city = county->city();
    const auto province = city ? city->province() : std::nullopt;
    if (!province)
        return {};
    return province->name() + city->name() + county->name();
}

QString County::getCountyFullNameByCode2(const QString &code)
{
    if (code.isNull())
        return {};
    // Matches a county whose code begins with the given code, and returns only the province and
    // city names. An empty code matches any county with a non-null code.
    const auto county = findAnObjectWithPredicate(Predicate::beginsWith(QStringLiteral("code"), code), sharedContext());
    if (!county)
        return {};
    const auto city = county->city();
    const auto province = city ? city->province() : std::nullopt;
    if (!province)
        return {};
    return province->name() + city->name();
}
