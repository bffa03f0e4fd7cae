/*
 * Parses bulletin rows and fetches one page from the news service. getLumioTabloidWithPageNumber
 * posts index bounds and a transaction id to newsAddress(). Its completion reads the reply's own
 * status field instead of the business server's reply form, then parses newsList through
 * parseRows. newsAddress uses the configured base, or builds one from the business server's host.
 * makeTransactionId gives each request a fresh id.
 */
#include "core/messages/LumioTabloidModel.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerReply.h"
#include "core/messages/MemberMessageCache.h"
#include "platform/Config.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <optional>
#include <QTimeZone>

using namespace Qt::StringLiterals;

LumioTabloidModel::List LumioTabloidModel::parseMessagesFromRawArray(const QJsonArray &items)
{
    return messagecache::parseRows<LumioTabloidModel>(items, [](LumioTabloidModel &m, const QJsonObject &d) {
        m.setMessageId(intValueForKey(d, "newID"_L1));
        m.setTitleImgUrl(stringValueForKey(d, "subjectPic"_L1));
        m.setTitle(stringValueForKey(d, "subject"_L1));
        m.setContent(stringValueForKey(d, "bodyUrl"_L1));
        const QString time = stringValueForKey(d, "createTime"_L1);
        // Taking ten characters turns "1700000000123" into "1700000000" seconds; a shorter text
        // leaves createTime invalid.
        if (time.size() >= 10)
            m.setCreateTime(QDateTime::fromSecsSinceEpoch(dict::leadingInteger(QStringView(time).left(10)), Qt::UTC));
    });
}

QString LumioTabloidModel::newsAddress()
{
    QString base = kit::Config::string(QStringLiteral("server/newsBaseUrl"));
    if (base.isEmpty()) {
        // The news service answers on the business server's host, over HTTPS on its usual port.
        const QUrl server(kit::Config::serverBaseUrl());
        QUrl news;
        news.setScheme(QStringLiteral("https"));
        news.setHost(server.host());
        base = news.toString();
    }
    // Trailing slashes are removed so the joined path has a single slash where a base ending in
    // "/" would give "//xiaobao".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/xiaobao/news/");
}

QString LumioTabloidModel::makeTransactionId()
{
    // generate() returns an unsigned 32-bit value; the cast makes the upper half print negative,
    // so 4294967295 becomes "-1".
    const auto n = static_cast<qint32>(QRandomGenerator::global()->generate());
    return QString::number(n) + QStringLiteral("12345678900");
}

LMRequest::Ptr LumioTabloidModel::getLumioTabloidWithPageNumber(int pageNumber, int pageSize, ResultBlock resultBlock)
{
    // The service counts in tens whatever the page size.
    const int startIndex = pageNumber * 10;
    // The service takes a list of single-key maps rather than one map of all three keys.
    const QVariantList params{
        QVariantMap{{QStringLiteral("startIndex"), startIndex}},
        QVariantMap{{QStringLiteral("endIndex"), startIndex + pageSize}},
        QVariantMap{{QStringLiteral("transactionID"), makeTransactionId()}},
    };
    auto req = LMRequest::requestWithURL(newsAddress(), params, QStringLiteral("POST"));
    // A null request is returned before any block is set, so resultBlock never runs for it.
    if (!req)
        return req;
    req->setRequestPageName(QStringLiteral("Lumio小报"));
    LMRequest *r = req.get();
    auto block = std::make_shared<ResultBlock>(std::move(resultBlock));
    req->setCompletionBlock([r, block] {
        if (!*block)
            return;
        const QJsonObject reply = r->responseObject();
        // The status is read as strictly as the business server's code: a missing, null or
        // non-integer status is no answer of the service, never an empty page.
        const std::optional<int> status = strictIntegerOf(reply.value(QStringLiteral("status")));
        if (!status) {
            (*block)(0, {}, noCodeError());
            return;
        }
        if (*status != 0) {
            (*block)(0, {}, kit::Error(messagecache::RefusedPageErrorDomain, *status));
            return;
        }
        // The count passed on is the number of parsed items after non-dictionary rows are skipped,
        // not a page total.
        const List items = parseMessagesFromRawArray(arrayValueForKey(reply, u"newsList"));
        (*block)(int(items.size()), items, kit::Error());
    });
    req->setFailedBlock([r, block] {
        if (*block)
            (*block)(0, {}, r->error());
    });
    req->startAsynchronous();
    return req;
}
