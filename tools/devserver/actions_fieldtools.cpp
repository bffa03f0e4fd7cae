// The field tools of the staff members: the month's performance, the two monthly rankings and
// their web pages under /Miravo/rank/, the staff sign-in with its dates and day tracks, and the
// field staff under a manager.
//
// Demo data (printed when the server starts):
//   user_performance     the session member's figures of any month from 201406 on (the current
//                        month up to today), the same as their rows of the two rankings; a member
//                        outside the rankings (one who signed up here) and `--set
//                        performance_empty=1` get the "no figure yet" form.
//   trade_total_rank,    twelve staff across provinces, the demo member (1001) among them; the
//   performance_rank     figures change from month to month.
//   system_user_sign*    23 past sign-in days for the demo member and the ranked staff, each with a
//                        track of 3 to 6 points near 北京东城 (location/fixed=39.9288,116.4164),
//                        plus the sign-ins each member sent to this server today, under that
//                        member. A manager (proxyAdminFlag 0) may ask for any member (systemId);
//                        any other staff member sees their own records only.
//   market_list          five field staff under a manager; none under any other staff member.
#include "DevServer.h"
#include "KeptState.h"

#include <QDate>
#include <QDateTime>
#include <QtMath>
#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr double HomeLatitude = 39.9288;
constexpr double HomeLongitude = 116.4164;
constexpr int SignDays = 23;

struct Staff {
    int id;
    const char *name;
    const char *areaId;
};
// The demo member first; the others of the ranking across provinces.
const std::array<Staff, 12> RankedStaff = {{
    {1001, "演示员工", "110101"}, {1002, "李明", "440304"}, {1003, "王芳", "310115"}, {1004, "张伟", "330106"},
    {1005, "刘洋", "510104"}, {1006, "陈静", "420103"}, {1007, "杨帆", "320102"}, {1008, "赵磊", "370202"},
    {1009, "黄丽", "350203"}, {1010, "周杰", "610113"}, {1011, "吴敏", "430102"}, {1012, "孙浩", "120101"},
}};
// The field staff under the demo manager.
const std::array<int, 5> Team = {1002, 1003, 1004, 1005, 1006};

const char *Streets[] = {"东直门南大街", "朝阳门北大街", "东四十条", "王府井大街", "建国门内大街", "北新桥三条"};

// A small deterministic number from a text (the same figures on every run).
quint32 seedOf(const QString &text)
{
    quint32 h = 2166136261u;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

bool isMonth(const QString &m)
{
    if (m.size() != 6)
        return false;
    bool ok = false;
    const int value = m.toInt(&ok);
    const int month = value % 100;
    return ok && value >= 201406 && month >= 1 && month <= 12;
}

bool isRanked(int member)
{
    return std::any_of(RankedStaff.begin(), RankedStaff.end(), [member](const Staff &s) { return s.id == member; });
}

// Whose sign-in records a call asks for: the member named by systemId when a manager asks, the
// caller's own without it; nullopt (with the refusal) for another member asked by a staff member
// or a systemId that is no number.
std::optional<int> recordsOwner(const dev::Call &call, dev::Answer *refused)
{
    const QString token = call.param(QStringLiteral("access_token"));
    const int own = dev::State::instance().memberIdOfToken(token);
    const QString asked = call.param(QStringLiteral("systemId"));
    if (asked.isEmpty())
        return own;
    bool ok = false;
    const int member = asked.toInt(&ok);
    if (!ok || member <= 0) {
        *refused = dev::refusal(QStringLiteral("员工编号不正确"), QStringLiteral("3302"));
        return std::nullopt;
    }
    if (member != own && !dev::isManager(token)) {
        *refused = dev::refusal(QStringLiteral("无权查看其他员工的签到记录"), QStringLiteral("3303"));
        return std::nullopt;
    }
    return member;
}

// The member's past sign-in days, newest first (none for a member outside the demo data).
QStringList signDays(int member)
{
    QStringList days;
    if (!isRanked(member))
        return days;
    QDate day = QDate::currentDate().addDays(-1);
    quint32 seed = seedOf(QString::number(member));
    while (days.size() < SignDays) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 4 != 0)   // most working days
            days << day.toString(QStringLiteral("yyyy-MM-dd"));
        day = day.addDays(-1);
    }
    return days;
}

// The track of a member's day: points a few hundred metres apart around the demo location, in an
// order of ids that is not the order of the list.
QJsonArray dayTrack(int member, const QString &day)
{
    QJsonArray points;
    quint32 seed = seedOf(QString::number(member) + day);
    const int count = 3 + int(seed % 4);
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids << 7000 + member * 10 + i;
    std::reverse(ids.begin(), ids.end());
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double dLat = (int((seed >> 8) % 200) - 100) * 0.00004;
        const double dLon = (int((seed >> 16) % 200) - 100) * 0.00005;
        const int order = count - 1 - i;   // ids[i] is the order-th sign-in of the day
        points.append(QJsonObject{
            {QStringLiteral("id"), ids[i]},
            {QStringLiteral("latitude"), QString::number(HomeLatitude + dLat, 'f', 6)},
            {QStringLiteral("longitude"), HomeLongitude + dLon},
            {QStringLiteral("address"), QStringLiteral("北京市东城区%1%2号").arg(QString::fromUtf8(Streets[order % 6])).arg(10 + order * 7)},
            {QStringLiteral("signTime"), QStringLiteral("%1 %2:%3:00").arg(day).arg(9 + order * 2, 2, 10, QLatin1Char('0')).arg(int(seed % 60), 2, 10, QLatin1Char('0'))},
        });
    }
    return points;
}

// Today's sign-ins sent to this server, by member.
QJsonArray todaysSigns(int member)
{
    auto &state = dev::State::instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QJsonArray out;
    for (const QJsonValue &s : state.data.value(QStringLiteral("fieldtools.signs")).toArray())
        if (s[QLatin1String("member")].toInt() == member && s[QLatin1String("signTime")].toString().startsWith(today))
            out.append(s);
    return out;
}

// A ranked member's figures of a month: entries and the transaction total in whole yuan.
std::pair<int, qint64> figuresOf(int member, const QString &month)
{
    const quint32 seed = seedOf(month + QString::number(member));
    return {int(seed % 60 + 1), qint64((seed / 61) % 4000000) + 5000};
}

QJsonArray ranking(const QString &month, bool byAmount)
{
    QList<QPair<qint64, const Staff *>> rows;
    for (const Staff &s : RankedStaff) {
        const auto [entries, amount] = figuresOf(s.id, month);
        rows.append({byAmount ? amount : qint64(entries), &s});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray list;
    for (const auto &[figure, s] : rows)
        list.append(QJsonObject{
            {QStringLiteral("realName"), QString::fromUtf8(s->name)},
            {QStringLiteral("proxyAreaId"), QString::fromLatin1(s->areaId)},
            {QStringLiteral("sumAmount"), byAmount ? QJsonValue(QString::number(figure)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("merchant"), byAmount ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::number(figure))},
            {QStringLiteral("marketStaffId"), QString::number(s->id)},
            {QStringLiteral("tranDate"), month},
        });
    return list;
}

dev::Answer rankingAnswer(const dev::Call &call, bool byAmount)
{
    const QString month = call.param(QStringLiteral("queryMonth"));
    if (!isMonth(month))
        return dev::refusal(QStringLiteral("查询月份不正确"), QStringLiteral("3101"));
    const QString content = byAmount ? QStringLiteral("排行按当月累计交易总额计算，每日凌晨更新，仅供参考。")
                                     : QStringLiteral("排行按当月全国进件量计算，每日凌晨更新，仅供参考。");
    return dev::ok(QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("dataList"), ranking(month, byAmount)}});
}

// What a ranking page ranks by.
enum class Figure { Entries, Amount, ActiveRate };

// A ranked member's share of active merchants in a month, in tenths of a percent (40.0% to 99.9%).
int activeRateOf(int member, const QString &month)
{
    return int(seedOf(month + QString::number(member) + QStringLiteral("active")) % 600) + 400;
}

QString rankPage(const QString &title, const QString &month, Figure figure)
{
    QList<QPair<QString, QString>> placed;   // name, figure as shown
    if (figure == Figure::ActiveRate) {
        QList<QPair<int, const Staff *>> rates;
        for (const Staff &s : RankedStaff)
            rates.append({activeRateOf(s.id, month), &s});
        std::stable_sort(rates.begin(), rates.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[rate, s] : rates)
            placed.append({QString::fromUtf8(s->name), QStringLiteral("%1.%2%").arg(rate / 10).arg(rate % 10)});
    } else {
        const bool byAmount = figure == Figure::Amount;
        for (const QJsonValue &r : ranking(month, byAmount))
            placed.append({r[QLatin1String("realName")].toString(),
                           byAmount ? r[QLatin1String("sumAmount")].toString() + QStringLiteral(" 元")
                                    : r[QLatin1String("merchant")].toString() + QStringLiteral(" 户")});
    }
    QString rows;
    int place = 1;
    for (const auto &[name, shown] : placed)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(place++).arg(name.toHtmlEscaped(), shown);
    return QStringLiteral("<p>%1年%2月</p><table><tr><th>名次</th><th>姓名</th><th>%3</th></tr>%4</table>")
        .arg(month.left(4), month.mid(4), title.toHtmlEscaped(), rows);
}

[[maybe_unused]] const bool registered = [] {
    struct Page {
        const char *path;
        const char *title;
        Figure figure;
    };
    static const Page pages[] = {
        {"/Miravo/rank/new_mcht.html", "新增商户数", Figure::Entries},
        {"/Miravo/rank/trade.html", "交易总额", Figure::Amount},
        {"/Miravo/rank/addMerchantRank.html", "新增商户排行榜", Figure::Entries},
        {"/Miravo/rank/activeRateRank.html", "商户活跃率排行榜", Figure::ActiveRate},
    };
    for (const Page &p : pages) {
        dev::registerPath(QString::fromLatin1(p.path), [p](const dev::Call &call) {
            const QString title = QString::fromUtf8(p.title);
            if (!dev::State::instance().validToken(call.param(QStringLiteral("access_token"))))
                return dev::page(dev::htmlPage(title, QStringLiteral("<p>登录已失效，请重新登录后再打开本页。</p>")));
            const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
            return dev::page(dev::htmlPage(title, rankPage(title, month, p.figure)));
        });
    }
    dev::addStartupNote(QStringLiteral("system_user_sign_list: %1 sign-in days of the demo member and the ranked staff, tracks near "
                                       "location/fixed=%2,%3 (北京东城); each member's own sign-ins of today under that member")
                            .arg(SignDays).arg(HomeLatitude, 0, 'f', 4).arg(HomeLongitude, 0, 'f', 4));
    return true;
}();

} // namespace

dev::Performance dev::performanceOf(int systemId, const QString &month)
{
    Performance p;
    if (!isRanked(systemId))
        return p;
    const auto [entries, amount] = figuresOf(systemId, month);
    int fewer = 0;
    for (const Staff &s : RankedStaff)
        fewer += s.id != systemId && figuresOf(s.id, month).first < entries;
    p.entries = entries;
    p.amount = amount;
    p.beatenPercent = fewer * 100 / int(RankedStaff.size() - 1);
    return p;
}

DEV_ACTION("user_performance", true)
{
    const QString month = call.param(QStringLiteral("queryMonth"));
    if (!isMonth(month))
        return dev::refusal(QStringLiteral("查询月份不正确"), QStringLiteral("3101"));
    const int member = dev::State::instance().memberIdOfToken(call.param(QStringLiteral("access_token")));
    if (!isRanked(member) || dev::State::instance().text(QStringLiteral("performance_empty"), QString()) == QLatin1String("1"))
        return dev::ok(QJsonArray{QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null});
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    const QDate today = QDate::currentDate();
    const QDate last = first.year() == today.year() && first.month() == today.month() ? today : first.addMonths(1).addDays(-1);
    // The member's rows of the month's rankings: the entries are the new merchants of the month.
    const dev::Performance figures = dev::performanceOf(member, month);
    return dev::ok(QJsonArray{
        QString::number(figures.entries),
        figures.beatenPercent,
        last.toString(QStringLiteral("yyyy-MM-dd")),
        figures.entries,
        QString::number(figures.amount) + QStringLiteral(".00"),
    });
}

DEV_ACTION("trade_total_rank", true) { return rankingAnswer(call, true); }

DEV_ACTION("performance_rank", true) { return rankingAnswer(call, false); }

DEV_ACTION("system_user_sign", true)
{
    bool okLat = false, okLon = false;
    const double lat = call.param(QStringLiteral("latitude")).toDouble(&okLat);
    const double lon = call.param(QStringLiteral("longitude")).toDouble(&okLon);
    const QString address = call.param(QStringLiteral("address")).trimmed();
    if (!okLat || !okLon || qAbs(lat) > 90 || qAbs(lon) > 180 || (lat == 0 && lon == 0))
        return dev::refusal(QStringLiteral("签到位置不正确"), QStringLiteral("3201"));
    if (address.isEmpty())
        return dev::refusal(QStringLiteral("签到地址不能为空"), QStringLiteral("3202"));
    auto &state = dev::State::instance();
    const int member = state.memberIdOfToken(call.param(QStringLiteral("access_token")));
    std::lock_guard<std::mutex> lock(state.mutex);
    QJsonArray signs = state.data.value(QStringLiteral("fieldtools.signs")).toArray();
    signs.append(QJsonObject{
        {QStringLiteral("member"), member},
        {QStringLiteral("id"), 90000 + signs.size()},
        {QStringLiteral("latitude"), lat},
        {QStringLiteral("longitude"), lon},
        {QStringLiteral("address"), address},
        {QStringLiteral("signTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    });
    state.data.insert(QStringLiteral("fieldtools.signs"), signs);
    return dev::ok();
}

DEV_ACTION("system_user_sign_date", true)
{
    dev::Answer refused;
    const std::optional<int> owner = recordsOwner(call, &refused);
    if (!owner)
        return refused;
    const int member = *owner;
    bool okPage = false, okSize = false;
    const int page = call.param(QStringLiteral("page.pn")).toInt(&okPage);
    const int size = call.param(QStringLiteral("page.size")).toInt(&okSize);
    if (!okPage || !okSize || page < 1 || size < 1 || size > 100)
        return dev::refusal(QStringLiteral("分页参数不正确"), QStringLiteral("3301"));
    QStringList days = signDays(member);
    if (!todaysSigns(member).isEmpty())
        days.prepend(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QJsonArray pageDays;
    for (int i = (page - 1) * size; i < std::min<int>(int(days.size()), page * size); ++i)
        pageDays.append(days[i]);
    return dev::ok(QJsonObject{{QStringLiteral("signDate"), pageDays}, {QStringLiteral("totalRow"), int(days.size())}});
}

DEV_ACTION("system_user_sign_list", true)
{
    dev::Answer refused;
    const std::optional<int> owner = recordsOwner(call, &refused);
    if (!owner)
        return refused;
    const int member = *owner;
    const QString day = call.param(QStringLiteral("signDate"));
    if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid())
        return dev::ok(QJsonArray());
    if (day == QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
        return dev::ok(todaysSigns(member));
    if (!signDays(member).contains(day))
        return dev::ok(QJsonArray());
    return dev::ok(dayTrack(member, day));
}

DEV_ACTION("market_list", true)
{
    QJsonArray team;
    if (!dev::isManager(call.param(QStringLiteral("access_token"))))
        return dev::ok(team);
    for (int id : Team)
        for (const Staff &s : RankedStaff)
            if (s.id == id)
                team.append(QJsonObject{{QStringLiteral("id"), s.id}, {QStringLiteral("userName"), QString::fromUtf8(s.name)}});
    return dev::ok(team);
}

// The sign-ins are kept with the server's state (--state).
[[maybe_unused]] static const bool keptSigns = [] {
    dev::keepDataKey(QStringLiteral("fieldtools.signs"), QJsonValue::Array);
    return true;
}();
