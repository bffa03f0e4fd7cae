#pragma once
// The staff member's own logout from the account pages: the session ends on the server and in
// memory, the app counts as logged out, and the merchant list loads its first page again for
// whoever logs in next.
namespace StaffSession {

void logOut();

} // namespace StaffSession
