/*
 * Builds LMRequest objects from a URL, a parameter set and a method, and checks each reply when a
 * request finishes. requestWithURL flattens the params into ordered key/value pairs through
 * parameterList; GET appends them percent-encoded to the query through withQuery, and POST sets
 * them as form values. requestFinished runs checkReply with the request's check flags and keeps
 * the parsed document. It then either fails the request, or reports completion and drops the raw
 * body, after which responseData rebuilds the body from the document. LMNetworkTask cancels its
 * requests on cancel and on destruction.
 */
#include "core/LMRequest.h"
#include "core/ServerAddress.h"
#include "core/DictionaryAdditions.h"
#include "core/LogRedaction.h"
#include "platform/Config.h"
#include "platform/Log.h"

#include <QUrl>

namespace {

using Pair = QPair<QString, QVariant>;

// A list value becomes one pair per element under the same key; a QStringList counts as a list
// too.
bool isList(const QVariant &v)
{
    const int t = v.metaType().id();
    return t == QMetaType::QVariantList || t == QMetaType::QStringList;
}

// Bool is not among these types; valueText and queryValue test it separately.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The text a value is sent as: numbers in their decimal form, booleans as 1 or 0.
QString valueText(const QVariant &v)
{
    // Booleans are sent as 1 or 0, not as the "true" or "false" that toString would give; numbers
    // go through stringValue, so 1006 gives "1006" and 0.5 gives "0.5".
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumber(v))
        return stringValue(v);
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A value of a GET query: texts are percent-encoded as RFC 3986 query components (so that & = + ?
// # inside a value cannot change the query; a blank is %20), numbers are written as they are.
QByteArray queryValue(const QVariant &v)
{
    // Numbers and booleans go out unencoded; any other text is percent-encoded, so "a&b" is sent
    // as "a%26b" and cannot split the query.
    if (isNumber(v) || v.metaType().id() == QMetaType::Bool)
        return valueText(v).toUtf8();
    return QUrl::toPercentEncoding(valueText(v));
}

// The parameter list; false for params of another kind.
bool parameterList(const QVariant &params, QList<Pair> *out)
{
    // An invalid QVariant means no parameters: it succeeds and leaves out empty.
    if (!params.isValid())
        return true;
    switch (params.metaType().id()) {
    case QMetaType::QVariantMap: {
        // A QVariantMap iterates in key order, so its pairs come out sorted by key; only the list
        // form keeps the caller's order.
        const QVariantMap map = params.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out->append({it.key(), it.value()});
        return true;
    }
    case QMetaType::QVariantList: {
        for (const QVariant &element : params.toList()) {
            // Every element must be a dictionary; anything else makes the whole set unusable.
            if (element.metaType().id() != QMetaType::QVariantMap)
                return false;
            const QVariantMap pair = element.toMap();
            for (auto it = pair.cbegin(); it != pair.cend(); ++it)
                out->append({it.key(), it.value()});
        }
        return true;
    }
    // Any other kind, such as a plain text or a QVariantHash, is refused and makes requestWithURL
    // return null.
    default:
        return false;
    }
}

QString withQuery(const QString &url, const QList<Pair> &pairs)
{
    QByteArray query;
    for (const Pair &p : pairs) {
        const QByteArray key = p.first.toUtf8();
        // A single value is wrapped in a one-element list; an empty list adds no pair at all for
        // its key.
        const QVariantList values = isList(p.second) ? p.second.toList() : QVariantList{p.second};
        for (const QVariant &v : values) {
            if (!query.isEmpty())
                query += '&';
            query += key + '=' + queryValue(v);
        }
    }
    // Without pairs the URL is returned unchanged, so no stray "?" is added.
    if (query.isEmpty())
        return url;
    // The pairs go into the query, in front of any fragment.
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    const QString head = hash < 0 ? url : url.left(hash);
    const QString fragment = hash < 0 ? QString() : url.mid(hash);
    QString sep;
    if (!head.contains(QLatin1Char('?')))
        sep = QStringLiteral("?");
    else if (!head.endsWith(QLatin1Char('?')) && !head.endsWith(QLatin1Char('&')))
        sep = QStringLiteral("&");
    return head + sep + QString::fromLatin1(query) + fragment;
}

} // namespace

LMRequest::LMRequest(const QUrl &url) : kit::HttpRequest(url)
{
    // Every request starts with the 20-second time-out; setUploadFile raises it later.
    setTimeOutSeconds(DefaultTimeOutSeconds);
}

LMRequest::LMRequest(const LMRequest &other)
    : kit::HttpRequest(other), pageName_(other.pageName_), checks_(other.checks_)
{
}

LMRequest::Ptr LMRequest::requestWithURL(const QString &url, const QVariant &params, const QString &method)
{
    QList<Pair> pairs;
    // Refused params give a null request and a logged error, never a request without its
    // parameters.
    if (!parameterList(params, &pairs)) {
        KIT_LOG_ERROR("params 参数格式不正确.");
        return nullptr;
    }
    // The method is compared exactly, so "get" or "PUT" falls through to the null return at the
    // end.
    if (method == QLatin1String("GET")) {
        auto req = std::make_shared<LMRequest>(QUrl(withQuery(url, pairs), QUrl::TolerantMode));
        req->setRequestMethod(QStringLiteral("GET"));
        return req;
    }
    if (method == QLatin1String("POST")) {
        auto req = std::make_shared<LMRequest>(QUrl(url, QUrl::TolerantMode));
        req->setRequestMethod(QStringLiteral("POST"));
        for (const Pair &p : pairs) {
            // A list value adds one form value per element under the same key; any other value
            // sets a single one.
            if (isList(p.second)) {
                for (const QVariant &v : p.second.toList())
                    req->addPostValue(p.first, valueText(v));
            } else {
                req->setPostValue(p.first, valueText(p.second));
            }
        }
        return req;
    }
    return nullptr;
}

LMRequest::Ptr LMRequest::requestWithActionName(const QString &actionName, const QVariant &params,
                                                const QString &method)
{
    // Prepending an empty QString leaves the action name as it is, so it is used as the full URL.
    return requestWithURL(QString() + actionName, params, method);
}

LMRequest::Ptr LMRequest::uploadRequestWithParams(const QVariant &params, const QString &filePath)
{
    auto req = requestWithURL(ServerAddress::action(QStringLiteral("upload_file")),
                              params, QStringLiteral("POST"));
    // A null request from refused params is passed on, and the file is set only on a built
    // request.
    if (req)
        req->setUploadFile(filePath);
    return req;
}

void LMRequest::setUploadFile(const QString &path)
{
    setFile(path, QStringLiteral("image"));
    setTimeOutSeconds(UploadTimeOutSeconds);
}

QString LMRequest::logLabel() const
{
    return pageName_.isEmpty() ? redact::url(url()) : pageName_;
}

QString LMRequest::description() const
{
    QString s;
    if (!pageName_.isEmpty())
        s += pageName_ + QLatin1Char(' ');
    s += QStringLiteral("request url %1").arg(redact::url(url()));
    s += QStringLiteral("\n response code %1").arg(responseStatusCode());
    s += QStringLiteral("\n reponse string: %1").arg(redact::text(responseString()));
    return s;
}

void LMRequest::requestFinished()
{
    // The reply is tested against this request's own check flags, which copies also carry.
    LMReplyOutcome outcome = checkReply(responseStatusCode(), responseData(), checks_);
    // The document is stored before the branch, so a failed callback reads the same document
    // through responseJSON.
    document_ = std::move(outcome.document);
    if (!outcome.passed()) {
        if (outcome.error.code == LMNetworkRequestErrorResponseTooShort)
            KIT_LOG_ERROR("%1 返回的数据长度过小,不能解析", logLabel());
        else if (outcome.error.code == LMNetworkRequestErrorResponseNotJSON)
            KIT_LOG_ERROR("%1 返回的数据不是JSON数据,不能解析", logLabel());
        failWithError(outcome.error);
        return;
    }
    KIT_LOG_VERBOSE("%1 responseString:%2", logLabel(), redact::text(responseString()));
    // Holding a strong reference keeps the request alive through reportFinished, even when a
    // callback drops the last other owner.
    const auto keep = shared_from_this();   // the callback may let go of the last other owner
    reportFinished();
    // The body is released only after the callbacks and only when a parsed document exists, so
    // responseData can still rebuild it.
    if (!document_.isNull())
        releaseResponseBody();
}

QByteArray LMRequest::responseData() const
{
    const QByteArray body = kit::HttpRequest::responseData();
    // A rebuilt body is the document's compact JSON, so it can differ byte for byte from what the
    // server sent.
    return body.isEmpty() && !document_.isNull() ? document_.toJson(QJsonDocument::Compact) : body;
}

void LMRequest::failWithError(const kit::Error &error)
{
    KIT_LOG_ERROR("Request Failed. url:%1 \n Error:%2", redact::url(url()),
                  QStringLiteral("%1 %2 %3").arg(error.domain).arg(error.code).arg(error.description()));
    // The response body is logged only for failures of the reply check, not for transport errors.
    if (error.domain == LMNetworkRequestErrorDomain)
        KIT_LOG_ERROR("Response string:%1", redact::text(responseString()));
    kit::HttpRequest::failWithError(error);
}

LMNetworkTask::~LMNetworkTask()
{
    cancel();
}

void LMNetworkTask::cancel()
{
    // The list is moved out before anything is cancelled, so a cancel reached again from a
    // cancelled request finds requests_ empty.
    const auto requests = std::move(requests_);
    requests_.clear();
    for (const auto &req : requests)
        if (req)
            req->clearDelegatesAndCancel();
}

void LMRequest::startWithReplyBlock(ReplyBlock block)
{
    // Both callbacks share a single copy of the block, so it is moved only once and either outcome
    // calls the same function.
    auto shared = std::make_shared<ReplyBlock>(std::move(block));
    setCompletionBlock([this, shared] {
        if (*shared)
            (*shared)(responseObject(), kit::Error());
    });
    setFailedBlock([this, shared] {
        if (*shared)
            (*shared)(QJsonObject(), error());
    });
    startAsynchronous();
}
