#pragma once
// The writers of the draft index (draft.plist) that the onboarding screens share. Each reads the
// whole list, changes it and writes it back in one atomic write; an index that exists but cannot
// be read is left untouched rather than replaced by a list that would lose its entries. Every
// write is logged "成功保存文件<path>" or "保存文件失败<path>".
#include "core/merchants/DraftModel.h"

#include <QString>

namespace draftindex {

// Appends an entry (status, the session's account as operator) unless one has the key already.
// True when the entry exists afterwards.
bool appendIfMissing(const QString &key, DraftModel::Status status);
// The entry of the key waits to be submitted: an existing one gets status 2 and the session's
// account in place, otherwise a new one is appended. True when written.
bool keepForSubmission(const QString &key);
// Removes the first entry with the key; without one the file is left as it is. True unless the
// index could not be read or written.
bool removeEntry(const QString &key);

} // namespace draftindex
