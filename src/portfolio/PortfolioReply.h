#pragma once
// How the portfolio screens read the outcome of a request: the reply road's four roads, told
// apart so that a screen can do what its own failure handling asks (some end a loading state or
// return the home stack to its root first).
#include "platform/Error.h"

#include <QJsonObject>

enum class PortfolioOutcome {
    Success,   // returnCode 0
    Refused,   // returnCode not 0
    Expired,   // the session expired (errorNo 1006)
    Failed,    // transport failure, time-out, short, non-JSON or malformed reply, no returnCode
};

PortfolioOutcome portfolioOutcome(const QJsonObject &reply, const kit::Error &error);
