// The settlement page as a caller pushes it: the choice it starts with, the check mark (also when
// two choices share a rate), what a tap hands back and writes into the record, a list that never
// comes, and the colours of a rejected rate in a correction.
#include "BankScreenFixture.h"
#include "core/merchants/MerchantAuditKey.h"
#include "onboarding/bank/CreateMerchantsSettlementInfoViewController.h"
#include "ui/CreateMerchantsWidgets.h"

using namespace banktest;
using kit::TestSurface;

namespace {

// Drives the settlement-choice page through the navigation stack against the fixture's fake server
// and record. open() pushes a fresh page and waits for the rate list, storeSettlement() seeds the
// record beforehand, and cell() and checkedRows() read what the table draws. Each call of the
// page's finish callback is captured as a Handed value in handed, so a test can tell a hand-back
// apart from a save made by the back button. Tests that leave and reopen the page call open()
// again, which replaces page; the QPointer goes null once a page is destroyed, and onStack()
// relies on that.
struct Handed {
    QString cycleId, cycleName, rateId, rateName;
    bool operator==(const Handed &) const = default;
};

class SettlementPageTest : public BankScreenFixture {
protected:
    // handBack goes to setIsModifyMerchants: with true a tap calls the callback and pops the page,
    // with false the page stays (see the tests below). The wait only needs some rate-list request
    // on the server, so when an earlier fetch already counted it passes as soon as the busy text
    // clears.
    void open(bool handBack = true)
    {
        page = new CreateMerchantsSettlementInfoViewController;
        page->setIsModifyMerchants(handBack);
        page->setModifySettlementDidFinished([this](const QString &cycleId, const QString &cycleName,
                                                    const QString &rateId, const QString &rateName) {
            handed << Handed{cycleId, cycleName, rateId, rateName};
        });
        nav->pushViewController(page, true);
        ASSERT_TRUE(test::waitUntil([&] { return hudText().isEmpty() && server.count(RateListPath) >= 1; }));
        settle();
    }
    // Arguments come rate first, while Handed and StartCase::saved list the cycle first.
    void storeSettlement(const QString &rate, const QString &rateName, const QString &cycle, const QString &cycleName)
    {
        record()->setSettlementRate(rate);
        record()->setSettlementRateName(rateName);
        record()->setSettlementCycle(cycle);
        record()->setSettlementCycleName(cycleName);
    }
    CycleRateViewCell *cell(int row) const
    {
        // Rows live in section 0 only, and the cast assumes every row cell is a CycleRateViewCell.
        return static_cast<CycleRateViewCell *>(page->settlementTabelView()->cellForRowAtIndexPath({0, row}));
    }
    // The rows drawn as chosen: the selected look and the check mark.
    QList<int> checkedRows() const
    {
        // Both the selected state and an accessory image are required, so a row that is only
        // selected, or only shows an image, is not counted; a null cell is skipped.
        QList<int> rows;
        for (int row = 0; row < page->settlementTabelView()->numberOfRowsInSection(0); ++row)
            if (cell(row) && cell(row)->isSelected() && cell(row)->accessoryImageView())
                rows << row;
        return rows;
    }
    // False both when the page was popped but is still alive and when it has been destroyed.
    bool onStack() const { return page && nav->viewControllers().contains(page.data()); }

    QPointer<CreateMerchantsSettlementInfoViewController> page;
    QList<Handed> handed;
};

TEST_F(SettlementPageTest, ShowsTheOfferedChoicesWithTheCheckMarkOnTheStartingOne)
{
    open();
    EXPECT_EQ(page->navigationBar()->titleLabel()->text(), QStringLiteral("结算类型"));
    // The fixture's list has four choices: rows 0 and 1 on cycle 1, rows 2 and 3 on cycle 2 named
    // 3, with rate 12 on rows 1 and 3.
    ASSERT_EQ(page->settlementTabelView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(cell(2)->cycleLabel()->text(), QStringLiteral("3个工作日"));
    EXPECT_EQ(cell(2)->rateLabel()->text(), QStringLiteral("一般类 0.70%"));
    // Only the final row reports isLastRow.
    EXPECT_TRUE(cell(3)->isLastRow());
    EXPECT_FALSE(cell(2)->isLastRow());
    // A new record starts on the server's first choice.
    EXPECT_EQ(checkedRows(), QList<int>{0});
    test::saveScreenshot(window.get(), QStringLiteral("settlement_page"));

    ASSERT_TRUE(TestSurface::tap(page->descriptionButton()));
    ASSERT_TRUE(waitForAlert());
    // The alert's message must equal the class's own constant, so editing the text needs no change
    // here.
    EXPECT_EQ(alertMessage(), CreateMerchantsSettlementInfoViewController::DescriptionText);
}

struct StartCase {
    const char *name;
    QString rate, rateName, cycle, cycleName;   // stored in the record
    // Row expected to be checked right after open().
    int checkedRow;
    Handed saved;   // what the record holds after the page is left by its back button
};
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class StartingChoice : public SettlementPageTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartingChoice, IsTheStoredOneWhenOfferedElseAnOfferedOne)
{
    const StartCase &c = GetParam();
    storeSettlement(c.rate, c.rateName, c.cycle, c.cycleName);
    open();
    // Matching goes by the stored rate and cycle pair first, then by rate alone, then falls back
    // to row 0: stored rate 13 with cycle 7 checks row 2, and the unoffered rate 99 checks row 0.
    EXPECT_EQ(checkedRows(), QList<int>{c.checkedRow});
    // Leaving by the back button never calls the callback; it writes the checked row's four values
    // over the record, which is why RateNoLongerOffered ends with row 0's 1, 1, 11 instead of the
    // stored 99.
    ASSERT_TRUE(TestSurface::tap(page->navigationBar()->leftButton()));
    settle();
    EXPECT_FALSE(onStack());
    EXPECT_TRUE(handed.isEmpty());
    // Built in Handed order (cycle id, cycle name, rate id, rate name) to compare against saved.
    EXPECT_EQ((Handed{record()->settlementCycle(), record()->settlementCycleName(), record()->settlementRate(),
                      record()->settlementRateName()}),
              c.saved);
}

// Each case is named by its name field, which PrintTo also prints.
INSTANTIATE_TEST_SUITE_P(
    Records, StartingChoice,
    ::testing::Values(
        StartCase{"Offered", "13", "一般类 0.70%", "2", "3", 2, {"2", "3", "13", "一般类 0.70%"}},
        // Rate 12 is offered with cycle 1 and with cycle 2: only the stored pair is checked.
        StartCase{"SharedRateFirstCycle", "12", "民生类 0.50%", "1", "1", 1, {"1", "1", "12", "民生类 0.50%"}},
        StartCase{"SharedRateSecondCycle", "12", "民生类 0.50%", "2", "3", 3, {"2", "3", "12", "民生类 0.50%"}},
        StartCase{"RateNoLongerOffered", "99", "旧费率", "5", "5", 0, {"1", "1", "11", "一般类 0.78%"}},
        StartCase{"RateOfferedWithAnotherCycle", "13", "一般类 0.70%", "7", "10", 2, {"2", "3", "13", "一般类 0.70%"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettlementPageTest, ATapHandsBackTheTappedRowsCycleAndReturns)
{
    // The stored pair matches row 1 (cycle 1, rate 12).
    storeSettlement("12", "民生类 0.50%", "1", "1");
    open();
    // Row 3 shares rate 12 with the stored choice; its own cycle comes back.
    ASSERT_TRUE(TestSurface::selectRow(page->settlementTabelView(), {0, 3}));
    settle();
    // Exactly one hand-back per tap.
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0], (Handed{"2", "3", "12", "民生类 0.50%"}));
    EXPECT_EQ(record()->settlementCycle(), QStringLiteral("2"));
    EXPECT_EQ(record()->settlementCycleName(), QStringLiteral("3"));
    EXPECT_FALSE(onStack());
    // Written to the cache too: a restart finds it.
    auto cached = MerchantsInfo::loadMerchantsInfoWithMemberId(record()->memberId());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->settlementCycle(), QStringLiteral("2"));
    EXPECT_EQ(cached->settlementRate(), QStringLiteral("12"));
}

TEST_F(SettlementPageTest, WithoutTheHandBackFlagThePageStaysAndSavesOnTheWayBack)
{
    open(false);
    ASSERT_TRUE(TestSurface::selectRow(page->settlementTabelView(), {0, 2}));
    settle();
    // With the flag false the tap only moves the check mark; nothing is handed back and the record
    // stays empty until the page is left.
    EXPECT_TRUE(onStack());
    EXPECT_EQ(checkedRows(), QList<int>{2});
    EXPECT_TRUE(record()->settlementRate().isEmpty());
    ASSERT_TRUE(TestSurface::tap(page->navigationBar()->leftButton()));
    settle();
    EXPECT_TRUE(handed.isEmpty());
    // Row 2's rate 13 and cycle 2 are written only now, by the back button.
    EXPECT_EQ(record()->settlementRate(), QStringLiteral("13"));
    EXPECT_EQ(record()->settlementCycle(), QStringLiteral("2"));
}

TEST_F(SettlementPageTest, AListThatNeverComesLeavesTheStoredSettlement)
{
    storeSettlement("11", "一般类 0.78%", "1", "1");
    // The refusal carries a text and a code; the alert built from it shows the code.
    server.on(RateListPath, test::Reply::refusal(QStringLiteral("系统维护"), QStringLiteral("500")));
    open();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：500"));
    EXPECT_EQ(page->settlementTabelView()->numberOfRowsInSection(0), 0);
    // With no rows there is no current choice, so the back button has nothing to write.
    EXPECT_FALSE(page->currentChoice());
    // The alert is dismissed before the back button is tapped.
    TestSurface::tapAlertButton(0);
    ASSERT_TRUE(TestSurface::tap(page->navigationBar()->leftButton()));
    settle();
    EXPECT_EQ(record()->settlementRate(), QStringLiteral("11"));
    EXPECT_EQ(record()->settlementRateName(), QStringLiteral("一般类 0.78%"));
    EXPECT_EQ(record()->settlementCycleName(), QStringLiteral("1"));
}

TEST_F(SettlementPageTest, TheStepsCachedListServesThePage)
{
    {
        // The step's holder lives only in this block, so the page cannot borrow its array; what
        // survives is the shared object cache.
        SupportedBankLists step(caller);
        bool ran = false;
        step.getSettlementRateArrayWithCompletionBlock([&ran] { ran = true; });
        ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    }
    open();
    // Still one request: the page read the cached list, and open()'s wait was already met by the
    // step's fetch.
    EXPECT_EQ(server.count(RateListPath), 1);
    EXPECT_EQ(page->settlementTabelView()->numberOfRowsInSection(0), 4);
}

TEST_F(SettlementPageTest, ARejectedRateIsRedUntilTouchedThenBlue)
{
    storeSettlement("13", "一般类 0.70%", "2", "3");
    // Both the overall audit flag and the rate key's mark are false, which makes the rate a
    // rejected field.
    record()->setAuditStatus(false);
    QVariantMap marks;
    marks.insert(merchantAuditKeyText(MerchantAuditKeyRateId), false);
    record()->setAuditStatusDic(marks);
    open(false);
    ASSERT_EQ(checkedRows(), QList<int>{2});
    // Rejection paints the rate and the cycle title of the checked row; unchecked row 0 keeps
    // black text.
    EXPECT_EQ(cell(2)->rateLabel()->textColor(), Palette::errorRed());
    EXPECT_EQ(cell(2)->cycleTitleLabel()->textColor(), Palette::errorRed());
    EXPECT_EQ(cell(0)->rateLabel()->textColor(), QColor(Qt::black));

    ASSERT_TRUE(TestSurface::selectRow(page->settlementTabelView(), {0, 2}));
    settle();
    // Tapping the rejected row records that its error was touched.
    EXPECT_TRUE(record()->errorClickedForKey(MerchantAuditKeyRateId));
    ASSERT_TRUE(TestSurface::tap(page->navigationBar()->leftButton()));
    settle();
    // A new page reads the touched mark from the record, so the rate turns blue instead of red.
    open(false);
    EXPECT_EQ(cell(2)->rateLabel()->textColor(), Palette::accentBlue());

    // A rate that passed the audit is grey.
    marks.insert(merchantAuditKeyText(MerchantAuditKeyRateId), true);
    record()->setAuditStatusDic(marks);
    // The reload redraws the rows so the new mark is read.
    page->settlementTabelView()->reloadData();
    settle();
    EXPECT_EQ(cell(2)->rateLabel()->textColor(), Palette::secondaryText());
}

} // namespace
