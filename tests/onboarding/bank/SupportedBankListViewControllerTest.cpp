// The supported-bank picker as a caller presents it: the ranked and lettered sections, the index,
// and the one result, the tapped bank, handed back through the callback.
#include "BankScreenFixture.h"
#include "onboarding/bank/SupportedBankListViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QFontMetricsF>

using namespace banktest;
using kit::TestSurface;

namespace {

// Presents the supported-bank picker modally over the fixture's caller and checks how it groups a
// bank list into sections, how its index column lays out and scrolls, and what it hands back.
// present() gives the picker its banks before presenting and records every bank passed to the
// selection block in picked; namesOf() and headerTitle() read the grouped data and the drawn
// headers. Each bank's rank decides its section, and in these cases banks ranked 100 or less
// appear nowhere.
class BankPickerTest : public BankScreenFixture {
protected:
    // Banks are handed over before presenting; picked collects every bank the selection block
    // reports, in call order.
    void present(const Bank::List &banks)
    {
        picker = new SupportedBankListViewController;
        picker->setSupportedBankArray(banks);
        picker->setBankDidSelectBlock([this](const Bank::Ptr &b) { picked << b; });
        caller->presentViewController(picker, true);
        settle();
        ASSERT_EQ(TestSurface::presentedViewController(), picker.data());
    }
    // Keys are the section titles, such as 合作 or a letter, not the longer header texts.
    QStringList namesOf(const QString &key) const
    {
        QStringList names;
        for (const Bank::Ptr &b : picker->banksOfSection(key))
            names << b->name();
        return names;
    }
    QString headerTitle(int section) const
    {
        auto *header = qobject_cast<CreateMerchantsSectionHeaderView *>(picker->tableView()->headerViewForSection(section));
        // Empty when the section has no header view or it is not a section header view.
        return header ? header->sectionTitle() : QString();
    }

    QPointer<SupportedBankListViewController> picker;
    Bank::List picked;
};

TEST_F(BankPickerTest, GroupsByRankThenByTheFirstLetterOfThePinyin)
{
    // Ranks here: 150 and 160 fall in the first section, 250 in the second, 301 to 420 under a
    // letter, and 100 nowhere.
    present({bank("ZSB", "浙商银行", 420), bank("BJB", "北京银行", 310), bank("CQB", "重庆银行", 305),
             bank("ICBC", "中国工商银行", 150), bank("XXX", "不再合作银行", 100), bank("CMB", "招商银行", 250),
             bank("BOB", "渤海银行", 330), bank("ABC", "中国农业银行", 160), bank("HFB", "恒丰银行", 301)});

    EXPECT_EQ(picker->navigationBar()->titleLabel()->text(), QStringLiteral("支持的银行列表"));
    // Ranked sections lead, then letters in alphabetical order; only letters that have a bank get
    // a section, so there is no A.
    EXPECT_EQ(picker->sectionTitles(), (QStringList{"合作", "热门", "B", "C", "H", "Z"}));
    EXPECT_EQ(picker->tableView()->sectionIndexTitles(), picker->sectionTitles());
    EXPECT_EQ(namesOf("合作"), (QStringList{"中国工商银行", "中国农业银行"}));   // list order
    EXPECT_EQ(namesOf("热门"), QStringList{"招商银行"});
    // BEIJING before BOHAI; Chongqing under C, not Z.
    EXPECT_EQ(namesOf("B"), (QStringList{"北京银行", "渤海银行"}));
    EXPECT_EQ(namesOf("C"), QStringList{"重庆银行"});
    EXPECT_EQ(namesOf("Z"), QStringList{"浙商银行"});
    // The rank-100 bank must be absent from every section.
    for (const QString &key : picker->sectionTitles())
        EXPECT_FALSE(namesOf(key).contains(QStringLiteral("不再合作银行")));

    // Ranked sections show longer header texts than their keys; letter sections show the letter
    // itself.
    EXPECT_EQ(headerTitle(0), QStringLiteral("合作银行"));
    EXPECT_EQ(headerTitle(1), QStringLiteral("热门银行"));
    EXPECT_EQ(headerTitle(2), QStringLiteral("B"));
    auto *row = static_cast<CreateMerchantsTableviewCell *>(picker->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->customLabel()->text(), QStringLiteral("中国工商银行"));
    // A divider between the rows of a section, none under its last row.
    EXPECT_FALSE(row->bottomLineView()->image().isNull());
    auto *lastOfSection = static_cast<CreateMerchantsTableviewCell *>(picker->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(lastOfSection, nullptr);
    EXPECT_TRUE(lastOfSection->bottomLineView()->image().isNull());
    test::saveScreenshot(window.get(), QStringLiteral("bank_picker"));
}

// The index leads with two-character titles: they are drawn whole, the bank names and headers
// beside the column stay clear of it, and a tap on "热门" brings its section to the top (enough
// banks before and after it that the list has to scroll at either screen height).
TEST_F(BankPickerTest, TheIndexShowsItsChineseTitlesWholeAndLeadsToTheirSections)
{
    Bank::List banks;
    // Ranks 110 to 121 fill the first section with twelve rows, and 310 to 321 give twelve more
    // under one letter, around the single rank-250 bank.
    for (int i = 0; i < 12; ++i)
        banks << bank(QStringLiteral("C%1").arg(i), QStringLiteral("合作城市商业银行%1").arg(i), 110 + i);
    banks << bank("CMB", "招商银行", 250);
    for (int i = 0; i < 12; ++i)
        banks << bank(QStringLiteral("B%1").arg(i), QStringLiteral("北京农村商业银行%1").arg(i), 310 + i);
    banks << bank("ZSB", "浙商银行", 420);
    present(banks);
    kit::TableView *table = picker->tableView();
    kit::View *index = table->sectionIndexView();
    ASSERT_NE(index, nullptr);
    // The screenshot name carries the window height, so runs at different heights keep separate
    // files.
    test::saveScreenshot(window.get(), QStringLiteral("bank_picker_index_%1").arg(window->height()));
    for (const QString &title : {QStringLiteral("合作"), QStringLiteral("热门"), QStringLiteral("B"), QStringLiteral("Z")}) {
        kit::Button *b = TestSurface::findButton(index, title);
        ASSERT_NE(b, nullptr) << title.toStdString();
        const kit::Label *label = b->titleLabel();
        // The label must be at least as wide as the title's text advance, so the two-character
        // titles are not cut.
        EXPECT_GE(label->width(), QFontMetricsF(label->font()).horizontalAdvance(title)) << title.toStdString();
        // Its right edge, in index coordinates, must stay within the index column.
        EXPECT_LE(b->frame().left() + label->frame().right(), index->width()) << title.toStdString();
    }
    // Measures each visible name by its text advance from its label's left edge in table
    // coordinates, so a label frame that reaches under the index still passes as long as the text
    // ends before it.
    const auto clearOfIndex = [&] {
        for (const kit::IndexPath &p : table->indexPathsForVisibleRows()) {
            auto *row = static_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath(p));
            const QRectF name = row->customLabel()->frame().translated(row->frame().topLeft());
            EXPECT_LE(name.left() + QFontMetricsF(row->customLabel()->font()).horizontalAdvance(row->customLabel()->text()),
                      index->frame().left())
                << row->customLabel()->text().toStdString();
        }
        for (int s = 0; s < table->numberOfSections(); ++s) {
            if (kit::View *header = table->headerViewForSection(s)) {
                EXPECT_LE(header->frame().right(), index->frame().left());
            }
        }
    };
    clearOfIndex();

    // Section 1 is the rank-250 section.
    ASSERT_TRUE(TestSurface::tap(TestSurface::findButton(index, QStringLiteral("热门"))));
    settle();
    // The tapped section's top is scrolled exactly to the top of the table.
    EXPECT_EQ(table->contentOffset().y(), table->rectForSection(1).top());
    EXPECT_EQ(headerTitle(1), QStringLiteral("热门银行"));
    auto *first = static_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->customLabel()->text(), QStringLiteral("招商银行"));
    clearOfIndex();
    EXPECT_TRUE(picked.isEmpty());   // the index only scrolls
    test::saveScreenshot(window.get(), QStringLiteral("bank_picker_index_popular_%1").arg(window->height()));
}

TEST_F(BankPickerTest, ATapHandsTheBankBackAndCloses)
{
    present({bank("CMB", "招商银行", 250), bank("BJB", "北京银行", 310), bank("BOB", "渤海银行", 330)});
    // No bank falls in the first ranked range, so section 0 is the single rank-250 bank and
    // section 1 is the letter B with its two banks in pinyin order; row 1 is the second of them.
    ASSERT_TRUE(TestSurface::selectRow(picker->tableView(), {1, 1}));
    settle();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first()->bankCode(), QStringLiteral("BOB"));
    // Selection both reports the bank and dismisses the picker.
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
    EXPECT_EQ(TestSurface::topViewController(), caller.data());
}

TEST_F(BankPickerTest, CancelReturnsNothing)
{
    present({bank("CMB", "招商银行", 250)});
    // The left button dismisses without calling the selection block.
    ASSERT_TRUE(TestSurface::tap(picker->navigationBar()->leftButton()));
    settle();
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
}

TEST_F(BankPickerTest, BanksRankedOneHundredOrLessMakeAnEmptyList)
{
    // Ranks 100 and 0 both fall out, so nothing remains to group.
    present({bank("X", "甲银行", 100), bank("Y", "乙银行", 0)});
    EXPECT_TRUE(picker->sectionTitles().isEmpty());
    EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
    EXPECT_TRUE(picker->tableView()->sectionIndexTitles().isEmpty());
}

} // namespace
