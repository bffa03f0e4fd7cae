// The company bulletins through their screen against a news service over HTTPS on loopback: the
// service's certificate checked against the trusted CA (and refused without it), the page
// indices and the footer, unread counts by the bulletin clock, taps that mark read, publication
// times in seconds and milliseconds, and the pictures with their cache.
#include "MessageScreenFixture.h"

#include "core/messages/LumioTabloidList.h"
#include "fieldtools/LMWebViewController.h"
#include "fieldtools/messages/LumioTabloidCell.h"
#include "fieldtools/messages/lumioTabloidVC.h"
#include "platform/Http.h"
#include "platform/Image.h"
#include "platform/ImageDownloader.h"

#include <QBuffer>
#include <QRegularExpression>
#include <atomic>

using namespace messagestest;
using test::FakeServer;
using test::Reply;

namespace {

// Route on the news service that serves bulletin pages; serve() and the reply tables below answer
// on it.
const QString NewsPath = QStringLiteral("/xiaobao/news/");

// A 24×24 picture of one colour as PNG bytes; tests read pixel (2, 2) of a cell's image to tell
// which picture landed there.
QByteArray png(const QColor &colour)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    return kit::Image::pngRepresentation(image);
}

// The list held by the shared account info, from which the tests read unread counts and read
// flags.
std::shared_ptr<LumioTabloidList> bulletins()
{
    return AccountInfo::sharedAccountInfo()->lumioTabloidList();
}

class BulletinsTest : public MessageScreenFixture {
protected:
    void SetUp() override
    {
        MessageScreenFixture::SetUp();
        // Being a function-local static, the test CA is added on the first SetUp only; later tests
        // reuse that result. Without it the news service's certificate could not be checked and
        // every request would fail as the stranger's does.
        static const bool trusted = kit::HttpClient::addCaBundle(FakeServer::testCaPath());
        ASSERT_TRUE(trusted);
        // Each test starts on the TLS news service; a test that wants another service overrides
        // the base URL afterwards.
        useNews(news);
        // Caches are cleared on both sides of every test so a picture fetched in one test is never
        // served from memory in another, which the download counts depend on.
        kit::ImageDownloader::sharedDownloader().clearCaches();
    }
    void TearDown() override
    {
        kit::ImageDownloader::sharedDownloader().clearCaches();
        MessageScreenFixture::TearDown();
    }
    static void useNews(const FakeServer &service)
    {
        kit::Config::setOverride(QStringLiteral("server/newsBaseUrl"), service.baseUrl());
    }

    // One raw bulletin as the service sends it: the time is a string of seconds, the body page is
    // named after the id, and an empty picture argument gives a none.png address on the news
    // service.
    QJsonObject item(int id, qint64 secs, const QString &picture = {}, const QString &title = QStringLiteral("小报"))
    {
        return QJsonObject{{QStringLiteral("newID"), id},
                           {QStringLiteral("subject"), title},
                           {QStringLiteral("subjectPic"), picture.isEmpty() ? news.url(QStringLiteral("/pic/none.png")) : picture},
                           {QStringLiteral("bodyUrl"), news.url(QStringLiteral("/body/%1.html").arg(id))},
                           {QStringLiteral("createTime"), QString::number(secs)}};
    }
    // `count` bulletins one hour apart from `newest`, newest first, served by startIndex.
    void serve(int count, qint64 newest)
    {
        QJsonArray all;
        // Ids run from count down to 1, an hour apart: serve(4, now) gives ids 4, 3, 2, 1 at now,
        // now−3600, now−7200 and now−10800.
        for (int i = 0; i < count; ++i)
            all.append(item(count - i, newest - 3600LL * i));
        news.on(NewsPath, [all](const test::RecordedRequest &r) {
            const int start = r.field(QStringLiteral("startIndex")).toInt();
            // The end is clamped to the list, so a page past the last item comes back short: with
            // 14 items, indices 10 to 20 give 4 rows; a start at or past the size gives an empty
            // list.
            const int end = std::min<int>(int(all.size()), r.field(QStringLiteral("endIndex")).toInt());
            QJsonArray list;
            for (int i = start; i < end; ++i)
                list.append(all.at(i));
            // Status 0 with a newsList is the reply shape the screen accepts;
            // RefusedAndBrokenRepliesKeepTheList sends the others.
            return Reply::json(QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("newsList"), list}});
        });
    }
    lumioTabloidVC *open()
    {
        auto *screen = new lumioTabloidVC;
        push(screen);
        return screen;
    }
    static bool waitForRows(lumioTabloidVC *screen, int rows)
    {
        // Both conditions are needed: a row count alone could match while another page is still
        // loading.
        return test::waitUntil([&] { return !screen->loading() && screen->tableView()->numberOfRowsInSection(0) == rows; });
    }
    // Per-member settings key of the bulletin clock; setFirstAccess writes it, and bulletins newer
    // than it arrive unread.
    static QString clockKey() { return QStringLiteral("%1_memberFirstAccessLumioTabloidMessageDateKey").arg(Member); }

    // TLS with a certificate from the test CA, the one SetUp trusts.
    FakeServer news{FakeServer::Mode::TestCaTls};
};

TEST_F(BulletinsTest, PagesComeOverHttpsAndTheFooterFollowsFullPages)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    serve(14, now);
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 10));
    EXPECT_EQ(screen->navigationBar()->titleLabel()->text(), QStringLiteral("Lumio小报"));

    const test::RecordedRequest first = news.last(NewsPath);
    EXPECT_EQ(first.method, QStringLiteral("POST"));
    EXPECT_EQ(first.field(QStringLiteral("startIndex")), QStringLiteral("0"));
    EXPECT_EQ(first.field(QStringLiteral("endIndex")), QStringLiteral("10"));
    // Only the shape is checked, an optional sign and digits before a fixed ending; the second
    // page must carry a different value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+12345678900$")).match(first.field(QStringLiteral("transactionID"))).hasMatch())
        << first.field(QStringLiteral("transactionID")).toStdString();
    // The news service gets no business token.
    EXPECT_FALSE(first.hasField(QStringLiteral("access_token")));
    // Ten rows is a full page, so the footer for another page stays.
    ASSERT_NE(screen->refreshFooterView(), nullptr) << "a full page: another may follow";

    // The next page: cached count / 10 = page 1, indices 10 to 20; it comes back short.
    ASSERT_TRUE(wheelToNextPage(screen, news, NewsPath));
    ASSERT_TRUE(waitForRows(screen, 14));
    const test::RecordedRequest second = news.last(NewsPath);
    EXPECT_EQ(second.field(QStringLiteral("startIndex")), QStringLiteral("10"));
    EXPECT_EQ(second.field(QStringLiteral("endIndex")), QStringLiteral("20"));
    EXPECT_NE(second.field(QStringLiteral("transactionID")), first.field(QStringLiteral("transactionID")));
    EXPECT_EQ(screen->refreshFooterView(), nullptr) << "a short page is the last";
    // Every request of this test went to the news service, none to the fixture's business server.
    EXPECT_EQ(server.count(), 0) << "nothing went to the plain business server";
}

TEST_F(BulletinsTest, AServiceWithAnotherCertificateIsRefused)
{
    FakeServer stranger(FakeServer::Mode::SelfSignedTls);
    stranger.on(NewsPath, Reply::json(QJsonObject{{QStringLiteral("status"), 0},
                                                  {QStringLiteral("newsList"), QJsonArray{item(1, 1700000000)}}}));
    useNews(stranger);
    test::TipRecorder tips;
    auto *screen = open();
    // The TLS handshake fails before any request is written, so the stranger records nothing and
    // the screen shows only the network tip.
    ASSERT_TRUE(tips.waitFor(NetworkTip));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(stranger.count(NewsPath), 0) << "no request is sent over an unverified connection";
}

TEST_F(BulletinsTest, NewerThanTheClockStayUnreadUntilTappedAndTheTapReachesTheFile)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Clock at now−3660: the bulletins at now and now−3600 are newer and count unread, those at
    // now−7200 and now−10800 are not.
    setFirstAccess(clockKey(), QDateTime::fromSecsSinceEpoch(now - 3600 - 60));
    serve(4, now);   // two after the clock, two before it
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 4));
    kit::TestSurface::settle();
    EXPECT_EQ(bulletins()->unReadLumioTabloidCount(), 2) << "showing rows reads nothing";
    QList<LumioTabloidCell *> shown = cells<LumioTabloidCell>(screen->tableView());
    ASSERT_EQ(shown.size(), 4);
    // The unread mark is an image on rows 0 and 1 only; row 2 is older than the clock.
    EXPECT_FALSE(shown.at(0)->readLogoImageView()->image().isNull());
    EXPECT_FALSE(shown.at(1)->readLogoImageView()->image().isNull());
    EXPECT_TRUE(shown.at(2)->readLogoImageView()->image().isNull());
    test::saveScreenshot(window.get(), QStringLiteral("bulletins"));

    news.on(QStringLiteral("/body/4.html"), Reply::raw("<html><body>4</body></html>", QStringLiteral("text/html")));
    // Row 0 is id 4, the newest, so the count drops from 2 to 1.
    ASSERT_TRUE(kit::TestSurface::selectRow(screen->tableView(), kit::IndexPath(0, 0)));
    kit::TestSurface::settle();
    auto *web = qobject_cast<LMWebViewController *>(kit::TestSurface::topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), QStringLiteral("小报"));
    EXPECT_EQ(web->url(), QUrl(news.url(QStringLiteral("/body/4.html"))));
    EXPECT_EQ(bulletins()->unReadLumioTabloidCount(), 1);

    // The list screen disappeared under the page: the flag is in the file.
    messagecache::waitForPendingSaves();
    // A new list for the same member loads only from the file, so its flags prove what was saved.
    LumioTabloidList reread;
    reread.setMemberId(Member);
    ASSERT_EQ(reread.lumioTabloidmessages().size(), 4);
    EXPECT_TRUE(reread.lumioTabloidmessages().at(0)->hasBeenRead());
    EXPECT_FALSE(reread.lumioTabloidmessages().at(1)->hasBeenRead());

    // A later page bringing the same item again leaves it read.
    pop();
    ASSERT_TRUE(waitForRows(screen, 4));
    EXPECT_TRUE(bulletins()->lumioTabloidmessages().at(0)->hasBeenRead());
}

TEST_F(BulletinsTest, WithoutAClockEveryBulletinArrivesRead)
{
    // No clock is set for the member, so nothing counts as newer than it.
    serve(3, QDateTime::currentSecsSinceEpoch());
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 3));
    EXPECT_EQ(bulletins()->unReadLumioTabloidCount(), 0);
}

TEST_F(BulletinsTest, PublicationTimesInSecondsOrMillisecondsAndTooShort)
{
    const qint64 secs = 1767225600;   // 2026-01-01 00:00 UTC
    // Milliseconds with 999 left over must read as the same second as item 2, which the equality
    // of the first two times checks.
    QJsonObject inMillis = item(3, 0);
    inMillis.insert(QStringLiteral("createTime"), QString::number(secs * 1000 + 999));
    QJsonObject tooShort = item(1, 0);
    // Four digits are too short for either unit: the time is invalid, the item sorts last and
    // counts as read even with the clock set.
    tooShort.insert(QStringLiteral("createTime"), QStringLiteral("1767"));
    news.on(NewsPath, Reply::json(QJsonObject{{QStringLiteral("status"), 0},
                                              {QStringLiteral("newsList"), QJsonArray{tooShort, item(2, secs), inMillis}}}));
    // The clock sits a minute before both valid times, so only the unreadable one is read.
    setFirstAccess(clockKey(), QDateTime::fromSecsSinceEpoch(secs - 60));
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 3));
    const LumioTabloidModel::List items = bulletins()->lumioTabloidmessages();
    EXPECT_EQ(items.at(0)->createTime(), QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
    EXPECT_EQ(items.at(1)->createTime(), items.at(0)->createTime());
    EXPECT_EQ(items.at(2)->messageId(), 1) << "a time too short to read goes last";
    EXPECT_FALSE(items.at(2)->createTime().isValid());
    EXPECT_TRUE(items.at(2)->hasBeenRead());
    auto *cell = qobject_cast<LumioTabloidCell *>(screen->tableView()->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    // The cell shows the time in local time, to the minute.
    EXPECT_EQ(cell->timeLabel()->text(),
              QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

TEST_F(BulletinsTest, RefusedAndBrokenRepliesKeepTheList)
{
    serve(2, QDateTime::currentSecsSinceEpoch());
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 2));
    // Two rows are now held in the list; every broken reply below must leave them shown.
    pop();
    struct Case {
        const char *name;
        Reply reply;
        bool networkTip;
    };
    // Only a well-formed reply whose list is not an array stays silent; the other failures show
    // the network tip.
    const QList<Case> cases = {
        {"status not 0", Reply::json(QJsonObject{{QStringLiteral("status"), 7}}), true},
        {"not JSON", Reply::raw("service unavailable"), true},
        {"short", Reply::raw("[]"), true},
        {"newsList not a list", Reply::raw("{\"status\":0,\"newsList\":{\"a\":1}}", QStringLiteral("application/json")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        news.on(NewsPath, c.reply);
        test::TipRecorder tips;
        screen = open();
        // Waiting for a recorded request as well as the end of loading keeps a case from passing
        // before its own reply was handled.
        ASSERT_TRUE(test::waitUntil([&] { return news.count(NewsPath) > 0 && !screen->loading(); }));
        kit::TestSurface::settle();
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
        EXPECT_EQ(tips.texts().contains(NetworkTip), c.networkTip);
        pop();
        // Cleared so the next case's count sees only its own request.
        news.clearRequests();
    }
}

TEST_F(BulletinsTest, PicturesAreDownloadedOnceAndFailuresShowTheAppIcon)
{
    // Counts every request for the shared red picture.
    std::atomic<int> downloads{0};
    news.on(QStringLiteral("/pic/red.png"), [&downloads](const test::RecordedRequest &) {
        ++downloads;
        return Reply::raw(png(Qt::red), QStringLiteral("image/png"));
    });
    news.on(QStringLiteral("/pic/broken.png"), Reply::raw("not a picture", QStringLiteral("image/png")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    news.on(NewsPath, Reply::json(QJsonObject{
                          {QStringLiteral("status"), 0},
                          {QStringLiteral("newsList"), QJsonArray{item(3, now, news.url(QStringLiteral("/pic/red.png"))),
                                                                  item(2, now - 60, news.url(QStringLiteral("/pic/red.png"))),
                                                                  item(1, now - 120, news.url(QStringLiteral("/pic/broken.png")))}}}));
    auto *screen = open();
    ASSERT_TRUE(waitForRows(screen, 3));
    // The app icon is what a cell shows when its picture cannot be read, as for broken.png.
    const QImage icon = kit::Image::imageNamed(QStringLiteral("icon-57"));
    // Every row's picture in place, the second row's too: a download of the shared picture still
    // on its way would otherwise be counted only after the count below was taken.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto shown = cells<LumioTabloidCell>(screen->tableView());
        return shown.size() == 3 && !shown.at(0)->titleImgView()->image().isNull()
               && !shown.at(1)->titleImgView()->image().isNull() && shown.at(2)->titleImgView()->image() == icon;
    }));
    test::saveScreenshot(window.get(), QStringLiteral("bulletins_pictures"));
    EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath(kit::IndexPath(0, 0)) != nullptr, true);
    const int afterFirst = downloads.load();
    EXPECT_GE(afterFirst, 1);
    // Two rows share the address; both may ask before the first answer fills the cache, hence one
    // or two downloads.
    EXPECT_LE(afterFirst, 2) << "two rows share one picture";

    // Opened again, the picture comes from the cache, at once.
    pop();
    screen = open();
    ASSERT_TRUE(waitForRows(screen, 3));
    auto *cell = qobject_cast<LumioTabloidCell *>(screen->tableView()->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleImgView()->image().pixelColor(2, 2), QColor(Qt::red));
    // No new download: the cache served the reopened screen.
    EXPECT_EQ(downloads.load(), afterFirst);
}

TEST_F(BulletinsTest, ALatePictureNeverLandsOnAReusedCell)
{
    // The blue picture is held by the service until the test releases it.
    news.on(QStringLiteral("/pic/slow.png"), Reply::raw(png(Qt::blue), QStringLiteral("image/png")).heldBack());
    news.on(QStringLiteral("/pic/green.png"), Reply::raw(png(Qt::green), QStringLiteral("image/png")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto slow = LumioTabloidModel::parseMessagesFromRawArray({item(2, now, news.url(QStringLiteral("/pic/slow.png")))}).first();
    auto green = LumioTabloidModel::parseMessagesFromRawArray({item(1, now, news.url(QStringLiteral("/pic/green.png")))}).first();

    // A cell outside any table, so the test alone decides when it is reused.
    LumioTabloidCell cell;
    cell.setMessage(slow);
    ASSERT_TRUE(test::waitUntil([&] { return news.count(QStringLiteral("/pic/slow.png")) == 1; }));
    // Reused for another bulletin before the first picture came.
    cell.prepareForReuse();
    cell.setMessage(green);
    ASSERT_TRUE(test::waitUntil([&] { return !cell.titleImgView()->image().isNull(); }));
    EXPECT_EQ(cell.titleImgView()->image().pixelColor(2, 2), QColor(Qt::green));
    // A second cell waits for the same slow picture: once it has it, the first cell's late reply
    // has come back too.
    LumioTabloidCell witness;
    witness.setMessage(slow);
    // Two requests for the slow picture are now held, the reused cell's and the witness's; both
    // are answered by one release.
    ASSERT_TRUE(test::waitUntil([&] { return news.count(QStringLiteral("/pic/slow.png")) == 2; }));
    news.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return !witness.titleImgView()->image().isNull(); }));
    kit::TestSurface::settle();
    // The witness got blue, so the reused cell's reply has also arrived, yet the cell keeps green
    // and the green address.
    EXPECT_EQ(witness.titleImgView()->image().pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(cell.titleImgView()->image().pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(cell.pictureAddress(), news.url(QStringLiteral("/pic/green.png")));
}

} // namespace
