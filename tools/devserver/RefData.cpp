/*
 * Loads the bundled JSON reference data from Qt resources and answers lookups over it. The region
 * file is parsed once, on the first call to regions(), into a flat county list with two indexes:
 * one by full code and one by the four-digit city prefix. The name helpers shorten province, city
 * and county names by cutting administrative suffixes and, for autonomous areas, the trailing
 * people names. The merchant-category and bank arrays are each parsed on their first request and
 * then returned by reference.
 */
#include "RefData.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace dev {
namespace {

// A resource that cannot be opened or parsed gives a null document and a stderr message. Callers
// then get empty arrays, so the server still starts with no data.
QJsonDocument readData(const QString &name)
{
    QFile file(QStringLiteral(":/devserver/") + name);
    QJsonParseError error;
    QJsonDocument doc;
    if (file.open(QIODevice::ReadOnly))
        doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull())
        std::fprintf(stderr, "devserver data %s cannot be read: %s\n", qPrintable(name), qPrintable(error.errorString()));
    return doc;
}

// Both indexes store positions in counties, so counties must never be reordered or have entries
// removed after the build.
struct RegionTable {
    QList<RegionCounty> counties;
    QHash<QString, qsizetype> byCode;
    QHash<QString, QList<qsizetype>> byCity;   // the first four digits of the code
};

const RegionTable &regions()
{
    static const RegionTable table = [] {
        RegionTable t;
        for (const QJsonValue &p : readData(QStringLiteral("cityCode.json")).array()) {
            const QString province = p[QLatin1String("name")].toString();
            for (const QJsonValue &c : p[QLatin1String("region")].toArray()) {
                const QString city = c[QLatin1String("name")].toString();
                for (const QJsonValue &k : c[QLatin1String("region")].toArray()) {
                    RegionCounty county{k[QLatin1String("code")].toString(), k[QLatin1String("name")].toString(), city, province};
                    // The current size is the index the county is about to take, so both inserts
                    // run before the append. A repeated code points byCode at its last entry,
                    // while byCity keeps both entries.
                    t.byCode.insert(county.code, t.counties.size());
                    t.byCity[county.code.left(4)].append(t.counties.size());
                    t.counties.append(county);
                }
            }
        }
        return t;
    }();
    return table;
}

// The peoples named in autonomous prefectures, counties and banners, longest first so that
// 蒙古族 is not read as 古族.
const QStringList &peoples()
{
    static const QStringList list = [] {
        QStringList l = QStringLiteral(
            "朝鲜 土家 苗 藏 羌 彝 布依 侗 哈尼 壮 傣 白 景颇 傈僳 回 蒙古 柯尔克孜 哈萨克 满 瑶 黎 畲 水 仡佬 毛南 仫佬 纳西 "
            "拉祜 佤 独龙 怒 普米 鄂温克 达斡尔 鄂伦春 锡伯 撒拉 东乡 保安 土 裕固 塔吉克 各 维吾尔")
                            .split(QLatin1Char(' '));
        // With the longest names first, the first match found at the end of a name is the longest
        // one.
        std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return l;
    }();
    return list;
}

// "延边朝鲜族自治州" -> "延边", "孟连傣族拉祜族佤族自治县" -> "孟连"; a name that would lose its
// place part ("鄂温克族自治旗") keeps everything before the suffix.
QString withoutAutonomy(const QString &name, const QString &suffix)
{
    // Callers pass a name that ends with suffix. Trailing people names, with or without 族, are cut
    // one at a time until none matches.
    QString rest = name.left(name.size() - suffix.size());
    const QString whole = rest;
    bool stripped = true;
    while (stripped) {
        stripped = false;
        for (const QString &people : peoples()) {
            for (const QString &form : {people + QStringLiteral("族"), people}) {
                // At least two characters must remain. This is why "鄂温克族" keeps its people name.
                if (rest.endsWith(form) && rest.size() - form.size() >= 2) {
                    rest.chop(form.size());
                    stripped = true;
                    break;
                }
            }
            if (stripped)
                break;
        }
    }
    return rest.isEmpty() ? whole : rest;
}

// The first matching suffix wins, so longer suffixes must come before their shorter endings. A cut
// that would leave fewer than two characters is skipped, e.g. "XX市" still becomes "XX".
QString chopSuffix(const QString &name, const QStringList &suffixes)
{
    for (const QString &suffix : suffixes)
        if (name.endsWith(suffix) && name.size() - suffix.size() >= 2)
            return name.left(name.size() - suffix.size());
    return name;
}

QString shortProvinceName(const QString &name)
{
    return chopSuffix(name, {QStringLiteral("壮族自治区"), QStringLiteral("回族自治区"), QStringLiteral("维吾尔自治区"),
                             QStringLiteral("自治区"), QStringLiteral("省"), QStringLiteral("市")});
}

} // namespace

std::optional<RegionCounty> countyByCode(const QString &code)
{
    const RegionTable &t = regions();
    const auto it = t.byCode.constFind(code);
    if (it == t.byCode.constEnd())
        return std::nullopt;
    return t.counties.at(*it);
}

QList<RegionCounty> countiesOfSameCity(const QString &code)
{
    QList<RegionCounty> out;
    // An unknown code gives an empty list even when its four-digit prefix matches a known city.
    if (!countyByCode(code))
        return out;
    const RegionTable &t = regions();
    for (qsizetype i : t.byCity.value(code.left(4)))
        out.append(t.counties.at(i));
    return out;
}

QString shortCityName(const RegionCounty &county)
{
    const QString &city = county.cityName;
    // The store uses these as the city level of municipalities, so the province name stands in,
    // e.g. "北京市" becomes "北京".
    if (city == QStringLiteral("市辖区") || city == QStringLiteral("县"))
        return shortProvinceName(county.provinceName);
    if (city.endsWith(QStringLiteral("直辖县级行政区划")))
        return {};
    if (city.endsWith(QStringLiteral("自治州")))
        return withoutAutonomy(city, QStringLiteral("自治州"));
    return chopSuffix(city, {QStringLiteral("地区"), QStringLiteral("市"), QStringLiteral("盟")});
}

QString shortCountyName(const QString &countyName)
{
    // Autonomous suffixes are handled first; otherwise the "县" rule would leave "…自治".
    for (const QString &suffix : {QStringLiteral("自治县"), QStringLiteral("自治旗")})
        if (countyName.endsWith(suffix))
            return withoutAutonomy(countyName, suffix);
    return chopSuffix(countyName, {QStringLiteral("新区"), QStringLiteral("区"), QStringLiteral("县"), QStringLiteral("市")});
}

const QJsonArray &mccGroups()
{
    // mccGroups and mccCodes each parse mcc.json separately on their own first call.
    static const QJsonArray groups = readData(QStringLiteral("mcc.json"))[QLatin1String("groups")].toArray();
    return groups;
}

const QJsonArray &mccCodes()
{
    static const QJsonArray codes = readData(QStringLiteral("mcc.json"))[QLatin1String("codes")].toArray();
    return codes;
}

const QJsonArray &supportedBanks()
{
    static const QJsonArray banks = readData(QStringLiteral("banks.json")).array();
    return banks;
}

} // namespace dev
