#include "staff/account/StaffSession.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"

namespace StaffSession {

void logOut()
{
    AppFlags &flags = AppFlags::shared();
    if (flags.isLogin()) {
        flags.setIsLogin(false);
        AccountInfo::userLogout();
    }
    flags.setIsLogin(false);
    flags.setIsMainviewRefresh(true);
    // A member's identity photos and numbers leave the phone with the member.
    Registerinfo::deleteFromMemory();
    CertificationPersonInfo::deleteFromMemory();
}

} // namespace StaffSession
