/*
 * Keeps one member's message list, read lazily from that member's cache file and written back
 * after each merge. prefetch() may start reading the file on a worker thread. Until then
 * messages(), messageCount() and messageAt() answer from that read under its mutex, waiting on its
 * condition variable only as long as each needs. messages() takes over the read's result once it
 * has finished.
 */
#include "core/messages/LMMessageList.h"
#include "core/AccountInfo.h"
#include "core/messages/MemberMessageCache.h"

#include <QtConcurrent/QtConcurrentRun>

LMMessageModel::List LMMessageList::messages()
{
    if (!loaded_) {
        // Waits for the whole read to end. A file that load() returns as empty gives an empty list
        // here, just as the direct load below would.
        if (const auto p = runningPrefetch()) {
            std::unique_lock lock(p->mutex);
            p->changed.wait(lock, [&] { return p->finished; });
            messages_ = p->whole ? p->read : LMMessageModel::List();
        } else {
            messages_ = messagecache::typed<LMMessageModel>(messagecache::load(cacheFilePath()));
        }
        // The prefetch is dropped once its result is taken, so every later call reads messages_
        // alone.
        prefetch_.reset();
        loaded_ = true;
    }
    return messages_;
}

std::shared_ptr<LMMessageList::Prefetch> LMMessageList::runningPrefetch() const
{
    // A prefetch is used only while the list is not yet loaded and its path still matches this
    // member's file. Any other prefetch is ignored.
    return !loaded_ && prefetch_ && prefetch_->path == cacheFilePath() ? prefetch_ : nullptr;
}

void LMMessageList::prefetch()
{
    if (loaded_ || runningPrefetch())
        return;
    auto p = std::make_shared<Prefetch>();
    p->path = cacheFilePath();
    // The task keeps its own reference to the Prefetch, so it can finish even after prefetch_ has
    // been reset or replaced.
    p->done = QtConcurrent::run([p] {
        // Told under the lock, each message as it is read; the messages the file holds that are
        // not messages are left out, as messages() leaves them out.
        kit::KeyedArchiver::ModelListProgress progress;
        progress.counted = [&p](qsizetype count) {
            const std::lock_guard lock(p->mutex);
            p->count = count;
            p->read.reserve(count);
            p->changed.notify_all();
        };
        progress.read = [&p](const kit::ModelPtr &model) {
            if (auto message = std::dynamic_pointer_cast<LMMessageModel>(model)) {
                const std::lock_guard lock(p->mutex);
                p->read.append(std::move(message));
                p->changed.notify_all();
            }
        };
        // The list as load() gives it: empty when the file is missing, damaged or not a list.
        const bool whole = !messagecache::load(p->path, &progress).isEmpty();
        const std::lock_guard lock(p->mutex);
        // A partial read is discarded so that the finished result matches the empty list that
        // load() returned.
        if (!whole)
            p->read.clear();
        p->whole = whole;
        p->finished = true;
        p->changed.notify_all();
    });
    prefetch_ = std::move(p);
}

int LMMessageList::messageCount()
{
    if (const auto p = runningPrefetch()) {
        std::unique_lock lock(p->mutex);
        // Waits only until the file's element count is known. While the read is still running,
        // that count is returned without waiting for the messages themselves.
        p->changed.wait(lock, [&] { return p->finished || p->count >= 0; });
        if (!p->finished)
            return int(p->count);
    }
    return int(messages().size());
}

LMMessageModel::Ptr LMMessageList::messageAt(int index)
{
    if (index < 0)
        return nullptr;
    if (const auto p = runningPrefetch()) {
        std::unique_lock lock(p->mutex);
        // Returns as soon as entry index has been read. For an index past the end, the wait lasts
        // until the read finishes, and messages() then gives nullptr.
        p->changed.wait(lock, [&] { return p->finished || p->read.size() > index; });
        if (!p->finished)
            return p->read.at(index);
    }
    const LMMessageModel::List list = messages();
    return index < list.size() ? list.at(index) : nullptr;
}

void LMMessageList::setMessages(const LMMessageModel::List &messages)
{
    // A running prefetch is ignored from here on. Its task still runs to the end on its own
    // Prefetch.
    prefetch_.reset();
    messages_ = messages;
    loaded_ = true;
}

void LMMessageList::addMessagesToMessageList(const LMMessageModel::List &arriving)
{
    // messages() loads the cache first if needed, so arriving messages are merged into what the
    // file already held before it is saved.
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
    // Uses the signed-in account's member id, whereas cacheFilePath() uses this list's memberId_.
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
