// The supported-bank picker as a caller presents it: the ranked and lettered sections, the index,
// and the one result, the tapped bank, handed back through the callback.
#include "BankScreenFixture.h"
#include "onboarding/bank/SupportedBankListViewController.h"
#include "ui/CreateMerchantsWidgets.h"

using namespace banktest;
using kit::TestSurface;

namespace {

class BankPickerTest : public BankScreenFixture {
protected:
    void present(const Bank::List &banks)
    {
        picker = new SupportedBankListViewController;
        picker->setSupportedBankArray(banks);
        picker->setBankDidSelectBlock([this](const Bank::Ptr &b) { picked << b; });
        caller->presentViewController(picker, true);
        settle();
        ASSERT_EQ(TestSurface::presentedViewController(), picker.data());
    }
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
        return header ? header->sectionTitle() : QString();
    }

    QPointer<SupportedBankListViewController> picker;
    Bank::List picked;
};

TEST_F(BankPickerTest, GroupsByRankThenByTheFirstLetterOfThePinyin)
{
    present({bank("ZSB", "浙商银行", 420), bank("BJB", "北京银行", 310), bank("CQB", "重庆银行", 305),
             bank("ICBC", "中国工商银行", 150), bank("XXX", "不再合作银行", 100), bank("CMB", "招商银行", 250),
             bank("BOB", "渤海银行", 330), bank("ABC", "中国农业银行", 160), bank("HFB", "恒丰银行", 301)});

    EXPECT_EQ(picker->navigationBar()->titleLabel()->text(), QStringLiteral("支持的银行列表"));
    EXPECT_EQ(picker->sectionTitles(), (QStringList{"合作", "热门", "B", "C", "H", "Z"}));
    EXPECT_EQ(picker->tableView()->sectionIndexTitles(), picker->sectionTitles());
    EXPECT_EQ(namesOf("合作"), (QStringList{"中国工商银行", "中国农业银行"}));   // list order
    EXPECT_EQ(namesOf("热门"), QStringList{"招商银行"});
    // BEIJING before BOHAI; Chongqing under C, not Z.
    EXPECT_EQ(namesOf("B"), (QStringList{"北京银行", "渤海银行"}));
    EXPECT_EQ(namesOf("C"), QStringList{"重庆银行"});
    EXPECT_EQ(namesOf("Z"), QStringList{"浙商银行"});
    for (const QString &key : picker->sectionTitles())
        EXPECT_FALSE(namesOf(key).contains(QStringLiteral("不再合作银行")));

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

TEST_F(BankPickerTest, ATapHandsTheBankBackAndCloses)
{
    present({bank("CMB", "招商银行", 250), bank("BJB", "北京银行", 310), bank("BOB", "渤海银行", 330)});
    ASSERT_TRUE(TestSurface::selectRow(picker->tableView(), {1, 1}));
    settle();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first()->bankCode(), QStringLiteral("BOB"));
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
    EXPECT_EQ(TestSurface::topViewController(), caller.data());
}

TEST_F(BankPickerTest, CancelReturnsNothing)
{
    present({bank("CMB", "招商银行", 250)});
    ASSERT_TRUE(TestSurface::tap(picker->navigationBar()->leftButton()));
    settle();
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(TestSurface::presentedViewController(), nullptr);
}

TEST_F(BankPickerTest, BanksRankedOneHundredOrLessMakeAnEmptyList)
{
    present({bank("X", "甲银行", 100), bank("Y", "乙银行", 0)});
    EXPECT_TRUE(picker->sectionTitles().isEmpty());
    EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
    EXPECT_TRUE(picker->tableView()->sectionIndexTitles().isEmpty());
}

} // namespace
