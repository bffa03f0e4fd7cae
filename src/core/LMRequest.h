#pragma once
// LMRequest: the one request class of every call to the business server. It builds the request
// from a full URL, a parameter set and "GET" or "POST", applies the app-wide settings (20 s
// time-out, shared cookies, verified certificates) and tests every reply before a callback sees it:
// a reply that is too short, that is not JSON or whose errorNo says the session has expired
// becomes a failure of LMNetworkRequestErrorDomain (see ReplyCheck.h).
//
// Common road of a call site:
//     auto req = LMRequest::requestWithURL(ServerAddress::action("x"),
//                                          QVariantMap{{"access_token", token}}, "POST");
//     req->setCompletionBlock([req] { const QJsonObject reply = req->responseObject(); ... });
//     req->setFailedBlock([req] { if (req->error().is(LMNetworkRequestErrorDomain, 4)) ... });
//     req->startAsynchronous();
// Exactly one of the two callbacks runs for a started request, unless its callbacks were cleared
// first (clearDelegatesAndCancel). A refusal of the server is a completed request; its reply is read
// by readServerReply (ServerReply.h).
#include "core/ReplyCheck.h"
#include "platform/Http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class LMRequest : public kit::HttpRequest {
public:
    using Ptr = std::shared_ptr<LMRequest>;

    // Time-outs in seconds.
    static constexpr double DefaultTimeOutSeconds = 20.0;   // every request as built
    static constexpr double UploadTimeOutSeconds = 60.0;    // upload_file, enter_mch_material, identification, reports
    static constexpr double SignInTimeOutSeconds = 30.0;    // staff sign-in

    explicit LMRequest(const QUrl &url = {});
    // A copy carries the page label and the four check flags with the HTTP settings.
    LMRequest(const LMRequest &other);
    Ptr copy() const { return std::make_shared<LMRequest>(*this); }

    // params: a QVariantMap (one pair per key), a QVariantList of one-pair QVariantMaps (pairs in
    // order) or an invalid QVariant (no parameters). Values are texts, numbers, or lists of these
    // (one pair per element under the same key). method: "GET" or "POST".
    // Returns null for params of another kind or another method.
    static Ptr requestWithURL(const QString &url, const QVariant &params, const QString &method);
    // "%1%2" of an empty base and the action name.
    static Ptr requestWithActionName(const QString &actionName, const QVariant &params, const QString &method);
    // The photo upload: POST <server>/Corvella-Miravo/upload_file with params (at least imageName),
    // the file as the form part "image" and the upload time-out. Null when params are of another kind.
    static Ptr uploadRequestWithParams(const QVariant &params, const QString &filePath);

    // Adds the file at path as the multipart form part "image" and sets the upload time-out.
    void setUploadFile(const QString &path);

    QString requestPageName() const { return pageName_; }
    void setRequestPageName(const QString &name) { pageName_ = name; }
    bool checkResponseHttpStatusCodeIs200() const { return checks_.checkResponseHttpStatusCodeIs200; }
    void setCheckResponseHttpStatusCodeIs200(bool on) { checks_.checkResponseHttpStatusCodeIs200 = on; }
    bool checkResponseDataLength() const { return checks_.checkResponseDataLength; }
    void setCheckResponseDataLength(bool on) { checks_.checkResponseDataLength = on; }
    bool checkResponseDataJSONData() const { return checks_.checkResponseDataJSONData; }
    void setCheckResponseDataJSONData(bool on) { checks_.checkResponseDataJSONData = on; }
    bool checkSessionTimeout() const { return checks_.checkSessionTimeout; }
    void setCheckSessionTimeout(bool on) { checks_.checkSessionTimeout = on; }

    // The reply as the JSON check parsed it (empty when that check is off or did not pass), so that
    // a callback need not parse the body again.
    QJsonDocument responseJSON() const { return document_; }
    QJsonObject responseObject() const { return document_.object(); }
    // The reply's bytes; once the parsed reply has served the callbacks, the raw bytes are let go
    // (a screen keeps its last request, and the parse holds the same reply again) and this gives
    // the parsed reply in compact JSON.
    QByteArray responseData() const override;

    // Starts the request with one block for both outcomes: the parsed reply and a null error on
    // completion, an empty reply and the error on failure.
    using ReplyBlock = std::function<void(const QJsonObject &reply, const kit::Error &error)>;
    void startWithReplyBlock(ReplyBlock block);

    // "<label> request url <url>\n response code <n>\n reponse string: <text>", secrets masked.
    QString description() const;
    // The page label, or the request's address when none is set (secrets masked).
    QString logLabel() const;

protected:
    void requestFinished() override;
    void failWithError(const kit::Error &error) override;

private:
    QString pageName_;
    LMReplyChecks checks_;
    QJsonDocument document_;
};

// A group of requests cancelled together (and when the group is destroyed).
class LMNetworkTask {
public:
    LMNetworkTask() = default;
    ~LMNetworkTask();
    LMNetworkTask(const LMNetworkTask &) = delete;
    LMNetworkTask &operator=(const LMNetworkTask &) = delete;

    QList<LMRequest::Ptr> &requests() { return requests_; }
    int taskState() const { return taskState_; }
    void setTaskState(int state) { taskState_ = state; }
    // Cancels every request of the group with its callbacks cleared, and drops them.
    void cancel();

private:
    QList<LMRequest::Ptr> requests_;
    int taskState_ = 0;
};
