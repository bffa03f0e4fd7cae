// The correction form on the app's stack against a business server on loopback: the rejected
// application loaded with its marks, fields corrected and checked, the reader unbound and bound,
// the settlement account changed, the checks of "完成", the record made ready for the submission,
// and leaving.
#include "CorrectionFixture.h"
#include "core/merchants/MerchantAuditKey.h"
#include "core/merchants/MerchantsSubmitParam.h"
#include "core/refdata/Region.h"
#include "onboarding/MerchantsTypeModifyViewController.h"
#include "onboarding/MerchantsTypeTilesView.h"
#include "onboarding/RegionPicking.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadPhotoViewController.h"
#include "onboarding/photos/CreateMerchantsUploadShopsPictureViewController.h"
#include "onboarding/submit/CreateMerchantsSubmitResultViewControllers.h"
#include "onboarding/submit/MerchantsSubmitInfoViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Controls.h"
#include "support/FormDrag.h"
#include "support/InSight.h"
#include "ui/camera/CameraTestScene.h"

#include <atomic>
#include <memory>

using namespace correctiontest;
using test::Reply;
using kit::TestSurface;

namespace {

using Form = AuditStatusModifyViewController;

// The button laid over the whole merchant type row.
kit::Button *typeRowButton(Form *form)
{
    return form->merchantsTypeLabel()->superview()->findChildren<kit::Button *>().last();
}

const QString SubmitUploadPath = QStringLiteral("/Corvella-Miravo/upload_file");
const QString SubmitPostPath = QStringLiteral("/Corvella-Miravo/enter_mch_material");

// Saves a small picture as the record's photo of the index.
bool takePhoto(int index)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return MerchantsInfo::saveImage(image, MerchantsInfo::sharedMerchantsInfo()->localImagePath(index));
}

TEST_F(CorrectionTest, LoadsTheRejectedApplicationWithItsMarks)
{
    auto r = loadRejected(rejectedDetail({"merchantContact", "businessLicenseNo", "businessAddress", "organizationcode",
                                          "bankAccout", "rateId", "serviceType", "businessRegionCode"}));
    r->setOrganizationCodeNumber(QString());   // rejected but empty: no flag
    Form *form = openForm();

    // Rejected and not empty: red text and the reason under the row.
    EXPECT_EQ(form->nameTextField()->textColor(), Red);
    EXPECT_EQ(stripText(form->nameRow()), QStringLiteral("姓名有误"));
    EXPECT_EQ(stripText(form->licenceRow()), QStringLiteral("营业执照注册号有误"));
    EXPECT_EQ(stripText(form->businessAddressRow()), QStringLiteral("经营详细地址有误"));
    EXPECT_FALSE(form->organizationCodeRow()->showingErrorView());
    EXPECT_FALSE(form->idCardRow()->showingErrorView());
    EXPECT_EQ(form->idCardTextField()->textColor(), Grey);
    EXPECT_EQ(form->businessCityButton()->currentTitleColor(), Red);
    EXPECT_EQ(form->settlementCycleLabel()->textColor(), Red);
    EXPECT_FALSE(form->selectedServiceImage()->isHidden());
    EXPECT_EQ(form->scopeLabel()->textColor(), Red);

    // The values as shown.
    EXPECT_EQ(form->idCardTextField()->text(), formatIdCardNumberWithSpaces(validIdentity()));
    EXPECT_EQ(form->mobileTextField()->text(), QStringLiteral("138 0013 8000"));
    EXPECT_FALSE(form->mobileTextField()->isEnabled());
    EXPECT_EQ(form->settlementCycleLabel()->text(), QStringLiteral("1个工作日,"));
    EXPECT_EQ(form->merchantsTypeLabel()->text(), QStringLiteral("商户收款"));
    EXPECT_EQ(form->accountNumberLabel()->text(), QStringLiteral("6202 0000 1111 2222 "));
    EXPECT_EQ(form->bankNameLabel()->text(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(form->businessCityButton()->currentTitle(), County::getCountyFullNameByCode(QStringLiteral("110101")));

    // The reader passed and is complete: locked, "解绑", "完成" enabled.
    EXPECT_FALSE(form->snNumberTextField()->isEnabled());
    EXPECT_EQ(form->addOrModifyBankNumberButton()->currentTitle(), QStringLiteral("解绑"));
    EXPECT_TRUE(form->navigationBarView()->rightButton()->isEnabled());

    // The rejected account: flagged once, the marks acknowledged in the record.
    EXPECT_EQ(stripText(form->selectMerchantbankCityRow()), Form::BankErrorText);
    EXPECT_EQ(form->accountNumberLabel()->textColor(), Red);
    EXPECT_TRUE(r->errorClickedForKey(MerchantAuditKeyBankAccout));
    EXPECT_TRUE(r->errorClickedForKey(MerchantAuditKeyCollectBankCode));
    // The bank card photo went with the account: the photos are incomplete.
    EXPECT_FALSE(form->isModifyPictureSuccess());
    EXPECT_EQ(form->photoTipsLabel()->textColor(), Red);
    EXPECT_FALSE(kit::UserDefaults::standardUserDefaults().boolForKey(MerchantMobile + QStringLiteral("isNextStatus")));

    // Each strip moved what lies below it: the sections do not overlap.
    EXPECT_GE(form->merchantsView()->y(), form->businessInfoView()->frame().bottom());
    EXPECT_GE(form->bankInfoAndSnView()->y(), form->merchantsView()->frame().bottom());
    EXPECT_GE(form->modifyPictureView()->y(), form->bankInfoAndSnView()->frame().bottom());
    test::saveScreenshot(window.get(), QStringLiteral("correction_form_marks"));
    form->wrapScrollView()->setContentOffset(QPointF(0, 420));
    settle();
    test::saveScreenshot(window.get(), QStringLiteral("correction_form_marks_bank"));
    form->wrapScrollView()->setContentOffset(form->wrapScrollView()->maximumContentOffset());
    settle();
    test::saveScreenshot(window.get(), QStringLiteral("correction_form_marks_bottom"));

    // A second form on the same record (after a change of type) shows the account flags no more.
    Form *second = openForm();
    EXPECT_FALSE(second->selectMerchantbankCityRow()->showingErrorView());
    EXPECT_EQ(stripText(second->nameRow()), QStringLiteral("姓名有误"));
}

TEST_F(CorrectionTest, RowsFollowTheTypeAndTheTokenChannel)
{
    struct Case {
        const char *name;
        int level;
        QString token;
        bool business, mcc, special;
        QString scopeTitle, scopeText;
    };
    const Case cases[] = {
        {"merchant, MCC channel", 6, Token, true, true, true, QStringLiteral("商户类别:"), QStringLiteral("餐饮")},
        {"merchant, MRV", 6, QStringLiteral("MRV-1"), true, false, false, QStringLiteral("经营范围:"), QStringLiteral("餐饮美食")},
        {"individual", 7, Token, false, false, true, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logIn(c.token);
        loadRejected(rejectedDetail({}, c.level));
        Form *form = openForm();
        EXPECT_EQ(!form->businessInfoView()->isHidden(), c.business);
        EXPECT_EQ(form->personalBusinessInfoView()->isHidden(), c.business);
        EXPECT_EQ(!form->specialInstructionsButtonView()->isHidden(), c.special);
        EXPECT_EQ(form->wrapScrollView()->contentSize().height(), c.business ? 1118 : 844);
        if (c.business) {
            EXPECT_EQ(!form->mccRow()->isHidden(), c.mcc);
            EXPECT_EQ(form->scopeTitleLabel()->text(), c.scopeTitle);
            EXPECT_EQ(form->scopeLabel()->text(), c.scopeText);
        } else {
            EXPECT_EQ(form->personalScopeLabel()->text(), QStringLiteral("餐饮美食"));
            EXPECT_EQ(form->merchantsTypeLabel()->text(), QStringLiteral("个人经营"));
            // Every photo passed: complete from the start.
            EXPECT_TRUE(form->isModifyPictureSuccess());
        }
        nav->popToViewController(rejectedPage, false);
        settle();
    }
}

TEST_F(CorrectionTest, FieldsAreCheckedWhenEditingEnds)
{
    loadRejected(rejectedDetail({}));
    Form *form = openForm();
    struct Case {
        const char *name;
        kit::TextField *field;
        RegisterFormRow *row;
        QString text, message;
    };
    const Case cases[] = {
        {"name", form->nameTextField(), form->nameRow(), QStringLiteral("Zhang"), QStringLiteral("请输入有效的中文名")},
        {"identity", form->idCardTextField(), form->idCardRow(), QStringLiteral("110105194912310020"), QStringLiteral("请输入真实有效的身份证号")},
        {"shop", form->shopNameTextField(), form->shopNameRow(), QStringLiteral("店"), QStringLiteral("商铺名称长度不能小于2")},
        {"licence", form->licenceTextField(), form->licenceRow(), QStringLiteral("1101-05"), QStringLiteral("请输入有效的营业执照注册号")},
        {"organisation", form->organizationCodeTextField(), form->organizationCodeRow(), QStringLiteral("1234567-8"), QStringLiteral("请输入有效的组织机构代码")},
        {"tax", form->taxRegistrationTextField(), form->taxRegistrationRow(), QStringLiteral("110105_1"), QStringLiteral("请输入有效的税务登记码")},
        {"address", form->businessAddressTextField(), form->businessAddressRow(), QStringLiteral("12号"), QStringLiteral("请输入完整的地址")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.field, c.text);
        EXPECT_EQ(c.field->textColor(), Red);
        EXPECT_EQ(stripText(c.row), c.message);
        // Editing again greys the text and takes the strip in.
        EXPECT_TRUE(TestSurface::tap(c.field));
        test::waitUntil([&] { return !c.row->showingErrorView(); });
        EXPECT_EQ(c.field->textColor(), Grey);
        EXPECT_TRUE(TestSurface::pressReturn(c.field));
        settle();
    }
    // A failing name is not taken; a good one reaches the record at once.
    EXPECT_EQ(record()->applierName(), QStringLiteral("张三丰"));
    enter(form->nameTextField(), QStringLiteral("李四"));
    EXPECT_FALSE(form->nameRow()->showingErrorView());
    EXPECT_EQ(record()->applierName(), QStringLiteral("李四"));
    // The identity number is grouped as it is typed; "—" in the organisation code becomes "-".
    enter(form->idCardTextField(), QStringLiteral("11010519491231002X"));
    EXPECT_EQ(form->idCardTextField()->text(), QStringLiteral("110105 1949 1231 002X"));
    ASSERT_TRUE(TestSurface::tap(form->organizationCodeTextField()));
    ASSERT_TRUE(TestSurface::deleteAll(form->organizationCodeTextField()));
    TestSurface::typeText(form->organizationCodeTextField(), QStringLiteral("12345678"));
    TestSurface::typeText(form->organizationCodeTextField(), QStringLiteral("—"));
    EXPECT_EQ(form->organizationCodeTextField()->text(), QStringLiteral("12345678-"));
}

// A field tapped while another field still edits: the edited field's check opens its strip as the
// keys move on. The field tapped stands where a finger reaches it before the tap: at the window's
// foot (whole, or its lower part under the foot) below the edited row, which the strip then pushes
// 44 points further down; or partly under the bar above the edited row, which the strip leaves
// where it is. Either way the field that takes the keys is scrolled whole into sight, and a drag
// to bring it up would end its editing. (The suite runs at both screen heights.)
TEST_F(CorrectionTest, AFieldTappedWhileAnotherFieldEditsIsInSightWhereverTheStripLeavesIt)
{
    enum Edge { Foot, UnderTheBar };
    // Strips out at load make the form long enough to bring the row to the window's foot at 568:
    // four (name, identity, shop name and licence rejected) for the tax row; two for the address
    // when the licence is the field edited, whose own strip must not be out.
    static const QList<const char *> Rejected{"merchantContact", "cardId", "merchantName", "businessLicenseNo"};
    static const QList<const char *> TwoRejected{"merchantContact", "cardId"};
    using Pick = std::function<kit::TextField *(Form *)>;
    using PickRow = std::function<RegisterFormRow *(Form *)>;
    const Pick licence = &Form::licenceTextField, organisation = &Form::organizationCodeTextField,
               tax = &Form::taxRegistrationTextField, address = &Form::businessAddressTextField;
    const PickRow licenceRow = &Form::licenceRow, organisationRow = &Form::organizationCodeRow, taxRow = &Form::taxRegistrationRow,
                  addressRow = &Form::businessAddressRow;
    const struct {
        const char *name;
        Pick edited;
        QString failing;
        Pick tapped;
        PickRow tappedRow;
        Edge edge;
        qreal gap;   // from the window's foot up to the row's foot, or from the bar down to the row's top
        QList<const char *> rejected = Rejected;   // the rows whose strips are out at load
    } cases[] = {
        {"licence, then the address at the foot", licence, QStringLiteral("1101-05"), address, addressRow, Foot, 10, TwoRejected},
        {"licence, then the address half past the foot", licence, QStringLiteral("1101-05"), address, addressRow, Foot, -15,
         TwoRejected},
        {"organisation code, then the tax number at the foot", organisation, QStringLiteral("1234567-8"), tax, taxRow, Foot, 10},
        {"organisation code, then the tax number half past the foot", organisation, QStringLiteral("1234567-8"), tax, taxRow, Foot, -15},
        {"tax number, then the address past the region row at the foot", tax, QStringLiteral("110105_1"), address, addressRow, Foot, 10},
        {"tax number, then the address half past the foot", tax, QStringLiteral("110105_1"), address, addressRow, Foot, -15},
        {"organisation code, then the licence above it under the bar", organisation, QStringLiteral("1234567-8"), licence, licenceRow,
         UnderTheBar, -15},
        {"address, then the tax number above it under the bar", address, QStringLiteral("12号"), tax, taxRow, UnderTheBar, -15},
    };
    auto rowOf = [](kit::View *view) -> RegisterFormRow * {
        for (; view; view = view->superview())
            if (auto *row = qobject_cast<RegisterFormRow *>(view))
                return row;
        return nullptr;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loadRejected(rejectedDetail(c.rejected));
        Form *form = openForm();
        ASSERT_NE(form, nullptr);
        kit::ScrollView *scroll = form->wrapScrollView();
        kit::TextField *edited = c.edited(form);
        kit::TextField *tapped = c.tapped(form);
        RegisterFormRow *row = c.tappedRow(form);
        QWidget *top = scroll->QWidget::window();

        // The form moved by a finger (no glide) until the tapped row stands where the case puts it.
        const qreal bar = scroll->mapTo(top, QPointF(0, 0)).y();
        const qreal now = row->mapTo(top, QPointF(0, c.edge == Foot ? 44 : 0)).y();
        const qreal wanted = c.edge == Foot ? top->height() - c.gap : bar + c.gap;
        kit::RunLoopClock::hold();
        ASSERT_TRUE(TestSurface::drag(scroll, QPointF(300, scroll->height() / 2), QPointF(0, wanted - now)));
        kit::RunLoopClock::release();
        settle();
        ASSERT_NEAR(row->mapTo(top, QPointF(0, c.edge == Foot ? 44 : 0)).y(), wanted, 1) << "the form goes no further";

        // The other field edited where it stands, next to the row, and left with a failing text.
        ASSERT_TRUE(TestSurface::tap(edited));
        ASSERT_TRUE(TestSurface::deleteAll(edited));
        TestSurface::typeText(edited, c.failing);
        settle();
        ASSERT_NEAR(row->mapTo(top, QPointF(0, c.edge == Foot ? 44 : 0)).y(), wanted, 1) << "the row moved before the tap";

        ASSERT_TRUE(TestSurface::tap(tapped));
        settle();
        ASSERT_TRUE(rowOf(edited)->showingErrorView());
        ASSERT_TRUE(tapped->isEditing());
        EXPECT_EQ(test::pointsInSight(tapped), int(tapped->height())) << "form at " << scroll->contentOffset().y();
        EXPECT_TRUE(TestSurface::typeKeys(tapped, QStringLiteral("1")));
        nav->popToViewController(rejectedPage, false);
        settle();
    }
}

// ---- the card reader ----

TEST_F(CorrectionTest, UnbindThenBindAnotherReader)
{
    loadRejected(rejectedDetail({}));
    server.on(snStatusPath(QStringLiteral("880000000001")), Reply::ok());
    Form *form = openForm();

    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(waitForAlertText(QStringLiteral("解绑后，该Lumio可绑定其他商户。")));
    TestSurface::tapAlertButton(QStringLiteral("解绑"));
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 1; }));
    const test::RecordedRequest unbind = server.last(UnbindPath);
    EXPECT_EQ(unbind.field(QStringLiteral("lumioSN")), BoundSerial);
    EXPECT_EQ(unbind.field(QStringLiteral("merchantId")), MerchantId);
    EXPECT_EQ(unbind.field(QStringLiteral("access_token")), Token);
    EXPECT_EQ(record()->snNumber(), QString());
    EXPECT_TRUE(form->snNumberTextField()->text().isEmpty());
    EXPECT_TRUE(form->snNumberTextField()->isEnabled());
    EXPECT_EQ(form->addOrModifyBankNumberButton()->titleForState(kit::ControlState::Normal), QStringLiteral("绑定"));
    EXPECT_FALSE(form->addOrModifyBankNumberButton()->isEnabled());
    EXPECT_FALSE(form->navigationBarView()->rightButton()->isEnabled());

    // Twelve digits enable the button and close the keyboard.
    ASSERT_TRUE(TestSurface::tap(form->snNumberTextField()));
    typeSerial(form, QStringLiteral("880000000001"));
    EXPECT_FALSE(form->snNumberTextField()->isFirstResponder());
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 2; }));
    EXPECT_EQ(server.count(snStatusPath(QStringLiteral("880000000001"))), 1);
    EXPECT_EQ(server.last(BindPath).field(QStringLiteral("lumioSN")), QStringLiteral("880000000001"));
    EXPECT_EQ(server.last(BindPath).field(QStringLiteral("merchantId")), MerchantId);
    EXPECT_EQ(record()->snNumber(), QStringLiteral("880000000001"));
    EXPECT_FALSE(form->snNumberTextField()->isEnabled());
    EXPECT_EQ(form->addOrModifyBankNumberButton()->titleForState(kit::ControlState::Normal), QStringLiteral("解绑"));
    EXPECT_TRUE(form->navigationBarView()->rightButton()->isEnabled());
    // Bound on the server: leaving does not warn about it.
    EXPECT_FALSE(form->hasUnsavedCorrections());
}

// A bound reader the audit rejected stays locked: a serial typed over it would be sent without
// ever being checked or bound. It is replaced by the unbind, the check and the bind, and the
// resubmission sends the one bound.
TEST_F(CorrectionTest, ARejectedBoundReaderIsReplacedOnlyThroughUnbindAndBind)
{
    loadRejected(rejectedDetail({"terminalNo"}));
    const QString replacement = QStringLiteral("880000000005");
    server.on(snStatusPath(replacement), Reply::ok());
    server.on(SubmitPostPath, Reply::ok());
    Form *form = openForm();
    kit::TextField *serial = form->snNumberTextField();
    EXPECT_EQ(stripText(form->snNumberRow()), QStringLiteral("Lumio的SN号不合法"));
    EXPECT_EQ(serial->textColor(), Red);
    EXPECT_FALSE(serial->isEnabled());
    EXPECT_FALSE(TestSurface::reach(serial)) << "a finger cannot put the caret in a bound serial";
    EXPECT_EQ(serial->text(), BoundSerial);
    EXPECT_EQ(form->addOrModifyBankNumberButton()->currentTitle(), QStringLiteral("解绑"));

    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(waitForAlertText(QStringLiteral("解绑后，该Lumio可绑定其他商户。")));
    TestSurface::tapAlertButton(QStringLiteral("解绑"));
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 1; }));
    EXPECT_TRUE(serial->isEnabled());
    TestSurface::typeText(serial, replacement);
    ASSERT_TRUE(test::waitUntil([&] { return form->addOrModifyBankNumberButton()->isEnabled(); }));
    EXPECT_FALSE(form->navigationBarView()->rightButton()->isEnabled());
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 2; }));
    EXPECT_EQ(server.last(BindPath).field(QStringLiteral("lumioSN")), replacement);
    EXPECT_FALSE(serial->isEnabled());

    kit::TimeScale::setFactor(0.1);   // the submission page's own delays
    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(SubmitPostPath) == 1; }));
    EXPECT_EQ(server.last(SubmitPostPath).field(QStringLiteral("terminalNo")), replacement);
}

TEST_F(CorrectionTest, ASerialOfOtherLengthSendsNothing)
{
    auto r = loadRejected(rejectedDetail({"terminalNo"}));
    r->setSnNumber(QStringLiteral("88000000"));
    Form *form = openForm();
    // A rejected short serial: editable, flagged, "绑定".
    EXPECT_TRUE(form->snNumberTextField()->isEnabled());
    EXPECT_EQ(stripText(form->snNumberRow()), QStringLiteral("Lumio的SN号不合法"));
    EXPECT_FALSE(form->navigationBarView()->rightButton()->isEnabled());
    test::TipRecorder tips;
    tap(form->addOrModifyBankNumberButton());
    EXPECT_TRUE(tips.waitFor(QStringLiteral("请输入有效的Lumio号")));
    test::spin(100);
    EXPECT_EQ(server.count(), server.count(BankListPath));
}

struct ReaderCase {
    const char *name;
    bool atCheck;       // the failure comes from sn_status (else from bind_lumioSN)
    Reply reply;
    enum Outcome { Refusal, Login, CheckAlert, NetworkTip } outcome;
};

class ReaderOutcomes : public CorrectionTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderOutcomes, LeaveTheRecordAndRedTheSerial)
{
    const ReaderCase &c = GetParam();
    auto r = loadRejected(rejectedDetail({"terminalNo"}));
    r->setSnNumber(QString());
    const QString serial = QStringLiteral("880000000002");
    server.on(snStatusPath(serial), c.atCheck ? c.reply : Reply::ok());
    server.on(BindPath, c.atCheck ? Reply::ok() : c.reply);
    Form *form = openForm();
    ASSERT_TRUE(TestSurface::tap(form->snNumberTextField()));
    typeSerial(form, serial);
    test::TipRecorder tips;
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return form->snNumberTextField()->textColor() == Red; }));
    switch (c.outcome) {
    case ReaderCase::Refusal:
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("该刷卡器已绑定其他商户"));
        EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：2302"));
        if (!c.atCheck) {
            EXPECT_TRUE(tips.texts().contains(QStringLiteral("绑定失败")));
        }
        break;
    case ReaderCase::Login:
        EXPECT_TRUE(test::waitUntil([&] { return shell->loginPresentedOver(form); }));
        break;
    case ReaderCase::CheckAlert:
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("验证SN号出错"));
        EXPECT_EQ(alertMessage(), QStringLiteral("连接失败,请检查你的网络设置"));
        break;
    case ReaderCase::NetworkTip:
        EXPECT_TRUE(tips.waitFor(NetworkTip));
        break;
    }
    EXPECT_EQ(server.count(BindPath), c.atCheck ? 0 : 1);
    EXPECT_EQ(record()->snNumber(), QString());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(form->addOrModifyBankNumberButton()->titleForState(kit::ControlState::Normal), QStringLiteral("绑定"));
    EXPECT_FALSE(form->navigationBarView()->rightButton()->isEnabled());
}

const Reply Taken = Reply::refusal(QStringLiteral("该刷卡器已绑定其他商户"), QStringLiteral("2302"));
INSTANTIATE_TEST_SUITE_P(
    Replies, ReaderOutcomes,
    ::testing::Values(ReaderCase{"CheckRefused", true, Taken, ReaderCase::Refusal},
                      ReaderCase{"CheckExpired", true, Reply::sessionExpired(), ReaderCase::Login},
                      ReaderCase{"CheckNotJson", true, Reply::raw("<html>502</html>", QStringLiteral("text/html")), ReaderCase::CheckAlert},
                      ReaderCase{"CheckWithoutReturnCode", true, Reply::json({{QStringLiteral("result"), 1}}), ReaderCase::CheckAlert},
                      ReaderCase{"BindRefused", false, Taken, ReaderCase::Refusal},
                      ReaderCase{"BindExpired", false, Reply::sessionExpired(), ReaderCase::Login},
                      ReaderCase{"BindShort", false, Reply::raw("{}", QStringLiteral("application/json")), ReaderCase::NetworkTip},
                      ReaderCase{"BindServerError", false, Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), ReaderCase::NetworkTip}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CorrectionTest, TheSerialBoundIsTheOneChecked)
{
    auto r = loadRejected(rejectedDetail({"terminalNo"}));
    r->setSnNumber(QString());
    const QString checked = QStringLiteral("880000000003");
    server.on(snStatusPath(checked), Reply::ok().heldBack());
    Form *form = openForm();
    ASSERT_TRUE(TestSurface::tap(form->snNumberTextField()));
    typeSerial(form, checked);
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(snStatusPath(checked)) == 1; }));
    // While the check runs the field changes.
    ASSERT_TRUE(TestSurface::deleteAll(form->snNumberTextField()));
    ASSERT_TRUE(TestSurface::paste(form->snNumberTextField(), QStringLiteral("99999999999/")));
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return notifications == 1; }));
    EXPECT_EQ(server.last(BindPath).field(QStringLiteral("lumioSN")), checked);
    EXPECT_EQ(record()->snNumber(), checked);
    EXPECT_EQ(form->snNumberTextField()->text(), checked);
}

TEST_F(CorrectionTest, ASerialIsOneSegmentOfTheCheckPath)
{
    auto r = loadRejected(rejectedDetail({"terminalNo"}));
    r->setSnNumber(QString());
    Form *form = openForm();
    ASSERT_TRUE(TestSurface::paste(form->snNumberTextField(), QStringLiteral("88/../x?a=b#")));
    ASSERT_TRUE(test::waitUntil([&] { return form->addOrModifyBankNumberButton()->isEnabled(); }));
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return server.count() > server.count(BankListPath); }));
    const QList<test::RecordedRequest> sent = server.requests();
    // Arrived whole as the last segment (the server decodes it): no step up, no query, no fragment.
    EXPECT_EQ(sent.last().path, QStringLiteral("/Corvella-Miravo/sn_status/88/../x?a=b#"));
    EXPECT_TRUE(sent.last().rawQuery.isEmpty());
}

TEST_F(CorrectionTest, ABindAnsweringAfterTheFormLeftWritesNothing)
{
    auto r = loadRejected(rejectedDetail({"terminalNo"}));
    r->setSnNumber(QString());
    const QString serial = QStringLiteral("880000000001");
    server.on(snStatusPath(serial), Reply::ok());
    server.on(BindPath, Reply::ok().heldBack());
    QPointer<Form> form = openForm();
    typeSerial(form, serial);
    tap(form->addOrModifyBankNumberButton());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BindPath) == 1; }));
    // Back with a typed serial asks first; the staff member leaves anyway.
    tap(form->navigationBarView()->leftButton());
    ASSERT_TRUE(waitForAlertText(Form::LeaveAlertMessage));
    TestSurface::tapAlertButton(QStringLiteral("返回"));
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == rejectedPage; }));
    server.releaseHeldReplies();
    test::spin(300);
    EXPECT_EQ(record()->snNumber(), QString());
    EXPECT_EQ(notifications, 0);
}

// ---- the settlement account ----

TEST_F(CorrectionTest, CardNumberBankAndBranch)
{
    loadRejected(rejectedDetail({}));
    Form *form = openForm();
    EXPECT_EQ(form->currentSelectedBranchBankName(), QStringLiteral("中国工商银行北京东城支行"));

    // An ABC card: the bank follows its BIN, the branch of the old bank goes, the bank is decided.
    tap(form->editAccountNumberButton());
    ASSERT_TRUE(form->accountNumberPanelShowing());
    typeCardNumber(form, QStringLiteral("6228480012345678"));
    EXPECT_EQ(form->currentSelectedBankID(), QStringLiteral("ABC"));
    EXPECT_EQ(form->accountNumberTextField()->text(), QStringLiteral("6228 4800 1234 5678 "));
    EXPECT_EQ(form->accountNumberInputViewBankNameLabel()->text(), QStringLiteral("中国农业银行"));
    EXPECT_TRUE(form->currentSelectedBranchBankName().isEmpty());
    EXPECT_FALSE(form->selectBankButton()->isEnabled());
    test::saveScreenshot(window.get(), QStringLiteral("correction_card_number_panel"));

    // "取消" gives back the number, the bank and the branch.
    tap(form->accountNumberTextFieldCancelInputButton());
    EXPECT_EQ(form->accountNumberLabel()->text(), QStringLiteral("6202 0000 1111 2222 "));
    EXPECT_EQ(form->currentSelectedBankID(), QStringLiteral("ICBC"));
    EXPECT_EQ(form->bankNameLabel()->text(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(form->currentSelectedBranchBankName(), QStringLiteral("中国工商银行北京东城支行"));
    EXPECT_FALSE(form->hasUnsavedCorrections());

    // A card whose BIN no supported bank has: bank and branch cleared, and never sent as before.
    tap(form->editAccountNumberButton());
    typeCardNumber(form, QStringLiteral("1000000000000000"));
    EXPECT_TRUE(form->currentSelectedBankID().isEmpty());
    EXPECT_TRUE(form->accountNumberTextFieldConfirmInputButton()->isEnabled());
    tap(form->accountNumberTextFieldConfirmInputButton());
    EXPECT_TRUE(form->selectBankButton()->isEnabled());
    EXPECT_TRUE(form->bankNameLabel()->text().isEmpty());
    test::TipRecorder tips;
    tap(form->navigationBarView()->rightButton());
    EXPECT_TRUE(tips.waitFor(QStringLiteral("请先选择银行名称")));
    EXPECT_EQ(record()->accountNumber(), QStringLiteral("1000000000000000"));
    EXPECT_TRUE(record()->accountBankCode().isEmpty());
    EXPECT_TRUE(record()->bankName().isEmpty());
    EXPECT_TRUE(record()->accountBranchBankID().isEmpty());
    EXPECT_TRUE(record()->accountBranchBankName().isEmpty());
}

// The card-number panel shows its own ground down to the window's foot at either height: between
// the number and the bar of "取消" and "确定", and below that bar, where a phone's number pad
// stands. The page under the panel is faded out, and its black must not show.
TEST_F(CorrectionTest, TheCardNumberPanelFillsThePlaceOfTheNumberPad)
{
    loadRejected(rejectedDetail({}));
    Form *form = openForm();
    tap(form->editAccountNumberButton());
    ASSERT_TRUE(form->accountNumberPanelShowing());
    QWidget *top = window.get();
    kit::View *bar = form->accountNumberTextFieldCancelInputButton()->superview();
    ASSERT_LE(bar->mapTo(top, QPointF(0, bar->height())).y(), top->height() - kit::NumberPadHeight);
    EXPECT_TRUE(showsOnlyThePanelBelow(form->accountNumberInputWrapperView(), form->accountNumberTextField(), bar));
    test::saveScreenshot(top, QStringLiteral("correction_card_number_pad_place"));
}

// A look-up that waits for a slow bank list answers for the number it was typed for: with a card
// whose BIN names no bank and whose bank was picked by hand, a digit typed, a pause and "取消"
// before the list comes, the late answer leaves the number, the bank and the branch as "取消"
// gave them back.
TEST_F(CorrectionTest, ALateBankListAfterCancelLeavesWhatCancelGaveBack)
{
    // The form's first fetch fails, so the typing's look-ups wait for the list; the first of them is
    // held back until the test lets it go, the others are answered at once.
    auto asked = std::make_shared<std::atomic<int>>(0);
    server.on(BankListPath, [asked](const test::RecordedRequest &) {
        const int n = ++*asked;
        if (n == 1)
            return Reply::raw("", "text/plain", 500);
        const Reply list = Reply::ok(serverBanks());
        return n == 2 ? list.heldBack() : list;
    });
    QJsonObject detail = rejectedDetail({});
    detail.insert(QStringLiteral("bankAccout"), QStringLiteral("1000000000000000"));
    detail.insert(QStringLiteral("collectBankCode"), QStringLiteral("ZZB"));
    detail.insert(QStringLiteral("bankName"), QStringLiteral("郑州银行"));
    detail.insert(QStringLiteral("oaaBankName"), QStringLiteral("郑州银行北京分行"));
    loadRejected(detail);
    // The documents' bank list names no bank: the form asks the server when it needs the list.
    ASSERT_TRUE(SupportedBankLists::saveBanklistDataToLocalWithArrary(Bank::List()));
    nav->pushViewController(new Form, false);
    settle();
    Form *form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = qobject_cast<Form *>(nav->topViewController());
        return form && form->isVisible() && server.count(BankListPath) == 1
            && form->supportedBanks().runningRequestCount() == 0;
    }));
    ASSERT_TRUE(test::waitUntil([] { return !TestSurface::visibleHUD(); }));
    ASSERT_TRUE(test::waitUntil([form] { return !form->showTipsView() || form->showTipsView()->y() <= 0; }));
    settle();
    ASSERT_FALSE(form->supportedBanks().supportedBankArray().has_value());

    const auto expectStored = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(form->accountNumberLabel()->text(), QStringLiteral("1000 0000 0000 0000 "));
        EXPECT_EQ(form->currentSelectedBankID(), QStringLiteral("ZZB"));
        EXPECT_EQ(form->bankNameLabel()->text(), QStringLiteral("郑州银行"));
        EXPECT_EQ(form->currentSelectedBranchBankName(), QStringLiteral("郑州银行北京分行"));
        EXPECT_FALSE(form->hasUnsavedCorrections());
    };
    expectStored("opened");

    tap(form->editAccountNumberButton());
    ASSERT_TRUE(form->accountNumberPanelShowing());
    const auto typeDigit = [form](const QString &digit) {
        TestSurface::typeText(form->accountNumberTextField(), digit);
        EXPECT_TRUE(test::waitUntil([form] { return !form->isFindingBank(); }));
    };
    typeDigit(QStringLiteral("1"));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) == 2; }));
    // The next digit's look-up is answered; its busy tip goes, the first look-up still waits.
    typeDigit(QStringLiteral("2"));
    ASSERT_TRUE(test::waitUntil([&] {
        return server.count(BankListPath) == 3 && form->supportedBanks().runningRequestCount() == 1;
    }));
    ASSERT_TRUE(test::waitUntil([] { return !TestSurface::visibleHUD(); }));
    settle();
    ASSERT_TRUE(form->currentSelectedBankID().isEmpty());

    tap(form->accountNumberTextFieldCancelInputButton());
    ASSERT_FALSE(form->accountNumberPanelShowing());
    expectStored("after 取消");

    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([form] { return form->supportedBanks().runningRequestCount() == 0; }));
    settle();
    expectStored("after the late list");
}

TEST_F(CorrectionTest, AnUnknownBankIsKeptWhileTheAccountIsUntouched)
{
    auto r = loadRejected(rejectedDetail({}));
    r->setAccountBankCode(QStringLiteral("OLD"));
    r->setBankName(QStringLiteral("旧银行"));
    Form *form = openForm();
    EXPECT_TRUE(form->bankNameLabel()->text().isEmpty());
    form->savepageData();
    EXPECT_EQ(record()->accountBankCode(), QStringLiteral("OLD"));
    EXPECT_EQ(record()->bankName(), QStringLiteral("旧银行"));
    EXPECT_EQ(record()->accountBranchBankName(), QStringLiteral("中国工商银行北京东城支行"));
}

// No daily limit shows as "--", as elsewhere in the app, and "--" is never written back as one.
TEST_F(CorrectionTest, TheDailyLimitShowsDashesForNoneAndGoesBackAsItWas)
{
    const struct {
        const char *name;
        QString stored, shown;
    } cases[] = {{"none", QString(), QStringLiteral("--")}, {"a limit", QStringLiteral("50000"), QStringLiteral("50000")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = loadRejected(rejectedDetail({}));
        r->setPayDayLimited(c.stored);
        Form *form = openForm();
        EXPECT_EQ(form->payDayLimitedLabel()->text(), c.shown);
        form->savepageData();
        EXPECT_EQ(record()->payDayLimited(), c.stored);
        nav->popViewController(false);
        settle();
    }
}

TEST_F(CorrectionTest, AccountKindIsWrittenAtOnce)
{
    auto r = loadRejected(rejectedDetail({}));
    r->setBankAccountNameSelectType(1);
    Form *form = openForm();
    EXPECT_EQ(form->accountNameLabel()->text(), QStringLiteral("选择对公或对私账户"));
    tap(form->selectAccountNameButton());
    ASSERT_TRUE(form->namePickerViewIsShowing());
    EXPECT_EQ(form->namePickerView()->selectedRowInComponent(0), 1);
    // The wheel turned back by one row with a finger's drag through the window.
    kit::PickerView *picker = form->namePickerView();
    ASSERT_TRUE(TestSurface::reach(picker));
    const qreal rowHeight = picker->delegate()->rowHeightForComponent(picker, 0);
    ASSERT_TRUE(TestSurface::drag(picker, QPointF(picker->width() / 2, picker->height() / 2), QPointF(0, rowHeight)));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    tap(TestSurface::findButton(form->namePickerWrapperView(), QStringLiteral("确定")));
    EXPECT_EQ(record()->bankAccountNameSelectType(), 2);
    EXPECT_EQ(form->accountNameLabel()->text(), QStringLiteral("张三丰"));
    EXPECT_FALSE(form->namePickerViewIsShowing());
}

// ---- "完成" ----

// What the staff member types over a field's text (nothing: the field emptied).
struct Typed {
    kit::TextField *(Form::*field)() const;
    QString text;
};

struct CheckCase {
    const char *name;
    std::function<void(MerchantsInfo &)> recordChange;
    QList<Typed> typed;
    QString toast;
};

class CompleteChecks : public CorrectionTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CompleteChecks, StopAtTheFirstFailureWithACentredToast)
{
    const CheckCase &c = GetParam();
    auto r = loadRejected(rejectedDetail({}));
    if (c.recordChange)
        c.recordChange(*r);
    Form *form = openForm();
    for (const Typed &t : c.typed)
        enter((form->*t.field)(), t.text);
    test::TipRecorder tips;
    // The toast at its own length from here on, so that it is still up when looked at.
    kit::TimeScale::setFactor(1.0);
    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(tips.waitFor(c.toast)) << tips.texts().join(u'|').toStdString();
    kit::Toast *shown = toast(c.toast);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->position(), kit::Toast::Position::Center);
    EXPECT_EQ(tips.texts().size(), 1);
    EXPECT_EQ(nav->topViewController(), form);
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteChecks,
    ::testing::Values(
        CheckCase{"ShopNameBeforeName", nullptr, {{&Form::shopNameTextField, {}}, {&Form::nameTextField, {}}},
                  QStringLiteral("请先填写正确的商铺名称")},
        // A licence number that fails its check is refused, with or without its photo here.
        CheckCase{"TypedLicenceFailing", nullptr, {{&Form::licenceTextField, QStringLiteral("1101-05")}},
                  QStringLiteral("请先填写正确的营业执照号")},
        CheckCase{"TypedOrganisationCodeFailing", nullptr,
                  {{&Form::organizationCodeTextField, QStringLiteral("1234")}},
                  QStringLiteral("请先填写正确的组织机构代码")},
        CheckCase{"TypedTaxNumberFailing", nullptr,
                  {{&Form::taxRegistrationTextField, QStringLiteral("税号")}},
                  QStringLiteral("请先填写正确的税务登记号")},
        CheckCase{"LicencePhotoHereNumberEmpty", [](MerchantsInfo &) { takePhoto(MerchantsImageBusinessLicence); },
                  {{&Form::licenceTextField, {}}}, QStringLiteral("请先填写正确的营业执照号")},
        // The audit rejected the number as the server holds it: checked though untouched.
        CheckCase{"RejectedNumberKeptAsSent", [](MerchantsInfo &m) {
                      m.setOrganizationCodeNumber(QStringLiteral("91110105MA01C2XK3F"));
                      m.setAuditStatusDic(QVariantMap{{QStringLiteral("34"), false}});
                  }, {}, QStringLiteral("请先填写正确的组织机构代码")},
        CheckCase{"ScopeMissing", [](MerchantsInfo &m) { m.setMCCTypeName(QString()); }, {},
                  QStringLiteral("请先选择经营范围")},
        CheckCase{"NameTooShort", nullptr, {{&Form::nameTextField, QStringLiteral("张")}},
                  QStringLiteral("请先填写正确的法人姓名")},
        CheckCase{"IdentityIncomplete", nullptr, {{&Form::idCardTextField, QStringLiteral("1101051949")}},
                  QStringLiteral("请先填写正确的法人身份证号")},
        CheckCase{"RegionMissing", [](MerchantsInfo &m) { m.merchantShopAddress()->setCountyCode(QString()); }, {},
                  QStringLiteral("请先选择的经营所在城市")},
        CheckCase{"BothSettlementNamesMissing", [](MerchantsInfo &m) {
                      m.setSettlementRateName(QString());
                      m.setSettlementCycleName(QString());
                  }, {}, QStringLiteral("请先选择结算类型")},
        CheckCase{"BranchMissing", [](MerchantsInfo &m) {
                      m.setAccountBranchBankID(QString());
                      m.setAccountBranchBankName(QString());
                  }, {}, QStringLiteral("请先填写正确的支行名称")},
        CheckCase{"LeaseRejectedLicenceWithoutPath", [](MerchantsInfo &m) {
                      m.setAuditStatusDic(QVariantMap{{QStringLiteral("21"), false}});
                      m.setBackBusinessLicenceImagePath(QString());
                  }, {}, QStringLiteral("营业执照和租赁协议至少有一张")},
        CheckCase{"PhotosOfAChangedType", [](MerchantsInfo &m) {
                      m.setOriginalMerchantType(1);
                      m.setIsAddPic(true);
                  }, {{&Form::shopNameTextField, QStringLiteral("三丰小吃店")}},
                  QStringLiteral("请先修改商户照片")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CorrectionTest, AnOddServerMobileIsSentAsGiven)
{
    QJsonObject detail = rejectedDetail({});
    detail.insert(QStringLiteral("mobile"), QStringLiteral("1380013800"));
    loadRejected(detail);
    Form *form = openForm();
    form->savepageData();
    EXPECT_EQ(record()->account(), QStringLiteral("1380013800"));
    const QVariantMap sent = formateSubmitParam(*record(), Token, {}, true);
    EXPECT_EQ(sent.value(QStringLiteral("mobile")).toString(), QStringLiteral("1380013800"));
    EXPECT_EQ(sent.value(QStringLiteral("account")).toString(), QStringLiteral("1380013800"));
}

// A registration number left as the server sent it and passed by the audit goes back as it came,
// even in a form the app's checks do not know and with its certificate photographed again here.
TEST_F(CorrectionTest, ANumberKeptAsTheServerSentItGoesBackUnchecked)
{
    const QString unified = QStringLiteral("91110105MA01C2XK3F");
    ASSERT_FALSE(isValidOrganizationCode(unified));
    QJsonObject detail = rejectedDetail({});
    detail.insert(QStringLiteral("organizationcode"), unified);
    loadRejected(detail);
    ASSERT_TRUE(takePhoto(MerchantsImageOrganizationCode));
    server.on(SubmitUploadPath, Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/img/new/orgCode.jpg")}}));
    server.on(SubmitPostPath, Reply::ok());
    Form *form = openForm();
    test::TipRecorder tips;
    kit::TimeScale::setFactor(0.1);   // the submission page's own delays
    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(test::waitUntil([&] { return server.count(SubmitPostPath) == 1; })) << tips.texts().join(u'|').toStdString();
    EXPECT_EQ(server.last(SubmitPostPath).field(QStringLiteral("organizationcode")), unified);
    EXPECT_EQ(server.last(SubmitPostPath).field(QStringLiteral("orgCode")), QStringLiteral("/img/new/orgCode.jpg"));
}

// A form opened over the first after a change of type knows the numbers the server sent, not
// those the first form wrote into the record at a refused "完成".
TEST_F(CorrectionTest, AFormAfterAChangeOfTypeStillChecksANumberTyped)
{
    server.on(QStringLiteral("/Corvella-Miravo/merchent_config"), Reply::ok(QJsonObject{
        {"personalDayQuota", "5000000"}, {"personalEachQuota", "500000"}, {"merchantDayQuota", 10000000},
        {"merchantEachJQuota", 2000000}, {"merchantEachDQuota", "1000000"}}));
    loadRejected(rejectedDetail({}));
    Form *form = openForm();
    enter(form->licenceTextField(), QStringLiteral("1101-05"));
    test::TipRecorder tips;
    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(tips.waitFor(QStringLiteral("请先填写正确的营业执照号")));
    EXPECT_EQ(record()->businessLicenceCodeNumber(), QStringLiteral("1101-05"));

    tap(typeRowButton(form));
    ASSERT_TRUE(test::waitUntil([&] {
        auto *typePage = qobject_cast<MerchantsTypeModifyViewController *>(nav->topViewController());
        return typePage && typePage->isVisible() && !typePage->runningRequest();
    }));
    tap(static_cast<MerchantsTypeModifyViewController *>(nav->topViewController())->tilesView()->mercahntsSelectedBtn());
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<Form *>(nav->topViewController()) && nav->topViewController() != form; }));
    Form *second = formOnTop();
    EXPECT_EQ(second->licenceTextField()->text(), QStringLiteral("1101-05"));
    tips.clear();
    tap(second->navigationBarView()->rightButton());
    EXPECT_TRUE(tips.waitFor(QStringLiteral("请先填写正确的营业执照号"))) << tips.texts().join(u'|').toStdString();
    EXPECT_EQ(nav->topViewController(), second);
}

// The road of a correction: fields corrected, region and settlement chosen, photos retaken, the
// checks passed, the rejected photos not taken again listed, the record made ready.
TEST_F(CorrectionTest, CorrectedApplicationIsMadeReadyForTheSubmission)
{
    auto r = loadRejected(rejectedDetail({"merchantContact", "bankCardPositive", "userMerchantPic", "picture7",
                                          "businessLicense", "orgCode"}));
    server.on(SubmitUploadPath, [](const test::RecordedRequest &req) {
        return test::Reply::ok(QJsonObject{{QStringLiteral("imagePath"), QStringLiteral("/img/new/%1.jpg").arg(req.field(QStringLiteral("imageName")))}});
    });
    server.on(SubmitPostPath, test::Reply::ok());
    Form *form = openForm();
    EXPECT_FALSE(form->isModifyPictureSuccess());

    enter(form->nameTextField(), QStringLiteral("张三"));
    enter(form->businessAddressTextField(), QStringLiteral("南锣鼓巷88号院"));
    tap(form->businessCityButton());
    ASSERT_TRUE(test::pickRegion(QStringLiteral("北京市"), QStringLiteral("市辖区"), QStringLiteral("朝阳区")));
    settle();
    ASSERT_EQ(TestSurface::presentedViewController(), nullptr);

    // The bank card photo taken again; the photo overview reports the photos complete on leaving.
    ASSERT_TRUE(takePhoto(MerchantsImageBankCard));
    tap(form->modifyPictureView()->findChildren<kit::Button *>().last());
    ASSERT_TRUE(test::waitUntil([&] {
        return qobject_cast<CreateMerchantsUploadShopsPictureViewController *>(nav->topViewController()) != nullptr;
    }));
    auto *overview = static_cast<CreateMerchantsUploadShopsPictureViewController *>(nav->topViewController());
    tap(overview->navigationBar()->leftButton());
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == form; }));
    EXPECT_TRUE(form->isModifyPictureSuccess());
    EXPECT_EQ(form->photoTipsLabel()->textColor(), Grey);

    tap(form->navigationBarView()->rightButton());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("未修改 营业执照 组织机构代码照 商户合影照 补充资料 以上照片不会提交审核"));
    EXPECT_EQ(TestSurface::alertButtonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("继续")}));
    // Written into the record before the question: what the submission page sends.
    EXPECT_EQ(r->applierName(), QStringLiteral("张三"));
    EXPECT_EQ(r->merchantShopAddress()->detailAddress(), QStringLiteral("南锣鼓巷88号院"));
    EXPECT_EQ(r->merchantShopAddress()->countyCode(), QStringLiteral("110105"));
    EXPECT_EQ(r->merchantShopAddress()->countyName(), County::getCountyFullNameByCode(QStringLiteral("110105")));
    EXPECT_EQ(r->identifyID(), validIdentity());
    EXPECT_EQ(r->settlementRate(), QStringLiteral("11"));
    EXPECT_EQ(r->accountNumber(), QStringLiteral("6202000011112222"));
    kit::TimeScale::setFactor(0.1);   // the submission page's own delays: its 1 s start, its watchdog
    TestSurface::tapAlertButton(QStringLiteral("继续"));
    settle();

    const QVariantMap sent = formateSubmitParam(*r, Token, {}, true);
    for (const char *cleared : {"businessLicense", "orgCode", "userMerchantPic", "Picture7"})
        EXPECT_EQ(sent.value(QString::fromLatin1(cleared)).toString(), QStringLiteral("clear")) << cleared;
    EXPECT_EQ(sent.value(QStringLiteral("leaseAgreement")).toString(), QStringLiteral("/img/m/8.jpg"));
    EXPECT_EQ(sent.value(QStringLiteral("merchantContact")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(sent.value(QStringLiteral("terminalNo")).toString(), BoundSerial);
    EXPECT_EQ(sent.value(QStringLiteral("businessLicenseNo")).toString(), QStringLiteral("110105012345678"));
    EXPECT_EQ(sent.value(QStringLiteral("mobile")).toString(), MerchantMobile);

    // "继续" hands the record to the submission page in correction mode: the retaken photo goes up,
    // then the record with the rejected photos not taken again cleared.
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<MerchantsSubmitInfoViewController *>(nav->topViewController()) != nullptr; }));
    EXPECT_TRUE(static_cast<MerchantsSubmitInfoViewController *>(nav->topViewController())->isModifyChants());
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<CreateMerchantsSubmitSuccessViewController *>(nav->topViewController()) != nullptr; }));
    const auto uploads = server.requests(SubmitUploadPath);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().field(QStringLiteral("imageName")), QStringLiteral("bankCardPositive"));
    const auto post = server.last(SubmitPostPath);
    EXPECT_EQ(post.field(QStringLiteral("bankCardPositive")), QStringLiteral("/img/new/bankCardPositive.jpg"));
    EXPECT_EQ(post.field(QStringLiteral("businessLicense")), QStringLiteral("clear"));
    EXPECT_EQ(post.field(QStringLiteral("merchantContact")), QStringLiteral("张三"));
}

// ---- leaving ----

TEST_F(CorrectionTest, BackSavesNothingAndAsksBeforeDroppingTypedCorrections)
{
    auto r = loadRejected(rejectedDetail({}));
    const QVariantMap before = r->encode();
    Form *form = openForm();
    // Nothing typed: straight back to the rejected page.
    tap(form->navigationBarView()->leftButton());
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == rejectedPage; }));
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);

    form = openForm();
    enter(form->idCardTextField(), QStringLiteral("110105194912310038"));
    tap(form->navigationBarView()->leftButton());
    ASSERT_TRUE(waitForAlertText(Form::LeaveAlertMessage));
    TestSurface::tapAlertButton(QStringLiteral("取消"));
    settle();
    EXPECT_EQ(nav->topViewController(), form);
    tap(form->navigationBarView()->leftButton());
    ASSERT_TRUE(waitForAlertText(Form::LeaveAlertMessage));
    TestSurface::tapAlertButton(QStringLiteral("返回"));
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == rejectedPage; }));
    EXPECT_EQ(r->identifyID(), validIdentity());
    EXPECT_EQ(r->encode().value(QStringLiteral("identifyID")), before.value(QStringLiteral("identifyID")));
}

// Waits until a screen of the kind stands shown on top of the stack.
template <class Screen>
Screen *shownOnTop(kit::NavigationController *nav)
{
    Screen *screen = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        screen = qobject_cast<Screen *>(nav->topViewController());
        return screen && screen->isVisible();
    }));
    test::ScreenTest::settle();
    return screen;
}

// Looking at the photos changes nothing the staff member would lose: the overview and a photo step
// opened and left as they were write their own bookkeeping into the record, which is no correction;
// a photo taken in the step, or a field typed after the visit, still is.
TEST_F(CorrectionTest, LookingAtThePhotosIsNoCorrection)
{
    cameratest::useCodedCamera(test::sandboxHome() + QStringLiteral("/scene"));
    struct CameraReset {
        ~CameraReset() { kit::CaptureDevice::resetDevices(); }
    } cameraReset;
    // The record as the rejected page loads it again each time the form is opened from it.
    auto load = [&] { loadRejected(rejectedDetail({"bankCardPositive", "merchantContact"})); };
    // Opens the photos, and the rejected bank card's step from them when asked (shooting it when
    // asked), then comes back to the form.
    auto visitPhotos = [&](Form *form, bool openStep, bool shoot) {
        tap(form->modifyPictureView()->findChildren<kit::Button *>().last());
        auto *overview = shownOnTop<CreateMerchantsUploadShopsPictureViewController>(nav);
        ASSERT_TRUE(overview);
        if (openStep) {
            ASSERT_TRUE(TestSurface::tapGesture(overview->unitView(MerchantsImageBankCard)->imageWrapperView()));
            auto *step = shownOnTop<CreateMerchantsUploadPhotoViewController>(nav);
            ASSERT_TRUE(step);
            if (shoot) {
                const int slot = step->currentPhotoIndex();
                tap(step->footView()->cameraButton());   // arms
                tap(step->footView()->cameraButton());   // shoots
                ASSERT_TRUE(test::waitUntil([&] { return step->ishasPictureTackeOrSelected().value(slot - 1) == PhotoSlotShot; }));
                settle();
            }
            // "返回" of the foot bar, or of the photo page when a photo shows.
            tap(step->footView()->isHidden() ? step->showView()->leftOneButton() : step->footView()->leftOneButton());
            ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == overview && overview->isVisible(); }));
            settle();
        }
        tap(overview->navigationBar()->leftButton());
        ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == form && form->isVisible(); }));
        settle();
    };
    struct Case { const char *name; bool openStep; bool shoot; bool typed; bool asks; };
    const Case cases[] = {
        {"the overview alone", false, false, false, false},
        {"a photo step looked at", true, false, false, false},
        {"a field typed after the overview", false, false, true, true},
        {"a field typed after a photo step", true, false, true, true},
        {"a photo taken in the step", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load();
        Form *form = openForm();
        visitPhotos(form, c.openStep, c.shoot);
        if (c.typed)
            enter(form->nameTextField(), QStringLiteral("张三"));
        tap(form->navigationBarView()->leftButton());
        if (c.asks) {
            ASSERT_TRUE(waitForAlertText(Form::LeaveAlertMessage));
            TestSurface::tapAlertButton(QStringLiteral("返回"));
        }
        ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == rejectedPage; }));
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    }
}

TEST_F(CorrectionTest, BackFromASecondFormReturnsToTheRejectedPage)
{
    loadRejected(rejectedDetail({}));
    Form *first = openForm();
    auto *typePage = new MerchantsTypeModifyViewController;
    typePage->setIsModifyMerChants(true);
    nav->pushViewController(typePage, false);
    settle();
    Form *second = openForm();
    EXPECT_EQ(nav->viewControllers().size(), 6);
    tap(second->navigationBarView()->leftButton());
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == rejectedPage; }));
    EXPECT_FALSE(nav->viewControllers().contains(first));
}

TEST_F(CorrectionTest, WithoutACorrectionRecordNothingIsEdited)
{
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(QStringLiteral("1001_13800138000"));
    const auto draft = record();
    draft->setApplierName(QStringLiteral("王五"));
    const QVariantMap before = draft->encode();
    auto *form = new Form;
    nav->pushViewController(form, false);
    settle();
    ASSERT_TRUE(waitForAlertText(Form::NoRecordMessage));
    TestSurface::tapAlertButton(0);
    EXPECT_FALSE(form->navigationBarView()->rightButton()->isEnabled());
    // The tip strip under the bar covers the first row until it slides back up.
    ASSERT_TRUE(test::waitUntil([form] { return !form->showTipsView() || form->showTipsView()->y() <= 0; }));
    enter(form->nameTextField(), QStringLiteral("赵六"));
    form->savepageData();
    EXPECT_EQ(draft->encode(), before);
}

} // namespace

namespace {

// The steps the form opens hand their results back: the settlement page through its callback
// (labels and the write-back), the MCC row only once an MCC group is chosen, and the type screen
// with a fresh form that loads the record again.
TEST_F(CorrectionTest, SettlementMccAndTypeSteps)
{
    server.on(QStringLiteral("/Corvella-Miravo/rate_and_settle_list"),
              Reply::ok(QJsonArray{QJsonObject{{"cyclesID", "2"}, {"cyclesName", "3"}, {"rateId", "12"}, {"rateName", "民生类 0.50%"}}}));
    server.on(QStringLiteral("/Corvella-Miravo/merchent_config"), Reply::ok(QJsonObject{
        {"personalDayQuota", "5000000"}, {"personalEachQuota", "500000"}, {"merchantDayQuota", 10000000},
        {"merchantEachJQuota", 2000000}, {"merchantEachDQuota", "1000000"}}));
    auto r = loadRejected(rejectedDetail({"rateId"}));
    Form *form = openForm();
    EXPECT_EQ(form->settlementRateLabel()->textColor(), Red);

    tap(form->settlementRateLabel()->superview()->findChildren<kit::Button *>().last());
    ASSERT_TRUE(test::waitUntil([&] {
        auto *page = qobject_cast<CreateMerchantsSettlementInfoViewController *>(nav->topViewController());
        return page && page->settlementTabelView()->numberOfRowsInSection(0) == 1;
    }));
    auto *page = static_cast<CreateMerchantsSettlementInfoViewController *>(nav->topViewController());
    ASSERT_TRUE(TestSurface::selectRow(page->settlementTabelView(), {0, 0}));
    ASSERT_TRUE(test::waitUntil([&] { return nav->topViewController() == form; }));
    EXPECT_EQ(form->settlementCycleLabel()->text(), QStringLiteral("3个工作日,"));
    EXPECT_EQ(form->settlementRateLabel()->text(), QStringLiteral("民生类 0.50%"));
    form->savepageData();
    EXPECT_EQ(r->settlementRate(), QStringLiteral("12"));
    EXPECT_EQ(r->settlementCycle(), QStringLiteral("2"));
    EXPECT_EQ(r->settlementCycleName(), QStringLiteral("3"));

    // No MCC group: the row says so and opens nothing.
    r->setCodeid(QString());
    tap(form->mccRow()->findChildren<kit::Button *>().last());   // the button over the row
    ASSERT_TRUE(waitForAlertText(QStringLiteral("请先选择商户类型")));
    EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("确认")});
    TestSurface::tapAlertButton(0);
    settle();
    EXPECT_EQ(nav->topViewController(), form);

    // A change of type opens a fresh form on the record as the type screen saved it.
    tap(typeRowButton(form));
    ASSERT_TRUE(test::waitUntil([&] {
        auto *typePage = qobject_cast<MerchantsTypeModifyViewController *>(nav->topViewController());
        return typePage && typePage->isVisible() && !typePage->runningRequest();
    }));
    auto *typePage = static_cast<MerchantsTypeModifyViewController *>(nav->topViewController());
    tap(typePage->tilesView()->personalSelectedBtn());
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<Form *>(nav->topViewController()) && nav->topViewController() != form; }));
    auto *second = static_cast<Form *>(nav->topViewController());
    settle();
    EXPECT_EQ(r->merchantType(), 1);
    EXPECT_TRUE(second->businessInfoView()->isHidden());
    EXPECT_FALSE(second->personalBusinessInfoView()->isHidden());
}

// The form is longer than the screen: a drag that starts on a field brings the bank rows and the
// photos up, at both screen heights, and leaves the field alone.
class CorrectionFormDrag : public CorrectionTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        kit::Config::setOverride(QStringLiteral("screen/height"), GetParam());
        CorrectionTest::SetUp();
    }
};

TEST_P(CorrectionFormDrag, ADragFromAFieldScrollsTheForm)
{
    loadRejected(rejectedDetail({}));
    Form *form = openForm();
    test::expectDragOnFieldScrollsTheForm(form->wrapScrollView(), form->idCardTextField(), 300);
}

INSTANTIATE_TEST_SUITE_P(Heights, CorrectionFormDrag, ::testing::Values(568, 480),
                         [](const auto &info) { return std::to_string(info.param); });

} // namespace
