#pragma once
// The one reading of a business-server reply. Every reply is an envelope:
//
//     { "returnCode": 0, "errorInfo": "...", "errorNo": "1006", "result": ... }
//
// and every screen, model and request of the app learns what the server said through
// readServerReply, never by looking at the envelope's keys itself.
//
// The outcome:
// - Success: the request completed and the reply's code is the integer 0;
// - Refused: the request completed and the code is another integer (the server said no; errorInfo
//   and errorNo tell the user why);
// - Expired: the session is over: the request's failure LMNetworkRequestErrorSessionTimeout, which
//   the request's reply checks raise for a reply whose errorNo is 1006 (replySaysSessionExpired);
// - Failed: anything else, which is no answer of the server: a transport failure, a time-out, a
//   short or non-JSON reply, and a reply whose code is missing or not an integer.
//
// A code is an integer when it is a JSON number without a fraction within the 32-bit range, or a
// text of decimal digits with an optional leading minus ("0", "-1"), nothing else: no blanks, no
// sign "+", no fraction. null, "", "E500", 0.5, 1e20, true, {} and [] are no code at all. A server
// that sends no readable code has not said yes, and taking its silence for a yes would delete the
// work it was sent.
// errorNo is read the same way where its number matters (1006), and as text for the alert.
// A reply whose errorNo is 1006 but reached the callback without that failure (a request whose
// session check is off) is read by its code like any other.
#include "platform/Error.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The failures that readServerReply itself finds, for callers that hand a failure on as an error.
inline const QString ServerReplyErrorDomain = QStringLiteral("ServerReplyErrorDomain");
enum ServerReplyErrorCode {
    ServerReplyErrorNoCode = 1,    // a completed request whose reply has no integer code
    ServerReplyErrorRefused = 2,   // the server's refusal: description errorInfo, "errorNo" its number
};

// The failure of a completed request whose reply carries no integer code (ServerReplyErrorNoCode).
kit::Error noCodeError();

enum class ReplyOutcome {
    Success,   // the code is 0
    Refused,   // the code is another integer
    Expired,   // the session has expired (errorNo 1006)
    Failed,    // no answer of the server: transport failure, time-out, malformed reply, no integer code
};

struct ServerReply {
    ReplyOutcome outcome = ReplyOutcome::Failed;
    int code = 0;         // the reply's code (0 on success, the refusal's code on a refusal)
    QString errorInfo;    // the refusal's message ("" when missing or not a text or number)
    QString errorNo;      // the refusal's number as text ("1006" whether it came as number or text)
    QJsonValue result;    // the payload (undefined when missing)
    // Null on success; else the request's own failure (Failed, Expired), or one of
    // ServerReplyErrorDomain for a completed request: no integer code, or the refusal.
    kit::Error error;

    bool succeeded() const { return outcome == ReplyOutcome::Success; }
    bool refused() const { return outcome == ReplyOutcome::Refused; }
    bool expired() const { return outcome == ReplyOutcome::Expired; }
    bool failed() const { return outcome == ReplyOutcome::Failed; }
    // The server answered: a success or a refusal (not an expired session nor a failure).
    bool answered() const { return succeeded() || refused(); }
    // The payload when it is an object, else an empty object.
    QJsonObject resultObject() const { return result.toObject(); }
};

// Reads `reply` as it reached a request's callback: with a null `error` on completion, or with the
// failure of the request (the reply then is empty or the expired session's reply).
ServerReply readServerReply(const QJsonObject &reply, const kit::Error &error = kit::Error());

// Just the outcome of readServerReply.
inline ReplyOutcome replyOutcome(const QJsonObject &reply, const kit::Error &error = kit::Error())
{
    return readServerReply(reply, error).outcome;
}

// Whether the reply's errorNo is 1006, as a number or as a text of digits: the server's word that
// the access token is no longer valid. The request's reply checks use it.
bool replySaysSessionExpired(const QJsonObject &reply);

// Whether a request's failure is the expired session (failure code 4 of the request class).
bool isSessionExpired(const kit::Error &error);

// The integer reading of a value used for the code and errorNo: a JSON number without a fraction
// within the 32-bit range, or a text of digits with an optional leading minus; nullopt otherwise.
std::optional<int> strictIntegerOf(const QJsonValue &value);
