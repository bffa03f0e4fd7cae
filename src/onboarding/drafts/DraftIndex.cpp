#include "onboarding/drafts/DraftIndex.h"

#include "core/AccountInfo.h"
#include "core/Units.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Log.h"
#include "platform/ObjectCache.h"
#include "platform/Sandbox.h"

#include <QDateTime>
#include <QFile>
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

// One entry per cached record of the logged-in staff member, newest application first.
QList<DraftModel::Ptr> rebuiltFromRecords()
{
    const QString prefix = QString::number(AccountInfo::sharedAccountInfo()->memberId()) + QLatin1Char('_');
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

} // namespace

std::optional<QList<DraftModel::Ptr>> load()
{
    (void)resetHookInstalled;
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
