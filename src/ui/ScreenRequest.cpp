/*
 * Keeps one request per screen: each start or hold first cancels the one held before, and the
 * destructor cancels it with its callbacks cleared.
 */
#include "ui/ScreenRequest.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"

ScreenRequest::~ScreenRequest()
{
    // Checked before cancel(), since the request's cancelled state also makes isRunning false.
    if (isRunning())
        Tips::hideShowingTip();
    cancel();
}

void ScreenRequest::cancel()
{
    if (request_)
        request_->clearDelegatesAndCancel();
}

void ScreenRequest::startWithReplyBlock(LMRequest::Ptr request, LMRequest::ReplyBlock block)
{
    // Clears the old request's callbacks first, so its late reply cannot reach the screen after
    // the new request starts.
    cancel();
    request_ = std::move(request);
    if (request_)
        request_->startWithReplyBlock(std::move(block));
}

void ScreenRequest::hold(LMRequest::Ptr started)
{
    cancel();
    request_ = std::move(started);
}

void ScreenRequest::start(LMRequest::Ptr request, SuccessBlock onSuccess)
{
    // The callbacks are cleared before this object goes, so `this` outlives every call.
    startWithReplyBlock(std::move(request), [this, onSuccess = std::move(onSuccess)](const QJsonObject &reply, const kit::Error &error) {
        if (replyRoad(screen_, reply, error) && onSuccess)
            onSuccess(reply);
    });
}
