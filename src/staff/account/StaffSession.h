#pragma once
// The staff member's session as the staff records see it. The one logout of the app (the account
// pages' "注销" and the application delegate's loginOut both run it), and the clean-up after a
// login: a member's identity photos and numbers leave the phone with the member.
namespace StaffSession {

// Ends the session: while logged in, the session ends on the server and in memory; the app counts
// as logged out; the merchant list loads its first page again for whoever logs in next; both staff
// records are released with their photos, and whatever an earlier run left of them on disk goes
// too.
void logOut();

// After a login has filled the session: the photo folders and cached records that no record of
// this session holds (an earlier member's, or one left by an earlier run) are removed.
void loggedIn();

} // namespace StaffSession
