/*
 * Runs the reply checks that are switched on, in order, and returns at the first failure, carrying
 * the parsed document only when the JSON check ran and succeeded.
 */
#include "core/ReplyCheck.h"
#include "core/ServerReply.h"

#include <QJsonObject>
#include <QJsonParseError>

LMReplyOutcome checkReply(int httpStatus, const QByteArray &body, const LMReplyChecks &checks)
{
    LMReplyOutcome out;
    if (checks.checkResponseHttpStatusCodeIs200 && httpStatus != 200) {
        out.error = kit::Error(LMNetworkRequestErrorDomain, LMNetworkRequestErrorHTTPStatusCode,
                               QStringLiteral("httpStatusCode不为200"),
                               {{QStringLiteral("responseStatusCode"), httpStatus}});
        return out;
    }
    // Example: a 9-byte body fails, while a 10-byte one passes on to the JSON check.
    if (checks.checkResponseDataLength && body.size() <= 9) {
        out.error = kit::Error(LMNetworkRequestErrorDomain, LMNetworkRequestErrorResponseTooShort,
                               QStringLiteral("返回数据长度过小,不能解析"));
        return out;
    }
    // With the JSON check off, the document stays null and the session check is skipped.
    if (!checks.checkResponseDataJSONData)
        return out;

    QJsonParseError parseError;
    out.document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || out.document.isNull()) {
        // Cleared so that a failed parse never leaves a partial document in the outcome.
        out.document = QJsonDocument();
        out.error = kit::Error(LMNetworkRequestErrorDomain, LMNetworkRequestErrorResponseNotJSON,
                               QStringLiteral("返回数据不是 json 数据"));
        return out;
    }
    // The session check looks at objects only: a top-level array carries no errorNo.
    if (checks.checkSessionTimeout && out.document.isObject()) {
        const QJsonObject reply = out.document.object();
        // This error has no message; the whole reply becomes its user info.
        if (replySaysSessionExpired(reply))
            out.error = kit::Error(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout, {},
                                   reply.toVariantMap());
    }
    return out;
}
