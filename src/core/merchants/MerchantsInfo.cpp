#include "core/merchants/MerchantsInfo.h"
#include "core/AccountInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ObjectCache.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMetaType>
#include <mutex>
#include <sys/stat.h>

namespace {

const MerchantsPhoto kPhotos[MerchantsPhotoCount] = {
    {0, "身份证正面照", "identifyFaceImage.jpg", "legalIdPositive", 16, "legalIdPositiveSource"},
    {1, "身份证反面照", "identifyReverseImage.jpg", "legalIdNegative", 17, "legalIdNegativeSource"},
    {2, "手持身份证照", "userAndIdentifyImage.jpg", "picture1", 18, "picture1Source"},
    {3, "银行卡照", "bankCardImage.jpg", "bankCardPositive", 19, "bankCardPositiveSource"},
    {4, "营业执照", "businessLicenceImage.jpg", "businessLicense", 20, "businessLicenseSource"},
    {5, "组织机构代码照", "organizationCodeImage.jpg", "orgCode", 31, "orgCodeSource"},
    {6, "税务登记证照", "taxRegistrationCertificateImage.jpg", "taxRegistration", 32, "taxRegistrationSource"},
    {7, "开户许可证照", "opensAccountLicenceImage.jpg", "picture6", 33, "picture6Source"},
    {8, "租赁协议照", "leaseAgreementImage.jpg", "leaseAgreement", 21, "leaseAgreementSource"},
    {9, "店铺门头照", "shopsDoorHeaderImage.jpg", "picture2", 22, "picture2Source"},
    {10, "店铺全景照", "shopsOverallViewImage.jpg", "picture4", 24, "picture4Source"},
    {11, "产品照", "productImage.jpg", "picture5", 25, "picture5Source"},
    {12, "收银台照", "merchantsToTheCheckoutCounterImage.jpg", "picture3", 30, "picture3Source"},
    {13, "商户合影照", "partnersImage.jpg", "userMerchantPic", 23, "userMerchantPicSource"},
    {14, "补充资料", "supplementaryImage.jpg", "picture7", 36, "picture7Source"},
};
const MerchantsPhoto kContractSign = {-1, "商户签名", "contractSignImage.jpg", "signContract", 29, nullptr};

// The shared record; the set-up runs under the lock, and every reader takes it too.
std::mutex sharedMutex;
MerchantsInfo::Ptr &sharedRecord()
{
    static MerchantsInfo::Ptr record;
    return record;
}

// A new sandbox (each test) starts without a shared record, as a new launch does.
const bool hookInstalled = [] {
    kit::Sandbox::addResetHook([] {
        std::lock_guard lock(sharedMutex);
        sharedRecord().reset();
    });
    return true;
}();

QList<int> normalizedUploadStates(QList<int> states)
{
    // Always one state per index; older records held twelve, missing ones are not sent yet.
    while (states.size() < MerchantsUploadStateCount)
        states.append(MerchantsUploadNotSent);
    states.resize(MerchantsUploadStateCount);
    return states;
}

// Moves the photo folder of key beside the damaged record that was set aside as recordCopy (the
// copy's name with ".photos"), where nothing that lists or clears photo folders looks.
void setPhotoFolderAside(const QString &key, const QString &recordCopy)
{
    MerchantsInfo probe;
    probe.setMemberId(key);
    const QString folder = probe.merchantsImageFileFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString aside = recordCopy + QStringLiteral(".photos");
    if (QDir().rename(folder, aside)) {
        kit::syncFolderOf(folder);
        kit::syncFolderOf(aside);
        KIT_LOG_ERROR("资料已损坏,图片已另存%1", key);
    } else {
        KIT_LOG_ERROR("资料已损坏,图片另存失败%1", key);
    }
}

} // namespace

MerchantsInfo::MerchantsInfo()
    : merchantShopAddress_(MerchantsAddress::create()),
      imageUploadStatus_(MerchantsUploadStateCount, MerchantsUploadNotSent)
{
    (void)hookInstalled;
}

// ---- record keys ----

bool MerchantsInfo::isPlainFolderName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    return true;
}

QString MerchantsInfo::newApplicationKey(int staffMemberId, const QString &mobile)
{
    return QString::number(staffMemberId) + QLatin1Char('_') + mobile;
}

QString MerchantsInfo::newApplicationKey(const QString &mobile)
{
    return newApplicationKey(AccountInfo::sharedAccountInfo()->memberId(), mobile);
}

// ---- the shared record ----

bool MerchantsInfo::setupSharedMerchantsInfoWithMemberId(const QString &key)
{
    Ptr record;
    bool setAside = false;
    {
        std::lock_guard lock(sharedMutex);
        Ptr &shared = sharedRecord();
        shared = loadMerchantsInfoWithMemberId(key);
        if (!shared && isDamagedInCache(key)) {
            // The new record's first save would overwrite what is left of the damaged one: it is
            // kept beside the cache entry instead, and its photos with it, so that the new record
            // starts without them and no retake or deletion of it touches them.
            const std::optional<QString> aside = kit::ObjectCache::sharedCache().setAsideDamagedForKey(key);
            setAside = aside.has_value();
            if (setAside) {
                KIT_LOG_ERROR("资料已损坏,已另存%1", key);
                setPhotoFolderAside(key, *aside);
            } else {
                KIT_LOG_ERROR("资料已损坏,另存失败%1", key);
            }
        }
        if (!shared)
            shared = std::make_shared<MerchantsInfo>();
        shared->setMemberId(key);
        shared->imageUploadStatus_ = normalizedUploadStates(shared->imageUploadStatus_);
        shared->clearErrorClickedDic();
        record = shared;
    }
    record->creatImageFolderIfNecessary();
    return setAside;
}

MerchantsInfo::Ptr MerchantsInfo::sharedMerchantsInfo()
{
    std::lock_guard lock(sharedMutex);
    return sharedRecord();
}

void MerchantsInfo::setMerchantsInfo(Ptr record)
{
    Ptr old;
    {
        std::lock_guard lock(sharedMutex);
        if (sharedRecord() == record)
            return;
        old = std::exchange(sharedRecord(), std::move(record));
    }
    // The old record is released outside the lock.
}

void MerchantsInfo::deleteFromMemory()
{
    setMerchantsInfo(nullptr);
}

MerchantsInfo::Ptr MerchantsInfo::loadMerchantsInfoWithMemberId(const QString &key)
{
    return kit::ObjectCache::sharedCache().modelForKey<MerchantsInfo>(key);
}

bool MerchantsInfo::isDamagedInCache(const QString &key)
{
    (void)ensureRegistered();
    return kit::ObjectCache::sharedCache().isDamagedForKey(key);
}

MerchantsInfo::Ptr MerchantsInfo::searchMerchantsInfoWithMemberId(const QString &key)
{
    // Every read decodes the entry afresh, so the result shares nothing with the shared record.
    return loadMerchantsInfoWithMemberId(key);
}

bool MerchantsInfo::saveImage(const QImage &image, const QString &path)
{
    kit::Error error;
    if (image.isNull() || path.isEmpty() || !kit::Image::writeJpeg(image, path, 0.7, &error)) {
        KIT_LOG_ERROR("保存文件失败%1", path);
        return false;
    }
    KIT_LOG_VERBOSE("成功保存文件%1", path);
    return true;
}

// ---- the cache ----

bool MerchantsInfo::saveToCache() const
{
    if (memberId_.isEmpty()) {
        KIT_LOG_ERROR("a merchant record without a key is not cached");
        return false;
    }
    kit::Error error;
    // A pointer that does not own the record: it lives only while the entry is written.
    const kit::ModelPtr self(kit::ModelPtr(), const_cast<MerchantsInfo *>(this));
    if (!kit::ObjectCache::sharedCache().setObject(self, memberId_, CacheLifetimeSeconds, &error)) {
        KIT_LOG_ERROR("保存商户资料失败%1 %2", memberId_, error.description());
        return false;
    }
    return true;
}

bool MerchantsInfo::deleteFromCache() const
{
    // The record goes first: once it is gone the application is gone, and a folder left by a
    // removal cut short is only photos without a record, which the draft box clears.
    kit::Error error;
    if (!kit::ObjectCache::sharedCache().removeCacheForKey(memberId_, &error)) {
        KIT_LOG_ERROR("删除商户资料失败%1 %2", memberId_, error.description());
        return false;
    }
    deleteImageFolder();
    return true;
}

// ---- the photo folder and files ----

QString MerchantsInfo::merchantsImageFileFolder() const
{
    const QString login = AccountInfo::sharedAccountInfo()->accountName();
    if (!isPlainFolderName(memberId_) || (!login.isEmpty() && !isPlainFolderName(login)))
        return {};
    QString folder = kit::Paths::documents();
    if (!login.isEmpty())
        folder += QLatin1Char('/') + login;
    return folder + QLatin1Char('/') + memberId_;
}

bool MerchantsInfo::creatImageFolderIfNecessary() const
{
    const QString folder = merchantsImageFileFolder();
    if (folder.isEmpty()) {
        KIT_LOG_ERROR("创建保存图片的文件夹失败,%1", QStringLiteral("the record key does not name a folder"));
        return false;
    }
    if (QFileInfo(folder).isDir())
        return true;
    if (!kit::makePrivateFolder(folder)) {
        KIT_LOG_ERROR("创建保存图片的文件夹失败,%1", QStringLiteral("cannot create %1").arg(folder));
        return false;
    }
    KIT_LOG_VERBOSE("创建保存图片的文件夹成功");
    return true;
}

bool MerchantsInfo::deleteImageFolder() const
{
    const QString folder = merchantsImageFileFolder();
    QString why;
    if (folder.isEmpty())
        why = QStringLiteral("the record key does not name a folder");
    else if (!QFileInfo(folder).isDir())
        why = QStringLiteral("%1 does not exist").arg(folder);
    else if (!QDir(folder).removeRecursively())
        why = QStringLiteral("cannot remove %1").arg(folder);
    if (!why.isEmpty()) {
        KIT_LOG_ERROR("删除创建商户时保存图片的文件夹失败,%1", why);
        return false;
    }
    KIT_LOG_VERBOSE("删除创建商户时保存图片的文件夹成功");
    return true;
}

const MerchantsPhoto &MerchantsInfo::photo(int index)
{
    return kPhotos[std::clamp(index, 0, MerchantsPhotoCount - 1)];
}

const MerchantsPhoto &MerchantsInfo::contractSignPhoto()
{
    return kContractSign;
}

QString MerchantsInfo::localImagePath(int index) const
{
    if (index < 0 || index >= MerchantsPhotoCount)
        return {};
    const QString folder = merchantsImageFileFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + QLatin1String(kPhotos[index].fileName);
}

namespace {

// What a photo file decoded to, kept per path while the file is the same (same inode, size and
// modification time): the hub asks for every photo each time it draws a row.
struct DecodedFile {
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool decodes = false;
};

bool sameFile(const DecodedFile &a, const struct stat &b)
{
    return a.inode == b.st_ino && a.size == b.st_size && a.modified.tv_sec == b.st_mtim.tv_sec
           && a.modified.tv_nsec == b.st_mtim.tv_nsec;
}

bool fileDecodesAsImage(const QString &path)
{
    static std::mutex mutex;
    static QHash<QString, DecodedFile> known;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    {
        std::lock_guard lock(mutex);
        const auto it = known.constFind(path);
        if (it != known.constEnd() && sameFile(*it, info))
            return it->decodes;
    }
    QImageReader reader(path);
    const bool decodes = !reader.read().isNull();
    std::lock_guard lock(mutex);
    if (known.size() > 256)
        known.clear();
    known.insert(path, DecodedFile{info.st_ino, info.st_size, info.st_mtim, decodes});
    return decodes;
}

} // namespace

bool MerchantsInfo::photoPresent(int index) const
{
    const QString path = localImagePath(index);
    return !path.isEmpty() && fileDecodesAsImage(path);
}

bool MerchantsInfo::hasCertificatePhoto() const
{
    return photoPresent(MerchantsImageBusinessLicence) || photoPresent(MerchantsImageOrganizationCode)
        || photoPresent(MerchantsImageTaxRegistrationCertificate);
}

namespace {
constexpr int MerchantSlots = 15, IndividualSlots = 6;
// The merchant list's entries of an individual's six slots, in slot order.
constexpr int individualEntries[IndividualSlots] = {0, 1, 2, 3, 13, 14};
} // namespace

QStringList MerchantsInfo::isTakePictreForType(int merchantType) const
{
    const QStringList &stored = isTakePictre_;
    const bool merchant = merchantType == 2;
    if (stored.size() == MerchantSlots && !merchant) {
        QStringList individual;
        for (int entry : individualEntries)
            individual.append(stored.at(entry));
        return individual;
    }
    if (stored.size() == IndividualSlots && merchant) {
        // A list that holds the individual's slots only: how the business photos were obtained is
        // not known. One on the device is sent as taken ("1"); "3" says there is none.
        QStringList converted = stored.mid(0, 4);
        for (int index = 4; index < 13; ++index)
            converted.append(photoPresent(index) ? QStringLiteral("1") : QStringLiteral("3"));
        return converted << stored.at(4) << stored.at(5);
    }
    return stored;
}

void MerchantsInfo::setIsTakePictreForType(int merchantType, const QStringList &list)
{
    // An individual's list written over a merchant's keeps the business slots' entries: their
    // photos stay on the device, and a change back to merchant sends them with their own flags.
    if (merchantType != 2 && list.size() == IndividualSlots && isTakePictre_.size() == MerchantSlots) {
        for (int slot = 0; slot < IndividualSlots; ++slot)
            isTakePictre_[individualEntries[slot]] = list.at(slot);
        return;
    }
    isTakePictre_ = list;
}

QString MerchantsInfo::contractSignImagePath() const
{
    const QString folder = merchantsImageFileFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + QLatin1String(kContractSign.fileName);
}

QString MerchantsInfo::backImagePath(int index) const
{
    return index >= 0 && index < MerchantsPhotoCount ? backPaths_[index] : QString();
}

void MerchantsInfo::setBackImagePath(int index, const QString &path)
{
    if (index >= 0 && index < MerchantsPhotoCount)
        backPaths_[index] = path;
}

QString MerchantsInfo::imageSource(int index) const
{
    return index >= 0 && index < MerchantsPhotoCount ? sources_[index] : QString();
}

void MerchantsInfo::setImageSource(int index, const QString &source)
{
    if (index >= 0 && index < MerchantsPhotoCount)
        sources_[index] = source;
}

// ---- upload states ----

int MerchantsInfo::imageUploadStatusForImage(int index) const
{
    return index >= 0 && index < imageUploadStatus_.size() ? imageUploadStatus_[index] : 0;
}

void MerchantsInfo::setImageUploadStatus(int state, int index)
{
    if (index < 0 || index >= MerchantsUploadStateCount)
        return;
    if (imageUploadStatus_.size() < MerchantsUploadStateCount)
        imageUploadStatus_ = normalizedUploadStates(imageUploadStatus_);
    imageUploadStatus_[index] = state;
}

// ---- fields held in archive form ----

void MerchantsInfo::setMerchantShopAddress(MerchantsAddress::Ptr v)
{
    merchantShopAddress_ = v ? std::move(v) : MerchantsAddress::create();
}

void MerchantsInfo::setMerchantShopAddressModel(const kit::ModelPtr &v)
{
    setMerchantShopAddress(std::dynamic_pointer_cast<MerchantsAddress>(v));
}

QVariantList MerchantsInfo::imageUploadStatusList() const
{
    QVariantList out;
    out.reserve(imageUploadStatus_.size());
    for (int state : imageUploadStatus_)
        out.append(state);
    return out;
}

void MerchantsInfo::setImageUploadStatusList(const QVariantList &v)
{
    imageUploadStatus_.clear();
    imageUploadStatus_.reserve(v.size());
    for (const QVariant &state : v)
        imageUploadStatus_.append(state.toInt());
}

namespace {
// A dictionary held by a QVariant, or none (an invalid value, or anything that is not a map).
std::optional<QVariantMap> optionalMap(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QVariantMap>())
        return v.toMap();
    return std::nullopt;
}
QVariant mapValue(const std::optional<QVariantMap> &map)
{
    return map ? QVariant(*map) : QVariant();
}
} // namespace

QVariant MerchantsInfo::auditStatusDicValue() const { return mapValue(auditStatusDic_); }
void MerchantsInfo::setAuditStatusDicValue(const QVariant &v) { auditStatusDic_ = optionalMap(v); }
QVariant MerchantsInfo::errorClickedDicValue() const { return mapValue(errorClickedDic_); }
void MerchantsInfo::setErrorClickedDicValue(const QVariant &v) { errorClickedDic_ = optionalMap(v); }
