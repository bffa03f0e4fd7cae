// The demo account's merchant applications: the first page of both tabs of the merchant list,
// the pages of one tab, and the detail of each application.
//
// Demo data (printed when the server starts): 23 submitted applications (waiting, passed,
// re-audit and abnormal in turn; three of today, two of yesterday, the others older, back past
// a new year, one on this day a year ago) and 12 rejected ones. Merchant ids 5001-5023 are
// submitted, 6001-6012 rejected; 6001 has marks on its name, account, door photo and ID front,
// 6002 is an individual merchant (level 7), 6003 is corrected on a computer (source 1). Every
// application sent with enter_mch_material is kept: a rejected one sent again (with its
// merchantId) moves to the submitted tab, a new one gets a merchant id from 7001 on; both head
// the submitted tab, waiting for their audit, and mch_material answers them with what was sent.
// A detail's reader (applySn) is the reader bound to the merchant now (ReaderSerials.h).
#include "DevServer.h"
#include "KeptState.h"
#include "ReaderSerials.h"
#include "RefData.h"

#include <algorithm>
#include <tuple>

#include <QDate>
#include <QDateTime>

namespace {

using dev::FirstRejectedId;
using dev::FirstSubmittedId;
using dev::RejectedCount;
using dev::SubmittedCount;
constexpr int FirstNewId = 7001;

const char *const ShopNames[] = {"鑫源便利店", "老北京炸酱面", "阳光水果行", "丽人美发", "同仁药房", "东方五金",
                                 "好再来餐馆", "晨光文具", "一品茶庄", "小神童书店", "百味烘焙", "四季鲜花"};
const int SubmittedStatuses[] = {1, 2, 6, 7};

// Days back from today of each submitted application, newest first.
int daysBack(int index)
{
    static const int days[SubmittedCount] = {0, 0, 0, 1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 200, 250, 300, 340, 365, 380, 400, 420};
    return days[index];
}

QString timeOf(int daysAgo, int index)
{
    QTime time = QTime(18, 0).addSecs(-index * 1700);
    // Today's applications were sent before now (and still today), so that one sent again now
    // is the newest.
    if (daysAgo == 0) {
        const int before = QTime::currentTime().msecsSinceStartOfDay() / 1000 - (index + 1) * 60;
        time = std::min(time, QTime(0, 0).addSecs(std::max(1, before)));
    }
    return QDateTime(QDate::currentDate().addDays(-daysAgo), time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString shopName(int index) { return QString::fromUtf8(ShopNames[index % 12]) + QString::number(index / 12 + 1) + QStringLiteral("号店"); }

QJsonObject submittedRow(int index)
{
    return {{QStringLiteral("merchantId"), FirstSubmittedId + index},
            {QStringLiteral("merchantName"), shopName(index)},
            {QStringLiteral("submitTime"), timeOf(daysBack(index), index)},
            {QStringLiteral("modifyTime"), timeOf(daysBack(index), index)},
            {QStringLiteral("status"), SubmittedStatuses[index % 4]}};
}

// The MCC of the demo applications and its group, from the server's own lists.
struct DemoMcc {
    QString code, descr, group, groupDescr;
};
const DemoMcc &demoMcc()
{
    static const DemoMcc mcc = [] {
        DemoMcc m{QStringLiteral("5411"), {}, {}, {}};
        for (const QJsonValue &c : dev::mccCodes())
            if (c[QLatin1String("code")].toString() == m.code) {
                m.descr = c[QLatin1String("descr")].toString();
                m.group = c[QLatin1String("group")].toString();
            }
        for (const QJsonValue &g : dev::mccGroups())
            if (g[QLatin1String("code")].toString() == m.group)
                m.groupDescr = g[QLatin1String("type")].toString();
        return m;
    }();
    return mcc;
}

QJsonObject rejectedRow(int index)
{
    return {{QStringLiteral("merchantId"), FirstRejectedId + index},
            {QStringLiteral("merchantName"), shopName(index + 5)},
            // Sent last at the time its row shows, which its page shows as its submission time.
            {QStringLiteral("submitTime"), timeOf(index * 2 + 1, index)},
            {QStringLiteral("modifyTime"), timeOf(index * 2 + 1, index)},
            {QStringLiteral("status"), 3}};
}

// The applications sent since the server started (merchant id -> the record sent, with its
// "submitTime"), kept in the state under "applications": they wait for their audit.
QJsonObject applications()
{
    auto &state = dev::State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.data.value(QStringLiteral("applications")).toObject();
}

QString nameOf(const QJsonObject &record)
{
    const QString shop = record.value(QStringLiteral("merchantName")).toString();
    return shop.isEmpty() ? record.value(QStringLiteral("merchantContact")).toString() : shop;
}

// Every row of a tab, newest first: an application sent here (a rejected one sent again leaves
// the to-modify tab) heads the submitted one, waiting for its audit.
QJsonArray allRows(bool rejected)
{
    const QJsonObject sent = applications();
    QJsonArray list;
    if (!rejected) {
        // The last sent first (within a second, by the order of sending).
        QList<std::tuple<int, QString, int>> order;
        for (auto it = sent.begin(); it != sent.end(); ++it)
            order.append({it.value()[QLatin1String("sentOrder")].toInt(), it.value()[QLatin1String("submitTime")].toString(), it.key().toInt()});
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return std::get<0>(a) > std::get<0>(b); });
        for (const auto &[sentOrder, time, id] : order) {
            list.append(QJsonObject{{QStringLiteral("merchantId"), id},
                                    {QStringLiteral("merchantName"), nameOf(sent.value(QString::number(id)).toObject())},
                                    {QStringLiteral("submitTime"), time},
                                    {QStringLiteral("modifyTime"), time},
                                    {QStringLiteral("status"), 1}});
        }
    }
    for (int i = 0; i < (rejected ? RejectedCount : SubmittedCount); ++i) {
        if (rejected && sent.contains(QString::number(FirstRejectedId + i)))
            continue;
        list.append(rejected ? rejectedRow(i) : submittedRow(i));
    }
    return list;
}

QJsonArray rows(const QJsonArray &all, int from, int count)
{
    QJsonArray list;
    for (int i = from; i < std::min(int(all.size()), from + count); ++i)
        list.append(all.at(i));
    return list;
}

const char *const PhotoKeys[] = {"legalIdPositive", "legalIdNegative", "picture1", "bankCardPositive", "businessLicense",
                                 "leaseAgreement", "picture2", "picture4", "picture5", "picture3", "signContract"};

// The detail's fields from what was sent: the keys of the application post that name a detail
// field of another name, and the numbers it sends as texts.
void overlaySent(QJsonObject &d, const QJsonObject &sent)
{
    for (const char *key : {"mobile", "merchantContact", "cardId", "servicesScope", "mccCode", "mccGroup", "businessRegionName",
                            "businessRegionCode", "businessAddress", "bankRegionName", "bankRegionCode", "collectBankCode",
                            "bankAccout", "bankName", "unionNo", "applyRemark", "businessLicenseNo", "organizationcode",
                            "taxRegistrationNo", "settlementRate", "settlementInterval"}) {
        if (sent.contains(QLatin1String(key)))
            d.insert(QLatin1String(key), sent.value(QLatin1String(key)));
    }
    for (const auto &[from, to] : {std::pair{"unionName", "oaaBankName"}, std::pair{"settleRate", "rateId"},
                                   std::pair{"settleCycles", "settlementDate"}}) {
        if (sent.contains(QLatin1String(from)))
            d.insert(QLatin1String(to), sent.value(QLatin1String(from)));
    }
    for (const char *key : {"level", "serviceType", "accoutType"})
        d.insert(QLatin1String(key), sent.value(QLatin1String(key)).toString().toInt());
    d.insert(QStringLiteral("merchantName"), nameOf(sent));
    d.insert(QStringLiteral("saLimitAmt"), d.value(QStringLiteral("level")).toInt() == 7 ? QStringLiteral("50000") : QStringLiteral("100000"));
    const QString mcc = sent.value(QStringLiteral("mccCode")).toString();
    const QString group = sent.value(QStringLiteral("mccGroup")).toString();
    d.insert(QStringLiteral("mccDescr"), QString());
    d.insert(QStringLiteral("mccGroupDescr"), QString());
    for (const QJsonValue &c : dev::mccCodes())
        if (!mcc.isEmpty() && c[QLatin1String("code")].toString() == mcc)
            d.insert(QStringLiteral("mccDescr"), c[QLatin1String("descr")]);
    for (const QJsonValue &g : dev::mccGroups())
        if (!group.isEmpty() && g[QLatin1String("code")].toString() == group)
            d.insert(QStringLiteral("mccGroupDescr"), g[QLatin1String("type")]);
    for (const char *photo : PhotoKeys) {
        const QString key = QString::fromLatin1(photo);
        if (sent.value(key).toString().isEmpty())
            continue;
        d.insert(key, sent.value(key));
        d.insert(key + QStringLiteral("Source"), sent.value(key + QStringLiteral("Source")).toString());
    }
}

QJsonObject detailOf(int merchantId)
{
    const QJsonObject sent = applications().value(QString::number(merchantId)).toObject();
    const bool demo = dev::isDemoMerchant(merchantId);
    const bool rejected = merchantId >= FirstRejectedId;
    const int index = merchantId - (rejected ? FirstRejectedId : FirstSubmittedId);
    QJsonObject row = !demo ? QJsonObject{} : rejected ? rejectedRow(index) : submittedRow(index);
    if (!sent.isEmpty()) {
        row.insert(QStringLiteral("submitTime"), sent.value(QStringLiteral("submitTime")));
        row.insert(QStringLiteral("status"), 1);
    }
    const int status = row.value(QStringLiteral("status")).toInt();
    const QString mobile = QStringLiteral("139%1").arg(merchantId, 8, 10, QLatin1Char('0'));
    // A new application's own fields come from what was sent (overlaySent) alone.
    const bool individual = !demo || (rejected ? index == 1 : index % 5 == 4);
    QJsonObject d{
        {QStringLiteral("merchantId"), merchantId},
        {QStringLiteral("status"), status},
        {QStringLiteral("auditStatus"), status},
        {QStringLiteral("level"), individual ? 7 : 2},
        {QStringLiteral("mobile"), mobile},
        {QStringLiteral("merchantContact"), QStringLiteral("王丽")},
        {QStringLiteral("cardId"), QStringLiteral("11010519491231002X")},
        {QStringLiteral("submitTime"), row.value(QStringLiteral("submitTime"))},
        {QStringLiteral("merchantName"), row.value(QStringLiteral("merchantName"))},
        {QStringLiteral("servicesScope"), QStringLiteral("便利店")},
        {QStringLiteral("serviceType"), 3},
        // MCC 5411 in its group of merchant_mcc_group, as the lists give them.
        {QStringLiteral("mccGroupDescr"), demoMcc().groupDescr},
        {QStringLiteral("mccGroup"), demoMcc().group},
        {QStringLiteral("mccDescr"), demoMcc().descr},
        {QStringLiteral("mccCode"), demoMcc().code},
        {QStringLiteral("businessRegionName"), QStringLiteral("北京市北京市东城区")},
        {QStringLiteral("businessRegionCode"), QStringLiteral("110101")},
        {QStringLiteral("businessAddress"), QStringLiteral("东直门内大街%1号").arg(index + 1)},
        {QStringLiteral("settlementInterval"), QStringLiteral("1")},
        {QStringLiteral("settlementRate"), QStringLiteral("0.6%")},
        {QStringLiteral("rateId"), QStringLiteral("2")},
        {QStringLiteral("settlementDate"), QStringLiteral("1")},
        {QStringLiteral("saLimitAmt"), individual ? QStringLiteral("50000") : QStringLiteral("100000")},
        // The reader bound to the merchant now, which a correction may have changed.
        {QStringLiteral("applySn"), dev::readerOf(QString::number(merchantId))},
        {QStringLiteral("authStatus"), dev::State::instance().text(QStringLiteral("auth_status"), QStringLiteral("0")).toInt()},
        {QStringLiteral("userStatus"), 0},
        {QStringLiteral("source"), rejected && index == 2 ? 1 : 0},
        {QStringLiteral("auditRemark"), status == 3 ? QStringLiteral("商户名称与营业执照不符，门头照不清晰，请重新拍摄。") : QString()},
        {QStringLiteral("rejectReason"), status == 3 ? QStringLiteral("资料不符") : QString()},
        {QStringLiteral("applyRemark"), QString()},
        {QStringLiteral("businessLicenseNo"), individual ? QString() : QStringLiteral("91110101MA01ABCD2X")},
        {QStringLiteral("organizationcode"), QString()},
        {QStringLiteral("taxRegistrationNo"), QString()},
        {QStringLiteral("bankName"), QStringLiteral("中国工商银行")},
        {QStringLiteral("accoutType"), 1},
        {QStringLiteral("bankRegionName"), QStringLiteral("北京市市辖区东城区")},
        {QStringLiteral("bankRegionCode"), QStringLiteral("110101")},
        {QStringLiteral("bankAccout"), QStringLiteral("6222020200112233445")},
        {QStringLiteral("collectBankCode"), QStringLiteral("ICBC")},
        {QStringLiteral("unionNo"), QStringLiteral("102100000030")},
        {QStringLiteral("oaaBankName"), QStringLiteral("中国工商银行北京东城支行")},
    };
    // Server paths of the photos taken at the application (served by actions_photos.cpp).
    for (const char *photo : PhotoKeys) {
        if (!demo)
            break;
        const QString key = QString::fromLatin1(photo);
        d.insert(key, QStringLiteral("upload/demo/%1_%2.jpg").arg(merchantId).arg(key));
        d.insert(key + QStringLiteral("Source"), QStringLiteral("1"));
    }
    QJsonArray marks;
    if (status == 3) {
        const QStringList fields = index == 0
            ? QStringList{QStringLiteral("merchantName"), QStringLiteral("bankAccout"), QStringLiteral("picture2"), QStringLiteral("legalIdPositive")}
            : QStringList{QStringLiteral("picture2")};
        for (const QString &field : fields)
            marks.append(QJsonObject{{QStringLiteral("field"), field}, {QStringLiteral("status"), 1}});
        marks.append(QJsonObject{{QStringLiteral("field"), QStringLiteral("merchantContact")}, {QStringLiteral("status"), 0}});
    }
    d.insert(QStringLiteral("remark"), marks);
    if (!sent.isEmpty())
        overlaySent(d, sent);
    return d;
}

struct Notes {
    Notes()
    {
        dev::addStartupNote(QStringLiteral("merchant list (first_mch_page2, merchant_list2): 23 submitted applications "
                                           "(ids 5001-5023, over a year of dates), 12 rejected (6001-6012; 6001 has marks on "
                                           "name, account, door photo and ID front, 6002 is an individual, 6003 is corrected "
                                           "on a computer); mch_material answers each id; applications sent here head the "
                                           "submitted tab, waiting (new ones from id 7001)"));
    }
} notes;

} // namespace

QString dev::storeApplication(const QJsonObject &record)
{
    bool ok = false;
    const int given = record.value(QStringLiteral("merchantId")).toString().toInt(&ok);
    const bool again = ok && given >= FirstRejectedId && given < FirstRejectedId + RejectedCount;
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    QJsonObject sent = state.data.value(QStringLiteral("applications")).toObject();
    QString id = QString::number(given);
    if (!again) {
        int next = FirstNewId;
        while (sent.contains(QString::number(next)))
            ++next;
        id = QString::number(next);
    }
    QJsonObject kept = record;
    kept.remove(QStringLiteral("access_token"));
    kept.insert(QStringLiteral("merchantId"), id);
    kept.insert(QStringLiteral("submitTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    int last = 0;
    for (const QJsonValue &v : std::as_const(sent))
        last = std::max(last, v[QLatin1String("sentOrder")].toInt());
    kept.insert(QStringLiteral("sentOrder"), last + 1);
    sent.insert(id, kept);
    state.data.insert(QStringLiteral("applications"), sent);
    return id;
}

DEV_ACTION("first_mch_page2", true)
{
    const QJsonArray submitted = allRows(false);
    const QJsonArray rejected = allRows(true);
    return dev::ok(QJsonObject{{QStringLiteral("auditingAndAuditedList"), rows(submitted, 0, 10)},
                               {QStringLiteral("auditingAndAuditedTotal"), submitted.size()},
                               {QStringLiteral("rejectList"), rows(rejected, 0, 10)},
                               {QStringLiteral("rejectTotal"), rejected.size()}});
}

DEV_ACTION("merchant_list2", true)
{
    bool okPage = false;
    bool okSize = false;
    const int page = call.param(QStringLiteral("page.pn")).toInt(&okPage);
    const int size = call.param(QStringLiteral("page.size")).toInt(&okSize);
    const QString filter = call.param(QStringLiteral("auditStatus"));
    if (!okPage || !okSize || page < 1 || size < 1 || size > 100 || (filter != QLatin1String("1") && filter != QLatin1String("3")))
        return dev::refusal(QStringLiteral("参数错误"), QStringLiteral("1001"));
    const QJsonArray all = allRows(filter == QLatin1String("3"));
    return dev::ok(QJsonObject{{QStringLiteral("content"), rows(all, (page - 1) * size, size)},
                               {QStringLiteral("totalElements"), all.size()}});
}

DEV_ACTION("mch_material", true)
{
    bool okId = false;
    const int id = call.param(QStringLiteral("mchID")).toInt(&okId);
    const bool known = okId && (dev::isDemoMerchant(id) || applications().contains(QString::number(id)));
    if (!known)
        return dev::refusal(QStringLiteral("商户不存在"), QStringLiteral("2001"));
    return dev::ok(detailOf(id));
}

// The applications sent are kept with the server's state (--state).
[[maybe_unused]] static const bool keptApplications = [] {
    dev::keepDataKey(QStringLiteral("applications"), QJsonValue::Object);
    return true;
}();
