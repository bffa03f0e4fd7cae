// The region picker over the real region store, presented as every caller presents it: the
// located row (from the record or from translate_lat_lon on loopback), the letter sections and
// index, Chongqing under C, a county handed back once before the picker closes, and "取消".
#include "ListScreenFixture.h"

#include "core/LocationManager.h"
#include "core/refdata/CityDataManager.h"
#include "onboarding/SelectCityViewController.h"
#include "onboarding/SelectCountyViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "support/TipRecorder.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QJsonArray>
#include <QJsonObject>

using kit::TestSurface;
using namespace onboardingtest;

namespace {

const QString TranslatePath = QStringLiteral("/Corvella-Miravo/translate_lat_lon");

// Province and city codes are fixed; the district code is a parameter so a reply without one can
// be built for the NoDistrict case.
QJsonObject locatedResult(const QString &province, const QString &city, const QString &districtCode)
{
    return QJsonObject{{QStringLiteral("provCode"), QStringLiteral("440000")},
                       {QStringLiteral("provName"), province},
                       {QStringLiteral("cityCode"), QStringLiteral("440100")},
                       {QStringLiteral("cityName"), city},
                       {QStringLiteral("districtCode"), districtCode},
                       {QStringLiteral("districtName"), QStringLiteral("越秀区")}};
}

// Returns the first matching row, or a default IndexPath when the name is in no section; tap
// asserts the path is valid.
template <class T>
kit::IndexPath pathOf(const QList<QList<T>> &sections, const QString &name)
{
    for (int s = 0; s < sections.size(); ++s)
        for (int r = 0; r < sections.at(s).size(); ++r)
            if (sections.at(s).at(r).name() == name)
                return kit::IndexPath(s, r);
    return {};
}

template <class T>
QStringList namesOf(const QList<T> &entries)
{
    QStringList names;
    for (const T &e : entries)
        names << e.name();
    return names;
}

// The text a row shows on screen.
QString shownText(kit::TableView *table, const kit::IndexPath &path)
{
    // The row is scrolled into view so a cell can be had; without a cell the text is "<no cell>",
    // which matches no expected name.
    table->scrollToRowAtIndexPath(path, kit::TableViewScrollPosition::None, false);
    auto *cell = dynamic_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath(path));
    return cell ? cell->customLabel()->text() : QStringLiteral("<no cell>");
}

// Fixture that presents the province picker modally over the list fixture's form and records each
// county code handed back.
class RegionPickerTest : public ListScreenFixture {
protected:
    void SetUp() override
    {
        ListScreenFixture::SetUp();
        // The tests read real provinces, cities and counties, so the store must have opened.
        ASSERT_TRUE(CityDataManager::defaultManager()->context()) << "the app package's region store";
    }

    SelectProvinceViewController *present()
    {
        auto *picker = new SelectProvinceViewController;
        // Records the code and whether the picker is still presented and not yet being dismissed
        // at that moment, so the order of hand-back and close can be checked.
        picker->setCountySelectedBlock([this](const County &county) {
            picked << county.code();
            kit::ViewController *shown = TestSurface::presentedViewController();
            pickedWhilePresented << (shown && !shown->isBeingDismissed());
        });
        auto *pickerNav = new kit::NavigationController(picker);
        // Each list draws its own bar, so the picker stack hides its bar as the app's stack does.
        pickerNav->setNavigationBarHidden(true);
        form->presentViewController(pickerNav, true);
        TestSurface::settle();
        return picker;
    }

    // Null once the picker is closed.
    static kit::NavigationController *pickerNav()
    {
        return qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
    }
    // Null when the picker is closed or its top list is of another type.
    template <class T>
    static T *top()
    {
        kit::NavigationController *n = pickerNav();
        return n ? qobject_cast<T *>(n->topViewController()) : nullptr;
    }
    // Asserting validity first stops a name that pathOf could not find from being tapped as an
    // empty path.
    static void tap(RegionListViewController *list, const kit::IndexPath &path)
    {
        ASSERT_TRUE(path.isValid());
        ASSERT_TRUE(TestSurface::selectRow(list->tableView(), path));
        TestSurface::settle();
    }
    // The located row of the province list as it shows.
    static QString locatedRow(SelectProvinceViewController *list) { return shownText(list->tableView(), kit::IndexPath(0, 0)); }
    // Closed means nothing presented and the form in sight again.
    bool pickerClosed() const { return TestSurface::presentedViewController() == nullptr && form->isVisible(); }

    QStringList picked;
    QList<bool> pickedWhilePresented;
};

} // namespace

TEST_F(RegionPickerTest, LocatedRegionFromTheRecordLeadsToTheCountyThatIsHandedBackOnceBeforeTheClose)
{
    // Stored located names: the picker must use them and ask translate_lat_lon nothing.
    record()->setLocationProvinceStr(QStringLiteral("广东省"));
    record()->setLocationCityStr(QStringLiteral("广州市"));
    SelectProvinceViewController *provinces = present();
    ASSERT_EQ(pickerNav()->topViewController(), provinces);
    EXPECT_TRUE(pickerNav()->isNavigationBarHidden());
    EXPECT_EQ(provinces->navigationBar()->titleLabel()->text(), QStringLiteral("选择省份"));
    EXPECT_EQ(locatedRow(provinces), QStringLiteral("广东省"));
    // The located province is resolved from the stored name against the store.
    ASSERT_TRUE(provinces->temporaryprovince());
    test::saveScreenshot(window.get(), QStringLiteral("region_province"));

    tap(provinces, kit::IndexPath(0, 0));
    auto *cities = top<SelectCityViewController>();
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(cities->navigationBar()->titleLabel()->text(), QStringLiteral("选择城市"));
    EXPECT_EQ(cities->currentSelectedProvince()->name(), QStringLiteral("广东省"));
    // A city list opened from the located row gets a "#" section first holding the located city,
    // and its index titles include that "#".
    EXPECT_EQ(cities->sectionTitles().value(0), QStringLiteral("#"));
    EXPECT_EQ(shownText(cities->tableView(), kit::IndexPath(0, 0)), QStringLiteral("广州市"));
    EXPECT_EQ(cities->tableView()->sectionIndexTitles(), cities->sectionTitles());
    test::saveScreenshot(window.get(), QStringLiteral("region_city_located"));

    tap(cities, kit::IndexPath(0, 0));
    auto *counties = top<SelectCountyViewController>();
    ASSERT_NE(counties, nullptr);
    EXPECT_EQ(counties->navigationBar()->titleLabel()->text(), QStringLiteral("选择县区"));
    EXPECT_EQ(counties->currentSelectCity()->name(), QStringLiteral("广州市"));
    // The county list gets no located section.
    EXPECT_FALSE(counties->sectionTitles().contains(QStringLiteral("#")));
    test::saveScreenshot(window.get(), QStringLiteral("region_county"));

    // 越秀区 is looked up by name since its position depends on the store's sections.
    const kit::IndexPath yuexiu = pathOf(counties->sectionedCounty(), QStringLiteral("越秀区"));
    ASSERT_TRUE(TestSurface::selectRow(counties->tableView(), yuexiu));
    // A second tap while the picker closes changes nothing.
    TestSurface::selectRow(counties->tableView(), yuexiu);
    // The second tap did not hand the county back again.
    EXPECT_EQ(picked, QStringList{QStringLiteral("440104")});
    // The single hand-back ran while the picker was still presented and not yet dismissing.
    EXPECT_EQ(pickedWhilePresented, QList<bool>{true}) << "the county is handed back before the picker closes";
    EXPECT_TRUE(test::waitUntil([&] { TestSurface::settle(); return pickerClosed(); }));
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(server.count(TranslatePath), 0);
}

// A stored location and whether tapping its located row opens a city list.
struct StoredCase {
    const char *name;
    const char *province;
    const char *city;
    bool leadsOn;   // the located row opens the located province's cities
};

class StoredLocation : public RegionPickerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredLocation, ShowsTheStoredProvinceWithoutARequest)
{
    // EmptyName shows an empty row that leads nowhere; UnknownProvince shows the unknown name but
    // stays on provinces; UnknownCity opens Guangdong's cities with an inert city row.
    const StoredCase c = GetParam();
    record()->setLocationProvinceStr(QString::fromUtf8(c.province));
    record()->setLocationCityStr(QString::fromUtf8(c.city));
    SelectProvinceViewController *provinces = present();
    EXPECT_EQ(locatedRow(provinces), QString::fromUtf8(c.province));

    tap(provinces, kit::IndexPath(0, 0));
    EXPECT_EQ(top<SelectCityViewController>() != nullptr, c.leadsOn);
    if (c.leadsOn) {
        // A located city the store does not know leaves the city list's located row inert.
        SelectCityViewController *cities = top<SelectCityViewController>();
        EXPECT_EQ(shownText(cities->tableView(), kit::IndexPath(0, 0)), QString::fromUtf8(c.city));
        // The unknown city resolves to no city in the store.
        EXPECT_FALSE(cities->temporaryCity());
        tap(cities, kit::IndexPath(0, 0));
        EXPECT_EQ(top<SelectCityViewController>(), cities);
    } else {
        EXPECT_EQ(top<SelectProvinceViewController>(), provinces);
    }
    // Gives a stray request time to arrive before counting none.
    test::spin(100);
    EXPECT_EQ(server.count(TranslatePath), 0);
}

INSTANTIATE_TEST_SUITE_P(Record, StoredLocation,
                         ::testing::Values(StoredCase{"EmptyName", "", "", false},
                                           StoredCase{"UnknownProvince", "火星省", "火星市", false},
                                           StoredCase{"UnknownCity", "广东省", "火星市", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RegionPickerTest, LocationRequestSendsTheLatestPositionAndStoresTheNamesInTheRecord)
{
    // A fixed coordinate for the location manager in place of a device fix.
    kit::Config::setOverride(QStringLiteral("location/fixed"), QStringLiteral("23.129163,113.264435"));
    LocationManager::sharedLocationManager()->updateLocation();
    // A latitude of 0 is taken as no fix yet; the picker reads the latest coordinate when it asks.
    ASSERT_TRUE(test::waitUntil([] { return LocationManager::sharedLocationManager()->latestCoordinate().latitude != 0; }));
    // Registered before the picker is presented, since the picker asks when it opens.
    server.on(TranslatePath, test::Reply::ok(locatedResult(QStringLiteral("广东省"), QStringLiteral("广州市"), QStringLiteral("440104"))));

    SelectProvinceViewController *provinces = present();
    ASSERT_TRUE(test::waitUntil([&] { return locatedRow(provinces) == QStringLiteral("广东省"); }));
    const test::RecordedRequest sent = server.last(TranslatePath);
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    // The coordinates travel as query values, exactly as they were fixed.
    EXPECT_EQ(sent.queryValue(QStringLiteral("latitude")), QStringLiteral("23.129163"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("longitude")), QStringLiteral("113.264435"));
    // A located reply writes the province and city names into the record, which is what spares the
    // next picker a request.
    EXPECT_EQ(record()->locationProvinceStr(), QStringLiteral("广东省"));
    EXPECT_EQ(record()->locationCityStr(), QStringLiteral("广州市"));
    EXPECT_EQ(provinces->citystr(), QStringLiteral("广州市"));
    ASSERT_TRUE(provinces->temporaryprovince());
    EXPECT_EQ(provinces->temporaryprovince()->name(), QStringLiteral("广东省"));

    // The next picker of the same record asks nothing.
    TestSurface::tap(TestSurface::findButton(provinces->view(), QStringLiteral("取消")));
    // Cancel closes the picker; the next one is a new list over the same record.
    ASSERT_TRUE(test::waitUntil([&] { TestSurface::settle(); return pickerClosed(); }));
    SelectProvinceViewController *again = present();
    EXPECT_EQ(locatedRow(again), QStringLiteral("广东省"));
    test::spin(100);
    // Still the single request of the first picker.
    EXPECT_EQ(server.count(TranslatePath), 1);
}

// A reply to the location request and what the picker must show and tell afterwards.
struct LocateCase {
    const char *name;
    test::Reply reply;
    const char *row;              // the located row afterwards
    bool namesWritten;            // the record's located names were set
    enum Told { Nothing, Login, NetworkTip } told;
};

class LocateReplies : public RegionPickerTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateReplies, LocatedRowAndRecordFollowTheReply)
{
    const LocateCase c = GetParam();
    server.on(TranslatePath, c.reply);
    test::TipRecorder tips;
    SelectProvinceViewController *provinces = present();
    // Waits for the request to be sent and finished, so the row and record are read after the
    // reply was handled.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(TranslatePath) == 1 && !provinces->runningRequest().isRunning(); }));
    TestSurface::settle();

    EXPECT_EQ(locatedRow(provinces), QString::fromUtf8(c.row));
    // A located name counts as written when non-null, so an empty but set name still counts.
    EXPECT_EQ(!record()->locationProvinceStr().isNull(), c.namesWritten);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr) << "a failed location is told in its row only";
    // Only an expired session brings up the login, over the province list.
    EXPECT_EQ(shell->loginPresentedOver(provinces), c.told == LocateCase::Login);
    if (c.told == LocateCase::NetworkTip) {
        EXPECT_TRUE(tips.waitFor(NetworkTip));
    } else {
        EXPECT_FALSE(tips.texts().contains(NetworkTip));
    }

    // The letter sections stay usable whatever happened.
    tap(provinces, pathOf(provinces->sectionedProvinceArray(), QStringLiteral("河南省")));
    EXPECT_NE(top<SelectCityViewController>(), nullptr);
}

// Refusal and expiry show "定位失败" without a network tip; a null or list result leaves the row
// empty; replies that are no answer show "定位失败" and the network tip.
INSTANTIATE_TEST_SUITE_P(
    Replies, LocateReplies,
    ::testing::Values(
        LocateCase{"Located", test::Reply::ok(locatedResult(QStringLiteral("广东省"), QStringLiteral("广州市"), QStringLiteral("440104"))),
                   "广东省", true, LocateCase::Nothing},
        // Without a district the row stays empty, but the names are kept for the next list.
        LocateCase{"NoDistrict", test::Reply::ok(locatedResult(QStringLiteral("广东省"), QStringLiteral("广州市"), QString())), "",
                   true, LocateCase::Nothing},
        LocateCase{"NullResult", test::Reply::ok(QJsonValue::Null), "", false, LocateCase::Nothing},
        LocateCase{"ListResult", test::Reply::ok(QJsonArray{1, 2}), "", false, LocateCase::Nothing},
        LocateCase{"Refused", test::Reply::refusal(QStringLiteral("无法定位"), QStringLiteral("3001")), "定位失败", false,
                   LocateCase::Nothing},
        LocateCase{"Expired", test::Reply::sessionExpired(), "定位失败", false, LocateCase::Login},
        LocateCase{"NotJson", test::Reply::raw("<html>gateway error</html>"), "定位失败", false, LocateCase::NetworkTip},
        LocateCase{"Short", test::Reply::raw("{}"), "定位失败", false, LocateCase::NetworkTip},
        LocateCase{"WithoutReturnCode", test::Reply::json(QJsonObject{{QStringLiteral("result"), QStringLiteral("广东省广州市")}}),
                   "定位失败", false, LocateCase::NetworkTip},
        LocateCase{"ServerError", test::Reply::raw("internal error, please retry later", QStringLiteral("text/plain"), 500),
                   "定位失败", false, LocateCase::NetworkTip}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RegionPickerTest, PushingACityListCancelsTheLocationRequest)
{
    // The reply is held back until released, so the request is still running when the city list is
    // pushed.
    server.on(TranslatePath,
              test::Reply::ok(locatedResult(QStringLiteral("广东省"), QStringLiteral("广州市"), QStringLiteral("440104"))).heldBack());
    SelectProvinceViewController *provinces = present();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(TranslatePath) == 1; }));
    ASSERT_TRUE(provinces->runningRequest().isRunning());
    // Kept to check cancellation after the list that started it has been covered.
    const LMRequest::Ptr request = provinces->runningRequest().request();

    tap(provinces, pathOf(provinces->sectionedProvinceArray(), QStringLiteral("北京市")));
    ASSERT_NE(top<SelectCityViewController>(), nullptr);
    EXPECT_TRUE(request->isCancelled());

    server.releaseHeldReplies();   // the answer comes after the request was cancelled
    // Time for the released reply to be delivered, had it not been cancelled.
    test::spin(300);
    pickerNav()->popViewController(false);
    TestSurface::settle();
    // The late reply changed neither the row nor the record.
    EXPECT_EQ(locatedRow(provinces), QString());
    EXPECT_TRUE(record()->locationProvinceStr().isNull());
    EXPECT_EQ(server.count(TranslatePath), 1) << "not sent again while the list lives";
}

TEST_F(RegionPickerTest, LetterSectionsAndIndexFileChongqingUnderC)
{
    // A stored located province makes the "#" located section appear before the letters.
    record()->setLocationProvinceStr(QStringLiteral("重庆市"));
    SelectProvinceViewController *provinces = present();
    const QStringList letters = Province::provinceSectionIndexTitles();
    EXPECT_EQ(provinces->sectionIndexTitles(), letters);
    // Section titles are "#" and then every letter; the table's index shows the same titles, and
    // section 0 is headed "自动定位".
    EXPECT_EQ(provinces->sectionTitles(), QStringList{QStringLiteral("#")} + letters);
    EXPECT_EQ(provinces->tableView()->sectionIndexTitles(), provinces->sectionTitles());
    auto *header = dynamic_cast<CreateMerchantsSectionHeaderView *>(provinces->tableView()->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->sectionTitle(), QStringLiteral("自动定位"));

    // Greater than 0 because section 0 is the located section.
    const int c = int(provinces->sectionTitles().indexOf(QStringLiteral("C")));
    ASSERT_GT(c, 0);
    // Chongqing is filed under C, alone.
    EXPECT_EQ(namesOf(provinces->sectionedProvinceArray().at(c)), QStringList{QStringLiteral("重庆市")});
    EXPECT_EQ(pathOf(provinces->sectionedProvinceArray(), QStringLiteral("浙江省")).section,
              provinces->sectionTitles().indexOf(QStringLiteral("Z")));
    // The H section holds exactly these six provinces, in this order.
    EXPECT_EQ(namesOf(provinces->sectionedProvinceArray().at(provinces->sectionTitles().indexOf(QStringLiteral("H")))),
              (QStringList{QStringLiteral("海南省"), QStringLiteral("河北省"), QStringLiteral("黑龙江省"), QStringLiteral("河南省"),
                           QStringLiteral("湖北省"), QStringLiteral("湖南省")}));

    // A tap on an index letter brings its section to the top.
    const int h = int(provinces->sectionTitles().indexOf(QStringLiteral("H")));
    provinces->tableView()->selectSectionIndex(h);
    // Selecting an index letter scrolls so the section's top meets the content offset.
    EXPECT_DOUBLE_EQ(provinces->tableView()->contentOffset().y(), provinces->tableView()->rectForSection(h).top());

    // A province reached by its letter: no located section in its city list.
    tap(provinces, kit::IndexPath(c, 0));
    SelectCityViewController *cities = top<SelectCityViewController>();
    ASSERT_NE(cities, nullptr);
    // A province reached by letter gives its city list no located city, hence no "#" section.
    EXPECT_TRUE(cities->locationCity().isNull());
    EXPECT_FALSE(cities->sectionTitles().contains(QStringLiteral("#")));
    EXPECT_EQ(cities->tableView()->sectionIndexTitles(), cities->sectionIndexTitles());
    // Chongqing's 市辖区 is filed under S.
    const kit::IndexPath districts = pathOf(cities->sectionedCities(), QStringLiteral("市辖区"));
    EXPECT_EQ(cities->sectionTitles().value(districts.section), QStringLiteral("S"));

    tap(cities, districts);
    SelectCountyViewController *counties = top<SelectCountyViewController>();
    ASSERT_NE(counties, nullptr);
    tap(counties, pathOf(counties->sectionedCounty(), QStringLiteral("渝中区")));
    // Picking 渝中区 hands back 500103, once.
    EXPECT_EQ(picked, QStringList{QStringLiteral("500103")});
}

// The lists have no deletion: a finger swiped sideways over a row, as over a row that could be
// deleted, brings up no "删除", picks nothing, opens nothing and leaves the rows where they were;
// the next tap on the row then opens it as usual (an open "删除" would swallow it).
TEST_F(RegionPickerTest, ASidewaysSwipeOnARowOffersNoDeletionAndChangesNothing)
{
    record()->setLocationProvinceStr(QStringLiteral("广东省"));
    record()->setLocationCityStr(QStringLiteral("广州市"));
    SelectProvinceViewController *provinces = present();
    kit::TableView *table = provinces->tableView();
    const kit::IndexPath anhui = pathOf(provinces->sectionedProvinceArray(), QStringLiteral("安徽省"));
    ASSERT_TRUE(anhui.isValid());
    // One located row and one letter row, since the two live in different sections.
    const QList<QPair<const char *, kit::IndexPath>> rows = {{"located row", kit::IndexPath(0, 0)}, {"letter row", anhui}};
    for (const auto &[what, path] : rows) {
        SCOPED_TRACE(what);
        const QPointF offset = table->contentOffset();
        // The row rectangle is in content coordinates; subtracting the offset gives the point in
        // the table's view.
        const QPointF onRow = table->rectForRowAtIndexPath(path).center() - offset;
        ASSERT_TRUE(TestSurface::reachPoint(table, onRow));
        // A 200-point drag to the left, the gesture that would reveal a delete button.
        ASSERT_TRUE(TestSurface::drag(table, onRow, QPointF(-200, 0)));
        TestSurface::settle();
        EXPECT_EQ(TestSurface::findButton(table, QStringLiteral("删除")), nullptr);
        EXPECT_EQ(pickerNav()->topViewController(), provinces);
        EXPECT_TRUE(picked.isEmpty());
        // The swipe did not scroll the table either.
        EXPECT_EQ(table->contentOffset(), offset);
        EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
        kit::TableViewCell *cell = table->cellForRowAtIndexPath(path);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->isHighlighted());
    }
    EXPECT_EQ(locatedRow(provinces), QStringLiteral("广东省"));

    // With no "删除" left open, the tap reaches the located row and opens Guangdong's cities.
    tap(provinces, kit::IndexPath(0, 0));
    auto *cities = top<SelectCityViewController>();
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(cities->currentSelectedProvince()->name(), QStringLiteral("广东省"));
}

// Parameter is how many lists deep Cancel is tapped: 0 provinces, 1 cities, 2 counties.
class CancelAtDepth : public RegionPickerTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelAtDepth, CancelClosesTheWholePickerWithoutChoosing)
{
    record()->setLocationProvinceStr(QStringLiteral("广东省"));
    record()->setLocationCityStr(QStringLiteral("广州市"));
    present();
    // Row (0,0) is the located row at each level, which leads on from the stored Guangdong and
    // Guangzhou.
    for (int depth = 0; depth < GetParam(); ++depth)
        tap(qobject_cast<RegionListViewController *>(pickerNav()->topViewController()), kit::IndexPath(0, 0));
    auto *list = qobject_cast<RegionListViewController *>(pickerNav()->topViewController());
    ASSERT_NE(list, nullptr);
    // Each tap pushed exactly one list.
    EXPECT_EQ(pickerNav()->viewControllers().size(), GetParam() + 1);

    ASSERT_TRUE(TestSurface::tap(TestSurface::findButton(list->view(), QStringLiteral("取消"))));
    EXPECT_TRUE(test::waitUntil([&] { TestSurface::settle(); return pickerClosed(); }));
    // Cancel at any depth hands back no county.
    EXPECT_TRUE(picked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lists, CancelAtDepth, ::testing::Values(0, 1, 2));
