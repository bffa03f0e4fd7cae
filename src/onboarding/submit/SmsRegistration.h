#pragma once
// The SMS registration server: a separate server of the maker where a merchant's account is
// registered by an SMS code before the application starts. Its address is a deployment setting
// (server/smsBaseUrl; default the business server). Replies are JSON objects with `status` and
// `remark`; they are no business-server envelope.
//
//     running_.startWithReplyBlock(SmsRegistration::sendCodeRequest(mobile), [this](auto &reply, auto &error) {
//         const auto outcome = SmsRegistration::outcome(reply, error);
//         ...
//     });
#include "core/LMRequest.h"

#include <QJsonObject>
#include <QString>

namespace kit { class ViewController; }

namespace SmsRegistration {

enum Status {
    StatusDone = 1,                 // code sent, or account registered
    StatusNoCodeNeeded = 371,       // already an account of the maker's consumer service
    StatusAlreadyRegistered = 372,  // already registered
};

// The server's base address (no trailing slash).
QString serverBaseUrl();
// POST /Corvella/sendSMS.htm: userMob (blanks removed), messageTag "REGISTER_LUMIO".
LMRequest::Ptr sendCodeRequest(const QString &mobile);
// POST /Corvella/registerWithSms_v2.htm: userMob, password (registrationPassword), verify,
// userFlag "MERCHANT".
LMRequest::Ptr registerRequest(const QString &mobile, const QString &code);
// The MD5 hex of the mobile's last six digits (from its sixth character on).
QString registrationPassword(const QString &mobile);

// What a reply says. A failure of the request, or a reply without an integer status (so that it
// cannot be told apart from nonsense), is `failed`.
struct Outcome {
    bool failed = true;
    int status = 0;
    QString remark;
};
Outcome outcome(const QJsonObject &reply, const kit::Error &error);

// The registration's reply, read once for every page that registers: a failure hides the
// keyboard of `page` and shows the network-error tip; 372 shows "注册失败" with the page's
// alreadyRegistered text; any other status "注册失败" with `remark`. True only for an account
// registered now (status 1).
bool readRegistration(kit::ViewController *page, const QJsonObject &reply, const kit::Error &error,
                      const QString &alreadyRegistered);

} // namespace SmsRegistration
