/*
 * Sorts a portfolio reply into one of four outcomes, checking session expiry first, then failure
 * or a missing returnCode, then the code's value.
 */
#include "portfolio/PortfolioReply.h"

#include "core/DictionaryAdditions.h"
#include "ui/ReplyRoad.h"

// The order matters: an expired session also carries a non-null error, so it must be tested before
// the generic failure branch or it would come back as Failed. A reply with returnCode 5 gives
// Refused; the same reply with a transport error gives Failed.
PortfolioOutcome portfolioOutcome(const QJsonObject &reply, const kit::Error &error)
{
    if (isSessionExpired(error))
        return PortfolioOutcome::Expired;
    if (!error.isNull() || !reply.contains(QStringLiteral("returnCode")))
        return PortfolioOutcome::Failed;
    return intValueForKey(reply, u"returnCode") == 0 ? PortfolioOutcome::Success : PortfolioOutcome::Refused;
}
