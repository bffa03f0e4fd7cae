// The change of merchant type, from the hub and in the correction of a rejected application.
#include "OnboardingFixture.h"
#include "onboarding/MerchantsTypeModifyViewController.h"
#include "onboarding/MerchantsTypeTilesView.h"

using namespace onboardingtest;
using kit::TestSurface;
using test::Reply;

namespace {

// Fixture that starts each test with a shared record keyed by kMobile whose account is also
// kMobile, so the type page has a record to change.
class TypeChangeTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        // Set up before it is fetched: OnboardingTest::SetUp has just deleted the in-memory
        // record, so sharedMerchantsInfo depends on this call having made one.
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(kMobile);
        record = MerchantsInfo::sharedMerchantsInfo();
        record->setAccount(kMobile);
    }
    // Opens the page over `below` (pushed first) and waits for its limits.
    MerchantsTypeModifyViewController *openOver(const QList<kit::ViewController *> &below, bool correction)
    {
        // The screens are pushed without animation in the given order, so the page lands directly
        // over the last one; the tests rely on that screen becoming top again after a tap or back.
        for (kit::ViewController *screen : below)
            nav->pushViewController(screen, false);
        // Held in a QPointer, so the field turns null once the page is popped and destroyed
        // instead of dangling.
        change = new MerchantsTypeModifyViewController;
        change->setIsModifyMerChants(correction);
        // Only a correction gets a next-screen factory; its object name is what
        // InACorrectionATapGoesOnToAFreshForm waits for on top of the stack.
        if (correction)
            change->setNextScreenFactory([this] {
                auto *form = new kit::ViewController;
                form->setObjectName(QStringLiteral("fresh correction form"));
                return form;
            });
        show(change.data());
        // The page shows a busy tip while it loads the limits from ConfigPath; labels and taps are
        // only meaningful after it is gone.
        EXPECT_TRUE(waitForTipGone());
        return change;
    }
    void tap(bool personal)
    {
        // The flag picks the individual tile when true and the merchant tile otherwise, matching
        // the `taps` list of the table test.
        TestSurface::tap(personal ? change->tilesView()->personalSelectedBtn() : change->tilesView()->mercahntsSelectedBtn());
        TestSurface::settle();
    }

    MerchantsInfo::Ptr record;
    QPointer<MerchantsTypeModifyViewController> change;
};

} // namespace

TEST_F(TypeChangeTest, ATapSavesTheTypeAndWhetherMerchantPhotosAreOwed)
{
    struct Case {
        const char *name;
        int originalType;
        QList<bool> taps;   // true: the individual tile
        int type;
        bool addPhotos;
        QString limit;
    } cases[] = {
        {"a new application becomes a merchant", 0, {false}, 2, false, QStringLiteral("100,000")},
        {"a corrected individual business becomes a merchant", 1, {false}, 2, true, QStringLiteral("100,000")},
        {"and back to an individual business", 1, {false, true}, 1, false, QStringLiteral("50,000")},
        {"a corrected merchant stays a merchant", 2, {false}, 2, false, QStringLiteral("100,000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record->setOriginalMerchantType(c.originalType);
        // A new application (original type 0) starts as an individual (1); otherwise the current
        // type equals the original. Example: original 1, one merchant tap gives type 2 and owes
        // merchant photos; original 2 with the same tap owes none.
        record->setMerchantType(c.originalType == 0 ? 1 : c.originalType);
        for (bool personal : c.taps) {
            // A fresh hub for each tap, since a tap pops the page straight back to the screen
            // below it.
            auto *hub = new kit::ViewController;
            openOver({hub}, false);
            tap(personal);
            ASSERT_TRUE(test::waitUntil([hub, this] { return top() == hub; })) << "returns at once";
            // Empties the stack so the next tap or case opens the page over a new hub, not over
            // the old one.
            nav->popToRootViewController(false);
            TestSurface::settle();
        }
        // The limit strings are the fixture's fen values over 100: merchantDayQuota 10000000 gives
        // "100,000", personalDayQuota "5000000" gives "50,000".
        EXPECT_EQ(record->merchantType(), c.type);
        EXPECT_EQ(record->isAddPic(), c.addPhotos);
        EXPECT_EQ(record->payDayLimited(), c.limit);
        // Reading back through loadMerchantsInfoWithMemberId proves the tap wrote the cache, not
        // only the in-memory record.
        const MerchantsInfo::Ptr cached = MerchantsInfo::loadMerchantsInfoWithMemberId(kMobile);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->merchantType(), c.type);
        EXPECT_EQ(cached->isAddPic(), c.addPhotos);
    }
    EXPECT_EQ(record->account(), kMobile) << "the mobile is not changed";
    // Every recorded request must be the config call.
    for (const test::RecordedRequest &r : server.requests())
        EXPECT_EQ(r.path, ConfigPath) << "no account check on this page";
}

TEST_F(TypeChangeTest, WithoutTheServersLimitsATapStoresNoLimit)
{
    // Replaces the fixture's limits reply with a 500, so the page never gets limits.
    server.on(ConfigPath, Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500));
    record->setMerchantType(1);
    // Preset with the individual's limit so a stale value would show: after the tap it must be the
    // null QString, not "50,000".
    record->setPayDayLimited(QStringLiteral("50,000"));   // the individual's limit, not the merchant's
    auto *hub = new kit::ViewController;
    openOver({hub}, false);
    // Without limits the merchant tile shows "--".
    ASSERT_EQ(change->tilesView()->merchantsPerDayLimitLabel()->text(), QStringLiteral("--"));
    tap(false);
    ASSERT_TRUE(test::waitUntil([hub, this] { return top() == hub; }));
    EXPECT_EQ(record->merchantType(), 2);
    EXPECT_EQ(record->payDayLimited(), QString());
}

TEST_F(TypeChangeTest, InACorrectionATapGoesOnToAFreshForm)
{
    // Original type 1, so the merchant tap must owe merchant photos, as in the table test.
    record->setOriginalMerchantType(1);
    auto *form = new kit::ViewController;
    openOver({form}, true);
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_type_change"));
    tap(false);
    ASSERT_TRUE(test::waitUntil([this] { return top() && top()->objectName() == QStringLiteral("fresh correction form"); }));
    EXPECT_EQ(record->merchantType(), 2);
    EXPECT_TRUE(record->isAddPic());
}

TEST_F(TypeChangeTest, BackInACorrectionFindsTheFormThatOpenedThePage)
{
    // However deep the form lies, back returns to it: no fixed stack position.
    for (int depth : {1, 4}) {
        // `below` holds depth-1 plain screens and then the form, so the form sits right under the
        // page; the stack is root plus depth screens plus the page.
        SCOPED_TRACE(depth);
        QList<kit::ViewController *> below;
        for (int i = 1; i < depth; ++i)
            below << new kit::ViewController;
        auto *form = new kit::ViewController;
        below << form;
        openOver(below, true);
        ASSERT_TRUE(TestSurface::tap(change->navigationBarView()->leftButton()));
        ASSERT_TRUE(test::waitUntil([form, this] { return top() == form; }));
        // After back only the page is gone: for depth 4, root + three screens + form = 5.
        EXPECT_EQ(nav->viewControllers().size(), depth + 1);
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
}

TEST_F(TypeChangeTest, TheTilesShowTheLimitsWithoutMarkingTheCurrentType)
{
    record->setMerchantType(2);
    openOver({new kit::ViewController}, false);
    MerchantsTypeTilesView *tiles = change->tilesView();
    // merchantEachDQuota "1000050" fen is 10,000.50 yuan, shown as "10,000.5".
    EXPECT_EQ(tiles->merchantsCreditSingleLimitedlabel()->text(), QStringLiteral("10,000.5"));
    EXPECT_TRUE(tiles->tilesEnabled());
    // Both tiles carry the same choose_png image although the record's type is 2, so the current
    // type is not singled out.
    EXPECT_EQ(tiles->merchantsSelectedImageView()->image(), kit::Image::imageNamed(QStringLiteral("choose_png")));
    EXPECT_EQ(tiles->personalSelectedImageView()->image(), kit::Image::imageNamed(QStringLiteral("choose_png")));
}
