/*
 * Coordinate geometry: the haversine great-circle distance on a sphere of the mean Earth radius,
 * plus the Web Mercator projection onto a square world of a given side and its inverse.
 */
#include "platform/maps/MapTypes.h"

#include <QtMath>
#include <algorithm>

namespace kit {

double distanceMeters(const MapCoordinate &a, const MapCoordinate &b)
{
    const double dLat = qDegreesToRadians(b.latitude - a.latitude);
    const double dLon = qDegreesToRadians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(qDegreesToRadians(a.latitude)) * std::cos(qDegreesToRadians(b.latitude)) * std::sin(dLon / 2)
            * std::sin(dLon / 2);
    // The max keeps rounding from making 1 - h slightly negative for nearly opposite points.
    return 6371008.8 * 2 * std::atan2(std::sqrt(h), std::sqrt(std::max(0.0, 1 - h)));
}

MercatorPoint mercatorProject(const MapCoordinate &c, double worldSize)
{
    // Latitudes beyond ±85.05112878 are clamped to the limit where the projected world is square;
    // the poles would give an infinite y.
    const double lat = std::clamp(c.latitude, -85.05112878, 85.05112878);
    const double sinLat = std::sin(qDegreesToRadians(lat));
    MercatorPoint p;
    p.x = (c.longitude + 180.0) / 360.0 * worldSize;
    // Latitude 0, longitude 0 lands at the centre, (worldSize/2, worldSize/2); y grows toward the
    // south.
    p.y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * M_PI)) * worldSize;
    return p;
}

MapCoordinate mercatorUnproject(const MercatorPoint &p, double worldSize)
{
    const double x = p.x / worldSize - 0.5;
    const double y = 0.5 - p.y / worldSize;
    // Inverse: at the centre y is 0, atan(exp(0)) = π/4, so the latitude is 90 − 90 = 0.
    return MapCoordinate(90.0 - 360.0 * std::atan(std::exp(-y * 2 * M_PI)) / M_PI, 360.0 * x);
}

} // namespace kit
