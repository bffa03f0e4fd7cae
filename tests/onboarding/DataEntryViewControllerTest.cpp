// The data-entry hub: the completeness of each section read from the shared record, the preview's
// order of gaps, the serial-number check, the change of type, the special instructions and back.
#include "OnboardingFixture.h"
#include "DamagedPhoto.h"
#include "core/merchants/MerchantsAddress.h"
#include "onboarding/CreateMerchantsJudicialInfoViewController.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/FirstDraft.h"
#include "onboarding/MerchantsTypeModifyViewController.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "platform/Image.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TipRecorder.h"
#include "ui/CommonUIButton.h"

#include <QFile>
#include <functional>

using namespace onboardingtest;
using kit::TestSurface;
using test::Reply;

namespace {

// Member id under which the shared record is set up in each test; the notes test reloads the
// stored record by this same key to show that confirming saved it.
const QString Key = QStringLiteral("1001_13800138000");
// A twelve-character serial number that the basic section accepts, while the eleven-character
// variant in the section cases does not; the preview's status check posts to the path built from
// it.
const QString Sn = QStringLiteral("880000000001");

// The four photo slots an individual (type 1) needs; fillEverything writes exactly these for type
// 1.
const QList<int> IdentityAndCard{MerchantsImageIdentifyFace, MerchantsImageIdentifyReverse, MerchantsImageUserAndIdentify,
                                 MerchantsImageBankCard};
// The five shop photos a merchant (type 2) needs on top of IdentityAndCard; the section cases show
// that the lease agreement may take the licence's place.
const QList<int> ShopPhotos{MerchantsImageCheckoutCounter, MerchantsImageBusinessLicence, MerchantsImageShopsDoorHeader,
                            MerchantsImageShopsOverallView, MerchantsImageProduct};

// Each test starts with a fresh shared record for Key that holds the mobile number and type 1; no
// hub exists until openHub is called.
class DataEntryTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        // Must run before sharedMerchantsInfo so that record points at the record for Key, which
        // the hub reads too.
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
        record = MerchantsInfo::sharedMerchantsInfo();
        record->setAccount(kMobile);
        record->setMerchantType(1);
    }

    // Keeps the shown hub in a QPointer, so a test can check that it has been destroyed after
    // going back.
    DataEntryViewController *openHub()
    {
        hub = show(new DataEntryViewController);
        return hub;
    }
    // Draws the rows again, as the page does each time it appears.
    void redraw() { hub->dataEntryTabelView()->reloadData(); }
    // A row counts as ticked only when its cell exists and the image view tagged
    // DataEntryTickTagBase plus the row holds a non-null image; a row with no cell reads as
    // unticked.
    bool ticked(int row) const
    {
        kit::TableViewCell *cell = hub->dataEntryTabelView()->cellForRowAtIndexPath(kit::IndexPath(0, row));
        auto *tick = cell ? qobject_cast<kit::ImageView *>(cell->viewWithTag(DataEntryTickTagBase + row)) : nullptr;
        return tick && !tick->image().isNull();
    }
    // Maps a row to the hub's own completeness check; any row not named here falls to the
    // settlement check.
    bool sectionComplete(int row) const
    {
        switch (row) {
        case DataEntryViewController::PhotosRow: return hub->isPhotosComplete();
        case DataEntryViewController::BasicInfoRow: return hub->isBasicInfoComplete();
        case DataEntryViewController::BusinessInfoRow: return hub->isBusinessInfoComplete();
        default: return hub->isSettlementInfoComplete();
        }
    }
public:
    // Only the photos of these indices are on disk.
    void keepPhotos(const QList<int> &indices) const
    {
        // Deletes the file of every slot first, so photos left by an earlier case cannot count,
        // then writes a readable photo for each listed index and fails the test if any write
        // fails.
        for (int i = 0; i < MerchantsPhotoCount; ++i)
            QFile::remove(record->localImagePath(i));
        for (int i : indices)
            ASSERT_TRUE(savePhoto(*record, i));
    }
protected:
    // Every section complete for the type.
    void fillEverything(int type) const
    {
        // The type is set before the photos because the list written depends on it: type 1 gets
        // the four identity and card photos, any other type gets those plus the five shop photos.
        record->setMerchantType(type);
        keepPhotos(type == 1 ? IdentityAndCard : IdentityAndCard + ShopPhotos);
        // Each value meets the rule that one section case breaks, for example the 18-character
        // identity number against the 17 characters of the failing case.
        record->setSnNumber(Sn);
        record->setApplierName(QStringLiteral("张三"));
        record->setIdentifyID(QStringLiteral("11010519491231002X"));
        record->merchantShopAddress()->setCountyName(QStringLiteral("河南省郑州市金水区"));
        record->merchantShopAddress()->setCountyCode(QStringLiteral("410105"));
        record->merchantShopAddress()->setDetailAddress(QStringLiteral("花园路38号"));
        record->setMerchantShopName(QStringLiteral("金水便利店"));
        record->setBusinessScopeName(QStringLiteral("便利店"));
        record->setBusinessLicenceCodeNumber(QStringLiteral("410105600123456"));
        record->setOrganizationCodeNumber(QStringLiteral("12345678-9"));
        record->setTaxRegistrationCertificateNumber(QStringLiteral("410105123456789"));
        record->setAccountBankCityName(QStringLiteral("郑州市"));
        record->setBankName(QStringLiteral("中国工商银行"));
        record->setAccountNumber(QStringLiteral("6222021234567890123"));
        record->setAccountBranchBankName(QStringLiteral("中国工商银行郑州金水支行"));
        record->setSettlementRateName(QStringLiteral("0.6%"));
        record->setSettlementCycleName(QStringLiteral("T+1"));
    }

    // Shared with the hub, so anything changed through it shows up at the next redraw.
    MerchantsInfo::Ptr record;
    QPointer<DataEntryViewController> hub;
};

// One row of the completeness table: the type to fill for, an optional change applied after
// filling, the row that is checked, and whether that row must read complete and ticked.
struct SectionCase {
    const char *name;
    int type;
    std::function<void(DataEntryTest &, MerchantsInfo &)> change;
    int row;
    bool complete;
};

} // namespace

TEST_F(DataEntryTest, EachSectionIsTestedFromTheRecord)
{
    using Hub = DataEntryViewController;
    // Builds a change that leaves only the given photos on disk; the record argument is not used.
    const auto photos = [](QList<int> indices) {
        return [indices](DataEntryTest &t, MerchantsInfo &) { t.keepPhotos(indices); };
    };
    // Wraps a setter that needs only the record into the signature the cases use.
    const auto field = [](std::function<void(MerchantsInfo &)> set) {
        return [set](DataEntryTest &, MerchantsInfo &r) { set(r); };
    };
    // The identity and card photos plus the shop photos, with the lease agreement in the licence's
    // place.
    const QList<int> withLease = IdentityAndCard + QList<int>{MerchantsImageCheckoutCounter, MerchantsImageLeaseAgreement,
                                                              MerchantsImageShopsDoorHeader, MerchantsImageShopsOverallView,
                                                              MerchantsImageProduct};
    const QList<SectionCase> cases{
        {"individual: the four identity and card photos", 1, photos(IdentityAndCard), Hub::PhotosRow, true},
        {"merchant: the same four are not enough", 2, photos(IdentityAndCard), Hub::PhotosRow, false},
        {"merchant: every shop photo with the licence", 2, photos(IdentityAndCard + ShopPhotos), Hub::PhotosRow, true},
        {"merchant: the lease in place of the licence", 2, photos(withLease), Hub::PhotosRow, true},
        {"merchant: no checkout counter", 2,
         photos(IdentityAndCard + QList<int>{MerchantsImageBusinessLicence, MerchantsImageShopsDoorHeader,
                                             MerchantsImageShopsOverallView, MerchantsImageProduct}),
         Hub::PhotosRow, false},
        {"a photo file that is not a picture", 1,
         [](DataEntryTest &, MerchantsInfo &r) {
             // Writes plain text over the bank-card file, so the photo exists at its path but
             // cannot be read as an image; a file being present must not be enough.
             QFile file(r.localImagePath(MerchantsImageBankCard));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a picture");
         },
         Hub::PhotosRow, false},
        {"a photo whose header reads but whose data is damaged", 1,
         [](DataEntryTest &, MerchantsInfo &r) { ASSERT_TRUE(saveDamagedPhoto(r, MerchantsImageIdentifyReverse)); },
         Hub::PhotosRow, false},
        {"merchant business: a damaged licence photo asks for no licence number", 2,
         [](DataEntryTest &, MerchantsInfo &r) {
             // The licence reads as a PNG header but never decodes, so it counts as absent; with
             // the lease saved in its place, the malformed licence number is not checked and the
             // section stays complete.
             ASSERT_TRUE(saveDamagedPhoto(r, MerchantsImageBusinessLicence));
             ASSERT_TRUE(savePhoto(r, MerchantsImageLeaseAgreement));
             r.setBusinessLicenceCodeNumber(QStringLiteral("4101-05"));
         },
         Hub::BusinessInfoRow, true},
        {"basic: all there", 1, {}, Hub::BasicInfoRow, true},
        {"basic: a serial number of 11", 1, field([](MerchantsInfo &r) { r.setSnNumber(QStringLiteral("88000000000")); }),
         Hub::BasicInfoRow, false},
        {"basic: a name of one character", 1, field([](MerchantsInfo &r) { r.setApplierName(QStringLiteral("张")); }),
         Hub::BasicInfoRow, false},
        {"basic: an identity number of 17", 1,
         field([](MerchantsInfo &r) { r.setIdentifyID(QStringLiteral("11010519491231002")); }), Hub::BasicInfoRow, false},
        {"individual business: address and region", 1, {}, Hub::BusinessInfoRow, true},
        {"individual business: an address of three", 1,
         field([](MerchantsInfo &r) { r.merchantShopAddress()->setDetailAddress(QStringLiteral("花园路")); }),
         Hub::BusinessInfoRow, false},
        {"individual business: no region", 1, field([](MerchantsInfo &r) { r.merchantShopAddress()->setCountyName({}); }),
         Hub::BusinessInfoRow, false},
        {"merchant business: all there", 2, {}, Hub::BusinessInfoRow, true},
        {"merchant business: a licence photo with a wrong number", 2,
         field([](MerchantsInfo &r) { r.setBusinessLicenceCodeNumber(QStringLiteral("4101-05")); }), Hub::BusinessInfoRow,
         false},
        {"merchant business: a wrong licence number without its photo", 2,
         [withLease](DataEntryTest &t, MerchantsInfo &r) {
             // With no licence photo on disk, a malformed licence number does not block the
             // business section.
             t.keepPhotos(withLease);
             r.setBusinessLicenceCodeNumber(QStringLiteral("4101-05"));
         },
         Hub::BusinessInfoRow, true},
        {"merchant business: an organisation-code photo with a wrong code", 2,
         [](DataEntryTest &t, MerchantsInfo &r) {
             // An organisation-code photo on disk makes the code number required, so a
             // four-character code leaves the section incomplete.
             ASSERT_TRUE(savePhoto(r, MerchantsImageOrganizationCode));
             r.setOrganizationCodeNumber(QStringLiteral("1234"));
             (void)t;
         },
         Hub::BusinessInfoRow, false},
        {"merchant business: a tax photo with a wrong number", 2,
         [](DataEntryTest &, MerchantsInfo &r) {
             // The same rule holds for the tax photo: while it is present, a number that contains
             // a slash fails the business section.
             ASSERT_TRUE(savePhoto(r, MerchantsImageTaxRegistrationCertificate));
             r.setTaxRegistrationCertificateNumber(QStringLiteral("4101/05"));
         },
         Hub::BusinessInfoRow, false},
        {"merchant business: a shop name of one", 2, field([](MerchantsInfo &r) { r.setMerchantShopName(QStringLiteral("店")); }),
         Hub::BusinessInfoRow, false},
        {"merchant business: no scope", 2, field([](MerchantsInfo &r) { r.setBusinessScopeName({}); }),
         Hub::BusinessInfoRow, false},
        {"settlement: all there", 1, {}, Hub::SettlementInfoRow, true},
        {"settlement: the rate never chosen", 1, field([](MerchantsInfo &r) { r.setSettlementRateName(QString()); }),
         Hub::SettlementInfoRow, false},
        {"settlement: a rate chosen with an empty name", 1,
         field([](MerchantsInfo &r) { r.setSettlementRateName(QStringLiteral("")); }), Hub::SettlementInfoRow, true},
        {"settlement: the cycle never chosen", 2, field([](MerchantsInfo &r) { r.setSettlementCycleName(QString()); }),
         Hub::SettlementInfoRow, false},
        {"settlement: no branch", 2, field([](MerchantsInfo &r) { r.setAccountBranchBankName(QStringLiteral("")); }),
         Hub::SettlementInfoRow, false},
    };
    // The hub is opened once for all the cases; every case refills the record and redraws, so the
    // rows must read the record again each time rather than keep what they read on opening.
    openHub();
    for (const SectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Refilling before each change undoes the previous case, so this case's change is the only
        // difference from a complete record.
        fillEverything(c.type);
        if (c.change)
            c.change(*this, *record);
        // Taken after the change, so the comparison below is made against whatever address this
        // case set, the shortened one included.
        const QString address = record->merchantShopAddress()->detailAddress();
        redraw();
        // The hub's check and the drawn tick must both match the expected result.
        EXPECT_EQ(sectionComplete(c.row), c.complete);
        EXPECT_EQ(ticked(c.row), c.complete);
        // An incomplete business section keeps the street address the staff member typed.
        EXPECT_EQ(record->merchantShopAddress()->detailAddress(), address);
    }
}

TEST_F(DataEntryTest, PreviewNamesTheFirstGapThenChecksTheSerialNumber)
{
    // An accepting reply for the status check; the loop below asserts that it is not requested
    // while any gap remains.
    server.on(snStatusPath(Sn), Reply::ok());
    openHub();
    // The title shows the account's mobile number split into groups of three, four and four
    // digits.
    EXPECT_EQ(hub->titleLab()->text(), QStringLiteral("商户手机号：138 0013 8000"));
    EXPECT_EQ(hub->changeMarchantsTypeBtn()->currentTitle(), QStringLiteral("个体经营"));

    struct Step {
        std::function<void()> fill;
        QString toast;
    };
    // Fills a complete type-1 record and saves its serial number, address and rate, then empties
    // one part of each section so that every section starts with a gap.
    fillEverything(1);
    const QList<int> allPhotos = IdentityAndCard;
    const QString rate = record->settlementRateName();
    const QString address = record->merchantShopAddress()->detailAddress();
    const QString sn = record->snNumber();
    keepPhotos({});
    record->setSnNumber(QString());
    // A street address of one character is too short, so the business section starts incomplete.
    record->merchantShopAddress()->setDetailAddress(QStringLiteral("路"));
    record->setSettlementRateName(QString());
    // Each step fills the gap of the step before it, so the expected toast moves through the
    // sections in row order: photos, basic, business, settlement, and last the agreement.
    const QList<Step> steps{
        {[] {}, QStringLiteral("请先补全照片资料")},
        {[&] { keepPhotos(allPhotos); }, QStringLiteral("请先补全基本信息")},
        {[&] { record->setSnNumber(sn); }, QStringLiteral("请先补全经营信息")},
        {[&] { record->merchantShopAddress()->setDetailAddress(address); }, QStringLiteral("请先补全结算信息")},
        {[&] {
             record->setSettlementRateName(rate);
             // Under these expectations the agreement starts ticked: this tap clears it, so the
             // agreement becomes the last gap, and the tap after the loop ticks it again.
             TestSurface::tap(hub->agreedBtn());
         },
         QStringLiteral("请同意并勾选服务协议")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.toast.toStdString());
        step.fill();
        redraw();
        // While any gap remains the preview button stays at colour 5; once the agreement is ticked
        // again after the loop it changes to 1.
        EXPECT_EQ(hub->previewBtn()->buttonColor(), 5);
        // Records only the tips shown from here on, so each step sees only its own toast.
        const test::TipRecorder tips;
        TestSurface::tap(hub->previewBtn());
        EXPECT_TRUE(tips.texts().contains(step.toast)) << tips.texts().join(u'|').toStdString();
        // No status check is posted while any gap remains.
        EXPECT_EQ(server.count(snStatusPath(Sn)), 0);
    }
    TestSurface::tap(hub->agreedBtn());
    EXPECT_EQ(hub->previewBtn()->buttonColor(), 1);
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_data_entry_hub"));
    TestSurface::tap(hub->previewBtn());
    // Waits both for the single post and for the hub's request to finish, so the serial number is
    // read only after the reply has been handled.
    ASSERT_TRUE(test::waitUntil([this] { return server.count(snStatusPath(Sn)) == 1 && !hub->runningRequest(); }));
    const test::RecordedRequest check = server.last(snStatusPath(Sn));
    EXPECT_EQ(check.method, QStringLiteral("POST"));
    EXPECT_EQ(check.field(QStringLiteral("access_token")), kToken);
    // An accepting reply leaves the serial number unchanged.
    EXPECT_EQ(record->snNumber(), Sn);
    // An accepted serial number hands the phone to the merchant: the confirmation page opens.
    ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<MerchantsInfoConfirmViewController *>(top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<MerchantsInfoConfirmViewController *>(top())->navigationBarView()->leftButton()->currentTitle(),
              QStringLiteral("返回修改"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("请将手机交给商户确认信息"));
}

TEST_F(DataEntryTest, TheSerialNumberIsOnePathSegment)
{
    // Holds a slash, query and fragment characters and a space; the check must put all of it into
    // a single path segment, with nothing spilling into the query.
    const QString odd = QStringLiteral("88/0?a=1#b c");
    server.on(snStatusPath(odd), Reply::ok());
    fillEverything(1);
    record->setSnNumber(odd);
    openHub();
    TestSurface::tap(hub->previewBtn());
    ASSERT_TRUE(test::waitUntil([this] { return server.count() == 1; }));
    const test::RecordedRequest check = server.last();
    EXPECT_EQ(check.path, snStatusPath(odd));
    EXPECT_TRUE(check.query.isEmpty());
}

// Runs the status check once for each reply case built from a refusal and an accepting reply.
class SnStatusTest : public DataEntryTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SnStatusTest, OnlyAYesLeavesTheSerialNumber)
{
    const std::string name = GetParam().name;
    server.on(snStatusPath(Sn), GetParam().reply);
    // Only the timed-out case scales the client's timeouts down, so that this case fails quickly.
    if (name == "TimedOut")
        kit::HttpClient::setTimeoutScale(0.02);
    fillEverything(2);
    openHub();
    // Type 2 with every section filled; the basic row must be ticked before the check so that
    // losing the tick after a refusal is a real change.
    ASSERT_TRUE(ticked(DataEntryViewController::BasicInfoRow));
    TestSurface::tap(hub->previewBtn());
    ASSERT_TRUE(test::waitUntil([this] { return server.count(snStatusPath(Sn)) == 1; }));
    TestSurface::tap(hub->previewBtn());   // a second tap while the check runs does nothing

    // A refusal clears the serial number, so the basic section becomes incomplete, its tick goes
    // and the preview falls back to 5; the alert shows the refusal's message as its title and its
    // code as its message.
    if (name == "Refused") {
        ASSERT_TRUE(waitForAlert());
        kit::AlertView *alert = TestSurface::visibleAlert();
        EXPECT_EQ(alert->title(), QStringLiteral("该机具已被绑定"));
        EXPECT_EQ(alert->message(), QStringLiteral("错误编码：4005"));
        EXPECT_EQ(alert->tag(), DataEntrySnRefusedAlertTag);
        EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("修改")}));
        EXPECT_EQ(record->snNumber(), QStringLiteral(""));
        EXPECT_FALSE(hub->isBasicInfoComplete());
        EXPECT_FALSE(ticked(DataEntryViewController::BasicInfoRow));
        EXPECT_EQ(hub->previewBtn()->buttonColor(), 5);
        // "修改" opens the legal-person step for another serial number.
        TestSurface::tapAlertButton(QStringLiteral("修改"));
        ASSERT_TRUE(test::waitUntil([this] {
            TestSurface::settle();
            return qobject_cast<CreateMerchantsJudicialInfoViewController *>(top()) != nullptr;
        }));
        // Pops back to the hub without animation; the cleared serial number must still stop the
        // preview with the basic-info toast.
        nav->popViewController(false);
        TestSurface::settle();
        const test::TipRecorder tips;
        TestSurface::tap(hub->previewBtn());
        EXPECT_TRUE(tips.texts().contains(QStringLiteral("请先补全基本信息")));
    } else if (name == "Expired") {
        ASSERT_TRUE(test::waitUntil([this] { return shell->loginPresentedOver(hub); }));
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(record->snNumber(), Sn);
    } else {
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("验证SN号出错"));
        EXPECT_EQ(alertMessage(), QStringLiteral("连接失败,请检查你的网络设置"));
        EXPECT_EQ(record->snNumber(), Sn) << "a failure is no refusal";
        EXPECT_EQ(shell->loginCount(), 0);
    }
    // Whatever the reply, exactly one check was posted despite the second tap, and the hub is
    // still on top.
    EXPECT_EQ(server.count(snStatusPath(Sn)), 1);
    EXPECT_EQ(top(), hub.data());
}

INSTANTIATE_TEST_SUITE_P(Replies, SnStatusTest,
                         ::testing::ValuesIn(replyCases(Reply::refusal(QStringLiteral("该机具已被绑定"), QStringLiteral("4005")),
                                                        Reply::ok())),
                         replyCaseName);

TEST_F(DataEntryTest, ARefusalAfterTheHubIsGoneTouchesNothing)
{
    // Held back so the reply can be released only once the hub has been popped and destroyed.
    server.on(snStatusPath(Sn), Reply::refusal().heldBack());
    fillEverything(1);
    openHub();
    TestSurface::tap(hub->previewBtn());
    ASSERT_TRUE(test::waitUntil([this] { return server.count(snStatusPath(Sn)) == 1; }));
    ASSERT_TRUE(TestSurface::tap(hub->navigationBarView()->leftButton()));
    // The QPointer becomes null once the hub is deleted, which shows it is gone before the reply
    // arrives.
    ASSERT_TRUE(test::waitUntil([this] { return hub.isNull(); }));
    server.releaseHeldReplies();   // the refusal comes after the hub is gone
    // Gives the late refusal time to be handled; it must neither show an alert nor clear the
    // serial number on the shared record.
    test::spin(300);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(record->snNumber(), Sn);
}

// Each row opens its section's step; the agreement link opens the agreement page.
TEST_F(DataEntryTest, RowsOpenTheirSteps)
{
    openHub();
    const struct {
        int row;
        const char *screen;   // null: nothing opens
    } rows[] = {{DataEntryViewController::PhotosRow, "CreateMerchantsUploadShopsPictureViewController"},
                {DataEntryViewController::BasicInfoRow, "CreateMerchantsJudicialInfoViewController"},
                {DataEntryViewController::BusinessInfoRow, "CreateMerchantsBusinessInfoViewController"},
                {DataEntryViewController::SettlementInfoRow, "CreateMerchantsBankInfoViewController"}};
    // Selects each row in turn, compares the class name of the page it pushes, and pops back to
    // the hub before the next row.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        ASSERT_TRUE(TestSurface::selectRow(hub->dataEntryTabelView(), kit::IndexPath(0, r.row)));
        TestSurface::settle();
        if (!r.screen) {
            EXPECT_EQ(top(), hub.data());
            continue;
        }
        // Settles inside the wait so that a push spread over several event-loop turns can finish.
        ASSERT_TRUE(test::waitUntil([&] {
            TestSurface::settle();
            return top() != hub.data();
        }));
        EXPECT_STREQ(top()->metaObject()->className(), r.screen);
        nav->popToViewController(hub, false);
        TestSurface::settle();
    }
    TestSurface::tap(hub->lumioAgreementBtn());
    ASSERT_TRUE(test::waitUntil([&] {
        TestSurface::settle();
        return top() != hub.data();
    }));
    EXPECT_STREQ(top()->metaObject()->className(), "ContractViewController");
}

TEST_F(DataEntryTest, TheTypeButtonChangesTheTypeAndComesBack)
{
    // The record is set to type 2 before the hub opens, so the button starts with the merchant
    // title and the change goes to type 1.
    record->setMerchantType(2);
    openHub();
    EXPECT_EQ(hub->changeMarchantsTypeBtn()->currentTitle(), QStringLiteral("商家收款"));
    TestSurface::tap(hub->changeMarchantsTypeBtn());
    ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<MerchantsTypeModifyViewController *>(top()) != nullptr; }));
    auto *change = qobject_cast<MerchantsTypeModifyViewController *>(top());
    // The tile is tapped only after the page's HUD has gone.
    ASSERT_TRUE(test::waitUntil([] { return kit::TestSurface::visibleHUD() == nullptr; }));
    TestSurface::tap(change->tilesView()->personalSelectedBtn());
    // Picking the individual tile pops back to the hub, which must then show the new title while
    // the record holds type 1.
    ASSERT_TRUE(test::waitUntil([this] { return top() == hub && hub->isVisible(); }));
    EXPECT_EQ(hub->changeMarchantsTypeBtn()->currentTitle(), QStringLiteral("个体经营"));
    EXPECT_EQ(record->merchantType(), 1);
}

// The photo step keeps one source flag per slot of the type it was written for; after a change of
// type the post reads each photo's own flag, not the one at the same position of the other type.
TEST_F(DataEntryTest, AfterAChangeOfTypeThePostCarriesEachPhotosOwnSourceFlag)
{
    const QString uploadPath = QStringLiteral("/Corvella-Miravo/upload_file");
    const QString postPath = QStringLiteral("/Corvella-Miravo/enter_mch_material");
    // Every upload returns the same image path, so the final post can be sent.
    server.on(uploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/upload/photo.jpg")}}));
    server.on(postPath, Reply::ok());
    using Flags = QList<QPair<const char *, const char *>>;
    const struct {
        const char *name;
        int from;
        QStringList flags;   // as the photo step left them for the old type
        Flags posted;
    } cases[] = {
        {"merchant to individual", 2,
         {"1", "0", "1", "0", "0", "0", "1", "1", "1", "1", "1", "1", "1", "1", "3"},
         {{"legalIdPositiveSource", "1"}, {"legalIdNegativeSource", "0"}, {"picture1Source", "1"},
          {"bankCardPositiveSource", "0"}, {"userMerchantPicSource", "1"}, {"picture7Source", "3"}}},
        // A list of the individual's slots only: the business photos on the device (the licence,
        // the checkout counter) go as taken, "3" is left for those that are not (the organisation code).
        {"individual to merchant", 1,
         {"0", "1", "1", "0", "1", "0"},
         {{"legalIdPositiveSource", "0"}, {"legalIdNegativeSource", "1"}, {"picture1Source", "1"},
          {"bankCardPositiveSource", "0"}, {"businessLicenseSource", "1"}, {"orgCodeSource", "3"},
          {"picture3Source", "1"}, {"userMerchantPicSource", "1"}, {"picture7Source", "0"}}},
    };
    // Each case starts from a fresh shared record with all nine photos on disk and the given flags
    // cached, then changes the type through the tiles page.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(Key);
        record = MerchantsInfo::sharedMerchantsInfo();
        record->setAccount(kMobile);
        record->setMerchantType(c.from);
        keepPhotos(IdentityAndCard + ShopPhotos);
        // The flags are listed by the slots of the old type: fifteen entries for the merchant, six
        // for the individual.
        record->setIsTakePictre(c.flags);
        // Saved to the cache so the hub and the submit page read these flags.
        record->saveToCache();

        openHub();
        ASSERT_TRUE(TestSurface::tap(hub->changeMarchantsTypeBtn()));
        ASSERT_TRUE(test::waitUntil([this] { return qobject_cast<MerchantsTypeModifyViewController *>(top()) != nullptr; }));
        auto *change = qobject_cast<MerchantsTypeModifyViewController *>(top());
        ASSERT_TRUE(waitForTipGone());
        // Coming from type 2 the individual tile is tapped; coming from type 1, the merchant tile.
        ASSERT_TRUE(TestSurface::tap(c.from == 2 ? change->tilesView()->personalSelectedBtn()
                                                 : change->tilesView()->mercahntsSelectedBtn()));
        ASSERT_TRUE(test::waitUntil([this] { return top() == hub && hub->isVisible(); }));
        ASSERT_EQ(record->merchantType(), c.from == 2 ? 1 : 2);

        // Not waited for in sight: with fast replies the page may reach the success page first.
        nav->pushViewController(new MerchantsSubmitInfoViewController, false);
        // Waits only for the post; its fields must carry each photo's flag by name, not by its
        // position in the old type's list.
        ASSERT_TRUE(test::waitUntil([&] { return server.count(postPath) == 1; }));
        const test::RecordedRequest post = server.last(postPath);
        for (const auto &[key, flag] : c.posted)
            EXPECT_EQ(post.field(QString::fromUtf8(key)), QString::fromUtf8(flag)) << key;
        // The licence source field is present only after a change to merchant.
        EXPECT_EQ(post.hasField(QStringLiteral("businessLicenseSource")), c.from == 1);
        // The shared record is cleared once the post has been sent in full; the next case sets up
        // a new one.
        ASSERT_TRUE(test::waitUntil([] { return !MerchantsInfo::sharedMerchantsInfo(); })) << "sent in full";
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(DataEntryTest, SpecialInstructionsAreKeptWithTheRecord)
{
    openHub();
    ASSERT_FALSE(hub->specialInstructionsButton()->isHidden());
    // With no notes stored the status image is "add"; after a confirm it becomes "edit".
    EXPECT_EQ(hub->exitStatusImageView()->image(), kit::Image::imageNamed(QStringLiteral("add")));

    TestSurface::tap(hub->specialInstructionsButton());
    EXPECT_FALSE(hub->specialInstructionsView()->isHidden());
    TestSurface::typeText(hub->specialInstructionsTextView(), QStringLiteral("门店在二楼"));
    // Cancel hides the panel without writing the typed text to the record.
    TestSurface::tap(TestSurface::findButton(hub->specialInstructionsView(), QStringLiteral("取消")));
    EXPECT_TRUE(hub->specialInstructionsView()->isHidden());
    EXPECT_TRUE(record->notes().isEmpty()) << "closing stores nothing";

    TestSurface::tap(hub->specialInstructionsButton());
    TestSurface::tap(TestSurface::findButton(hub->specialInstructionsView(), QStringLiteral("确定")));
    EXPECT_TRUE(hub->specialInstructionsView()->isHidden());
    EXPECT_TRUE(hub->specialInstructionsBackgroundView()->isHidden());
    EXPECT_EQ(record->notes(), QStringLiteral("门店在二楼"));
    // Reloading the stored record by Key returns the notes, so confirming also saved the record.
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(Key)->notes(), QStringLiteral("门店在二楼"));
    EXPECT_EQ(hub->exitStatusImageView()->image(), kit::Image::imageNamed(QStringLiteral("edit")));

    // Text typed and then cancelled is not what the panel opens with next time.
    TestSurface::tap(hub->specialInstructionsButton());
    TestSurface::typeText(hub->specialInstructionsTextView(), QStringLiteral("后门"));
    // Typing appends to the text the panel already holds.
    EXPECT_EQ(hub->specialInstructionsTextView()->text(), QStringLiteral("门店在二楼后门"));
    TestSurface::tap(TestSurface::findButton(hub->specialInstructionsView(), QStringLiteral("取消")));
    TestSurface::tap(hub->specialInstructionsButton());
    EXPECT_EQ(hub->specialInstructionsTextView()->text(), QStringLiteral("门店在二楼")) << "the panel opens with the notes";
}

TEST_F(DataEntryTest, AnMrvTokenHasNoSpecialInstructions)
{
    // A token that starts with MRV hides both the notes button and the status image.
    logIn(QStringLiteral("MRV-7f3a"));
    openHub();
    EXPECT_TRUE(hub->specialInstructionsButton()->isHidden());
    EXPECT_TRUE(hub->exitStatusImageView()->isHidden());
}

TEST_F(DataEntryTest, BackPostsTheFirstDraftEventOnlyWhileItIsDue)
{
    // Goes back once with the first-draft flag set and once with it cleared.
    for (bool due : {true, false}) {
        SCOPED_TRACE(due ? "due" : "done");
        kit::UserDefaults::standardUserDefaults().setBool(due, FirstDraftDefaultsKey);
        int posted = 0;
        // Each pass has its own owner and counter, so it counts only the events posted during that
        // pass.
        QObject owner;
        kit::NotificationCenter::defaultCenter().addObserver(&owner, FirstDraftNotification,
                                                             [&posted](const kit::Notification &) { ++posted; });
        openHub();
        ASSERT_TRUE(TestSurface::tap(hub->navigationBarView()->leftButton()));
        // The back button must return to the root; the event is expected only on the pass where
        // the flag is due.
        ASSERT_TRUE(test::waitUntil([this] { return top() == root; }));
        EXPECT_EQ(posted, due ? 1 : 0);
    }
}
