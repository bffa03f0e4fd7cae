/*
 * Turns a server reply into the screen's next step. readServerReply sorts it into one outcome, and
 * only success returns true. A refusal, an expired session or a failure calls the hooks in
 * ReplyRoadWay, or falls back to the refusal alert, the login or the network tip.
 */
#include "ui/ReplyRoad.h"
#include "ui/Alerts.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

void showRefusalAlert(const ServerReply &reply)
{
    showAlert(reply.errorInfo, QStringLiteral("错误编码：%1").arg(reply.errorNo));
}

void showRefusalAlert(const QJsonObject &reply)
{
    showRefusalAlert(readServerReply(reply));
}

bool replyRoad(kit::ViewController *screen, const QJsonObject &reply, const kit::Error &error)
{
    return replyRoad(screen, reply, error, ReplyRoadWay{});
}

bool replyRoad(kit::ViewController *screen, const QJsonObject &reply, const kit::Error &error, const ReplyRoadWay &way)
{
    // Hidden before the reply is read, so every outcome ends the busy tip, success included.
    Tips::hideShowingTip();
    const ServerReply read = readServerReply(reply, error);
    switch (read.outcome) {
    case ReplyOutcome::Success:
        return true;
    case ReplyOutcome::Refused:
        if (way.refused)
            way.refused(read);
        else
            showRefusalAlert(read);
        break;
    case ReplyOutcome::Expired:
        // Runs before the login is presented, so the screen can put its state back even though it
        // is being covered.
        if (way.unanswered)
            way.unanswered();
        if (way.popMainToRoot)
            Shell::current().presentLoginAndPopMainToRoot(screen);
        else
            Shell::current().presentLogin(screen);
        break;
    case ReplyOutcome::Failed:   // a transport failure, or a reply that is no answer of the server
        if (way.unanswered)
            way.unanswered();
        if (way.networkTip)
            Tips::showNetworkErrorTip();
        break;
    }
    return false;
}
