#pragma once
// ScreenRequest: a screen's running request. A screen holds one as a member; starting a request
// cancels the one before it, and when the screen goes the request is cancelled with its
// callbacks cleared, so no reply ever reaches a screen that is gone (and a busy tip that waited
// for it ends).
//
//     ScreenRequest running_{this};
//     running_.start(LMRequest::requestWithURL(ServerAddress::action("x"), params, "POST"),
//                    [this](const QJsonObject &reply) { ... });   // reply road passed
#include "core/LMRequest.h"

#include <QJsonObject>
#include <functional>

namespace kit { class ViewController; }

class ScreenRequest {
public:
    using SuccessBlock = std::function<void(const QJsonObject &reply)>;

    explicit ScreenRequest(kit::ViewController *screen) : screen_(screen) {}
    ~ScreenRequest();
    ScreenRequest(const ScreenRequest &) = delete;
    ScreenRequest &operator=(const ScreenRequest &) = delete;

    // Starts the request as the screen's running one; its outcome takes the reply road (see
    // ReplyRoad.h) and onSuccess runs when it passes. A null request starts nothing.
    void start(LMRequest::Ptr request, SuccessBlock onSuccess);
    // Starts the request with one block for both outcomes, for a screen whose failures read
    // differently from the reply road.
    void startWithReplyBlock(LMRequest::Ptr request, LMRequest::ReplyBlock block);
    // Holds a request that a getter has already started (with its own callback) as the screen's
    // running one, so that it is cancelled, and its busy tip ended, as one started here.
    void hold(LMRequest::Ptr started);
    // Cancels the running request; nothing is called back.
    void cancel();

    // The request started last (running or finished), or null.
    LMRequest::Ptr request() const { return request_; }
    // Started and not finished yet.
    bool isRunning() const { return request_ && !request_->isFinished() && !request_->isCancelled(); }

private:
    kit::ViewController *screen_;
    LMRequest::Ptr request_;
};
