#pragma once
// One company bulletin (news item with a headline, a picture and a web page).
#include "core/LMRequest.h"
#include "platform/Error.h"
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class LumioTabloidModel : public kit::ModelOf<LumioTabloidModel> {
    Q_GADGET
    Q_PROPERTY(int messageId READ messageId WRITE setMessageId)
    Q_PROPERTY(int messageType READ messageType WRITE setMessageType)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(QString titleImgUrl READ titleImgUrl WRITE setTitleImgUrl)
    Q_PROPERTY(bool hasBeenRead READ hasBeenRead WRITE setHasBeenRead)
    Q_PROPERTY(QDateTime createTime READ createTime WRITE setCreateTime)
public:
    using Ptr = std::shared_ptr<LumioTabloidModel>;
    using List = QList<Ptr>;
    // (the number of items in this reply, the items in reply order, the error: null on success)
    using ResultBlock = std::function<void(int count, const List &items, const kit::Error &error)>;

    int messageId() const { return messageId_; }
    void setMessageId(int v) { messageId_ = v; }
    int messageType() const { return messageType_; }   // never set by the parse: 0
    void setMessageType(int v) { messageType_ = v; }
    QString title() const { return title_; }
    void setTitle(const QString &v) { title_ = v; }
    // The address of the bulletin's web page.
    QString content() const { return content_; }
    void setContent(const QString &v) { content_ = v; }
    QString titleImgUrl() const { return titleImgUrl_; }
    void setTitleImgUrl(const QString &v) { titleImgUrl_ = v; }
    bool hasBeenRead() const { return hasBeenRead_; }
    void setHasBeenRead(bool v) { hasBeenRead_ = v; }
    // Invalid when the server's createTime text is shorter than 10 characters.
    QDateTime createTime() const { return createTime_; }
    void setCreateTime(const QDateTime &v) { createTime_ = v; }

    // The bulletins of newsList items (dictionaries; other elements are skipped), in order, unread.
    // createTime: the first 10 characters of the item's createTime as seconds since 1970 (UTC), so
    // a 13-digit time in milliseconds is cut to whole seconds.
    static List parseMessagesFromRawArray(const QJsonArray &items);

    // POST over HTTPS to the news service (newsAddress) with startIndex = page x 10, endIndex =
    // startIndex + page size and a fresh transactionID; no access token, no busy tip. The block runs
    // once on the main thread with (items parsed, items, null error) on status 0, (0, none, a
    // RefusedPageErrorDomain error) on any other integer status, (0, none, noCodeError()) when the
    // status is missing or not an integer (as strictIntegerOf reads it) and (0, none, the error) on
    // a failure.
    // Returns the started request.
    static LMRequest::Ptr getLumioTabloidWithPageNumber(int pageNumber, int pageSize, ResultBlock resultBlock);
    // "<news base>/xiaobao/news/": the setting server/newsBaseUrl, else https on the business
    // server's host.
    static QString newsAddress();
    // A random signed 32-bit number in decimal followed by "12345678900".
    static QString makeTransactionId();

private:
    int messageId_ = 0;
    int messageType_ = 0;
    QString title_;
    QString content_;
    QString titleImgUrl_;
    bool hasBeenRead_ = false;
    QDateTime createTime_;
};
