#include "support/TipRecorder.h"
#include "platform/ui/ProgressHUD.h"
#include "support/Harness.h"

#include <QCoreApplication>
#include <QEvent>

namespace test {

TipRecorder::TipRecorder()
{
    QCoreApplication::instance()->installEventFilter(this);
}

TipRecorder::~TipRecorder()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TipRecorder::waitFor(const QString &text, int timeoutMs) const
{
    return waitUntil([&] { return texts_.contains(text); }, timeoutMs);
}

bool TipRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // Sent to a widget each time it is told to show, whether or not its window is up yet.
    if (event->type() == QEvent::ShowToParent) {
        if (auto *hud = qobject_cast<kit::ProgressHUD *>(watched))
            texts_.append(hud->labelText());
        else if (auto *toast = qobject_cast<kit::Toast *>(watched))
            texts_.append(toast->text());
    }
    return false;
}

} // namespace test
