/*
 * Holds the registration record's storage: the shared record through SharedStaffRecord, PNG photos
 * under Documents/registerImage named from userMobile and system, and optional object-cache
 * entries keyed by userMobile. Each cached key is also listed under one extra key, so
 * removeUnheldFiles can find entries left by an earlier run and drop them all except the one of
 * the record still held. discard and deleteFromCache remove the folder together with a single
 * record's entry.
 */
#include "staff/records/Registerinfo.h"

#include "core/Units.h"
#include "platform/Log.h"
#include "platform/ObjectCache.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The cache keys under which records have been stored, so that a logout after a restart, when
// no record is in memory any more, still finds the entries.
const QString CachedKeysKey = QStringLiteral("RegisterinfoCacheKeys");

// A missing list gives an empty one; entries that are not strings become empty strings through
// toString.
QStringList cachedKeys()
{
    QStringList keys;
    for (const QVariant &key : kit::ObjectCache::sharedCache().objectForKey(CachedKeysKey).toList())
        keys.append(key.toString());
    return keys;
}

void setCachedKeys(const QStringList &keys)
{
    kit::ObjectCache &cache = kit::ObjectCache::sharedCache();
    // Stores nothing for an empty list: the list's own entry is removed instead.
    if (keys.isEmpty()) {
        cache.removeCacheForKey(CachedKeysKey);
        return;
    }
    QVariantList list;
    for (const QString &key : keys)
        list.append(key);
    cache.setObject(QVariant(list), CachedKeysKey, Registerinfo::CacheLifetimeSeconds);
}

void removeCacheEntry(const QString &key)
{
    if (key.isEmpty())
        return;
    kit::ObjectCache::sharedCache().removeCacheForKey(key);
    // The list is rewritten only when the key was on it; removeAll also drops duplicates of it.
    QStringList keys = cachedKeys();
    if (keys.removeAll(key) > 0)
        setCachedKeys(keys);
}

} // namespace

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

QFuture<bool> Registerinfo::compressAndSaveImage(const QImage &image, const QString &path)
{
    // Rotation and scaling run on the calling thread, and only the write goes to the pool; the
    // folder path is taken here too. A null image stays null, so the future yields false.
    const QImage upright = image.isNull() ? QImage() : Units::rotateAndCompressImage(image, QSizeF(640, 640));
    const QString folder = merchantsImageFileFolder();
    return QtConcurrent::run([upright, path, folder] { return staffrecords::savePng(upright, path, folder); });
}

bool Registerinfo::saveToCache() const
{
    const QString key = userMobile();
    if (key.isEmpty()) {
        KIT_LOG_ERROR("a registration record without a mobile number is not cached");
        return false;
    }
    // The password is cleared on a copy, so the record in memory keeps it.
    auto stored = std::static_pointer_cast<Registerinfo>(copy());
    stored->setPassword(QString());
    kit::Error error;
    if (!kit::ObjectCache::sharedCache().setObject(kit::ModelPtr(stored), key, CacheLifetimeSeconds, &error)) {
        KIT_LOG_ERROR("registration record not cached: %1", error.description());
        return false;
    }
    // The key is listed only after the entry was written, and only once.
    QStringList keys = cachedKeys();
    if (!keys.contains(key)) {
        keys.append(key);
        setCachedKeys(keys);
    }
    return true;
}

void Registerinfo::deleteFromCache() const
{
    deleteImageFolder();
    removeCacheEntry(userMobile());
}

void Registerinfo::discard(const Registerinfo &record)
{
    deleteImageFolder();
    removeCacheEntry(record.userMobile());
}

void Registerinfo::removeUnheldFiles()
{
    const Ptr held = existingRegisterinfo();
    if (!held && QFileInfo(merchantsImageFileFolder()).isDir())
        deleteImageFolder();
    // With no record held, keep is empty and every listed entry is removed; setCachedKeys then
    // also removes the list's own entry.
    const QString keep = held ? held->userMobile() : QString();
    QStringList kept;
    for (const QString &key : cachedKeys()) {
        if (!keep.isEmpty() && key == keep)
            kept.append(key);
        else
            kit::ObjectCache::sharedCache().removeCacheForKey(key);
    }
    setCachedKeys(kept);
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
    // With userMobile "m1" and system "s", slot 0 gives
    // registerImage/m1sregist_identifyFaceImage.png.
    return staffrecords::photoPath(merchantsImageFileFolder(), userMobile() + system_ + QLatin1String(tails[slot]));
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
