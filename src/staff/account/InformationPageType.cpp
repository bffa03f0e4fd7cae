#include "staff/account/InformationPageType.h"

#include "core/DictionaryAdditions.h"

namespace InformationPage {

int statusValue(const QString &text) { return int(dict::leadingInteger(text)); }

bool auditRefusedData(int authStatus) { return authStatus == 2 || authStatus == 4 || authStatus == 6; }

Type typeFor(int authStatus, int dataStatus)
{
    const bool dataToRedo = dataStatus == 3 || dataStatus == 4 || dataStatus == 6;
    return (auditRefusedData(authStatus) || dataToRedo) ? RedoCertification : Normal;
}

Type typeFor(const AccountInfoFields &session)
{
    return typeFor(statusValue(session.authStatus()), statusValue(session.dataStatus()));
}

bool isBlocked(int userStatus, int authStatus)
{
    if (userStatus == 1)
        return true;
    switch (authStatus) {
    case 10: case 11: case 12: case 16: case 17: case 18:
        return true;
    default:
        return false;
    }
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
