/*
 * Turns the results of the sign-in replies into the values the screens use: objects without nulls,
 * coordinates, id-ordered track points, date pages and staff rows. trackPoints sorts with idLess
 * and filters with pointCoordinate. The other readers stand alone, and none of them keeps any
 * state.
 */
#include "fieldtools/maps/SignInReplies.h"

#include "core/DictionaryAdditions.h"
#include "platform/Log.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace signin {

QJsonObject signReply(const QJsonObject &raw)
{
    QJsonObject clean;
    // Every member is copied except those whose value is JSON null, so a caller can test
    // contains() instead of checking for null.
    for (auto it = raw.begin(); it != raw.end(); ++it)
        if (!it.value().isNull())
            clean.insert(it.key(), it.value());
    return clean;
}

kit::MapCoordinate pointCoordinate(const QJsonObject &point)
{
    // A JSON number is taken as is, and a string is taken when it parses after trimming (" 31.2 "
    // reads as 31.2). A missing key, null, bool or unparsable text gives NaN, which leaves the
    // coordinate invalid.
    auto read = [&point](QLatin1StringView key) {
        const QJsonValue v = point.value(key);
        if (v.isDouble())
            return v.toDouble();
        bool ok = false;
        const double d = v.isString() ? v.toString().trimmed().toDouble(&ok) : NAN;
        return ok ? d : NAN;
    };
    return kit::MapCoordinate(read(QLatin1StringView("latitude")), read(QLatin1StringView("longitude")));
}

namespace {

// An id as a number; nullopt when it is none. Texts such as "nan" or "inf" read as numbers to
// Qt, but they have no place among numbers: the order must stay a strict weak order, or the sort
// is undefined.
std::optional<double> numericId(const QJsonValue &id)
{
    if (id.isDouble())
        return id.toDouble();
    if (!id.isString())
        return std::nullopt;
    bool ok = false;
    const double d = id.toString().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

bool idLess(const QJsonValue &a, const QJsonValue &b)
{
    const QJsonValue ia = a.toObject().value(QLatin1String("id"));
    const QJsonValue ib = b.toObject().value(QLatin1String("id"));
    const std::optional<double> da = numericId(ia);
    const std::optional<double> db = numericId(ib);
    // Numeric ids compare as numbers, so "9" comes before 10. A numeric id comes before any
    // non-numeric one, and two non-numeric ids compare by their text.
    if (da && db)
        return *da < *db;
    if (da.has_value() != db.has_value())
        return da.has_value();
    return stringValue(ia) < stringValue(ib);
}

QJsonArray trackPoints(const QJsonValue &result)
{
    if (!result.isArray())
        return {};
    const QJsonArray received = result.toArray();
    QList<QJsonValue> points(received.begin(), received.end());
    // stable_sort keeps the server's order among points with equal ids.
    std::stable_sort(points.begin(), points.end(), idLess);
    QJsonArray kept;
    for (const QJsonValue &p : points) {
        // A point without a usable coordinate is logged with its full JSON and skipped; it is not
        // kept with a default position.
        if (!pointCoordinate(p.toObject()).isValid()) {
            KIT_LOG_WARN("签到轨迹点缺少经纬度:%1", QString::fromUtf8(QJsonDocument(p.toObject()).toJson(QJsonDocument::Compact)));
            continue;
        }
        kept.append(p);
    }
    return kept;
}

std::optional<DatePage> datePage(const QJsonValue &result)
{
    // A reply without signDate gives nullopt rather than an empty page, so a caller can tell "no
    // answer" apart from "zero days".
    if (!result.isObject() || !result.toObject().contains(QLatin1String("signDate")))
        return std::nullopt;
    const QJsonObject answer = result.toObject();
    DatePage page;
    page.total = intValueForKey(answer, QLatin1StringView("totalRow"));
    for (const QJsonValue &d : arrayValueForKey(answer, QLatin1StringView("signDate")))
        page.dates << stringValue(d);
    return page;
}

QList<StaffRow> staffRows(const QJsonValue &result)
{
    QList<StaffRow> rows;
    // A result that is not an array converts to an empty array and gives no rows. The id stays a
    // raw JSON value, so it can be sent back unchanged.
    for (const QJsonValue &v : result.toArray()) {
        const QJsonObject row = v.toObject();
        rows.append({stringValueForKey(row, QLatin1StringView("userName")), row.value(QLatin1String("id"))});
    }
    return rows;
}

} // namespace signin
