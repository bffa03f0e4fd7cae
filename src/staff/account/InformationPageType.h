#pragma once
// The one rule for the kind of the staff information page, used by whoever opens it (the home
// dashboard, the More menu) and by the page itself after each refresh, so that the page never
// opens as one kind and turns into the other once the server has answered:
//   2 (the certification data must be redone): authStatus 2, 4 or 6, or dataStatus 3, 4 or 6;
//   1 (a normal account): everything else.
// Also the account gates the page and its openers share.
#include "core/AccountInfoFields.h"

#include <QString>

namespace InformationPage {

enum Type : int { Normal = 1, RedoCertification = 2 };

// The leading integer of a status text ("" and "null" read as 0).
int statusValue(const QString &text);
Type typeFor(int authStatus, int dataStatus);
Type typeFor(const AccountInfoFields &session);
// userStatus 1, or authStatus 10, 11, 12, 16, 17 or 18.
bool isBlocked(int userStatus, int authStatus);
// The audit states in which a staff member without a card on file may add one.
bool mayAddCard(int authStatus);
// authStatus 2, 4 or 6: the audit refused the certification data.
bool auditRefusedData(int authStatus);

} // namespace InformationPage
