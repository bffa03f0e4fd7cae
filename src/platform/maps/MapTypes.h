#pragma once
// The small value types of the map service stand-in: a coordinate, the user-location object that
// the location service reports, and the point annotation a map shows as a pin.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <cmath>
#include <memory>

namespace kit {

struct MapCoordinate {
    double latitude = NAN;
    double longitude = NAN;
    MapCoordinate() = default;
    MapCoordinate(double lat, double lon) : latitude(lat), longitude(lon) {}
    // A real place on the globe (not the unset value, within the Mercator range).
    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 85.05112878
            && std::abs(longitude) <= 180.0;
    }
    bool operator==(const MapCoordinate &o) const { return latitude == o.latitude && longitude == o.longitude; }
};

// Great-circle distance in metres.
double distanceMeters(const MapCoordinate &a, const MapCoordinate &b);

// Web Mercator: the point of a coordinate on a world of `worldSize` points a side, and back.
struct MercatorPoint {
    double x = 0;
    double y = 0;
};
MercatorPoint mercatorProject(const MapCoordinate &c, double worldSize);
MapCoordinate mercatorUnproject(const MercatorPoint &p, double worldSize);

// A position fix as the location service hands it over.
struct MapLocation {
    MapCoordinate coordinate;
    double horizontalAccuracy = -1;
    QDateTime timestamp;
    bool isValid() const { return coordinate.isValid(); }
};

struct UserLocation {
    MapLocation location;
    double heading = NAN;   // degrees, NaN when unknown
    bool isUpdating = false;
};

// A pin: where, and the two lines of its callout.
class PointAnnotation {
public:
    using Ptr = std::shared_ptr<PointAnnotation>;
    MapCoordinate coordinate() const { return coordinate_; }
    void setCoordinate(const MapCoordinate &c) { coordinate_ = c; }
    QString title() const { return title_; }
    void setTitle(const QString &t) { title_ = t; }
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString &s) { subtitle_ = s; }

private:
    MapCoordinate coordinate_;
    QString title_;
    QString subtitle_;
};

} // namespace kit
