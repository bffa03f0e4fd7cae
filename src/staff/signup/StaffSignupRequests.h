#pragma once
// The business-server calls of the staff sign-up, the password retrieval and the certification's
// code step. Each returns the request built, not started: the screen starts it as its running
// request. Typed values that go into a path are percent-encoded as one segment.
#include "core/LMRequest.h"

#include <QJsonObject>
#include <QString>

namespace StaffSignupRequests {

// GET send_regist_verify_code?mobile=...; result.smsToken of the reply ties the code to the check.
LMRequest::Ptr sendRegistVerifyCode(const QString &mobile);
// GET send_changePWD_verify_code/<mobile>.
LMRequest::Ptr sendChangePasswordVerifyCode(const QString &mobile);
// POST send_verify_code with mobile and the session's access_token.
LMRequest::Ptr sendVerifyCode(const QString &mobile);
// POST check_regist_verify_code with phone, verifyCode and smsToken (the SMS token in sign-up,
// the session's access token in a certification).
LMRequest::Ptr checkRegistVerifyCode(const QString &phone, const QString &code, const QString &smsToken,
                                     const QString &pageName);
// GET user_systemName/<login name>; a success when the name is free.
LMRequest::Ptr userSystemName(const QString &name);
// POST change_password with mobile, verifyCode and newPWD (the hash of the new password).
LMRequest::Ptr changePassword(const QString &mobile, const QString &code, const QString &newPasswordHash);
// GET validate/proxy/<typed text>; result.proxyNo names the agency.
LMRequest::Ptr validateProxy(const QString &text);

// How a reply ended, for screens that read refusals and failures their own way: the outcome of
// readServerReply (core/ServerReply.h), with an expired session one of the failures (these
// screens come before a login or treat its loss as a lost connection).
enum class Outcome { Accepted, Refused, Failed };
Outcome outcomeOf(const QJsonObject &reply, const kit::Error &error);

} // namespace StaffSignupRequests
