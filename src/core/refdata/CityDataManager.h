#pragma once
// The region store: administrative regions of mainland China (province, city, county) with the
// county codes the business server uses. A ready-made store, cityData.sqlite, ships in the app
// package and is copied to the documents folder at the first region query; that copy is used from
// then on, whatever the package holds later. The store is read-only in the running app.
#include "core/refdata/ManagedObjectContext.h"

#include <QString>
#include <memory>

class CityDataManager {
public:
    // The shared manager, created once (thread-safe) at the first call with the context of
    // managedObjectContext(), which stays null for the whole process when the store cannot be
    // opened. A new sandbox (tests) starts with a new manager.
    static std::shared_ptr<CityDataManager> defaultManager();

    // Opens the documents copy of the store, copying the package's store there first when there
    // is none. Null on any failure (logged).
    static std::shared_ptr<ManagedObjectContext> managedObjectContext();

    const std::shared_ptr<ManagedObjectContext> &context() const { return context_; }

    // Saves the context's pending changes; logs "保存context时出错" on failure.
    bool saveContext(const std::shared_ptr<ManagedObjectContext> &context);

    // The importer: reads the package's data/cityCode.json (an array of provinces {name, region:
    // [cities]}, cities {name, region: [counties]}, counties {name, code}) into this manager's
    // context and saves it.
    bool parseJSONDataToCoreData();
    // The same from a given file into a given context (used to build the package's store).
    static bool parseJSONDataToCoreData(const QString &jsonPath, const std::shared_ptr<ManagedObjectContext> &context);

    // Debug listing of the cities and counties of "河南省" (verbose log lines).
    void testQuery();

    explicit CityDataManager(std::shared_ptr<ManagedObjectContext> context) : context_(std::move(context)) {}

private:
    std::shared_ptr<ManagedObjectContext> context_;
};
