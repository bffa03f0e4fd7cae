// The demo account's merchant applications: the first page of both tabs of the merchant list,
// the pages of one tab, and the detail of each application.
//
// Demo data (printed when the server starts): 23 submitted applications (waiting, passed,
// re-audit and abnormal in turn; three of today, two of yesterday, the others older, back past
// a new year, one on this day a year ago) and 12 rejected ones. Merchant ids 5001-5023 are
// submitted, 6001-6012 rejected; 6001 has marks on its name, account, door photo and ID front,
// 6002 is an individual merchant (level 7), 6003 is corrected on a computer (source 1). A rejected
// application sent again (enter_mch_material with its merchantId) moves to the submitted tab,
// waiting for its audit.
#include "DevServer.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>

namespace {

constexpr int SubmittedCount = 23;
constexpr int RejectedCount = 12;
constexpr int FirstSubmittedId = 5001;
constexpr int FirstRejectedId = 6001;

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

QJsonObject rejectedRow(int index)
{
    return {{QStringLiteral("merchantId"), FirstRejectedId + index},
            {QStringLiteral("merchantName"), shopName(index + 5)},
            {QStringLiteral("submitTime"), timeOf(index * 2 + 3, index)},
            {QStringLiteral("modifyTime"), timeOf(index * 2, index)},
            {QStringLiteral("status"), 3}};
}

// Rejected applications sent again since the server started (merchant id -> time of sending),
// kept in the state under "resubmitted": they wait for the audit again.
QJsonObject resubmitted()
{
    auto &state = dev::State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.data.value(QStringLiteral("resubmitted")).toObject();
}

// Every row of a tab, newest first: a resubmitted application leaves the to-modify tab and
// heads the submitted one, waiting for its audit.
QJsonArray allRows(bool rejected)
{
    const QJsonObject again = resubmitted();
    QJsonArray list;
    if (!rejected) {
        QList<QPair<QString, int>> sent;
        for (auto it = again.begin(); it != again.end(); ++it)
            sent.append({it.value().toString(), it.key().toInt()});
        std::sort(sent.begin(), sent.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[time, id] : sent) {
            QJsonObject row = rejectedRow(id - FirstRejectedId);
            row.insert(QStringLiteral("submitTime"), time);
            row.insert(QStringLiteral("modifyTime"), time);
            row.insert(QStringLiteral("status"), 1);
            list.append(row);
        }
    }
    for (int i = 0; i < (rejected ? RejectedCount : SubmittedCount); ++i) {
        if (rejected && again.contains(QString::number(FirstRejectedId + i)))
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

QJsonObject detailOf(int merchantId)
{
    const bool rejected = merchantId >= FirstRejectedId;
    const int index = merchantId - (rejected ? FirstRejectedId : FirstSubmittedId);
    QJsonObject row = rejected ? rejectedRow(index) : submittedRow(index);
    const QJsonValue sentAgain = resubmitted().value(QString::number(merchantId));
    if (!sentAgain.isUndefined()) {
        row.insert(QStringLiteral("submitTime"), sentAgain);
        row.insert(QStringLiteral("status"), 1);
    }
    const int status = row.value(QStringLiteral("status")).toInt();
    const QString mobile = QStringLiteral("139%1").arg(merchantId, 8, 10, QLatin1Char('0'));
    const bool individual = rejected ? index == 1 : index % 5 == 4;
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
        {QStringLiteral("mccGroupDescr"), QStringLiteral("零售")},
        {QStringLiteral("mccGroup"), QStringLiteral("G01")},
        {QStringLiteral("mccDescr"), QStringLiteral("Grocery Stores, Supermarkets")},
        {QStringLiteral("mccCode"), QStringLiteral("5411")},
        {QStringLiteral("businessRegionName"), QStringLiteral("北京市北京市东城区")},
        {QStringLiteral("businessRegionCode"), QStringLiteral("110101")},
        {QStringLiteral("businessAddress"), QStringLiteral("东直门内大街%1号").arg(index + 1)},
        {QStringLiteral("settlementInterval"), QStringLiteral("1")},
        {QStringLiteral("settlementRate"), QStringLiteral("0.6%")},
        {QStringLiteral("rateId"), QStringLiteral("2")},
        {QStringLiteral("settlementDate"), QStringLiteral("1")},
        {QStringLiteral("saLimitAmt"), individual ? QStringLiteral("50000") : QStringLiteral("100000")},
        {QStringLiteral("applySn"), QStringLiteral("8800000%1").arg(merchantId - 4000, 5, 10, QLatin1Char('0'))},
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
    // Server paths of the photos taken at the application.
    for (const char *photo : {"legalIdPositive", "legalIdNegative", "picture1", "bankCardPositive", "businessLicense",
                              "leaseAgreement", "picture2", "picture4", "picture5", "picture3", "signContract"}) {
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
    return d;
}

struct Notes {
    Notes()
    {
        dev::addStartupNote(QStringLiteral("merchant list (first_mch_page2, merchant_list2): 23 submitted applications "
                                           "(ids 5001-5023, over a year of dates), 12 rejected (6001-6012; 6001 has marks on "
                                           "name, account, door photo and ID front, 6002 is an individual, 6003 is corrected "
                                           "on a computer); mch_material answers each id"));
    }
} notes;

} // namespace

namespace dev {
// Called by enter_mch_material: a rejected application of the list sent again (other ids are ignored).
void markResubmitted(const QString &merchantId);
} // namespace dev

void dev::markResubmitted(const QString &merchantId)
{
    bool ok = false;
    const int id = merchantId.toInt(&ok);
    if (!ok || id < FirstRejectedId || id >= FirstRejectedId + RejectedCount)
        return;
    auto &state = State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    QJsonObject again = state.data.value(QStringLiteral("resubmitted")).toObject();
    again.insert(merchantId, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    state.data.insert(QStringLiteral("resubmitted"), again);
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
    const bool known = okId && ((id >= FirstSubmittedId && id < FirstSubmittedId + SubmittedCount)
                                || (id >= FirstRejectedId && id < FirstRejectedId + RejectedCount));
    if (!known)
        return dev::refusal(QStringLiteral("商户不存在"), QStringLiteral("2001"));
    return dev::ok(detailOf(id));
}
