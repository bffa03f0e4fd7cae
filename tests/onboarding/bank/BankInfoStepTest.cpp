// The bank and settlement step as the staff member fills it: the region (stored, handed over by the
// business step, or located by the server), the card number typed in its panel with the bank its
// BIN names, the bank picked by hand, the account kind, the branch searched or typed by hand, the
// settlement choice; what both exits save and what a restart finds; a correction's account marks;
// and a branch that never outlives its bank or region.
#include "BankScreenFixture.h"
#include "onboarding/DamagedPhoto.h"
#include "core/merchants/MerchantAuditKey.h"
#include "onboarding/RegionPicking.h"
#include "onboarding/DataEntryViewController.h"
#include "onboarding/bank/BankPicking.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "onboarding/bank/FillBranchBankNameViewController.h"
#include "onboarding/bank/SearchBranchBankViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Controls.h"
#include "ui/CheckConfirmImageViewController.h"
#include "support/TipRecorder.h"
#include "support/ReplyCodes.h"

#include <gmock/gmock.h>

#include <atomic>
#include <memory>

using namespace banktest;
using kit::TestSurface;

namespace {

const QString LocatePath = QStringLiteral("/Corvella-Miravo/translate_lat_lon");
const QString RecordKey = QStringLiteral("7_13800138000");
const QString IcbcCard = QStringLiteral("6202000000000000");
const QString AbcCard = QStringLiteral("6228480000000000");
const QString UnknownCard = QStringLiteral("1000000000000000");
const QString Jinshui = QStringLiteral("河南省郑州市金水区");

QJsonObject located(const QString &district)
{
    return {{QStringLiteral("provCode"), QStringLiteral("41")}, {QStringLiteral("provName"), QStringLiteral("河南省")},
            {QStringLiteral("cityCode"), QStringLiteral("4101")}, {QStringLiteral("cityName"), QStringLiteral("郑州市")},
            {QStringLiteral("districtCode"), district}, {QStringLiteral("districtName"), QStringLiteral("金水区")}};
}

QJsonObject branchRow(const QString &no, const QString &name)
{
    return {{QStringLiteral("unionNo"), no}, {QStringLiteral("unionName"), name}};
}

class BankInfoStepTest : public BankScreenFixture {
public:   // the case tables act through these
    void SetUp() override
    {
        BankScreenFixture::SetUp();
        server.on(LocatePath, test::Reply::ok(located(QStringLiteral("410105"))));
        server.on(BranchPath, test::Reply::ok(QJsonArray{branchRow("102491000015", "中国工商银行郑州金水支行"),
                                                         branchRow("102491000023", "中国工商银行郑州花园路支行")}));
        record()->setMerchantType(2);
        record()->setApplierName(QStringLiteral("张伟"));
        record()->setMerchantShopName(QStringLiteral("郑州张记面馆"));
    }

    void open(const CoordinateToCity::Ptr &handedOver = nullptr)
    {
        step = new CreateMerchantsBankInfoViewController;
        step->setCityCode(handedOver);
        nav->pushViewController(step, true);
        settle();
        ASSERT_TRUE(test::waitUntil([&] {
            return step->lists().supportedBankArray().has_value() && !step->locateRequest().isRunning();
        }));
        settle();
    }
    void storeAccount(const QString &region, const QString &number, const QString &bankCode, const QString &bankName)
    {
        record()->setAccountBankCityCode(region);
        record()->setAccountNumber(number);
        record()->setAccountBankCode(bankCode);
        record()->setBankName(bankName);
        record()->setAccountBranchBankID(QStringLiteral("102491000015"));
        record()->setAccountBranchBankName(QStringLiteral("郑州金水支行"));
    }
    void openPanel()
    {
        ASSERT_TRUE(TestSurface::tap(step->editAccountNumberButton()));
        settle();
        ASSERT_TRUE(step->accountNumberPanelShowing());
        // The number field shows inside the panel, above the number pad, on either screen.
        ASSERT_TRUE(TestSurface::reach(step->accountNumberTextField()));
        // The step behind has faded out: nothing of it shows or takes a touch beside the panel.
        const ::testing::AssertionResult behind = TestSurface::reach(step->nextButton());
        EXPECT_FALSE(behind);
        EXPECT_THAT(behind.message(), ::testing::HasSubstr("hidden"));
    }
    // Types into the panel's field and waits until the bank has been found again.
    void typeNumber(const QString &digits)
    {
        TestSurface::typeText(step->accountNumberTextField(), digits);
        settleBank();
    }
    void deleteDigits(int n)
    {
        for (int i = 0; i < n; ++i)
            TestSurface::deleteBackward(step->accountNumberTextField());
        settleBank();
    }
    // Backspace until the field is empty (a grouped number may end with a blank the grouping keeps).
    void clearNumber()
    {
        for (int i = 0; i < 40 && !step->accountNumberTextField()->text().isEmpty(); ++i)
            TestSurface::deleteBackward(step->accountNumberTextField());
        ASSERT_TRUE(step->accountNumberTextField()->text().isEmpty());
        settleBank();
    }
    void settleBank()
    {
        // The bank is found a moment after the last change.
        ASSERT_TRUE(test::waitUntil([&] { return !step->isFindingBank(); }));
        settle();
    }
    void pickBank(const QString &code)
    {
        ASSERT_TRUE(TestSurface::tap(step->selectBankButton()));
        settle();
        ASSERT_TRUE(test::pickBank(code)) << "bank not offered: " << code.toStdString();
    }
    SearchBranchBankViewController *openBranchSearch()
    {
        EXPECT_TRUE(TestSurface::tap(step->searchBranchBankButton()));
        settle();
        auto *presented = qobject_cast<kit::NavigationController *>(TestSurface::presentedViewController());
        return presented ? qobject_cast<SearchBranchBankViewController *>(presented->topViewController()) : nullptr;
    }
    void searchAndPickBranch(int row)
    {
        SearchBranchBankViewController *search = openBranchSearch();
        ASSERT_TRUE(search);
        EXPECT_EQ(search->currentSelectedBankCityCode(), step->currentSelectedBankCityCode());
        EXPECT_EQ(search->currentSelectedBankCode(), step->currentSelectedBankID());
        TestSurface::typeText(search->searchTextField(), QStringLiteral("金水"));
        ASSERT_TRUE(test::waitUntil([&] { return search->currentSearchResults().size() == 2; }));
        settle();
        ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, row}));
        settle();
        ASSERT_FALSE(TestSurface::presentedViewController());
    }
    void typeBranchByHand(const QString &name)
    {
        SearchBranchBankViewController *search = openBranchSearch();
        ASSERT_TRUE(search);
        TestSurface::typeText(search->searchTextField(), QStringLiteral("金水"));
        ASSERT_TRUE(test::waitUntil([&] { return search->currentSearchResults().size() == 2; }));
        settle();
        // The last row leads to the name typed by hand.
        ASSERT_TRUE(TestSurface::selectRow(search->tableView(), {0, 2}));
        settle();
        auto *fill = qobject_cast<FillBranchBankNameViewController *>(search->navigationController()->topViewController());
        ASSERT_TRUE(fill);
        TestSurface::typeText(fill->branchNameTextField(), name);
        ASSERT_TRUE(TestSurface::tap(fill->navigationBar()->rightButton()));
        settle();
        ASSERT_FALSE(TestSurface::presentedViewController());
    }
    // Picks province, city and county in the region picker the region button presents.
    void pickRegion(const QString &province, const QString &city, const QString &county)
    {
        ASSERT_TRUE(TestSurface::tap(step->selectBankCityButton()));
        settle();
        ASSERT_TRUE(test::pickRegion(province, city, county));
        settle();
        ASSERT_FALSE(TestSurface::presentedViewController());
    }
    // The stored card's BIN names no bank; its bank (郑州银行) was picked by hand and a branch
    // chosen under it. The step's own fetch of the bank list fails, so the typing's look-ups wait
    // for the list: the first of them is held back until the test lets it go, the others are
    // answered at once.
    void openWithASlowBankList()
    {
        auto asked = std::make_shared<std::atomic<int>>(0);
        server.on(BankListPath, [asked](const test::RecordedRequest &) {
            const int n = ++*asked;
            if (n == 1)
                return test::Reply::raw("", "text/plain", 500);
            const test::Reply list = test::Reply::ok(serverBanks());
            return n == 2 ? list.heldBack() : list;
        });
        storeAccount(QStringLiteral("410105"), UnknownCard, QStringLiteral("ZZB"), QStringLiteral("郑州银行"));
        step = new CreateMerchantsBankInfoViewController;
        nav->pushViewController(step, true);
        settle();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) == 1 && step->lists().runningRequestCount() == 0; }));
        ASSERT_TRUE(test::waitUntil([] { return !TestSurface::visibleHUD(); }));
        settle();
    }
    // In the panel: "1" typed, whose look-up waits for the held list, then "2", whose look-up is
    // answered; its busy tip goes, the first look-up still waits.
    void typeTwoDigitsTheFirstWaiting()
    {
        openPanel();
        typeNumber(QStringLiteral("1"));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) == 2; }));
        typeNumber(QStringLiteral("2"));
        ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) == 3 && step->lists().runningRequestCount() == 1; }));
        ASSERT_TRUE(test::waitUntil([] { return !TestSurface::visibleHUD(); }));
        settle();
    }
    bool stepOnStack() const { return step && nav->viewControllers().contains(step.data()); }
    QString regionTitle() const { return step->selectBankCityButton()->titleForState(kit::ControlState::Normal); }
    QString branchTitle() const { return step->searchBranchBankButton()->titleForState(kit::ControlState::Normal); }

    QPointer<CreateMerchantsBankInfoViewController> step;
};

// ---- a new record from start to restart ----

struct ExitCase {
    const char *name;
    bool viaNext;        // next button, else the back button
    bool branchByHand;   // typed by hand, else searched and picked
};

class NewRecordTest : public BankInfoStepTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(NewRecordTest, FillsTheStepSavesOnTheWayOutAndFindsItAgainAfterARestart)
{
    const ExitCase c = GetParam();
    // Handed over by the business step, for a record without an account region.
    auto city = CoordinateToCity::create();
    city->setDistrictCode(QStringLiteral("410105"));
    open(city);
    EXPECT_EQ(server.count(LocatePath), 0);
    EXPECT_EQ(step->currentSelectedBankCityCode(), QStringLiteral("410105"));
    EXPECT_EQ(regionTitle(), Jinshui);
    EXPECT_EQ(step->navigationBar()->titleLabel()->text(), CreateMerchantsBankInfoViewController::Title);
    // A region and nothing else: only the number may be entered next.
    EXPECT_TRUE(step->editAccountNumberButton()->isEnabled());
    EXPECT_FALSE(step->selectBankButton()->isEnabled());
    EXPECT_FALSE(step->searchBranchBankButton()->isEnabled());
    // A new record starts with the server's first settlement choice, and shows it.
    EXPECT_EQ(step->settlementCycleLabel()->text(), QStringLiteral("1个工作日"));
    EXPECT_EQ(step->settlementRateLabel()->text(), QStringLiteral("一般类 0.78%"));
    test::saveScreenshot(window.get(), QStringLiteral("bank_step_new"));

    openPanel();
    EXPECT_FALSE(step->confirmInputButton()->isEnabled());
    typeNumber(IcbcCard);
    EXPECT_EQ(step->accountNumberTextField()->text(), QStringLiteral("6202 0000 0000 0000 "));
    EXPECT_EQ(step->currentSelectedBankID(), QStringLiteral("ICBC"));
    EXPECT_EQ(step->bankNameTipsLabel()->text(), QStringLiteral("中国工商银行"));
    EXPECT_FALSE(step->bankNameBg()->isHidden());
    EXPECT_FALSE(step->bankLogoTipsImageView()->image().isNull());
    EXPECT_TRUE(step->confirmInputButton()->isEnabled());
    test::saveScreenshot(window.get(), QStringLiteral("bank_step_card_panel"));
    // Deleting the number clears the tip; typing it again brings it back.
    clearNumber();
    EXPECT_TRUE(step->currentSelectedBankID().isEmpty());
    EXPECT_TRUE(step->bankNameTipsLabel()->text().isEmpty());
    EXPECT_TRUE(step->bankNameBg()->isHidden());
    EXPECT_TRUE(step->bankLogoTipsImageView()->image().isNull());
    typeNumber(IcbcCard);
    ASSERT_TRUE(TestSurface::tap(step->confirmInputButton()));
    settle();
    EXPECT_FALSE(step->accountNumberPanelShowing());
    EXPECT_EQ(step->accountNumberLabel()->text(), QStringLiteral("6202 0000 0000 0000 "));
    EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国工商银行"));
    // The card decides the bank.
    EXPECT_FALSE(step->selectBankButton()->isEnabled());
    EXPECT_TRUE(step->searchBranchBankButton()->isEnabled());
    EXPECT_TRUE(step->selectAccountNameButton()->isEnabled());
    EXPECT_EQ(step->accountNameLabel()->text(), QStringLiteral("张伟"));

    // Corporate account in the shop's name.
    ASSERT_TRUE(TestSurface::tap(step->selectAccountNameButton()));
    settle();
    EXPECT_TRUE(step->namePickerViewIsShowing());
    // The wheel turned on by one row with a finger's drag through the window.
    kit::PickerView *picker = step->namePickerView();
    ASSERT_TRUE(TestSurface::reach(picker));
    const qreal rowHeight = picker->delegate()->rowHeightForComponent(picker, 0);
    ASSERT_TRUE(TestSurface::drag(picker, QPointF(picker->width() / 2, picker->height() / 2), QPointF(0, -rowHeight)));
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    ASSERT_TRUE(TestSurface::tap(TestSurface::findButton(step->namePickerWrapper(), QStringLiteral("确定"))));
    settle();
    EXPECT_FALSE(step->namePickerViewIsShowing());
    EXPECT_EQ(record()->bankAccountNameSelectType(), 3);
    EXPECT_EQ(step->accountNameLabel()->text(), QStringLiteral("郑州张记面馆"));

    QString branchNo, branchName;
    if (c.branchByHand) {
        typeBranchByHand(QStringLiteral("中国工商银行郑州经三路支行"));
        branchName = QStringLiteral("中国工商银行郑州经三路支行");
    } else {
        searchAndPickBranch(1);
        branchNo = QStringLiteral("102491000023");
        branchName = QStringLiteral("中国工商银行郑州花园路支行");
    }
    EXPECT_EQ(branchTitle(), branchName);
    EXPECT_EQ(server.last(BranchPath).field(QStringLiteral("bankCode")), QStringLiteral("ICBC"));
    EXPECT_EQ(server.last(BranchPath).field(QStringLiteral("regionCode")), QStringLiteral("410105"));

    // Settlement: the third choice.
    ASSERT_TRUE(TestSurface::tap(step->settlementButton()));
    settle();
    auto *page = qobject_cast<CreateMerchantsSettlementInfoViewController *>(nav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->cycleRateArray().size() == 4; }));
    settle();
    ASSERT_TRUE(TestSurface::selectRow(page->settlementTabelView(), {0, 2}));
    settle();
    ASSERT_EQ(nav->topViewController(), step.data());
    EXPECT_EQ(step->settlementCycleLabel()->text(), QStringLiteral("3个工作日"));
    EXPECT_EQ(step->settlementRateLabel()->text(), QStringLiteral("一般类 0.70%"));
    test::saveScreenshot(window.get(), QStringLiteral("bank_step_filled"));

    ASSERT_TRUE(TestSurface::tap(c.viaNext ? step->nextButton() : step->navigationBar()->leftButton()));
    settle();

    // After a restart the record comes back from the cache, and the step shows it again.
    MerchantsInfo::deleteFromMemory();
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(RecordKey);
    const MerchantsInfo::Ptr saved = record();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->accountBankCityCode(), QStringLiteral("410105"));
    EXPECT_EQ(saved->accountBankCityName(), Jinshui);
    EXPECT_EQ(saved->accountNumber(), IcbcCard);
    EXPECT_EQ(saved->accountBankCode(), QStringLiteral("ICBC"));
    EXPECT_EQ(saved->bankName(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(saved->accountBranchBankID(), branchNo);
    EXPECT_EQ(saved->accountBranchBankName(), branchName);
    EXPECT_EQ(saved->bankAccountNameSelectType(), 3);
    EXPECT_EQ(saved->settlementRate(), QStringLiteral("13"));
    EXPECT_EQ(saved->settlementRateName(), QStringLiteral("一般类 0.70%"));
    EXPECT_EQ(saved->settlementCycle(), QStringLiteral("2"));
    EXPECT_EQ(saved->settlementCycleName(), QStringLiteral("3"));

    if (stepOnStack())
        nav->popToRootViewController(false);
    settle();
    open();
    EXPECT_EQ(server.count(LocatePath), 0);
    EXPECT_EQ(regionTitle(), Jinshui);
    EXPECT_EQ(step->accountNumberLabel()->text(), QStringLiteral("6202 0000 0000 0000 "));
    EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(step->accountNameLabel()->text(), QStringLiteral("郑州张记面馆"));
    EXPECT_EQ(branchTitle(), branchName);
    EXPECT_EQ(step->settlementCycleLabel()->text(), QStringLiteral("3个工作日"));
    EXPECT_EQ(step->currentSettlement()->rateId, 13);
    EXPECT_EQ(step->currentSettlement()->cyclesID, 2);
}

INSTANTIATE_TEST_SUITE_P(Exits, NewRecordTest,
                         ::testing::Values(ExitCase{"BackWithBranchPicked", false, false},
                                           ExitCase{"NextWithBranchTypedByHand", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BankInfoStepTest, AnIndividualMerchantSettlesPrivatelyAndTheHelpAndCardPhotoOpen)
{
    record()->setMerchantType(1);
    record()->setApplierName(QString());
    storeAccount(QStringLiteral("410105"), IcbcCard, QStringLiteral("ICBC"), QStringLiteral("中国工商银行"));
    open();
    EXPECT_FALSE(step->selectAccountNameButton()->isEnabled());
    EXPECT_TRUE(step->searchBranchBankButton()->isEnabled());
    EXPECT_EQ(step->accountNameLabel()->text(), QStringLiteral("请先填写法人姓名"));

    ASSERT_TRUE(TestSurface::tap(step->detailsButton()));
    ASSERT_EQ(shell->webPages().size(), 1);
    EXPECT_EQ(shell->webPages().first().url, QUrl(server.baseUrl() + CreateMerchantsBankInfoViewController::HelpPagePath));
    EXPECT_EQ(shell->webPages().first().screen.data(), step.data());

    // No card photo yet, or one whose data is damaged: the comparison says where to take it.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged photo" : "no photo");
        if (damaged) {
            ASSERT_TRUE(onboardingtest::saveDamagedPhoto(*record(), MerchantsImageBankCard));
        }
        ASSERT_TRUE(TestSurface::tap(step->checkImageButton()));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertMessage(), CreateMerchantsBankInfoViewController::NoBankCardPhotoText);
        EXPECT_EQ(TestSurface::alertButtonTitles(), QStringList{QStringLiteral("了解")});
        ASSERT_TRUE(TestSurface::tapAlertButton(0));
        settle();
        // Without a photo the panel shows the sample card, which cannot be turned.
        openPanel();
        EXPECT_TRUE(step->rotateBtn()->isHidden());
        EXPECT_FALSE(step->bankCardWell()->isUserInteractionEnabled());
        ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
        settle();
    }

    // With the card photo taken, the panel shows it and the comparison page opens on it.
    QImage photo(400, 250, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(MerchantsInfo::saveImage(photo, record()->bankCardImagePath()));
    openPanel();
    EXPECT_FALSE(step->rotateBtn()->isHidden());
    EXPECT_TRUE(step->bankCardWell()->isUserInteractionEnabled());
    EXPECT_EQ(step->bankCardImageView()->image().size(), photo.size());
    for (int turn : {1, 2, 3, 0}) {
        ASSERT_TRUE(TestSurface::tap(step->rotateBtn()));
        EXPECT_EQ(step->photoQuarterTurns(), turn);
    }
    ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
    settle();
    ASSERT_TRUE(TestSurface::tap(step->checkImageButton()));
    settle();
    auto *compare = qobject_cast<CheckConfirmImageViewController *>(nav->topViewController());
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->selectingImage(), 3);
    EXPECT_EQ(compare->photoPathForSelectingImage(3), record()->bankCardImagePath());
}

TEST_F(BankInfoStepTest, TheHubOpensTheStepAndBothExitsReturnToIt)
{
    QPointer<DataEntryViewController> hub = new DataEntryViewController;
    nav->pushViewController(hub, false);
    settle();
    for (const bool viaNext : {false, true}) {
        SCOPED_TRACE(viaNext ? "next" : "back");
        ASSERT_TRUE(TestSurface::selectRow(hub->dataEntryTabelView(), {0, DataEntryViewController::SettlementInfoRow}));
        settle();
        step = qobject_cast<CreateMerchantsBankInfoViewController *>(nav->topViewController());
        ASSERT_TRUE(step);
        // No region handed over: located (the request reaches the server in its own time).
        ASSERT_TRUE(test::waitUntil([&] { return server.count(LocatePath) == (viaNext ? 2 : 1) && !step->locateRequest().isRunning(); }));
        settle();
        EXPECT_EQ(step->bankCardCityName(), Jinshui);
        ASSERT_TRUE(TestSurface::tap(viaNext ? step->nextButton() : step->navigationBar()->leftButton()));
        settle();
        EXPECT_EQ(nav->topViewController(), hub.data());
        EXPECT_EQ(record()->accountBankCityName(), Jinshui);
        record()->setAccountBankCityCode(QString());
    }
}

// ---- the located region ----

struct LocateCase {
    const char *name;
    test::Reply reply;
    QString region;      // the region code afterwards
    bool login;
    bool networkTip;
};

class LocatedRegionTest : public BankInfoStepTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocatedRegionTest, ARecordWithoutRegionAsksTheServer)
{
    const LocateCase c = GetParam();
    server.on(LocatePath, c.reply);
    test::TipRecorder tips;
    open();
    ASSERT_EQ(server.count(LocatePath), 1);
    EXPECT_FALSE(server.last(LocatePath).queryValue(QStringLiteral("latitude")).isEmpty());
    EXPECT_EQ(step->currentSelectedBankCityCode(), c.region);
    if (!c.region.isEmpty()) {
        EXPECT_EQ(regionTitle(), Jinshui);
        EXPECT_EQ(step->bankCardCityName(), Jinshui);
        EXPECT_TRUE(step->editAccountNumberButton()->isEnabled());
    } else {
        EXPECT_EQ(regionTitle(), CreateMerchantsBankInfoViewController::RegionPlaceholder);
        EXPECT_FALSE(step->editAccountNumberButton()->isEnabled());
    }
    EXPECT_EQ(shell->loginPresentedOver(step), c.login);
    EXPECT_EQ(tips.texts().contains(NetworkTip), c.networkTip);
    EXPECT_FALSE(kit::AlertView::visibleAlert());   // a refusal is silent

    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountBankCityCode(), c.region);
    EXPECT_EQ(record()->accountBankCityName(), c.region.isEmpty() ? QString() : Jinshui);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LocatedRegionTest,
    ::testing::Values(LocateCase{"Located", test::Reply::ok(located("410105")), "410105", false, false},
                      LocateCase{"CodeAsText", test::replyWithCode(QStringLiteral("0"), located("410105")), "410105", false, false},
                      LocateCase{"NoCode", test::replyWithCode(QJsonValue::Undefined, located("410105")), "", false, true},
                      LocateCase{"NullCode", test::replyWithCode(QJsonValue::Null, located("410105")), "", false, true},
                      LocateCase{"CodeNoNumber", test::replyWithCode(QStringLiteral("E500"), located("410105")), "", false, true},
                      LocateCase{"NoDistrict", test::Reply::ok(located("")), "", false, false},
                      LocateCase{"NullResult", test::Reply::ok(), "", false, false},
                      LocateCase{"Refused", test::Reply::refusal(), "", false, false},
                      LocateCase{"SessionExpired", test::Reply::sessionExpired(), "", true, false},
                      LocateCase{"NotJson", test::Reply::raw("<html>busy</html>"), "", false, true},
                      LocateCase{"Short", test::Reply::raw("{\"returnCode\":0,", "application/json"), "", false, true},
                      LocateCase{"ServerError", test::Reply::raw("", "text/plain", 500), "", false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BankInfoStepTest, ALateLocatedRegionNeverReachesAClosedStep)
{
    server.on(LocatePath, test::Reply::ok(located("410105")).heldBack());
    step = new CreateMerchantsBankInfoViewController;
    nav->pushViewController(step, true);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(LocatePath) == 1; }));
    ASSERT_TRUE(step->locateRequest().isRunning());
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    nav->popToRootViewController(false);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return step.isNull(); }));
    server.releaseHeldReplies();
    // Give a reply that was not cancelled every chance to arrive.
    ASSERT_TRUE(test::waitUntil([] { return hudText().isEmpty(); }));
    settle();
    EXPECT_TRUE(record()->accountBankCityCode().isEmpty());
    EXPECT_EQ(shell->loginCount(), 0);
}

TEST_F(BankInfoStepTest, ARegionPickedByHandOutlivesALateLocatedRegion)
{
    server.on(LocatePath, test::Reply::ok(located("410105")).heldBack());
    step = new CreateMerchantsBankInfoViewController;
    nav->pushViewController(step, true);
    settle();
    ASSERT_TRUE(test::waitUntil([&] {
        return server.count(LocatePath) == 1 && step->lists().supportedBankArray().has_value();
    }));
    // The lists' replies took the busy tip away while the position is still asked for.
    ASSERT_TRUE(test::waitUntil([] { return hudText().isEmpty(); }));
    ASSERT_TRUE(step->locateRequest().isRunning());
    pickRegion(QStringLiteral("北京市"), QStringLiteral("市辖区"), QStringLiteral("东城区"));
    ASSERT_EQ(step->currentSelectedBankCityCode(), QStringLiteral("110101"));

    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return !step->locateRequest().isRunning(); }));
    settle();
    EXPECT_EQ(step->currentSelectedBankCityCode(), QStringLiteral("110101"));
    EXPECT_EQ(regionTitle(), QStringLiteral("北京市市辖区东城区"));
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountBankCityCode(), QStringLiteral("110101"));
    EXPECT_EQ(record()->accountBankCityName(), QStringLiteral("北京市市辖区东城区"));
}

// ---- the lists ----

TEST_F(BankInfoStepTest, AStoredSettlementNoLongerOfferedShowsTheChoiceThatWillBeSaved)
{
    record()->setAccountBankCityCode(QStringLiteral("410105"));
    record()->setSettlementRate(QStringLiteral("99"));
    record()->setSettlementRateName(QStringLiteral("旧费率 0.90%"));
    record()->setSettlementCycle(QStringLiteral("9"));
    record()->setSettlementCycleName(QStringLiteral("7"));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return step->currentSettlement().has_value(); }));
    EXPECT_EQ(step->settlementCycleLabel()->text(), QStringLiteral("1个工作日"));
    EXPECT_EQ(step->settlementRateLabel()->text(), QStringLiteral("一般类 0.78%"));
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->settlementRate(), QStringLiteral("11"));
    EXPECT_EQ(record()->settlementCycleName(), QStringLiteral("1"));
}

struct ListFailureCase {
    const char *name;
    test::Reply reply;
};

class BankListFailureTest : public BankInfoStepTest, public ::testing::WithParamInterface<ListFailureCase> {};

// Neither list arrives: the step keeps what the record holds, and leaving it saves the same.
TEST_P(BankListFailureTest, TheStoredBankAndSettlementStayWhenTheListsCannotBeLoaded)
{
    server.on(BankListPath, GetParam().reply);
    server.on(RateListPath, GetParam().reply);
    storeAccount(QStringLiteral("410105"), UnknownCard, QStringLiteral("ABC"), QStringLiteral("中国农业银行"));
    record()->setSettlementRate(QStringLiteral("13"));
    record()->setSettlementRateName(QStringLiteral("一般类 0.70%"));
    record()->setSettlementCycle(QStringLiteral("2"));
    record()->setSettlementCycleName(QStringLiteral("3"));
    step = new CreateMerchantsBankInfoViewController;
    nav->pushViewController(step, true);
    settle();
    ASSERT_TRUE(test::waitUntil([&] {
        return server.count(BankListPath) >= 1 && server.count(RateListPath) >= 1 && step->lists().runningRequestCount() == 0;
    }));
    settle();
    ASSERT_FALSE(step->lists().supportedBankArray().has_value());
    EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国农业银行"));
    EXPECT_EQ(step->settlementCycleLabel()->text(), QStringLiteral("3个工作日"));
    EXPECT_EQ(step->settlementRateLabel()->text(), QStringLiteral("一般类 0.70%"));
    while (kit::AlertView::visibleAlert()) {
        ASSERT_TRUE(TestSurface::tapAlertButton(0));
        settle();
    }

    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountBankCode(), QStringLiteral("ABC"));
    EXPECT_EQ(record()->bankName(), QStringLiteral("中国农业银行"));
    EXPECT_EQ(record()->settlementRate(), QStringLiteral("13"));
    EXPECT_EQ(record()->settlementCycleName(), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(Replies, BankListFailureTest,
                         ::testing::Values(ListFailureCase{"Refused", test::Reply::refusal()},
                                           ListFailureCase{"SessionExpired", test::Reply::sessionExpired()},
                                           ListFailureCase{"ServerError", test::Reply::raw("", "text/plain", 500)}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without the bank list no number can be matched to a bank: a new number has no bank and no
// branch (the section stays incomplete) rather than the bank of the card it replaced, while the
// number the panel opened with keeps its bank.
TEST_F(BankInfoStepTest, ANewNumberNeverKeepsTheOldBankWhenTheListCannotBeLoaded)
{
    server.on(BankListPath, test::Reply::raw("", "text/plain", 500));
    storeAccount(QStringLiteral("410105"), AbcCard, QStringLiteral("ABC"), QStringLiteral("中国农业银行"));
    step = new CreateMerchantsBankInfoViewController;
    nav->pushViewController(step, true);
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) >= 1 && step->lists().runningRequestCount() == 0; }));
    settle();
    ASSERT_FALSE(step->lists().supportedBankArray().has_value());
    ASSERT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国农业银行"));

    openPanel();
    clearNumber();
    EXPECT_TRUE(step->currentSelectedBankID().isEmpty());
    EXPECT_TRUE(step->currentSelectedBranchBankName().isEmpty());
    typeNumber(AbcCard);
    EXPECT_EQ(step->currentSelectedBankID(), QStringLiteral("ABC"));
    EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国农业银行"));
    EXPECT_EQ(branchTitle(), QStringLiteral("郑州金水支行"));

    clearNumber();
    typeNumber(IcbcCard);
    ASSERT_TRUE(TestSurface::tap(step->confirmInputButton()));
    settle();
    EXPECT_TRUE(step->bankNameLabel()->text().isEmpty());
    EXPECT_EQ(branchTitle(), CreateMerchantsBankInfoViewController::BranchPlaceholder);
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountNumber(), IcbcCard);
    EXPECT_TRUE(record()->accountBankCode().isEmpty());
    EXPECT_TRUE(record()->bankName().isEmpty());
    EXPECT_TRUE(record()->accountBranchBankID().isEmpty());
    EXPECT_TRUE(record()->accountBranchBankName().isEmpty());
    EXPECT_FALSE(DataEntrySections::isSettlementInfoComplete(*record()));
}

// The number block sits just above the number pad; the card photo between the panel's bar and
// that block shows its middle, where a card carries its number, so the digits can be read while
// they are typed, on either screen.
TEST_F(BankInfoStepTest, TheCardPhotosNumberShowsAboveTheNumberBeingTyped)
{
    record()->setAccountBankCityCode(QStringLiteral("410105"));
    QImage photo(400, 250, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(MerchantsInfo::saveImage(photo, record()->bankCardImagePath()));
    open();
    openPanel();
    kit::ImageView *card = step->bankCardImageView();
    QWidget *top = card->QWidget::window();
    // The number block stays where the pad leaves room for it: its foot 30 points above the pad.
    EXPECT_EQ(step->bankNumberBg()->mapTo(top, QPointF(0, 0)).y() + step->bankNumberBg()->height(),
              top->height() - kit::NumberPadHeight - 30);
    // A card's number runs across its middle: from a third to two thirds of its height. There the
    // window finds the well that shows the photo (and takes its touches), nothing over it.
    QWidget *well = step->bankCardWell();
    for (const qreal part : {0.33, 0.5, 0.67}) {
        for (const qreal x : {20.0, 160.0, 300.0}) {
            SCOPED_TRACE(QStringLiteral("%1 of the height at x %2").arg(part).arg(x).toStdString());
            const QPoint at = card->mapTo(top, QPointF(x, card->QWidget::height() * part)).toPoint();
            QWidget *hit = top->childAt(at);
            EXPECT_EQ(hit, well) << "covered by " << (hit ? hit->metaObject()->className() : "nothing");
        }
    }
}

// ---- correction mode ----

struct CorrectionCase {
    const char *name;
    bool accountPassed, bankPassed;   // marks 11 and 12
    bool acknowledged;                // the marks were opened on an earlier visit
    bool emptied;                     // the account is entered afresh
    bool locked;
};

class CorrectionModeTest : public BankInfoStepTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectionModeTest, TheAccountMarksDecideWhatTheStepKeeps)
{
    const CorrectionCase c = GetParam();
    storeAccount(QStringLiteral("110101"), IcbcCard, QStringLiteral("ICBC"), QStringLiteral("中国工商银行"));
    record()->setAuditStatus(false);
    QVariantMap marks;
    marks.insert(merchantAuditKeyText(MerchantAuditKeyBankAccout), c.accountPassed);
    marks.insert(merchantAuditKeyText(MerchantAuditKeyCollectBankCode), c.bankPassed);
    record()->setAuditStatusDic(marks);
    if (c.acknowledged) {
        record()->setErrorClickedForKey(MerchantAuditKeyBankAccout);
        record()->setErrorClickedForKey(MerchantAuditKeyCollectBankCode);
    }
    open();
    if (c.name == std::string("Rejected"))
        test::saveScreenshot(window.get(), QStringLiteral("bank_step_correction"));

    // Locked: nothing may change. Otherwise the region and the number are open; the card names
    // the bank; account kind and branch wait for a bank.
    EXPECT_EQ(step->selectBankCityButton()->isEnabled(), !c.locked);
    EXPECT_EQ(step->editAccountNumberButton()->isEnabled(), !c.locked);
    EXPECT_FALSE(step->selectBankButton()->isEnabled());
    EXPECT_EQ(step->selectAccountNameButton()->isEnabled(), !c.locked && !c.emptied);
    EXPECT_EQ(step->searchBranchBankButton()->isEnabled(), !c.locked && !c.emptied);
    EXPECT_EQ(step->selectBankCityRow()->showingErrorView(), c.emptied);
    EXPECT_EQ(server.count(LocatePath), c.emptied ? 1 : 0);
    if (c.emptied) {
        EXPECT_EQ(step->selectBankCityRow()->errorReasonLabel()->text(), CreateMerchantsBankInfoViewController::AccountErrorText);
        EXPECT_EQ(step->contentWrapper()->contentSize(), QSizeF(320, 504 + 44));
        EXPECT_TRUE(step->accountNumberLabel()->text().isEmpty());
        EXPECT_TRUE(step->bankNameLabel()->text().isEmpty());
        EXPECT_EQ(branchTitle(), CreateMerchantsBankInfoViewController::BranchPlaceholder);
        // The located region replaces the rejected one.
        EXPECT_EQ(step->currentSelectedBankCityCode(), QStringLiteral("410105"));
        EXPECT_TRUE(record()->errorClickedForKey(MerchantAuditKeyBankAccout));
        EXPECT_TRUE(record()->errorClickedForKey(MerchantAuditKeyCollectBankCode));
    } else {
        EXPECT_EQ(step->accountNumberLabel()->text(), QStringLiteral("6202 0000 0000 0000 "));
        EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国工商银行"));
        EXPECT_EQ(branchTitle(), QStringLiteral("郑州金水支行"));
        EXPECT_EQ(regionTitle(), QStringLiteral("北京市市辖区东城区"));
    }
    const QColor valueColour = c.locked ? Palette::secondaryText() : QColor(Qt::black);
    if (!c.emptied) {
        EXPECT_EQ(step->accountNumberLabel()->textColor(), valueColour);
    }

    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountNumber(), c.emptied ? QString() : IcbcCard);
    EXPECT_EQ(record()->accountBranchBankName(), c.emptied ? QString() : QStringLiteral("郑州金水支行"));
}

INSTANTIATE_TEST_SUITE_P(
    Marks, CorrectionModeTest,
    ::testing::Values(CorrectionCase{"BothPassed", true, true, false, false, true},
                      CorrectionCase{"Rejected", false, true, false, true, false},
                      CorrectionCase{"BankRejected", true, false, false, true, false},
                      CorrectionCase{"RejectedAcknowledged", false, true, true, false, false},
                      CorrectionCase{"BothRejectedAcknowledged", false, false, true, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- a branch belongs to its bank and region ----

struct BranchCase {
    const char *name;
    std::function<void(BankInfoStepTest &)> act;
    bool branchKept;
};

class BranchOfBankTest : public BankInfoStepTest, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(BranchOfBankTest, ABranchGoesWithItsBankOrRegionAndComesBackWithReturn)
{
    // A card the table does not know, with its bank picked by hand, and a branch of that bank.
    storeAccount(QStringLiteral("410105"), UnknownCard, QStringLiteral("ABC"), QStringLiteral("中国农业银行"));
    open();
    ASSERT_EQ(step->currentSelectedBranchBankName(), QStringLiteral("郑州金水支行"));
    ASSERT_TRUE(step->selectBankButton()->isEnabled());
    GetParam().act(*this);
    settle();
    EXPECT_EQ(!step->currentSelectedBranchBankName().isEmpty(), GetParam().branchKept);
    EXPECT_EQ(branchTitle(), GetParam().branchKept ? QStringLiteral("郑州金水支行")
                                                   : CreateMerchantsBankInfoViewController::BranchPlaceholder);

    if (step->accountNumberPanelShowing()) {
        ASSERT_TRUE(TestSurface::tap(step->confirmInputButton()));
        settle();
    }
    ASSERT_TRUE(TestSurface::tap(step->nextButton()));
    settle();
    EXPECT_EQ(record()->accountBranchBankName(), GetParam().branchKept ? QStringLiteral("郑州金水支行") : QString());
    EXPECT_EQ(record()->accountBranchBankID(), GetParam().branchKept ? QStringLiteral("102491000015") : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BranchOfBankTest,
    ::testing::Values(
        BranchCase{"AnotherRegion", [](BankInfoStepTest &t) { t.pickRegion("北京市", "市辖区", "东城区"); }, false},
        BranchCase{"SameRegionAgain", [](BankInfoStepTest &t) { t.pickRegion("河南省", "郑州市", "金水区"); }, true},
        BranchCase{"AnotherBankPicked", [](BankInfoStepTest &t) { t.pickBank("ICBC"); }, false},
        BranchCase{"SameBankPickedAgain", [](BankInfoStepTest &t) { t.pickBank("ABC"); }, true},
        BranchCase{"CardOfAnotherBank",
                   [](BankInfoStepTest &t) {
                       t.openPanel();
                       t.clearNumber();
                       t.typeNumber(IcbcCard);
                   },
                   false},
        BranchCase{"CardOfNoSupportedBank",
                   [](BankInfoStepTest &t) {
                       t.openPanel();
                       t.deleteDigits(3);
                   },
                   false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BankInfoStepTest, ReturnFromThePanelRestoresNumberBankAndTheBranchTypingCleared)
{
    storeAccount(QStringLiteral("410105"), AbcCard, QStringLiteral("ABC"), QStringLiteral("中国农业银行"));
    open();
    ASSERT_FALSE(step->selectBankButton()->isEnabled());   // the card names the bank
    openPanel();
    EXPECT_EQ(step->accountNumberTextField()->text(), QStringLiteral("6228 4800 0000 0000 "));
    EXPECT_EQ(step->bankNameTipsLabel()->text(), QStringLiteral("中国农业银行"));
    clearNumber();
    typeNumber(IcbcCard);
    ASSERT_EQ(step->currentSelectedBankID(), QStringLiteral("ICBC"));
    ASSERT_TRUE(step->currentSelectedBranchBankName().isEmpty());

    ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
    settle();
    EXPECT_FALSE(step->accountNumberPanelShowing());
    EXPECT_EQ(step->accountNumberLabel()->text(), QStringLiteral("6228 4800 0000 0000 "));
    EXPECT_EQ(step->currentSelectedBankID(), QStringLiteral("ABC"));
    EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("中国农业银行"));
    EXPECT_EQ(branchTitle(), QStringLiteral("郑州金水支行"));
    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountNumber(), AbcCard);
    EXPECT_EQ(record()->accountBankCode(), QStringLiteral("ABC"));
    EXPECT_EQ(record()->accountBranchBankID(), QStringLiteral("102491000015"));
}

// A look-up that waits for a slow bank list answers for the number it was typed for. Here the
// card's BIN names no bank, its bank was picked by hand and a branch chosen under it; a digit
// typed, a pause, and "返回" before the list comes: the late answer leaves the number, the bank
// and the branch "返回" gave back.
TEST_F(BankInfoStepTest, ALateBankListAfterReturnLeavesWhatReturnGaveBack)
{
    openWithASlowBankList();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(step->lists().supportedBankArray().has_value());

    const auto expectStored = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(step->accountNumberLabel()->text(), QStringLiteral("1000 0000 0000 0000 "));
        EXPECT_EQ(step->currentSelectedBankID(), QStringLiteral("ZZB"));
        EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("郑州银行"));
        EXPECT_TRUE(step->selectBankButton()->isEnabled());
        EXPECT_EQ(step->currentSelectedBranchBankName(), QStringLiteral("郑州金水支行"));
        EXPECT_EQ(branchTitle(), QStringLiteral("郑州金水支行"));
    };
    expectStored("opened");

    typeTwoDigitsTheFirstWaiting();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(step->currentSelectedBankID().isEmpty());
    ASSERT_TRUE(step->currentSelectedBranchBankName().isEmpty());

    ASSERT_TRUE(TestSurface::tap(step->cancelInputButton()));
    settle();
    ASSERT_FALSE(step->accountNumberPanelShowing());
    expectStored("after 返回");

    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return step->lists().runningRequestCount() == 0; }));
    settle();
    expectStored("after the late list");

    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountNumber(), UnknownCard);
    EXPECT_EQ(record()->accountBankCode(), QStringLiteral("ZZB"));
    EXPECT_EQ(record()->bankName(), QStringLiteral("郑州银行"));
    EXPECT_EQ(record()->accountBranchBankID(), QStringLiteral("102491000015"));
}

// A look-up still waiting for a slow bank list when "确定" takes its number must not undo what the
// staff member chose after it. Here the number's BIN names no bank: a digit typed (its look-up
// waits), another typed and taken back (their look-ups are answered), "确定", and the bank then
// picked by hand in the row; the list that comes last must leave that bank.
TEST_F(BankInfoStepTest, ALateLookUpLeavesTheBankPickedByHandAfterConfirm)
{
    openWithASlowBankList();
    ASSERT_FALSE(HasFatalFailure());

    typeTwoDigitsTheFirstWaiting();
    ASSERT_FALSE(HasFatalFailure());
    deleteDigits(1);
    ASSERT_EQ(step->accountNumberTextField()->text(), QStringLiteral("1000 0000 0000 0000 1"));
    ASSERT_TRUE(TestSurface::tap(step->confirmInputButton()));
    settle();
    ASSERT_FALSE(step->accountNumberPanelShowing());
    ASSERT_TRUE(step->currentSelectedBankID().isEmpty());

    pickBank(QStringLiteral("ZZB"));
    ASSERT_EQ(step->currentSelectedBankID(), QStringLiteral("ZZB"));

    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return step->lists().runningRequestCount() == 0; }));
    settle();
    EXPECT_EQ(step->currentSelectedBankID(), QStringLiteral("ZZB"));
    EXPECT_EQ(step->bankNameLabel()->text(), QStringLiteral("郑州银行"));

    ASSERT_TRUE(TestSurface::tap(step->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->accountNumber(), UnknownCard + QStringLiteral("1"));
    EXPECT_EQ(record()->accountBankCode(), QStringLiteral("ZZB"));
}

struct GroupingCase {
    const char *name;
    QString typed;
    QString shown;
    bool confirmable;
};

class CardGroupingTest : public BankInfoStepTest, public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(CardGroupingTest, DigitsAreGroupedInFoursAndNineToThirtyMayBeConfirmed)
{
    record()->setAccountBankCityCode(QStringLiteral("410105"));
    open();
    openPanel();
    typeNumber(GetParam().typed);
    EXPECT_EQ(step->accountNumberTextField()->text(), GetParam().shown);
    EXPECT_EQ(step->confirmInputButton()->isEnabled(), GetParam().confirmable);
}

INSTANTIATE_TEST_SUITE_P(Numbers, CardGroupingTest,
                         ::testing::Values(GroupingCase{"Eight", "62284800", "6228 4800 ", false},
                                           GroupingCase{"Nine", "622848001", "6228 4800 1", true},
                                           GroupingCase{"Sixteen", AbcCard, "6228 4800 0000 0000 ", true},
                                           GroupingCase{"Thirty", QString(30, u'6'),
                                                        "6666 6666 6666 6666 6666 6666 6666 66", true},
                                           GroupingCase{"ThirtyOne", QString(31, u'6'),
                                                        "6666 6666 6666 6666 6666 6666 6666 666", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
