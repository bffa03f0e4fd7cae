/*
 * Checks the analytics, push channel, map and feedback services through their static entry points,
 * and records delegate callbacks in small recorder structs. Push answers arrive asynchronously, so
 * those tests shrink delays with TimeScale and poll with test::waitUntil. Sandbox::reset between
 * phases of a test clears stored events, the started state and registered delegates, so each phase
 * begins empty.
 */
#include "platform/Config.h"
#include "platform/RunLoop.h"
#include "platform/Sandbox.h"
#include "platform/Vendor.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kit;

namespace {
// Keeps every onMethod callback in arrival order, so a test can wait on the count and then read
// the nth answer by index.
struct PushRecorder : PushChannelDelegate {
    QList<QPair<QString, QVariantMap>> calls;
    void onMethod(const QString &method, const QVariantMap &response) override { calls.append({method, response}); }
};

// Logs each reported state code in its own list; the map test waits only on the permission list
// and then expects one network entry as well, so it relies on the network state arriving no later
// than the permission state.
struct MapRecorder : MapGeneralDelegate {
    QList<int> network, permission;
    void onGetNetworkState(int e) override { network.append(e); }
    void onGetPermissionState(int e) override { permission.append(e); }
};
} // namespace

TEST(Vendor, AnalyticsKeepsEventsInOrderAndInTheLibrary)
{
    // The override has to be in place before startWithAppkey, because the key passed there is read
    // through Vendor::analyticsKey at that moment.
    Config::setOverride(QStringLiteral("vendor/analyticsKey"), QStringLiteral("analytics-key"));
    Analytics::startWithAppkey(Vendor::analyticsKey(), 0, QStringLiteral("web"));
    EXPECT_TRUE(Analytics::isStarted());
    EXPECT_EQ(Analytics::appKey(), QStringLiteral("analytics-key"));
    EXPECT_EQ(Analytics::channelId(), QStringLiteral("web"));

    const QStringList ids{QStringLiteral("MyHomeClick"), QStringLiteral("AuditStatusPhone"), QStringLiteral("MyHomeClick")};
    for (const QString &id : ids)
        Analytics::event(id);
    // Duplicates are kept: three calls, with MyHomeClick twice, give three entries in call order.
    EXPECT_EQ(Analytics::events(), ids);

    QFile log(Analytics::eventLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops empty pieces, such as one after a final newline, so three logged events
    // must give exactly three lines.
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Only the suffix is checked, a tab followed by the event id, so whatever the log writes
    // before the tab is not constrained.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char('\t') + ids[i])) << lines[i].toStdString();

    // A new sandbox starts without the old events.
    Sandbox::reset(test::sandboxHome() + QStringLiteral("/second"));
    EXPECT_TRUE(Analytics::events().isEmpty());
    EXPECT_FALSE(Analytics::isStarted());
}

TEST(Vendor, PushChannelBindsWithStableLocalIds)
{
    // A factor of 0.01 shortens the bind answer delay so it arrives well within the waitUntil
    // timeout.
    TimeScale::setFactor(0.01);
    PushRecorder delegate;
    PushChannel::setupWithOptions({{QStringLiteral("launch"), 1}}, &delegate);
    PushChannel::registerDeviceToken(QByteArray::fromHex("a1b2c3d4"));
    PushChannel::bindChannel();
    EXPECT_TRUE(delegate.calls.isEmpty());   // answered later, like the real service
    ASSERT_TRUE(test::waitUntil([&] { return delegate.calls.size() == 1; }));
    const auto [method, response] = delegate.calls[0];
    EXPECT_EQ(method, PushMethodBind);
    EXPECT_EQ(response.value(PushErrorCodeKey).toInt(), 0);
    // Each id must be all digits, at least two of them, with no leading zero: "12" passes, while
    // "07" and "5" fail.
    const QRegularExpression digits(QStringLiteral("^[1-9][0-9]+$"));
    for (const QString &key : {PushAppIdKey, PushUserIdKey, PushChannelIdKey})
        EXPECT_TRUE(digits.match(response.value(key).toString()).hasMatch()) << key.toStdString();
    EXPECT_EQ(PushChannel::userId(), response.value(PushUserIdKey).toString());

    // The same ids on the next bind (and the next launch: they derive from the device).
    PushChannel::bindChannel();
    ASSERT_TRUE(test::waitUntil([&] { return delegate.calls.size() == 2; }));
    // The channel id of the second bind must equal the first one's.
    EXPECT_EQ(delegate.calls[1].second.value(PushChannelIdKey), response.value(PushChannelIdKey));

    PushChannel::handleNotification({{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("hi")}}}});
    ASSERT_EQ(PushChannel::handledNotifications().size(), 1);

    // Without a device token there is nothing to bind.
    Sandbox::reset(test::sandboxHome() + QStringLiteral("/second"));
    // Set again after the reset, so this phase runs on the shortened delays whatever the reset
    // does to the scale.
    TimeScale::setFactor(0.01);
    PushRecorder fresh;
    PushChannel::setupWithOptions({}, &fresh);
    PushChannel::bindChannel();
    ASSERT_TRUE(test::waitUntil([&] { return fresh.calls.size() == 1; }));
    // A bind without a token still answers, but with a nonzero error code, no user id, and the
    // channel id left empty.
    EXPECT_NE(fresh.calls[0].second.value(PushErrorCodeKey).toInt(), 0);
    EXPECT_FALSE(fresh.calls[0].second.contains(PushUserIdKey));
    EXPECT_TRUE(PushChannel::channelId().isEmpty());
}

TEST(Vendor, PendingBindOfAnOldSandboxIsDropped)
{
    TimeScale::setFactor(0.01);
    PushRecorder delegate;
    PushChannel::setupWithOptions({}, &delegate);
    PushChannel::registerDeviceToken("t");
    PushChannel::bindChannel();
    // The reset comes after bindChannel but before its answer; spinning 50 ms gives a pending
    // answer time to arrive, and the empty list shows it was dropped.
    Sandbox::reset(test::sandboxHome() + QStringLiteral("/second"));   // delegate forgotten
    test::spin(50);
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST(Vendor, MapServiceReportsItsStatesAndFeedbackKeepsTexts)
{
    MapRecorder delegate;
    EXPECT_TRUE(MapManager::start(QStringLiteral("map-key"), &delegate));
    ASSERT_TRUE(test::waitUntil([&] { return !delegate.permission.isEmpty(); }));
    EXPECT_EQ(delegate.network, QList<int>{0});
    EXPECT_EQ(delegate.permission, QList<int>{0});

    MapRecorder noKey;
    // An empty key makes start return false, yet a nonzero permission state is still reported to
    // the delegate later.
    EXPECT_FALSE(MapManager::start(QString(), &noKey));
    ASSERT_TRUE(test::waitUntil([&] { return !noKey.permission.isEmpty(); }));
    EXPECT_NE(noKey.permission.value(0), 0);

    Feedback::setAppkey(QStringLiteral("fb"));
    Feedback::submit(QStringLiteral("扫描很慢"));
    Feedback::submit(QStringLiteral("second"));
    // Texts are kept in submission order, non-ASCII text included.
    EXPECT_EQ(Feedback::submittedTexts(), (QStringList{QStringLiteral("扫描很慢"), QStringLiteral("second")}));
}
