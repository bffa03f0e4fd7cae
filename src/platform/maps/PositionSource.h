#pragma once
// Where device positions come from on a machine without a locator, as the settings choose:
//   - "location/fixed" = "lat,lon": one configured coordinate, answered at every start;
//   - "location/nmeaFile" = path: an NMEA log replayed at the pace of its own time stamps;
//   - otherwise the system's default Qt Positioning source, when one loads.
// "location/enabled" = false turns location services off altogether.
#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QVariant>

namespace kit {

class PositionSource {
public:
    // A new source as the settings say (owned by parent); null when none can be made (logged).
    static QGeoPositionInfoSource *make(QObject *parent);
    // Whether the settings give a source of their own (fixed or replay) or turn location off.
    static bool configured();
    static bool enabledBySettings();
    // "lat,lon" (a settings file may hand it over as a list of two texts).
    static bool parseFixed(const QVariant &value, QGeoCoordinate *out);
};

} // namespace kit
