/*
 * Gives the certification record its static entry points on top of the shared staff-record
 * helpers. The one record is fetched, created or released through SharedStaffRecord. Its three
 * photos are PNG files under Documents/CertificationImage, named from userMobile. Making the
 * folder first empties it, and discard or removeUnheldFiles remove it, so the photo files go with
 * the record.
 */
#include "staff/records/CertificationPersonInfo.h"

#include <QFileInfo>

CertificationPersonInfo::Ptr CertificationPersonInfo::existingCertificationPersonInfo()
{
    return staffrecords::SharedStaffRecord<CertificationPersonInfo>::instance().existing();
}

CertificationPersonInfo::Ptr CertificationPersonInfo::sharedCertificationPersonInfo()
{
    return staffrecords::SharedStaffRecord<CertificationPersonInfo>::instance().shared();
}

void CertificationPersonInfo::deleteFromMemory()
{
    staffrecords::SharedStaffRecord<CertificationPersonInfo>::instance().release();
}

bool CertificationPersonInfo::saveImage(const QImage &image, const QString &path)
{
    return staffrecords::savePng(image, path, certificationPersonImageFileFolder());
}

QString CertificationPersonInfo::certificationPersonImageFileFolder()
{
    return staffrecords::folderPath(QStringLiteral("CertificationImage"));
}

bool CertificationPersonInfo::deleteImageFolder()
{
    // Fails, logging an error, when the folder is not there; creatImageFolderIfNecessary and
    // removeUnheldFiles therefore check for it before calling.
    return staffrecords::removeFolder(certificationPersonImageFileFolder(), "删除实名验证保存图片的文件夹成功", "删除实名验证保存图片的文件夹失败,%1");
}

QString CertificationPersonInfo::localImagePath(int slot) const
{
    static const char *const tails[] = {"identifyFaceImage.png", "identifyReverseImage.png", "userAndIdentifyImage.png"};
    if (slot < 0 || slot > 2)
        return {};
    // The mobile number is the file name's prefix: with userMobile "m1", slot 0 gives
    // CertificationImage/m1identifyFaceImage.png. photoPath returns empty when the joined name
    // holds a separator.
    return staffrecords::photoPath(certificationPersonImageFileFolder(), userMobile() + QLatin1String(tails[slot]));
}

bool CertificationPersonInfo::creatImageFolderIfNecessary()
{
    // Photos of an earlier, interrupted certification are not offered again.
    if (QFileInfo::exists(certificationPersonImageFileFolder()))
        deleteImageFolder();
    return staffrecords::createFolder(certificationPersonImageFileFolder(), "创建保存图片的文件夹成功",
                                      "创建保存图片的文件夹失败,%1");
}

QString CertificationPersonInfo::identifyFaceImagePath() const { return localImagePath(StaffSlotIdFront); }
QString CertificationPersonInfo::identifyReverseImagePath() const { return localImagePath(StaffSlotIdBack); }
QString CertificationPersonInfo::userAndIdentifyImagePath() const { return localImagePath(StaffSlotIdInHand); }

void CertificationPersonInfo::discard(const CertificationPersonInfo &)
{
    // The argument is not read: there is one photo folder, shared by whatever record is current.
    deleteImageFolder();
}

void CertificationPersonInfo::removeUnheldFiles()
{
    if (!existingCertificationPersonInfo() && QFileInfo(certificationPersonImageFileFolder()).isDir())
        deleteImageFolder();
}
