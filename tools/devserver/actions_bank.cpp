// The settlement side of a merchant application: the supported banks, the settlement cycles and
// rates, the branch search, and the bank-information help page.
//
// The banks are those of the card-BIN table's source (tools/generators/banks.js). Branches are
// made for the city of the requested region: a head office ("分行营业部") and one sub-branch per
// county, named from the bank and the region store's names, e.g. "中国工商银行北京东城支行".
// A regional bank has branches only in its own province or city. Union numbers have the 12-digit
// form: the bank's three-digit category, the first four digits of the division code, a four-digit
// serial (the bank's place within its category and the county's within the city) and a check digit
// (Luhn); they are made up, not the real numbers of these branches.
#include "DevServer.h"
#include "RefData.h"

#include <QHash>
#include <array>
#include <optional>

namespace {

struct Settlement {
    const char *cyclesID;
    const char *cyclesName;   // working days
    const char *rateId;
    const char *rateName;
};
// Two choices share a rate with different cycles, as the server's combined list does.
const std::array<Settlement, 5> Settlements = {{
    {"1", "1", "11", "一般类 0.78%"},
    {"1", "1", "12", "民生类 0.50%"},
    {"2", "3", "13", "一般类 0.70%"},
    {"2", "3", "12", "民生类 0.50%"},
    {"3", "7", "14", "一般类 0.60%"},
}};

struct BankEntry {
    QJsonObject bank;
    int ordinal = 0;   // place among the banks of its category
};

const QHash<QString, BankEntry> &banksByCode()
{
    static const QHash<QString, BankEntry> map = [] {
        QHash<QString, BankEntry> m;
        QHash<QString, int> perCategory;
        for (const QJsonValue &v : dev::supportedBanks()) {
            const QJsonObject bank = v.toObject();
            m.insert(bank[QLatin1String("bankCode")].toString(),
                     BankEntry{bank, perCategory[bank[QLatin1String("category")].toString()]++});
        }
        return m;
    }();
    return map;
}

bool servesRegion(const QJsonObject &bank, const QString &regionCode)
{
    const QJsonArray area = bank[QLatin1String("area")].toArray();
    if (area.isEmpty())
        return true;
    for (const QJsonValue &prefix : area)
        if (regionCode.startsWith(prefix.toString()))
            return true;
    return false;
}

QString luhnCompleted(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int d = digits.at(digits.size() - 1 - i).digitValue();
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return digits + QString::number((10 - sum % 10) % 10);
}

QString unionNumber(const BankEntry &entry, const QString &regionCode, int countyIndex)
{
    return luhnCompleted(entry.bank[QLatin1String("category")].toString() + regionCode.left(4)
                         + QStringLiteral("%1%2").arg(entry.ordinal % 100, 2, 10, QLatin1Char('0')).arg(countyIndex % 100, 2, 10, QLatin1Char('0')));
}

// The name a branch begins with: the bank's name (the part after a slash where the source gives
// an old and a new name), then the city unless the bank is named after it.
QString branchPrefix(const QJsonObject &bank, const QString &city)
{
    const QString name = bank[QLatin1String("bankName")].toString().section(QLatin1Char('/'), -1);
    return city.isEmpty() || name.startsWith(city) ? name : name + city;
}

// The branches of the bank in the city of the region: the region's own county first, then the
// head office, then the other counties in the store's order.
QJsonArray branchesOf(const BankEntry &entry, const QString &regionCode)
{
    const QList<dev::RegionCounty> counties = dev::countiesOfSameCity(regionCode);
    QJsonArray own, others;
    if (counties.isEmpty() || !servesRegion(entry.bank, regionCode))
        return own;
    const QString city = dev::shortCityName(counties.first());
    const QString prefix = branchPrefix(entry.bank, city);
    auto row = [](const QString &unionNo, const QString &unionName) {
        return QJsonObject{{QStringLiteral("unionNo"), unionNo}, {QStringLiteral("unionName"), unionName}};
    };
    // A bank of the city itself has its head office there, any other bank a city branch.
    if (!city.isEmpty())
        others.append(row(unionNumber(entry, regionCode, 0),
                          prefix + (prefix.endsWith(city) ? QStringLiteral("分行营业部") : QStringLiteral("总行营业部"))));
    for (qsizetype i = 0; i < counties.size(); ++i) {
        const QJsonObject branch = row(unionNumber(entry, counties[i].code, int(i + 1)),
                                       prefix + dev::shortCountyName(counties[i].name) + QStringLiteral("支行"));
        if (counties[i].code == regionCode)
            own.append(branch);
        else
            others.append(branch);
    }
    for (const QJsonValue &b : others)
        own.append(b);
    return own;
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

dev::Answer helpPage()
{
    QString cooperating, popular, others;
    for (const QJsonValue &v : dev::supportedBanks()) {
        const int rank = v[QLatin1String("marketActivitySort")].toString().toInt();
        const QString row = QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                                .arg(escaped(v[QLatin1String("bankName")].toString()),
                                     escaped(v[QLatin1String("bankCode")].toString()),
                                     v[QLatin1String("area")].toArray().isEmpty() ? QStringLiteral("全国") : QStringLiteral("本地"));
        (rank <= 200 ? cooperating : rank <= 300 ? popular : others) += row;
    }
    const QString head = QStringLiteral("<tr><th>银行</th><th>代码</th><th>网点</th></tr>");
    QString rates;
    for (const Settlement &s : Settlements)
        rates += QStringLiteral("<tr><td>T+%1（%1个工作日）</td><td>%2</td></tr>")
                     .arg(QString::fromLatin1(s.cyclesName), escaped(QString::fromUtf8(s.rateName)));
    return dev::page(dev::htmlPage(
        QStringLiteral("银行信息填写说明"),
        QStringLiteral(
            "<p>结算账户用于接收商户的交易款项，请按以下顺序填写：</p>"
            "<ol><li>选择开户支行所在的省、市、区县；</li>"
            "<li>输入银行卡号，系统会根据卡号识别发卡银行；识别不到时请手动选择银行；</li>"
            "<li>个体商户只能结算到法人本人名下的账户；企业商户可选对公账户（开户名为商户名称）；</li>"
            "<li>输入支行名称中的关键词搜索开户支行，例如“东城”；搜索不到时可手动填写支行全称；</li>"
            "<li>选择结算周期与费率。</li></ol>"
            "<h2>联行号</h2><p>每个支行有一个 12 位的联行号：3 位银行类别代码、4 位地区代码、4 位顺序号和 1 位校验码。"
            "搜索选择的支行会自动带出联行号，手动填写的支行没有联行号。</p>"
            "<h2>合作银行</h2><table>%1%2</table><h2>热门银行</h2><table>%1%3</table>"
            "<h2>其他银行</h2><table>%1%4</table><p>“本地”银行只在其所在省市设有网点。</p>"
            "<h2>结算周期与费率</h2><table><tr><th>结算周期</th><th>费率</th></tr>%5</table>"
            "<p>结算周期中的T是指交易日，遇节假日顺延。</p>")
            .arg(head, cooperating, popular, others, rates)));
}

[[maybe_unused]] const bool registered = [] {
    dev::registerPath(QStringLiteral("/h5/lumio_help/bankInformation.html"), [](const dev::Call &) { return helpPage(); });
    return true;
}();

// The bank and branch lists are also asked for by a staff member who is signing up and has no
// session yet: a call without a token is served, a stale token still ends the session.
std::optional<dev::Answer> staleToken(const dev::Call &call)
{
    const QString token = call.param(QStringLiteral("access_token"));
    if (token.isEmpty() || dev::State::instance().validToken(token))
        return std::nullopt;
    return dev::envelope(1, QJsonValue(), QStringLiteral("登录超时,请重新登录"), QStringLiteral("1006"));
}

} // namespace

DEV_ACTION("bank_list", false)
{
    if (auto expired = staleToken(call))
        return *expired;
    QJsonArray rows;
    for (const QJsonValue &v : dev::supportedBanks())
        rows.append(QJsonObject{{QStringLiteral("bankCode"), v[QLatin1String("bankCode")]},
                                {QStringLiteral("bankName"), v[QLatin1String("bankName")]},
                                {QStringLiteral("marketActivitySort"), v[QLatin1String("marketActivitySort")]}});
    return dev::ok(rows);
}

DEV_ACTION("rate_and_settle_list", true)
{
    QJsonArray rows;
    for (const Settlement &s : Settlements)
        rows.append(QJsonObject{{QStringLiteral("cyclesID"), QString::fromLatin1(s.cyclesID)},
                                {QStringLiteral("cyclesName"), QString::fromLatin1(s.cyclesName)},
                                {QStringLiteral("rateId"), QString::fromLatin1(s.rateId)},
                                {QStringLiteral("rateName"), QString::fromUtf8(s.rateName)}});
    return dev::ok(rows);
}

// The app sends the bank code twice (`bankCode` and `netPayNo`) and the county of the branch.
DEV_ACTION("branch_bank_list", false)
{
    if (auto expired = staleToken(call))
        return *expired;
    QString bankCode = call.param(QStringLiteral("bankCode"));
    if (bankCode.isEmpty())
        bankCode = call.param(QStringLiteral("netPayNo"));
    const QString regionCode = call.param(QStringLiteral("regionCode"));
    if (bankCode.isEmpty())
        return dev::refusal(QStringLiteral("请先选择开户银行"), QStringLiteral("2501"));
    if (regionCode.isEmpty())
        return dev::refusal(QStringLiteral("请先选择支行所在地区"), QStringLiteral("2502"));
    const auto it = banksByCode().constFind(bankCode);
    if (it == banksByCode().constEnd())
        return dev::ok(QJsonArray());
    const QString keyword = call.param(QStringLiteral("unionName")).simplified();
    QJsonArray found;
    for (const QJsonValue &branch : branchesOf(*it, regionCode))
        if (branch[QLatin1String("unionName")].toString().contains(keyword, Qt::CaseInsensitive))
            found.append(branch);
    return dev::ok(found);
}
