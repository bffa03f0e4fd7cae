/*
 * Exercises the Units helpers against real files and a fake business server: turning, scaling,
 * watermarking and cropping images; paths and copies under the documents folder; lookups over
 * draft entries archived to draft.plist; reachability probes; the login request; and character and
 * decimal text helpers. Images come from marked, whose red quarter shows where the stored top-left
 * corner ends after a turn. The picture and draft tests expect the documents folder to start
 * without myBusinessPic and draft.plist. The login cases share one FakeServer, each case replacing
 * the reply for the login path before sending.
 */
#include "core/Units.h"
#include "core/Validators.h"
#include "support/FakeServer.h"
#include "support/Harness.h"
#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

// A draft index entry as the draft box archives it.
class TestDraftEntry : public kit::ModelOf<TestDraftEntry> {
    // Q_GADGET and the two properties give the type a meta-object, which is generated by the moc
    // file included at the end of this file.
    Q_GADGET
    Q_PROPERTY(QString account READ account WRITE setAccount)
    Q_PROPERTY(int status READ status WRITE setStatus)
public:
    QString account() const { return account_; }
    void setAccount(const QString &a) { account_ = a; }
    int status() const { return status_; }
    void setStatus(int s) { status_ = s; }

private:
    QString account_;
    int status_ = 0;
};

namespace {

// A bitmap whose top-left quarter is red and the rest blue, to see which way it was turned.
QImage marked(int w, int h)
{
    // RGB32 has no alpha channel, so the painted red and blue read back as plain colours.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    // The halves use integer division: a 400×300 image gets a 200×150 red block, and odd sides
    // round the red part down.
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    return img;
}

// The loose thresholds accept red that has been slightly blended by scaling.
bool isRed(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; }

TEST(UnitsImages, RotateAndCompressFitsAndTurnsUpright)
{
    // Expected sizes fit the image inside the bounds, keep its aspect ratio and never enlarge it;
    // Left and Right swap width and height first. For example, 3264×2448 turned Right is
    // 2448×3264, scaled by 640/3264 to 480×640. Document bounds: 2448×3264 into 640×1080 gives
    // min(640/2448, 1080/3264) ≈ 0.2614, so 640×853. And 1000×100 scaled by 0.64 gives 640×64.
    struct Case {
        const char *name;
        QSize stored;
        QSizeF bounds;
        kit::ImageOrientation orientation;
        QSize expected;
    } cases[] = {
        {"small upright stays", {320, 240}, {640, 640}, kit::ImageOrientation::Up, {320, 240}},
        {"large landscape", {3264, 2448}, {640, 640}, kit::ImageOrientation::Up, {640, 480}},
        {"large portrait", {2448, 3264}, {640, 640}, kit::ImageOrientation::Up, {480, 640}},
        {"sideways stored photo", {3264, 2448}, {640, 640}, kit::ImageOrientation::Right, {480, 640}},
        {"sideways other way", {3264, 2448}, {640, 640}, kit::ImageOrientation::Left, {480, 640}},
        {"upside down", {3264, 2448}, {640, 640}, kit::ImageOrientation::Down, {640, 480}},
        {"document bounds", {2448, 3264}, {640, 1080}, kit::ImageOrientation::Up, {640, 853}},
        {"only one side too large", {1000, 100}, {640, 640}, kit::ImageOrientation::Up, {640, 64}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = Units::rotateAndCompressImage(marked(c.stored.width(), c.stored.height()), c.bounds, c.orientation);
        EXPECT_EQ(out.size(), c.expected);
    }
    // Turned clockwise (Right): the stored top-left corner ends at the top right.
    const QImage turned = Units::rotateAndCompressImage(marked(400, 300), {640, 640}, kit::ImageOrientation::Right);
    ASSERT_EQ(turned.size(), QSize(300, 400));
    // Pixels are sampled 10 in from the edges to stay clear of blended borders.
    EXPECT_TRUE(isRed(turned.pixel(turned.width() - 10, 10)));
    EXPECT_FALSE(isRed(turned.pixel(10, 10)));
    // Down is a half turn, so the red top-left quarter ends at the bottom right.
    const QImage down = Units::rotateAndCompressImage(marked(400, 300), {640, 640}, kit::ImageOrientation::Down);
    EXPECT_TRUE(isRed(down.pixel(down.width() - 10, down.height() - 10)));
    // A null image comes back null; here the orientation argument is left to its default.
    EXPECT_TRUE(Units::rotateAndCompressImage(QImage(), {640, 640}).isNull());
}

TEST(UnitsImages, WatermarkAndCrop)
{
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QImage overlay(10, 10, QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    // The QPainter is a temporary, so painting ends with this statement and the overlay is
    // complete before addImageLogo uses it.
    QPainter(&overlay).fillRect(0, 0, 5, 10, QColor(0, 0, 0));   // left half black, right half clear
    const QImage logo = Units::addImageLogo(photo, overlay);
    ASSERT_EQ(logo.size(), photo.size());
    EXPECT_TRUE(logo.hasAlphaChannel());
    // The 10-wide overlay is stretched to 200 wide, so its black half covers x 0–99: x=20 is black
    // and x=180 stays white. The result has an alpha channel even though the photo has none.
    EXPECT_EQ(qRed(logo.pixel(20, 50)), 0) << "the overlay is stretched over the whole photo";
    EXPECT_EQ(qRed(logo.pixel(180, 50)), 255);

    // A 400×200 source comes out at exactly the 100×100 target; a null source gives null.
    const QImage cropped = Units::imageByScalingAndCropping(marked(400, 200), {100, 100});
    EXPECT_EQ(cropped.size(), QSize(100, 100));
    EXPECT_TRUE(Units::imageByScalingAndCropping(QImage(), {100, 100}).isNull());

    const QImage texted = Units::addImageLogo(photo, QStringLiteral("样张"));
    EXPECT_EQ(texted.size(), photo.size());
    // The photo is converted to the result's format first, so the comparison looks at pixels
    // rather than at format; the text must change at least one pixel.
    EXPECT_NE(texted, photo.convertToFormat(texted.format()));
}

TEST(UnitsFiles, DocumentsPaths)
{
    const QString docs = kit::Paths::documents();
    // Every file lives directly in the documents folder under a fixed name.
    EXPECT_EQ(Units::saveDraftDataToLocalPlistPath(), docs + QStringLiteral("/draft.plist"));
    EXPECT_EQ(Units::savebanklistDataToLocalPlistPath(), docs + QStringLiteral("/banklist.plist"));
    EXPECT_EQ(Units::saveBusinessScopeDataToLocalPlistPath(), docs + QStringLiteral("/businessScope.plist"));
    EXPECT_EQ(Units::saveMyBusinessImageFolderPath(), docs + QStringLiteral("/myBusinessPic"));
}

TEST(UnitsFiles, BusinessScopeIsCopiedOnce)
{
    QTemporaryDir bundle;
    // The bundle path is pointed at a temporary folder holding businessScope.plist and set back at
    // the end.
    const QString previousBundle = kit::Paths::bundle();
    QFile source(bundle.filePath(QStringLiteral("businessScope.plist")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("from the package");
    source.close();
    kit::Paths::setBundle(bundle.path());
    const QString target = Units::saveBusinessScopeDataToLocalPlistPath();
    Units::copyBusinessScopeDataToDocument();
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("from the package"));
    copied.close();

    QFile edited(target);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("edited");
    edited.close();
    // The second copy must leave the edited file alone: the copy happens only while the target is
    // missing.
    Units::copyBusinessScopeDataToDocument();
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("edited")) << "never replaces an existing file";
    kit::Paths::setBundle(previousBundle);
}

TEST(UnitsFiles, MyBusinessPicturesStayInTheirFolder)
{
    const QString folder = Units::saveMyBusinessImageFolderPath();
    // The folder must not exist yet; asking for a picture path creates it, as the next checks
    // show.
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QString path = Units::saveMyBusinessImageFolderPathWithImageBackString(QStringLiteral("shop_1.png"));
    EXPECT_EQ(path, folder + QStringLiteral("/shop_1.png"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(Units::saveMyBusinessImage(marked(40, 30), path));
    const QImage back(path);
    EXPECT_EQ(back.size(), QSize(40, 30));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the PNG signature.
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG"));

    // A name is only ever a file name inside the folder.
    EXPECT_EQ(Units::saveMyBusinessImageFolderPathWithImageBackString(QStringLiteral("../../escape.png")),
              folder + QStringLiteral("/escape.png"));
    EXPECT_EQ(Units::saveMyBusinessImageFolderPathWithImageBackString(QStringLiteral("..")), QString());
    EXPECT_EQ(Units::saveMyBusinessImageFolderPathWithImageBackString(QString()), QString());
    // Calling this when the folder already exists leaves its contents in place.
    Units::createMyBusinessImageFolderIfNecessary();   // already there: nothing happens
    EXPECT_TRUE(QFileInfo(path).exists());
}

// Entries are shared pointers, so a lookup can be checked by identity against the list.
std::shared_ptr<TestDraftEntry> entry(const QString &account, int status)
{
    auto e = std::make_shared<TestDraftEntry>();
    e->setAccount(account);
    e->setStatus(status);
    return e;
}

TEST(UnitsDrafts, LookUpsByRecordKey)
{
    const QList<std::shared_ptr<TestDraftEntry>> empty;
    EXPECT_FALSE(Units::searchMerchants2(empty, QStringLiteral("12_13800138000")).found);
    EXPECT_FALSE(Units::searchMerchants(empty, QStringLiteral("12_13800138000")));

    const QList<std::shared_ptr<TestDraftEntry>> entries{
        entry(QStringLiteral("12_13900000000"), 1), entry(QStringLiteral("12_13800138000"), 2),
        entry(QStringLiteral("12_13800138000"), 1)};
    // Two entries share the key; the lookup returns the first, at index 1. Keys must match in
    // full, so "13_13800138000" finds nothing.
    const auto found = Units::searchMerchants2(entries, QStringLiteral("12_13800138000"));
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.index, 1);
    EXPECT_EQ(found.entry, entries[1]) << "the first of two with the key";
    EXPECT_TRUE(Units::searchMerchants(entries, QStringLiteral("12_13900000000")));
    EXPECT_FALSE(Units::searchMerchants(entries, QStringLiteral("13_13800138000")));

    // The check reads draft.plist from the documents folder. A missing file and a damaged archive
    // both give false rather than an error.
    EXPECT_FALSE(Units::isExistDraftDataWithMerchantsAccount(QStringLiteral("12_13800138000"))) << "no draft.plist";
    ASSERT_TRUE(kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(entries),
                                                      Units::saveDraftDataToLocalPlistPath()));
    EXPECT_TRUE(Units::isExistDraftDataWithMerchantsAccount(QStringLiteral("12_13800138000")));
    EXPECT_FALSE(Units::isExistDraftDataWithMerchantsAccount(QStringLiteral("99_1")));

    QFile damaged(Units::saveDraftDataToLocalPlistPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an archive");
    damaged.close();
    EXPECT_FALSE(Units::isExistDraftDataWithMerchantsAccount(QStringLiteral("12_13800138000")));
}

TEST(UnitsNetwork, ReachabilityProbesFollowTheSystem)
{
    // Forcing offline makes both probes false; otherwise they report what Reachability reports.
    kit::Reachability::setForceOffline(true);
    EXPECT_FALSE(Units::IsEnable3G());
    EXPECT_FALSE(Units::IsEnableWiFi());
    kit::Reachability::setForceOffline(false);
    EXPECT_EQ(Units::IsEnable3G(), kit::Reachability::isInternetReachable());
    EXPECT_EQ(Units::IsEnableWiFi(), kit::Reachability::isLocalWiFiReachable());
}

TEST(UnitsNetwork, LoginRequestHandsBackReplyOrError)
{
    FakeServer server;
    server.useAsBusinessServer();
    const QString path = QStringLiteral("/Corvella-Miravo/login");
    // A returnCode of -1 marks the rows that must arrive as an error; errorCode is then the code
    // expected in LMNetworkRequestErrorDomain.
    struct Case {
        const char *name;
        Reply reply;
        int returnCode;   // -1: a failure
        int errorCode;
    } cases[] = {
        {"success", Reply::ok(QJsonObject{{QStringLiteral("systemId"), 1001}}), 0, 0},
        {"refusal", Reply::refusal(QStringLiteral("用户名或密码错误"), QStringLiteral("1001")), 1, 0},
        {"expiry", Reply::sessionExpired(), -1, 4},
        {"not JSON", Reply::raw("Internal Server Error", QStringLiteral("text/plain"), 500), -1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the reply for the login path on the same server.
        server.on(path, c.reply);
        int calls = 0;
        QJsonObject reply;
        kit::Error error;
        auto req = Units::loginWithParams({{QStringLiteral("systemName"), QStringLiteral("demo")},
                                           {QStringLiteral("systemPW"), MD5Hash::md5(QStringLiteral("miravo123"))}},
                                          [&](const QJsonObject &r, const kit::Error &e) {
                                              ++calls;
                                              reply = r;
                                              error = e;
                                          });
        ASSERT_TRUE(req);
        // The request is already running when it is returned, so the caller makes no start call.
        EXPECT_TRUE(req->isExecuting()) << "started at once";
        ASSERT_TRUE(test::waitUntil([&] { return calls > 0; }));
        // The event loop runs on after the first callback so a second call would be caught; calls
        // must stay at 1.
        test::spin(20);
        EXPECT_EQ(calls, 1);
        // A refusal comes back as a reply with a null error. Only expiry and a non-JSON body
        // arrive as an error with an empty reply.
        if (c.returnCode >= 0) {
            EXPECT_TRUE(error.isNull());
            EXPECT_EQ(reply.value(QStringLiteral("returnCode")).toInt(), c.returnCode);
        } else {
            EXPECT_TRUE(reply.isEmpty());
            EXPECT_TRUE(error.is(LMNetworkRequestErrorDomain, c.errorCode));
        }
    }
    // server.last gives the request from the final case. The password travels as its MD5 hash,
    // exactly as passed in.
    const auto rec = server.last(path);
    EXPECT_EQ(rec.method, QStringLiteral("POST"));
    EXPECT_EQ(rec.field(QStringLiteral("systemName")), QStringLiteral("demo"));
    EXPECT_EQ(rec.field(QStringLiteral("systemPW")), MD5Hash::md5(QStringLiteral("miravo123")));

    server.on(path, Reply::ok());
    bool done = false;
    // loginWithUserName hashes the password itself, sends it as password alongside account, and
    // adds clientType "ios" and a non-empty clientVersion.
    Units::loginWithUserName(QStringLiteral("demo"), QStringLiteral("miravo123"),
                             [&](const QJsonObject &, const kit::Error &) { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    const auto named = server.last(path);
    EXPECT_EQ(named.field(QStringLiteral("account")), QStringLiteral("demo"));
    EXPECT_EQ(named.field(QStringLiteral("password")), MD5Hash::md5(QStringLiteral("miravo123")));
    EXPECT_EQ(named.field(QStringLiteral("clientType")), QStringLiteral("ios"));
    EXPECT_FALSE(named.field(QStringLiteral("clientVersion")).isEmpty());
}

TEST(UnitsText, CharacterOperations)
{
    const QString text = QStringLiteral("张三abc");
    // Positions count from 1, and 0 also gives the first character. A position past the end gives
    // the last character; a negative position or an empty text gives a null string.
    EXPECT_EQ(Units::getNSString(text, 0), QStringLiteral("张"));
    EXPECT_EQ(Units::getNSString(text, 1), QStringLiteral("张"));
    EXPECT_EQ(Units::getNSString(text, 2), QStringLiteral("三"));
    EXPECT_EQ(Units::getNSString(text, 5), QStringLiteral("c"));
    EXPECT_EQ(Units::getNSString(text, 99), QStringLiteral("c"));
    EXPECT_TRUE(Units::getNSString(text, -1).isNull());
    EXPECT_TRUE(Units::getNSString(QString(), 1).isNull());
    // The split is by visible characters, so the emoji, two UTF-16 units, stays one element.
    EXPECT_EQ(Units::stringToArray(QStringLiteral("a张😀")),
              (QStringList{QStringLiteral("a"), QStringLiteral("张"), QStringLiteral("😀")}));
    // The result is the zero-based position of the last match: "a.b.c" gives 3. No match, or
    // either text empty, gives 0.
    EXPECT_EQ(Units::lastIndexofsubStringInString(QStringLiteral("a.b.c"), QStringLiteral(".")), 3);
    EXPECT_EQ(Units::lastIndexofsubStringInString(QStringLiteral("abc"), QStringLiteral(".")), 0);
    EXPECT_EQ(Units::lastIndexofsubStringInString(QString(), QStringLiteral(".")), 0);
    EXPECT_EQ(Units::lastIndexofsubStringInString(QStringLiteral("abc"), QString()), 0);

    // The value is multiplied by 100 and written without trailing zeros: "0.015" gives 1.5 and
    // "-3.456" gives -345.6. Surrounding spaces and a leading dot are accepted. Non-numbers, empty
    // text and a second dot give an empty string.
    struct Case { const char *in; const char *out; } cases[] = {
        {"12.5", "1250"}, {"0.01", "1"}, {"0.015", "1.5"}, {"100", "10000"}, {"-3.456", "-345.6"},
        {" 7 ", "700"}, {".5", "50"}, {"0", "0"}, {"abc", ""}, {"", ""}, {"1.2.3", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Units::decimalNumberFromString(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

} // namespace

#include "UnitsTest.moc"
