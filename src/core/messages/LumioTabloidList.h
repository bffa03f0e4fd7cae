#pragma once
// The member's bulletin cache: the twin of LMMessageList, kept in <Documents>/<memberId>/
// LumioTabloidList.plist with the unread clock "<memberId>_memberFirstAccessLumioTabloidMessageDateKey".
// While no first-access date is stored, every arriving bulletin counts as read.
#include "core/messages/LumioTabloidModel.h"

class LumioTabloidList {
public:
    LumioTabloidList() = default;

    int memberId() const { return memberId_; }
    void setMemberId(int memberId) { memberId_ = memberId; }

    // The cached bulletins, loaded from the member's file at first use.
    LumioTabloidModel::List lumioTabloidmessages();
    void setLumioTabloidmessages(const LumioTabloidModel::List &items);

    void addMessagesToLumioTabloidList(const LumioTabloidModel::List &arriving);
    bool shouldMarkNewLumioTabloidMessagesAsReadForMessage(const LumioTabloidModel &item) const;
    void setLumioTabloidMessageFirstAccessDateIfNecessary();
    void saveLumioTabloidMessages();
    int unReadLumioTabloidCount();

    // The folder of the session's member.
    static QString LumioTabloidCacheFolderPath();
    QString cacheFilePath() const;
    QString firstAccessDateKey() const;

private:
    int memberId_ = 0;
    bool loaded_ = false;
    LumioTabloidModel::List items_;
};
