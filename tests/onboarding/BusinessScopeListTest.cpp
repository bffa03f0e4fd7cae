// The business scope / MCC group list and the MCC list against the business server on loopback:
// the channel of the access token, the record they write (the group change dropping the MCC, MCC
// codes kept as text), the way back to the form, the correction colours and the failing replies.
#include "ListScreenFixture.h"

#include "core/ServerAddress.h"
#include "onboarding/CreateMerchantsBusinessScopeViewController.h"
#include "onboarding/CreateMerchantsMCCInfoViewController.h"
#include "onboarding/bank/CreateMerchantsBankInfoViewController.h"
#include "platform/ObjectCache.h"
#include "support/TipRecorder.h"
#include "ui/CreateMerchantsWidgets.h"

#include <QJsonArray>
#include <QJsonObject>

using kit::TestSurface;
using test::Reply;
using namespace onboardingtest;

namespace {

// Each list screen has its own path on the loopback server: the scope list uses ScopePath, the
// group list uses GroupPath, and the MCC list uses MccPath, with SearchPath for its search. Tests
// read back what reached each path with server.last or server.count.
const QString ScopePath = QStringLiteral("/Corvella-Miravo/mch_service_list");
const QString GroupPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_group");
const QString MccPath = QStringLiteral("/Corvella-Miravo/merchant_mcc_info");
const QString SearchPath = QStringLiteral("/Corvella-Miravo/search_merchant_mcc_info");
// openScopeList stores MrvToken for the scope channel and OtherToken for the group channel. The
// tests compare the access_token that arrives in the query or form against these two values.
const QString MrvToken = QStringLiteral("MRV-token-7");
const QString OtherToken = QStringLiteral("DPT-token-7");

// This is the default scope reply: a bare JSON array of serviceId/serviceName objects. The channel
// test shows that the scope channel makes rows only from a bare array. The same array wrapped in a
// dataList object gives no rows.
QJsonArray scopes()
{
    return QJsonArray{QJsonObject{{QStringLiteral("serviceId"), 3}, {QStringLiteral("serviceName"), QStringLiteral("餐饮娱乐")}},
                      QJsonObject{{QStringLiteral("serviceId"), 5}, {QStringLiteral("serviceName"), QStringLiteral("批发零售")}}};
}

// This is the default group reply: an object whose dataList holds id/code/type objects. The group
// list shows the type as the row text, and a pick writes the code (G01 to G03) into the record's
// codeid.
QJsonObject groups()
{
    auto group = [](int id, const char *code, const char *type) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("code"), QString::fromUtf8(code)},
                           {QStringLiteral("type"), QString::fromUtf8(type)}};
    };
    return QJsonObject{{QStringLiteral("dataList"),
                        QJsonArray{group(1, "G01", "餐饮"), group(2, "G02", "零售"), group(3, "G03", "专业服务")}}};
}

// MCCs as servers send them: a code as text with its leading zero, and one as a JSON number.
QJsonArray mccs()
{
    // The second entry's code is the JSON number 763. The MCC list still shows it as "0763", like
    // the text "0742" that keeps its zero (see the row texts expected after the group pick).
    return QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("0742")}, {QStringLiteral("descr"), QStringLiteral("兽医服务")}},
                      QJsonObject{{QStringLiteral("code"), 763}, {QStringLiteral("descr"), QStringLiteral("农业合作")}},
                      QJsonObject{{QStringLiteral("code"), QStringLiteral("5812")}, {QStringLiteral("descr"), QStringLiteral("餐馆")}}};
}

QString rowText(kit::TableView *table, int row)
{
    // The row is scrolled into view first so that cellForRowAtIndexPath has a cell to return. A
    // row without a CreateMerchantsTableviewCell yields "<no cell>", so a comparison fails visibly
    // instead of dereferencing null.
    table->scrollToRowAtIndexPath(kit::IndexPath(0, row), kit::TableViewScrollPosition::None, false);
    auto *cell = dynamic_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath(kit::IndexPath(0, row)));
    return cell ? cell->customLabel()->text() : QStringLiteral("<no cell>");
}

QStringList rowTexts(kit::TableView *table)
{
    // Collects every row of section 0 in order. An empty table gives an empty list, which is what
    // the failing-reply cases expect.
    QStringList texts;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
        texts << rowText(table, row);
    return texts;
}

CreateMerchantsTableviewCell *cellAt(kit::TableView *table, int row)
{
    // This scrolls the same way as rowText but returns null when the row has no
    // CreateMerchantsTableviewCell. Callers that dereference the result assume the row exists.
    table->scrollToRowAtIndexPath(kit::IndexPath(0, row), kit::TableViewScrollPosition::None, false);
    return dynamic_cast<CreateMerchantsTableviewCell *>(table->cellForRowAtIndexPath(kit::IndexPath(0, row)));
}

// The rows carrying the check mark.
QList<int> checkedRows(kit::TableView *table)
{
    QList<int> rows;
    // A row counts as checked when its cell has an accessory image view. Rows that yield no cell
    // are skipped rather than counted.
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
        if (CreateMerchantsTableviewCell *cell = cellAt(table, row); cell && cell->accessoryImageView())
            rows << row;
    return rows;
}

// This fixture serves both list screens. Every test starts with the scope, group and MCC paths
// returning the default replies. A test registers a different reply for a path before opening the
// list that requests it.
class ScopeListTest : public ListScreenFixture {
protected:
    void SetUp() override
    {
        ListScreenFixture::SetUp();
        // The defaults are registered before any list opens, so a list pushed in a test always
        // gets an answer.
        server.on(ScopePath, Reply::ok(scopes()));
        server.on(GroupPath, Reply::ok(groups()));
        server.on(MccPath, Reply::ok(mccs()));
    }

    // The list as the business step opens it for the staff member's channel.
    CreateMerchantsBusinessScopeViewController *openScopeList(bool mrv, bool waitForLoad = true)
    {
        // The token is set before the controller is created, so the load request the list sends
        // carries this channel's token.
        AccountInfo::sharedAccountInfo()->setAccessToken(mrv ? MrvToken : OtherToken);
        auto *list = new CreateMerchantsBusinessScopeViewController;
        // The URL and the isMCCInfo flag come from the same choice. The scope channel is
        // mch_service_list with isMCCInfo false; the group channel is merchant_mcc_group with
        // isMCCInfo true.
        list->setLMURLString(ServerAddress::action(mrv ? QStringLiteral("mch_service_list") : QStringLiteral("merchant_mcc_group")));
        list->setIsMCCInfo(!mrv);
        // Records each (id, name) the list reports as finished. Only a business scope pick
        // reports; a group pick leaves this empty.
        list->setModifyBusinessScopeDidFinished([this](int id, const QString &name) { finished << qMakePair(id, name); });
        push(list);
        // When waitForLoad is false, the caller gets the list while its request is still out,
        // which is what the cancel test needs.
        if (waitForLoad) {
            EXPECT_TRUE(waitForList(list));
        }
        return list;
    }

    CreateMerchantsMCCInfoViewController *openMccList()
    {
        AccountInfo::sharedAccountInfo()->setAccessToken(OtherToken);
        auto *list = new CreateMerchantsMCCInfoViewController;
        // This MCC list is opened as if from the business info step (isBusinseeInfoPush true). The
        // MCC list that the group list pushes has this flag false.
        list->setIsBusinseeInfoPush(true);
        push(list);
        EXPECT_TRUE(waitForList(list));
        return list;
    }

    bool waitForList(ScopeListViewController *list)
    {
        // The wait ends only when a request exists and is no longer running. Checking for no
        // running request alone would also be true before the first request is made.
        return test::waitUntil([&] { return list->runningRequest().request() && !list->runningRequest().isRunning(); });
    }

    void tapRow(ScopeListViewController *list, int row)
    {
        // The row is selected as a user tap would select it. settle then lets the list's reaction
        // (record writes, pushes, pops) happen before the assertions run.
        ASSERT_TRUE(TestSurface::selectRow(list->tableView(), kit::IndexPath(0, row)));
        TestSurface::settle();
    }

    QList<kit::ViewController *> stack() const { return nav->viewControllers(); }

    // Callback arguments in the order received. Comparing against a one-element list also checks
    // that the callback fired exactly once.
    QList<QPair<int, QString>> finished;
};

} // namespace

// Each case gives one reply per channel and the row texts it should produce. An empty rows list
// means the channel does not accept that reply's shape.
struct ChannelCase {
    const char *name;
    bool mrv;
    Reply reply;
    QStringList rows;
};

class ScopeChannels : public ScopeListTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ScopeChannels, TheTokenChannelDecidesHowTheRowsAreRead)
{
    const ChannelCase c = GetParam();
    // Overrides the fixture's default only for this channel's path.
    server.on(c.mrv ? ScopePath : GroupPath, c.reply);
    CreateMerchantsBusinessScopeViewController *list = openScopeList(c.mrv);

    const test::RecordedRequest sent = server.last(c.mrv ? ScopePath : GroupPath);
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    // Both channels send a GET with the token in the query string, not in a form body.
    EXPECT_EQ(sent.queryValue(QStringLiteral("access_token")), c.mrv ? MrvToken : OtherToken);
    EXPECT_EQ(rowTexts(list->tableView()), c.rows);
    EXPECT_TRUE(list->dataLoadingView()->isHidden());
    EXPECT_EQ(list->navigationBar()->titleLabel()->text(), QStringLiteral("选择经营范围"));
    // The business step shows 8/9 on the progress bar.
    EXPECT_FLOAT_EQ(list->progressView()->currrentProgress(), 8.0f / 9.0f);
    // A fresh record has no choice yet, so no row is checked.
    EXPECT_EQ(checkedRows(list->tableView()), QList<int>{});

    // The last list is kept for five minutes.
    const QDateTime expiry = kit::ObjectCache::sharedCache().expiryForKey(QStringLiteral("LocalCacheKeyBusinessScope"));
    ASSERT_TRUE(expiry.isValid());
    // A five-second margin around 300 s absorbs the time between the list writing the cache and
    // this read.
    EXPECT_NEAR(double(kit::ObjectCache::sharedCache().now().secsTo(expiry)), 300.0, 5.0);
    test::saveScreenshot(window.get(), QStringLiteral("scope_list_") + QString::fromUtf8(c.name));
}

// The wrapped scope reply and the bare group array both give no rows, because each channel reads
// only its own reply shape.
INSTANTIATE_TEST_SUITE_P(
    Replies, ScopeChannels,
    ::testing::Values(ChannelCase{"Scopes", true, Reply::ok(scopes()), {QStringLiteral("餐饮娱乐"), QStringLiteral("批发零售")}},
                      ChannelCase{"ScopesInAnObject", true, Reply::ok(QJsonObject{{QStringLiteral("dataList"), scopes()}}), {}},
                      ChannelCase{"Groups", false, Reply::ok(groups()),
                                  {QStringLiteral("餐饮"), QStringLiteral("零售"), QStringLiteral("专业服务")}},
                      ChannelCase{"GroupsAsAList", false, Reply::ok(groups().value(QStringLiteral("dataList"))), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScopeListTest, PickingABusinessScopeWritesAndSavesTheRecordAndReturns)
{
    CreateMerchantsBusinessScopeViewController *list = openScopeList(true);
    // The list sits directly over the form that the fixture pushed first.
    ASSERT_EQ(stack(), (QList<kit::ViewController *>{form, list}));
    tapRow(list, 1);

    // Id 5 and its name come from row 1 of scopes(). The scope name is also copied into the MCC
    // type name. codeid stays null because scopes carry no code.
    EXPECT_EQ(record()->businessScope(), 5);
    EXPECT_EQ(record()->businessScopeName(), QStringLiteral("批发零售"));
    EXPECT_EQ(record()->MCCTypeName(), QStringLiteral("批发零售"));
    EXPECT_TRUE(record()->codeid().isNull()) << "business scopes have no code";
    // The choice is saved under RecordKey as well as written to the in-memory record, so reloading
    // the record sees it.
    const MerchantsInfo::Ptr saved = MerchantsInfo::loadMerchantsInfoWithMemberId(RecordKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->businessScope(), 5);
    EXPECT_EQ(saved->businessScopeName(), QStringLiteral("批发零售"));
    EXPECT_EQ(finished, (QList<QPair<int, QString>>{{5, QStringLiteral("批发零售")}}));
    // The pop back to the form is animated, so settle runs inside the wait until only the form is
    // left.
    EXPECT_TRUE(test::waitUntil([&] { TestSurface::settle(); return stack() == QList<kit::ViewController *>{form}; }));
}

struct ReopenCase {
    const char *name;
    int businessScope;
    QList<int> checked;
};

class ScopeReopen : public ScopeListTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(ScopeReopen, TheRecordsChoiceIsMarkedWhenItIsStillListed)
{
    const ReopenCase c = GetParam();
    // This name differs from every listed name. That shows the list takes the reported name from
    // the record, not from the row.
    record()->setBusinessScope(c.businessScope);
    record()->setBusinessScopeName(QStringLiteral("记录里的名称"));
    // Group channel: id 2 is row 1 of groups(). Id 99 matches no row and -1 means nothing was
    // chosen; in both cases the list reports -1 and an empty name.
    CreateMerchantsBusinessScopeViewController *list = openScopeList(false);
    EXPECT_EQ(checkedRows(list->tableView()), c.checked);
    EXPECT_EQ(list->currentSelectBussinessScope(), c.checked.isEmpty() ? -1 : c.businessScope);
    EXPECT_EQ(list->currentSelectBussinessScopeName(), c.checked.isEmpty() ? QString() : QStringLiteral("记录里的名称"));
    for (int row : c.checked) {
        // The checked row is blue and row 0 stays black. This tells them apart because the only
        // marked case checks row 1.
        EXPECT_EQ(cellAt(list->tableView(), row)->customLabel()->textColor(), Palette::accentBlue());
        EXPECT_EQ(cellAt(list->tableView(), 0)->customLabel()->textColor(), QColor(Qt::black));
    }
}

INSTANTIATE_TEST_SUITE_P(Record, ScopeReopen,
                         ::testing::Values(ReopenCase{"Listed", 2, {1}}, ReopenCase{"NoLongerListed", 99, {}},
                                           ReopenCase{"NoneChosen", -1, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct GroupChangeCase {
    const char *name;
    int row;            // the group picked
    const char *code;   // its code
    bool mccKept;
};

class GroupChange : public ScopeListTest, public ::testing::WithParamInterface<GroupChangeCase> {};

TEST_P(GroupChange, AnotherGroupDropsTheMccAndTheMccListFollows)
{
    const GroupChangeCase c = GetParam();
    // The record starts in group G01 with MCC 5812. Picking row 0 (G01) again keeps the MCC;
    // picking row 1 (G02) clears both the MCC code and name.
    record()->setBusinessScope(1);
    record()->setMCCTypeName(QStringLiteral("餐饮"));
    record()->setCodeid(QStringLiteral("G01"));
    record()->setMCCcode(QStringLiteral("5812"));
    record()->setMCCName(QStringLiteral("餐馆"));
    CreateMerchantsBusinessScopeViewController *groupList = openScopeList(false);
    tapRow(groupList, c.row);

    EXPECT_EQ(record()->codeid(), QString::fromUtf8(c.code));
    EXPECT_EQ(record()->MCCcode(), c.mccKept ? QStringLiteral("5812") : QString());
    EXPECT_EQ(record()->MCCName(), c.mccKept ? QStringLiteral("餐馆") : QString());
    // The saved copy matches the in-memory record, so clearing the MCC is persisted too.
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(RecordKey)->MCCName(), record()->MCCName());
    EXPECT_TRUE(finished.isEmpty()) << "a group is not a business scope";

    // The group's MCCs, over the group list.
    auto *mccList = qobject_cast<CreateMerchantsMCCInfoViewController *>(nav->topViewController());
    // A group pick pushes the MCC list on top of the group list instead of returning to the form.
    ASSERT_NE(mccList, nullptr);
    EXPECT_EQ(stack(), (QList<kit::ViewController *>{form, groupList, mccList}));
    EXPECT_FALSE(mccList->isBusinseeInfoPush());
    ASSERT_TRUE(waitForList(mccList));
    const test::RecordedRequest sent = server.last(MccPath);
    // The MCC list POSTs the picked group's code and the token as form fields.
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.field(QStringLiteral("code")), QString::fromUtf8(c.code));
    EXPECT_EQ(sent.field(QStringLiteral("access_token")), OtherToken);
    // The kept MCC 5812 is row 2 of mccs(), so that row is marked; after a group change no row is.
    EXPECT_EQ(checkedRows(mccList->tableView()), c.mccKept ? QList<int>{2} : QList<int>{});
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupChange,
                         ::testing::Values(GroupChangeCase{"SameGroup", 0, "G01", true},
                                           GroupChangeCase{"OtherGroup", 1, "G02", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScopeListTest, AnMccPickedAfterTheGroupKeepsItsCodeAsTextAndReturnsPastTheGroupList)
{
    CreateMerchantsBusinessScopeViewController *groupList = openScopeList(false);
    // Row 1 is group G02. Its type becomes the MCC type name asserted after the MCC pick.
    tapRow(groupList, 1);
    auto *mccList = qobject_cast<CreateMerchantsMCCInfoViewController *>(nav->topViewController());
    ASSERT_NE(mccList, nullptr);
    ASSERT_TRUE(waitForList(mccList));
    EXPECT_EQ(mccList->navigationBar()->titleLabel()->text(), QStringLiteral("选择商户MCC"));
    EXPECT_EQ(rowTexts(mccList->tableView()),
              (QStringList{QStringLiteral("0742 兽医服务"), QStringLiteral("0763 农业合作"), QStringLiteral("5812 餐馆")}));
    test::saveScreenshot(window.get(), QStringLiteral("mcc_list"));

    tapRow(mccList, 0);
    // The code stays the text "0742" with its leading zero.
    EXPECT_EQ(record()->MCCcode(), QStringLiteral("0742"));
    EXPECT_EQ(record()->MCCName(), QStringLiteral("兽医服务"));
    EXPECT_EQ(record()->MCCTypeName(), QStringLiteral("零售"));
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(RecordKey)->MCCcode(), QStringLiteral("0742"));
    // The MCC pick removes both the MCC list and the group list, leaving the form alone on the
    // stack.
    EXPECT_TRUE(test::waitUntil([&] { TestSurface::settle(); return stack() == QList<kit::ViewController *>{form}; }));
}

TEST_F(ScopeListTest, SearchSendsTheTextAsItIsAndAPickReturnsToTheForm)
{
    // The record is in group G02 with MCC 0742, which is row 0 of both the default list and the
    // search reply.
    record()->setCodeid(QStringLiteral("G02"));
    record()->setMCCcode(QStringLiteral("0742"));
    server.on(SearchPath, Reply::ok(QJsonArray{mccs().at(0)}));
    CreateMerchantsMCCInfoViewController *list = openMccList();
    EXPECT_EQ(checkedRows(list->tableView()), QList<int>{0});
    EXPECT_EQ(list->searchBar()->placeholder(), QStringLiteral("搜索商户MCC"));

    // An empty search asks nothing.
    ASSERT_TRUE(TestSurface::tap(list->searchBar()->textField()));
    ASSERT_TRUE(TestSurface::pressReturn(list->searchBar()->textField()));
    // Waiting 50 ms gives any stray search request time to reach the server before the count is
    // checked.
    test::spin(50);
    EXPECT_EQ(server.count(SearchPath), 0);

    // The ampersand and equals sign would add fields if they were not encoded. The assertions
    // below check that descr arrives whole and that code is sent once, as G02.
    const QString text = QStringLiteral("兽医 & code=1");
    TestSurface::typeText(list->searchBar()->textField(), text);
    ASSERT_TRUE(TestSurface::pressReturn(list->searchBar()->textField()));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(SearchPath) == 1 && !list->runningRequest().isRunning(); }));
    const test::RecordedRequest sent = server.last(SearchPath);
    EXPECT_EQ(sent.method, QStringLiteral("POST"));
    EXPECT_EQ(sent.fields(QStringLiteral("code")), QStringList{QStringLiteral("G02")});
    EXPECT_EQ(sent.field(QStringLiteral("descr")), text);
    EXPECT_EQ(sent.field(QStringLiteral("access_token")), OtherToken);
    EXPECT_EQ(rowTexts(list->tableView()), QStringList{QStringLiteral("0742 兽医服务")});
    EXPECT_EQ(checkedRows(list->tableView()), QList<int>{0}) << "the record's MCC is marked in a search result too";
    EXPECT_TRUE(list->searchBar()->isFirstResponder()) << "the keyboard stays up";

    // The MCC is cleared before the tap, so the 0742 asserted next must come from the tap itself.
    record()->setMCCcode(QString());
    tapRow(list, 0);
    EXPECT_EQ(record()->MCCcode(), QStringLiteral("0742"));
    EXPECT_TRUE(test::waitUntil([&] { TestSurface::settle(); return stack() == QList<kit::ViewController *>{form}; }));
}

TEST_F(ScopeListTest, WithoutAGroupCodeTheMccListAsksWithAnEmptyCode)
{
    // No codeid is set, yet the request still carries a code field, just an empty one.
    openMccList();
    const test::RecordedRequest sent = server.last(MccPath);
    EXPECT_TRUE(sent.hasField(QStringLiteral("code")));
    EXPECT_EQ(sent.field(QStringLiteral("code")), QString());
}

TEST_F(ScopeListTest, ARefusedSearchKeepsTheRows)
{
    record()->setCodeid(QStringLiteral("G02"));
    server.on(SearchPath, Reply::refusal(QStringLiteral("搜索失败"), QStringLiteral("4100")));
    CreateMerchantsMCCInfoViewController *list = openMccList();
    const QStringList before = rowTexts(list->tableView());
    // The default MCC reply gives three rows to compare against after the refused search.
    ASSERT_EQ(before.size(), 3);
    TestSurface::typeText(list->searchBar()->textField(), QStringLiteral("餐"));
    ASSERT_TRUE(TestSurface::pressReturn(list->searchBar()->textField()));
    ASSERT_TRUE(test::waitUntil([] { return TestSurface::visibleAlert() != nullptr; }));
    EXPECT_EQ(TestSurface::visibleAlert()->title(), QStringLiteral("搜索失败"));
    // The alert title is the refusal's message, and the body shows its code after the prefix.
    EXPECT_EQ(TestSurface::visibleAlert()->message(), QStringLiteral("错误编码：4100"));
    EXPECT_EQ(rowTexts(list->tableView()), before);
}

struct FailureCase {
    const char *name;
    Reply reply;
    // How the user is told about the failure: an alert, the login screen, or a network tip.
    enum Told { Alert, Login, NetworkTip } told;
};

// Each failure runs against both lists; the bool picks the group list (true) or the MCC list
// (false).
class ListFailures : public ScopeListTest, public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(ListFailures, AFailedLoadLeavesAnEmptyListAndTellsTheUser)
{
    const auto [c, groupList] = GetParam();
    // Only the list under test gets the failing reply; the other path keeps its default.
    server.on(groupList ? GroupPath : MccPath, c.reply);
    // Records tips from this point on, so the network tip can be waited for.
    test::TipRecorder tips;
    ScopeListViewController *list = nullptr;
    if (groupList)
        list = openScopeList(false);
    else
        list = openMccList();
    ASSERT_TRUE(waitForList(list));
    TestSurface::settle();

    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    // The list's data stays unset after a failure, not just empty.
    EXPECT_FALSE(list->businessScopeArray());
    // Under the login the loading view stays; otherwise it goes.
    EXPECT_EQ(list->dataLoadingView()->isHidden(), c.told != FailureCase::Login);
    // The login screen is presented over the list only for the expired session.
    EXPECT_EQ(shell->loginPresentedOver(list), c.told == FailureCase::Login);
    kit::AlertView *alert = TestSurface::visibleAlert();
    if (c.told == FailureCase::Alert) {
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("没有权限"));
        EXPECT_EQ(alert->message(), QStringLiteral("错误编码：9001"));
    } else {
        EXPECT_EQ(alert, nullptr);
    }
    if (c.told == FailureCase::NetworkTip) {
        // The tip may appear after the load has finished, so the test waits for it rather than
        // checking once.
        EXPECT_TRUE(tips.waitFor(NetworkTip));
    }
    EXPECT_EQ(stack().last(), list) << "the screen stays";
}

// A non-JSON body, a bare "[]", and an object without a return code are all handled as network
// failures: a tip, no alert, no login.
INSTANTIATE_TEST_SUITE_P(
    Replies, ListFailures,
    ::testing::Combine(
        ::testing::Values(FailureCase{"Refused", Reply::refusal(QStringLiteral("没有权限"), QStringLiteral("9001")), FailureCase::Alert},
                          FailureCase{"Expired", Reply::sessionExpired(), FailureCase::Login},
                          FailureCase{"NotJson", Reply::raw("<html><body>502 Bad Gateway</body></html>"), FailureCase::NetworkTip},
                          FailureCase{"Short", Reply::raw("[]"), FailureCase::NetworkTip},
                          FailureCase{"WithoutReturnCode", Reply::json(QJsonObject{{QStringLiteral("result"), groups()}}),
                                      FailureCase::NetworkTip}),
        ::testing::Bool()),
    [](const auto &info) {
        // Test names join the case name and the list, for example Refused_GroupList.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_GroupList" : "_MccList");
    });

// With audit status false, a false mark under key "4" makes the current row red, while the same
// mark under "5" gives secondary text.
struct AuditCase {
    const char *name;
    QVariantMap marks;          // the record's audit marks
    bool acknowledged;          // the rejection was looked at before
    QColor colour;              // of the current row
};

class CorrectionColours : public ScopeListTest, public ::testing::WithParamInterface<AuditCase> {};

TEST_P(CorrectionColours, TheCurrentRowTellsTheAuditOfTheBusinessClass)
{
    const AuditCase c = GetParam();
    record()->setAuditStatus(false);
    // The marks are set before the list opens, so the colours are taken from them when the rows
    // are drawn.
    record()->setAuditStatusDic(c.marks);
    if (c.acknowledged)
        record()->setErrorClickedForKey(MerchantAuditKeyServiceType);
    record()->setBusinessScope(3);
    record()->setBusinessScopeName(QStringLiteral("餐饮娱乐"));
    CreateMerchantsBusinessScopeViewController *list = openScopeList(true);
    list->setIsModifyMerchants(true);
    ASSERT_EQ(checkedRows(list->tableView()), QList<int>{0});
    // A rejection not yet seen gives red; once seen, the row gets the usual blue of a checked row;
    // a mark under another key gives secondary text.
    EXPECT_EQ(cellAt(list->tableView(), 0)->customLabel()->textColor(), c.colour);

    // Any tap counts as having looked at the rejection.
    tapRow(list, 1);
    // Even in the Passed case, the tap sets the acknowledged flag, and the pick still writes scope
    // 5.
    EXPECT_TRUE(record()->errorClickedForKey(MerchantAuditKeyServiceType));
    EXPECT_EQ(record()->businessScope(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, CorrectionColours,
    ::testing::Values(AuditCase{"Passed", QVariantMap{{QStringLiteral("5"), false}}, false, Palette::secondaryText()},
                      AuditCase{"Rejected", QVariantMap{{QStringLiteral("4"), false}}, false, Palette::errorRed()},
                      AuditCase{"RejectedAndSeen", QVariantMap{{QStringLiteral("4"), false}}, true, Palette::accentBlue()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScopeListTest, LeavingWhileTheListLoadsCancelsItsRequest)
{
    // heldBack keeps the refusal until releaseHeldReplies, so the list can be left while its
    // request is still in flight.
    server.on(GroupPath, Reply::refusal(QStringLiteral("迟到的拒绝"), QStringLiteral("9002")).heldBack());
    CreateMerchantsBusinessScopeViewController *list = openScopeList(false, false);
    ASSERT_TRUE(test::waitUntil([&] { return server.count(GroupPath) == 1; }));
    const LMRequest::Ptr request = list->runningRequest().request();
    ASSERT_TRUE(request);
    // The QPointer becomes null when the controller is destroyed, which is how the wait below
    // knows the back tap removed the list.
    QPointer<CreateMerchantsBusinessScopeViewController> watch(list);

    ASSERT_TRUE(TestSurface::tap(TestSurface::findButton(list->view(), QStringLiteral("返回"))));
    ASSERT_TRUE(test::waitUntil([&] { TestSurface::settle(); return watch.isNull(); }));
    // Leaving the list cancels the request it had running.
    EXPECT_TRUE(request->isCancelled());
    server.releaseHeldReplies();   // the refusal comes after the list is gone
    test::spin(300);
    // The late refusal shows no alert, and the record's scope stays at -1, its value when nothing
    // is chosen.
    EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
    EXPECT_EQ(record()->businessScope(), -1);
}

// No control of the app sends the list's next step; a caller that does gets the bank step with the
// region the list was given.
TEST_F(ScopeListTest, TheNextStepIsTheBankStepWithTheListsRegion)
{
    // The bank step loads these two lists when it opens; empty replies keep that load from
    // failing.
    server.on(QStringLiteral("/Corvella-Miravo/bank_list"), Reply::ok(QJsonArray()));
    server.on(QStringLiteral("/Corvella-Miravo/rate_and_settle_list"), Reply::ok(QJsonArray()));
    CreateMerchantsBusinessScopeViewController *list = openScopeList(true);
    auto city = CoordinateToCity::create();
    city->setDistrictCode(QStringLiteral("110101"));
    // The list only carries the region and hands it on unchanged to the bank step.
    list->setCityCode(city);
    // Called directly because no control of the screen sends it.
    list->nextStepButtonClicked();
    TestSurface::settle();
    auto *step = qobject_cast<CreateMerchantsBankInfoViewController *>(nav->topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(stack(), (QList<kit::ViewController *>{form.data(), list, step}));
    EXPECT_EQ(step->cityCode(), city);
    EXPECT_EQ(step->currentSelectedBankCityCode(), QStringLiteral("110101"));
    // The city button title is filled from the district code. No translate_lat_lon request is
    // made, so the step does not look the region up from coordinates.
    EXPECT_EQ(step->selectBankCityButton()->titleForState(kit::ControlState::Normal), QStringLiteral("北京市市辖区东城区"));
    EXPECT_EQ(server.count(QStringLiteral("/Corvella-Miravo/translate_lat_lon")), 0);
}
