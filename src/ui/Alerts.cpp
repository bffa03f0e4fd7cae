#include "ui/Alerts.h"

QPointer<kit::AlertView> showAlert(const QString &title, const QString &message)
{
    return kit::AlertView::show(title, message, QStringLiteral("确定"));
}
