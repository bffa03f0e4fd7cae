/*
 * Builds the position source the settings ask for. make prefers a fixed coordinate, then an NMEA
 * file replayed in simulation mode, then the system default source. configured reports whether
 * either of the first two is set up. A fixed coordinate is served by a local source class; it
 * answers on a later event-loop turn, stamped with the current UTC time and an accuracy of 0.
 */
#include "platform/maps/PositionSource.h"

#include "platform/Config.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <QTimer>

namespace kit {

namespace {

// A position source that always answers one configured coordinate.
class FixedPositionSource : public QGeoPositionInfoSource {
public:
    FixedPositionSource(const QGeoCoordinate &coordinate, QObject *parent)
        : QGeoPositionInfoSource(parent), coordinate_(coordinate) {}

    QGeoPositionInfo lastKnownPosition(bool = false) const override { return last_; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override
    {
        running_ = true;
        // The fix comes on a later event-loop turn, after the caller has connected and returned; a
        // stop before then cancels it.
        QTimer::singleShot(0, this, [this] {
            if (running_)
                deliver();
        });
    }
    void stopUpdates() override { running_ = false; }
    // A single request delivers even while updates are stopped, and its timeout argument is not
    // used.
    void requestUpdate(int = 0) override { QTimer::singleShot(0, this, [this] { deliver(); }); }

private:
    void deliver()
    {
        last_ = QGeoPositionInfo(coordinate_, QDateTime::currentDateTimeUtc());
        last_.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 0.0);
        emit positionUpdated(last_);
    }

    QGeoCoordinate coordinate_;
    QGeoPositionInfo last_;
    bool running_ = false;
};

bool hasFixed(const QVariant &v)
{
    // A settings list counts when it has any entries; any other value counts when its text is not
    // empty.
    if (v.metaType().id() == QMetaType::QStringList)
        return !v.toStringList().isEmpty();
    return v.isValid() && !v.toString().isEmpty();
}

} // namespace

bool PositionSource::parseFixed(const QVariant &value, QGeoCoordinate *out)
{
    const QString text = value.metaType().id() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                         : value.toString();
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool okLat = false, okLon = false;
    const double lat = parts[0].trimmed().toDouble(&okLat);
    const double lon = parts[1].trimmed().toDouble(&okLon);
    const QGeoCoordinate c(lat, lon);
    // QGeoCoordinate::isValid also rejects a latitude outside ±90 or a longitude outside ±180.
    if (!okLat || !okLon || !c.isValid())
        return false;
    *out = c;
    return true;
}

bool PositionSource::enabledBySettings()
{
    return Config::value(QStringLiteral("location/enabled"), true).toBool();
}

bool PositionSource::configured()
{
    // This does not read location/enabled; it checks only for a fixed value or a readable NMEA
    // file.
    if (hasFixed(Config::value(QStringLiteral("location/fixed"))))
        return true;
    const QString nmea = Config::string(QStringLiteral("location/nmeaFile"));
    return !nmea.isEmpty() && QFileInfo(nmea).isReadable();
}

QGeoPositionInfoSource *PositionSource::make(QObject *parent)
{
    const QVariant fixed = Config::value(QStringLiteral("location/fixed"));
    if (hasFixed(fixed)) {
        QGeoCoordinate c;
        // A fixed value that is set but does not parse yields null; it does not fall through to
        // the NMEA file or the default source.
        if (parseFixed(fixed, &c))
            return new FixedPositionSource(c, parent);
        KIT_LOG_WARN("location/fixed is not \"lat,lon\"");
        return nullptr;
    }
    const QString nmea = Config::string(QStringLiteral("location/nmeaFile"));
    if (!nmea.isEmpty()) {
        auto *file = new QFile(nmea);
        if (!file->open(QIODevice::ReadOnly)) {
            KIT_LOG_WARN("location/nmeaFile cannot be read: %1", nmea);
            delete file;
            return nullptr;
        }
        auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        // The file becomes the source's child, so it is freed with the source; after a failed open
        // it is deleted here instead.
        file->setParent(source);
        source->setDevice(file);
        return source;
    }
    // This may return null when no system positioning plugin loads, and make passes that on.
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

} // namespace kit
