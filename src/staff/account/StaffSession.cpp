#include "staff/account/StaffSession.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"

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
}

} // namespace StaffSession
