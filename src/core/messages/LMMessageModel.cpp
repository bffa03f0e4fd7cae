/*
 * Turns message_list replies into message models and fetches one page of them.
 * getMessagesWithPageNumber sends a GET carrying the session's access token. Its completion reads
 * the reply through readServerReply and routes a refusal, a failure or a page into the one result
 * block. parseMessagesFromRawArray fills each row through messagecache::parseRows, reading times
 * with parseAddTime. setDeferredDateTime lets the archive hand createTime over unresolved.
 */
#include "core/messages/LMMessageModel.h"
#include "core/ServerAddress.h"
#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerReply.h"
#include "core/messages/MemberMessageCache.h"
#include "platform/Config.h"

#include <QJsonObject>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QDateTime parseAddTime(const QString &text)
{
    // Read in the device's time zone; a text of another form gives an invalid date.
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QDateTime::fromString(text, format);
}

} // namespace

// Returns false for any other property name, so createTime is the only property that takes a
// deferred value.
bool LMMessageModel::setDeferredDateTime(const QString &name, const kit::DeferredDateTime &value)
{
    if (name != "createTime"_L1)
        return false;
    createTime_ = value;
    return true;
}

LMMessageModel::List LMMessageModel::parseMessagesFromRawArray(const QJsonArray &items)
{
    // parseRows sets hasBeenRead to false after this fill, so every parsed message starts unread.
    return messagecache::parseRows<LMMessageModel>(items, [](LMMessageModel &m, const QJsonObject &d) {
        m.setMessageId(intValueForKey(d, "id"_L1));
        m.setMessageType(intValueForKey(d, "msgType"_L1));
        m.setTitle(stringValueForKey(d, "title"_L1));
        m.setContent(stringValueForKey(d, "content"_L1));
        // A missing or differently formed addtime leaves createTime invalid; the read rule then
        // counts the message as read, and merge sorts it last.
        m.setCreateTime(parseAddTime(stringValueForKey(d, "addtime"_L1)));
    });
}

LMRequest::Ptr LMMessageModel::getMessagesWithPageNumber(int pageNumber, int pageSize, ResultBlock resultBlock)
{
    const QVariantMap params{
        {QStringLiteral("page.pn"), pageNumber},
        {QStringLiteral("page.size"), pageSize},
        {QStringLiteral("access_token"), AccountInfo::sharedAccountInfo()->accessToken()},
    };
    auto req = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("message_list")),
                                         params, QStringLiteral("GET"));
    // The blocks capture the raw pointer rather than req, because a shared pointer held by a block
    // stored in the request would keep the request alive through itself.
    LMRequest *r = req.get();
    // The callback is moved once into shared storage, so the completion and failure blocks both
    // reach the same one; an empty callback makes both do nothing.
    auto block = std::make_shared<ResultBlock>(std::move(resultBlock));
    req->setCompletionBlock([r, block] {
        if (!*block)
            return;
        const ServerReply read = readServerReply(r->responseObject());
        // Refusal is tested first, so the server's own code arrives as the error code under
        // RefusedPageErrorDomain and callers can tell it apart from a lost connection.
        if (read.refused()) {
            (*block)(0, {}, kit::Error(messagecache::RefusedPageErrorDomain, read.code));
            return;
        }
        if (!read.succeeded()) {   // no answer of the server: a failure like a lost connection
            (*block)(0, {}, read.error);
            return;
        }
        const QJsonObject result = read.resultObject();
        (*block)(intValueForKey(result, u"totalPages"), parseMessagesFromRawArray(arrayValueForKey(result, u"content")),
                 kit::Error());
    });
    req->setFailedBlock([r, block] {
        if (*block)
            (*block)(0, {}, r->error());
    });
    req->startAsynchronous();
    return req;
}
