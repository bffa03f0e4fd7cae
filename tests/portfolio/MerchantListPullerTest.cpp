// The merchant lists' paging piece: how a page joins a tab's rows, and the pull views' loads.
#include "portfolio/MerchantListPuller.h"
#include "support/Harness.h"
#include "support/ScreenTest.h"

#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QList<MerchantListItem> items(const QStringList &names)
{
    QList<MerchantListItem> out;
    for (const QString &name : names)
        out.append(QJsonObject{{QStringLiteral("merchantName"), name}});
    return out;
}

QStringList names(const QList<MerchantListItem> &rows)
{
    QStringList out;
    for (const MerchantListItem &r : rows)
        out << r.value(QStringLiteral("merchantName")).toString();
    return out;
}

TEST(MerchantListPageJoin, PagesReplaceAppendOrStopByTheTotal)
{
    struct Case {
        const char *name;
        QStringList held;
        QStringList page;
        bool refresh;
        int total;
        QStringList expected;
    } cases[] = {
        {"an empty tab takes the first page", {}, {"a", "b"}, false, 12, {"a", "b"}},
        {"an empty tab takes a page whatever the total", {}, {"a"}, false, 0, {"a"}},
        {"the next page goes after the rows", {"a", "b"}, {"c", "d"}, false, 12, {"a", "b", "c", "d"}},
        {"a full tab adds nothing", {"a", "b"}, {"c"}, false, 2, {"a", "b"}},
        {"a tab above the total adds nothing", {"a", "b", "c"}, {"d"}, false, 2, {"a", "b", "c"}},
        {"a refresh replaces the rows", {"a", "b", "c"}, {"x", "y"}, true, 3, {"x", "y"}},
        {"a refresh of an emptied tab leaves it empty", {"a"}, {"x"}, true, 0, {}},
        {"an empty page keeps the rows", {"a"}, {}, false, 12, {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<MerchantListItem> rows = items(c.held);
        MerchantListPuller::joinPage(rows, items(c.page), c.refresh, c.total);
        EXPECT_EQ(names(rows), c.expected);
    }
}

class MerchantListPullerTest : public test::ScreenTest {
protected:
    kit::View page{QRectF(0, 0, 320, 568)};
    kit::TableView *table = new kit::TableView(QRectF(0, 90, 320, 478), kit::TableViewStyle::Plain, &page);
    MerchantListPuller puller;
    QStringList loads;
};

// The header asks for page 1, the footer for the next page, each once the loop has turned; the
// list counts as loading until the page has come or failed, and a failed page leaves a fresh
// header on the table and the footer under the rows it still has.
TEST_F(MerchantListPullerTest, PullsLoadUntilThePageComesOrFails)
{
    QObject screen;
    puller.setLoads(&screen, [this] { loads << "refresh"; }, [this] { loads << "next"; });
    puller.attach(table, 568, 10 * 44);
    ASSERT_TRUE(puller.header() && puller.footer());
    EXPECT_EQ(puller.header()->superview(), table);
    EXPECT_EQ(puller.footer()->frame(), QRectF(0, 478, 320, 568));   // the table is taller than its rows

    puller.pullRefreshDidTrigger(puller.header());
    EXPECT_TRUE(puller.isLoading());
    EXPECT_TRUE(puller.pullRefreshIsLoading(puller.footer()));
    EXPECT_TRUE(loads.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return loads.size() == 1; }));
    EXPECT_EQ(loads, QStringList{"refresh"});
    puller.finishLoading(table, 568, 20 * 44);
    EXPECT_FALSE(puller.isLoading());
    EXPECT_EQ(puller.footer()->frame().y(), 20 * 44);

    puller.pullRefreshDidTrigger(puller.footer());
    ASSERT_TRUE(test::waitUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(loads.last(), QStringLiteral("next"));
    kit::RefreshTableHeaderView *before = puller.header();
    puller.pageFailed(table, 568, 20 * 44);
    EXPECT_FALSE(puller.isLoading());
    ASSERT_TRUE(puller.header());
    EXPECT_NE(puller.header(), before);
    EXPECT_EQ(puller.header()->superview(), table);
    EXPECT_EQ(puller.footer()->frame().y(), 20 * 44);
}

// A pull whose screen is gone before the loop turns loads nothing.
TEST_F(MerchantListPullerTest, APullOutlivingItsScreenLoadsNothing)
{
    auto screen = std::make_unique<QObject>();
    puller.setLoads(screen.get(), [this] { loads << "refresh"; }, [this] { loads << "next"; });
    puller.attach(table, 568, 0);
    puller.pullRefreshDidTrigger(puller.header());
    screen.reset();
    settle();
    settle();
    EXPECT_TRUE(loads.isEmpty());
}

} // namespace
