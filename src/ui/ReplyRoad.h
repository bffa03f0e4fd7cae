#pragma once
// The reply road: what every screen does with the outcome of a business-server call, in one line.
//
//     if (!replyRoad(this, reply, error))
//         return;
//
// - success (no error, returnCode 0): true, the screen goes on with the reply;
// - refusal (returnCode not 0): the alert with errorInfo and "错误编码：<errorNo>";
// - expired session (failure code 4 of the request class): the login over this screen;
// - any other failure (transport, time-out, short or non-JSON reply, a reply without a
//   returnCode): the network-error tip.
// The kept busy tip ends in every case: the reply is what it waited for.
#include "platform/Error.h"

#include <QJsonObject>

namespace kit { class ViewController; }

// Returns true only on success; otherwise the user has been told and the screen stops.
bool replyRoad(kit::ViewController *screen, const QJsonObject &reply, const kit::Error &error);

// The refusal alert of a reply: showAlert(errorInfo, "错误编码：" + errorNo).
void showRefusalAlert(const QJsonObject &reply);

// Whether the failure says that the session has expired (errorNo 1006).
bool isSessionExpired(const kit::Error &error);
