/*
 * Tests of the merchant application record. They cover how a key picks the shared record and its
 * photo folder under Documents for the logged-in staff member, and how set-up either restores a
 * cached record or starts a new one with defaults. They also check that local photo paths are
 * built from the folder and fixed file names, that records survive a restart, expire two years
 * after their last save and are removed with their folder, and that keys or login names which
 * could climb out of Documents get no folder. Each test starts from the fixture's logged-in state;
 * restartApp resets process-wide objects while the files on disk stay.
 */
#include "MerchantsFixture.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Image.h"
#include "platform/ObjectCache.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

using namespace merchantstest;

namespace {

// Resolves a path under the Documents folder kit::Paths reports at the time of the call, so it
// follows each sandbox reset.
QString documents(const QString &relative) { return QDir(kit::Paths::documents()).filePath(relative); }

// A new launch on the same device: every process-wide object (session, shared record, cache
// instance) starts afresh, the files stay. The staff member logs in again.
void restartApp()
{
    // Resetting to the same home keeps the files but clears the session with the other
    // process-wide objects, so logIn must follow or keys and folders would have no staff id or
    // login name.
    kit::Sandbox::reset(test::sandboxHome());
    logIn();
}

// A 64×48 image with a white rectangle on a blue fill, so it is not one flat colour; any non-null
// image serves the save tests.
QImage testImage()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 185, 243));
    // The QPainter is a temporary, so its painting ends with this statement, before the image is
    // returned.
    QPainter(&image).fillRect(10, 10, 30, 20, Qt::white);
    return image;
}

class MerchantsInfoRecord : public MerchantsTest {};

} // namespace

TEST_F(MerchantsInfoRecord, KeysOfBothModesNameTheRecordAndItsFolderPerStaffMember)
{
    // The one-argument form takes the staff id from the session: 1001 from logIn, then "_", then
    // the mobile, gives "1001_13912345678".
    EXPECT_EQ(MerchantsInfo::newApplicationKey(kMobile), QStringLiteral("1001_13912345678"));
    EXPECT_EQ(MerchantsInfo::newApplicationKey(7, kMobile), QStringLiteral("7_13912345678"));

    struct Case {
        int staffId;
        QString login;
        QString key;
        QString folder;   // relative to Documents
    };
    // The folder is login name, "/", key under Documents: a correction key is the bare mobile, so
    // its folder has no staff prefix, and a non-ASCII login name is used as the folder name as it
    // stands.
    const Case cases[] = {
        {1001, kLogin, MerchantsInfo::newApplicationKey(1001, kMobile), QStringLiteral("demo/1001_13912345678")},
        {1001, kLogin, kMobile, QStringLiteral("demo/13912345678")},   // a correction: the mobile alone
        {2002, QStringLiteral("李娜"), MerchantsInfo::newApplicationKey(2002, kMobile), QStringLiteral("李娜/2002_13912345678")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        logIn(c.staffId, c.login);
        // Each set-up replaces the shared record and creates its folder, which the isDir check
        // confirms.
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(c.key);
        const auto record = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->memberId(), c.key);
        EXPECT_EQ(record->merchantsImageFileFolder(), documents(c.folder));
        EXPECT_TRUE(QFileInfo(documents(c.folder)).isDir());
    }
}

TEST_F(MerchantsInfoRecord, SetUpWithoutACacheEntryGivesANewApplicationAndKeepsFilesInItsFolder)
{
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    // A photo left in the folder of a draft whose entry ran out is reused by its path.
    const QString leftOver = documents(QStringLiteral("demo/1001_13912345678/bankCardImage.jpg"));
    // Written before set-up so the new record's bank card path points at an existing file; set-up
    // must leave the folder's contents alone.
    ASSERT_TRUE(MerchantsInfo::saveImage(testImage(), leftOver));

    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    const auto r = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(r);
    // A new application's defaults: sixteen upload states all not sent (fifteen photos plus the
    // text record at index 15), an address with a null county code, no audit map, no opened marks
    // and a null account.
    EXPECT_TRUE(r->auditStatus());
    EXPECT_FALSE(r->isAddPic());
    EXPECT_EQ(r->merchantType(), 0);
    EXPECT_EQ(r->businessScope(), -1);
    EXPECT_TRUE(r->hasBusinessLicense());
    EXPECT_EQ(r->bankAccountNameSelectType(), 2);
    ASSERT_TRUE(r->merchantShopAddress());
    EXPECT_TRUE(r->merchantShopAddress()->countyCode().isNull());
    EXPECT_EQ(r->imageUploadStatus(), QList<int>(16, MerchantsUploadNotSent));
    EXPECT_FALSE(r->auditStatusDic().has_value());
    EXPECT_FALSE(r->hasErrorClickedDic());
    EXPECT_TRUE(r->account().isNull());
    EXPECT_EQ(r->bankCardImagePath(), leftOver);
    EXPECT_TRUE(QFile::exists(r->bankCardImagePath()));
    // Nothing is cached until a caller saves.
    EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(key));
}

TEST_F(MerchantsInfoRecord, LocalPathsAreDerivedFromFolderAndFixedNamesWhateverWasStored)
{
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    auto r = MerchantsInfo::sharedMerchantsInfo();
    // Archived values under the names of the path getters are not used.
    r->decode({{QStringLiteral("identifyFaceImagePath"), QStringLiteral("/etc/passwd")}});
    const QString folder = documents(QStringLiteral("demo/1001_13912345678"));
    // File names in photo-table order, indices 0 to 14; getters lists the same order, so index i
    // pairs a getter, localImagePath(i) and photo(i).fileName.
    const QStringList names{
        "identifyFaceImage.jpg", "identifyReverseImage.jpg", "userAndIdentifyImage.jpg", "bankCardImage.jpg",
        "businessLicenceImage.jpg", "organizationCodeImage.jpg", "taxRegistrationCertificateImage.jpg",
        "opensAccountLicenceImage.jpg", "leaseAgreementImage.jpg", "shopsDoorHeaderImage.jpg",
        "shopsOverallViewImage.jpg", "productImage.jpg", "merchantsToTheCheckoutCounterImage.jpg",
        "partnersImage.jpg", "supplementaryImage.jpg"};
    const QStringList getters{
        r->identifyFaceImagePath(), r->identifyReverseImagePath(), r->userAndIdentifyImagePath(),
        r->bankCardImagePath(), r->businessLicenceImagePath(), r->organizationCodeImagePath(),
        r->taxRegistrationCertificateImagePath(), r->opensAccountLicenceImagePath(), r->leaseAgreementImagePath(),
        r->shopsDoorHeaderImagePath(), r->shopsOverallViewImagePath(), r->productImagePath(),
        r->merchantsToTheCheckoutCounterImagePath(), r->partnersImagePath(), r->supplementaryImagePath()};
    for (int i = 0; i < MerchantsPhotoCount; ++i) {
        EXPECT_EQ(getters[i], folder + QLatin1Char('/') + names[i]) << i;
        EXPECT_EQ(r->localImagePath(i), getters[i]) << i;
        EXPECT_EQ(QString::fromUtf8(MerchantsInfo::photo(i).fileName), names[i]) << i;
    }
    // The contract sign image is outside the photo table, so its path is checked apart from the
    // loop.
    EXPECT_EQ(r->contractSignImagePath(), folder + QStringLiteral("/contractSignImage.jpg"));
    // Index 15 is the text record, which has no local photo, and -1 is out of range; both give an
    // empty path.
    EXPECT_TRUE(r->localImagePath(15).isEmpty());
    EXPECT_TRUE(r->localImagePath(-1).isEmpty());

    // The server paths by index are the named properties of the photo table.
    r->setBackImagePath(MerchantsImageShopsDoorHeader, QStringLiteral("/upload/door.jpg"));
    // Index 15 has no photo entry, so this write is expected to set no named server path; the
    // contract sign path staying null is the check.
    r->setBackImagePath(15, QStringLiteral("/upload/text"));   // the text record has no photo
    EXPECT_EQ(r->backShopsDoorHeaderImagePath(), QStringLiteral("/upload/door.jpg"));
    EXPECT_TRUE(r->backContractSignImagePath().isNull());
    // The photo table also names each photo's server field, checked here for the shop door photo.
    EXPECT_EQ(QString::fromLatin1(MerchantsInfo::photo(MerchantsImageShopsDoorHeader).serverKey), QStringLiteral("picture2"));
}

TEST_F(MerchantsInfoRecord, AFullRecordSurvivesARestartThroughTheObjectCache)
{
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    const auto original = MerchantsInfo::sharedMerchantsInfo();
    // setEveryField also overwrites memberId with a test value, so the key is set back before
    // saving; the load by key after the restart needs it.
    setEveryField(*original);
    original->setMemberId(key);
    // A text cleared on purpose stays apart from one never set.
    original->setNotes(QStringLiteral(""));
    original->setRejectReason(QString());
    ASSERT_TRUE(original->saveToCache());
    // A copy taken before the restart, which drops the shared record, to compare the loaded record
    // against.
    const auto savedCopy = std::static_pointer_cast<MerchantsInfo>(original->copy());
    const MerchantsInfo &saved = *savedCopy;

    restartApp();
    // After a restart no record is shared until a set-up.
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo());
    const auto loaded = MerchantsInfo::loadMerchantsInfoWithMemberId(key);
    ASSERT_TRUE(loaded);
    // differingFields compares one property at a time, so a failure names the property instead of
    // only failing isEqual.
    EXPECT_EQ(differingFields(saved, *loaded), QStringList());
    EXPECT_TRUE(loaded->isEqual(saved));
    EXPECT_TRUE(loaded->notes().isEmpty());
    EXPECT_FALSE(loaded->notes().isNull());
    EXPECT_TRUE(loaded->rejectReason().isNull());
    EXPECT_EQ(loaded->merchantShopAddress()->countyName(), QStringLiteral("河南省郑州市金水区"));

    // The set-up of the key makes it the shared record again; only the opened marks start afresh.
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    const auto shared = MerchantsInfo::sharedMerchantsInfo();
    ASSERT_TRUE(shared);
    // Set-up resets errorClickedDic alone; every other property, the address model included,
    // matches the saved record.
    EXPECT_EQ(differingFields(saved, *shared), QStringList{QStringLiteral("errorClickedDic")});
    EXPECT_FALSE(shared->hasErrorClickedDic());
}

TEST_F(MerchantsInfoRecord, SetUpOfACachedRecordKeepsItsFieldsAndBringsItsUploadStatesToSixteen)
{
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    struct Case {
        QList<int> stored;
        QList<int> expected;
    };
    // Stored lists shorter than sixteen are padded with not-sent, sixteen stay as stored, longer
    // ones keep their first sixteen: 12 sent becomes 12 sent plus 4 not sent, 18 sent becomes 16
    // sent, an empty list becomes 16 not sent.
    const Case cases[] = {
        {QList<int>(12, MerchantsUploadSent), QList<int>(12, MerchantsUploadSent) + QList<int>(4, MerchantsUploadNotSent)},
        {{3, 3, 4, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 4}, {3, 3, 4, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 4}},
        {{3, 3, 3}, QList<int>{3, 3, 3} + QList<int>(13, MerchantsUploadNotSent)},
        {{}, QList<int>(16, MerchantsUploadNotSent)},
        {QList<int>(15, MerchantsUploadSent), QList<int>(15, MerchantsUploadSent) + QList<int>{MerchantsUploadNotSent}},
        {QList<int>(18, MerchantsUploadSent), QList<int>(16, MerchantsUploadSent)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.size());
        auto stored = std::make_shared<MerchantsInfo>();
        stored->setMemberId(key);
        stored->setApplierName(QStringLiteral("张晓明"));
        stored->setImageUploadStatus(c.stored);
        stored->setAuditStatusDic(QVariantMap{{QStringLiteral("2"), false}});
        stored->errorClickedDic();   // opened marks built and archived
        // Key 2 is the rejected entry of the audit map set above; marking it opened before saving
        // lets the checks below show that set-up drops the mark.
        stored->setErrorClickedForKey(2);
        ASSERT_TRUE(stored->saveToCache());
        // Releases the shared record in memory, so the set-up must read the cache entry.
        MerchantsInfo::deleteFromMemory();

        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
        const auto r = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->imageUploadStatus(), c.expected);
        EXPECT_EQ(r->applierName(), QStringLiteral("张晓明"));
        EXPECT_FALSE(r->hasErrorClickedDic());
        EXPECT_FALSE(r->errorClickedForKey(2));   // rejected and not yet opened in this set-up
    }
}

TEST_F(MerchantsInfoRecord, SharedRecordIsReplacedSearchedAndReleased)
{
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    // A search for a key with no cache entry gives nothing and does not create a shared record.
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo());
    EXPECT_FALSE(MerchantsInfo::searchMerchantsInfoWithMemberId(key));
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo());

    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    const auto shared = MerchantsInfo::sharedMerchantsInfo();
    shared->setMerchantShopName(QStringLiteral("晓明宠物诊所"));
    ASSERT_TRUE(shared->saveToCache());

    // A search gives a copy: changing it changes neither the shared record nor the cache.
    const auto found = MerchantsInfo::searchMerchantsInfoWithMemberId(key);
    ASSERT_TRUE(found);
    // Compares pointers: the search returns a distinct object with equal fields.
    EXPECT_NE(found, shared);
    EXPECT_TRUE(found->isEqual(*shared));
    found->setMerchantShopName(QStringLiteral("别的名字"));
    // Changing the copy's address as well shows the address model is not shared with the shared
    // record.
    found->merchantShopAddress()->setDetailAddress(QStringLiteral("别的地址"));
    EXPECT_EQ(shared->merchantShopName(), QStringLiteral("晓明宠物诊所"));
    EXPECT_TRUE(shared->merchantShopAddress()->detailAddress().isNull());
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), shared);

    // Another set-up replaces the shared record; releasing it leaves the cache entry as a draft.
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(QStringLiteral("13800138000")));
    EXPECT_NE(MerchantsInfo::sharedMerchantsInfo(), shared);
    // setMerchantsInfo installs a given record as the shared one without a set-up.
    MerchantsInfo::setMerchantsInfo(shared);
    EXPECT_EQ(MerchantsInfo::sharedMerchantsInfo(), shared);
    // deleteFromMemory drops only the shared record in memory; the cache entry stays readable, as
    // the loads below show.
    MerchantsInfo::deleteFromMemory();
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo());
    ASSERT_TRUE(MerchantsInfo::loadMerchantsInfoWithMemberId(key));
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(key)->merchantShopName(), QStringLiteral("晓明宠物诊所"));
}

TEST_F(MerchantsInfoRecord, EachSaveStartsTheTwoYearLifetimeAgain)
{
    struct Clock {
        // A clock the cache reads through setClock, so expiry can be checked by moving it instead
        // of waiting.
        QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    } clock;
    auto &cache = kit::ObjectCache::sharedCache();
    cache.setClock([&clock] { return clock.now; });
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    const auto r = MerchantsInfo::sharedMerchantsInfo();

    ASSERT_TRUE(r->saveToCache());
    clock.now = clock.now.addSecs(5 * 3600);
    r->setApplierName(QStringLiteral("张晓明"));
    ASSERT_TRUE(r->saveToCache());
    // The lifetime counts from the latest save: the second save, five hours after the first, sets
    // the expiry to its own time plus 730 days.
    EXPECT_EQ(cache.expiryForKey(key), clock.now.addDays(730));
    // A second save of the same key replaces the entry file instead of adding one.
    EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files).size(), 1);

    // Still there a day before its end, gone after it: the set-up then gives a new record.
    clock.now = clock.now.addDays(729);
    EXPECT_EQ(MerchantsInfo::loadMerchantsInfoWithMemberId(key)->applierName(), QStringLiteral("张晓明"));
    clock.now = clock.now.addDays(2);
    EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(key));
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
    // Once the entry has expired, set-up finds nothing and gives a new record whose applier name
    // is null.
    EXPECT_TRUE(MerchantsInfo::sharedMerchantsInfo()->applierName().isNull());
}

TEST_F(MerchantsInfoRecord, DeleteFromCacheRemovesFolderAndEntryEvenWhenTheFolderIsGone)
{
    const QString key = MerchantsInfo::newApplicationKey(kMobile);
    // Runs once with the folder in place and once with it removed beforehand, so deleteFromCache
    // must drop the entry even when deleting the folder fails.
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone);
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(key);
        const auto r = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(MerchantsInfo::saveImage(testImage(), r->partnersImagePath()));
        ASSERT_TRUE(r->saveToCache());
        if (folderGone) {
            ASSERT_TRUE(QDir(r->merchantsImageFileFolder()).removeRecursively());
        }

        // Captures the log during the delete; the folder-delete failure message must appear only
        // when the folder was already gone.
        refdatatest::LogCapture log;
        r->deleteFromCache();
        EXPECT_FALSE(QFileInfo::exists(r->merchantsImageFileFolder()));
        EXPECT_FALSE(MerchantsInfo::loadMerchantsInfoWithMemberId(key));
        EXPECT_EQ(log.text().contains(QStringLiteral("删除创建商户时保存图片的文件夹失败")), folderGone);
        // The staff member's other records stay.
        EXPECT_TRUE(QFileInfo(documents(QStringLiteral("demo"))).isDir());
    }
}

TEST_F(MerchantsInfoRecord, KeysAndLoginNamesThatAreNotPlainFolderNamesGetNoFolder)
{
    // A correction's key comes from the server; a login name from the login reply. Neither may
    // make the folder (which deleteFromCache removes) Documents itself, a staff folder or a
    // folder elsewhere.
    const QString sentinel = documents(QStringLiteral("draft.plist"));
    // A photo in another application folder of the same staff member, which must survive every
    // case.
    const QString staffSentinel = documents(QStringLiteral("demo/1001_13800138000/partnersImage.jpg"));
    ASSERT_TRUE(MerchantsInfo::saveImage(testImage(), sentinel));
    ASSERT_TRUE(MerchantsInfo::saveImage(testImage(), staffSentinel));
    // A folder beside Documents in the sandbox home, reachable by a key such as "../../Library".
    const QString outside = QDir(test::sandboxHome()).filePath(QStringLiteral("Library/keep"));
    ASSERT_TRUE(QDir().mkpath(outside));

    struct Case {
        QString login;
        QString key;
    };
    // An empty key, dot names, parent steps with either slash, and login names that climb out;
    // none may yield a folder or any photo path.
    const Case cases[] = {
        {kLogin, QString()}, {kLogin, QStringLiteral(".")}, {kLogin, QStringLiteral("..")},
        {kLogin, QStringLiteral("../../Library")}, {kLogin, QStringLiteral("1001/..")},
        {kLogin, QStringLiteral("..\\..")}, {QStringLiteral(".."), kMobile}, {QStringLiteral("a/../.."), kMobile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.login + QLatin1Char('|') + c.key).toStdString());
        logIn(kStaffId, c.login);
        MerchantsInfo::setupSharedMerchantsInfoWithMemberId(c.key);
        const auto r = MerchantsInfo::sharedMerchantsInfo();
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->merchantsImageFileFolder().isEmpty());
        EXPECT_TRUE(r->partnersImagePath().isEmpty());
        EXPECT_TRUE(r->contractSignImagePath().isEmpty());
        // With no folder, deleteImageFolder reports failure, and the deleteFromCache that follows
        // must touch none of the sentinels.
        EXPECT_FALSE(r->deleteImageFolder());
        r->deleteFromCache();
        EXPECT_TRUE(QFile::exists(sentinel));
        EXPECT_TRUE(QFile::exists(staffSentinel));
        EXPECT_TRUE(QFileInfo(outside).isDir());
    }
    // A record without a key is not cached under the empty key.
    logIn();
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(QString());
    // The record with an empty key refuses to save, and the cache holds nothing under the empty
    // key.
    EXPECT_FALSE(MerchantsInfo::sharedMerchantsInfo()->saveToCache());
    EXPECT_FALSE(kit::ObjectCache::sharedCache().hasCacheForKey(QString()));
}

TEST_F(MerchantsInfoRecord, PhotosAreWrittenAsJpegOfQualitySevenTenthsOrLoggedAsFailures)
{
    const QImage image = testImage();
    const QString path = documents(QStringLiteral("demo/1001_13912345678/identifyFaceImage.jpg"));
    refdatatest::LogCapture log;
    ASSERT_TRUE(MerchantsInfo::saveImage(image, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The file holds exactly the encoding at quality 0.7, which differs from the one at quality
    // 1.0.
    EXPECT_EQ(written, kit::Image::jpegRepresentation(image, 0.7));
    EXPECT_NE(written, kit::Image::jpegRepresentation(image, 1.0));
    // The success log line carries the saved path.
    EXPECT_TRUE(log.text().contains(QStringLiteral("成功保存文件") + path));

    // A path that cannot be written, or no image: nothing is written, the failure is logged, and an
    // earlier photo at the path stays.
    const QString blocked = documents(QStringLiteral("draft.plist/x.jpg"));
    // Puts a file where a folder would be, so no path beneath it can be created.
    ASSERT_TRUE(MerchantsInfo::saveImage(image, documents(QStringLiteral("draft.plist"))));
    EXPECT_FALSE(MerchantsInfo::saveImage(image, blocked));
    // A null image fails as well; the reread below shows the earlier photo at path is unchanged.
    EXPECT_FALSE(MerchantsInfo::saveImage(QImage(), path));
    EXPECT_TRUE(log.text().contains(QStringLiteral("保存文件失败") + blocked));
    // The file opened earlier is reread from its start and compared with the first write.
    file.seek(0);
    EXPECT_EQ(file.readAll(), written);
}

TEST_F(MerchantsInfoRecord, UploadStatesOutsideTheSixteenIndicesAreIgnored)
{
    MerchantsInfo r;
    // MerchantsImageTextRecord is index 15, the last valid slot, as the read below confirms; 16
    // and -1 are out of range and ignored.
    r.setImageUploadStatus(MerchantsUploadSent, MerchantsImageTextRecord);
    r.setImageUploadStatus(MerchantsUploadFailed, 0);
    r.setImageUploadStatus(MerchantsUploadSent, 16);
    r.setImageUploadStatus(MerchantsUploadSent, -1);
    EXPECT_EQ(r.imageUploadStatusForImage(15), MerchantsUploadSent);
    EXPECT_EQ(r.imageUploadStatusForImage(0), MerchantsUploadFailed);
    // Reads out of range give 0, and the list keeps its sixteen entries.
    EXPECT_EQ(r.imageUploadStatusForImage(16), 0);
    EXPECT_EQ(r.imageUploadStatusForImage(-1), 0);
    EXPECT_EQ(r.imageUploadStatus().size(), 16);
}
