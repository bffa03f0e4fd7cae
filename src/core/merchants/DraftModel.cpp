/*
 * Creates draft index entries and loads or saves the whole index as a keyed archive at the draft
 * plist path; loadDraftIndex separates a missing file from an unreadable one.
 */
#include "core/merchants/DraftModel.h"
#include "core/Units.h"

DraftModel::Ptr DraftModel::entry(uint status, const QString &operatorAccount, const QString &account)
{
    auto e = create();
    e->setStatus(status);
    e->setOperatorAccount(operatorAccount);
    e->setAccount(account);
    return e;
}

std::optional<QList<DraftModel::Ptr>> DraftModel::loadDraftIndex(kit::Error *error)
{
    kit::Error readError;
    auto index = kit::KeyedArchiver::unarchiveListWithFile<DraftModel>(Units::saveDraftDataToLocalPlistPath(), &readError);
    if (index)
        return index;
    // A missing file becomes an empty index and leaves error untouched.
    if (readError.is(kit::ArchiveErrorDomain, kit::ArchiveFileNotFound))
        return QList<Ptr>();
    if (error)
        *error = readError;
    return std::nullopt;
}

bool DraftModel::saveDraftIndex(const QList<Ptr> &index, kit::Error *error)
{
    return kit::KeyedArchiver::archiveRootObject(kit::KeyedArchiver::toModelList(index),
                                                 Units::saveDraftDataToLocalPlistPath(), error);
}
