/*
 * Builds the POST requests for the SMS registration server and reads its replies. Both requests go
 * through smsRequest, which joins serverBaseUrl with the path and tags the request with its page
 * name. Mobiles are sent without blanks. outcome decides whether a reply carries a usable integer
 * status, and readRegistration uses it to show the page the matching tip or alert.
 */
#include "onboarding/submit/SmsRegistration.h"

#include "core/DictionaryAdditions.h"
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/ui/ViewController.h"
#include "ui/Alerts.h"
#include "ui/Tips.h"

#include <algorithm>

namespace {

QString plainMobile(const QString &mobile)
{
    QString digits = mobile;
    digits.remove(QLatin1Char(' '));
    return digits;
}

LMRequest::Ptr smsRequest(const QString &path, const QVariantMap &params, const QString &pageName)
{
    // A null request is returned as it is, without a page name.
    LMRequest::Ptr request = LMRequest::requestWithURL(SmsRegistration::serverBaseUrl() + path, params, QStringLiteral("POST"));
    if (request)
        request->setRequestPageName(pageName);
    return request;
}

} // namespace

QString SmsRegistration::serverBaseUrl()
{
    QString base = kit::Config::string(QStringLiteral("server/smsBaseUrl"), kit::Config::serverBaseUrl());
    // Removing every trailing slash stops the join with paths that begin with "/" from doubling
    // it. A setting ending in "//" loses both slashes.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString SmsRegistration::registrationPassword(const QString &mobile)
{
    // Example: "138 1234 5678" becomes "13812345678", and mid(5) keeps "345678" to hash.
    return MD5Hash::md5(plainMobile(mobile).mid(5));
}

LMRequest::Ptr SmsRegistration::sendCodeRequest(const QString &mobile)
{
    return smsRequest(QStringLiteral("/Corvella/sendSMS.htm"),
                      {{QStringLiteral("userMob"), plainMobile(mobile)},
                       {QStringLiteral("messageTag"), QStringLiteral("REGISTER_LUMIO")}},
                      QStringLiteral("用户注册--发送验证码"));
}

LMRequest::Ptr SmsRegistration::registerRequest(const QString &mobile, const QString &code)
{
    return smsRequest(QStringLiteral("/Corvella/registerWithSms_v2.htm"),
                      {{QStringLiteral("userMob"), plainMobile(mobile)},
                       {QStringLiteral("password"), registrationPassword(mobile)},
                       {QStringLiteral("verify"), code},
                       {QStringLiteral("userFlag"), QStringLiteral("MERCHANT")}},
                      QStringLiteral("用户注册-提交注册"));
}

SmsRegistration::Outcome SmsRegistration::outcome(const QJsonObject &reply, const kit::Error &error)
{
    Outcome out;
    if (!error.isNull())
        return out;
    const QJsonValue status = reply.value(QStringLiteral("status"));
    // A numeric status counts only if it has no fraction: 1 passes, 1.5 does not.
    const bool integral = status.isDouble() && status.toDouble() == double(status.toInteger());
    // A string status must be non-empty and all digits, so "372" passes while "" and "-1" do not.
    const bool digits = status.isString() && !status.toString().isEmpty()
        && std::all_of(status.toString().cbegin(), status.toString().cend(), [](QChar c) { return c.isDigit(); });
    if (!integral && !digits)
        return out;
    out.failed = false;
    out.status = intValueForKey(reply, u"status");
    out.remark = stringValueForKey(reply, u"remark");
    return out;
}

bool SmsRegistration::readRegistration(kit::ViewController *page, const QJsonObject &reply, const kit::Error &error,
                                       const QString &alreadyRegistered)
{
    // Any showing tip is hidden first, whatever the reply says.
    Tips::hideShowingTip();
    const Outcome read = outcome(reply, error);
    if (read.failed) {
        if (page && page->isViewLoaded())
            page->view()->endEditing(true);
        Tips::showNetworkErrorTip();
        return false;
    }
    if (read.status == StatusDone)
        return true;
    // Status 371 and every other status except 1 and 372 land here and show the server's remark.
    showAlert(QStringLiteral("注册失败"), read.status == StatusAlreadyRegistered ? alreadyRegistered : read.remark);
    return false;
}
