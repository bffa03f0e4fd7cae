#pragma once
// The member's message cache: the messages newest first, kept in <Documents>/<memberId>/
// messageList.plist, with the member's unread clock "<memberId>_memberFirstAccessMessageDateKey".
// Owned by the session (AccountInfo::messageList); screens ask the session for it each time.
#include "core/messages/LMMessageModel.h"

#include <QFuture>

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
    int memberId_ = 0;
    bool loaded_ = false;
    LMMessageModel::List messages_;
    QFuture<LMMessageModel::List> prefetched_;
    QString prefetchedPath_;
};
