#pragma once
// AccountInfo: the login session of the staff member, one shared object in memory, filled from the
// login reply and refreshed from real_name_auth_info. Nothing of it is written to the device;
// logout releases it and the next sharedAccountInfo() is empty. A new sandbox starts without one.
//
// The shared object is handed out as a shared pointer, so that a caller holding it across a logout
// keeps a valid (released) object rather than a dangling one.
#include "core/AccountInfoFields.h"
#include "core/LMRequest.h"

#include <functional>
#include <memory>

class LMMessageList;
class LumioTabloidList;

class AccountInfo : public AccountInfoFields, public std::enable_shared_from_this<AccountInfo> {
public:
    using Ptr = std::shared_ptr<AccountInfo>;
    // (code, text): -2 "无网络", 0 refreshed, 1 "1006" session expired, -1 "requestFaile",
    // any other value the code of the server's refusal with its errorNo. A reply without a
    // readable code is a failed request (-1).
    using RealNameResultBlock = std::function<void(int code, const QString &text)>;

    // The one session object, created empty on first use.
    static Ptr sharedAccountInfo();
    // Ends the session: POST /Corvella-Miravo/logout with access_token (a plain request whose
    // reply is ignored), and the shared object is released at once.
    static void userLogout();

    // Refreshes the real-name information: GET /Corvella-Miravo/real_name_auth_info with
    // access_token, no busy tip. The block runs exactly once on the main thread; for "no network"
    // before this returns (and null is returned, nothing being sent). Returns the started request.
    LMRequest::Ptr getRealNameAuthInfoWithResultBlock(RealNameResultBlock resultBlock);

    // The member's lists: the held list while its memberId is the session's, else a new one for
    // the session's memberId, held in its place. Never null.
    std::shared_ptr<LMMessageList> messageList();
    void setMessageList(std::shared_ptr<LMMessageList> list) { messageList_ = std::move(list); }
    std::shared_ptr<LumioTabloidList> lumioTabloidList();
    void setLumioTabloidList(std::shared_ptr<LumioTabloidList> list) { lumioTabloidList_ = std::move(list); }

    // The text form for log lines; the identity number and the access token are left out.
    QString description() const;

    // The password hash of a staff member who has just signed up, for the one login that follows
    // the sign-up, where the keychain would not keep it. Held in memory only, never logged.
    void handOverSignUpHash(const QString &name, const QString &hash);
    // The handed-over hash for this login name, removed as it is taken (empty when there is none,
    // or it was handed over for another name).
    QString takeSignUpHash(const QString &name);

private:
    std::shared_ptr<LMMessageList> messageList_;
    std::shared_ptr<LumioTabloidList> lumioTabloidList_;
    QString signUpName_;
    QString signUpHash_;
};
