// The first steps of a merchant application: the quotas of the two merchant types, the check of
// the merchant's mobile and of the card reader's serial number, the region of a position, and the
// business scopes, MCC groups and MCCs.
//
// Demo data (printed when the server starts):
//   acc_status/<mobile>  taken: 13900139000 (an open merchant), 13700137000 (an application under
//                        review); any other eleven-digit mobile starting with 1 is free.
//   sn_status/<serial>   free: 880000000001-880000000003; bound: 880000000100, 880000000101;
//                        any other serial is unknown.
//   translate_lat_lon    the region of the nearest of a few district centres (below) within 30 km;
//                        elsewhere (0,0 before a fix included) a null result.
//   merchent_config      the quotas in fen; `--set personalDayQuota=N` (and the other four keys)
//                        replaces one, e.g. to try a large amount.
#include "DevServer.h"
#include "ReaderSerials.h"
#include "RefData.h"

#include <QtMath>
#include <algorithm>
#include <array>
#include <optional>

namespace {

QString dataValue(const QString &key)
{
    auto &state = dev::State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.data.value(key).toString();
}

const std::array<const char *, 2> TakenMobiles = {"13900139000", "13700137000"};
using dev::BoundSerials;
using dev::FreeSerials;

// District centres that translate_lat_lon knows, by division code.
struct Place {
    const char *district;
    double latitude;
    double longitude;
};
const std::array<Place, 13> Places = {{
    {"110101", 39.9288, 116.4164},   // 北京 东城
    {"110105", 39.9215, 116.4431},   // 北京 朝阳
    {"110108", 39.9599, 116.2981},   // 北京 海淀
    {"310101", 31.2317, 121.4846},   // 上海 黄浦
    {"310115", 31.2215, 121.5447},   // 上海 浦东
    {"440106", 23.1246, 113.3612},   // 广州 天河
    {"440304", 22.5410, 114.0550},   // 深圳 福田
    {"440305", 22.5333, 113.9305},   // 深圳 南山
    {"330106", 30.2595, 120.1300},   // 杭州 西湖
    {"320102", 32.0486, 118.7978},   // 南京 玄武
    {"420103", 30.6015, 114.2706},   // 武汉 江汉
    {"510104", 30.6571, 104.0833},   // 成都 锦江
    {"500103", 29.5567, 106.5690},   // 重庆 渝中
}};
constexpr double PlaceRadiusKm = 30.0;

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = qDegreesToRadians(lat2 - lat1);
    const double dLon = qDegreesToRadians(lon2 - lon1);
    const double a = qSin(dLat / 2) * qSin(dLat / 2)
        + qCos(qDegreesToRadians(lat1)) * qCos(qDegreesToRadians(lat2)) * qSin(dLon / 2) * qSin(dLon / 2);
    return 6371.0 * 2 * qAtan2(qSqrt(a), qSqrt(1 - a));
}

// The business scopes of the "MRV" channel.
const std::array<std::pair<int, const char *>, 15> Scopes = {{
    {1, "餐饮美食"}, {2, "超市便利"}, {3, "服装鞋包"}, {4, "美容美发"}, {5, "医药保健"},
    {6, "家居建材"}, {7, "数码家电"}, {8, "汽车服务"}, {9, "酒店住宿"}, {10, "休闲娱乐"},
    {11, "教育培训"}, {12, "批发零售"}, {13, "珠宝首饰"}, {14, "生活服务"}, {99, "其他"},
}};

QJsonArray mccRows(const QString &group, const QString &keyword)
{
    QJsonArray rows;
    for (const QJsonValue &v : dev::mccCodes()) {
        const QString code = v[QLatin1String("code")].toString();
        const QString descr = v[QLatin1String("descr")].toString();
        if (v[QLatin1String("group")].toString() != group)
            continue;
        if (!keyword.isEmpty() && !descr.contains(keyword, Qt::CaseInsensitive) && !code.startsWith(keyword))
            continue;
        rows.append(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("descr"), descr}});
    }
    return rows;
}

// The MCC actions' common check of the group code; a refusal or none.
std::optional<dev::Answer> checkGroup(const QString &group)
{
    if (group.isEmpty())
        return dev::refusal(QStringLiteral("请先选择商户类别"), QStringLiteral("2401"));
    for (const QJsonValue &g : dev::mccGroups())
        if (g[QLatin1String("code")].toString() == group)
            return std::nullopt;
    return dev::refusal(QStringLiteral("商户类别不存在"), QStringLiteral("2402"));
}

[[maybe_unused]] const bool notes = [] {
    QStringList taken, free, bound;
    for (const char *m : TakenMobiles)
        taken << QString::fromLatin1(m);
    for (const char *s : FreeSerials)
        free << QString::fromLatin1(s);
    for (const char *s : BoundSerials)
        bound << QString::fromLatin1(s);
    dev::addStartupNote(QStringLiteral("acc_status: taken mobiles %1; any other mobile is free").arg(taken.join(QStringLiteral(", "))));
    dev::addStartupNote(QStringLiteral("sn_status: free serials %1; bound %2; any other serial is unknown")
                            .arg(free.join(QStringLiteral(", ")), bound.join(QStringLiteral(", "))));
    dev::addStartupNote(QStringLiteral("translate_lat_lon: %1 district centres, e.g. location/fixed=%2,%3 (北京市东城区)")
                            .arg(Places.size()).arg(Places[0].latitude, 0, 'f', 4).arg(Places[0].longitude, 0, 'f', 4));
    return true;
}();

} // namespace

DEV_ACTION("merchent_config", true)
{
    // Hundredths of a yuan, as texts for the individual type and as numbers for the merchant type.
    const std::array<std::pair<const char *, QJsonValue>, 5> quotas = {{
        {"personalDayQuota", QStringLiteral("2000000")},
        {"personalEachQuota", QStringLiteral("500000")},
        {"merchantDayQuota", 50000000},
        {"merchantEachJQuota", 5000000},
        {"merchantEachDQuota", 2000000},
    }};
    QJsonObject result;
    for (const auto &[key, fallback] : quotas) {
        const QString set = dataValue(QString::fromLatin1(key));
        result.insert(QString::fromLatin1(key), set.isEmpty() ? fallback : QJsonValue(set));
    }
    return dev::ok(result);
}

DEV_ACTION("acc_status", true)
{
    const QString number = call.pathValue;
    const bool digits = std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (number.size() != 11 || !number.startsWith(QLatin1Char('1')) || !digits)
        return dev::refusal(QStringLiteral("手机号格式不正确"), QStringLiteral("2201"));
    if (number == QLatin1String(TakenMobiles[0]))
        return dev::refusal(QStringLiteral("该手机号已开通商户，请更换手机号"), QStringLiteral("2202"));
    if (number == QLatin1String(TakenMobiles[1]))
        return dev::refusal(QStringLiteral("该手机号已有商户资料在审核中"), QStringLiteral("2203"));
    return dev::ok();
}

DEV_ACTION("sn_status", true)
{
    // Any binding counts: the check knows no merchant.
    if (auto refused = dev::readerRefusal(call.pathValue, QString()))
        return *refused;
    return dev::ok();
}

// Asked with the position alone (the region pickers send no session token).
DEV_ACTION("translate_lat_lon", false)
{
    bool okLat = false, okLon = false;
    const double latitude = call.param(QStringLiteral("latitude")).toDouble(&okLat);
    const double longitude = call.param(QStringLiteral("longitude")).toDouble(&okLon);
    if (!okLat || !okLon || qAbs(latitude) > 90 || qAbs(longitude) > 180)
        return dev::refusal(QStringLiteral("经纬度参数错误"), QStringLiteral("2601"));
    const Place *nearest = nullptr;
    double best = PlaceRadiusKm;
    for (const Place &place : Places) {
        const double d = distanceKm(latitude, longitude, place.latitude, place.longitude);
        if (d <= best) {
            best = d;
            nearest = &place;
        }
    }
    const auto county = nearest ? dev::countyByCode(QString::fromLatin1(nearest->district)) : std::nullopt;
    if (!county)
        return dev::ok(QJsonValue::Null);
    return dev::ok(QJsonObject{
        {QStringLiteral("provCode"), county->provinceCode()},
        {QStringLiteral("provName"), county->provinceName},
        {QStringLiteral("cityCode"), county->cityCode()},
        {QStringLiteral("cityName"), county->cityName},
        {QStringLiteral("districtCode"), county->code},
        {QStringLiteral("districtName"), county->name},
    });
}

DEV_ACTION("mch_service_list", true)
{
    QJsonArray rows;
    for (const auto &[id, name] : Scopes)
        rows.append(QJsonObject{{QStringLiteral("serviceId"), id}, {QStringLiteral("serviceName"), QString::fromUtf8(name)}});
    return dev::ok(rows);
}

DEV_ACTION("merchant_mcc_group", true)
{
    QJsonArray rows;
    for (const QJsonValue &g : dev::mccGroups())
        rows.append(QJsonObject{{QStringLiteral("id"), g[QLatin1String("id")]},
                                {QStringLiteral("code"), g[QLatin1String("code")]},
                                {QStringLiteral("type"), g[QLatin1String("type")]}});
    return dev::ok(QJsonObject{{QStringLiteral("dataList"), rows}});
}

DEV_ACTION("merchant_mcc_info", true)
{
    const QString group = call.param(QStringLiteral("code"));
    if (auto refused = checkGroup(group))
        return *refused;
    return dev::ok(mccRows(group, {}));
}

DEV_ACTION("search_merchant_mcc_info", true)
{
    const QString group = call.param(QStringLiteral("code"));
    if (auto refused = checkGroup(group))
        return *refused;
    return dev::ok(mccRows(group, call.param(QStringLiteral("descr")).trimmed()));
}
