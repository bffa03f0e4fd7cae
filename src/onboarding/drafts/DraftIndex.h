#pragma once
// The draft index (draft.plist) as the onboarding screens share it. The cached application records
// are what counts; the index is a view of them. Each writer reads the whole list, changes it and
// writes it back in one atomic write, logged "成功保存文件<path>" or "保存文件失败<path>".
//
// An index that exists but cannot be read is rebuilt from the cached application records of every
// staff member (keys "<memberId>_<mobile>", readable or not; a correction's record, cached under
// the bare mobile, is no draft). The damaged index is first kept under a second name,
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
// The index as load() gives it, for the draft box, with the logged-in staff member's entries that
// a rebuild left without operator taken over. When an index file that exists reads whole, the
// staff member's readable records ("<memberId>_<mobile>") and photo folders that no entry names
// are removed: a draft whose entry is gone would otherwise lie on the device unseen until its
// record expires. The shared record (an application open in the wizard), damaged records and the
// photo folders of record files that exist are kept; correction records and other members'
// records are none of these. Nothing is removed while the index is missing or cannot be read, nor
// on the visit that rebuilt it.
std::optional<QList<DraftModel::Ptr>> loadRemovingUnlisted();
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
