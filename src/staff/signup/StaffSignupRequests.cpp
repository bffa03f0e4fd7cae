/*
 * Builds the sign-up, certification and password requests, and labels each one with a page name.
 * It also maps a server reply onto three outcomes: Accepted, Refused and Failed. Values sent in
 * the path are percent-encoded into one segment. The two GET requests that send a text message are
 * marked to go out only once.
 */
#include "staff/signup/StaffSignupRequests.h"

#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "core/ServerReply.h"

#include <QUrl>
#include <QVariantMap>

namespace StaffSignupRequests {

namespace {

QString withPathValue(const QString &action, const QString &value)
{
    // The value is percent-encoded into a single segment after the action path. For example, "a/b
    // c" becomes "a%2Fb%20c", so the value cannot add path levels.
    return ServerAddress::action(action) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

LMRequest::Ptr labelled(LMRequest::Ptr request, const QString &pageName)
{
    // A null request passes through unlabelled, so these helpers can wrap whatever requestWithURL
    // returns.
    if (request)
        request->setRequestPageName(pageName);
    return request;
}

// The code requests go as GETs yet send a text message: they go out once, never resent by the
// network manager after a cut connection.
LMRequest::Ptr sentOnce(LMRequest::Ptr request)
{
    if (request)
        request->setSendOnce();
    return request;
}

} // namespace

LMRequest::Ptr sendRegistVerifyCode(const QString &mobile)
{
    return sentOnce(labelled(LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("send_regist_verify_code")),
                                                       QVariantMap{{QStringLiteral("mobile"), mobile}}, QStringLiteral("GET")),
                             QStringLiteral("新帐户注册--发送验证码")));
}

LMRequest::Ptr sendChangePasswordVerifyCode(const QString &mobile)
{
    // The mobile goes in the path here, not in a query map as in the sign-up code request.
    return sentOnce(labelled(LMRequest::requestWithURL(withPathValue(QStringLiteral("send_changePWD_verify_code"), mobile),
                                                       QVariant(), QStringLiteral("GET")),
                             QStringLiteral("新帐户注册--发送验证码")));
}

LMRequest::Ptr sendVerifyCode(const QString &mobile)
{
    // This one is a POST and is not marked to go out once. The access token is read from the
    // shared account info at the moment the request is built.
    return labelled(LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("send_verify_code")),
                                              QVariantMap{{QStringLiteral("mobile"), mobile},
                                                          {QStringLiteral("access_token"),
                                                           AccountInfo::sharedAccountInfo()->accessToken()}},
                                              QStringLiteral("POST")),
                    QStringLiteral("实名认证--发送验证码"));
}

LMRequest::Ptr checkRegistVerifyCode(const QString &phone, const QString &code, const QString &smsToken,
                                     const QString &pageName)
{
    // The page name comes from the caller, so each step that checks a code labels the request
    // itself.
    return labelled(LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("check_regist_verify_code")),
                                              QVariantMap{{QStringLiteral("phone"), phone},
                                                          {QStringLiteral("verifyCode"), code},
                                                          {QStringLiteral("smsToken"), smsToken}},
                                              QStringLiteral("POST")),
                    pageName);
}

LMRequest::Ptr userSystemName(const QString &name)
{
    return labelled(LMRequest::requestWithURL(withPathValue(QStringLiteral("user_systemName"), name), QVariant(),
                                              QStringLiteral("GET")),
                    QStringLiteral("新账户注册—校验账户名唯一性"));
}

LMRequest::Ptr changePassword(const QString &mobile, const QString &code, const QString &newPasswordHash)
{
    return labelled(LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("change_password")),
                                              QVariantMap{{QStringLiteral("mobile"), mobile},
                                                          {QStringLiteral("verifyCode"), code},
                                                          {QStringLiteral("newPWD"), newPasswordHash}},
                                              QStringLiteral("POST")),
                    QStringLiteral("提交新密码"));
}

LMRequest::Ptr validateProxy(const QString &text)
{
    return labelled(LMRequest::requestWithURL(withPathValue(QStringLiteral("validate/proxy"), text), QVariant(),
                                              QStringLiteral("GET")),
                    QStringLiteral("帐户注册--验证渠道号是否可用"));
}

Outcome outcomeOf(const QJsonObject &reply, const kit::Error &error)
{
    // Expired and Failed both map to Failed, so callers that want to react to an expired session
    // have to test the error themselves.
    switch (replyOutcome(reply, error)) {
    case ReplyOutcome::Success: return Outcome::Accepted;
    case ReplyOutcome::Refused: return Outcome::Refused;
    case ReplyOutcome::Expired:
    case ReplyOutcome::Failed: break;
    }
    return Outcome::Failed;
}

} // namespace StaffSignupRequests
