#include "staff/account/StaffSession.h"

#include "core/AccountInfo.h"
#include "core/AppFlags.h"
#include "staff/records/CertificationPersonInfo.h"
#include "staff/records/Registerinfo.h"

namespace StaffSession {

namespace {

// The records only remove their files while they hold them; after a restart nothing holds what
// an earlier run left.
void removeUnheldRecordFiles()
{
    Registerinfo::removeUnheldFiles();
    CertificationPersonInfo::removeUnheldFiles();
}

} // namespace

void logOut()
{
    AppFlags &flags = AppFlags::shared();
    if (flags.isLogin()) {
        flags.setIsLogin(false);
        AccountInfo::userLogout();
    }
    // Whoever logs in next must not see the merchants of the member who has left.
    flags.setIsMainviewRefresh(true);
    Registerinfo::deleteFromMemory();
    CertificationPersonInfo::deleteFromMemory();
    removeUnheldRecordFiles();
}

void loggedIn()
{
    removeUnheldRecordFiles();
}

} // namespace StaffSession
