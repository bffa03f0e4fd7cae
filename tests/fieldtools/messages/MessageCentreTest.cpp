// The message centre through its screen against the business server on loopback: the first page
// each time it is shown, read marks set by showing rows, paging and the footer, expansion of text
// messages, web-page messages, the no-data label, every kind of failed reply, and a late reply.
#include "MessageScreenFixture.h"

#include "core/messages/LMMessageList.h"
#include "fieldtools/LMWebViewController.h"
#include "fieldtools/messages/LMMessageCell.h"
#include "fieldtools/messages/LMMessageListViewController.h"
#include "platform/Http.h"
#include "support/TipRecorder.h"

#include <QFile>
#include <QSaveFile>
#include <string>

using namespace messagestest;
using test::Reply;

namespace {

// Format used to write addtime; it holds whole seconds only, which is why the times built here
// come from wholeSecondsNow.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime wholeSecondsNow()
{
    // Drops the milliseconds of the current time, so a time written with TimeFormat loses nothing
    // in the round trip and compares equal to the one the test built.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

QJsonObject item(int id, const QDateTime &time, int type = 1, const QString &title = QStringLiteral("通知"),
                 const QString &content = {})
{
    // An empty content is replaced by a text that includes the id. Type 1, the default, is the
    // kind that expands in place; types 2 and 3 carry an address that opens a page.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("msgType"), type},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), content.isEmpty() ? QStringLiteral("第 %1 条消息的内容").arg(id) : content},
                       {QStringLiteral("addtime"), time.toString(TimeFormat)}};
}

Reply pageReply(const QJsonArray &items, int totalPages)
{
    // totalPages is the count the footer compares the cached pages against.
    return Reply::ok(QJsonObject{{QStringLiteral("content"), items}, {QStringLiteral("totalPages"), totalPages}});
}

// `count` messages one minute apart, newest first, ids count..1, cut into pages of 10.
QList<QJsonArray> pagesOf(int count, const QDateTime &newest)
{
    QList<QJsonArray> pages;
    for (int i = 0; i < count; ++i) {
        // For pagesOf(23, t): i = 0 starts page one with id 23 at t, i = 10 starts page two with
        // id 13 at t minus 600 s, and i = 20 starts page three, which holds ids 3 to 1.
        if (i % 10 == 0)
            pages.append(QJsonArray());
        pages.last().append(item(count - i, newest.addSecs(-60LL * i)));
    }
    // A count of zero gives an empty list, so callers that take first() need a count above zero.
    return pages;
}

std::shared_ptr<LMMessageList> messages()
{
    // The list the tests seed and inspect; a different member id gives a different list, which
    // cacheInFile relies on.
    return AccountInfo::sharedAccountInfo()->messageList();
}

class MessageCentreTest : public MessageScreenFixture {
protected:
    void serve(const QList<QJsonArray> &pages)
    {
        const int total = int(pages.size());
        // pages and total are captured by value, so the handler outlives this call and later
        // changes to the caller's list do not reach it.
        server.on(MessagePath, [pages, total](const test::RecordedRequest &r) {
            // A missing page.pn converts to 0. Any pn outside 1 to total, such as 4 with three
            // pages, gets an empty page, still with totalPages = total.
            const int pn = r.queryValue(QStringLiteral("page.pn")).toInt();
            return pageReply(pn >= 1 && pn <= total ? pages.at(pn - 1) : QJsonArray(), total);
        });
    }
    LMMessageListViewController *open()
    {
        auto *screen = new LMMessageListViewController;
        push(screen);
        return screen;
    }
    static bool waitForRows(LMMessageListViewController *screen, int rows)
    {
        // Requires the screen not to be loading as well as the row count, so a count that is
        // matched in the middle of a load does not pass.
        return test::waitUntil([&] { return !screen->loading() && screen->tableView()->numberOfRowsInSection(0) == rows; });
    }
    // Settings key for the member's first access time; setFirstAccess stores a time under it
    // before the screen opens.
    static QString firstAccessKey() { return QStringLiteral("%1_memberFirstAccessMessageDateKey").arg(Member); }
};

TEST_F(MessageCentreTest, ShownRowsAreReadAndTheFlagsReachTheFile)
{
    const QDateTime now = wholeSecondsNow();
    // First access an hour back: the cached messages (now to now minus 5 min) and the served ones
    // (now minus 20 to 29 min) are all later, so all 16 start unread.
    setFirstAccess(firstAccessKey(), now.addSecs(-3600));
    // Six messages already cached and ten more on the first page, all after the first login: 16
    // unread rows, more than either screen shows at once, and arrived rows in sight on both.
    constexpr int Cached = 6, Total = Cached + 10;
    QJsonArray cached;
    for (int i = 0; i < Cached; ++i)
        cached.append(item(100 + i, now.addSecs(-60LL * i)));
    messages()->addMessagesToMessageList(LMMessageModel::parseMessagesFromRawArray(cached));
    ASSERT_EQ(messages()->unReadMessagesCount(), Cached);
    serve(pagesOf(10, now.addSecs(-1200)));
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, Total));

    const test::RecordedRequest request = server.last(MessagePath);
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.queryValue(QStringLiteral("page.pn")), QStringLiteral("1"));
    EXPECT_EQ(request.queryValue(QStringLiteral("page.size")), QStringLiteral("10"));
    EXPECT_EQ(request.queryValue(QStringLiteral("access_token")), QStringLiteral("MRV-token-1"));
    EXPECT_EQ(screen->navigationBar()->titleLabel()->text(), QStringLiteral("通知中心"));

    // The rows in sight are read from then on; the rows below are still unread. The cached rows
    // were drawn (with their mark) when the screen opened, so now they show none; the arrived rows
    // in sight are drawn for the first time, with the mark.
    ASSERT_TRUE(test::waitUntil([&] { return !cells<LMMessageCell>(screen->tableView()).isEmpty(); }));
    const QList<LMMessageCell *> shown = cells<LMMessageCell>(screen->tableView());
    // Both guards matter: without rows out of sight the unread count could not show that only the
    // rows in sight are read, and without arrived rows in sight the mark check would cover cached
    // rows only.
    ASSERT_LT(shown.size(), Total) << "the test needs rows out of sight";
    ASSERT_GT(shown.size(), Cached) << "the test needs arrived rows in sight";
    for (LMMessageCell *cell : shown) {
        const bool arrived = cell->message()->messageId() < 100;
        EXPECT_EQ(cell->readLogoImageView()->image().isNull(), !arrived) << cell->message()->messageId();
    }
    // Each row in sight is read once drawn: with 9 rows shown, 16 - 9 = 7 stay unread.
    EXPECT_EQ(messages()->unReadMessagesCount(), Total - int(shown.size()));

    // Drawn again, the same rows show no mark.
    screen->tableView()->reloadData();
    kit::TestSurface::settle();
    for (LMMessageCell *cell : cells<LMMessageCell>(screen->tableView()))
        EXPECT_TRUE(cell->readLogoImageView()->image().isNull());

    // Scrolling the rest into view reads them too.
    screen->tableView()->scrollToRowAtIndexPath(kit::IndexPath(0, Total - 1), kit::TableViewScrollPosition::Bottom, false);
    kit::TestSurface::settle();
    EXPECT_EQ(messages()->unReadMessagesCount(), 0);
    test::saveScreenshot(window.get(), QStringLiteral("message_centre"));

    // The flags reach the file when the screen goes.
    pop();
    messagecache::waitForPendingSaves();
    // A fresh list given the member id reads the saved file, so its counts show what was written,
    // not what the shared list holds in memory.
    LMMessageList reread;
    reread.setMemberId(Member);
    ASSERT_EQ(reread.messages().size(), Total);
    EXPECT_EQ(reread.unReadMessagesCount(), 0);
}

TEST_F(MessageCentreTest, FirstPageIsFetchedEachTimeTheScreenIsShownAndMergedWithoutDuplicates)
{
    const QDateTime now = wholeSecondsNow();
    serve(pagesOf(3, now));
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 3));
    // Another screen on top and back again: the first page once more, nothing doubled.
    push(new kit::ViewController);
    pop();
    // Without the request count, the wait could pass on the first load's finished state before the
    // second request is sent.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(MessagePath) == 2 && !screen->loading(); }));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(server.last(MessagePath).queryValue(QStringLiteral("page.pn")), QStringLiteral("1"));
}

TEST_F(MessageCentreTest, FooterOffersPagesUntilTheCachedPagesReachTheTotal)
{
    const QDateTime now = wholeSecondsNow();
    serve(pagesOf(23, now));
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 10));
    // 23 messages at 10 per page make three pages; after the first load only one is cached, so the
    // footer is present.
    ASSERT_NE(screen->refreshFooterView(), nullptr) << "1 of 3 pages cached";

    // Pages asked for by the footer: cached count / 10 + 1.
    const QList<QPair<int, QString>> steps = {{20, QStringLiteral("2")}, {23, QStringLiteral("3")}};
    for (const auto &[rows, page] : steps) {
        ASSERT_TRUE(wheelToNextPage(screen, server, MessagePath)) << rows;
        ASSERT_TRUE(waitForRows(screen, rows)) << rows;
        EXPECT_EQ(server.last(MessagePath).queryValue(QStringLiteral("page.pn")), page);
    }
    EXPECT_EQ(screen->refreshFooterView(), nullptr) << "ceil(23 / 10) = 3 pages: no further page";
    // Three requests in all: the first load plus one per footer step, and none once the footer is
    // gone.
    EXPECT_EQ(server.count(MessagePath), 3);
}

TEST_F(MessageCentreTest, ARefusedPageKeepsTheFooterAndIsAskedForAgain)
{
    const QDateTime now = wholeSecondsNow();
    const QList<QJsonArray> pages = pagesOf(23, now);
    serve(pages);
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 10));
    ASSERT_NE(screen->refreshFooterView(), nullptr);

    // The next page refused: the user is told as for any failure, and may pull again.
    server.on(MessagePath, Reply::refusal());
    test::TipRecorder tips;
    ASSERT_TRUE(wheelToNextPage(screen, server, MessagePath));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(MessagePath) == 2 && !screen->loading(); }));
    EXPECT_TRUE(tips.waitFor(NetworkTip));
    EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr) << "no alert of the server's text";
    ASSERT_NE(screen->refreshFooterView(), nullptr) << "the footer stays";
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 10);

    serve(pages);
    ASSERT_TRUE(wheelToNextPage(screen, server, MessagePath));
    ASSERT_TRUE(waitForRows(screen, 20));
    // The retry asks for page 2 again because the cached count is still 10.
    EXPECT_EQ(server.last(MessagePath).queryValue(QStringLiteral("page.pn")), QStringLiteral("2"));
}

TEST_F(MessageCentreTest, ComingBackFromAPageKeepsTheRowsInView)
{
    // Thirty web-page messages cached; the first page brings ten of them again.
    const QDateTime now = wholeSecondsNow();
    const QString page = server.url(QStringLiteral("/Miravo/message/25.html"));
    server.on(QStringLiteral("/Miravo/message/25.html"), Reply::raw("<html><body>25</body></html>", QStringLiteral("text/html")));
    QJsonArray all;
    for (int i = 0; i < 30; ++i)
        all.append(item(30 - i, now.addSecs(-60LL * i), 2, QStringLiteral("活动 %1").arg(i), page));
    messages()->addMessagesToMessageList(LMMessageModel::parseMessagesFromRawArray(all));
    QJsonArray first;
    for (int i = 0; i < 10; ++i)
        first.append(all.at(i));
    // The first page repeats the newest ten cached messages, so merging it must change neither the
    // 30 rows nor their order.
    server.on(MessagePath, pageReply(first, 3));
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 30));
    kit::TableView *table = screen->tableView();

    // Placing row 25 in the middle, with row 0 out of view, gives an offset that a reload
    // scrolling back to the top would visibly change.
    table->scrollToRowAtIndexPath(kit::IndexPath(0, 25), kit::TableViewScrollPosition::Middle, false);
    kit::TestSurface::settle();
    const QList<kit::IndexPath> before = table->indexPathsForVisibleRows();
    const QPointF offset = table->contentOffset();
    ASSERT_TRUE(before.contains(kit::IndexPath(0, 25)));
    ASSERT_FALSE(before.contains(kit::IndexPath(0, 0)));

    ASSERT_TRUE(kit::TestSurface::selectRow(table, kit::IndexPath(0, 25)));
    kit::TestSurface::settle();
    ASSERT_NE(qobject_cast<LMWebViewController *>(kit::TestSurface::topViewController()), nullptr);
    // Clearing the recorded requests before the pop lets a count of 1 mean the reload caused by
    // coming back. heldBack keeps that reply until releaseHeldReplies, so the loading state can be
    // checked while it is pending.
    server.clearRequests();
    server.on(MessagePath, pageReply(first, 3).heldBack());
    pop();
    // While the first page is asked for, the header shows it loading and the rows stay.
    ASSERT_TRUE(test::waitUntil([&] { return server.count(MessagePath) == 1; }));
    EXPECT_EQ(server.last(MessagePath).queryValue(QStringLiteral("page.pn")), QStringLiteral("1"));
    EXPECT_EQ(screen->refreshHeaderView()->state(), kit::RefreshTableHeaderView::State::Loading);
    // The offset must be the same while the header shows loading and after the merge, so the
    // header must not push the rows down.
    EXPECT_EQ(table->contentOffset(), offset);
    server.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
    kit::TestSurface::settle();
    EXPECT_EQ(table->contentOffset(), offset);
    EXPECT_EQ(table->indexPathsForVisibleRows(), before);
    EXPECT_EQ(screen->refreshHeaderView()->state(), kit::RefreshTableHeaderView::State::Normal);
}

TEST_F(MessageCentreTest, TextMessagesExpandInPlaceOneAtATime)
{
    const QDateTime now = wholeSecondsNow();
    const QString longText = QStringLiteral("这是一条很长的通知内容，").repeated(8);
    serve({QJsonArray{item(3, now, 1, QStringLiteral("长通知"), longText), item(2, now.addSecs(-60)),
                      item(1, now.addSecs(-120))}});
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 3));
    kit::TableView *table = screen->tableView();
    // The expanded height is the 65 base plus the content label's height; the assert keeps the
    // text long enough for the expansion to be seen.
    const qreal expanded = 65 + LMMessageCell::contentHeight(longText);
    ASSERT_GT(expanded, 65 + 20);

    ASSERT_TRUE(kit::TestSurface::selectRow(table, kit::IndexPath(0, 0)));
    kit::TestSurface::settle();
    EXPECT_EQ(screen->currentExpandRow(), 0);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(kit::IndexPath(0, 0)).height(), expanded);
    auto *cell = qobject_cast<LMMessageCell *>(table->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->contentLabel()->isHidden());
    // Two controllers still: nothing is pushed on top of the list screen.
    EXPECT_EQ(kit::TestSurface::navigationStack().size(), 2) << "a text message opens no page";
    test::saveScreenshot(window.get(), QStringLiteral("message_centre_expanded"));

    // Another text message: the first collapses, the second expands.
    ASSERT_TRUE(kit::TestSurface::selectRow(table, kit::IndexPath(0, 2)));
    kit::TestSurface::settle();
    EXPECT_EQ(screen->currentExpandRow(), 2);
    // A collapsed row measures 44, apart from the 65 base of an expanded one.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(kit::IndexPath(0, 0)).height(), 44);
    EXPECT_GT(table->rectForRowAtIndexPath(kit::IndexPath(0, 2)).height(), 65);

    // Tapped again, it collapses.
    ASSERT_TRUE(kit::TestSurface::selectRow(table, kit::IndexPath(0, 2)));
    kit::TestSurface::settle();
    // -1 means that no row is expanded.
    EXPECT_EQ(screen->currentExpandRow(), -1);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(kit::IndexPath(0, 2)).height(), 44);
}

TEST_F(MessageCentreTest, OtherMessagesOpenTheirPage)
{
    const QDateTime now = wholeSecondsNow();
    const QString page = server.url(QStringLiteral("/Miravo/message/7.html"));
    server.on(QStringLiteral("/Miravo/message/7.html"), Reply::raw("<html><body>7</body></html>", QStringLiteral("text/html")));
    // An address as servers hand them out, with a blank, "|" and "{" left unencoded.
    const QString unencoded = server.url(QStringLiteral("/Miravo/message/spring sale|{1}.html?from=a b"));
    // Row 1 has an empty title and expects a default title. Row 2 carries an unencoded address;
    // rows 3 and 4 carry a javascript: address and a host with a blank, both refused.
    serve({QJsonArray{item(5, now, 2, QStringLiteral("活动通知"), page), item(4, now.addSecs(-60), 2, QString(), page),
                      item(3, now.addSecs(-90), 2, QStringLiteral("春季活动"), unencoded),
                      item(2, now.addSecs(-120), 3, QStringLiteral("坏地址"), QStringLiteral("javascript:alert(1)")),
                      item(1, now.addSecs(-180), 3, QStringLiteral("坏主机"), QStringLiteral("http://exa mple.com/x"))}});
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 5));

    struct Case {
        int row;
        QString title;
        QUrl url;   // empty: refused, and the page says so
    };
    const QList<Case> cases = {
        {0, QStringLiteral("活动通知"), QUrl(page)},
        {1, QStringLiteral("消息详情"), QUrl(page)},
        {2, QStringLiteral("春季活动"), QUrl(server.url(QStringLiteral("/Miravo/message/spring%20sale%7C%7B1%7D.html?from=a%20b")), QUrl::StrictMode)},
        {3, QStringLiteral("坏地址"), QUrl()},
        {4, QStringLiteral("坏主机"), QUrl()}};
    for (const Case &c : cases) {
        ASSERT_TRUE(kit::TestSurface::selectRow(screen->tableView(), kit::IndexPath(0, c.row)));
        kit::TestSurface::settle();
        auto *web = qobject_cast<LMWebViewController *>(kit::TestSurface::topViewController());
        ASSERT_NE(web, nullptr) << c.row;
        EXPECT_EQ(web->title(), c.title);
        EXPECT_EQ(web->url(), c.url);
        EXPECT_EQ(kit::TestSurface::visibleTexts(web->view()).contains(LMWebViewController::RefusedAddressText),
                  c.url.isEmpty()) << c.row;
        pop();
        // Popping shows the list again, which reloads page 1; waiting until it stops loading keeps
        // the next selection off a list that is being refreshed.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
    }
}

TEST_F(MessageCentreTest, EmptyListShowsTheNoDataLabelUntilMessagesArrive)
{
    // totalPages 0 and no items with nothing cached: the label shows and no footer is offered.
    server.on(MessagePath, pageReply(QJsonArray(), 0));
    auto *screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->noDataTipsLabel() != nullptr; }));
    EXPECT_EQ(screen->noDataTipsLabel()->text(), QStringLiteral("没有未读消息"));
    EXPECT_EQ(screen->refreshFooterView(), nullptr);
    test::saveScreenshot(window.get(), QStringLiteral("message_centre_empty"));

    serve(pagesOf(2, wholeSecondsNow()));
    // With the new handler in place, pulling down fetches again; the two rows that arrive remove
    // the label.
    kit::TestSurface::pullDown(screen->tableView());
    ASSERT_TRUE(waitForRows(screen, 2));
    EXPECT_EQ(screen->noDataTipsLabel(), nullptr);
}

TEST_F(MessageCentreTest, FailedRepliesKeepTheListAndTellTheUser)
{
    const QDateTime now = wholeSecondsNow();
    // Two messages are cached first, so each failure can be checked to leave those two rows in
    // place.
    messages()->addMessagesToMessageList(LMMessageModel::parseMessagesFromRawArray(pagesOf(2, now).first()));

    struct Case {
        const char *name;
        Reply reply;
        bool networkTip;
        bool login;
    };
    // networkTip says whether the general network tip is shown, login whether the login screen is
    // presented over the list. A session-expired reply brings login and no tip; a malformed result
    // with returnCode 0 brings neither.
    const QList<Case> cases = {
        {"refusal", Reply::refusal(), true, false},
        {"session expired", Reply::sessionExpired(), false, true},
        {"short", Reply::raw("{}"), true, false},
        {"not JSON", Reply::raw("<html>502 bad gateway</html>"), true, false},
        {"HTTP error", Reply::raw("<html>Internal Server Error</html>", QStringLiteral("text/html"), 500), true, false},
        {"malformed result", Reply::raw("{\"returnCode\":0,\"result\":[1,2,3]}", QStringLiteral("application/json")), false, false},
        {"time-out", pageReply(QJsonArray(), 1).withDelay(5000), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the time-out's case shortens it (20 s become 1 s): a loaded machine can take longer
        // than the short one for another case's answer, and the time-out would stand in for it.
        kit::HttpClient::setTimeoutScale(std::string(c.name) == "time-out" ? 0.05 : 1.0);
        server.on(MessagePath, c.reply);
        // Resets the shell's record, so that loginPresentedOver reports only this case.
        shell->clear();
        test::TipRecorder tips;
        auto *screen = open();
        ASSERT_TRUE(test::waitUntil([&] { return server.count(MessagePath) > 0 && !screen->loading(); }));
        kit::TestSurface::settle();
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2) << "the list remains";
        EXPECT_EQ(tips.texts().contains(NetworkTip), c.networkTip);
        EXPECT_EQ(shell->loginPresentedOver(screen), c.login);
        EXPECT_EQ(kit::TestSurface::visibleAlert(), nullptr) << "no alert of the server's text";
        pop();
        // Each case pops its screen and clears the recorded requests, so a count above zero means
        // this case's request.
        server.clearRequests();
    }
    // Restores the full time-out for the tests that follow.
    kit::HttpClient::setTimeoutScale(1);
}

TEST_F(MessageCentreTest, AListStillInItsFileIsShownWhileItIsReadAndADamagedOneGoes)
{
    // Messages an earlier session cached, all unread; the session's list has not read its file.
    const QDateTime now = wholeSecondsNow();
    LMMessageModel::List cached;
    // 3000 messages, ids 3000 to 1, one minute apart and newest first, so the screen has rows to
    // show while the list is still reading its file.
    for (int i = 0; i < 3000; ++i) {
        auto m = std::make_shared<LMMessageModel>();
        m->setMessageId(3000 - i);
        m->setMessageType(1);
        m->setTitle(QStringLiteral("通知 %1").arg(3000 - i));
        m->setContent(QStringLiteral("第 %1 条消息的内容").arg(3000 - i));
        m->setCreateTime(now.addSecs(-60LL * i));
        cached << m;
    }
    // Writes the messages through a separate list, waits for the save, then replaces the file with
    // all but its last cutBytes bytes; 0 keeps it whole and 10 damages its end. Switching the
    // member id away and back makes the next messages() call build a list that has not yet read
    // the file.
    const auto cacheInFile = [&](qsizetype cutBytes) {
        LMMessageList writer;
        writer.setMemberId(Member);
        writer.setMessages(cached);
        writer.saveMessages();
        messagecache::waitForPendingSaves();
        // Cut short, the file replaced whole as the app writes it (never rewritten in place).
        QFile file(writer.cacheFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QSaveFile shorter(writer.cacheFilePath());
        ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
        shorter.write(bytes.left(bytes.size() - cutBytes));
        ASSERT_TRUE(shorter.commit());
        AccountInfo::sharedAccountInfo()->setMemberId(Member + 1);   // a fresh list for the member
        messages();
        AccountInfo::sharedAccountInfo()->setMemberId(Member);
    };
    // The first page stays away: every row comes from the file.
    server.on(MessagePath, pageReply(QJsonArray(), 1).heldBack());

    // The rows shown are read on the messages the list keeps once the whole file is read.
    cacheInFile(0);
    auto *screen = open();
    // Waits until the list has finished reading the file, then lets the view settle.
    ASSERT_TRUE(test::waitUntil([&] { return messages()->reading().isFinished(); }));
    kit::TestSurface::settle();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3000);
    const QList<LMMessageCell *> shown = cells<LMMessageCell>(screen->tableView());
    ASSERT_FALSE(shown.isEmpty());
    // Id 3000 is the newest message, so it heads the list.
    EXPECT_EQ(shown.first()->message()->messageId(), 3000);
    const LMMessageModel::List kept = messages()->messages();
    for (LMMessageCell *cell : shown) {
        // indexOf compares the shared pointers, so a cell that shows an equal message held in a
        // different object fails here.
        const qsizetype row = kept.indexOf(cell->message());
        ASSERT_GE(row, 0) << "the row shows a message the list does not keep";
        EXPECT_TRUE(kept.at(row)->hasBeenRead());
    }
    // The last kept message is the oldest, id 1, far below the rows in sight.
    EXPECT_FALSE(kept.last()->hasBeenRead()) << "a row never shown stays unread";
    pop();

    // A file cut short: whatever rows it showed while it was read, they go once it is read.
    cacheInFile(10);
    screen = open();
    // With 10 bytes cut, the list ends empty and no cells remain, whatever rows were drawn during
    // the read.
    ASSERT_TRUE(test::waitUntil([&] { return screen->tableView()->numberOfRowsInSection(0) == 0; }));
    EXPECT_TRUE(messages()->messages().isEmpty());
    kit::TestSurface::settle();
    EXPECT_TRUE(cells<LMMessageCell>(screen->tableView()).isEmpty());
    pop();
    // The held replies are released only after the last pop, so no page ever changes the rows
    // taken from the file.
    server.releaseHeldReplies();
}

TEST_F(MessageCentreTest, ALateReplyReachesNothingOnceTheScreenIsGone)
{
    server.on(MessagePath, pageReply(pagesOf(3, wholeSecondsNow()).first(), 1).heldBack());
    // QPointer becomes null when the screen is deleted, which the wait after the pop relies on.
    QPointer<LMMessageListViewController> screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return server.count(MessagePath) == 1; }));
    pop();
    ASSERT_TRUE(test::waitUntil([&] { return screen.isNull(); }));
    // The held reply is released only after the screen is gone; the list's contents and any tip
    // recorded from here on show whether the reply was applied.
    server.releaseHeldReplies();
    test::TipRecorder tips;
    kit::TestSurface::settle();
    EXPECT_TRUE(messages()->messages().isEmpty()) << "the page was asked for a screen that is gone";
    EXPECT_TRUE(tips.texts().isEmpty());
}

TEST_F(MessageCentreTest, AMessageWithoutAUsableTimeIsReadAndLast)
{
    const QDateTime now = wholeSecondsNow();
    // First access an hour back, as in the first test, so dated messages arrive unread.
    setFirstAccess(firstAccessKey(), now.addSecs(-3600));
    QJsonObject undated = item(9, now);
    // A month of 13 cannot be parsed with TimeFormat; the next item has no addtime at all.
    undated.insert(QStringLiteral("addtime"), QStringLiteral("2024/13/45"));
    QJsonObject missing = item(8, now);
    missing.remove(QStringLiteral("addtime"));
    serve({QJsonArray{undated, item(2, now.addSecs(-60)), missing, item(1, now.addSecs(-120))}});
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 4));
    QList<int> order;
    for (const auto &m : messages()->messages())
        order << m->messageId();
    // Dated messages come first, newest first (2 then 1); the two without a usable time go last in
    // the order they arrived (9 before 8).
    EXPECT_EQ(order, (QList<int>{2, 1, 9, 8}));
    // Row 2 holds id 9: its time label is empty, and it shows no mark because it counts as read on
    // arrival.
    auto *cell = qobject_cast<LMMessageCell *>(screen->tableView()->cellForRowAtIndexPath(kit::IndexPath(0, 2)));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->timeLabel()->text().isEmpty());
    EXPECT_TRUE(cell->readLogoImageView()->image().isNull()) << "arrives read";
}

TEST(MessageCellTime, TodayShowsTheHourOtherDaysTheDate)
{
    // A fixed now lets timeText be checked without reading the clock.
    const QDateTime now(QDate(2026, 3, 9), QTime(15, 0));
    EXPECT_EQ(LMMessageCell::timeText(QDateTime(QDate(2026, 3, 9), QTime(8, 5)), now), QStringLiteral("08:05"));
    // The day before gives the month and day, even a minute before midnight; the same month and
    // day a year earlier also gives the date, and an invalid time gives an empty string.
    EXPECT_EQ(LMMessageCell::timeText(QDateTime(QDate(2026, 3, 8), QTime(23, 59)), now), QStringLiteral("03-08"));
    EXPECT_EQ(LMMessageCell::timeText(QDateTime(QDate(2025, 3, 9), QTime(8, 5)), now), QStringLiteral("03-09"));
    EXPECT_EQ(LMMessageCell::timeText(QDateTime(), now), QString());
}

} // namespace
