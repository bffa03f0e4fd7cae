// The staff members' identity photos across a restart of the app: whatever an earlier run left on
// the phone goes at the next login, and the delegate's logout is the one logout of the app.
#include "AppFixture.h"

#include "platform/Config.h"
#include "platform/Sandbox.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"
#include "support/Harness.h"

#include <QFileInfo>
#include <QImage>

namespace apptest {
namespace {

class StaffSessionFilesTest : public AppFixture {
protected:
    static QImage photo()
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    // An unfinished certification of the member logged in, and a sign-up begun on this phone.
    static void leavePhotos()
    {
        auto cert = CertificationPersonInfo::sharedCertificationPersonInfo();
        cert->setUserMobile(QStringLiteral("13900139000"));
        ASSERT_TRUE(CertificationPersonInfo::saveImage(photo(), cert->identifyFaceImagePath()));
        auto reg = Registerinfo::sharedRegisterinfo();
        reg->setUserMobile(QStringLiteral("13800138000"));
        reg->setSystem(QStringLiteral("newcomer"));
        ASSERT_TRUE(Registerinfo::saveImage(photo(), reg->regist_identifyFaceImagePath()));
    }

    static bool photoFolderExists(const QString &folder) { return QFileInfo(folder).isDir(); }
};

TEST_F(StaffSessionFilesTest, PhotosOfAnEarlierRunGoAtTheNextLogin)
{
    launch();
    loginAs();
    leavePhotos();

    // The app ends and starts again: nothing in memory holds the photos any more.
    kit::Sandbox::reset(test::sandboxHome());
    kit::Config::setOverride(QStringLiteral("location/enabled"), false);
    server.useAsBusinessServer();
    launch();
    ASSERT_TRUE(photoFolderExists(Registerinfo::merchantsImageFileFolder()));
    ASSERT_TRUE(photoFolderExists(CertificationPersonInfo::certificationPersonImageFileFolder()));

    loginAs();
    EXPECT_FALSE(photoFolderExists(Registerinfo::merchantsImageFileFolder()));
    EXPECT_FALSE(photoFolderExists(CertificationPersonInfo::certificationPersonImageFileFolder()));
}

// The delegate's logout is the account pages' logout: the merchant list loads afresh for whoever
// logs in next, and the staff records go with their photos.
TEST_F(StaffSessionFilesTest, DelegateLogoutIsTheOneLogout)
{
    launch();
    loginAs();
    leavePhotos();
    app()->setIsMainviewRefresh(false);

    app()->loginOut();

    EXPECT_FALSE(app()->isLogin());
    EXPECT_TRUE(app()->isMainviewRefresh());
    ASSERT_TRUE(test::waitUntil([this] { return server.count(QStringLiteral("/Corvella-Miravo/logout")) == 1; }));
    EXPECT_EQ(Registerinfo::existingRegisterinfo(), nullptr);
    EXPECT_FALSE(photoFolderExists(Registerinfo::merchantsImageFileFolder()));
    EXPECT_FALSE(photoFolderExists(CertificationPersonInfo::certificationPersonImageFileFolder()));
}

} // namespace
} // namespace apptest
