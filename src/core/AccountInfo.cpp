/*
 * Keeps one process-wide AccountInfo behind a mutex; it is created empty on first request and
 * released by logout or by a sandbox reset. userLogout takes the shared pointer out under the
 * lock, then posts the released session's access token to the logout path without waiting for an
 * answer. The real-name refresh sends the token and judges the reply through readServerReply. On
 * success it writes the result into the session fields before reporting to the caller. The member
 * lists are rebuilt whenever their memberId no longer matches the session's, and a sign-up hash is
 * handed over once for a matching login name.
 */
#include "core/AccountInfo.h"
#include "core/ServerAddress.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "core/ServerReply.h"
#include "core/Units.h"
#include "core/messages/LMMessageList.h"
#include "core/messages/LumioTabloidList.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/Sandbox.h"

#include <QMutex>

namespace {

QMutex sharedMutex;
AccountInfo::Ptr shared;

void registerResetHook()
{
    // A function-local static is initialised once, even across threads, so only one reset hook is
    // added however often sharedAccountInfo runs.
    static const bool once = [] {
        kit::Sandbox::addResetHook([] {
            QMutexLocker lock(&sharedMutex);
            shared.reset();
        });
        return true;
    }();
    (void)once;
}

// An empty secret stays empty, so a log line still shows whether a value was set without showing
// the value.
QString hidden(const QString &secret)
{
    return secret.isEmpty() ? QString() : redact::Mask;
}

} // namespace

AccountInfo::Ptr AccountInfo::sharedAccountInfo()
{
    registerResetHook();
    QMutexLocker lock(&sharedMutex);
    if (!shared)
        shared = std::make_shared<AccountInfo>();
    return shared;
}

void AccountInfo::userLogout()
{
    Ptr session;
    {
        QMutexLocker lock(&sharedMutex);
        // The token is read after the lock is released, so no request is built while the mutex is
        // held; a logout with no session posts an empty token.
        session = std::move(shared);
        shared.reset();
    }
    auto req = kit::HttpRequest::create(ServerAddress::url(QStringLiteral("/Corvella-Miravo/logout")));
    req->setRequestMethod(QStringLiteral("POST"));
    req->setPostValue(QStringLiteral("access_token"), session ? session->accessToken() : QString());
    req->startAsynchronous();
}

LMRequest::Ptr AccountInfo::getRealNameAuthInfoWithResultBlock(RealNameResultBlock resultBlock)
{
    // Both blocks share one stored callable, and call skips an empty function, so a null
    // resultBlock is allowed.
    auto block = std::make_shared<RealNameResultBlock>(std::move(resultBlock));
    auto call = [block](int code, const QString &text) {
        if (*block)
            (*block)(code, text);
    };
    if (!Units::IsEnable3G() && !Units::IsEnableWiFi()) {
        call(-2, QStringLiteral("无网络"));
        return nullptr;
    }
    auto req = LMRequest::requestWithURL(
        ServerAddress::action(QStringLiteral("real_name_auth_info")),
        QVariantMap{{QStringLiteral("access_token"), accessToken()}}, QStringLiteral("GET"));
    // The blocks capture this raw pointer rather than req, so the request does not hold a shared
    // reference to itself through its own blocks.
    LMRequest *r = req.get();
    // The object stays alive until the reply has been applied, as a logout meanwhile only drops
    // the shared reference.
    // (A session not made by sharedAccountInfo must outlive its request.)
    Ptr self = weak_from_this().lock();
    // The fields are written through target and not self, so the update also works when self is
    // null.
    AccountInfo *target = this;
    req->setCompletionBlock([r, self, target, call] {
        const QJsonObject reply = r->responseObject();
        KIT_LOG_VERBOSE("real_name_auth_info: %1", redact::json(reply));
        const ServerReply read = readServerReply(reply);
        if (read.failed()) {   // no answer of the server, as a failed request
            call(-1, QStringLiteral("requestFaile"));
            return;
        }
        if (!read.succeeded()) {
            call(read.code, read.errorNo);
            return;
        }
        target->applyRealNameAuthInfo(dictionaryValueForKey(reply, u"result"));
        call(0, read.errorNo);
    });
    req->setFailedBlock([r, call] {
        KIT_LOG_ERROR("取我的实名验证信息时出错.");
        // Only a session timeout maps to (1, "1006"); every other network error is reported as -1.
        if (r->error().is(LMNetworkRequestErrorDomain, LMNetworkRequestErrorSessionTimeout))
            call(1, QStringLiteral("1006"));
        else
            call(-1, QStringLiteral("requestFaile"));
    });
    req->startAsynchronous();
    return req;
}

void AccountInfo::handOverSignUpHash(const QString &name, const QString &hash)
{
    signUpName_ = name;
    signUpHash_ = hash;
}

QString AccountInfo::takeSignUpHash(const QString &name)
{
    QString hash;
    // An empty name never matches. For example, after handOverSignUpHash("ann", h),
    // takeSignUpHash("bob") answers "" and h is still discarded.
    if (!name.isEmpty() && name == signUpName_)
        hash = std::exchange(signUpHash_, QString());
    signUpName_.clear();
    signUpHash_.clear();
    return hash;
}

std::shared_ptr<LMMessageList> AccountInfo::messageList()
{
    // If the memberId changes, say from 12 to 15, a fresh list is made for 15 and the old one is
    // dropped from this object.
    if (!messageList_ || messageList_->memberId() != memberId()) {
        messageList_ = std::make_shared<LMMessageList>();
        messageList_->setMemberId(memberId());
    }
    return messageList_;
}

std::shared_ptr<LumioTabloidList> AccountInfo::lumioTabloidList()
{
    if (!lumioTabloidList_ || lumioTabloidList_->memberId() != memberId()) {
        lumioTabloidList_ = std::make_shared<LumioTabloidList>();
        lumioTabloidList_->setMemberId(memberId());
    }
    return lumioTabloidList_;
}

QString AccountInfo::description() const
{
    // The object's address, printed in decimal, tells apart the session instances in the logs.
    return QStringLiteral("<UserInfo:%1 account:%2, idcard:%3, proxyAdminName:%4, mobile :%5, authStatus:%6, accessToken:%7>")
        .arg(QString::number(reinterpret_cast<quintptr>(this)), account(), hidden(idCard()), proxyAdminName(),
             mobile(), authStatus(), hidden(accessToken()));
}
