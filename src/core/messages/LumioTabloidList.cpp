/*
 * Keeps the member's bulletin cache in memory and in its file. lumioTabloidmessages reads the file
 * once; later calls and setLumioTabloidmessages work on items_. addMessagesToLumioTabloidList
 * merges arriving bulletins by the read rule of the member's first-access date, then queues a
 * save. Paths and keys follow memberId_, except LumioTabloidCacheFolderPath, which asks the
 * session.
 */
#include "core/messages/LumioTabloidList.h"
#include "core/AccountInfo.h"
#include "core/messages/MemberMessageCache.h"

LumioTabloidModel::List LumioTabloidList::lumioTabloidmessages()
{
    if (!loaded_) {
        // typed drops models of any other type. A missing or unreadable file gives an empty list
        // that still counts as loaded, so the file is not read again.
        items_ = messagecache::typed<LumioTabloidModel>(messagecache::load(cacheFilePath()));
        loaded_ = true;
    }
    return items_;
}

void LumioTabloidList::setLumioTabloidmessages(const LumioTabloidModel::List &items)
{
    items_ = items;
    loaded_ = true;
}

void LumioTabloidList::addMessagesToLumioTabloidList(const LumioTabloidModel::List &arriving)
{
    // The merge goes through lumioTabloidmessages so the file is loaded first; otherwise a first
    // add would save only the arriving items over the cached ones.
    items_ = messagecache::merge(lumioTabloidmessages(), arriving, messagecache::firstAccessDate(firstAccessDateKey()));
    saveLumioTabloidMessages();
}

bool LumioTabloidList::shouldMarkNewLumioTabloidMessagesAsReadForMessage(const LumioTabloidModel &item) const
{
    return messagecache::shouldMarkAsRead(messagecache::firstAccessDate(firstAccessDateKey()), item.createTime());
}

void LumioTabloidList::setLumioTabloidMessageFirstAccessDateIfNecessary()
{
    messagecache::setFirstAccessDateIfNecessary(firstAccessDateKey());
}

void LumioTabloidList::saveLumioTabloidMessages()
{
    // Saving also loads first when nothing is loaded yet, so saving an unloaded list writes back
    // what the file held.
    messagecache::save(kit::KeyedArchiver::toModelList(lumioTabloidmessages()), cacheFilePath());
}

int LumioTabloidList::unReadLumioTabloidCount()
{
    int n = 0;
    for (const auto &m : lumioTabloidmessages())
        if (!m->hasBeenRead())
            ++n;
    return n;
}

QString LumioTabloidList::LumioTabloidCacheFolderPath()
{
    return messagecache::memberFolder(AccountInfo::sharedAccountInfo()->memberId());
}

QString LumioTabloidList::cacheFilePath() const
{
    return messagecache::memberFolder(memberId_) + QStringLiteral("/LumioTabloidList.plist");
}

QString LumioTabloidList::firstAccessDateKey() const
{
    return QStringLiteral("%1_memberFirstAccessLumioTabloidMessageDateKey").arg(memberId_);
}
