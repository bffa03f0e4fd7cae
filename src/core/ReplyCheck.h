#pragma once
// The reply checks of LMRequest as a pure function, so that they can be run (and fuzzed) without
// a network: the HTTP status, the body length, the JSON shape and the session expiry, in that
// order, stopping at the first that applies.
#include "platform/Error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

inline const QString LMNetworkRequestErrorDomain = QStringLiteral("LMNetworkRequestErrorDomain");

enum LMNetworkRequestErrorCode {
    LMNetworkRequestErrorHTTPStatusCode = 1,      // status not 200 (only while that check is on)
    LMNetworkRequestErrorResponseTooShort = 2,    // body of 9 bytes or fewer
    LMNetworkRequestErrorResponseNotJSON = 3,     // body that is not a JSON object or array
    LMNetworkRequestErrorSessionTimeout = 4,      // errorNo 1006; user info is the whole reply
};

// The errorNo by which the server says that the access token is no longer valid.
constexpr int LMSessionTimeoutErrorNo = 1006;

struct LMReplyChecks {
    bool checkResponseHttpStatusCodeIs200 = false;
    bool checkResponseDataLength = true;
    bool checkResponseDataJSONData = true;
    bool checkSessionTimeout = true;   // only tested while the JSON check is on
};

struct LMReplyOutcome {
    kit::Error error;            // null when the reply passed every check that is on
    QJsonDocument document;      // the parsed reply (when the JSON check ran and it parsed)
    bool passed() const { return error.isNull(); }
};

LMReplyOutcome checkReply(int httpStatus, const QByteArray &body, const LMReplyChecks &checks = {});
