#include "onboarding/drafts/DraftIndex.h"

#include "core/AccountInfo.h"
#include "core/Units.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/ObjectCache.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "platform/ui/AlertView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <utility>

namespace draftindex {
namespace {

const QString DamagedRecordSetAsideText =
    QStringLiteral("该手机号之前的进件资料已损坏，无法读取，已另行保存，现重新开始填写");

bool rebuildNoticePending = false;
bool leftoversRemoved = false;
const bool resetHookInstalled = [] {
    kit::Sandbox::addResetHook([] {
        rebuildNoticePending = false;
        leftoversRemoved = false;
    });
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

// True for a key of a new application: "<memberId>_<mobile>" (a correction's record is cached
// under the bare mobile).
bool isApplicationKey(const QString &key)
{
    const qsizetype cut = key.indexOf(QLatin1Char('_'));
    if (cut <= 0 || cut + 1 >= key.size())
        return false;
    for (qsizetype i = 0; i < cut; ++i)
        if (!key.at(i).isDigit())
            return false;
    return true;
}

// The folder that holds the logged-in staff member's photo folders, one per record key.
QDir photoFoldersParent()
{
    const QString anyFolder = photoFolderOf(memberPrefix() + QLatin1Char('0'));
    return anyFolder.isEmpty() ? QDir() : QFileInfo(anyFolder).dir();
}

bool isUsable(const QDir &dir)
{
    return !dir.path().isEmpty() && dir.path() != QLatin1String(".");
}

// A record found for the index, with its start time ("" when it cannot be read).
struct FoundRecord {
    QString key;
    QString createTime;
};

// Newest first, as the wizard start orders the index; the key settles ties.
void sortNewestFirst(QList<FoundRecord> &found)
{
    std::stable_sort(found.begin(), found.end(), [](const FoundRecord &a, const FoundRecord &b) {
        return a.createTime != b.createTime ? a.createTime > b.createTime : a.key < b.key;
    });
}

// The logged-in staff member's readable records that no entry names become drafts waiting to be
// modified again, at the end of the index: an entry can go missing without its record (a write of
// the index that failed at the wizard start or the sign-up, both of which go on), and a record is
// never deleted for it. Deletions take the record first, so a draft deleted or an application
// sent never comes back this way. True when entries were added.
bool relistUnlisted(QList<DraftModel::Ptr> &index)
{
    const QString prefix = memberPrefix();
    QSet<QString> listed;
    for (const DraftModel::Ptr &entry : std::as_const(index))
        if (entry)
            listed.insert(entry->account());
    QList<FoundRecord> found;
    for (const QString &key : kit::ObjectCache::sharedCache().keys()) {
        if (!key.startsWith(prefix) || !isApplicationKey(key) || listed.contains(key))
            continue;
        // A damaged record is listed only by an entry that names it (or a rebuild): what is left
        // of it cannot tell whether it was a draft at all.
        if (const MerchantsInfo::Ptr record = MerchantsInfo::searchMerchantsInfoWithMemberId(key))
            found.append({key, record->createTime()});
    }
    sortNewestFirst(found);
    for (const FoundRecord &f : std::as_const(found)) {
        index.append(DraftModel::entry(DraftModel::WaitingToBeModified, operatorAccount(), f.key));
        KIT_LOG_VERBOSE("资料柜外的资料重新列入资料柜%1", f.key);
    }
    return !found.isEmpty();
}

// Photo folders outlive their records (a record expires, a removal is cut short after its record):
// each folder of this member's keys whose record file is gone is removed. The shared record's
// folder stays (its record may not be saved yet), and so does every folder with a record file,
// readable or not.
void removeOrphanPhotoFolders()
{
    const QString prefix = memberPrefix();
    const MerchantsInfo::Ptr shared = MerchantsInfo::sharedMerchantsInfo();
    const QString sharedKey = shared ? shared->memberId() : QString();
    const QDir parent = photoFoldersParent();
    if (!isUsable(parent))
        return;
    kit::ObjectCache &cache = kit::ObjectCache::sharedCache();
    for (const QString &name : parent.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name == sharedKey || !isApplicationKey(name) || photoFolderOf(name) != parent.filePath(name)
            || cache.hasFileForKey(name))
            continue;
        if (QDir(parent.filePath(name)).removeRecursively())
            KIT_LOG_VERBOSE("删除资料柜外的图片文件夹%1", name);
        else
            KIT_LOG_ERROR("删除创建商户时保存图片的文件夹失败,%1", parent.filePath(name));
    }
}

// The record keys named by photo folders of every login on the device (Documents/<login>/<key>,
// or Documents/<key> without a login name) whose record file exists: a record whose key can no
// longer be read from its file is found this way, since the file is named after its key.
QStringList keysOfPhotoFoldersWithRecordFiles()
{
    kit::ObjectCache &cache = kit::ObjectCache::sharedCache();
    const QDir documents(kit::Paths::documents());
    QList<QDir> parents{documents};
    for (const QString &login : documents.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        parents.append(QDir(documents.filePath(login)));
    QStringList keys;
    for (const QDir &parent : std::as_const(parents))
        for (const QString &name : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (isApplicationKey(name) && !keys.contains(name) && cache.hasFileForKey(name))
                keys.append(name);
    return keys;
}

// One entry per cached application record of any staff member, readable or not, newest first.
// The logged-in member's entries name that member as operator. Another member's entries are
// written with an empty operator, since only the member id is known of them (the key holds no
// account): that member's draft box takes them over (takeOverUnclaimed).
QList<DraftModel::Ptr> rebuiltFromRecords()
{
    const QString prefix = memberPrefix();
    QStringList keys = kit::ObjectCache::sharedCache().keys();
    // A record whose key cannot be read from its file is found by its photo folder, whichever
    // staff member's it is.
    for (const QString &key : keysOfPhotoFoldersWithRecordFiles())
        if (!keys.contains(key))
            keys.append(key);
    QList<FoundRecord> found;
    for (const QString &key : std::as_const(keys)) {
        if (!isApplicationKey(key))
            continue;
        const MerchantsInfo::Ptr record = MerchantsInfo::searchMerchantsInfoWithMemberId(key);
        found.append({key, record ? record->createTime() : QString()});
    }
    sortNewestFirst(found);
    QList<DraftModel::Ptr> index;
    for (const FoundRecord &f : std::as_const(found))
        index.append(DraftModel::entry(DraftModel::WaitingToBeModified,
                                       f.key.startsWith(prefix) ? operatorAccount() : QString(), f.key));
    return index;
}

// The logged-in member's entries left without an operator by a rebuild become that member's.
// True when one was taken over.
bool takeOverUnclaimed(QList<DraftModel::Ptr> &index)
{
    const QString prefix = memberPrefix();
    const QString account = operatorAccount();
    if (account.isEmpty())
        return false;
    bool changed = false;
    for (const DraftModel::Ptr &entry : index) {
        if (entry && entry->operatorAccount().isEmpty() && entry->account().startsWith(prefix)) {
            entry->setOperatorAccount(account);
            changed = true;
        }
    }
    return changed;
}

enum class Read { Whole, Missing, Rebuilt };

// The index, and how it was had.
std::optional<QList<DraftModel::Ptr>> loadOrRebuild(Read *how)
{
    (void)resetHookInstalled;
    *how = Read::Whole;
    const QString path = Units::saveDraftDataToLocalPlistPath();
    // Saves of the index cut short by a kill leave their temporary files: the first reading of
    // the run, before any save of it, clears them.
    if (!std::exchange(leftoversRemoved, true))
        kit::removeLeftoverSaves(path);
    if (!QFileInfo::exists(path)) {
        *how = Read::Missing;
        return QList<DraftModel::Ptr>();
    }
    kit::Error error;
    if (auto index = DraftModel::loadDraftIndex(&error)) {
        if (!index->isEmpty() || QFileInfo::exists(path))
            return index;
        *how = Read::Missing;   // it went while it was read
        return index;
    }
    KIT_LOG_ERROR("资料柜索引已损坏%1", path);
    // The damaged index gets a second name before the rebuilt one replaces it, so that at no
    // moment is there no index and no earlier copy is ever replaced.
    const std::optional<QString> aside = kit::keepAside(path, QStringLiteral(".damaged"), false);
    if (!aside) {
        // Without the damaged file kept, nothing may replace it.
        KIT_LOG_ERROR("保存文件失败%1", path + QStringLiteral(".damaged"));
        return std::nullopt;
    }
    QList<DraftModel::Ptr> index = rebuiltFromRecords();
    if (!write(index)) {
        // The damaged index is still in place and the copy is only its second name, unless the
        // index went meanwhile: then the copy is all that is left of it.
        if (QFileInfo::exists(path))
            QFile::remove(*aside);
        return std::nullopt;
    }
    rebuildNoticePending = true;
    *how = Read::Rebuilt;
    return index;
}

} // namespace

std::optional<QList<DraftModel::Ptr>> load()
{
    Read how = Read::Whole;
    return loadOrRebuild(&how);
}

std::optional<QList<DraftModel::Ptr>> loadForDraftBox()
{
    Read how = Read::Whole;
    auto index = loadOrRebuild(&how);
    if (!index)
        return index;
    // Taken over and listed again for this visit even when the index cannot be written: the next
    // visit tries again.
    const bool takenOver = takeOverUnclaimed(*index);
    const bool relisted = relistUnlisted(*index);
    if ((takenOver || relisted) && !write(*index))
        return index;
    // A rebuilt index lists every record it found; a missing one (cut short while it was being
    // replaced, or never written) says nothing of what the records are: nothing goes until an
    // index file that exists has been read whole.
    if (how == Read::Whole)
        removeOrphanPhotoFolders();
    return index;
}

bool isOwnEntry(const DraftModel &entry)
{
    // The key names the member who started the application, and a row is opened and deleted
    // under the logged-in member's own id: an entry of another id is never this member's, even
    // when both members go by one name (or none). An entry without an operator was written by a
    // rebuild or by a member without a name.
    if (!entry.account().startsWith(memberPrefix()))
        return false;
    return entry.operatorAccount().isEmpty() || entry.operatorAccount() == operatorAccount();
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
    if (MerchantsInfo::setupSharedMerchantsInfoWithMemberId(MerchantsInfo::newApplicationKey(mobile)))
        kit::AlertView::show(QStringLiteral("温馨提示"), DamagedRecordSetAsideText, QStringLiteral("确定"));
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
