/*
 * Exercises the shared location manager by choosing where its fixes come from: a fixed coordinate
 * or an NMEA replay file set through config overrides, or a source factory that returns the test
 * sources defined here. Each test calls updateLocation or updateLocationAndThenUploadToServer. It
 * then polls with test::waitUntil or spins the event loop, because fixes and errors arrive
 * asynchronously. The manager is one shared instance, so TearDown clears the factory to let the
 * next test go back to settings-based sources.
 */
#include "core/LocationManager.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "platform/Config.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

// An NMEA sentence with its checksum.
QByteArray sentence(const QByteArray &body)
{
    // The checksum is the XOR of every byte between '$' and '*'. For example, body "AB" gives 0x41
    // ^ 0x42 = 0x03, which rightJustified pads to two digits and writes as "03".
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    // Frames the body as a full sentence: a leading '$', the checksum after '*', and a CRLF
    // ending.
    return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Writes the framed sentences, in order, to track.nmea in the sandbox home, replacing any earlier
// file, and returns the path for the location/nmeaFile override.
QString writeReplay(const QList<QByteArray> &bodies)
{
    const QString path = test::sandboxHome() + QStringLiteral("/track.nmea");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (const auto &b : bodies)
        f.write(sentence(b));
    return path;
}

// A source that refuses access, as a locator does when the user denied the app.
class DeniedSource : public QGeoPositionInfoSource {
public:
    explicit DeniedSource(QObject *parent) : QGeoPositionInfoSource(parent) {}
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return AccessError; }
    void startUpdates() override { QTimer::singleShot(0, this, [this] { emit errorOccurred(AccessError); }); }
    void stopUpdates() override {}
    void requestUpdate(int = 0) override {}
};

// A source that answers only when told to (to see which locator a fix comes from).
class ManualSource : public QGeoPositionInfoSource {
public:
    explicit ManualSource(QObject *parent) : QGeoPositionInfoSource(parent) {}
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    // running is toggled here, so a test can see whether the manager started the source and then
    // stopped it after a fix.
    void startUpdates() override { running = true; }
    void stopUpdates() override { running = false; }
    void requestUpdate(int = 0) override {}
    // Emits positionUpdated synchronously with the current UTC time, so the coordinate can be
    // checked right after fix() returns, without spinning the event loop.
    void fix(double lat, double lon) { emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(lat, lon), QDateTime::currentDateTimeUtc())); }
    bool running = false;
};

class Location : public ::testing::Test {
protected:
    void TearDown() override { LocationManager::setSourceFactory({}); }
    LocationManager *manager = LocationManager::sharedLocationManager();
};

TEST_F(Location, NoFixMeansZeroZero)
{
    // No source has delivered, so the coordinate reads 0,0, which is the manager's "no fix" value.
    EXPECT_EQ(manager->latestCoordinate().latitude, 0.0);
    EXPECT_EQ(manager->latestCoordinate().longitude, 0.0);
    EXPECT_EQ(LocationManager::sharedLocationManager(), manager);
}

TEST_F(Location, FixedCoordinateFromTheSettings)
{
    kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("39.9042, 116.4074"));
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_TRUE(manager->isAvailableGPS());
    manager->updateLocation();
    // Latitude 0 serves as "no fix yet", so the wait ends when the first fix lands asynchronously.
    ASSERT_TRUE(test::waitUntil([&] { return manager->latestCoordinate().latitude != 0.0; }));
    EXPECT_DOUBLE_EQ(manager->latestCoordinate().latitude, 39.9042);
    EXPECT_DOUBLE_EQ(manager->latestCoordinate().longitude, 116.4074);
    ASSERT_NE(manager->updateLocationManager(), nullptr);
}

TEST_F(Location, ReplayedNmeaTrackGivesOneFix)
{
    // Beijing, then 30 km away a few seconds later: only the first fix of a refresh is stored.
    const QString path = writeReplay({"GPRMC,101500.00,A,3954.252,N,11624.444,E,0.0,0.0,121226,,,A",
                                      "GPRMC,101502.00,A,4010.000,N,11624.444,E,0.0,0.0,121226,,,A",
                                      "GPRMC,101504.00,A,4020.000,N,11624.444,E,0.0,0.0,121226,,,A"});
    kit::Config::setOverride(QStringLiteral("location/nmeaFile"), path);
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    int updates = 0;
    // guard is the context object of the connection, so the lambda, which captures updates by
    // reference, is disconnected when the test returns.
    QObject guard;
    QObject::connect(manager, &LocationManager::locationUpdated, &guard, [&] { ++updates; });
    manager->updateLocation();
    // Allows up to 8000 ms for the replayed track to produce its first fix.
    ASSERT_TRUE(test::waitUntil([&] { return updates > 0; }, 8000));
    // The sentence's 3954.252 is degrees and minutes: 39 + 54.252/60 = 39.9042. Likewise 11624.444
    // gives 116 + 24.444/60 = 116.4074.
    EXPECT_NEAR(manager->latestCoordinate().latitude, 39.9042, 1e-3);
    EXPECT_NEAR(manager->latestCoordinate().longitude, 116.4074, 1e-3);
    // Spins past the sentences stamped 2 s and 4 s later. If updating had kept running, a fix at
    // 4010.000 N (40.1667) would raise updates and move the latitude.
    test::spin(2500);
    EXPECT_EQ(updates, 1) << "updating stops after the first fix";
    EXPECT_NEAR(manager->latestCoordinate().latitude, 39.9042, 1e-3);
}

TEST_F(Location, SwitchedOffDoesNothing)
{
    kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("39.9,116.4"));
    // location/enabled false wins over a usable fixed coordinate: services report off and no
    // locator is created.
    kit::Config::setOverride(QStringLiteral("location/enabled"), false);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    EXPECT_FALSE(manager->isAvailableGPS());
    manager->updateLocation();
    test::spin(50);
    EXPECT_EQ(manager->updateLocationManager(), nullptr);
    EXPECT_EQ(manager->latestCoordinate().latitude, 0.0);
}

TEST_F(Location, UnusableSettingsGiveNoSource)
{
    // Text that does not parse as a coordinate gives no source, so the coordinate stays 0,0.
    kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("north pole"));
    manager->updateLocation();
    test::spin(50);
    EXPECT_EQ(manager->latestCoordinate().latitude, 0.0);
    kit::Config::setOverride(QStringLiteral("location/fixed"), QString());
    // With the fixed setting emptied, a replay path to a file that does not exist leaves services
    // disabled.
    kit::Config::setOverride(QStringLiteral("location/nmeaFile"), test::sandboxHome() + QStringLiteral("/missing.nmea"));
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
}

TEST_F(Location, NoSourceAtAllLeavesZeroZero)
{
    // A factory returning nullptr must be handled by both refresh variants: each leaves its
    // locator pointer null and stores no coordinate.
    LocationManager::setSourceFactory([](QObject *) -> QGeoPositionInfoSource * { return nullptr; });
    manager->updateLocation();
    manager->updateLocationAndThenUploadToServer();
    test::spin(50);
    EXPECT_EQ(manager->updateLocationManager(), nullptr);
    EXPECT_EQ(manager->uploadLocationManager(), nullptr);
    EXPECT_EQ(manager->latestCoordinate().latitude, 0.0);
    EXPECT_EQ(manager->latestCoordinate().longitude, 0.0);
}

TEST_F(Location, DeniedAccessKeepsTheLastPosition)
{
    kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("31.23,121.47"));
    manager->updateLocation();
    ASSERT_TRUE(test::waitUntil([&] { return manager->latestCoordinate().latitude != 0.0; }));
    // After a real fix at 31.23,121.47, later refreshes get a source that only reports
    // AccessError. The denial changes authorizationStatus and GPS availability but keeps the
    // stored position.
    LocationManager::setSourceFactory([](QObject *parent) { return new DeniedSource(parent); });
    manager->updateLocation();
    ASSERT_TRUE(test::waitUntil([&] { return manager->authorizationStatus() == LocationAuthorizationDenied; }));
    EXPECT_FALSE(manager->isAvailableGPS());
    EXPECT_DOUBLE_EQ(manager->latestCoordinate().latitude, 31.23);
    EXPECT_DOUBLE_EQ(manager->latestCoordinate().longitude, 121.47);
}

TEST_F(Location, ASecondRefreshReplacesTheFirstLocator)
{
    // QPointer clears itself when the manager deletes a source, which is parented to the object
    // the factory is given.
    QList<QPointer<ManualSource>> sources;
    LocationManager::setSourceFactory([&](QObject *parent) {
        auto *s = new ManualSource(parent);
        sources.append(s);
        return s;
    });
    manager->updateLocation();
    manager->updateLocation();
    ASSERT_EQ(sources.size(), 2);
    // Checked with no event loop spin between the two calls, so the first locator is deleted
    // inside the second updateLocation call.
    EXPECT_TRUE(sources[0].isNull()) << "the first locator is gone";
    ASSERT_FALSE(sources[1].isNull());
    EXPECT_EQ(manager->updateLocationManager(), sources[1].data());
    EXPECT_TRUE(sources[1]->running);
    sources[1]->fix(22.54, 114.06);
    EXPECT_DOUBLE_EQ(manager->latestCoordinate().latitude, 22.54);
    // The manager stops its locator after taking one fix, so a refresh yields exactly one
    // position.
    EXPECT_FALSE(sources[1]->running) << "one fix per refresh";
}

TEST_F(Location, UploadVariantReportsTheFix)
{
    // The fake server stands in for the business server, and the upload route answers with the raw
    // text "ok".
    FakeServer server;
    server.useAsBusinessServer();
    server.on(QStringLiteral("/Corvella-Miravo/updateLocation.htm"), Reply::raw("ok"));
    kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("30.5,114.25"));
    manager->updateLocationAndThenUploadToServer();
    // Waits until exactly one upload request has arrived for the fix from the fixed setting.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(QStringLiteral("/Corvella-Miravo/updateLocation.htm")) == 1; }));
    const auto rec = server.last(QStringLiteral("/Corvella-Miravo/updateLocation.htm"));
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    // The coordinates arrive as form fields in their shortest decimal form, "30.5" and "114.25".
    EXPECT_EQ(rec.field(QStringLiteral("latitude")), QStringLiteral("30.5"));
    EXPECT_EQ(rec.field(QStringLiteral("longitude")), QStringLiteral("114.25"));
    // The upload variant keeps its own locator and leaves the one for plain refreshes unset.
    EXPECT_NE(manager->uploadLocationManager(), nullptr);
    EXPECT_EQ(manager->updateLocationManager(), nullptr);

    // The plain report takes a short or non-JSON reply without failing.
    auto req = manager->sendLBSInfowithLatitude(1.5, 2.5);
    bool completed = false;
    // The completion block is set after the request is sent. Completion is observed through the
    // event loop while waitUntil spins.
    req->setCompletionBlock([&] { completed = true; });
    EXPECT_TRUE(test::waitUntil([&] { return completed; }));
    EXPECT_EQ(req->requestPageName(), QStringLiteral("更新用户位置"));
}

} // namespace
