/*
 * Runs one position source at a time and turns its fixes into delegate calls. Starting makes the
 * source, connects it and arms a no-fix watchdog. The first valid fix disarms the watchdog.
 * Stopping disarms it, releases the source and tells the delegate. Every callback fetches the weak
 * delegate again at the moment of the call.
 */
#include "platform/maps/ui/LocationService.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/maps/PositionSource.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

namespace kit {

const QString LocationService::ErrorDomain = QStringLiteral("LocationServiceErrorDomain");

LocationService::LocationService(QObject *parent) : QObject(parent) {}

LocationService::~LocationService()
{
    // The source is a child of this object and is deleted along with it; stopping it first ends
    // its updates.
    if (source_)
        source_->stopUpdates();
}

void LocationService::startUserLocationService()
{
    if (source_)
        return;
    if (LocationServiceDelegate *d = delegate())
        d->willStartLocatingUser();
    // With location/enabled false no source is made, and the start fails with NoSourceError.
    QGeoPositionInfoSource *source = PositionSource::enabledBySettings() ? PositionSource::make(this) : nullptr;
    if (!source) {
        if (LocationServiceDelegate *d = delegate())
            d->didFailToLocateUserWithError(Error(ErrorDomain, NoSourceError, QStringLiteral("no position source")));
        return;
    }
    source_ = source;
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &LocationService::positionUpdated);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error e) {
        // The end of a replayed log is not a failure: the last fix stands.
        if (e == QGeoPositionInfoSource::UpdateTimeoutError)
            return;
        if (LocationServiceDelegate *d = delegate())
            d->didFailToLocateUserWithError(Error(ErrorDomain, SourceError, QStringLiteral("position source error %1").arg(int(e))));
    });
    // The source is asked for one update per second.
    source->setUpdateInterval(1000);
    noFixWatchdog_ = after(NoFixTimeoutSeconds, [this] {
        KIT_LOG_WARN("no position fix within %1 s", NoFixTimeoutSeconds);
        // Stopping first means the delegate hears didStopLocatingUser before the NoFixError
        // failure.
        stopUserLocationService();
        if (LocationServiceDelegate *d = delegate())
            d->didFailToLocateUserWithError(Error(ErrorDomain, NoFixError, QStringLiteral("no position fix")));
    }, this);
    source->startUpdates();
}

void LocationService::stopNoFixWatchdog()
{
    if (noFixWatchdog_) {
        noFixWatchdog_->stop();
        noFixWatchdog_->deleteLater();
    }
}

void LocationService::stopUserLocationService()
{
    stopNoFixWatchdog();
    // A stop with no running source only disarms the watchdog and sends no callback.
    if (!source_)
        return;
    source_->stopUpdates();
    // deleteLater, because a stop may come from a delegate callback running inside this source's
    // own positionUpdated signal.
    source_->deleteLater();
    source_ = nullptr;
    userLocation_.isUpdating = false;
    if (LocationServiceDelegate *d = delegate())
        d->didStopLocatingUser();
}

void LocationService::positionUpdated(const QGeoPositionInfo &info)
{
    // Invalid fixes are dropped and do not disarm the watchdog.
    if (!info.isValid() || !info.coordinate().isValid())
        return;
    stopNoFixWatchdog();
    userLocation_.location.coordinate = MapCoordinate(info.coordinate().latitude(), info.coordinate().longitude());
    userLocation_.location.timestamp = info.timestamp();
    userLocation_.location.horizontalAccuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
        ? info.attribute(QGeoPositionInfo::HorizontalAccuracy) : -1;
    userLocation_.isUpdating = true;
    const bool hasHeading = info.hasAttribute(QGeoPositionInfo::Direction);
    // Without a direction the previous heading stays, which is NaN if none has come yet.
    if (hasHeading)
        userLocation_.heading = info.attribute(QGeoPositionInfo::Direction);
    // The delegate may stop the service (and so this source) from its callback.
    const UserLocation reported = userLocation_;
    if (LocationServiceDelegate *d = delegate())
        d->didUpdateUserLocation(reported);
    // The heading callback gets the same snapshot as the location callback, even if the delegate
    // stopped the service in between.
    if (hasHeading)
        if (LocationServiceDelegate *d = delegate())
            d->didUpdateUserHeading(reported);
}

} // namespace kit
