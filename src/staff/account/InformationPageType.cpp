/*
 * Classifies an account for the information pages from its numeric status codes. It decides
 * whether the certification data must be redone, whether the account is blocked and whether a bank
 * card may be added. The session overload reads the auth and data statuses and defers to the
 * integer form.
 */
#include "staff/account/InformationPageType.h"

namespace InformationPage {

Type typeFor(int authStatus, int dataStatus)
{
    // A data status of 3, 4 or 6 forces a redo even when the auth status alone would not.
    const bool dataToRedo = dataStatus == 3 || dataStatus == 4 || dataStatus == 6;
    return (AccountStatus::isAuditRefusedData(authStatus) || dataToRedo) ? RedoCertification : Normal;
}

Type typeFor(const AccountInfoFields &session)
{
    return typeFor(AccountStatus::value(session.authStatus()), AccountStatus::value(session.dataStatus()));
}

bool isBlocked(int userStatus, int authStatus)
{
    return userStatus == 1 || AccountStatus::isBlockedAuthStatus(authStatus);
}

bool mayAddCard(int authStatus)
{
    switch (authStatus) {
    case 3: case 5: case 7: case 9: case 13: case 15:
        return true;
    default:
        return false;
    }
}

} // namespace InformationPage
