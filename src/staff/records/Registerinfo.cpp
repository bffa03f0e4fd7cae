#include "staff/records/Registerinfo.h"

Registerinfo::Ptr Registerinfo::existingRegisterinfo()
{
    return staffrecords::SharedStaffRecord<Registerinfo>::instance().existing();
}

Registerinfo::Ptr Registerinfo::sharedRegisterinfo()
{
    return staffrecords::SharedStaffRecord<Registerinfo>::instance().shared();
}

void Registerinfo::deleteFromMemory()
{
    staffrecords::SharedStaffRecord<Registerinfo>::instance().release();
}

bool Registerinfo::saveImage(const QImage &image, const QString &path)
{
    return staffrecords::savePng(image, path, merchantsImageFileFolder());
}

QString Registerinfo::merchantsImageFileFolder()
{
    return staffrecords::folderPath(QStringLiteral("registerImage"));
}

bool Registerinfo::deleteImageFolder()
{
    return staffrecords::removeFolder(merchantsImageFileFolder(), "regist_删除创建帐户时保存图片的文件夹成功", "regist_删除创建帐户时保存图片的文件夹失败,%1");
}

QString Registerinfo::localImagePath(int slot) const
{
    static const char *const tails[] = {"regist_identifyFaceImage.png", "regist_identifyReverseImage.png", "regist_userAndIdentifyImage.png"};
    if (slot < 0 || slot > 2)
        return {};
    return staffrecords::photoPath(merchantsImageFileFolder(), userMobile_ + system_ + QLatin1String(tails[slot]));
}

bool Registerinfo::creatImageFolderIfNecessary()
{
    // Files already in the folder are kept.
    return staffrecords::createFolder(merchantsImageFileFolder(), "regist_创建保存图片的文件夹成功",
                                      "regist_创建保存图片的文件夹失败,%1");
}

QString Registerinfo::regist_identifyFaceImagePath() const { return localImagePath(StaffSlotIdFront); }
QString Registerinfo::regist_identifyReverseImagePath() const { return localImagePath(StaffSlotIdBack); }
QString Registerinfo::regist_userAndIdentifyImagePath() const { return localImagePath(StaffSlotIdInHand); }
