#include "ui/ReplyRoad.h"
#include "ui/Alerts.h"
#include "core/DictionaryAdditions.h"
#include "core/ReplyCheck.h"
#include "ui/Shell.h"
#include "ui/Tips.h"

void showRefusalAlert(const QJsonObject &reply)
{
    showAlert(stringValueForKey(reply, u"errorInfo"),
              QStringLiteral("错误编码：%1").arg(stringValueForKey(reply, u"errorNo")));
}

bool isSessionExpired(const kit::Error &error)
{
    return error.is(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout);
}

bool replyRoad(kit::ViewController *screen, const QJsonObject &reply, const kit::Error &error)
{
    Tips::hideShowingTip();
    if (error.isNull() && reply.contains(QStringLiteral("returnCode"))) {
        if (intValueForKey(reply, u"returnCode") == 0)
            return true;
        showRefusalAlert(reply);
        return false;
    }
    if (isSessionExpired(error))
        Shell::current().presentLogin(screen);
    else   // a transport failure, or a reply without a returnCode (not one the server meant)
        Tips::showNetworkErrorTip();
    return false;
}
