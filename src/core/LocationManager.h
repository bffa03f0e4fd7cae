#pragma once
// LocationManager keeps the device's latest coarse position for the whole app: one fix per refresh
// at kilometre accuracy (a 1000 m distance filter), enough to name the region.
//
// The position source, in this order:
//   - the setting "location/fixed" = "lat,lon": a fixed coordinate (machines without a locator);
//   - the setting "location/nmeaFile" = path: an NMEA log replayed in simulation mode;
//   - the system's default source (Qt Positioning), when one loads.
// Location services count as disabled when the setting "location/enabled" is false or no source
// can be made. A source that reports an access error marks the app as not authorised.
#include "core/LMRequest.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QGeoPositionInfoSource;
class QGeoPositionInfo;

struct LocationCoordinate2D {
    double latitude = 0.0;
    double longitude = 0.0;
};

// The platform's authorisation states; 3 counts as available.
enum LocationAuthorizationStatus {
    LocationAuthorizationNotDetermined = 0,
    LocationAuthorizationRestricted = 1,
    LocationAuthorizationDenied = 2,
    LocationAuthorizationAuthorized = 3,
};

class LocationManager : public QObject {
    Q_OBJECT
public:
    static constexpr double DesiredAccuracyMeters = 1000.0;
    static constexpr double DistanceFilterMeters = 1000.0;

    static LocationManager *sharedLocationManager();

    // Starts one refresh; nothing happens while location services are disabled.
    void updateLocation();
    // The same refresh with the second locator, whose fix is also reported to the server.
    void updateLocationAndThenUploadToServer();
    // POST /Corvella-Miravo/updateLocation.htm with latitude and longitude; the reply is only logged.
    LMRequest::Ptr sendLBSInfowithLatitude(double latitude, double longitude);

    // The last fix; 0, 0 until one has arrived.
    LocationCoordinate2D latestCoordinate() const { return latest_; }
    // Location services enabled and the app authorised.
    bool isAvailableGPS() const;

    static bool locationServicesEnabled();
    LocationAuthorizationStatus authorizationStatus() const { return authorization_; }

    // The running locators (null when none); for tests.
    QGeoPositionInfoSource *updateLocationManager() const;
    QGeoPositionInfoSource *uploadLocationManager() const;

    // Replaces how sources are made (tests); an empty function returns to the settings and system.
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;
    static void setSourceFactory(SourceFactory factory);

signals:
    // A fix has been stored in latestCoordinate.
    void locationUpdated();

private:
    class Locator;
    explicit LocationManager(QObject *parent = nullptr);
    void start(QPointer<Locator> &slot, bool upload);
    void reset();

    LocationCoordinate2D latest_;
    LocationAuthorizationStatus authorization_ = LocationAuthorizationAuthorized;
    QPointer<Locator> updateLocator_;
    QPointer<Locator> uploadLocator_;
};
