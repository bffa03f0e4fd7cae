// The two staff records: one shared instance each, their photo folders, upload states, the
// registration record's cache entry, and the release when the session they were made in ends (also
// of what an earlier run of the app left on disk).
#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "platform/ObjectCache.h"
#include "platform/Sandbox.h"
#include "staff/account/StaffSession.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "support/FakeServer.h"
#include "support/Harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using test::FakeServer;
using test::Reply;

namespace {

QImage smallImage()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
}

void logIn(int memberId)
{
    AccountInfo::sharedAccountInfo()->setMemberId(memberId);
}

// The certification record of the member logged in, with the photo of slot 0 taken.
CertificationPersonInfo::Ptr certificationWithPhoto()
{
    auto cert = CertificationPersonInfo::sharedCertificationPersonInfo();
    cert->setUserMobile(QStringLiteral("13900139000"));
    EXPECT_TRUE(CertificationPersonInfo::saveImage(smallImage(), cert->identifyFaceImagePath()));
    return cert;
}

} // namespace

TEST(StaffRecords, RegistrationRecordIsSharedAndKeepsEarlierPhotos)
{
    const QString folder = test::sandboxHome() + QStringLiteral("/Documents/registerImage");
    writeFile(folder + QStringLiteral("/13800138000aliceregist_identifyFaceImage.png"));

    auto record = Registerinfo::sharedRegisterinfo();
    EXPECT_EQ(Registerinfo::sharedRegisterinfo(), record);
    EXPECT_EQ(Registerinfo::merchantsImageFileFolder(), folder);
    EXPECT_EQ(record->imageUploadStatus(), (QList<int>{1, 1, 1, 1}));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/13800138000aliceregist_identifyFaceImage.png")));

    record->setUserMobile(QStringLiteral("13800138000"));
    record->setSystem(QStringLiteral("alice"));
    EXPECT_EQ(record->regist_identifyFaceImagePath(), folder + QStringLiteral("/13800138000aliceregist_identifyFaceImage.png"));
    EXPECT_EQ(record->regist_identifyReverseImagePath(), folder + QStringLiteral("/13800138000aliceregist_identifyReverseImage.png"));
    EXPECT_EQ(record->regist_userAndIdentifyImagePath(), folder + QStringLiteral("/13800138000aliceregist_userAndIdentifyImage.png"));

    // A new photo of a slot overwrites the file of the same name; it is a real PNG.
    ASSERT_TRUE(Registerinfo::saveImage(smallImage(), record->regist_identifyFaceImagePath()));
    EXPECT_EQ(QImage(record->regist_identifyFaceImagePath(), "PNG").size(), QSize(8, 6));

    // Changing the login name makes the path name another file; the earlier one is not reached.
    const QString before = record->regist_identifyFaceImagePath();
    record->setSystem(QStringLiteral("bob"));
    EXPECT_NE(record->regist_identifyFaceImagePath(), before);
    EXPECT_FALSE(QFileInfo::exists(record->regist_identifyFaceImagePath()));
    EXPECT_TRUE(QFileInfo::exists(before));
}

TEST(StaffRecords, CertificationRecordStartsWithAnEmptyFolder)
{
    const QString folder = test::sandboxHome() + QStringLiteral("/Documents/CertificationImage");
    writeFile(folder + QStringLiteral("/13900139000identifyFaceImage.png"));

    auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
    EXPECT_EQ(CertificationPersonInfo::certificationPersonImageFileFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(record->userMobile(), QString());

    record->setUserMobile(QStringLiteral("13900139000"));
    EXPECT_EQ(record->identifyFaceImagePath(), folder + QStringLiteral("/13900139000identifyFaceImage.png"));
    EXPECT_EQ(record->identifyReverseImagePath(), folder + QStringLiteral("/13900139000identifyReverseImage.png"));
    EXPECT_EQ(record->userAndIdentifyImagePath(), folder + QStringLiteral("/13900139000userAndIdentifyImage.png"));
    ASSERT_TRUE(CertificationPersonInfo::saveImage(smallImage(), record->userAndIdentifyImagePath()));

    // The same record, photos included, for the rest of the flow.
    EXPECT_EQ(CertificationPersonInfo::sharedCertificationPersonInfo(), record);
    EXPECT_TRUE(QFileInfo::exists(record->userAndIdentifyImagePath()));
}

TEST(StaffRecords, DeleteFromMemoryStartsAFreshRecordAndLeavesTheOtherAlone)
{
    auto reg = Registerinfo::sharedRegisterinfo();
    auto cert = CertificationPersonInfo::sharedCertificationPersonInfo();
    reg->setUserMobile(QStringLiteral("13800138000"));
    reg->setImageUploadStatus(StaffUploadSent, StaffSlotIdBack);
    cert->setUserName(QStringLiteral("张三"));

    Registerinfo::deleteFromMemory();
    EXPECT_FALSE(QFileInfo::exists(Registerinfo::merchantsImageFileFolder()));
    EXPECT_EQ(Registerinfo::existingRegisterinfo(), nullptr);
    auto fresh = Registerinfo::sharedRegisterinfo();
    EXPECT_NE(fresh, reg);
    EXPECT_EQ(fresh->userMobile(), QString());
    EXPECT_EQ(fresh->imageUploadStatus(), (QList<int>{1, 1, 1, 1}));
    EXPECT_EQ(CertificationPersonInfo::sharedCertificationPersonInfo(), cert);
    EXPECT_EQ(cert->userName(), QStringLiteral("张三"));

    CertificationPersonInfo::deleteFromMemory();
    EXPECT_FALSE(QFileInfo::exists(CertificationPersonInfo::certificationPersonImageFileFolder()));
    EXPECT_EQ(Registerinfo::sharedRegisterinfo(), fresh);
    CertificationPersonInfo::deleteFromMemory();   // nothing left: no harm
}

TEST(StaffRecords, UploadStatesOnlyHaveFourSlots)
{
    auto record = CertificationPersonInfo::sharedCertificationPersonInfo();
    record->setImageUploadStatus(StaffUploadFailed, StaffSlotText);
    record->setImageUploadStatus(StaffUploadSent, 4);
    record->setImageUploadStatus(StaffUploadSent, -1);
    EXPECT_EQ(record->imageUploadStatus(), (QList<int>{1, 1, 1, 4}));
    EXPECT_EQ(record->imageUploadStatusForImage(7), 0);
    EXPECT_EQ(staffUploadSlotImageName(StaffSlotIdInHand), QStringLiteral("userAndIdentify"));
    EXPECT_EQ(staffUploadSlotTitle(StaffSlotText), QStringLiteral("文本资料"));
}

TEST(StaffRecords, PhotoPathsStayInsideTheFolder)
{
    auto record = Registerinfo::sharedRegisterinfo();
    record->setUserMobile(QStringLiteral("13800138000"));
    for (const char *name : {"../..", "a/b", "..\\x"}) {
        record->setSystem(QString::fromUtf8(name));
        EXPECT_EQ(record->regist_identifyFaceImagePath(), QString()) << name;
        EXPECT_FALSE(Registerinfo::saveImage(smallImage(), record->regist_identifyFaceImagePath())) << name;
    }
    // A path outside the folder is refused, whoever computed it.
    EXPECT_FALSE(Registerinfo::saveImage(smallImage(), test::sandboxHome() + QStringLiteral("/Documents/x.png")));
    EXPECT_FALSE(QFileInfo::exists(test::sandboxHome() + QStringLiteral("/Documents/x.png")));
}

// A record with its photo belongs to the member it was made for: within the flow it stays, a
// login of another member or a logout releases it and its photos, a new login of the same member
// (after an expired session) keeps it.
TEST(StaffRecords, RecordsEndWithTheSessionTheyWereMadeIn)
{
    FakeServer server;
    server.useAsBusinessServer();
    server.on(QStringLiteral("/Corvella-Miravo/logout"), Reply::ok());

    struct Case {
        const char *what;
        std::function<void()> change;
        bool kept;
    };
    const Case cases[] = {
        {"nothing happens", [] {}, true},
        {"the same member logs in again", [] { logIn(41); }, true},
        {"another member logs in", [] { logIn(42); }, false},
        {"logout", [] { AccountInfo::userLogout(); }, false},
        {"logout and the same member again", [] { AccountInfo::userLogout(); logIn(41); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Registerinfo::deleteFromMemory();
        CertificationPersonInfo::deleteFromMemory();
        logIn(41);
        auto reg = Registerinfo::sharedRegisterinfo();
        reg->setUserMobile(QStringLiteral("13800138000"));
        reg->setSystem(QStringLiteral("alice"));
        reg->setUserIdcard(QStringLiteral("11010519491231002X"));
        ASSERT_TRUE(Registerinfo::saveImage(smallImage(), reg->regist_identifyFaceImagePath()));
        auto cert = certificationWithPhoto();
        cert->setImageUploadStatus(StaffUploadSent, StaffSlotIdFront);
        cert->setCallbackIdentifyFaceImagePath(QStringLiteral("/img/earlier.png"));
        const QString regPhoto = reg->regist_identifyFaceImagePath();
        const QString certPhoto = cert->identifyFaceImagePath();

        c.change();

        EXPECT_EQ(Registerinfo::existingRegisterinfo() == reg, c.kept);
        EXPECT_EQ(QFileInfo::exists(regPhoto), c.kept);
        auto nextCert = CertificationPersonInfo::sharedCertificationPersonInfo();
        EXPECT_EQ(nextCert == cert, c.kept);
        EXPECT_EQ(QFileInfo::exists(certPhoto), c.kept);
        if (!c.kept) {
            auto nextReg = Registerinfo::sharedRegisterinfo();
            EXPECT_EQ(nextReg->userMobile(), QString());
            EXPECT_EQ(nextReg->userIdcard(), QString());
            EXPECT_EQ(nextCert->userMobile(), QString());
            EXPECT_EQ(nextCert->callbackIdentifyFaceImagePath(), QString());
            EXPECT_EQ(nextCert->imageUploadStatus(), (QList<int>{1, 1, 1, 1}));
        }
    }
}

namespace {

Registerinfo::Ptr filledRegistration()
{
    auto record = Registerinfo::sharedRegisterinfo();
    record->setSystem(QStringLiteral("alice"));
    record->setUserName(QStringLiteral("张三"));
    record->setUserIdcard(QStringLiteral("11010519491231002X"));
    record->setUserMobile(QStringLiteral("13800138000"));
    record->setSmstoken(QStringLiteral("sms-7"));
    record->setPassword(QStringLiteral("5EBE2294ECD0E0F08EAB7690D2A6EE69"));
    record->setProxyNo(QStringLiteral("A1001"));
    record->setAccountNumber(QStringLiteral("6222020200112233445"));
    record->setBankName(QStringLiteral("中国工商银行"));
    record->setAccountBranchBankName(QStringLiteral("中国工商银行北京西单支行"));
    record->setRegist_backIdentifyFaceImagePath(QStringLiteral("/upload/face.png"));
    record->setRegist_callBackImagePath(QStringLiteral("/upload/card.png"));
    record->setImageUploadStatus(StaffUploadSent, StaffSlotIdFront);
    record->setImageUploadStatus(StaffUploadFailed, StaffSlotIdBack);
    return record;
}

Registerinfo::Ptr cachedRegistration(const QString &mobile)
{
    return kit::ObjectCache::sharedCache().modelForKey<Registerinfo>(mobile);
}

} // namespace

// The cache keeps the record under its mobile number for 730 days and gives it back whole, except
// the password hash, which is not written to a plain file.
TEST(StaffRecords, RegistrationRecordRoundTripsThroughTheCache)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    kit::ObjectCache::sharedCache().setClock([now] { return now; });
    auto record = filledRegistration();
    ASSERT_TRUE(record->saveToCache());
    EXPECT_EQ(kit::ObjectCache::sharedCache().expiryForKey(QStringLiteral("13800138000")), now.addSecs(63072000));

    auto read = cachedRegistration(QStringLiteral("13800138000"));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, record);
    for (const char *field : {"system", "userName", "userIdcard", "userMobile", "smstoken", "proxyNo", "accountNumber",
                              "bankName", "accountBranchBankName", "regist_backIdentifyFaceImagePath",
                              "regist_callBackImagePath"})
        EXPECT_EQ(read->value(QString::fromLatin1(field)), record->value(QString::fromLatin1(field))) << field;
    EXPECT_EQ(read->userName(), QStringLiteral("张三"));
    EXPECT_EQ(read->imageUploadStatus(), (QList<int>{3, 4, 1, 1}));
    EXPECT_EQ(read->password(), QString());
    EXPECT_EQ(record->password(), QStringLiteral("5EBE2294ECD0E0F08EAB7690D2A6EE69")) << "the record itself keeps it";

    // Without a mobile number there is no key: nothing is stored.
    auto keyless = std::make_shared<Registerinfo>();
    EXPECT_FALSE(keyless->saveToCache());
    EXPECT_FALSE(kit::ObjectCache::sharedCache().hasCacheForKey(QString()));

    // deleteFromCache takes the entry and the photo folder.
    ASSERT_TRUE(Registerinfo::saveImage(smallImage(), record->regist_identifyFaceImagePath()));
    record->deleteFromCache();
    EXPECT_EQ(cachedRegistration(QStringLiteral("13800138000")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Registerinfo::merchantsImageFileFolder()));
}

// A damaged list of upload states reads as "nothing sent", never as a slot sent that was not.
TEST(StaffRecords, DamagedUploadStatesReadAsNothingSent)
{
    const QList<QVariantList> damaged{
        {3, 3, 3},
        {3, 3, 3, 3, 3},
        {3, 9, 3, 3},
        {3, QStringLiteral("x"), 3, 3},
    };
    for (const QVariantList &states : damaged) {
        Registerinfo record;
        record.setImageUploadStatus(StaffUploadSent, StaffSlotIdFront);
        record.setImageUploadStatusList(states);
        EXPECT_EQ(record.imageUploadStatus(), (QList<int>{1, 1, 1, 1})) << states.size();
    }
}

TEST(StaffRecords, CompressedPhotoIsUprightWithinTheFolderAndFitsIn640)
{
    auto record = Registerinfo::sharedRegisterinfo();
    record->setUserMobile(QStringLiteral("13800138000"));
    record->setSystem(QStringLiteral("alice"));
    QImage large(1600, 1200, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    ASSERT_TRUE(Registerinfo::compressAndSaveImage(large, record->regist_identifyFaceImagePath()).result());
    const QImage written(record->regist_identifyFaceImagePath(), "PNG");
    EXPECT_EQ(written.size(), QSize(640, 480));

    // Outside the folder, or no image at all: nothing is written.
    const QString outside = test::sandboxHome() + QStringLiteral("/Documents/elsewhere.png");
    EXPECT_FALSE(Registerinfo::compressAndSaveImage(large, outside).result());
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(Registerinfo::compressAndSaveImage(QImage(), record->regist_identifyReverseImagePath()).result());
    EXPECT_FALSE(QFileInfo::exists(record->regist_identifyReverseImagePath()));
}

// Nothing of a member outlives the member's session on disk: releasing the record takes its cache
// entry with its photos.
TEST(StaffRecords, DeleteFromMemoryTakesTheCacheEntry)
{
    ASSERT_TRUE(filledRegistration()->saveToCache());
    Registerinfo::deleteFromMemory();
    EXPECT_EQ(cachedRegistration(QStringLiteral("13800138000")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Registerinfo::merchantsImageFileFolder()));
}

// After a restart nothing in memory holds the photos and the cached record an earlier run left;
// the next login or logout removes them all the same, and keeps what this session holds.
TEST(StaffRecords, LoginAndLogoutRemoveWhatAnEarlierRunLeft)
{
    FakeServer server;
    server.useAsBusinessServer();
    server.on(QStringLiteral("/Corvella-Miravo/logout"), Reply::ok());

    struct Case {
        const char *what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"login", [] { logIn(41); AppFlags::shared().setIsLogin(true); StaffSession::loggedIn(); }},
        {"logout", [] { logIn(41); AppFlags::shared().setIsLogin(true); StaffSession::logOut(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logIn(41);
        auto reg = filledRegistration();
        ASSERT_TRUE(Registerinfo::saveImage(smallImage(), reg->regist_identifyFaceImagePath()));
        ASSERT_TRUE(reg->saveToCache());
        certificationWithPhoto();
        reg.reset();

        // The app ends and starts again on the same phone.
        kit::Sandbox::reset(test::sandboxHome());
        server.useAsBusinessServer();
        ASSERT_TRUE(QFileInfo::exists(Registerinfo::merchantsImageFileFolder()));
        ASSERT_TRUE(QFileInfo::exists(CertificationPersonInfo::certificationPersonImageFileFolder()));
        ASSERT_NE(cachedRegistration(QStringLiteral("13800138000")), nullptr);

        c.act();

        EXPECT_FALSE(QFileInfo::exists(Registerinfo::merchantsImageFileFolder()));
        EXPECT_FALSE(QFileInfo::exists(CertificationPersonInfo::certificationPersonImageFileFolder()));
        EXPECT_EQ(cachedRegistration(QStringLiteral("13800138000")), nullptr);
    }

    // A login keeps the records of its own session with their photos.
    logIn(41);
    auto cert = certificationWithPhoto();
    StaffSession::loggedIn();
    EXPECT_TRUE(QFileInfo::exists(cert->identifyFaceImagePath()));
}
