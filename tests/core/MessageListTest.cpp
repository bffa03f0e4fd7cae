/*
 * Tests the message and bulletin lists: parsing reply items, and the rule that a message is read
 * when its time is at or before a per-member first-access date kept in UserDefaults. It also
 * covers merging pages into a time-sorted list, per-member cache files saved in the background and
 * read ahead on a worker, and fetching pages from a fake server. setMemberId selects both the
 * defaults key "<member>_memberFirstAccess…DateKey" and the folder "<documents>/<member>". Saves
 * are asynchronous, so tests call messagecache::waitForPendingSaves before they look at files. One
 * test reruns this binary as a child process to see a save finish before exit handlers run.
 */
#include "core/AccountInfo.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/LumioTabloidList.h"
#include "core/messages/MemberMessageCache.h"
#include "core/ServerReply.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonDocument>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

using test::FakeServer;
using test::Reply;

namespace {

// Reply items carry addtime as text with whole seconds only, so every time compared in these tests
// must have zero milliseconds.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QJsonObject item(int id, const QDateTime &time, int type = 1, const QString &title = QStringLiteral("通知"))
{
    // Builds one item in the shape the server sends it, with content "内容 <id>" and addtime written
    // in kTimeFormat.
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("msgType"), type}, {QStringLiteral("title"), title},
                       {QStringLiteral("content"), QStringLiteral("内容 %1").arg(id)},
                       {QStringLiteral("addtime"), time.toString(kTimeFormat)}};
}

LMMessageModel::Ptr message(int id, const QDateTime &time)
{
    // A bare model with an id, a time and the title "m<id>", used by the merge and cache tests.
    auto m = std::make_shared<LMMessageModel>();
    m->setMessageId(id);
    m->setCreateTime(time);
    m->setTitle(QStringLiteral("m%1").arg(id));
    return m;
}

QList<int> ids(const LMMessageModel::List &list)
{
    QList<int> out;
    for (const auto &m : list)
        out << m->messageId();
    return out;
}

// A reference instant without milliseconds (the reply's text has whole seconds).
QDateTime base()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds so times survive the text and cache round trips; 12:00:00.750 becomes
    // 12:00:00.
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch());
}

void setFirstAccess(int member, const QDateTime &when, const char *suffix = "_memberFirstAccessMessageDateKey")
{
    // Writes the clock directly: member 12 with the default suffix gives the key
    // "12_memberFirstAccessMessageDateKey". The bulletin tests pass their own suffix.
    kit::UserDefaults::standardUserDefaults().setObject(when, QString::number(member) + QLatin1String(suffix));
}

TEST(MessageModel, ParsesReplyItems)
{
    const QJsonArray items = QJsonDocument::fromJson(R"([
        {"id":"7","msgType":2,"title":"活动","content":"http://x/y","addtime":"2026-12-01 08:30:05"},
        {"id":null,"title":null,"addtime":"yesterday"},
        "not a dictionary",
        {"id":9,"msgType":"1","title":12,"content":"文本","addtime":"2026-12-02 09:00:00"}])").array();
    // The string id "7" becomes 7. The null id becomes 0, and "yesterday" gives an invalid time.
    // The non-object entry is dropped, which leaves 3 of the 4 entries. The text type "1" and the
    // numeric title 12 are converted.
    const auto list = LMMessageModel::parseMessagesFromRawArray(items);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->messageId(), 7);
    EXPECT_EQ(list[0]->messageType(), 2);
    EXPECT_EQ(list[0]->title(), QStringLiteral("活动"));
    EXPECT_EQ(list[0]->content(), QStringLiteral("http://x/y"));
    EXPECT_FALSE(list[0]->hasBeenRead());
    EXPECT_EQ(list[0]->createTime(), QDateTime(QDate(2026, 12, 1), QTime(8, 30, 5)));
    EXPECT_EQ(list[1]->messageId(), 0);
    EXPECT_EQ(list[1]->title(), QString());
    EXPECT_FALSE(list[1]->createTime().isValid());
    EXPECT_EQ(list[2]->messageType(), 1);
    EXPECT_EQ(list[2]->title(), QStringLiteral("12"));
}

TEST(MessageList, ReadRuleComparesWithTheFirstAccessDate)
{
    LMMessageList list;
    list.setMemberId(12);
    const QDateTime t = base();
    // No first-access date is stored for member 12, so any message counts as read.
    EXPECT_TRUE(list.shouldMarkNewMessagesAsReadForMessage(*message(1, t.addDays(5)))) << "no clock: read";
    setFirstAccess(12, t);
    EXPECT_TRUE(list.shouldMarkNewMessagesAsReadForMessage(*message(1, t.addSecs(-1))));
    // The comparison is inclusive: a time equal to the clock is read, and one second later is
    // unread.
    EXPECT_TRUE(list.shouldMarkNewMessagesAsReadForMessage(*message(1, t))) << "the very instant counts as read";
    EXPECT_FALSE(list.shouldMarkNewMessagesAsReadForMessage(*message(1, t.addSecs(1))));
    EXPECT_TRUE(list.shouldMarkNewMessagesAsReadForMessage(*message(1, QDateTime()))) << "no time: read";
}

TEST(MessageList, FirstAccessDateIsWrittenOnce)
{
    LMMessageList list;
    list.setMemberId(12);
    auto &defaults = kit::UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("12_memberFirstAccessMessageDateKey");
    EXPECT_FALSE(defaults.contains(key));
    list.setMessageFirstAccessDateIfNecessary();
    const QDateTime first = defaults.dateForKey(key);
    ASSERT_TRUE(first.isValid());
    EXPECT_LE(qAbs(first.secsTo(QDateTime::currentDateTime())), 2);
    setFirstAccess(12, first.addDays(-3));
    list.setMessageFirstAccessDateIfNecessary();
    EXPECT_EQ(defaults.dateForKey(key), first.addDays(-3)) << "never changed once written";
    // Written to disk at once.
    kit::UserDefaults fromDisk(defaults.filePath());
    EXPECT_TRUE(fromDisk.contains(key));
}

TEST(MessageList, MergeAddsNewIdsSortsAndKeepsReadFlags)
{
    const QDateTime t = base();
    setFirstAccess(12, t);
    LMMessageList list;
    list.setMemberId(12);
    list.setMessages({message(1, t.addSecs(-100)), message(2, t.addSecs(100))});
    // Index 1 is message 2, so setMessages keeps the order it is given and applies no read rule.
    list.messages()[1]->setHasBeenRead(true);   // message 2 was read on the screen

    auto again2 = message(2, t.addSecs(100));          // comes again: the cached one stays
    auto new3 = message(3, t.addSecs(50));             // after the clock: unread
    auto new4 = message(4, t.addSecs(-50));            // before it: read
    auto twinA = message(5, t.addSecs(200));           // two arrivals with one new id are both kept
    auto twinB = message(5, t.addSecs(200));
    auto noTime = message(6, QDateTime());
    list.addMessagesToMessageList({again2, new3, new4, twinA, twinB, noTime});

    const auto merged = list.messages();
    // Merged order is newest first: 5 and 5 at +200 s, 2 at +100, 3 at +50, 4 at -50 and 1 at
    // -100, with 6 last because it has no time.
    EXPECT_EQ(ids(merged), (QList<int>{5, 5, 2, 3, 4, 1, 6}));
    EXPECT_EQ(merged[0], twinA) << "equal times keep the arrival order";
    EXPECT_EQ(merged[1], twinB);
    // The cached object for id 2 stays in the list with its read flag, and the incoming copy is
    // discarded.
    EXPECT_NE(merged[2], again2);
    EXPECT_TRUE(merged[2]->hasBeenRead());
    EXPECT_FALSE(new3->hasBeenRead());
    EXPECT_TRUE(new4->hasBeenRead());
    EXPECT_TRUE(noTime->hasBeenRead());
    // Message 1 counts as unread because setMessages stored it without applying the clock rule.
    EXPECT_EQ(list.unReadMessagesCount(), 4);   // 5, 5, 3 and the cached 1
}

TEST(MessageList, NeverLoggedInMemberGetsOldMessagesRead)
{
    LMMessageList list;
    list.setMemberId(21);
    list.setMessageFirstAccessDateIfNecessary();
    LMMessageModel::List page;
    for (int i = 0; i < 10; ++i)
        page << message(100 + i, base().addDays(-1 - i));
    // The clock was just set to now, and each message is one to ten days old, so all ten arrive
    // read.
    list.addMessagesToMessageList(page);
    EXPECT_EQ(list.messages().size(), 10);
    EXPECT_EQ(list.unReadMessagesCount(), 0);
    // An empty page from the server removes nothing.
    list.addMessagesToMessageList({});
    EXPECT_EQ(list.messages().size(), 10);
}

TEST(MessageList, CacheFileSurvivesAndStaysPerMember)
{
    const QDateTime t = base();
    setFirstAccess(12, t);
    {
        LMMessageList list;
        list.setMemberId(12);
        // Merging sorts 1 (+10 s) before 2 (-10 s). 2 lies before the clock and arrives read; 1 is
        // then marked read and saved explicitly.
        list.addMessagesToMessageList({message(1, t.addSecs(10)), message(2, t.addSecs(-10))});
        list.messages()[0]->setHasBeenRead(true);
        list.saveMessages();
        LMMessageList other;
        other.setMemberId(13);
        // Member 13 gets a file too, although saveMessages is never called for it, so the merge
        // itself saves.
        other.addMessagesToMessageList({message(9, t)});
    }
    // The lists are gone at the end of the block, but their background saves may still be running.
    messagecache::waitForPendingSaves();
    const QString file = kit::Paths::documents() + QStringLiteral("/12/messageList.plist");
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(kit::Paths::documents() + QStringLiteral("/13/messageList.plist")));

    LMMessageList reloaded;
    reloaded.setMemberId(12);
    const auto list = reloaded.messages();
    EXPECT_EQ(ids(list), (QList<int>{1, 2}));
    EXPECT_TRUE(list[0]->hasBeenRead()) << "the last save wins";
    EXPECT_TRUE(list[1]->hasBeenRead());
    EXPECT_EQ(list[0]->createTime(), t.addSecs(10));
    EXPECT_EQ(list[0]->title(), QStringLiteral("m1"));
    EXPECT_EQ(reloaded.unReadMessagesCount(), 0);

    // Read ahead on a worker: the same messages; a list set meanwhile or another member's file wins.
    LMMessageList ahead;
    ahead.setMemberId(12);
    // prefetch reads the file on a worker, and messages() returns the same rows as a plain load.
    ahead.prefetch();
    EXPECT_EQ(ids(ahead.messages()), (QList<int>{1, 2}));
    EXPECT_EQ(ahead.messages()[0]->createTime(), t.addSecs(10));
    LMMessageList replaced;
    replaced.setMemberId(12);
    replaced.prefetch();
    // A list set after prefetch replaces whatever the read-ahead delivers.
    replaced.setMessages({message(5, t)});
    EXPECT_EQ(ids(replaced.messages()), QList<int>{5});
    LMMessageList switched;
    switched.setMemberId(12);
    switched.prefetch();
    // Changing the member after prefetch makes the list load member 13's file, which holds message
    // 9.
    switched.setMemberId(13);
    EXPECT_EQ(ids(switched.messages()), QList<int>{9});

    // Damaged as the app could leave it: a file replaced whole (the app never rewrites one in
    // place, and the read-ahead above may still be reading the old one).
    QSaveFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("garbage");
    ASSERT_TRUE(damaged.commit());
    LMMessageList broken;
    broken.setMemberId(12);
    EXPECT_TRUE(broken.messages().isEmpty());
}

// A save of the message file that the disk holds back until the application is ending.
struct HeldSave {
    // held is set by the write hook once the save has reached the disk; released is set by
    // releaseHeldSave while the application ends. mutex and changed guard both flags.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};
HeldSave heldSave;

// The message file as the first save left it, and where it is.
std::string firstSaveBytes;
// Globals, so the capture-less atexit handler can read them.
std::string heldSavePath;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void releaseHeldSave()
{
    {
        // The flag is set under the lock before notify_all, so the hook's wait predicate cannot
        // miss it.
        const std::lock_guard lock(heldSave.mutex);
        heldSave.released = true;
    }
    heldSave.changed.notify_all();
}

// Runs only as the child of MessageList.ASaveHeldBackWhenTheAppQuitsIsWrittenFirst: a member
// reads a message, its save is held back by the disk, and the test (then the process's
// application object) ends at once.
TEST(MessageListChild, QuitsWhileASaveIsHeldBack)
{
    // In normal runs this test is skipped; the parent starts the child in mode "quit".
    if (test::childMode() != QLatin1String("quit"))
        GTEST_SKIP() << "runs only as the child of MessageList.ASaveHeldBackWhenTheAppQuitsIsWrittenFirst";
    // The sandbox lives under the home the parent chose, so the parent can reload the file after
    // the child exits.
    kit::Sandbox::reset(qEnvironmentVariable("MIRAVO_TEST_CHILD_HOME"));
    const QDateTime t = base();
    // The clock is a day before t, so both messages arrive unread.
    setFirstAccess(21, t.addDays(-1));
    LMMessageList list;
    list.setMemberId(21);
    list.addMessagesToMessageList({message(1, t), message(2, t.addSecs(-60))});   // both unread, saved
    messagecache::waitForPendingSaves();
    heldSavePath = QFile::encodeName(kit::Paths::documents() + QStringLiteral("/21/messageList.plist")).toStdString();
    // The bytes of the first save are kept, so the exit handler can tell whether a later save
    // changed the file.
    firstSaveBytes = fileBytes(heldSavePath);
    // Registered after the writer came to be, so it runs before the writer and anything made
    // before it is destroyed: the save must be on disk by then, not written while statics go.
    std::atexit([] {
        // The save counts as written when the file now differs from the first save. Each value is
        // printed as key=value for test::expectChildValues.
        const bool written = !firstSaveBytes.empty() && fileBytes(heldSavePath) != firstSaveBytes;
        std::printf("written-before-exit-handlers=%d\n", written ? 1 : 0);
        std::fflush(stdout);
    });

    // The hook runs for each write path, and returning false lets the write go ahead. For member
    // 21's file it blocks until released, then sleeps 500 ms.
    kit::setWriteFailureForTests([](const QString &path) {
        if (!path.endsWith(QLatin1String("/21/messageList.plist")))
            return false;
        std::unique_lock lock(heldSave.mutex);
        heldSave.held = true;
        heldSave.changed.notify_all();
        heldSave.changed.wait(lock, [] { return heldSave.released; });
        // Released as the application ends, the write still takes a slow disk's while.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return false;   // then it is written
    });
    list.messages()[0]->setHasBeenRead(true);
    list.saveMessages();
    {
        std::unique_lock lock(heldSave.mutex);
        // Waits up to 20 s for the save to reach the hook, which proves it is pending when the
        // test returns.
        ASSERT_TRUE(heldSave.changed.wait_for(lock, std::chrono::seconds(20), [] { return heldSave.held; }));
    }
    // Added after the writers' own routine (their first save added it), so it runs before it.
    qAddPostRoutine(releaseHeldSave);
    std::printf("held=1\n");
    std::fflush(stdout);
}

// A member who reads a message and quits at once: the process waits for the save the disk holds
// back, ends cleanly, and the file holds the read flag.
TEST(MessageList, ASaveHeldBackWhenTheAppQuitsIsWrittenFirst)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("MIRAVO_TEST_CHILD_HOME"), test::sandboxHome());
    // Runs the child test with the sandbox home and a 60 s limit; its output is shown on failure.
    const auto r = test::runChildTest(QStringLiteral("MessageListChild.QuitsWhileASaveIsHeldBack"), QStringLiteral("quit"),
                                      env, 60000);
    ASSERT_TRUE(r.finished) << r.out.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // The child must report the save as held, and as on disk before the atexit handler ran.
    test::expectChildValues(r, {{"held", "1"}, {"written-before-exit-handlers", "1"}});

    LMMessageList reloaded;
    reloaded.setMemberId(21);
    // The parent reads the file the child left: message 1 carries the read flag, and message 2 is
    // still unread.
    const auto list = reloaded.messages();
    ASSERT_EQ(ids(list), (QList<int>{1, 2}));
    EXPECT_TRUE(list[0]->hasBeenRead()) << "the save made before quitting was lost";
    EXPECT_FALSE(list[1]->hasBeenRead());
}

TEST(MessageList, AReadAheadAnswersRowsBeforeTheWholeFileIsRead)
{
    const QDateTime t = base();
    LMMessageModel::List many;
    // Times step back one second per message, so index i holds id i+1 both before and after
    // sorting.
    for (int i = 0; i < 2000; ++i)
        many << message(i + 1, t.addSecs(-i));
    LMMessageList writer;
    writer.setMemberId(14);
    writer.setMessages(many);
    writer.saveMessages();
    messagecache::waitForPendingSaves();

    // The count and the rows come from the reading, and they are the very messages the list then
    // holds: a read flag set on a row shown meanwhile is kept.
    LMMessageList list;
    list.setMemberId(14);
    list.prefetch();
    // The count and the rows can be answered while the worker is still reading. Indices -1 and
    // 2000 lie out of range and give nullptr.
    EXPECT_EQ(list.messageCount(), 2000);
    const LMMessageModel::Ptr first = list.messageAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->messageId(), 1);
    first->setHasBeenRead(true);
    EXPECT_EQ(list.messageAt(-1), nullptr);
    ASSERT_TRUE(list.messageAt(1999));
    EXPECT_EQ(list.messageAt(1999)->messageId(), 2000);
    EXPECT_EQ(list.messageAt(2000), nullptr);
    const LMMessageModel::List all = list.messages();
    ASSERT_EQ(all.size(), 2000);
    // The list ends up with the very object answered earlier, so a flag set on it meanwhile
    // survives.
    EXPECT_EQ(all[0], first);
    EXPECT_TRUE(all[0]->hasBeenRead());

    // A file cut short: whatever was answered while it was read, the list read is empty, as it is
    // without reading ahead.
    QFile file(writer.cacheFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QSaveFile shorter(writer.cacheFilePath());   // replaced whole, as the app writes it
    ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
    // Drops the last 10 bytes, which cuts off the final message.
    shorter.write(bytes.left(bytes.size() - 10));
    ASSERT_TRUE(shorter.commit());
    LMMessageList cut;
    cut.setMemberId(14);
    cut.prefetch();
    const int announced = cut.messageCount();
    // The count may be answered as 2000 before the cut is reached, or already as 0. After the full
    // read it is 0.
    EXPECT_TRUE(announced == 2000 || announced == 0) << announced;
    EXPECT_EQ(cut.messageAt(1999), nullptr) << "the last message lies past the cut";
    EXPECT_EQ(cut.messageCount(), 0);
    EXPECT_TRUE(cut.messages().isEmpty());

    // A title changed in place, which still decodes: the rows may be answered while the file is
    // read, its digest then empties the list.
    QByteArray lastTitle;
    for (QChar c : QStringLiteral("m2000"))
        lastTitle.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    const qsizetype at = bytes.lastIndexOf(lastTitle);
    ASSERT_GE(at, 0);
    QByteArray changed = bytes;
    // Changing the last character gives "m2001", which still decodes, so only the file's digest
    // reveals the change.
    changed[at + lastTitle.size() - 1] = '1';
    QSaveFile retitled(writer.cacheFilePath());
    ASSERT_TRUE(retitled.open(QIODevice::WriteOnly));
    retitled.write(changed);
    ASSERT_TRUE(retitled.commit());
    LMMessageList damaged;
    damaged.setMemberId(14);
    damaged.prefetch();
    EXPECT_TRUE(damaged.messages().isEmpty());
    EXPECT_EQ(damaged.messageCount(), 0);
}

TEST(MessageList, FolderPathOfTheSessionMember)
{
    AccountInfo::sharedAccountInfo()->setMemberId(12);
    // Both folder paths follow the member of the shared session.
    EXPECT_EQ(LMMessageList::messageCacheFolderPath(), kit::Paths::documents() + QStringLiteral("/12"));
    EXPECT_EQ(LumioTabloidList::LumioTabloidCacheFolderPath(), kit::Paths::documents() + QStringLiteral("/12"));
}

class MessageFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.useAsBusinessServer();
        AccountInfo::sharedAccountInfo()->setAccessToken(QStringLiteral("MRVtoken"));
    }
    struct Result {
        int calls = 0;
        // total starts at -1, so a callback that never set it can be told apart from a page count
        // of 0.
        int total = -1;
        LMMessageModel::List messages;
        kit::Error error;
    };
    Result fetch(int page, int size)
    {
        // The result lives in a shared_ptr, so a late callback never writes to a returned stack
        // frame. After the first call, the extra spin of 20 ms lets a second callback be counted.
        auto out = std::make_shared<Result>();
        LMMessageModel::getMessagesWithPageNumber(page, size, [out](int total, const LMMessageModel::List &m, const kit::Error &e) {
            ++out->calls;
            out->total = total;
            out->messages = m;
            out->error = e;
        });
        test::waitUntil([&] { return out->calls > 0; }, 10000);
        test::spin(20);
        return *out;
    }
    const QString path = QStringLiteral("/Corvella-Miravo/message_list");
    FakeServer server;
};

TEST_F(MessageFetch, PageOfMessages)
{
    const QDateTime t = base();
    server.on(path, Reply::ok(QJsonObject{{QStringLiteral("totalPages"), 3},
                                          {QStringLiteral("content"), QJsonArray{item(5, t), item(4, t.addSecs(-60), 2)}}}));
    const Result r = fetch(2, 10);
    EXPECT_EQ(r.calls, 1);
    // totalPages from the reply becomes the callback's total, and the rows keep the reply's order.
    EXPECT_EQ(r.total, 3);
    EXPECT_TRUE(r.error.isNull());
    EXPECT_EQ(ids(r.messages), (QList<int>{5, 4}));
    EXPECT_EQ(r.messages[1]->messageType(), 2);
    const auto rec = server.last(path);
    EXPECT_EQ(rec.method, QStringLiteral("GET"));
    EXPECT_EQ(rec.queryValue(QStringLiteral("page.pn")), QStringLiteral("2"));
    EXPECT_EQ(rec.queryValue(QStringLiteral("page.size")), QStringLiteral("10"));
    EXPECT_EQ(rec.queryValue(QStringLiteral("access_token")), QStringLiteral("MRVtoken"));
}

TEST_F(MessageFetch, RepliesWithoutRowsAndFailures)
{
    struct Case {
        const char *name;
        Reply reply;
        int total;
        QString domain;   // empty: no error
        int errorCode;
    } cases[] = {
        {"no result", Reply::ok(), 0, {}, 0},
        {"no content", Reply::ok(QJsonObject{{QStringLiteral("totalPages"), 2}}), 2, {}, 0},
        // A refusal is a failed fetch, with the server's returnCode, never an empty page.
        {"refusal", Reply::envelope(7, QJsonValue(), QStringLiteral("操作失败"), QStringLiteral("9999")), 0,
         messagecache::RefusedPageErrorDomain, 7},
        {"session expired", Reply::sessionExpired(), 0, LMNetworkRequestErrorDomain, 4},
        {"short", Reply::raw("[]"), 0, LMNetworkRequestErrorDomain, 2},
        {"not JSON", Reply::raw("<html></html> gateway", QStringLiteral("text/html"), 502), 0, LMNetworkRequestErrorDomain, 3},
    };
    // Each case reuses the same path with a new reply. A reply without content gives an empty
    // page, and the failures map to the error domains and codes in the table.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.on(path, c.reply);
        const Result r = fetch(1, 10);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.total, c.total);
        EXPECT_TRUE(r.messages.isEmpty());
        if (c.domain.isEmpty())
            EXPECT_TRUE(r.error.isNull());
        else
            EXPECT_TRUE(r.error.is(c.domain, c.errorCode));
    }
    // A reply whose code is missing or no integer is no page, however many rows it carries.
    const QJsonObject page{{QStringLiteral("totalPages"), 1}, {QStringLiteral("content"), QJsonArray{item(5, base())}}};
    // The code is missing, null, a string, an object or 0.5; each gives ServerReplyErrorNoCode,
    // even though the page carries a row.
    for (const QJsonValue &code : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue("E500"),
                                   QJsonValue(QJsonObject()), QJsonValue(0.5)}) {
        QJsonObject body{{QStringLiteral("result"), page}, {QStringLiteral("errorInfo"), QStringLiteral("系统繁忙")}};
        if (!code.isUndefined())
            body.insert(QStringLiteral("returnCode"), code);
        SCOPED_TRACE(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
        server.on(path, Reply::json(body));
        const Result r = fetch(1, 10);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.total, 0);
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_TRUE(r.error.is(ServerReplyErrorDomain, ServerReplyErrorNoCode));
    }
    // Scales client timeouts down, so the held-back reply ends as HttpTimedOut quickly.
    kit::HttpClient::setTimeoutScale(0.005);
    server.on(path, Reply::ok().heldBack());
    const Result slow = fetch(1, 10);
    EXPECT_TRUE(slow.error.is(kit::HttpErrorDomain, kit::HttpTimedOut));
}

TEST_F(MessageFetch, FirstPageAfterLoginIntoTheSessionList)
{
    // The login's road: start the clock, fetch page 1, merge.
    const QDateTime t = base();
    auto session = AccountInfo::sharedAccountInfo();
    session->setMemberId(1001);
    setFirstAccess(1001, t);
    server.on(path, Reply::ok(QJsonObject{{QStringLiteral("totalPages"), 1},
                                          {QStringLiteral("content"),
                                           QJsonArray{item(3, t.addSecs(30)), item(2, t), item(1, t.addSecs(-30))}}}));
    // Sets member 1001's clock before fetching. Only message 3, at +30 s, is after the clock, and
    // 2 at the very instant counts as read.
    session->messageList()->setMessageFirstAccessDateIfNecessary();
    const Result r = fetch(1, 10);
    ASSERT_TRUE(r.error.isNull());
    session->messageList()->addMessagesToMessageList(r.messages);
    EXPECT_EQ(ids(session->messageList()->messages()), (QList<int>{3, 2, 1}));
    EXPECT_EQ(session->messageList()->unReadMessagesCount(), 1);
}

TEST(Bulletins, ParseAndMergeWithoutAClockAreRead)
{
    const QJsonArray items = QJsonDocument::fromJson(R"([
        {"newID":31,"subject":"新品上市","bodyUrl":"https://x/31","subjectPic":"https://x/31.png","createTime":"1765500000"},
        {"newID":"32","subject":"同一时刻","bodyUrl":"https://x/32","createTime":"1765500000123"},
        {"newID":33,"subject":"太短","createTime":"17655"},
        {"newID":34,"createTime":1765400000}])").array();
    // createTime is epoch seconds as text or a number. The 13 digits of 1765500000123 are cut to
    // 1765500000, and a five-digit value gives an invalid time.
    const auto list = LumioTabloidModel::parseMessagesFromRawArray(items);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0]->messageId(), 31);
    EXPECT_EQ(list[0]->title(), QStringLiteral("新品上市"));
    EXPECT_EQ(list[0]->content(), QStringLiteral("https://x/31"));
    EXPECT_EQ(list[0]->titleImgUrl(), QStringLiteral("https://x/31.png"));
    EXPECT_EQ(list[0]->messageType(), 0);
    EXPECT_EQ(list[0]->createTime(), QDateTime::fromSecsSinceEpoch(1765500000, Qt::UTC));
    EXPECT_EQ(list[1]->createTime(), list[0]->createTime()) << "13 digits are cut to whole seconds";
    EXPECT_FALSE(list[2]->createTime().isValid());
    EXPECT_EQ(list[3]->createTime(), QDateTime::fromSecsSinceEpoch(1765400000, Qt::UTC));

    LumioTabloidList bulletins;
    bulletins.setMemberId(12);
    bulletins.addMessagesToLumioTabloidList(list);
    // No bulletin clock is stored for member 12, so every bulletin arrives read.
    EXPECT_EQ(bulletins.unReadLumioTabloidCount(), 0) << "no first-access date: every bulletin arrives read";
    EXPECT_EQ(bulletins.lumioTabloidmessages().first()->messageId(), 31);
}

TEST(Bulletins, ClockAndCacheOfTheirOwn)
{
    const QDateTime t = base();
    LumioTabloidList bulletins;
    bulletins.setMemberId(12);
    // Bulletins keep their own clock key; the message key stays unset.
    bulletins.setLumioTabloidMessageFirstAccessDateIfNecessary();
    EXPECT_TRUE(kit::UserDefaults::standardUserDefaults().contains(
        QStringLiteral("12_memberFirstAccessLumioTabloidMessageDateKey")));
    EXPECT_FALSE(kit::UserDefaults::standardUserDefaults().contains(QStringLiteral("12_memberFirstAccessMessageDateKey")));
    setFirstAccess(12, t, "_memberFirstAccessLumioTabloidMessageDateKey");

    auto item = [](int id, const QDateTime &time) {
        auto m = std::make_shared<LumioTabloidModel>();
        m->setMessageId(id);
        m->setCreateTime(time);
        return m;
    };
    // Bulletin 1 lies after the clock and is unread; bulletin 2 lies before it and is read.
    bulletins.addMessagesToLumioTabloidList({item(1, t.addSecs(60)), item(2, t.addSecs(-60))});
    EXPECT_EQ(bulletins.unReadLumioTabloidCount(), 1);
    bulletins.lumioTabloidmessages()[0]->setHasBeenRead(true);   // tapped
    bulletins.saveLumioTabloidMessages();
    // Bulletin 1 comes again, and the cached read copy is kept, so nothing is unread.
    bulletins.addMessagesToLumioTabloidList({item(1, t.addSecs(60))});
    EXPECT_EQ(bulletins.unReadLumioTabloidCount(), 0) << "a read item stays read when it comes again";
    messagecache::waitForPendingSaves();

    LumioTabloidList reloaded;
    reloaded.setMemberId(12);
    EXPECT_EQ(reloaded.lumioTabloidmessages().size(), 2);
    EXPECT_EQ(reloaded.unReadLumioTabloidCount(), 0);
    // Bulletins are saved to LumioTabloidList.plist in the member's folder.
    EXPECT_TRUE(QFileInfo::exists(kit::Paths::documents() + QStringLiteral("/12/LumioTabloidList.plist")));
}

} // namespace
