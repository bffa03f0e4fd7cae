/*
 * Keeps one process-wide CityDataManager behind a mutex, built over the store that
 * managedObjectContext() opens after copying the packaged cityData.sqlite into the documents
 * folder when no copy is there yet. releaseSharedManager drops that shared instance and clears the
 * province caches. It is registered as both a sandbox reset hook and a Qt post routine, so the
 * next defaultManager() call builds a fresh manager. The importer walks a nested JSON array of
 * provinces, cities and counties, inserting each level with its parent's id. It commits everything
 * once at the end, or rolls back at the first failed insert.
 */
#include "core/refdata/CityDataManager.h"
#include "core/refdata/Region.h"

#include "platform/Log.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {
// Guards sharedManager; held for the whole of defaultManager(), including the store copy and open,
// so two threads never build two managers.
QMutex managerMutex;
// Null until the first defaultManager() call, and again after each releaseSharedManager().
std::shared_ptr<CityDataManager> sharedManager;

const QString kStoreName = QStringLiteral("cityData.sqlite");

void releaseSharedManager()
{
    // The manager is moved out under the lock, and this reference is dropped only when the
    // function returns, so closing its store never runs while managerMutex is held.
    std::shared_ptr<CityDataManager> released;
    {
        QMutexLocker lock(&managerMutex);
        released.swap(sharedManager);
    }
    // Index titles computed from the released store would otherwise outlive it and be served for
    // the next one.
    refdata::resetProvinceCaches();
}

// Copies the package's store to path; a failed copy leaves no file behind at path.
bool copyPackageStore(const QString &path, QString *error)
{
    const QString source = kit::Paths::bundleFile(kStoreName);
    // An empty path means the package has no such file; the caller logs the reason and gets a null
    // context.
    if (source.isEmpty()) {
        *error = QStringLiteral("%1 is not in the app package").arg(kStoreName);
        return false;
    }
    // The copy is the app's own file (private), even when the package is world-readable.
    return kit::copyFileAtomically(source, path, error);
}
} // namespace

std::shared_ptr<CityDataManager> CityDataManager::defaultManager()
{
    QMutexLocker lock(&managerMutex);
    // A manager is stored even when the context is null, so later calls return it without retrying
    // and callers must check context().
    if (!sharedManager) {
        // The static initialiser runs once per process, so the hooks are registered once even
        // though sharedManager can be dropped and rebuilt many times.
        static const bool hooked = [] {
            // A new sandbox (tests) starts with a new manager. The store is closed when the Qt
            // application ends, while Qt SQL is still there to close it.
            kit::Sandbox::addResetHook(releaseSharedManager);
            qAddPostRoutine(releaseSharedManager);
            return true;
        }();
        (void)hooked;
        sharedManager = std::make_shared<CityDataManager>(managedObjectContext());
    }
    return sharedManager;
}

std::shared_ptr<ManagedObjectContext> CityDataManager::managedObjectContext()
{
    const QString path = kit::Paths::documents() + QLatin1Char('/') + kStoreName;
    // Only absence triggers the copy: an existing file is never refreshed from the package, and a
    // damaged one reaches openStore, which refuses it.
    if (!QFileInfo::exists(path)) {
        QString error;
        if (!copyPackageStore(path, &error)) {
            KIT_LOG_ERROR("拷贝城市数据库失败,%1", error);
            return nullptr;
        }
        KIT_LOG_INFO("拷贝城市数据库成功");
    }
    QString error;
    // openStore also checks that every entity and column is present, so a context returned here is
    // usable for fetches.
    auto context = ManagedObjectContext::openStore(path, &error);
    if (!context) {
        KIT_LOG_ERROR("不能添加PersistentStore,%1", error);
        return nullptr;
    }
    return context;
}

bool CityDataManager::saveContext(const std::shared_ptr<ManagedObjectContext> &context)
{
    QString error;
    // A null context counts as a failure too; the logged reason is then empty.
    if (!context || !context->save(&error)) {
        KIT_LOG_ERROR("保存context时出错 %1", error);
        return false;
    }
    return true;
}

bool CityDataManager::parseJSONDataToCoreData()
{
    const QString path = kit::Paths::bundleFile(QStringLiteral("data/cityCode.json"));
    if (path.isEmpty()) {
        KIT_LOG_ERROR("cityCode.json is not in the app package");
        return false;
    }
    // context_ may be null when the store could not be opened; the overload below refuses that
    // case.
    return parseJSONDataToCoreData(path, context_);
}

bool CityDataManager::parseJSONDataToCoreData(const QString &jsonPath, const std::shared_ptr<ManagedObjectContext> &context)
{
    if (!context) {
        KIT_LOG_ERROR("查询时 managedObjectContext 不能为空");
        return false;
    }
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        KIT_LOG_ERROR("cannot read %1: %2", jsonPath, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Any content that is not a top-level array, including unreadable JSON, stops the import
    // before anything is inserted.
    if (!doc.isArray()) {
        KIT_LOG_ERROR("%1 is not a JSON array of provinces: %2", jsonPath, parseError.errorString());
        return false;
    }

    QString error;
    // Rolls back every insert since the last save, so a partly read file never gets committed; it
    // returns false so each failure site can just return fail().
    auto fail = [&] {
        KIT_LOG_ERROR("importing %1 failed: %2", jsonPath, error);
        context->rollback();
        return false;
    };
    for (const QJsonValue &p : doc.array()) {
        // Missing keys read as empty values: a non-object entry gives an empty object, its name an
        // empty string, and a missing "region" an empty array with no children.
        const QJsonObject province = p.toObject();
        const auto provinceId = context->insertObject(QStringLiteral("Province"),
            {{QStringLiteral("name"), province.value(QLatin1String("name")).toString()}}, &error);
        if (!provinceId)
            return fail();
        for (const QJsonValue &c : province.value(QLatin1String("region")).toArray()) {
            const QJsonObject city = c.toObject();
            // The city's province column takes the id returned for its province row;
            // Province::cities() looks cities up by that value.
            const auto cityId = context->insertObject(QStringLiteral("City"),
                {{QStringLiteral("name"), city.value(QLatin1String("name")).toString()},
                 {QStringLiteral("province"), *provinceId}}, &error);
            if (!cityId)
                return fail();
            for (const QJsonValue &k : city.value(QLatin1String("region")).toArray()) {
                const QJsonObject county = k.toObject();
                if (!context->insertObject(QStringLiteral("County"),
                        {{QStringLiteral("name"), county.value(QLatin1String("name")).toString()},
                         {QStringLiteral("code"), county.value(QLatin1String("code")).toString()},
                         {QStringLiteral("city"), *cityId}}, &error))
                    return fail();
            }
        }
    }
    // One commit covers the whole import: the first insert opened the transaction and all later
    // ones joined it.
    if (!context->save(&error)) {
        KIT_LOG_ERROR("保存context时出错 %1", error);
        return false;
    }
    return true;
}

void CityDataManager::testQuery()
{
    // Returns quietly when the province is absent or the fetch fails; only found rows are logged.
    const auto province = Province::findAnObjectWithPredicate(
        Predicate::equals(QStringLiteral("name"), QStringLiteral("河南省")), context_);
    if (!province)
        return;
    for (const City &city : province->cities()) {
        KIT_LOG_VERBOSE("%1", city.name());
        for (const County &county : city.counties())
            KIT_LOG_VERBOSE("   %1", county.name());
    }
}
