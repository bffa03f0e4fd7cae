/*
 * Keeps the app's shared coarse position: each refresh makes a fresh position source, wraps it in
 * a Locator held in one of two QPointer slots, and replaces that slot's previous Locator. A
 * delivered fix writes latest_, marks the app authorised and emits locationUpdated; in the upload
 * slot it also posts the coordinate. An access error marks the app denied. The static source
 * factory is shared by makeSource and locationServicesEnabled.
 */
#include "core/LocationManager.h"
#include "core/ServerAddress.h"
#include "core/LogRedaction.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/maps/PositionSource.h"
#include "platform/Sandbox.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QTimer>
#include <mutex>

namespace {

// Function-local static, empty until setSourceFactory stores one; while it is empty, makeSource
// asks PositionSource instead.
LocationManager::SourceFactory &sourceFactory()
{
    static LocationManager::SourceFactory factory;
    return factory;
}

// Makes a source as the settings say, else the system's; null when there is none.
QGeoPositionInfoSource *makeSource(QObject *parent)
{
    if (sourceFactory())
        return sourceFactory()(parent);
    return kit::PositionSource::make(parent);
}

} // namespace

// One locator: a source started for a single fix at kilometre accuracy. Positions within the
// distance filter of the last delivered one are not delivered again.
class LocationManager::Locator : public QObject {
public:
    Locator(QGeoPositionInfoSource *source, QObject *parent) : QObject(parent), source_(source)
    {
        // Owning the source means that deleting the Locator also deletes the source and its
        // connections.
        source_->setParent(this);
        source_->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    }
    QGeoPositionInfoSource *source() const { return source_; }

    void start(std::function<void(const QGeoCoordinate &)> onFix, std::function<void(QGeoPositionInfoSource::Error)> onError)
    {
        connect(source_, &QGeoPositionInfoSource::positionUpdated, this, [this, onFix](const QGeoPositionInfo &info) {
            if (!info.isValid() || !info.coordinate().isValid())
                return;
            // Example: a fix 600 m from the last delivered one is dropped and updates keep
            // running; one 1500 m away is delivered. A new Locator has no last fix, so its first
            // valid fix always passes.
            if (last_.isValid() && last_.distanceTo(info.coordinate()) < DistanceFilterMeters)
                return;
            last_ = info.coordinate();
            source_->stopUpdates();   // one fix per refresh
            onFix(info.coordinate());
        });
        connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this, onError](QGeoPositionInfoSource::Error e) {
            source_->stopUpdates();
            onError(e);
        });
        source_->startUpdates();
    }

private:
    QGeoPositionInfoSource *source_;
    QGeoCoordinate last_;
};

LocationManager::LocationManager(QObject *parent) : QObject(parent) {}

LocationManager *LocationManager::sharedLocationManager()
{
    static LocationManager *instance = nullptr;
    static std::once_flag once;
    // The first caller creates the instance; it is never deleted, and the sandbox reset hook
    // clears its state instead.
    std::call_once(once, [] {
        instance = new LocationManager;
        kit::Sandbox::addResetHook([] { instance->reset(); });
    });
    return instance;
}

void LocationManager::reset()
{
    // Deleting the tracked objects also nulls both QPointer slots; with no locator running, data()
    // is null and delete does nothing.
    delete updateLocator_.data();
    delete uploadLocator_.data();
    latest_ = {};
    authorization_ = LocationAuthorizationAuthorized;
}

bool LocationManager::locationServicesEnabled()
{
    if (!kit::Config::value(QStringLiteral("location/enabled"), true).toBool())
        return false;
    if (sourceFactory() || kit::PositionSource::configured())
        return true;
    // A replay file is set but PositionSource is not configured, so the system's sources are not
    // tried.
    if (!kit::Config::string(QStringLiteral("location/nmeaFile")).isEmpty())
        return false;   // a replay file that cannot be read
    return !QGeoPositionInfoSource::availableSources().isEmpty();
}

bool LocationManager::isAvailableGPS() const
{
    return locationServicesEnabled() && authorization_ == LocationAuthorizationAuthorized;
}

QGeoPositionInfoSource *LocationManager::updateLocationManager() const
{
    return updateLocator_ ? updateLocator_->source() : nullptr;
}

QGeoPositionInfoSource *LocationManager::uploadLocationManager() const
{
    return uploadLocator_ ? uploadLocator_->source() : nullptr;
}

void LocationManager::setSourceFactory(SourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

void LocationManager::updateLocation()
{
    start(updateLocator_, false);
}

void LocationManager::updateLocationAndThenUploadToServer()
{
    start(uploadLocator_, true);
}

void LocationManager::start(QPointer<Locator> &slot, bool upload)
{
    if (!locationServicesEnabled())
        return;
    // The source is checked before the old locator is deleted, so a failed make leaves the running
    // refresh in place.
    QGeoPositionInfoSource *source = makeSource(nullptr);
    if (!source) {
        KIT_LOG_ERROR("updateLocation fail, error:%1", QStringLiteral("no position source"));
        return;
    }
    // The new locator replaces the previous one, whose updates end with it.
    delete slot.data();
    auto *locator = new Locator(source, this);
    slot = locator;
    locator->start(
        [this, upload](const QGeoCoordinate &c) {
            latest_ = {c.latitude(), c.longitude()};
            // A delivered fix clears an earlier Denied.
            authorization_ = LocationAuthorizationAuthorized;
            emit locationUpdated();
            if (upload)
                sendLBSInfowithLatitude(c.latitude(), c.longitude());
        },
        [this](QGeoPositionInfoSource::Error e) {
            // Only AccessError changes authorisation; other errors are just logged.
            if (e == QGeoPositionInfoSource::AccessError)
                authorization_ = LocationAuthorizationDenied;
            KIT_LOG_ERROR("updateLocation fail, error:%1", int(e));
        });
}

LMRequest::Ptr LocationManager::sendLBSInfowithLatitude(double latitude, double longitude)
{
    auto req = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("updateLocation.htm")),
                                         QVariantMap{{QStringLiteral("latitude"), latitude},
                                                     {QStringLiteral("longitude"), longitude}},
                                         QStringLiteral("POST"));
    req->setRequestPageName(QStringLiteral("更新用户位置"));
    // With the length and JSON checks off, any body reaches the completion block.
    req->setCheckResponseDataLength(false);
    req->setCheckResponseDataJSONData(false);
    LMRequest *r = req.get();
    // Captures the raw pointer rather than the Ptr, so the block keeps no reference to its own
    // request; the reply is redacted before logging.
    req->setCompletionBlock([r] { KIT_LOG_VERBOSE("responseString:%1", redact::text(r->responseString())); });
    req->startAsynchronous();
    return req;
}
