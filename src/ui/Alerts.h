#pragma once
// The one-button alert of every server refusal: the title, the message and the button "确定",
// no delegate. The texts are shown as given; a refusal is usually shown as
// showAlert(errorInfo, "错误编码：" + errorNo).
#include "platform/ui/AlertView.h"

#include <QPointer>
#include <QString>

// Shows the alert over the key window and returns it while it is up.
QPointer<kit::AlertView> showAlert(const QString &title, const QString &message);
