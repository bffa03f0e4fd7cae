#pragma once
// One message of the message centre, and the fetch of a page of messages (message_list).
#include "core/LMRequest.h"
#include "platform/Error.h"
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class LMMessageModel : public kit::ModelOf<LMMessageModel> {
    Q_GADGET
    Q_PROPERTY(int messageId READ messageId WRITE setMessageId)
    Q_PROPERTY(int messageType READ messageType WRITE setMessageType)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(bool hasBeenRead READ hasBeenRead WRITE setHasBeenRead)
    Q_PROPERTY(QDateTime createTime READ createTime WRITE setCreateTime)
public:
    using Ptr = std::shared_ptr<LMMessageModel>;
    using List = QList<Ptr>;
    // (total number of pages, the page's messages in reply order, the error: null on success)
    using ResultBlock = std::function<void(int totalPages, const List &messages, const kit::Error &error)>;

    int messageId() const { return messageId_; }
    void setMessageId(int v) { messageId_ = v; }
    // 1: a text shown in place; any other value: content is the address of a web page.
    int messageType() const { return messageType_; }
    void setMessageType(int v) { messageType_ = v; }
    QString title() const { return title_; }
    void setTitle(const QString &v) { title_ = v; }
    QString content() const { return content_; }
    void setContent(const QString &v) { content_ = v; }
    bool hasBeenRead() const { return hasBeenRead_; }
    void setHasBeenRead(bool v) { hasBeenRead_ = v; }
    // Invalid when the server's addtime was not a "yyyy-MM-dd HH:mm:ss" text.
    QDateTime createTime() const { return createTime_.value(); }
    void setCreateTime(const QDateTime &v) { createTime_ = v; }
    // The cache holds thousands of messages: their times are resolved when first shown or compared.
    bool setDeferredDateTime(const QString &name, const kit::DeferredDateTime &value) override;

    // GET /Corvella-Miravo/message_list with page.pn (from 1), page.size and the session's
    // access_token; no busy tip. The block runs once on the main thread with (totalPages,
    // messages, null error) on success, (0, none, a RefusedPageErrorDomain error) on a refusal and
    // (0, none, the error) on a failure, a reply without a readable code included
    // (ServerReplyErrorNoCode). Returns the started request (callers may cancel it).
    static LMRequest::Ptr getMessagesWithPageNumber(int pageNumber, int pageSize, ResultBlock resultBlock);
    // The messages of reply items (dictionaries; other elements are skipped), in order, unread.
    static List parseMessagesFromRawArray(const QJsonArray &items);

private:
    int messageId_ = 0;
    int messageType_ = 0;
    QString title_;
    QString content_;
    bool hasBeenRead_ = false;
    kit::DeferredDateTime createTime_;
};
