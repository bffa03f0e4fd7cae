/*
 * Reads the server's reply envelope into a ServerReply. returnCode and errorNo count as integers
 * only when they are exact 32-bit integers, written as a JSON number or a plain decimal string. A
 * transport error passed in decides the outcome first. After that the code decides: 0 succeeds and
 * anything else is refused.
 */
#include "core/ServerReply.h"
#include "core/DictionaryAdditions.h"
#include "core/ReplyCheck.h"

#include <cmath>
#include <limits>

namespace {

// Reply keys are ASCII and the JSON reader stores them as Latin-1: Latin-1 keys compare without
// a conversion (the envelope is read on every reply).
constexpr QLatin1StringView CodeKey("returnCode");
constexpr QLatin1StringView ErrorNoKey("errorNo");
constexpr QLatin1StringView ErrorInfoKey("errorInfo");
constexpr QLatin1StringView ResultKey("result");

std::optional<int> integerOfText(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Example: "-" and "" are rejected here; "+5", " 5" and "1.0" fail the digit loop; "007" gives
    // 7.
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);   // fails on a value outside the 32-bit range
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> integerOfNumber(double n)
{
    // Example: 1006.0 gives 1006, while 1006.5, NaN and 3e9 are rejected.
    if (!std::isfinite(n) || std::trunc(n) != n)
        return std::nullopt;
    if (n < double(std::numeric_limits<int>::min()) || n > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(n);
}

} // namespace

std::optional<int> strictIntegerOf(const QJsonValue &value)
{
    if (value.isDouble())
        return integerOfNumber(value.toDouble());
    if (value.isString())
        return integerOfText(value.toString());
    // Booleans, null, arrays and objects never count as integers.
    return std::nullopt;
}

kit::Error noCodeError()
{
    return kit::Error(ServerReplyErrorDomain, ServerReplyErrorNoCode, QStringLiteral("返回数据没有可读的结果码"));
}

bool replySaysSessionExpired(const QJsonObject &reply)
{
    // Matches errorNo 1006 given either as a number or as the text "1006"; a missing key yields
    // nullopt, which compares unequal.
    return strictIntegerOf(reply.value(ErrorNoKey)) == LMSessionTimeoutErrorNo;
}

bool isSessionExpired(const kit::Error &error)
{
    return error.is(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout);
}

ServerReply readServerReply(const QJsonObject &reply, const kit::Error &error)
{
    ServerReply out;
    // The envelope fields are filled before any check, so even a failed reply keeps errorInfo,
    // errorNo and result.
    out.errorInfo = stringValueForKey(reply, ErrorInfoKey);
    out.errorNo = stringValueForKey(reply, ErrorNoKey);
    out.result = reply.value(ResultKey);
    out.error = error;
    if (isSessionExpired(error)) {
        out.outcome = ReplyOutcome::Expired;
        return out;
    }
    if (!error.isNull())
        return out;   // Failed
    const std::optional<int> code = strictIntegerOf(reply.value(CodeKey));
    if (!code) {   // Failed: no code, or one that is not an integer
        out.error = noCodeError();
        return out;
    }
    out.code = *code;
    // Example: returnCode "0" succeeds; returnCode 2 with errorInfo "busy" is refused, with "busy"
    // as the message and code 2 in the user info.
    if (*code == 0) {
        out.outcome = ReplyOutcome::Success;
    } else {
        out.outcome = ReplyOutcome::Refused;
        out.error = kit::Error(ServerReplyErrorDomain, ServerReplyErrorRefused, out.errorInfo,
                               {{QStringLiteral("errorNo"), out.errorNo}, {QStringLiteral("code"), *code}});
    }
    return out;
}
