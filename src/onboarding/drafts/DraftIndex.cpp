#include "onboarding/drafts/DraftIndex.h"

#include "core/AccountInfo.h"
#include "core/Units.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Log.h"
#include "platform/ObjectCache.h"
#include "platform/Sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace draftindex {
namespace {

bool rebuildNoticePending = false;
const bool resetHookInstalled = [] {
    kit::Sandbox::addResetHook([] { rebuildNoticePending = false; });
    return true;
}();

bool write(const QList<DraftModel::Ptr> &index)
{
    const QString path = Units::saveDraftDataToLocalPlistPath();
    kit::Error error;
    if (DraftModel::saveDraftIndex(index, &error)) {
        KIT_LOG_VERBOSE("成功保存文件%1", path);
        return true;
    }
    KIT_LOG_ERROR("保存文件失败%1", path);
    return false;
}

QString operatorAccount()
{
    return AccountInfo::sharedAccountInfo()->account();
}

// "<memberId>_": the start of every key of the logged-in staff member's new applications.
QString memberPrefix()
{
    return QString::number(AccountInfo::sharedAccountInfo()->memberId()) + QLatin1Char('_');
}

QString photoFolderOf(const QString &key)
{
    MerchantsInfo record;
    record.setMemberId(key);
    return record.merchantsImageFileFolder();
}

void removeUnlisted(const QList<DraftModel::Ptr> &index)
{
    const QString prefix = memberPrefix();
    QSet<QString> kept;
    for (const DraftModel::Ptr &entry : index)
        if (entry)
            kept.insert(entry->account());
    if (const MerchantsInfo::Ptr shared = MerchantsInfo::sharedMerchantsInfo())
        kept.insert(shared->memberId());
    const auto unlisted = [&](const QString &key) {
        return key.startsWith(prefix) && key.size() > prefix.size() && !kept.contains(key);
    };
    kit::ObjectCache &cache = kit::ObjectCache::sharedCache();
    for (const QString &key : cache.keys()) {
        if (!unlisted(key))
            continue;
        cache.removeCacheForKey(key);
        KIT_LOG_VERBOSE("删除资料柜外的资料%1", key);
    }
    // Photo folders outlive their records (a record expires, a removal is cut short): each folder
    // of this member's keys goes with its entry.
    const QString anyFolder = photoFolderOf(prefix + QLatin1Char('0'));
    if (anyFolder.isEmpty())
        return;
    const QDir parent = QFileInfo(anyFolder).dir();
    for (const QString &name : parent.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!unlisted(name) || photoFolderOf(name) != parent.filePath(name))
            continue;
        if (QDir(parent.filePath(name)).removeRecursively())
            KIT_LOG_VERBOSE("删除资料柜外的图片文件夹%1", name);
        else
            KIT_LOG_ERROR("删除创建商户时保存图片的文件夹失败,%1", parent.filePath(name));
    }
}

// One entry per cached record of the logged-in staff member, newest application first.
QList<DraftModel::Ptr> rebuiltFromRecords()
{
    const QString prefix = memberPrefix();
    struct Found {
        QString key;
        QString createTime;
    };
    QList<Found> found;
    for (const QString &key : kit::ObjectCache::sharedCache().keys()) {
        if (!key.startsWith(prefix) || key.size() == prefix.size())
            continue;
        const MerchantsInfo::Ptr record = MerchantsInfo::searchMerchantsInfoWithMemberId(key);
        found.append({key, record ? record->createTime() : QString()});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.createTime != b.createTime ? a.createTime > b.createTime : a.key < b.key;
    });
    QList<DraftModel::Ptr> index;
    for (const Found &f : found)
        index.append(DraftModel::entry(DraftModel::WaitingToBeModified, operatorAccount(), f.key));
    return index;
}

// The index; rebuilt tells whether it had to be rebuilt from the records.
std::optional<QList<DraftModel::Ptr>> loadOrRebuild(bool *rebuilt)
{
    (void)resetHookInstalled;
    *rebuilt = false;
    kit::Error error;
    if (auto index = DraftModel::loadDraftIndex(&error))
        return index;
    const QString path = Units::saveDraftDataToLocalPlistPath();
    const QString aside = path + QStringLiteral(".damaged");
    KIT_LOG_ERROR("资料柜索引已损坏%1", path);
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        // Without the damaged file kept, nothing may replace it.
        KIT_LOG_ERROR("保存文件失败%1", aside);
        return std::nullopt;
    }
    QList<DraftModel::Ptr> index = rebuiltFromRecords();
    if (!write(index))
        return std::nullopt;
    rebuildNoticePending = true;
    *rebuilt = true;
    return index;
}

} // namespace

std::optional<QList<DraftModel::Ptr>> load()
{
    bool rebuilt = false;
    return loadOrRebuild(&rebuilt);
}

std::optional<QList<DraftModel::Ptr>> loadRemovingUnlisted()
{
    // A rebuilt index lists every record that could be read; what it misses may belong to a
    // damaged record, so nothing goes until the index has been read whole.
    bool rebuilt = false;
    auto index = loadOrRebuild(&rebuilt);
    if (index && !rebuilt)
        removeUnlisted(*index);
    return index;
}

bool takeRebuildNotice()
{
    return std::exchange(rebuildNoticePending, false);
}

bool addIfMissing(const QString &key, DraftModel::Status status, Position position)
{
    auto index = load();
    if (!index)
        return false;
    if (Units::searchMerchants(*index, key))
        return true;
    const DraftModel::Ptr entry = DraftModel::entry(status, operatorAccount(), key);
    if (position == Position::First)
        index->prepend(entry);
    else
        index->append(entry);
    return write(*index);
}

bool keepForSubmission(const QString &key)
{
    auto index = load();
    if (!index)
        return false;
    const auto found = Units::searchMerchants2(*index, key);
    if (found.found) {
        found.entry->setStatus(DraftModel::WaitingToBeSubmitted);
        found.entry->setOperatorAccount(operatorAccount());
    } else {
        index->append(DraftModel::entry(DraftModel::WaitingToBeSubmitted, operatorAccount(), key));
    }
    return write(*index);
}

bool removeEntry(const QString &key)
{
    auto index = load();
    if (!index)
        return false;
    const auto found = Units::searchMerchants2(*index, key);
    if (!found.found)
        return true;
    index->removeAt(found.index);
    return write(*index);
}

void startApplicationRecord(const QString &mobile, const QString &merchantsType, const QString &payDayLimited)
{
    MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(mobile));
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    record->setCreateTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    record->setMerchantType(merchantsType == QLatin1String("7") ? 1 : 2);
    record->setPayDayLimited(payDayLimited);
    record->setAccount(mobile);
    record->saveToCache();
}

} // namespace draftindex
