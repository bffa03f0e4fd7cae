// The business information step through its fields, against a real server on loopback: the form
// for each kind of merchant and channel, what it saves on each exit and after a restart, the
// checks when editing ends, the region found for the device's position, and the correction of a
// rejected application.
#include "StepScreenFixture.h"
#include "onboarding/CreateMerchantsBusinessInfoViewController.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/submit/MerchantsInfoConfirmViewController.h"
#include "onboarding/SelectCityViewController.h"
#include "onboarding/SelectCountyViewController.h"
#include "onboarding/SelectProvinceViewController.h"
#include "onboarding/StepForm.h"
#include "platform/Vendor.h"
#include "platform/ui/ScrollView.h"
#include "support/FormDrag.h"
#include "support/InSight.h"
#include "ui/CheckConfirmImageViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QJsonArray>

using namespace stepstest;
using kit::TestSurface;

namespace {

const QString GoodLicence = QStringLiteral("110105000123456");
const QString GoodOrgCode = QStringLiteral("12345678-9");
const QString GoodTax = QStringLiteral("110105123456789");
const QString DongchengFullName = QStringLiteral("北京市市辖区东城区");

class BusinessStepTest : public StepScreenTest {
protected:
    CreateMerchantsBusinessInfoViewController *open()
    {
        screen = show(new CreateMerchantsBusinessInfoViewController);
        return screen;
    }
    // Opens the step and waits until its region request has been answered.
    CreateMerchantsBusinessInfoViewController *openAndLocate()
    {
        open();
        EXPECT_TRUE(test::waitUntil([this] { return !screen->runningRequest().isRunning(); }));
        TestSurface::settle();
        return screen;
    }
    void tapBack() { tap(screen->navigationBar()->leftButton()); }
    void closeAll()
    {
        nav->popToRootViewController(false);
        TestSurface::settle();
    }
    // Clears the field and types the text as the staff member would.
    static void retype(kit::TextField *field, const QString &text)
    {
        EXPECT_TRUE(TestSurface::deleteAll(field));
        TestSurface::typeText(field, text);
    }
    QString regionTitle() const { return screen->selectMerchantShopCityButton()->currentTitle(); }
    QColor regionColor() const { return screen->selectMerchantShopCityButton()->currentTitleColor(); }

    QPointer<CreateMerchantsBusinessInfoViewController> screen;
};

} // namespace

// A merchant with a licence photo, MCC channel: every field typed and located reaches the record
// on either exit and is there after a restart, codes as the server gave them.
TEST_F(BusinessStepTest, TypedValuesAreSavedOnBothExitsAndSurviveARestart)
{
    ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
    server.on(LocatePath, test::Reply::ok(dongcheng()));
    record()->setCodeid(QStringLiteral("G07"));
    record()->setMCCTypeName(QStringLiteral("农业服务"));
    record()->setMCCcode(QStringLiteral("0742"));
    record()->setMCCName(QStringLiteral("Veterinary Services"));

    for (const bool viaNext : {true, false}) {
        SCOPED_TRACE(viaNext ? "confirm button" : "back button");
        record()->merchantShopAddress()->setCountyCode({});
        record()->merchantShopAddress()->setDetailAddress({});
        openAndLocate();
        EXPECT_EQ(regionTitle(), DongchengFullName);
        EXPECT_EQ(screen->cityCode()->districtCode(), QStringLiteral("110101"));
        EXPECT_EQ(screen->scopeOfBusinessButton()->currentTitle(), QStringLiteral("农业服务"));
        EXPECT_EQ(screen->MCCOfBusinessButton()->currentTitle(), QStringLiteral("Veterinary Services"));
        retype(screen->merchantsShopNameTextField(), QStringLiteral("老王小吃"));
        retype(screen->businessLicenseNumTextField(), GoodLicence);
        retype(screen->organizationCodeTextField(), GoodOrgCode);
        retype(screen->taxRegistrationCertificateTextField(), GoodTax);
        retype(screen->merchantShopDetailAddressTextField(), QStringLiteral("东直门内大街8号"));
        if (viaNext)
            tap(screen->nextButton());
        else
            tapBack();
        if (viaNext) {
            // The bank step comes next, handed the located region.
            auto *bankStep = qobject_cast<CreateMerchantsBankInfoViewController *>(top());
            ASSERT_NE(bankStep, nullptr);
            EXPECT_EQ(bankStep->cityCode(), screen->cityCode());
        } else {
            EXPECT_EQ(top(), hub.data());
        }

        const MerchantsInfo::Ptr again = restart();
        EXPECT_EQ(again->merchantShopName(), QStringLiteral("老王小吃"));
        EXPECT_EQ(again->businessLicenceCodeNumber(), GoodLicence);
        EXPECT_EQ(again->organizationCodeNumber(), GoodOrgCode);
        EXPECT_EQ(again->taxRegistrationCertificateNumber(), GoodTax);
        EXPECT_TRUE(again->hasBusinessLicense());
        EXPECT_FALSE(again->hasOrganizationCode());
        EXPECT_EQ(again->merchantShopAddress()->countyCode(), QStringLiteral("110101"));
        EXPECT_EQ(again->merchantShopAddress()->countyName(), DongchengFullName);
        EXPECT_EQ(again->merchantShopAddress()->detailAddress(), QStringLiteral("东直门内大街8号"));
        EXPECT_EQ(again->businessScopeName(), QStringLiteral("农业服务"));
        EXPECT_EQ(again->MCCcode(), QStringLiteral("0742"));
        EXPECT_EQ(again->codeid(), QStringLiteral("G07"));
        EXPECT_TRUE(again->locationProvinceStr().isNull());   // this step does not write the located names

        // Opened again, the form shows the record and asks for no region.
        closeAll();
        server.clearRequests();
        open();
        EXPECT_EQ(screen->merchantsShopNameTextField()->text(), QStringLiteral("老王小吃"));
        EXPECT_EQ(screen->organizationCodeTextField()->text(), GoodOrgCode);
        EXPECT_EQ(regionTitle(), DongchengFullName);
        EXPECT_EQ(regionColor(), QColor(Qt::black));
        EXPECT_EQ(server.count(LocatePath), 0);
        closeAll();
    }
}

// The form for each kind of merchant, photos and channel, and what it stores for the numbers.
TEST_F(BusinessStepTest, FormFollowsTypePhotosAndChannel)
{
    struct Case {
        const char *name;
        int type;
        QList<int> photos;
        QString token;
        bool numbers;          // the number rows are offered (hasBusinessLicense)
        QRectF address, scope, next;   // scope empty: hidden
        bool mccRow;
    } cases[] = {
        {"individual", 1, {}, QStringLiteral("TOK-1"), false, QRectF(0, 0, 320, 135), QRectF(), QRectF(20, 167, 280, 44), true},
        {"licence, MCC", 2, {MerchantsImageBusinessLicence}, QStringLiteral("TOK-1"), true, QRectF(0, 286, 320, 127),
         QRectF(0, 412, 320, 126), QRectF(20, 545, 280, 46), true},
        {"licence, scopes", 2, {MerchantsImageBusinessLicence}, QStringLiteral("MRV-1"), true, QRectF(0, 286, 320, 127),
         QRectF(0, 412, 320, 82), QRectF(20, 501, 280, 46), false},
        {"no photos, MCC", 2, {}, QStringLiteral("TOK-1"), false, QRectF(0, 133, 320, 127), QRectF(0, 259, 320, 126),
         QRectF(20, 412, 280, 46), true},
        {"lease only, scopes", 2, {MerchantsImageLeaseAgreement}, QStringLiteral("MRV-1"), false,
         QRectF(0, 133, 320, 127), QRectF(0, 259, 320, 82), QRectF(20, 368, 280, 46), false},
        {"tax photo only", 2, {MerchantsImageTaxRegistrationCertificate}, QStringLiteral("TOK-1"), true,
         QRectF(0, 322, 320, 127), QRectF(0, 449, 320, 126), QRectF(20, 589, 280, 46), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MerchantsInfo::deleteFromMemory();
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(QStringLiteral("1001_") + QString::fromLatin1(c.name).left(3)
                                                            + QStringLiteral("13900000000"));
        record()->setMerchantType(c.type);
        for (int photo : c.photos)
            ASSERT_TRUE(takePhoto(photo));
        logIn(c.token);
        open();
        EXPECT_EQ(screen->businessLicenseView()->isHidden(), c.type == 1);
        EXPECT_EQ(screen->IdNumberView()->isHidden(), !c.numbers);
        EXPECT_EQ(screen->hasBusinessLicense(), c.numbers);
        EXPECT_EQ(screen->businessAddressView()->frame(), c.address);
        EXPECT_EQ(screen->businessScopeView()->isHidden(), c.scope.isNull());
        if (!c.scope.isNull()) {
            EXPECT_EQ(screen->businessScopeView()->frame(), c.scope);
        }
        EXPECT_EQ(screen->nextButton()->frame(), c.next);
        EXPECT_EQ(screen->businessMCCRow()->isHidden(), !c.mccRow);
        EXPECT_EQ(screen->contentWrapper()->isScrollEnabled(), c.type == 2);
        EXPECT_EQ(screen->scopeOfBusinessButton()->currentTitle(),
                  c.token.startsWith(QLatin1String("MRV")) ? QStringLiteral("请选择经营范围") : QStringLiteral("请选择商户类别"));
        tapBack();
        EXPECT_EQ(record()->hasBusinessLicense(), c.numbers);
        EXPECT_EQ(record()->hasTaxRegistrationCertificate(), c.photos.contains(MerchantsImageTaxRegistrationCertificate));
        // Leaving without a scope stores the empty text in both channels.
        EXPECT_EQ(record()->businessScopeName(), QStringLiteral(""));
        EXPECT_FALSE(record()->businessScopeName().isNull());
    }
}

// Each check runs when editing ends: red text, the reason in the row's strip and 44 more points
// to scroll; typing closes the strip again. Invalid numbers are stored empty.
TEST_F(BusinessStepTest, ChecksWhenEditingEndsShowRedTextAndTheReason)
{
    ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
    record()->setBusinessLicenceCodeNumber(GoodLicence);
    open();
    struct Case {
        const char *name;
        RegisterFormTextField *field;
        RegisterFormRow *row;
        QString typed;
        QString reason;   // empty: valid
    } cases[] = {
        {"one-character name", screen->merchantsShopNameTextField(), screen->merchantsShopNameRow(), QStringLiteral("王"),
         QStringLiteral("请输入完整的商户名称")},
        {"licence with a hyphen", screen->businessLicenseNumTextField(), screen->businessLicenseRow(),
         QStringLiteral("1101-05000123"), QStringLiteral("请输入有效的营业执照注册号")},
        {"organisation code without check digit", screen->organizationCodeTextField(), screen->organizationCodeRow(),
         QStringLiteral("12345678"), QStringLiteral("请输入有效的组织机构代码")},
        {"tax number too long", screen->taxRegistrationCertificateTextField(), screen->taxRegistrationCertificateRow(),
         QStringLiteral("1234567890123456789012"), QStringLiteral("请输入有效的税务登记码")},
        {"address of three characters", screen->merchantShopDetailAddressTextField(), screen->merchantShopDetailAddressRow(),
         QStringLiteral("东直门"), QStringLiteral("请输入完整的地址")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSurface::deleteAll(c.field));
        TestSurface::typeText(c.field, c.typed);
        endEditing(c.field);
        EXPECT_EQ(stripText(c.row), c.reason);
        EXPECT_EQ(c.field->textColor(), ErrorRed);
    }
    EXPECT_EQ(screen->contentWrapper()->contentSize().height(), 646 + 5 * 44);
    // The blocks grow with their strips; nothing below a strip is covered.
    EXPECT_LE(screen->IdNumberView()->y() + screen->certificatesSubTitle()->maxY(), screen->businessAddressView()->y());
    EXPECT_GE(screen->nextButton()->y(), screen->businessScopeView()->maxY());

    // Typing into a flagged field closes its strip.
    TestSurface::typeText(screen->merchantsShopNameTextField(), QStringLiteral("记"));
    EXPECT_TRUE(test::waitUntil([this] { return !screen->merchantsShopNameRow()->showingErrorView(); }));
    EXPECT_EQ(screen->merchantsShopNameTextField()->textColor(), QColor(Qt::black));
    EXPECT_EQ(screen->contentWrapper()->contentSize().height(), 646 + 4 * 44);

    // Leaving keeps the name and the address as typed and stores the invalid numbers empty.
    tapBack();
    EXPECT_EQ(record()->merchantShopName(), QStringLiteral("王记"));
    EXPECT_EQ(record()->merchantShopAddress()->detailAddress(), QStringLiteral("东直门"));
    EXPECT_EQ(record()->businessLicenceCodeNumber(), QStringLiteral(""));
    EXPECT_EQ(record()->organizationCodeNumber(), QStringLiteral(""));
    EXPECT_EQ(record()->taxRegistrationCertificateNumber(), QStringLiteral(""));
}

// Blanks cannot be typed into the name or address; the dash becomes the code's hyphen.
TEST_F(BusinessStepTest, TypingRules)
{
    ASSERT_TRUE(takePhoto(MerchantsImageOrganizationCode));
    open();
    TestSurface::typeText(screen->merchantsShopNameTextField(), QStringLiteral("老 王\n"));
    EXPECT_EQ(screen->merchantsShopNameTextField()->text(), QStringLiteral("老王"));
    TestSurface::typeText(screen->merchantShopDetailAddressTextField(), QStringLiteral("花园路 8号"));
    EXPECT_EQ(screen->merchantShopDetailAddressTextField()->text(), QStringLiteral("花园路8号"));
    TestSurface::paste(screen->merchantShopDetailAddressTextField(), QStringLiteral(" 2 楼"));
    EXPECT_EQ(screen->merchantShopDetailAddressTextField()->text(), QStringLiteral("花园路8号 2 楼"));
    TestSurface::typeText(screen->organizationCodeTextField(), QStringLiteral("12345678"));
    screen->organizationCodeTextField()->setCaretPosition(2);
    TestSurface::typeCharacter(screen->organizationCodeTextField(), QStringLiteral("—"));
    TestSurface::typeCharacter(screen->organizationCodeTextField(), QStringLiteral("9"));
    EXPECT_EQ(screen->organizationCodeTextField()->text(), QStringLiteral("12345678-9"));
}

// A field that gets the keyboard scrolls into sight, 44 points further while its strip is out; on
// the short screen the form scrolls further. Leaving the keyboard scrolls back.
TEST_F(BusinessStepTest, KeyboardScrollsTheFieldIntoSight)
{
    ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
    for (const int height : {568, 480}) {
        SCOPED_TRACE(height);
        kit::Config::setOverride(QStringLiteral("screen/height"), height);
        open();
        const bool tall = height == 568;
        const struct {
            RegisterFormTextField *field;
            qreal offset;
        } cases[] = {
            {screen->merchantsShopNameTextField(), 0},
            {screen->businessLicenseNumTextField(), tall ? 0. : 120.},
            {screen->organizationCodeTextField(), tall ? 50. : 120.},
            {screen->taxRegistrationCertificateTextField(), tall ? 70. : 120.},
            {screen->merchantShopDetailAddressTextField(), tall ? 200. : 290.},
        };
        for (const auto &c : cases) {
            ASSERT_TRUE(TestSurface::tap(c.field));
            TestSurface::settle();
            EXPECT_EQ(screen->contentWrapper()->contentOffset().y(), c.offset) << c.field->placeholder().toStdString();
        }
        retype(screen->organizationCodeTextField(), QStringLiteral("1"));
        endEditing(screen->organizationCodeTextField());
        ASSERT_TRUE(TestSurface::tap(screen->organizationCodeTextField()));
        TestSurface::settle();
        EXPECT_EQ(screen->contentWrapper()->contentOffset().y(), (tall ? 50 : 120) + 44);
        ASSERT_TRUE(TestSurface::tapBackground(screen->view()));
        TestSurface::settle();
        EXPECT_EQ(screen->contentWrapper()->contentOffset().y(), 0);
        EXPECT_FALSE(screen->organizationCodeTextField()->isEditing());
        closeAll();
    }
}

// The return key on the name moves the keyboard on to the licence number where its row is offered.
// Without a certificate photo that row's block is hidden: the return then closes the keyboard, and
// no field out of sight holds the keys. (The suite runs at both screen heights.)
TEST_F(BusinessStepTest, ReturnOnTheNameMovesOnOnlyToALicenceFieldInSight)
{
    const struct {
        const char *name;
        QList<int> photos;
        bool movesOn;
    } cases[] = {
        {"no photos", {}, false},
        {"lease agreement only", {MerchantsImageLeaseAgreement}, false},
        {"licence photo", {MerchantsImageBusinessLicence}, true},
        {"organisation-code photo only", {MerchantsImageOrganizationCode}, true},
    };
    const bool tall = stepform::isTallScreen();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MerchantsInfo::deleteFromMemory();
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(QStringLiteral("1001_") + QString::fromLatin1(c.name).left(3)
                                                            + MerchantMobile);
        record()->setMerchantType(2);
        for (int photo : c.photos)
            ASSERT_TRUE(takePhoto(photo));
        open();
        RegisterFormTextField *name = screen->merchantsShopNameTextField();
        RegisterFormTextField *licence = screen->businessLicenseNumTextField();
        ASSERT_EQ(screen->IdNumberView()->isHidden(), !c.movesOn);
        TestSurface::typeText(name, QStringLiteral("老王小吃"));
        ASSERT_TRUE(TestSurface::pressReturn(name));
        TestSurface::settle();
        EXPECT_FALSE(name->isEditing());
        EXPECT_EQ(licence->isEditing(), c.movesOn);
        EXPECT_EQ(window->findFirstResponder(), c.movesOn ? static_cast<kit::View *>(licence) : nullptr);
        EXPECT_EQ(screen->contentWrapper()->contentOffset().y(), c.movesOn && !tall ? 120 : 0);
        if (c.movesOn) {
            EXPECT_TRUE(TestSurface::typeKeys(licence, QStringLiteral("1")));
            EXPECT_EQ(licence->text(), QStringLiteral("1"));
        }
        tapBack();
        EXPECT_EQ(record()->merchantShopName(), QStringLiteral("老王小吃"));
        closeAll();
    }
}

// The form scrolls to the field that takes the keyboard by the offsets of the form with its number
// block. Where the block is hidden (no certificate photo) the address sits higher, and a row's
// strip opens below its field: the field tapped stays in sight whole, and takes what is typed.
// (The suite runs at both screen heights.)
TEST_F(BusinessStepTest, TheFieldThatTakesTheKeyboardStaysInSight)
{
    using Screen = CreateMerchantsBusinessInfoViewController;
    const struct {
        const char *name;
        bool licencePhoto;
        RegisterFormTextField *(Screen::*field)() const;
        RegisterFormRow *(Screen::*row)() const;
        QString refused;   // typed and left first, to open the row's strip; empty: none
    } cases[] = {
        {"address, no photos", false, &Screen::merchantShopDetailAddressTextField, &Screen::merchantShopDetailAddressRow, {}},
        {"address with its strip, no photos", false, &Screen::merchantShopDetailAddressTextField,
         &Screen::merchantShopDetailAddressRow, QStringLiteral("东直门")},
        {"address, licence photo", true, &Screen::merchantShopDetailAddressTextField, &Screen::merchantShopDetailAddressRow, {}},
        {"address with its strip, licence photo", true, &Screen::merchantShopDetailAddressTextField,
         &Screen::merchantShopDetailAddressRow, QStringLiteral("东直门")},
        {"licence number with its strip", true, &Screen::businessLicenseNumTextField, &Screen::businessLicenseRow,
         QStringLiteral("1101-05000123")},
        {"tax number with its strip", true, &Screen::taxRegistrationCertificateTextField,
         &Screen::taxRegistrationCertificateRow, QStringLiteral("1234567890123456789012")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart(QStringLiteral("1001_%1").arg(++n) + MerchantMobile);   // a fresh application each
        record()->setMerchantType(2);
        if (c.licencePhoto) {
            ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
        }
        open();
        RegisterFormTextField *field = (screen->*c.field)();
        if (!c.refused.isEmpty()) {
            TestSurface::typeText(field, c.refused);
            endEditing(field);
            ASSERT_TRUE((screen->*c.row)()->showingErrorView());
        }
        ASSERT_TRUE(TestSurface::tap(field));
        TestSurface::settle();
        EXPECT_TRUE(field->isEditing());
        EXPECT_TRUE(test::wholeInSight(field)) << "scrolled to " << screen->contentWrapper()->contentOffset().y();
        EXPECT_TRUE(TestSurface::typeKeys(field, QStringLiteral("2")));
        EXPECT_TRUE(field->text().endsWith(QLatin1Char('2')));
        closeAll();
    }
}

// The step is longer than the screen at both heights: a drag that starts on a field scrolls it and
// leaves the field alone; a tap on the field focuses it.
TEST_F(BusinessStepTest, ADragFromAFieldScrollsTheStep)
{
    for (const int height : {568, 480}) {
        SCOPED_TRACE(height);
        kit::Config::setOverride(QStringLiteral("screen/height"), height);
        openAndLocate();   // no busy tip over the step
        test::expectDragOnFieldScrollsTheForm(screen->contentWrapper(), screen->merchantsShopNameTextField());
        closeAll();
    }
}

// The region found for the device's position, against each reply that matters. Only a district the
// region store knows becomes the region; the record and the button then say the same.
TEST_F(BusinessStepTest, LocatedRegionRepliesAsTheStaffMemberSeesThem)
{
    const QString json = QStringLiteral("application/json");
    const QJsonObject unknown = region(QStringLiteral("北京市"), QStringLiteral("市辖区"), QStringLiteral("110199"),
                                       QStringLiteral("新区"));
    const QJsonObject noDistrict = region(QStringLiteral("北京市"), QStringLiteral("市辖区"), QString(), QString());
    struct Case {
        const char *name;
        test::Reply reply;
        QString code;   // the region taken; empty: none
        bool login;
    } cases[] = {
        {"known district", test::Reply::ok(dongcheng()), QStringLiteral("110101"), false},
        {"district the region store does not know", test::Reply::ok(unknown), QString(), false},
        {"no district", test::Reply::ok(noDistrict), QString(), false},
        {"no region", test::Reply::ok(), QString(), false},
        {"result not an object", test::Reply::ok(QJsonArray{dongcheng()}), QString(), false},
        {"refused", test::Reply::refusal(), QString(), false},
        {"session expired", test::Reply::sessionExpired(), QString(), true},
        {"short", test::Reply::raw("{}", json), QString(), false},
        {"not JSON", test::Reply::raw("<html>502</html>", QStringLiteral("text/html")), QString(), false},
        {"cut off", test::Reply::raw("{\"returnCode\":0,\"result\":{\"districtCode\":\"1101", json), QString(), false},
        {"without returnCode", test::Reply::json({{QStringLiteral("result"), dongcheng()}}), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell->clear();
        server.clearRequests();
        server.on(LocatePath, c.reply);
        record()->merchantShopAddress()->setCountyCode({});
        openAndLocate();
        const test::RecordedRequest sent = server.last(LocatePath);
        EXPECT_EQ(sent.method, QStringLiteral("GET"));
        EXPECT_EQ(sent.queryValue(QStringLiteral("latitude")), QStringLiteral("0.000000"));
        EXPECT_EQ(sent.queryValue(QStringLiteral("longitude")), QStringLiteral("0.000000"));
        EXPECT_EQ(screen->currentSelectCountyCode(), c.code);
        EXPECT_EQ(screen->cityCode() != nullptr, !c.code.isEmpty());
        EXPECT_EQ(regionTitle(), c.code.isEmpty() ? QStringLiteral("选择省市区") : DongchengFullName);
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        EXPECT_EQ(TestSurface::visibleHUD(), nullptr);
        EXPECT_EQ(shell->loginPresentedOver(screen), c.login);
        tapBack();
        EXPECT_EQ(record()->merchantShopAddress()->countyCode(), c.code);
        EXPECT_EQ(record()->merchantShopAddress()->countyName(), c.code.isEmpty() ? QString() : DongchengFullName);
        EXPECT_EQ(record()->merchantShopAddress()->countyName().isNull(), c.code.isEmpty());
    }
}

// Only a new application without a region and without an address asks for the position.
TEST_F(BusinessStepTest, RegionIsAskedForOnlyWhenNothingIsKnown)
{
    struct Case {
        const char *name;
        bool correction;
        QString county;
        QString address;
        bool asks;
    } cases[] = {
        {"new and empty", false, QString(), QString(), true},
        {"address typed", false, QString(), QStringLiteral("东直门内大街8号"), false},
        {"region chosen", false, QStringLiteral("440106"), QString(), false},
        {"correction", true, QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        record()->setAuditStatus(!c.correction);
        record()->setAuditStatusDic(c.correction ? std::optional<QVariantMap>(QVariantMap{}) : std::nullopt);
        record()->merchantShopAddress()->setCountyCode(c.county);
        record()->merchantShopAddress()->setDetailAddress(c.address);
        open();
        if (c.asks) {
            EXPECT_TRUE(test::waitUntil([&] { return server.count(LocatePath) == 1; }));
        } else {
            test::spin(100);   // a request would reach the server here
            EXPECT_EQ(server.count(LocatePath), 0);
        }
        if (!c.county.isEmpty()) {
            EXPECT_EQ(regionTitle(), QStringLiteral("广东省广州市天河区"));
        }
        closeAll();
    }
}

// A county picked by hand is shown and saved, and a position that arrives later does not
// replace it.
TEST_F(BusinessStepTest, HandPickedCountyStaysOverALateLocatedRegion)
{
    // The located region answers only after the hand pick.
    server.on(LocatePath, test::Reply::ok(dongcheng()).heldBack());
    record()->setLocationProvinceStr(QStringLiteral("广东省"));
    record()->setLocationCityStr(QStringLiteral("广州市"));
    open();
    tap(screen->selectMerchantShopCityButton());
    auto *pickerNav = qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
    ASSERT_NE(pickerNav, nullptr);
    EXPECT_TRUE(pickerNav->isNavigationBarHidden());
    auto *provinces = qobject_cast<SelectProvinceViewController *>(pickerNav->topViewController());
    ASSERT_NE(provinces, nullptr);
    ASSERT_TRUE(TestSurface::selectRow(provinces->tableView(), kit::IndexPath(0, 0)));   // the located province
    TestSurface::settle();
    auto *cities = qobject_cast<SelectCityViewController *>(pickerNav->topViewController());
    ASSERT_NE(cities, nullptr);
    ASSERT_TRUE(TestSurface::selectRow(cities->tableView(), kit::IndexPath(0, 0)));      // the located city
    TestSurface::settle();
    auto *counties = qobject_cast<SelectCountyViewController *>(pickerNav->topViewController());
    ASSERT_NE(counties, nullptr);
    kit::IndexPath yuexiu;
    for (int section = 0; section < counties->sectionedCounty().size(); ++section)
        for (int row = 0; row < counties->sectionedCounty().at(section).size(); ++row)
            if (counties->sectionedCounty().at(section).at(row).name() == QStringLiteral("越秀区"))
                yuexiu = kit::IndexPath(section, row);
    ASSERT_TRUE(TestSurface::selectRow(counties->tableView(), yuexiu));
    ASSERT_TRUE(test::waitUntil([] { TestSurface::settle(); return TestSurface::presentedViewController() == nullptr; }));
    EXPECT_EQ(regionTitle(), QStringLiteral("广东省广州市越秀区"));
    EXPECT_EQ(regionColor(), QColor(Qt::black));

    ASSERT_TRUE(test::waitUntil([this] { return server.count(LocatePath) == 1; }));
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([this] { return !screen->runningRequest().isRunning(); }));
    TestSurface::settle();
    EXPECT_EQ(server.count(LocatePath), 1);
    EXPECT_EQ(regionTitle(), QStringLiteral("广东省广州市越秀区"));
    EXPECT_EQ(screen->currentSelectCountyCode(), QStringLiteral("440104"));
    EXPECT_EQ(screen->cityCode(), nullptr);
    tapBack();
    EXPECT_EQ(record()->merchantShopAddress()->countyCode(), QStringLiteral("440104"));
    EXPECT_EQ(record()->merchantShopAddress()->countyName(), QStringLiteral("广东省广州市越秀区"));
}

// The scope button opens the list of the staff member's channel with the located region; an MCC
// group and an MCC chosen there show on the form on the way back and are saved, the code as text.
TEST_F(BusinessStepTest, ChosenGroupAndMCCShowOnTheFormAndAreSaved)
{
    const QString groupPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_group");
    const QString mccPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_info");
    server.on(LocatePath, test::Reply::ok(dongcheng()));
    server.on(groupPath, test::Reply::ok(QJsonObject{
        {QStringLiteral("dataList"), QJsonArray{QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("code"), QStringLiteral("G07")},
                                                            {QStringLiteral("type"), QStringLiteral("农业服务")}}}}}));
    server.on(mccPath, test::Reply::ok(QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("0742")},
                                                              {QStringLiteral("descr"), QStringLiteral("兽医服务")}}}));
    openAndLocate();
    tap(screen->scopeOfBusinessButton());
    auto *groups = qobject_cast<CreateMerchantsBusinessScopeViewController *>(top());
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->LMURLString(), server.url(groupPath));
    EXPECT_TRUE(groups->isMCCInfo());
    ASSERT_NE(groups->cityCode(), nullptr);
    EXPECT_EQ(groups->cityCode()->districtCode(), QStringLiteral("110101"));
    ASSERT_TRUE(test::waitUntil([groups] { return groups->businessScopeArray().has_value(); }));
    ASSERT_TRUE(TestSurface::selectRow(groups->tableView(), kit::IndexPath(0, 0)));
    TestSurface::settle();
    auto *mccs = qobject_cast<CreateMerchantsMCCInfoViewController *>(top());
    ASSERT_NE(mccs, nullptr);
    ASSERT_TRUE(test::waitUntil([mccs] { return mccs->businessScopeArray().has_value(); }));
    ASSERT_TRUE(TestSurface::selectRow(mccs->tableView(), kit::IndexPath(0, 0)));
    ASSERT_TRUE(test::waitUntil([this] { TestSurface::settle(); return top() == screen.data(); }));
    EXPECT_EQ(screen->scopeOfBusinessButton()->currentTitle(), QStringLiteral("农业服务"));
    EXPECT_EQ(screen->MCCOfBusinessButton()->currentTitle(), QStringLiteral("兽医服务"));
    EXPECT_EQ(screen->MCCOfBusinessButton()->currentTitleColor(), QColor(Qt::black));

    // The MCC button opens the group's MCC list straight from the form.
    tap(screen->MCCOfBusinessButton());
    auto *direct = qobject_cast<CreateMerchantsMCCInfoViewController *>(top());
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->isBusinseeInfoPush());
    tap(direct->navigationBar()->leftButton());
    ASSERT_TRUE(test::waitUntil([this] { TestSurface::settle(); return top() == screen.data(); }));

    tapBack();
    const MerchantsInfo::Ptr again = restart();
    EXPECT_EQ(again->businessScopeName(), QStringLiteral("农业服务"));
    EXPECT_EQ(again->codeid(), QStringLiteral("G07"));
    EXPECT_EQ(again->MCCcode(), QStringLiteral("0742"));
    EXPECT_EQ(again->MCCName(), QStringLiteral("兽医服务"));
}

// The "MRV" channel files the merchant under a business scope.
TEST_F(BusinessStepTest, ScopeChannelOpensTheBusinessScopeList)
{
    logIn(QStringLiteral("MRV-token-1"));
    open();
    tap(screen->scopeOfBusinessButton());
    auto *scopes = qobject_cast<CreateMerchantsBusinessScopeViewController *>(top());
    ASSERT_NE(scopes, nullptr);
    EXPECT_EQ(scopes->LMURLString(), server.url(QStringLiteral("/Corvella-Miravo/mch_service_list")));
    EXPECT_FALSE(scopes->isMCCInfo());
    EXPECT_EQ(scopes->cityCode(), nullptr);
}

// A reply that comes after the step is gone touches nothing.
TEST_F(BusinessStepTest, LateRegionReplyAfterLeavingTouchesNothing)
{
    for (const test::Reply &reply : {test::Reply::ok(dongcheng()), test::Reply::sessionExpired()}) {
        shell->clear();
        server.clearRequests();
        server.on(LocatePath, reply.heldBack());
        open();
        ASSERT_TRUE(test::waitUntil([this] { return server.count(LocatePath) == 1; }));
        tapBack();
        EXPECT_EQ(top(), hub.data());
        server.releaseHeldReplies();   // the reply comes after the step is gone
        test::spin(300);
        TestSurface::settle();
        EXPECT_TRUE(screen.isNull());
        EXPECT_EQ(shell->loginCount(), 0);
        EXPECT_TRUE(record()->merchantShopAddress()->countyCode().isEmpty());
        EXPECT_EQ(restart()->merchantShopAddress()->countyCode(), QString());
    }
}

// Numbers the staff member did not touch. A correction keeps what the record holds (numbers the
// step would not accept, numbers whose photos are on the server, not here); a new application
// stores what its form says: the numbers shown, each checked, and none without a certificate
// photo. Name and address stay as the record holds them.
TEST_F(BusinessStepTest, UntouchedNumbersStayInACorrectionAndFollowTheFormOfANewApplication)
{
    const QString badLicence = QStringLiteral("1101-05");
    const QString badTax = QStringLiteral("税号");
    struct Case {
        const char *name;
        bool correction;
        int type;
        bool licencePhoto;
        QString licence, orgCode, tax;   // stored once the step is left
    } cases[] = {
        {"correction, shown but untouched", true, 2, true, badLicence, GoodOrgCode, badTax},
        {"correction, not shown: no photos on this phone", true, 2, false, badLicence, GoodOrgCode, badTax},
        {"correction, individual business", true, 1, false, badLicence, GoodOrgCode, badTax},
        {"new, shown but untouched", false, 2, true, "", GoodOrgCode, ""},
        {"new, no certificate photo", false, 2, false, "", "", ""},
        {"new, individual business", false, 1, false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = RecordKey + QString::number(c.correction) + QString::number(c.type)
            + QString::number(c.licencePhoto);
        restart(key);
        record()->setMerchantType(c.type);
        record()->setAuditStatus(!c.correction);
        if (c.licencePhoto) {
            ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
        }
        record()->setMerchantShopName(QStringLiteral("王"));
        record()->setBusinessLicenceCodeNumber(badLicence);
        record()->setOrganizationCodeNumber(GoodOrgCode);
        record()->setTaxRegistrationCertificateNumber(badTax);
        record()->merchantShopAddress()->setDetailAddress(QStringLiteral("8号"));
        record()->merchantShopAddress()->setCountyCode(QStringLiteral("110101"));
        record()->saveToCache();
        open();
        tapBack();
        const MerchantsInfo::Ptr again = restart(key);
        EXPECT_EQ(again->merchantShopName(), QStringLiteral("王"));
        EXPECT_EQ(again->businessLicenceCodeNumber(), c.licence);
        EXPECT_EQ(again->organizationCodeNumber(), c.orgCode);
        EXPECT_EQ(again->taxRegistrationCertificateNumber(), c.tax);
        EXPECT_EQ(again->merchantShopAddress()->detailAddress(), QStringLiteral("8号"));
        EXPECT_EQ(again->merchantShopAddress()->countyName(), DongchengFullName);
        EXPECT_EQ(again->hasBusinessLicense(), c.licencePhoto);
        closeAll();
    }
}

// A new application whose licence photo is removed after its numbers were typed is sent without
// any number, as for a merchant that has no licence: whether the business step is opened again
// (it then shows no number rows and stores none) or the staff member goes from the photo step
// straight to the confirmation.
TEST_F(BusinessStepTest, ANewApplicationWhoseLicencePhotoWasRemovedSendsNoNumbers)
{
    const QString uploadPath = QStringLiteral("/Corvella-Miravo/upload_file");
    const QString postPath = QStringLiteral("/Corvella-Miravo/enter_mch_material");
    server.on(uploadPath, [](const test::RecordedRequest &r) {
        return test::Reply::ok(QJsonObject{
            {QStringLiteral("imagePath"), QStringLiteral("/upload/%1.jpg").arg(r.field(QStringLiteral("imageName")))}});
    });
    server.on(postPath, test::Reply::ok());
    const struct Road {
        const char *name;
        bool throughBusinessStep;
    } roads[] = {
        {"the business step opened again", true},
        {"straight from the photo step to the confirmation", false},
    };
    int posts = 0;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        restart(RecordKey + QString::number(road.throughBusinessStep));
        for (const int photo : {MerchantsImageIdentifyFace, MerchantsImageIdentifyReverse, MerchantsImageUserAndIdentify,
                                MerchantsImageBankCard, MerchantsImageBusinessLicence, MerchantsImageLeaseAgreement,
                                MerchantsImageShopsDoorHeader, MerchantsImageShopsOverallView, MerchantsImageProduct,
                                MerchantsImageCheckoutCounter, MerchantsImagePartners}) {
            ASSERT_TRUE(takePhoto(photo));
        }
        record()->setMerchantType(2);
        record()->setApplierName(QStringLiteral("李四"));
        record()->setIdentifyID(validIdentityNumber(QStringLiteral("11010519491231002")));
        record()->setSnNumber(QStringLiteral("880000000001"));
        record()->setMerchantShopName(QStringLiteral("老王小吃"));
        record()->setBusinessLicenceCodeNumber(GoodLicence);
        record()->setOrganizationCodeNumber(GoodOrgCode);
        record()->setTaxRegistrationCertificateNumber(GoodTax);
        record()->setHasBusinessLicense(true);
        record()->merchantShopAddress()->setCountyCode(QStringLiteral("110101"));
        record()->merchantShopAddress()->setDetailAddress(QStringLiteral("东直门内大街8号"));
        record()->setBankName(QStringLiteral("中国工商银行"));
        record()->setAccountNumber(QStringLiteral("6222021234567890123"));
        record()->setAccountBankCityCode(QStringLiteral("110101"));
        record()->saveToCache();

        // The photo step's re-shoot removes the licence photo.
        auto *photos = new CreateMerchantsUploadPhotoViewController;
        photos->setCurrentSelectedIndex(unsigned(MerchantsImageBusinessLicence + 1));
        show(photos);
        tap(photos->showView()->cameraButton());
        ASSERT_FALSE(record()->photoPresent(MerchantsImageBusinessLicence));
        nav->popToViewController(hub, false);
        TestSurface::settle();

        if (road.throughBusinessStep) {
            // The hub's business row: the step shows no number rows now; on to the bank step.
            ASSERT_TRUE(TestSurface::selectRow(hub->dataEntryTabelView(),
                                               kit::IndexPath(0, DataEntryViewController::BusinessInfoRow)));
            ASSERT_TRUE(test::waitUntil([&] {
                TestSurface::settle();
                screen = qobject_cast<CreateMerchantsBusinessInfoViewController *>(top());
                return screen && screen->isVisible();
            }));
            EXPECT_TRUE(screen->IdNumberView()->isHidden());
            tap(screen->nextButton());
            ASSERT_NE(qobject_cast<CreateMerchantsBankInfoViewController *>(top()), nullptr);
            nav->popToViewController(hub, false);
            TestSurface::settle();
        }

        const MerchantsInfo::Ptr again = restart(RecordKey + QString::number(road.throughBusinessStep));
        EXPECT_FALSE(again->hasBusinessLicense());
        EXPECT_EQ(again->businessLicenceCodeNumber(), QString());
        EXPECT_EQ(again->organizationCodeNumber(), QString());
        EXPECT_EQ(again->taxRegistrationCertificateNumber(), QString());
        EXPECT_EQ(again->merchantShopName(), QStringLiteral("老王小吃"));

        // Sent from the confirmation page: no number goes, each is cleared on the server.
        auto *confirm = show(new MerchantsInfoConfirmViewController);
        ASSERT_TRUE(waitForAlert());
        TestSurface::tapAlertButton(QStringLiteral("确认"));
        TestSurface::settle();
        ASSERT_TRUE(TestSurface::tap(confirm->submitBtn()));
        ++posts;
        ASSERT_TRUE(test::waitUntil([&] { return server.count(postPath) == posts; }));
        const test::RecordedRequest post = server.last(postPath);
        for (const char *number : {"businessLicenseNo", "organizationcode", "taxRegistrationNo"})
            EXPECT_EQ(post.field(QString::fromLatin1(number)), QStringLiteral("clear")) << number;
        EXPECT_EQ(post.field(QStringLiteral("businessLicense")), QStringLiteral("clear"));
        closeAll();
    }
}

// The MCC list needs a group first; the photo beside the form needs a licence or lease photo.
TEST_F(BusinessStepTest, MCCNeedsAGroupAndPhotosAreShownOrAskedFor)
{
    open();
    tap(screen->MCCOfBusinessButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), QString());
    EXPECT_EQ(alertMessage(), QStringLiteral("请先选择商户类型"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确认")});
    TestSurface::tapAlertButton(0);

    tap(screen->checkImageButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("请先在“照片资料”中上传租赁协议或营业执照"));
    TestSurface::tapAlertButton(0);

    for (const int photo : {MerchantsImageLeaseAgreement, MerchantsImageBusinessLicence}) {
        ASSERT_TRUE(takePhoto(photo));
        tap(screen->checkImageButton());
        auto *page = qobject_cast<CheckConfirmImageViewController *>(top());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->selectingImage(), photo);
        // The page shows the record's own file of that photo.
        EXPECT_EQ(page->photoPathForSelectingImage(photo), record()->localImagePath(photo));
        nav->popViewController(false);
        TestSurface::settle();
    }
    EXPECT_EQ(kit::Analytics::events().count(QStringLiteral("checkbusinessLicenceImageAction")), 3);
}

// In a correction the passed items are locked and the rejected ones flagged; no position is asked.
TEST_F(BusinessStepTest, CorrectionLocksPassedItemsAndFlagsRejectedOnes)
{
    ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
    record()->setAuditStatus(false);
    record()->setAuditStatusDic(QVariantMap{{QStringLiteral("6"), false}, {QStringLiteral("7"), false},
                                            {QStringLiteral("8"), false}});
    record()->setMerchantShopName(QStringLiteral("老王小吃"));
    record()->setBusinessLicenceCodeNumber(GoodLicence);
    record()->merchantShopAddress()->setCountyCode(QStringLiteral("110101"));
    record()->merchantShopAddress()->setDetailAddress(QStringLiteral("东直门内大街8号"));
    open();
    test::spin(50);
    EXPECT_EQ(server.count(LocatePath), 0);
    EXPECT_FALSE(screen->merchantsShopNameTextField()->isEnabled());
    EXPECT_TRUE(screen->businessLicenseNumTextField()->isEnabled());
    EXPECT_EQ(stripText(screen->businessLicenseRow()), QStringLiteral("营业执照注册号有误"));
    EXPECT_EQ(stripText(screen->merchantShopDetailAddressRow()), QStringLiteral("经营地址有误"));
    EXPECT_EQ(screen->merchantShopDetailAddressTextField()->textColor(), ErrorRed);
    EXPECT_TRUE(screen->selectMerchantShopCityButton()->isEnabled());
    EXPECT_EQ(regionColor(), ErrorRed);
    EXPECT_EQ(regionTitle(), DongchengFullName);
    EXPECT_EQ(screen->contentWrapper()->contentSize().height(), 646 + 2 * 44);
}

TEST_F(BusinessStepTest, Screenshots)
{
    ASSERT_TRUE(takePhoto(MerchantsImageBusinessLicence));
    server.on(LocatePath, test::Reply::ok(dongcheng()));
    record()->setMCCTypeName(QStringLiteral("餐饮"));
    openAndLocate();
    TestSurface::typeText(screen->merchantsShopNameTextField(), QStringLiteral("老王小吃"));
    TestSurface::typeText(screen->businessLicenseNumTextField(), QStringLiteral("1101-05"));
    endEditing(screen->businessLicenseNumTextField());
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_business_step_merchant"));
    closeAll();

    record()->setMerchantType(1);
    openAndLocate();
    test::saveScreenshot(window.get(), QStringLiteral("onboarding_business_step_individual"));
    EXPECT_EQ(regionTitle(), DongchengFullName);
}
