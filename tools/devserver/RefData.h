#pragma once
// Reference data of the local business server, built into it from the committed data files: the
// regions of the app's region store (resources/data/cityCode.json), the merchant category codes
// and the supported banks (tools/devserver/data/, made by tools/generators).
#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

namespace dev {

// One county (district) of the region store with the names above it, as the store spells them.
struct RegionCounty {
    QString code;          // six-digit division code (nine for the towns of a city without counties)
    QString name;
    QString cityName;
    QString provinceName;
    QString cityCode() const { return code.left(4) + QStringLiteral("00"); }
    QString provinceCode() const { return code.left(2) + QStringLiteral("0000"); }
};

std::optional<RegionCounty> countyByCode(const QString &code);
// The counties of the city that holds `code`, in the store's order; empty for an unknown code.
QList<RegionCounty> countiesOfSameCity(const QString &code);

// Short place names as branch names use them: "北京" for the districts of 北京市, "深圳" for
// 深圳市, "南山" for 南山区; empty where the store's city is only a grouping of counties.
QString shortCityName(const RegionCounty &county);
QString shortCountyName(const QString &countyName);

// The generated data files, parsed once.
const QJsonArray &mccGroups();   // {id, code, type, from, to}
const QJsonArray &mccCodes();    // {code, descr, group}
const QJsonArray &supportedBanks();  // {bankCode, bankName, marketActivitySort, category, area}

} // namespace dev
