// A new application as a staff member makes it, through the real screens against the business
// server on loopback: the wizard start, the hub, the legal-person step, the business step with the
// region picker and the MCC lists, back to the hub's verdict; then the app starts again and finds
// the record in the cache with every field.
#include "OnboardingFixture.h"
#include "core/merchants/MerchantsAddress.h"
#include "core/refdata/RefdataFixture.h"
#include "onboarding/CreateMerchantsBusinessInfoViewController.h"
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/SelectCityViewController.h"
#include "onboarding/SelectCountyViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/SelectedMarchantsTypeViewController.h"
#include "platform/Paths.h"
#include "support/TipRecorder.h"
#include "ui/CommonUIButton.h"
#include "ui/ImitateNavigationBarView.h"

#include <QJsonArray>

using namespace onboardingtest;
using kit::TestSurface;
using test::Reply;

namespace {

const QString LocatePath = QStringLiteral("/Corvella-Miravo/translate_lat_lon");
const QString GroupPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_group");
const QString MccPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_info");
// The record key is kStaffId and kMobile joined by "_"; the wizard's record must carry it as its
// memberId.
const QString Key = QStringLiteral("1001_13800138000");

// Fixture that serves the calls of a new application: account status for kMobile, an empty
// location answer, one MCC group and one MCC, with the region bundle loaded.
class NewApplicationTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        // The region picker and the county code 440104 checked after the restart come from this
        // bundle.
        kit::Paths::setBundle(refdatatest::buildBundle());
        server.on(accStatusPath(kMobile), Reply::ok());
        // The device's position is unknown to the server: the region is picked by hand.
        server.on(LocatePath, Reply::ok());
        // A single group, so row (0,0) of the group list is G07; the record later keeps its code
        // and type, not its numeric id.
        server.on(GroupPath, Reply::ok(QJsonObject{
            {QStringLiteral("dataList"), QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                                                                {QStringLiteral("code"), QStringLiteral("G07")},
                                                                {QStringLiteral("type"), QStringLiteral("农业服务")}}}}}));
        // A single MCC, so row (0,0) of the MCC list is 0742.
        server.on(MccPath, Reply::ok(QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("0742")},
                                                            {QStringLiteral("descr"), QStringLiteral("兽医服务")}}}));
    }

    // Settles on every poll because screens arrive after the run loop turns; on timeout it records
    // a failure and returns nullptr, which callers then assert against.
    template <class Screen>
    Screen *waitForTop()
    {
        Screen *screen = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            TestSurface::settle();
            screen = qobject_cast<Screen *>(top());
            return screen != nullptr;
        }));
        return screen;
    }
    static void tap(kit::Control *control)
    {
        EXPECT_TRUE(TestSurface::tap(control));
        TestSurface::settle();
    }
    // Taps the row of the list's sections that shows the name.
    template <class List, class Sections>
    static bool tapNamed(List *list, const Sections &sections, const QString &name)
    {
        for (int s = 0; s < sections.size(); ++s)
            for (int r = 0; r < sections.at(s).size(); ++r)
                if (sections.at(s).at(r).name() == name) {
                    TestSurface::selectRow(list->tableView(), kit::IndexPath(s, r));
                    TestSurface::settle();
                    return true;
                }
        return false;
    }
    // A row counts as ticked only when its cell exists, holds an image view tagged
    // DataEntryTickTagBase + row, and that view has a non-null image; a missing cell counts as
    // unticked.
    bool ticked(DataEntryViewController *hub, int row) const
    {
        kit::TableViewCell *cell = hub->dataEntryTabelView()->cellForRowAtIndexPath(kit::IndexPath(0, row));
        auto *tick = cell ? qobject_cast<kit::ImageView *>(cell->viewWithTag(DataEntryTickTagBase + row)) : nullptr;
        return tick && !tick->image().isNull();
    }
    QList<bool> ticks(DataEntryViewController *hub) const
    {
        QList<bool> out;
        for (int row = 0; row < 4; ++row)
            out << ticked(hub, row);
        return out;
    }
};

} // namespace

TEST_F(NewApplicationTest, FromTheWizardStartThroughEveryStepToTheHubsVerdictAndBackAfterARestart)
{
    // The wizard start: the merchant's mobile and the merchant tile.
    auto *wizard = show(new SelectedMarchantsTypeViewController);
    // The wizard start shows a busy tip while it loads; typing before it is gone would race the
    // load.
    ASSERT_TRUE(waitForTipGone());
    TestSurface::typeText(wizard->mobileTextField(), kMobile);
    // The tiles only accept taps once enabled after the mobile is typed; tapping earlier would not
    // open the hub.
    ASSERT_TRUE(test::waitUntil([wizard] { return wizard->tilesView()->tilesEnabled(); }));
    tap(wizard->tilesView()->mercahntsSelectedBtn());
    auto *hub = waitForTop<DataEntryViewController>();
    ASSERT_NE(hub, nullptr);
    // A fresh record: no row is ticked yet.
    EXPECT_EQ(ticks(hub), (QList<bool>{false, false, false, false}));

    // The photos, as the photo step leaves them in the record's folder.
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(record);
    // The record is keyed by staff and merchant mobile (see Key).
    EXPECT_EQ(record->memberId(), Key);
    // The nine photos are written straight to the record's image paths, standing in for the photo
    // step, so the hub's photo row can tick without that screen.
    for (const int photo : {MerchantsImageIdentifyFace, MerchantsImageIdentifyReverse, MerchantsImageUserAndIdentify,
                            MerchantsImageBankCard, MerchantsImageCheckoutCounter, MerchantsImageBusinessLicence,
                            MerchantsImageShopsDoorHeader, MerchantsImageShopsOverallView, MerchantsImageProduct})
        ASSERT_TRUE(savePhoto(*record, photo));

    // The legal person and the card reader, from the hub's second row.
    ASSERT_TRUE(TestSurface::selectRow(hub->dataEntryTabelView(), kit::IndexPath(0, DataEntryViewController::BasicInfoRow)));
    auto *legal = waitForTop<CreateMerchantsJudicialInfoViewController>();
    ASSERT_NE(legal, nullptr);
    TestSurface::typeText(legal->merchantsNameTextField(), QStringLiteral("王小明"));
    // Typed with a lowercase x; after the restart the record holds it with an uppercase X.
    TestSurface::typeText(legal->merchantsIdTextField(), QStringLiteral("11010519491231002x"));
    // This SN must never be checked by sn_status in this test, because the preview stops at the
    // open settlement section first.
    TestSurface::typeText(legal->SNNumberTextField(), QStringLiteral("880000000001"));
    tap(legal->nextStepBtn());

    // The business: name, licence number, region from the picker, address, MCC group and MCC.
    auto *business = waitForTop<CreateMerchantsBusinessInfoViewController>();
    ASSERT_NE(business, nullptr);
    // The business step starts with a request of its own; typing into it before that ends could be
    // overwritten.
    ASSERT_TRUE(test::waitUntil([business] { return !business->runningRequest().isRunning(); }));
    TestSurface::typeText(business->merchantsShopNameTextField(), QStringLiteral("老王宠物诊所"));
    TestSurface::typeText(business->businessLicenseNumTextField(), QStringLiteral("110105000123456"));
    tap(business->selectMerchantShopCityButton());
    // The picker is presented modally over the business step rather than pushed on the hub's
    // stack.
    ASSERT_TRUE(test::waitUntil([] { return TestSurface::presentedViewController() != nullptr; }));
    TestSurface::settle();
    // The picker is its own navigation stack with the province list on top; each tapped name
    // pushes the next list onto it.
    auto *picker = qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
    ASSERT_NE(picker, nullptr);
    auto *provinces = qobject_cast<SelectProvinceViewController *>(picker->topViewController());
    ASSERT_NE(provinces, nullptr);
    ASSERT_TRUE(tapNamed(provinces, provinces->sectionedProvinceArray(), QStringLiteral("广东省")));
    auto *cities = qobject_cast<SelectCityViewController *>(picker->topViewController());
    ASSERT_NE(cities, nullptr);
    ASSERT_TRUE(tapNamed(cities, cities->sectionedCities(), QStringLiteral("广州市")));
    auto *counties = qobject_cast<SelectCountyViewController *>(picker->topViewController());
    ASSERT_NE(counties, nullptr);
    ASSERT_TRUE(tapNamed(counties, counties->sectionedCounty(), QStringLiteral("越秀区")));
    // Picking the county closes the whole picker.
    ASSERT_TRUE(test::waitUntil([] {
        TestSurface::settle();
        return TestSurface::presentedViewController() == nullptr;
    }));
    // The button title is the province, city and county names joined without separators.
    EXPECT_EQ(business->selectMerchantShopCityButton()->currentTitle(), QStringLiteral("广东省广州市越秀区"));
    TestSurface::typeText(business->merchantShopDetailAddressTextField(), QStringLiteral("中山五路33号"));

    tap(business->scopeOfBusinessButton());
    auto *groups = waitForTop<CreateMerchantsBusinessScopeViewController>();
    ASSERT_NE(groups, nullptr);
    // businessScopeArray is empty until the group reply arrives; selecting a row before that would
    // select nothing.
    ASSERT_TRUE(test::waitUntil([groups] { return groups->businessScopeArray().has_value(); }));
    ASSERT_TRUE(TestSurface::selectRow(groups->tableView(), kit::IndexPath(0, 0)));
    auto *mccs = waitForTop<CreateMerchantsMCCInfoViewController>();
    ASSERT_NE(mccs, nullptr);
    ASSERT_TRUE(test::waitUntil([mccs] { return mccs->businessScopeArray().has_value(); }));
    ASSERT_TRUE(TestSurface::selectRow(mccs->tableView(), kit::IndexPath(0, 0)));
    // Picking an MCC returns to the business step itself, not to the group list under it.
    ASSERT_EQ(waitForTop<CreateMerchantsBusinessInfoViewController>(), business) << "the pick returns past the group list";
    EXPECT_EQ(business->MCCOfBusinessButton()->currentTitle(), QStringLiteral("兽医服务"));

    // Back at the hub: photos, basic and business information are complete; the settlement
    // section belongs to the bank step and is still open, which the preview names.
    tap(business->navigationBar()->leftButton());
    // Back from the business step lands on the same hub object.
    ASSERT_EQ(waitForTop<DataEntryViewController>(), hub);
    // Photos, basic and business are complete; settlement belongs to the bank step and stays open.
    EXPECT_EQ(ticks(hub), (QList<bool>{true, true, true, false}));
    EXPECT_EQ(hub->previewBtn()->buttonColor(), 5);
    // Records tips from here on, so only the preview's tip is looked for.
    const test::TipRecorder tips;
    tap(hub->previewBtn());
    EXPECT_TRUE(tips.texts().contains(QStringLiteral("请先补全结算信息"))) << tips.texts().join(u'|').toStdString();
    // No sn_status request for the typed SN was made.
    EXPECT_EQ(server.count(snStatusPath(QStringLiteral("880000000001"))), 0);

    // The app starts again: the record comes back from the cache with what every step wrote.
    nav->popToRootViewController(false);
    TestSurface::settle();
    // Dropping the in-memory record makes the next setup read it back from the cache, as after an
    // app restart.
    MerchantsInfo::deleteFromMemory();
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
    const MerchantsInfo::Ptr again = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->account(), kMobile);
    EXPECT_EQ(again->merchantType(), 2);
    // The merchant's day limit, 10000000 fen from the fixture, stored when the merchant tile was
    // tapped.
    EXPECT_EQ(again->payDayLimited(), QStringLiteral("100,000"));
    EXPECT_EQ(again->applierName(), QStringLiteral("王小明"));
    EXPECT_EQ(again->identifyID(), QStringLiteral("11010519491231002X"));
    EXPECT_EQ(again->snNumber(), QStringLiteral("880000000001"));
    EXPECT_EQ(again->merchantShopName(), QStringLiteral("老王宠物诊所"));
    EXPECT_EQ(again->businessLicenceCodeNumber(), QStringLiteral("110105000123456"));
    EXPECT_TRUE(again->hasBusinessLicense());
    // The county code comes from the region bundle for the county picked as 越秀区.
    EXPECT_EQ(again->merchantShopAddress()->countyCode(), QStringLiteral("440104"));
    EXPECT_EQ(again->merchantShopAddress()->countyName(), QStringLiteral("广东省广州市越秀区"));
    EXPECT_EQ(again->merchantShopAddress()->detailAddress(), QStringLiteral("中山五路33号"));
    // The group's code, not its numeric id 7.
    EXPECT_EQ(again->codeid(), QStringLiteral("G07"));
    EXPECT_EQ(again->businessScopeName(), QStringLiteral("农业服务"));
    EXPECT_EQ(again->MCCcode(), QStringLiteral("0742"));
    EXPECT_EQ(again->MCCName(), QStringLiteral("兽医服务"));

    // The hub opened on the restored record gives the same verdict.
    auto *reopened = show(new DataEntryViewController);
    // The hub works its ticks out from the restored record alone.
    EXPECT_EQ(ticks(reopened), (QList<bool>{true, true, true, false}));
}
