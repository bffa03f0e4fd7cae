/*
 * Builds the onboarding requests without starting them; each carries the current access token, and
 * the two status checks put the typed value into the URL path.
 */
#include "onboarding/OnboardingRequests.h"
#include "core/AccountInfo.h"
#include "core/ServerAddress.h"

#include <QUrl>
#include <QVariantMap>

namespace {

QVariantMap tokenParams()
{
    // The token is read from the shared account each time a request is built, so a request made
    // after a new login carries the new token.
    return {{QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()}};
}

} // namespace

LMRequest::Ptr merchentConfigRequest()
{
    auto request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("merchent_config")), tokenParams(),
                                             QStringLiteral("GET"));
    request->setRequestPageName(QStringLiteral("请求商户每日收单额度"));
    return request;
}

LMRequest::Ptr postWithPathValue(const QString &action, const QString &value)
{
    // For example, the value "a/b" is appended as "a%2Fb", so it stays one segment.
    const QString url = ServerAddress::action(action) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return LMRequest::requestWithURL(url, tokenParams(), QStringLiteral("POST"));
}

LMRequest::Ptr accStatusRequest(const QString &mobile)
{
    auto request = postWithPathValue(QStringLiteral("acc_status"), mobile);
    request->setRequestPageName(QStringLiteral("用户注册--验证账号是否可用"));
    return request;
}

LMRequest::Ptr snStatusRequest(const QString &snNumber)
{
    auto request = postWithPathValue(QStringLiteral("sn_status"), snNumber);
    request->setRequestPageName(QStringLiteral("用户注册--验证SN号是否可用"));
    return request;
}
