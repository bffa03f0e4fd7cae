#pragma once
// The draft index (draft.plist) as the onboarding screens share it. The cached application records
// are what counts; the index is a view of them. Each writer reads the whole list, changes it and
// writes it back in one atomic write, logged "成功保存文件<path>" or "保存文件失败<path>".
//
// An index that exists but cannot be read is rebuilt from the cached application records of every
// staff member (keys "<memberId>_<mobile>", readable or not; a record whose key can no longer be
// read from its file is found by its photo folder, under whichever login it lies; a correction's
// record, cached under the bare mobile, is no draft). The damaged index is first kept under a second name,
// draft.plist.damaged (numbered when earlier copies exist, none ever replaced), then replaced by
// the rebuilt one in one atomic write: at no moment is there no index. Every rebuilt
// entry waits to be modified; the logged-in staff member's entries name that member as operator,
// other members' entries have no operator until their own draft box takes them over. The draft
// box tells the staff member once (takeRebuildNotice).
#include "core/merchants/DraftModel.h"

#include <QString>
#include <optional>

namespace draftindex {

// Where a new entry goes: the wizard start puts the newest application at the head.
enum class Position { First, Last };

// The index, rebuilt as above when it could not be read; nullopt only when even the rebuilt
// index could not be written (the caller then changes nothing).
std::optional<QList<DraftModel::Ptr>> load();
// The index as load() gives it, for the draft box: the logged-in staff member's entries that a
// rebuild left without operator are taken over, and the member's readable records
// ("<memberId>_<mobile>") that no entry names are listed again as drafts waiting to be modified,
// at the end (an entry lost to a failed write of the index must not cost the draft). Nothing is
// deleted for want of an entry: deletions remove the record before its entry. Once an index file
// that exists reads whole, the member's photo folders whose record file is gone are removed; the
// shared record's folder and every other member's stay.
std::optional<QList<DraftModel::Ptr>> loadForDraftBox();
// True when the draft box lists the entry for the logged-in staff member: its key starts with the
// member's id, and its operator is the member's account or empty (written by a rebuild, or by a
// member without a name). Another member's entry never matches, whatever the two members' names.
bool isOwnEntry(const DraftModel &entry);
// True once after an index was rebuilt, until the staff member has been told.
bool takeRebuildNotice();

// Adds an entry (status, the session's account as operator) at the position unless one has the
// key already. True when the entry exists afterwards.
bool addIfMissing(const QString &key, DraftModel::Status status, Position position);
// The entry of the key waits to be submitted: an existing one gets status 2 and the session's
// account in place, otherwise a new one is appended. True when written.
bool keepForSubmission(const QString &key);
// Removes the first entry with the key; without one the file is left as it is. True unless the
// index could not be read or written.
bool removeEntry(const QString &key);

// Makes the new application of the merchant's mobile the shared record and saves it: started
// now, of the chosen type ("7" individual, otherwise merchant) and daily limit. Fields the record
// already holds from an earlier start keep their values. When the earlier record of the mobile is
// damaged, it is kept aside and an alert tells the staff member.
void startApplicationRecord(const QString &mobile, const QString &merchantsType, const QString &payDayLimited);

} // namespace draftindex
