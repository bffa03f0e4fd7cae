#include "onboarding/drafts/DraftIndex.h"

#include "core/AccountInfo.h"
#include "core/Units.h"
#include "platform/Log.h"

namespace draftindex {
namespace {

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

std::optional<QList<DraftModel::Ptr>> read()
{
    kit::Error error;
    auto index = DraftModel::loadDraftIndex(&error);
    if (!index)
        KIT_LOG_ERROR("保存文件失败%1", Units::saveDraftDataToLocalPlistPath());
    return index;
}

QString operatorAccount()
{
    return AccountInfo::sharedAccountInfo()->account();
}

} // namespace

bool appendIfMissing(const QString &key, DraftModel::Status status)
{
    auto index = read();
    if (!index)
        return false;
    if (Units::searchMerchants(*index, key))
        return true;
    index->append(DraftModel::entry(status, operatorAccount(), key));
    return write(*index);
}

bool keepForSubmission(const QString &key)
{
    auto index = read();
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
    auto index = read();
    if (!index)
        return false;
    const auto found = Units::searchMerchants2(*index, key);
    if (!found.found)
        return true;
    index->removeAt(found.index);
    return write(*index);
}

} // namespace draftindex
