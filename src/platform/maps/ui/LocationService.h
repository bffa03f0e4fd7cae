#pragma once
// The map service's location service: while started it reports every position fix of the
// configured source (see PositionSource.h) to its delegate as a user location, and headings
// when the source gives a direction. The delegate is weak: a delegate that is gone is not called.
// A start that brings no fix in time ends in a failure (NoFixError) and stops locating.
#include "platform/Error.h"
#include "platform/maps/MapTypes.h"
#include "platform/ui/View.h"

#include <QGeoPositionInfoSource>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QGeoPositionInfo;

namespace kit {

class LocationServiceDelegate : public Protocol {
public:
    virtual void willStartLocatingUser() {}
    virtual void didStopLocatingUser() {}
    virtual void didUpdateUserLocation(const UserLocation & /*userLocation*/) {}
    virtual void didUpdateUserHeading(const UserLocation & /*userLocation*/) {}
    virtual void didFailToLocateUserWithError(const Error & /*error*/) {}
};

class LocationService : public QObject {
    Q_OBJECT
public:
    static const QString ErrorDomain;   // "LocationServiceErrorDomain", with these codes:
    enum ErrorCode {
        NoSourceError = 1,   // no position source could be made
        SourceError = 2,     // the source reported an error
        NoFixError = 3,      // no fix within NoFixTimeoutSeconds of the start; locating stopped
    };
    // A source that gives no fix this long after the start (scaled like every delay) counts as
    // no location at all: a desktop may list a source that never answers.
    static constexpr double NoFixTimeoutSeconds = 10;
    explicit LocationService(QObject *parent = nullptr);
    ~LocationService() override;

    LocationServiceDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(LocationServiceDelegate *d) { delegate_.reset(d); }

    // Starts (or keeps) locating; a source that cannot be made is reported as a failure.
    void startUserLocationService();
    void stopUserLocationService();
    bool isLocating() const { return source_ != nullptr; }
    // The last location reported (invalid before the first).
    UserLocation userLocation() const { return userLocation_; }

private:
    void positionUpdated(const QGeoPositionInfo &info);
    void stopNoFixWatchdog();

    WeakDelegate<LocationServiceDelegate> delegate_;
    QPointer<QGeoPositionInfoSource> source_;
    QPointer<QTimer> noFixWatchdog_;
    UserLocation userLocation_;
};

} // namespace kit
