/*
 * Answers reverse-geocoding requests from a table of district centres read once from the app
 * package. resolve finds the nearest centre by great-circle distance and asks the owner's name
 * provider for its name. reverseGeoCode queues resolve for a later event-loop turn and hands the
 * result to whichever delegate is set at that time.
 */
#include "platform/maps/ui/GeoCodeSearch.h"

#include "platform/Log.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <limits>

namespace kit {

GeoCodeSearch::GeoCodeSearch(NameProvider names, QObject *parent) : QObject(parent), names_(std::move(names)) {}

const QList<GeoCodeSearch::Centre> &GeoCodeSearch::centres()
{
    // The package's table does not change while the program runs.
    static const QList<Centre> table = [] {
        QList<Centre> list;
        QFile file(Paths::bundleFile(QStringLiteral("data/district_centres.json")));
        // A missing file leaves the table empty for the rest of the run, so every request then
        // reports not found.
        if (!file.open(QIODevice::ReadOnly)) {
            KIT_LOG_ERROR("district_centres.json is not in the app package");
            return list;
        }
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue &row : rows) {
            const QJsonObject o = row.toObject();
            Centre c{o.value(QLatin1String("code")).toString(),
                     MapCoordinate(o.value(QLatin1String("latitude")).toDouble(NAN),
                                   o.value(QLatin1String("longitude")).toDouble(NAN))};
            // Rows without a code, or with missing coordinates (read as NaN and so invalid), are
            // skipped.
            if (!c.code.isEmpty() && c.at.isValid())
                list.append(c);
        }
        return list;
    }();
    return table;
}

// errorCode must point to writable storage; every path sets it.
ReverseGeoCodeResult GeoCodeSearch::resolve(const MapCoordinate &point, int *errorCode) const
{
    ReverseGeoCodeResult result;
    result.location = point;
    // 0, 0 lies in the sea off Africa: a fix that never came, not a place to name.
    if (!point.isValid() || (point.latitude == 0 && point.longitude == 0)) {
        *errorCode = GeoCodeSearchBadCoordinate;
        return result;
    }
    const Centre *nearest = nullptr;
    double best = std::numeric_limits<double>::max();
    for (const Centre &c : centres()) {
        const double d = distanceMeters(point, c.at);
        // The strict comparison keeps the first of equally near centres, in table order.
        if (d < best) {
            best = d;
            nearest = &c;
        }
    }
    // A centre 30 km away gets named; one 60 km away, a missing provider or an empty name gives
    // ResultNotFound.
    const QString name = nearest && best <= MaxDistanceMeters && names_ ? names_(nearest->code) : QString();
    if (name.isEmpty()) {
        *errorCode = GeoCodeSearchResultNotFound;
        return result;
    }
    result.address = name;
    result.districtCode = nearest->code;
    *errorCode = GeoCodeSearchNoError;
    return result;
}

bool GeoCodeSearch::reverseGeoCode(const ReverseGeoCodeOption &option)
{
    const MapCoordinate point = option.reverseGeoPoint;
    // The point is copied into the lambda; with this as the context object, Qt drops the call if
    // the searcher is destroyed first.
    QTimer::singleShot(0, this, [this, point] {
        int code = 0;
        const ReverseGeoCodeResult result = resolve(point, &code);
        if (GeoCodeSearchDelegate *d = delegate())
            d->onGetReverseGeoCodeResult(this, result, code);
    });
    return true;
}

} // namespace kit
