/*
 * Turns the business server's prospect JSON into records, maps follow-up status numbers to
 * on-screen texts and back, packs and unpacks the tab-joined address text, builds the server
 * calls, and derives where a shop photo is fetched and kept. All the status texts come from
 * followUpName, so a new status needs a case there and a wider loop in valueOfPickerText. Every
 * request passes its parameters through ordered, which keeps them in the written order, and reads
 * the access token when the request is built. Photo paths are checked segment by segment before
 * they become a URL or a file name.
 */
#include "portfolio/prospects/LatentMerchant.h"

#include "core/AccountInfo.h"
#include "core/DictionaryAdditions.h"
#include "core/ServerAddress.h"
#include "core/Units.h"
#include "platform/Config.h"
#include "platform/Paths.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

// --- status ---

QString LatentMerchantStatusText::followUpName(int status)
{
    // The default case gives empty text for any value outside 0 to 3, and listName and
    // valueOfPickerText both depend on that.
    switch (status) {
    case 0: return QStringLiteral("放弃跟进");
    case 1: return QStringLiteral("已开通");
    case 2: return QStringLiteral("待联系");
    case 3: return QStringLiteral("跟进中");
    default: return {};
    }
}

QString LatentMerchantStatusText::listName(int status)
{
    // Only 0 is named differently in the list. Every other value comes from followUpName,
    // including an unknown value, which gives empty text.
    return status == 0 ? QStringLiteral("关闭") : followUpName(status);
}

QStringList LatentMerchantStatusText::pickerTexts()
{
    // The order here does not depend on the numbers: valueOfPickerText looks a text up by name, so
    // reordering this list changes nothing it returns.
    return {followUpName(3), followUpName(2), followUpName(1), followUpName(0)};
}

QString LatentMerchantStatusText::valueOfPickerText(const QString &text)
{
    // Tries each status from 0 to 3 against followUpName. For example, "待联系" matches at 2 and
    // gives "2". Every name in range is non-empty, so an empty text never matches and gives the
    // null string.
    for (int status = 0; status <= 3; ++status)
        if (text == followUpName(status))
            return QString::number(status);
    return {};
}

// --- records ---

LatentMerchantRemark LatentMerchantRemark::fromJson(const QJsonObject &object)
{
    // Brace initialisation fills id, remark and createTime in declaration order, so the three keys
    // must stay in this order.
    return {stringValueForKey(object, "id"_L1), stringValueForKey(object, "remark"_L1),
            stringValueForKey(object, "createTime"_L1)};
}

QString LatentMerchantRemark::shownTime() const
{
    // left(16) of "2015-03-09 14:05:59" gives "2015-03-09 14:05". A shorter string comes back
    // whole, because left never pads.
    return createTime.left(16);
}

LatentMerchant LatentMerchant::fromJson(const QJsonObject &object)
{
    LatentMerchant m;
    m.id = intValueForKey(object, "id"_L1);
    m.mchName = stringValueForKey(object, "mchName"_L1);
    m.phone = stringValueForKey(object, "phone"_L1);
    m.shopName = stringValueForKey(object, "shopName"_L1);
    m.shopPIC = stringValueForKey(object, "shopPIC"_L1);
    m.serviceType = stringValueForKey(object, "serviceType"_L1);
    m.merchantAddr = stringValueForKey(object, "merchantAddr"_L1);
    m.status = intValueForKey(object, "status"_L1);
    m.updateTime = stringValueForKey(object, "updateTime"_L1);
    // Non-object elements of remarks are dropped rather than read as empty remarks, so the list
    // can be shorter than the server's array.
    for (const QJsonValue &item : arrayValueForKey(object, "remarks"_L1))
        if (item.isObject())
            m.remarks.append(LatentMerchantRemark::fromJson(item.toObject()));
    return m;
}

QList<LatentMerchant> LatentMerchant::listFromJson(const QJsonValue &value)
{
    QList<LatentMerchant> list;
    // toArray of a value that is not an array gives an empty array, so a missing or null result
    // yields an empty list, which the list screen shows as its empty label.
    for (const QJsonValue &item : value.toArray())
        if (item.isObject())
            list.append(fromJson(item.toObject()));
    return list;
}

QString LatentMerchant::shownUpdateTime() const
{
    // Characters 6 to 16 are the month, day, hour and minute of "yyyy-MM-dd HH:mm:ss"; a time that
    // does not reach that far is the server's own short form and is shown as it came.
    if (updateTime.size() < 16)
        return updateTime;
    return updateTime.mid(5, 11);
}

// --- address ---

QString LatentMerchantAddress::compose(const QString &region, const QString &street)
{
    // When both parts are empty, the result is the empty text rather than "无\t无", so a prospect
    // with no address stores nothing.
    if (region.isEmpty() && street.isEmpty())
        return {};
    // An empty part is replaced by Missing so the tab always has text on both sides. For example,
    // region "A" with an empty street gives "A\t无".
    return QStringLiteral("%1\t%2").arg(region.isEmpty() ? Missing : region, street.isEmpty() ? Missing : street);
}

LatentMerchantAddress::Parts LatentMerchantAddress::read(const QString &merchantAddr)
{
    Parts parts;
    if (merchantAddr.isEmpty())
        return parts;
    // Only the first tab splits the text; a street that itself holds a tab keeps everything after
    // the first one.
    const qsizetype tab = merchantAddr.indexOf(QLatin1Char('\t'));
    // Text with no tab is taken whole as the region, with no street.
    const QString first = tab < 0 ? merchantAddr : merchantAddr.left(tab);
    // Missing on either side reads back as empty, so read undoes compose: read(compose(r, s))
    // gives r and s back when neither holds a tab or equals Missing.
    if (first != Missing)
        parts.region = first;
    if (tab >= 0) {
        const QString second = merchantAddr.mid(tab + 1);
        if (second != Missing)
            parts.street = second;
    }
    return parts;
}

// --- requests ---

namespace {

using Pairs = QList<QPair<QString, QString>>;

QString token()
{
    return AccountInfo::sharedAccountInfo()->accessToken();
}

// The parameters in the order given.
QVariant ordered(const Pairs &pairs)
{
    // Each pair becomes its own one-entry map in a list, because a single QVariantMap would sort
    // its keys. The list keeps the written order, for example id before access_token.
    QVariantList list;
    for (const auto &[key, value] : pairs)
        list.append(QVariantMap{{key, value}});
    return list;
}

LMRequest::Ptr make(const QString &action, const Pairs &pairs, const char *method, const QString &label = {})
{
    // A null request from requestWithURL is passed on as null, and every caller here returns it
    // unchanged.
    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(action), ordered(pairs), QString::fromLatin1(method));
    // The label is set only when one is given; create and update pass none.
    if (request && !label.isEmpty())
        request->setRequestPageName(label);
    return request;
}

// The status change and the remark's saving and deletion go as GETs, yet change the server: they
// go out once, never resent by the network manager after a cut connection.
LMRequest::Ptr sentOnce(LMRequest::Ptr request)
{
    if (request)
        request->setSendOnce();
    return request;
}

} // namespace

LMRequest::Ptr LatentMerchantRequests::list()
{
    return make(QStringLiteral("latent_merchant_list"), {{QStringLiteral("access_token"), token()}}, "GET",
                QStringLiteral("请求我的商机数据"));
}

LMRequest::Ptr LatentMerchantRequests::detail(int id)
{
    return make(QStringLiteral("latent_merchant"),
                {{QStringLiteral("id"), QString::number(id)}, {QStringLiteral("access_token"), token()}}, "GET",
                QStringLiteral("请求我的商机详情"));
}

LMRequest::Ptr LatentMerchantRequests::create(const Entry &e)
{
    // A new prospect always starts at status "3" whatever e.status holds, and sends e.remark as
    // its first remark. e.status is not read here.
    return make(QStringLiteral("enter_latent_merchant"),
                {{QStringLiteral("mchName"), e.mchName},
                 {QStringLiteral("phone"), e.phone},
                 {QStringLiteral("shopName"), e.shopName},
                 {QStringLiteral("serviceType"), e.serviceType},
                 {QStringLiteral("merchantAddr"), e.merchantAddr},
                 {QStringLiteral("shopPIC"), e.shopPIC},
                 {QStringLiteral("status"), QStringLiteral("3")},
                 {QStringLiteral("remark"), e.remark},
                 {QStringLiteral("access_token"), token()}},
                "POST");
}

LMRequest::Ptr LatentMerchantRequests::update(int id, const Entry &e)
{
    // Uses the same action as create, told apart by the leading id. e.status is sent as given, and
    // e.remark is not sent.
    return make(QStringLiteral("enter_latent_merchant"),
                {{QStringLiteral("id"), QString::number(id)},
                 {QStringLiteral("mchName"), e.mchName},
                 {QStringLiteral("phone"), e.phone},
                 {QStringLiteral("shopName"), e.shopName},
                 {QStringLiteral("serviceType"), e.serviceType},
                 {QStringLiteral("merchantAddr"), e.merchantAddr},
                 {QStringLiteral("shopPIC"), e.shopPIC},
                 {QStringLiteral("status"), e.status},
                 {QStringLiteral("access_token"), token()}},
                "POST");
}

LMRequest::Ptr LatentMerchantRequests::updateStatus(int id, const QString &status)
{
    return sentOnce(make(QStringLiteral("up_latent_mch_status"),
                {{QStringLiteral("id"), QString::number(id)},
                 {QStringLiteral("status"), status},
                 {QStringLiteral("access_token"), token()}},
                "GET", QStringLiteral("修改商机更进状态")));
}

LMRequest::Ptr LatentMerchantRequests::addRemark(int latentMerchantID, const QString &remark)
{
    return sentOnce(make(QStringLiteral("add_latent_mch_remark"),
                {{QStringLiteral("latentMerchantID"), QString::number(latentMerchantID)},
                 {QStringLiteral("remark"), remark},
                 {QStringLiteral("access_token"), token()}},
                "GET", QStringLiteral("添加商机的备注")));
}

LMRequest::Ptr LatentMerchantRequests::deleteRemark(const QString &remarkId)
{
    return sentOnce(make(QStringLiteral("del_latent_mch_remark"),
                {{QStringLiteral("id"), remarkId}, {QStringLiteral("access_token"), token()}}, "GET",
                QStringLiteral("删除备注")));
}

LMRequest::Ptr LatentMerchantRequests::uploadShopPhoto(const QString &filePath)
{
    // Unlike the other calls, no access token and no page label are added here; only the image
    // name and the file path go in.
    return LMRequest::uploadRequestWithParams(QVariantMap{{QStringLiteral("imageName"), QStringLiteral("myBusinesspicture")}},
                                              filePath);
}

// --- photos ---

QString LatentMerchantPhotos::companySite()
{
    // The setting is read on every call, so a changed site applies to the next photo fetched. The
    // default is used when the key is unset.
    return kit::Config::string(CompanySiteKey, QStringLiteral("http://127.0.0.1:8809"));
}

QUrl LatentMerchantPhotos::downloadUrl(const QString &serverPath)
{
    // SkipEmptyParts drops leading, trailing and doubled slashes, so "/a//b.jpg" gives the
    // segments a and b.jpg. A path of only slashes has no segments and yields an empty URL.
    const QStringList segments = serverPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return {};
    QString path = QStringLiteral("/img");
    for (const QString &segment : segments) {
        // A "." or ".." segment could step outside /img once the URL is resolved, so the whole
        // path is refused rather than cleaned.
        if (segment == "."_L1 || segment == ".."_L1)
            return {};
        // Each segment is percent-encoded on its own, so a space, "?" or "#" stays inside its
        // segment. For example, "shop 1.jpg" becomes "shop%201.jpg".
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    QString site = companySite();
    // Trailing slashes are trimmed from the setting so that joining it with "/img" never gives
    // "//img".
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    const QUrl url(site + path, QUrl::StrictMode);
    // StrictMode parsing plus these checks turn a malformed setting, a missing host or a non-web
    // scheme into an empty URL.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http"_L1 && url.scheme() != "https"_L1))
        return {};
    return url;
}

QString LatentMerchantPhotos::localCopyPath(const QString &serverPath)
{
    // An empty path has no file, so the caller skips the local copy.
    if (serverPath.isEmpty())
        return {};
    // Every character but the unreserved ones is encoded, "/" included: the whole path becomes one
    // file name inside the folder, different for every path.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(serverPath));
    // One Chinese character encodes to 9 characters, so 23 of them already pass 200. Such a path
    // gets no name, and the caller then neither reads nor saves a copy.
    if (name.size() > 200)
        return {};
    return Units::saveMyBusinessImageFolderPathWithImageBackString(name);
}
