#include "core/messages/LMMessageList.h"
#include "core/AccountInfo.h"
#include "core/messages/MemberMessageCache.h"

#include <QtConcurrent/QtConcurrentRun>

LMMessageModel::List LMMessageList::messages()
{
    if (!loaded_) {
        const QString path = cacheFilePath();
        messages_ = prefetched_.isValid() && prefetchedPath_ == path
                        ? prefetched_.result()
                        : messagecache::typed<LMMessageModel>(messagecache::load(path));
        prefetched_ = {};
        loaded_ = true;
    }
    return messages_;
}

void LMMessageList::prefetch()
{
    if (loaded_ || prefetched_.isValid())
        return;
    prefetchedPath_ = cacheFilePath();
    prefetched_ = QtConcurrent::run([path = prefetchedPath_] { return messagecache::typed<LMMessageModel>(messagecache::load(path)); });
}

void LMMessageList::setMessages(const LMMessageModel::List &messages)
{
    prefetched_ = {};
    messages_ = messages;
    loaded_ = true;
}

void LMMessageList::addMessagesToMessageList(const LMMessageModel::List &arriving)
{
    messages_ = messagecache::merge(messages(), arriving, messagecache::firstAccessDate(firstAccessDateKey()));
    saveMessages();
}

bool LMMessageList::shouldMarkNewMessagesAsReadForMessage(const LMMessageModel &message) const
{
    return messagecache::shouldMarkAsRead(messagecache::firstAccessDate(firstAccessDateKey()), message.createTime());
}

void LMMessageList::setMessageFirstAccessDateIfNecessary()
{
    messagecache::setFirstAccessDateIfNecessary(firstAccessDateKey());
}

void LMMessageList::saveMessages()
{
    messagecache::save(kit::KeyedArchiver::toModelList(messages()), cacheFilePath());
}

int LMMessageList::unReadMessagesCount()
{
    int n = 0;
    for (const auto &m : messages())
        if (!m->hasBeenRead())
            ++n;
    return n;
}

QString LMMessageList::messageCacheFolderPath()
{
    return messagecache::memberFolder(AccountInfo::sharedAccountInfo()->memberId());
}

QString LMMessageList::cacheFilePath() const
{
    return messagecache::memberFolder(memberId_) + QStringLiteral("/messageList.plist");
}

QString LMMessageList::firstAccessDateKey() const
{
    return QStringLiteral("%1_memberFirstAccessMessageDateKey").arg(memberId_);
}
