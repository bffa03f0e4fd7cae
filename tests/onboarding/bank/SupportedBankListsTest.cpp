// The supported banks and the settlement choices as a screen obtains them: one fetch, then the
// object cache for five minutes; banklist.plist rewritten by every good bank reply; failed or
// unusable replies leave every list and file as it was; the bank of a card number.
#include "BankScreenFixture.h"
#include "core/Units.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/KeyedArchive.h"
#include "platform/Paths.h"
#include "platform/ui/ProgressHUD.h"
#include "support/TipRecorder.h"

#include <QFile>
#include <QTemporaryDir>

using namespace banktest;
using kit::TestSurface;

namespace {

// Exercises SupportedBankLists, the holder a screen creates to get the supported banks and the
// settlement cycle-rate list, against the fixture's fake server, object cache and documents file.
// loadBanks() and loadRates() start one fetch and wait until its block runs or no request is left
// running, so a failed fetch shows up as false rather than a hang. Tests create several holders in
// turn to show that a fresh one is served from the shared cache until ageCache() moves it past
// five minutes, and that the plist at Units::savebanklistDataToLocalPlistPath() changes only after
// a good bank reply. archivedCodes() reads that file back on its own, apart from any holder.
class SupportedBankListsTest : public BankScreenFixture {
protected:
    // Asks a new holder (as a newly opened screen) for the banks; true when the block ran.
    bool loadBanks(SupportedBankLists &lists)
    {
        // A failed fetch never runs the block, so the wait also ends once the holder has no
        // request left; a timeout fails through EXPECT_TRUE but the helper still returns.
        bool ran = false;
        lists.setupBankArrayWithCompletionBlock([&ran] { ran = true; });
        EXPECT_TRUE(test::waitUntil([&] { return ran || lists.runningRequestCount() == 0; }));
        // Lets alerts, tips and other queued UI work finish before the caller inspects them.
        settle();
        return ran;
    }
    bool loadRates(SupportedBankLists &lists)
    {
        bool ran = false;
        lists.getSettlementRateArrayWithCompletionBlock([&ran] { ran = true; });
        EXPECT_TRUE(test::waitUntil([&] { return ran || lists.runningRequestCount() == 0; }));
        settle();
        return ran;
    }
    static QStringList archivedCodes()
    {
        // Yields an empty list when the file is missing or does not unarchive.
        auto banks = kit::KeyedArchiver::unarchiveListWithFile<Bank>(Units::savebanklistDataToLocalPlistPath());
        QStringList codes;
        if (banks)
            for (const Bank::Ptr &b : *banks)
                codes << b->bankCode();
        return codes;
    }
};

TEST_F(SupportedBankListsTest, BanksAreFetchedOnceThenServedFromTheCacheForFiveMinutes)
{
    SupportedBankLists first(caller);
    ASSERT_TRUE(loadBanks(first));
    ASSERT_EQ(server.count(BankListPath), 1);
    const test::RecordedRequest sent = server.last(BankListPath);
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    // The token travels as a query parameter of a GET.
    EXPECT_EQ(sent.queryValue(QStringLiteral("access_token")), Token);
    ASSERT_TRUE(first.supportedBankArray());
    ASSERT_EQ(first.supportedBankArray()->size(), 3);
    EXPECT_EQ(first.supportedBankArray()->at(1)->name(), QStringLiteral("中国农业银行"));
    // The server sends ranks as strings; the holder keeps them as numbers, 400 here.
    EXPECT_EQ(first.supportedBankArray()->at(1)->sortRank(), 400);
    // The file keeps the server's order.
    EXPECT_EQ(archivedCodes(), (QStringList{"ICBC", "ABC", "ZZB"}));

    // The holder itself answers at once; so does a screen opened within the five minutes.
    ASSERT_TRUE(loadBanks(first));
    SupportedBankLists second(caller);
    ASSERT_TRUE(loadBanks(second));
    ASSERT_TRUE(second.supportedBankArray());
    EXPECT_EQ(second.supportedBankArray()->size(), 3);
    // 299 seconds is still inside the five minutes, so the request count stays at 1 across three
    // holders.
    ageCache(299);
    SupportedBankLists third(caller);
    ASSERT_TRUE(loadBanks(third));
    EXPECT_EQ(server.count(BankListPath), 1);

    // After that the server is asked again, and its new list replaces the file.
    ageCache(301);
    server.on(BankListPath, test::Reply::ok(QJsonArray{bankItem("BOC", "中国银行", "400")}));
    SupportedBankLists fourth(caller);
    ASSERT_TRUE(loadBanks(fourth));
    EXPECT_EQ(server.count(BankListPath), 2);
    // The single-bank reply replaces the three codes rather than adding to them.
    EXPECT_EQ(archivedCodes(), QStringList{"BOC"});
}

TEST_F(SupportedBankListsTest, TheSettlementListIsSharedThroughTheCacheAndNeverArchived)
{
    SupportedBankLists step(caller);
    ASSERT_TRUE(loadRates(step));
    ASSERT_EQ(server.count(RateListPath), 1);
    EXPECT_EQ(server.last(RateListPath).queryValue(QStringLiteral("access_token")), Token);
    ASSERT_TRUE(step.cycleRateArray());
    ASSERT_EQ(step.cycleRateArray()->size(), 4);
    // Ids come back as integers and names as strings: the fourth choice is cycle 2 named 3 with
    // rate 12.
    const SettlementCycleRate &last = *step.cycleRateArray()->at(3);
    EXPECT_EQ(last.cyclesID(), 2);
    EXPECT_EQ(last.cyclesName(), QStringLiteral("3"));
    EXPECT_EQ(last.rateId(), 12);
    EXPECT_EQ(last.name(), QStringLiteral("民生类 0.50%"));
    // Rates go only to the object cache; no file is written for them, not even the bank file.
    EXPECT_FALSE(QFile::exists(Units::savebanklistDataToLocalPlistPath()));

    SupportedBankLists page(caller);
    ASSERT_TRUE(loadRates(page));
    // page is a second holder, served from the cached list.
    EXPECT_EQ(server.count(RateListPath), 1);
    ageCache(301);
    SupportedBankLists later(caller);
    ASSERT_TRUE(loadRates(later));
    EXPECT_EQ(server.count(RateListPath), 2);
}

// The screens that only read the list take it from the documents folder, which the package's list
// fills when it is missing; a file already there is never replaced, and a file that holds no bank
// leaves the list unset, so that the caller can still ask the server.
TEST_F(SupportedBankListsTest, ListInTheDocumentsFolderFilledFromThePackageWhenMissing)
{
    struct Case {
        const char *name;
        std::optional<Bank::List> inPackage, inDocuments;
        QByteArray damagedDocuments;   // written as the documents file instead, when not empty
        QStringList expected;          // empty: nothing read
        bool copied;
    };
    // Ranks play no part here; only codes are compared.
    const Bank::List packaged{bank(QStringLiteral("BOC"), QStringLiteral("中国银行"), 1)};
    const Bank::List stored{bank(QStringLiteral("CCB"), QStringLiteral("中国建设银行"), 2)};
    // EmptyFile holds an archived list with no bank: it counts as a file that is there, so it is
    // neither read as a list nor replaced by the package's.
    const QList<Case> cases{
        {"MissingFileIsCopied", packaged, std::nullopt, {}, {"BOC"}, true},
        {"FileThereWins", packaged, stored, {}, {"CCB"}, false},
        {"NeitherThere", std::nullopt, std::nullopt, {}, {}, false},
        {"DamagedFileKept", packaged, std::nullopt, "not an archive", {}, false},
        {"EmptyFile", packaged, Bank::List(), {}, {}, false},
    };
    // The bundle path is switched to a temporary folder for each case and restored after the loop.
    const QString previousBundle = kit::Paths::bundle();
    const QString path = Units::savebanklistDataToLocalPlistPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bundle;
        kit::Paths::setBundle(bundle.path());
        if (c.inPackage) {
            ASSERT_TRUE(kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(*c.inPackage),
                                                              bundle.filePath(QStringLiteral("banklist.plist"))));
        }
        // Each case starts with no documents file, then writes the one it needs.
        QFile::remove(path);
        if (c.inDocuments) {
            ASSERT_TRUE(SupportedBankLists::saveBanklistDataToLocalWithArrary(*c.inDocuments));
        }
        // Raw bytes over the documents path give a file that exists but does not unarchive.
        if (!c.damagedDocuments.isEmpty()) {
            QFile damaged(path);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write(c.damagedDocuments);
        }
        // Snapshot of the documents file, empty when missing, to prove later that an uncopied case
        // did not touch it.
        const QByteArray before = [&] { QFile f(path); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();

        SupportedBankLists lists(caller);
        // True exactly when a list with at least one bank was read, from either source.
        EXPECT_EQ(lists.loadSupportedBanksFromDocuments(), !c.expected.isEmpty());
        QStringList codes;
        if (lists.supportedBankArray())
            for (const Bank::Ptr &b : *lists.supportedBankArray())
                codes << b->bankCode();
        EXPECT_EQ(codes, c.expected);
        // A copy is checked by unarchiving the documents file; every other case must leave its
        // bytes, or its absence, as they were.
        if (c.copied) {
            EXPECT_EQ(archivedCodes(), c.expected);
        } else {
            QFile after(path);
            EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), before)
                << "a file that was there is left as it was";
        }
    }
    kit::Paths::setBundle(previousBundle);
}

// What the user sees of a bank-list reply that cannot be used, and that nothing good is lost.
struct BadReplyCase {
    const char *name;
    test::Reply reply;
    // Alert: the refusal alert; Login: the login screen over the caller; Tip: the network tip and
    // no alert.
    enum Outcome { Alert, Login, Tip } outcome;
};
void PrintTo(const BadReplyCase &c, std::ostream *os) { *os << c.name; }

class BadBankListReply : public SupportedBankListsTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(BadBankListReply, LeavesTheListUnsetAndKeepsTheGoodFile)
{
    const BadReplyCase &c = GetParam();
    // A good list fetched earlier, its cache entry since expired.
    {
        SupportedBankLists earlier(caller);
        ASSERT_TRUE(loadBanks(earlier));
    }
    // Expiring the cache makes the new holder ask the server.
    ageCache(301);
    server.on(BankListPath, c.reply);
    test::TipRecorder tips;

    SupportedBankLists lists(caller);
    // No bad reply runs the block or sets the list.
    EXPECT_FALSE(loadBanks(lists));
    EXPECT_FALSE(lists.supportedBankArray());
    // The file still holds the three codes from the good fetch.
    EXPECT_EQ(archivedCodes(), (QStringList{"ICBC", "ABC", "ZZB"}));
    // The expired entry is not refreshed by the bad reply.
    EXPECT_FALSE(kit::ObjectCache::sharedCache().hasCacheForKey(SupportedBankLists::CacheKeyBank));
    // The loading tip appears in every case before the outcome.
    EXPECT_TRUE(tips.texts().contains(QStringLiteral("数据加载中...")));
    switch (c.outcome) {
    case BadReplyCase::Alert:
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), QStringLiteral("暂停服务"));
        // The title comes from the refusal text and the message from its code.
        EXPECT_EQ(alertMessage(), QStringLiteral("错误编码：9001"));
        break;
    case BadReplyCase::Login:
        EXPECT_TRUE(shell->loginPresentedOver(caller));
        break;
    case BadReplyCase::Tip:
        EXPECT_TRUE(tips.waitFor(NetworkTip));
        EXPECT_EQ(TestSurface::visibleAlert(), nullptr);
        break;
    }
    // The next operation asks again.
    server.on(BankListPath, test::Reply::ok(serverBanks()));
    EXPECT_TRUE(loadBanks(lists));
    // Three requests: the earlier good one, the bad one, and this retry on the same holder, which
    // kept no failure.
    EXPECT_EQ(server.count(BankListPath), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BadBankListReply,
    ::testing::Values(
        BadReplyCase{"Refusal", test::Reply::refusal(QStringLiteral("暂停服务"), QStringLiteral("9001")), BadReplyCase::Alert},
        BadReplyCase{"SessionExpired", test::Reply::sessionExpired(), BadReplyCase::Login},
        BadReplyCase{"EmptyList", test::Reply::ok(QJsonArray{}), BadReplyCase::Tip},
        BadReplyCase{"ResultNotAList", test::Reply::ok(QJsonObject{{"bankCode", "ICBC"}}), BadReplyCase::Tip},
        BadReplyCase{"NoResult", test::Reply::ok(), BadReplyCase::Tip},
        BadReplyCase{"NotJson", test::Reply::raw("<html>gateway error</html>"), BadReplyCase::Tip},
        BadReplyCase{"Short", test::Reply::raw("{}"), BadReplyCase::Tip}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SupportedBankListsTest, AnEmptySettlementListIsAnAnswerButAMalformedOneIsNot)
{
    // An object where a list is expected.
    server.on(RateListPath, test::Reply::ok(QJsonObject{{"rateId", "11"}}));
    test::TipRecorder tips;
    SupportedBankLists lists(caller);
    EXPECT_FALSE(loadRates(lists));
    EXPECT_FALSE(lists.cycleRateArray());
    EXPECT_TRUE(tips.waitFor(NetworkTip));

    server.on(RateListPath, test::Reply::ok(QJsonArray{}));
    // The same holder retries; an empty array runs the block and leaves a set but empty list,
    // unlike the bank list, where an empty array counts as unusable.
    EXPECT_TRUE(loadRates(lists));
    ASSERT_TRUE(lists.cycleRateArray());
    EXPECT_TRUE(lists.cycleRateArray()->isEmpty());
}

TEST_F(SupportedBankListsTest, FetchesAskedForTogetherEachRunTheirBlock)
{
    // heldBack keeps replies until releaseHeldReplies, so both calls are pending at once.
    server.on(BankListPath, test::Reply::ok(serverBanks()).heldBack());
    SupportedBankLists lists(caller);
    int ran = 0;
    lists.setupBankArrayWithCompletionBlock([&ran] { ++ran; });
    lists.setupBankArrayWithCompletionBlock([&ran] { ++ran; });
    // Two requests go out: a second call while one is pending is not merged into it.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) == 2; }));
    server.releaseHeldReplies();
    // Each block runs once after the replies arrive.
    ASSERT_TRUE(test::waitUntil([&] { return ran == 2; }));
}

TEST_F(SupportedBankListsTest, AReplyAfterTheHolderIsGoneTouchesNothing)
{
    server.on(BankListPath, test::Reply::ok(serverBanks()).heldBack());
    bool ran = false;
    {
        // The holder goes out of scope while its request is held.
        SupportedBankLists lists(caller);
        lists.setupBankArrayWithCompletionBlock([&ran] { ran = true; });
        ASSERT_TRUE(test::waitUntil([&] { return server.count(BankListPath) == 1; }));
        ASSERT_TRUE(kit::TestSurface::visibleHUD());
    }
    // The busy tip that waited for the cancelled fetch goes with it, or it would cover the window
    // for good.
    const kit::ProgressHUD *tip = kit::TestSurface::visibleHUD();
    // Either no busy tip remains or the remaining one reports isPassing.
    EXPECT_TRUE(!tip || tip->isPassing());
    server.releaseHeldReplies();
    // Gives the released reply 200 ms to reach the gone holder.
    test::spin(200);
    EXPECT_FALSE(ran);
    // Nothing is written from a reply that arrives after the holder is gone.
    EXPECT_FALSE(QFile::exists(Units::savebanklistDataToLocalPlistPath()));
}

struct CardCase {
    const char *name;
    QString number;
    QString bankCode;   // empty: no bank
};
void PrintTo(const CardCase &c, std::ostream *os) { *os << c.name; }

class BankByCardNumber : public SupportedBankListsTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(BankByCardNumber, IsTheLastSupportedBankOfTheBin)
{
    SupportedBankLists lists(caller);
    // Without a list nothing can match.
    EXPECT_EQ(lists.getBankWithInSupportedBanksByCardNumber(QStringLiteral("6202000000000000")), nullptr);   // no list yet
    // ICBC twice: the later entry is the one found.
    lists.setSupportedBankArray({bank("ICBC", "工行（旧）", 150), bank("ABC", "中国农业银行", 400),
                                 bank("ICBC", "中国工商银行", 400)});
    // The number must be digits only, at most 30 of them, and a bank is matched by the number's
    // leading digits; among duplicates the later entry wins.
    const Bank::Ptr found = lists.getBankWithInSupportedBanksByCardNumber(GetParam().number);
    if (GetParam().bankCode.isEmpty()) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bankCode(), GetParam().bankCode);
    // For the duplicated code, the later entry's name shows which entry was returned.
    if (found->bankCode() == QStringLiteral("ICBC")) {
        EXPECT_EQ(found->name(), QStringLiteral("中国工商银行"));
    }
}

// 30 digits still match and 31 do not; blanks, letters, full-width digits and an empty string all
// find nothing, as do a prefix no bank has and one whose bank is absent from this list.
INSTANTIATE_TEST_SUITE_P(
    Numbers, BankByCardNumber,
    ::testing::Values(CardCase{"Icbc", "6202000000000000", "ICBC"},
                      CardCase{"ShortPrefixIsEnough", "622848", "ABC"},
                      CardCase{"ThirtyDigits", "622848" + QString(24, u'0'), "ABC"},
                      CardCase{"ThirtyOneDigits", "622848" + QString(25, u'0'), ""},
                      CardCase{"WithABlank", "6228 4800 0000 0000", ""},
                      CardCase{"WithALetter", "622848000000000X", ""},
                      CardCase{"FullWidthDigits", QStringLiteral("６２２８４８０００００００"), ""},
                      CardCase{"Empty", "", ""},
                      CardCase{"UnknownBin", "1000000000000000", ""},
                      CardCase{"BankNotSupported", "6216600000000000", ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
