#pragma once
// The member's message cache: the messages newest first, kept in <Documents>/<memberId>/
// messageList.plist, with the member's unread clock "<memberId>_memberFirstAccessMessageDateKey".
// Owned by the session (AccountInfo::messageList); screens ask the session for it each time.
#include "core/messages/LMMessageModel.h"

#include <QFuture>
#include <condition_variable>
#include <memory>
#include <mutex>

class LMMessageList {
public:
    LMMessageList() = default;

    int memberId() const { return memberId_; }
    void setMemberId(int memberId) { memberId_ = memberId; }

    // The cached messages, loaded from the member's file at first use (empty when missing or damaged).
    LMMessageModel::List messages();
    // Starts reading the file on a worker thread when the list is not loaded yet, so that a screen
    // about to show it can build itself meanwhile; messages() then waits for that reading.
    void prefetch();
    // The number of messages and one of them (null out of range). While a prefetch is still
    // reading, they answer from what it has read: the file's count and its first messages are
    // there long before its last ones. Should the file prove damaged further on, the list is
    // empty once the file is read, as messages() gives it.
    int messageCount();
    LMMessageModel::Ptr messageAt(int index);
    // The prefetch running (finished once the file is read); an empty future when none runs.
    QFuture<void> reading() const { return prefetch_ ? prefetch_->done : QFuture<void>(); }
    void setMessages(const LMMessageModel::List &messages);

    // Merges newly fetched messages (new ids only, marked by the read rule), sorts newest first
    // and saves.
    void addMessagesToMessageList(const LMMessageModel::List &arriving);
    // The read rule for one arriving message.
    bool shouldMarkNewMessagesAsReadForMessage(const LMMessageModel &message) const;
    // Starts the member's unread clock (once per device).
    void setMessageFirstAccessDateIfNecessary();
    // Writes the cache file in the background.
    void saveMessages();
    int unReadMessagesCount();

    // The folder of the session's member.
    static QString messageCacheFolderPath();
    // This list's file (in its own member's folder).
    QString cacheFilePath() const;
    QString firstAccessDateKey() const;

private:
    // A read of the file on a worker: what it has read so far, shared with that worker.
    struct Prefetch {
        QString path;
        std::mutex mutex;
        std::condition_variable changed;
        qsizetype count = -1;          // the file's count of messages, once read
        LMMessageModel::List read;     // the messages read so far, in file order
        bool finished = false;
        bool whole = false;            // the file was read to its end, undamaged
        QFuture<void> done;
    };
    // The prefetch of this list's current file, while the list is not loaded (else null).
    std::shared_ptr<Prefetch> runningPrefetch() const;

    int memberId_ = 0;
    bool loaded_ = false;
    LMMessageModel::List messages_;
    std::shared_ptr<Prefetch> prefetch_;
};
