#pragma once
// The one rule for the kind of the staff information page, used by whoever opens it (the home
// dashboard, the More menu) and by the page itself after each refresh, so that the page never
// opens as one kind and turns into the other once the server has answered:
//   2 (the certification data must be redone): authStatus 2, 4 or 6, or dataStatus 3, 4 or 6;
//   1 (a normal account): everything else.
// Also the page's account gates; the status reader and the authStatus sets are AccountStatus's.
#include "core/AccountInfoFields.h"

#include <QString>

namespace InformationPage {

enum Type : int { Normal = 1, RedoCertification = 2 };

Type typeFor(int authStatus, int dataStatus);
Type typeFor(const AccountInfoFields &session);
// The page's own gate: userStatus 1, or a blocked authStatus (AccountStatus).
bool isBlocked(int userStatus, int authStatus);
// The audit states in which a staff member without a card on file may add one.
bool mayAddCard(int authStatus);

} // namespace InformationPage
