#pragma once
// The reply road: what every screen does with the outcome of a business-server call, in one line.
//
//     if (!replyRoad(this, reply, error))
//         return;
//
// The reply is read by readServerReply (core/ServerReply.h); by its outcome:
// - success: true, the screen goes on with the reply;
// - refusal: the alert with errorInfo and "错误编码：<errorNo>";
// - expired session: the login over this screen;
// - any other failure (transport, time-out, short, non-JSON or malformed reply, a reply whose code
//   is missing or not an integer): the network-error tip.
// The kept busy tip ends in every case: the reply is what it waited for.
#include "core/ServerReply.h"
#include "platform/Error.h"

#include <QJsonObject>
#include <functional>

namespace kit { class ViewController; }

// Returns true only on success; otherwise the user has been told and the screen stops.
bool replyRoad(kit::ViewController *screen, const QJsonObject &reply, const kit::Error &error);

// The differences a screen may have on the road: where its expired session returns to, whether a
// failure shows the tip, what it puts back when unanswered, and how it shows a refusal of its own.
struct ReplyRoadWay {
    // An expired session presents the login with the home stack returning to its root beneath it.
    bool popMainToRoot = false;
    // A failure shows the network-error tip.
    bool networkTip = true;
    // A failure or an expired session: runs first (a list puts its refresh header back).
    std::function<void()> unanswered;
    // A refusal: runs in place of the refusal alert.
    std::function<void(const ServerReply &)> refused;
};
bool replyRoad(kit::ViewController *screen, const QJsonObject &reply, const kit::Error &error, const ReplyRoadWay &way);

// The refusal alert of a reply: showAlert(errorInfo, "错误编码：" + errorNo).
void showRefusalAlert(const ServerReply &reply);
void showRefusalAlert(const QJsonObject &reply);
