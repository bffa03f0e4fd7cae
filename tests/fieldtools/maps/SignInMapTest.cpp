// The sign-in map against the business server on loopback, with positions replayed from an NMEA
// log through Qt Positioning and addresses from the local geocoder: the sign-in and its interval,
// the addresses that belong to their positions, the track of a day with its numbered pins, and
// the failing replies.
#include "../FieldScreenFixture.h"

#include "fieldtools/maps/MapsDateTableVC.h"
#include "fieldtools/maps/MapsPersonnelViewController.h"
#include "fieldtools/maps/MapsViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "support/TipRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kit::TestSurface;
using test::Reply;
using namespace fieldtest;

namespace {

const QString SignPath = actionPath("system_user_sign");
const QString TrackPath = actionPath("system_user_sign_list");
const QString DatesPath = actionPath("system_user_sign_date");
const QString StaffPath = actionPath("market_list");
const QString TooSoon = QStringLiteral("距离上次签到的间隔时间太短，请不要重复签到");

struct Fix {
    double latitude;
    double longitude;
};

// One RMC sentence a second, as a receiver logs them.
QByteArray nmeaLog(const QList<Fix> &fixes)
{
    QByteArray log;
    int second = 0;
    for (const Fix &f : fixes) {
        auto part = [](double value, int degreeDigits) {
            const double a = std::abs(value);
            const int degrees = int(a);
            return QStringLiteral("%1%2").arg(degrees, degreeDigits, 10, QLatin1Char('0')).arg((a - degrees) * 60, 7, 'f', 4, QLatin1Char('0'));
        };
        const QString body = QStringLiteral("GPRMC,0800%1.00,A,%2,%3,%4,%5,0.0,0.0,131226,,,A")
                                 .arg(second++, 2, 10, QLatin1Char('0'))
                                 .arg(part(f.latitude, 2), f.latitude >= 0 ? "N" : "S", part(f.longitude, 3), f.longitude >= 0 ? "E" : "W");
        quint8 sum = 0;
        for (char c : body.toLatin1())
            sum ^= quint8(c);
        log += '$' + body.toLatin1() + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
    }
    return log;
}

class SignInMapTest : public FieldScreenFixture {
protected:
    void replay(const QList<Fix> &fixes)
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("track.nmea"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(nmeaLog(fixes));
        file.close();
        kit::Config::setOverride(QStringLiteral("location/nmeaFile"), path);
        // A replay's first fix comes after its update interval of a second: the wait for a first
        // fix (10 s, scaled) must outlast that, or the replay counts as no location.
        if (!fixes.isEmpty())
            kit::TimeScale::setFactor(0.5);
    }
    void fixed(double latitude, double longitude)
    {
        kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("%1,%2").arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6));
    }
    MapsViewController *openSignIn()
    {
        auto *map = new MapsViewController(MapsViewController::SignInMode);
        push(map);
        return map;
    }
    bool waitForAddress(MapsViewController *map)
    {
        return test::waitUntil([&] { return !map->address().isEmpty(); });
    }
    void dismissAlert()
    {
        TestSurface::tapAlertButton(0);
        TestSurface::settle();
    }

    QTemporaryDir dir;
};

int pinNumber(kit::AnnotationView *view)
{
    auto *label = view ? qobject_cast<kit::Label *>(view->viewWithTag(MapsViewController::PinNumberTag)) : nullptr;
    return label ? label->text().toInt() : 0;
}

int numberLabels(kit::AnnotationView *view)
{
    int n = 0;
    for (kit::View *v : view->subviews())
        n += v->tag() == MapsViewController::PinNumberTag;
    return n;
}

} // namespace

TEST_F(SignInMapTest, SignsInWhereTheReplayedTrackEnds)
{
    // A walk through 东城, the last fix beside 东直门.
    replay({{39.9200, 116.4100}, {39.9250, 116.4150}, {39.9310, 116.4230}});
    server.on(SignPath, Reply::ok());
    MapsViewController *map = openSignIn();
    EXPECT_EQ(map->navigationBarView()->titleLabel()->text(), QStringLiteral("拜访签到"));
    EXPECT_EQ(map->navigationBarView()->rightButton()->currentTitle(), QStringLiteral("每日记录"));
    ASSERT_TRUE(test::waitUntil([&] {
        return map->leastLLocation() && std::abs(map->leastLLocation()->coordinate.latitude - 39.931) < 1e-6
            && !map->address().isEmpty();
    }, 30000));
    EXPECT_EQ(map->address(), QStringLiteral("北京市东城区"));
    // The map follows the position.
    EXPECT_NEAR(map->mapsVC()->centerCoordinate().latitude, 39.931, 1e-6);
    EXPECT_NEAR(map->mapsVC()->userLocation().location.coordinate.longitude, 116.423, 1e-6);
    screenshot(QStringLiteral("maps_sign_in"));

    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    EXPECT_FALSE(map->signInBtn()->isEnabled());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QString());
    EXPECT_EQ(alertMessage(), QStringLiteral("签到成功"));
    EXPECT_TRUE(map->signInBtn()->isEnabled());
    const test::RecordedRequest sent = server.last(SignPath);
    EXPECT_EQ(sent.field(QStringLiteral("latitude")), QStringLiteral("39.931000"));
    EXPECT_EQ(sent.field(QStringLiteral("longitude")), QStringLiteral("116.423000"));
    EXPECT_EQ(sent.field(QStringLiteral("address")), QStringLiteral("北京市东城区"));
    EXPECT_EQ(sent.field(QStringLiteral("access_token")), Token);
    const QDateTime signedAt = AccountInfo::sharedAccountInfo()->leastSucessDate();
    EXPECT_TRUE(signedAt.isValid());
    EXPECT_LE(std::abs(signedAt.secsTo(QDateTime::currentDateTime())), 5);
    dismissAlert();

    // At once again: refused by the interval, nothing sent.
    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), TooSoon);
    EXPECT_EQ(server.count(SignPath), 1);
}

TEST_F(SignInMapTest, TheIntervalCountsWholeSeconds)
{
    fixed(39.9288, 116.4164);
    server.on(SignPath, Reply::ok());
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(waitForAddress(map));
    struct Case {
        double secondsAgo;
        bool refused;
    };
    for (const Case c : {Case{299.9, true}, Case{10, true}, Case{300.0, false}, Case{4000, false}}) {
        server.clearRequests();
        AccountInfo::sharedAccountInfo()->setLeastSucessDate(QDateTime::currentDateTime().addMSecs(qint64(-c.secondsAgo * 1000)));
        ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
        ASSERT_TRUE(waitForAlert()) << c.secondsAgo;
        EXPECT_EQ(alertMessage(), c.refused ? TooSoon : QStringLiteral("签到成功")) << c.secondsAgo;
        EXPECT_EQ(server.count(SignPath), c.refused ? 0 : 1) << c.secondsAgo;
        dismissAlert();
    }
}

TEST_F(SignInMapTest, FailedSignInsLeaveTheIntervalOpen)
{
    fixed(39.9288, 116.4164);
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(waitForAddress(map));

    server.on(SignPath, Reply::refusal(QStringLiteral("今日签到次数已满"), QStringLiteral("3203")));
    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QString());
    EXPECT_EQ(alertMessage(), QStringLiteral("今日签到次数已满"));
    EXPECT_FALSE(AccountInfo::sharedAccountInfo()->leastSucessDate().isValid());
    dismissAlert();

    // Every failure, the expired session included, shows the network tip and no login.
    test::TipRecorder tips;
    for (const Reply &bad : {Reply::sessionExpired(), Reply::raw("oops"), Reply::raw("<html>gateway</html>"), Reply::raw("", "text/plain", 502)}) {
        server.on(SignPath, bad);
        ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
        EXPECT_TRUE(tips.waitFor(NetworkTip));
        EXPECT_TRUE(test::waitUntil([&] { return map->signInBtn()->isEnabled(); }));
        tips.clear();
    }
    EXPECT_EQ(shell->loginCount(), 0);
    EXPECT_FALSE(AccountInfo::sharedAccountInfo()->leastSucessDate().isValid());
}

TEST_F(SignInMapTest, NoAddressMeansNoSignIn)
{
    // Far from every district the app knows: no address comes, and a tap sends nothing.
    fixed(47.5, 98.0);
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(test::waitUntil([&] { return map->leastLLocation().has_value(); }));
    TestSurface::settle();
    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    TestSurface::settle();
    EXPECT_TRUE(map->signInBtn()->isEnabled());
    EXPECT_EQ(server.count(SignPath), 0);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

TEST_F(SignInMapTest, AnAddressIsSentWithTheFixItWasMadeFor)
{
    // A good fix in 东城, then one the geocoder cannot name: the address held stays, and a sign-in
    // sends it beside its own position, never beside the newer one.
    replay({{39.9288, 116.4164}, {47.5, 98.0}});
    server.on(SignPath, Reply::ok());
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(waitForAddress(map));
    ASSERT_TRUE(test::waitUntil([&] { return map->leastLLocation() && map->leastLLocation()->coordinate.latitude > 47; }, 30000));
    TestSurface::settle();
    EXPECT_EQ(map->address(), QStringLiteral("北京市东城区"));
    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("签到成功"));
    const test::RecordedRequest sent = server.last(SignPath);
    EXPECT_EQ(sent.field(QStringLiteral("address")), QStringLiteral("北京市东城区"));
    EXPECT_EQ(sent.field(QStringLiteral("latitude")), QStringLiteral("39.928800"));
    EXPECT_EQ(sent.field(QStringLiteral("longitude")), QStringLiteral("116.416400"));
}

namespace {

// A geocoder slower than the fixes: its answers wait until the test lets one through.
class SlowGeocoder : public kit::GeoCodeSearchDelegate {
public:
    explicit SlowGeocoder(MapsViewController *map) : map_(map) {}
    void onGetReverseGeoCodeResult(kit::GeoCodeSearch *searcher, const kit::ReverseGeoCodeResult &result, int code) override
    {
        held_.append({searcher, result, code});
    }
    int held() const { return int(held_.size()); }
    // Hands the map the held answer for a coordinate.
    bool release(const kit::MapCoordinate &at)
    {
        for (qsizetype i = 0; i < held_.size(); ++i) {
            if (held_[i].result.location == at) {
                const Answer a = held_.takeAt(i);
                map_->onGetReverseGeoCodeResult(a.searcher, a.result, a.code);
                return true;
            }
        }
        return false;
    }

private:
    struct Answer {
        kit::GeoCodeSearch *searcher;
        kit::ReverseGeoCodeResult result;
        int code;
    };
    MapsViewController *map_;
    QList<Answer> held_;
};

kit::UserLocation fixAt(const kit::MapCoordinate &at)
{
    kit::UserLocation location;
    location.location.coordinate = at;
    location.location.timestamp = QDateTime::currentDateTimeUtc();
    location.isUpdating = true;
    return location;
}

} // namespace

TEST_F(SignInMapTest, ASlowGeocodersAnswersCountForTheirOwnFixes)
{
    fixed(39.9288, 116.4164);
    server.on(SignPath, Reply::ok());
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(waitForAddress(map));
    map->locationService()->stopUserLocationService();
    SlowGeocoder slow(map);
    map->geocodesearch()->setDelegate(&slow);
    const kit::MapCoordinate chaoyang(39.9215, 116.4431), haidian(39.9599, 116.2981), dongcheng(39.9288, 116.4164);

    // Answers out of order: one older than the address held is dropped.
    map->didUpdateUserLocation(fixAt(dongcheng));
    map->didUpdateUserLocation(fixAt(chaoyang));
    ASSERT_TRUE(test::waitUntil([&] { return slow.held() == 2; }));
    ASSERT_TRUE(slow.release(chaoyang));
    EXPECT_EQ(map->address(), QStringLiteral("北京市朝阳区"));
    ASSERT_TRUE(slow.release(dongcheng));
    EXPECT_EQ(map->address(), QStringLiteral("北京市朝阳区"));

    // Each answer comes after the next fix: it is taken all the same, with its own coordinate,
    // and a sign-in sends that coordinate with it.
    map->didUpdateUserLocation(fixAt(haidian));
    map->didUpdateUserLocation(fixAt(dongcheng));
    ASSERT_TRUE(test::waitUntil([&] { return slow.held() == 2; }));
    ASSERT_TRUE(slow.release(haidian));
    EXPECT_EQ(map->address(), QStringLiteral("北京市海淀区"));
    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    ASSERT_TRUE(waitForAlert());
    const test::RecordedRequest sent = server.last(SignPath);
    EXPECT_EQ(sent.field(QStringLiteral("address")), QStringLiteral("北京市海淀区"));
    EXPECT_EQ(sent.field(QStringLiteral("latitude")), QStringLiteral("39.959900"));
    EXPECT_EQ(sent.field(QStringLiteral("longitude")), QStringLiteral("116.298100"));
    map->geocodesearch()->setDelegate(map);
}

TEST_F(SignInMapTest, LocationServicesOff)
{
    kit::Config::setOverride(QStringLiteral("location/enabled"), false);
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("打开“定位服务”来允许“Miravo”确定您的位置"));
    EXPECT_FALSE(map->signInBtn()->isEnabled());
    EXPECT_FALSE(map->locationService()->isLocating());
}

TEST_F(SignInMapTest, ASourceThatNeverGivesAFixCountsAsNoLocation)
{
    // A receiver that says nothing: the source is there, but no fix comes within the wait.
    replay({});
    const QString unavailable = QStringLiteral("打开“定位服务”来允许“Miravo”确定您的位置");
    MapsViewController *map = openSignIn();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), unavailable);
    EXPECT_FALSE(map->signInBtn()->isEnabled());
    EXPECT_FALSE(map->locationService()->isLocating());
    dismissAlert();

    // The locate button tries again: still nothing, the same answer.
    ASSERT_TRUE(TestSurface::tap(map->locationBtn()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), unavailable);
    EXPECT_FALSE(map->signInBtn()->isEnabled());
    dismissAlert();

    // Once a fix is to be had, the next try finds it and the sign-in works.
    fixed(39.9288, 116.4164);
    server.on(SignPath, Reply::ok());
    ASSERT_TRUE(TestSurface::tap(map->locationBtn()));
    ASSERT_TRUE(waitForAddress(map));
    EXPECT_TRUE(map->signInBtn()->isEnabled());
    ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("签到成功"));
}

TEST_F(SignInMapTest, RecordsOpenByRole)
{
    fixed(39.9288, 116.4164);
    server.on(StaffPath, Reply::ok(QJsonArray()));
    server.on(DatesPath, Reply::ok(QJsonObject{{"signDate", QJsonArray()}, {"totalRow", 0}}));
    for (const char *flag : {"0", "3"}) {
        AccountInfo::sharedAccountInfo()->setProxyAdminFlag(QString::fromLatin1(flag));
        MapsViewController *map = openSignIn();
        ASSERT_TRUE(test::waitUntil([&] { return map->locationService()->isLocating(); }));
        TestSurface::tap(map->navigationBarView()->rightButton());
        TestSurface::settle();
        kit::ViewController *top = TestSurface::topViewController();
        if (QLatin1String(flag) == QLatin1String("0"))
            EXPECT_NE(qobject_cast<MapsPersonnelViewController *>(top), nullptr);
        else
            EXPECT_NE(qobject_cast<MapsDateTableVC *>(top), nullptr);
        // Leaving for the records stops locating.
        EXPECT_FALSE(map->locationService()->isLocating());
        nav->popToViewController(base, false);
        TestSurface::settle();
    }
}

namespace {

QJsonObject point(const QJsonValue &id, const QJsonValue &lat, const QJsonValue &lon, const char *address)
{
    return QJsonObject{{"id", id}, {"latitude", lat}, {"longitude", lon}, {"address", QString::fromUtf8(address)},
                       {"signTime", QStringLiteral("2026-12-01 09:%1:00").arg(id.toVariant().toInt(), 2, 10, QLatin1Char('0'))}};
}

} // namespace

TEST_F(SignInMapTest, ADaysTrackIsPinnedInIdOrder)
{
    server.on(TrackPath, Reply::ok(QJsonArray{point(7, "39.9301", 116.4180, "东直门南大街"), point(3, 39.9287, "116.4166", "东四十条"),
                                              point(9, QJsonValue::Null, 116.4, "无坐标"), point("5", 39.9294, 116.4172, "王府井大街"),
                                              point(11, 39.93, QJsonValue(), "无经度")}));
    auto *map = new MapsViewController(MapsViewController::TrackMode);
    map->setDate(QStringLiteral("2026-12-01"));
    map->setUserID(QJsonValue(1003));
    push(map);
    ASSERT_TRUE(waitAnswered(map, TrackPath));
    TestSurface::settle();
    EXPECT_EQ(map->navigationBarView()->titleLabel()->text(), QStringLiteral("2026-12-01"));
    EXPECT_TRUE(map->signInBtn()->isHidden());
    EXPECT_TRUE(map->locationBtn()->isHidden());
    const test::RecordedRequest sent = server.last(TrackPath);
    EXPECT_EQ(sent.field(QStringLiteral("signDate")), QStringLiteral("2026-12-01"));
    EXPECT_EQ(sent.field(QStringLiteral("systemId")), QStringLiteral("1003"));

    // Points without a coordinate are left out; the others are pinned 3, 5, 7 and numbered 1 to 3.
    ASSERT_EQ(map->annotationArray().size(), 3);
    const QList<kit::PointAnnotation::Ptr> pins = map->mapsVC()->annotations();
    ASSERT_EQ(pins.size(), 3);
    const char *order[] = {"东四十条", "王府井大街", "东直门南大街"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pins[i]->title(), QString::fromUtf8(order[i]));
        EXPECT_EQ(pinNumber(map->mapsVC()->viewForAnnotation(pins[i])), i + 1);
    }
    EXPECT_NEAR(map->mapsVC()->centerCoordinate().latitude, 39.9301, 1e-9);
    EXPECT_NEAR(map->mapsVC()->centerCoordinate().longitude, 116.4180, 1e-9);
    // Each pin's foot stands on its coordinate.
    kit::AnnotationView *last = map->mapsVC()->viewForAnnotation(pins[2]);
    EXPECT_NEAR(last->frame().bottom(), map->mapsVC()->pointForCoordinate(pins[2]->coordinate()).y(), 0.5);
    screenshot(QStringLiteral("maps_track"));

    // The callout of a tapped pin shows its address and time.
    map->mapsVC()->selectAnnotation(pins[0]);
    TestSurface::settle();
    ASSERT_NE(map->mapsVC()->calloutView(), nullptr);
    EXPECT_TRUE(TestSurface::visibleTexts(map->mapsVC()->calloutView()).contains(QStringLiteral("东四十条")));
    screenshot(QStringLiteral("maps_track_callout"));
    map->mapsVC()->deselectAnnotation(pins[0]);

    // Panning far away gives the views back; panning back hands them out again, reused: each
    // still carries one number, that of the sign-in it now shows.
    const kit::MapCoordinate home = map->mapsVC()->centerCoordinate();
    map->mapsVC()->setCenterCoordinate(kit::MapCoordinate(31.23, 121.48));
    map->mapsVC()->layoutIfNeeded();
    TestSurface::settle();
    EXPECT_EQ(map->mapsVC()->viewForAnnotation(pins[0]), nullptr);
    map->mapsVC()->setCenterCoordinate(home);
    map->mapsVC()->layoutIfNeeded();
    TestSurface::settle();
    for (int i = 0; i < 3; ++i) {
        kit::AnnotationView *view = map->mapsVC()->viewForAnnotation(pins[i]);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(pinNumber(view), i + 1);
        EXPECT_EQ(numberLabels(view), 1);
    }
}

// Ids that are texts Qt reads as numbers but that are not finite ("nan", "inf", "1e999") sort as
// texts after the numbers: among the numbers they would leave the order undefined, and a "nan"
// between two numbers kept them out of order.
TEST_F(SignInMapTest, IdsThatAreNoFiniteNumberSortAsTexts)
{
    server.on(TrackPath, Reply::ok(QJsonArray{point(2, 39.92, 116.41, "二"), point("nan", 39.93, 116.42, "nan"),
                                              point(1, 39.91, 116.40, "一"), point("inf", 39.94, 116.43, "inf"),
                                              point("1e999", 39.95, 116.44, "1e999")}));
    auto *map = new MapsViewController(MapsViewController::TrackMode);
    map->setDate(QStringLiteral("2026-12-01"));
    push(map);
    ASSERT_TRUE(waitAnswered(map, TrackPath));
    TestSurface::settle();
    QStringList order;
    for (const kit::PointAnnotation::Ptr &pin : map->mapsVC()->annotations())
        order << pin->title();
    EXPECT_EQ(order, (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("1e999"), QStringLiteral("inf"),
                                  QStringLiteral("nan")}));
}

TEST_F(SignInMapTest, TheTrackAsksForAMemberOnlyAsAManager)
{
    struct Case {
        const char *flag;
        QJsonValue user;
        const char *systemId;   // null: not sent
    };
    const Case cases[] = {{"0", QJsonValue(1003), "1003"}, {"0", QJsonValue("1004"), "1004"}, {"0", QJsonValue(), nullptr},
                          {"3", QJsonValue(1003), nullptr}};
    server.on(TrackPath, Reply::ok(QJsonObject{{"not", "a list"}}));
    for (const Case &c : cases) {
        AccountInfo::sharedAccountInfo()->setProxyAdminFlag(QString::fromLatin1(c.flag));
        server.clearRequests();
        auto *map = new MapsViewController(MapsViewController::TrackMode);
        map->setDate(QStringLiteral("2026-12-02"));
        map->setUserID(c.user);
        push(map);
        ASSERT_TRUE(waitAnswered(map, TrackPath));
        const test::RecordedRequest sent = server.last(TrackPath);
        EXPECT_EQ(sent.hasField(QStringLiteral("systemId")), c.systemId != nullptr) << c.flag;
        if (c.systemId) {
            EXPECT_EQ(sent.field(QStringLiteral("systemId")), QString::fromLatin1(c.systemId));
        }
        // A result that is no list pins nothing and says nothing.
        EXPECT_TRUE(map->mapsVC()->annotations().isEmpty());
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        nav->popToViewController(base, false);
        TestSurface::settle();
    }
}

TEST_F(SignInMapTest, TrackFailures)
{
    test::TipRecorder tips;
    auto open = [this] {
        auto *map = new MapsViewController(MapsViewController::TrackMode);
        map->setDate(QStringLiteral("2026-12-03"));
        push(map);
        return map;
    };
    server.on(TrackPath, Reply::refusal(QStringLiteral("无权查看"), QStringLiteral("3401")));
    open();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("无权查看"));
    dismissAlert();
    server.on(TrackPath, Reply::sessionExpired());
    open();
    EXPECT_TRUE(tips.waitFor(NetworkTip));
    EXPECT_EQ(shell->loginCount(), 0);
}

TEST_F(SignInMapTest, LateRepliesFindNoScreen)
{
    // The screen leaves while its track request is held; the reply then finds nothing.
    server.on(TrackPath, Reply::ok(QJsonArray{point(1, 39.93, 116.41, "x")}).heldBack());
    QPointer<MapsViewController> map = new MapsViewController(MapsViewController::TrackMode);
    map->setDate(QStringLiteral("2026-12-04"));
    push(map);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(TrackPath) == 1; }));
    ASSERT_TRUE(TestSurface::tap(map->navigationBarView()->leftButton()));   // "返回"
    TestSurface::settle();
    EXPECT_TRUE(test::waitUntil([&] { return map.isNull(); }));
    server.releaseHeldReplies();
    TestSurface::settle();
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

// A sign-in sent before its map was left still counts once the server takes it: the next map
// refuses to sign in again within the interval, and the gone map is told nothing. A refusal that
// comes after the map has gone leaves the interval open.
TEST_F(SignInMapTest, ASignInSentCountsAfterItsMapIsLeft)
{
    fixed(39.9288, 116.4164);
    struct Case {
        const char *name;
        Reply reply;
        bool counts;
    };
    const Case cases[] = {{"Refused", Reply::refusal(QStringLiteral("今日签到次数已满"), QStringLiteral("3203")), false},
                          {"Accepted", Reply::ok(), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        AccountInfo::sharedAccountInfo()->setLeastSucessDate(QDateTime());
        server.on(SignPath, Reply(c.reply).heldBack());
        QPointer<MapsViewController> map = openSignIn();
        ASSERT_TRUE(waitForAddress(map));
        ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(SignPath) == 1; }));
        ASSERT_TRUE(TestSurface::tap(map->navigationBarView()->leftButton()));   // "返回"
        TestSurface::settle();
        ASSERT_TRUE(test::waitUntil([&] { return map.isNull(); }));
        server.releaseHeldReplies();
        if (c.counts) {
            EXPECT_TRUE(test::waitUntil([] { return AccountInfo::sharedAccountInfo()->leastSucessDate().isValid(); }));
        }
        TestSurface::settle();
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(AccountInfo::sharedAccountInfo()->leastSucessDate().isValid(), c.counts);

        // A new map at once.
        map = openSignIn();
        ASSERT_TRUE(waitForAddress(map));
        server.on(SignPath, Reply::ok());
        ASSERT_TRUE(TestSurface::tap(map->signInBtn()));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertMessage(), c.counts ? TooSoon : QStringLiteral("签到成功"));
        EXPECT_EQ(server.count(SignPath), c.counts ? 1 : 2);
        dismissAlert();
        ASSERT_TRUE(TestSurface::tap(map->navigationBarView()->leftButton()));   // "返回"
        TestSurface::settle();
        ASSERT_TRUE(test::waitUntil([&] { return map.isNull(); }));
    }
}
