// The card-number entry the bank screens share: grouping with the caret, "确定" by the number's
// form, the bank from the card's BIN, a branch that never outlives its bank, and cancelling.
#include "BankScreenFixture.h"

#include "core/Validators.h"
#include "onboarding/bank/BankCardNumberEntry.h"
#include "platform/Image.h"

using namespace banktest;

namespace {

const QString IcbcCard = QStringLiteral("6222020200112233445");
const QString AbcCard = QStringLiteral("6228480012345678");
const QString UnknownCard = QStringLiteral("9999888877776666");

// A bare panel and bank rows on a plain page, the supported banks held as they are.
class BankCardNumberEntryTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        banks.setSupportedBankArray({bank(QStringLiteral("ICBC"), QStringLiteral("中国工商银行"), 150),
                                     bank(QStringLiteral("ABC"), QStringLiteral("中国农业银行"), 400),
                                     bank(QStringLiteral("ZZB"), QStringLiteral("郑州银行"), 500)});
        entry.setViews({{panel}, {content}, field, logo, bankName, nullptr, confirm, numberLabel, bankLabel, selectBank});
        entry.setChoiceChanged([this] { ++changes; });
        panel->setAlpha(0);
        panel->setHidden(true);
    }
    // Types text at the end of the field, one character at a time, as the field's delegate would
    // pass it on; then lets the pause after typing pass.
    void type(const QString &text)
    {
        for (const QChar ch : text)
            entry.shouldChangeCharacters(field, {int(field->text().size()), 0}, QString(ch));
        ASSERT_TRUE(test::waitUntil([&] { return !entry.isFindingBank(); }));
    }
    // Puts a number in place of the field's at once (pasted), then lets the pause pass.
    void replaceNumber(const QString &digits)
    {
        entry.shouldChangeCharacters(field, {0, int(field->text().size())}, digits);
        ASSERT_TRUE(test::waitUntil([&] { return !entry.isFindingBank(); }));
    }
    void clearField()
    {
        entry.shouldChangeCharacters(field, {0, int(field->text().size())}, QString());
        ASSERT_TRUE(test::waitUntil([&] { return !entry.isFindingBank(); }));
    }
    // The row as a screen shows it after load: number, bank and a branch of that bank.
    void showCard(const QString &digits, const QString &bankCode, const QString &branch)
    {
        numberLabel->setText(formatBankCardNumberWithSpaces(digits));
        field->setText(numberLabel->text());
        entry.choice().bankCode = bankCode;
        entry.choice().setBranch(branch.isEmpty() ? QString() : QStringLiteral("1021"), branch);
        entry.showBank();
    }

    kit::ViewController screen;
    SupportedBankLists banks{&screen};
    BankCardNumberEntry entry{banks, BankCardNumberEntry::BankList::AsHeld};
    kit::View page{QRectF(0, 0, 320, 568)};
    kit::View *content = new kit::View(QRectF(0, 0, 320, 568), &page);
    kit::Label *numberLabel = new kit::Label(QRectF(109, 59, 209, 44), content);
    kit::Label *bankLabel = new kit::Label(QRectF(109, 103, 209, 44), content);
    kit::Button *selectBank = new kit::Button(QRectF(18, 103, 300, 44), content);
    kit::View *panel = new kit::View(QRectF(0, 0, 320, 568), &page);
    kit::ImageView *logo = new kit::ImageView(QRectF(0, 64, 36, 36), panel);
    kit::Label *bankName = new kit::Label(QRectF(0, 60, 320, 44), panel);
    kit::TextField *field = new kit::TextField(QRectF(10, 110, 300, 44), panel);
    kit::Button *confirm = new kit::Button(QRectF(106, 164, 214, 55), panel);
    int changes = 0;
};

// Every edit is regrouped in fours; the caret stays behind what was typed, stepping over the blank
// the grouping puts in front of a new group.
TEST_F(BankCardNumberEntryTest, EditsAreGroupedAndTheCaretFollows)
{
    struct Case {
        const char *name;
        QString before;
        kit::Range range;
        QString typed;
        QString after;
        int caret;
    } cases[] = {
        {"the fourth digit", "622", {3, 0}, "2", "6222 ", 4},
        {"the fifth digit after the blank", "6222 ", {5, 0}, "0", "6222 0", 6},
        {"the fifth digit before the blank", "6222", {4, 0}, "0", "6222 0", 6},
        {"a digit at the end of a group", "6222 020", {8, 0}, "2", "6222 0202 ", 9},
        {"a digit inside a group", "6222 0202 ", {2, 0}, "9", "6292 2020 2", 3},
        {"a deleted digit", "6222 0", {5, 1}, "", "6222 ", 5},
        {"everything deleted", "6222 0202 ", {0, 10}, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.before);
        EXPECT_FALSE(entry.shouldChangeCharacters(field, c.range, c.typed));
        EXPECT_EQ(field->text(), c.after);
        EXPECT_EQ(field->caretPosition(), c.caret);
    }
    // Another field of the screen is left to itself.
    kit::TextField other(QRectF(0, 0, 100, 30));
    EXPECT_TRUE(entry.shouldChangeCharacters(&other, {0, 0}, QStringLiteral("7")));
}

// "确定" is enabled for 9 to 30 digits, and only once the typing has paused.
TEST_F(BankCardNumberEntryTest, ConfirmFollowsTheNumbersLength)
{
    const struct {
        int digits;
        bool enabled;
    } cases[] = {{8, false}, {9, true}, {30, true}, {31, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digits);
        clearField();
        type(QString(c.digits, QLatin1Char('1')));
        EXPECT_EQ(confirm->isEnabled(), c.enabled);
    }
}

// The card's BIN names the bank among the supported ones: the panel shows it, the row's bank is
// decided; a number no supported bank has leaves the bank to be picked.
TEST_F(BankCardNumberEntryTest, TheCardsBinNamesTheBank)
{
    struct Case {
        const char *name;
        QString number;
        QString bank;
        QString shown;
    } cases[] = {
        {"ABC card", AbcCard, "ABC", "中国农业银行"},
        {"ICBC card", IcbcCard, "ICBC", "中国工商银行"},
        {"unknown card", UnknownCard, "", ""},
        {"too short for a BIN", "62", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        numberLabel->setText(QString());
        entry.open();
        type(c.number);
        EXPECT_EQ(entry.choice().bankCode, c.bank);
        EXPECT_EQ(bankName->text(), c.shown);
        EXPECT_EQ(bankLabel->text(), c.shown);
        EXPECT_EQ(selectBank->isEnabled(), c.bank.isEmpty());
        entry.cancel();
    }
}

// A branch belongs to the bank it was chosen under: picking that bank again keeps it, any other
// bank or none drops it, whether picked or named by a typed number.
TEST_F(BankCardNumberEntryTest, ABranchGoesWithAnyOtherBank)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        bool branchKept;
    } cases[] = {
        {"the same bank picked", [this] { entry.chooseBank(bank("ICBC", "中国工商银行", 150)); }, true},
        {"another bank picked", [this] { entry.chooseBank(bank("ZZB", "郑州银行", 500)); }, false},
        {"a number of the same bank", [this] { entry.open(); replaceNumber(IcbcCard); }, true},
        {"a number of another bank", [this] { entry.open(); replaceNumber(AbcCard); }, false},
        {"a number of no bank", [this] { entry.open(); replaceNumber(UnknownCard); }, false},
        {"the number deleted", [this] { entry.open(); clearField(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showCard(IcbcCard, QStringLiteral("ICBC"), QStringLiteral("中国工商银行北京东城支行"));
        ASSERT_TRUE(entry.choice().hasBranch());
        const int before = changes;
        c.act();
        EXPECT_EQ(entry.choice().hasBranch(), c.branchKept);
        EXPECT_EQ(entry.choice().branchName.isEmpty(), !c.branchKept);
        EXPECT_GT(changes, before);   // the screen is told, so its branch row follows
        if (entry.isShowing())
            entry.cancel();
    }
    // A bank the list does not offer is no bank: the branch goes with it.
    showCard(IcbcCard, QStringLiteral("OLD"), QStringLiteral("旧支行"));
    EXPECT_TRUE(entry.choice().bankCode.isEmpty());
    EXPECT_FALSE(entry.choice().hasBranch());
}

// Cancelling gives back the number, the bank with its name and logo, and the branch that typing
// another number dropped; "确定" takes the number typed. A number that is not 9 to 30 digits
// cannot be taken, even before the pause.
TEST_F(BankCardNumberEntryTest, CancelGivesEverythingBackAndConfirmTakesTheNumber)
{
    showCard(IcbcCard, QStringLiteral("ICBC"), QStringLiteral("中国工商银行北京东城支行"));
    entry.open();
    ASSERT_TRUE(entry.isShowing());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(field->text(), numberLabel->text());
    const QImage logoBefore = logo->image();
    clearField();
    type(AbcCard);
    ASSERT_EQ(entry.choice().bankCode, QStringLiteral("ABC"));
    ASSERT_FALSE(entry.choice().hasBranch());

    entry.cancel();
    EXPECT_FALSE(entry.isShowing());
    EXPECT_EQ(numberLabel->text(), formatBankCardNumberWithSpaces(IcbcCard));
    EXPECT_EQ(field->text(), numberLabel->text());
    EXPECT_EQ(entry.choice().bankCode, QStringLiteral("ICBC"));
    EXPECT_EQ(bankLabel->text(), QStringLiteral("中国工商银行"));
    EXPECT_EQ(entry.choice().branchName, QStringLiteral("中国工商银行北京东城支行"));
    EXPECT_EQ(logo->image().cacheKey(), logoBefore.cacheKey());
    EXPECT_TRUE(test::waitUntil([&] { return panel->isHidden(); }));
    EXPECT_EQ(content->alpha(), 1);

    // A short number typed and confirmed at once: nothing is taken.
    entry.open();
    clearField();
    entry.shouldChangeCharacters(field, {0, 0}, QStringLiteral("62284800"));
    EXPECT_FALSE(entry.confirm());
    EXPECT_TRUE(entry.isShowing());
    EXPECT_EQ(numberLabel->text(), formatBankCardNumberWithSpaces(IcbcCard));

    // The whole number confirmed before the pause: its own bank is taken with it.
    entry.shouldChangeCharacters(field, {int(field->text().size()), 0}, QStringLiteral("12345678"));
    ASSERT_TRUE(entry.isFindingBank());
    EXPECT_TRUE(entry.confirm());
    EXPECT_FALSE(entry.isShowing());
    EXPECT_EQ(numberLabel->text(), QStringLiteral("6228 4800 1234 5678 "));
    EXPECT_EQ(entry.choice().bankCode, QStringLiteral("ABC"));
    EXPECT_EQ(bankLabel->text(), QStringLiteral("中国农业银行"));
}

} // namespace
