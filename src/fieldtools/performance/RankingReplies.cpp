/*
 * Turns the performance replies into texts ready for display. textOf and isNothing treat JSON null
 * and absent members alike. entryText renders an entry of any type, and monthText checks a
 * two-character month. rankingObj holds a row's members as text. RankingMonth reads the note and
 * the object rows under "result". PerformanceFigures reads a positional array, using a default
 * text for each entry that is absent.
 */
#include "fieldtools/performance/RankingReplies.h"

#include "core/AccountInfoFields.h"
#include "core/DictionaryAdditions.h"
#include "fieldtools/performance/AmountFormat.h"

#include <QJsonDocument>

namespace {

QString textOf(const QJsonObject &d, QLatin1StringView key)
{
    const QJsonValue v = d.value(key);
    // A null or absent member becomes an empty string rather than being passed to stringValue.
    return v.isNull() || v.isUndefined() ? QString() : stringValue(v);
}

bool isNothing(const QJsonValue &v)
{
    return v.isNull() || v.isUndefined();
}

// An entry of the reply as text: texts as they are, numbers in decimal, anything else as JSON.
QString entryText(const QJsonValue &v)
{
    // Scalars go through stringValue; arrays and objects come back as compact JSON, and null or
    // undefined as an empty string.
    if (v.isString() || v.isDouble() || v.isBool())
        return stringValue(v);
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return {};
}

// "03" -> "3", "11" -> "11"; empty when the two characters are not a month.
QString monthText(QStringView two)
{
    bool ok = false;
    const int m = two.toInt(&ok);
    // The size check also rejects one-character input: "3" reads as the number 3 but gives an
    // empty result. "00" and "13" fail the range check.
    if (two.size() != 2 || !ok || m < 1 || m > 12)
        return {};
    // A leading zero is dropped: "03" gives "3", while "10" stays "10".
    return two.startsWith(u'0') ? two.mid(1).toString() : two.toString();
}

} // namespace

rankingObj::rankingObj(const QJsonObject &d)
    : realNameStr(textOf(d, QLatin1StringView("realName"))),
      proxyAreaId(textOf(d, QLatin1StringView("proxyAreaId"))),
      sumAmount(textOf(d, QLatin1StringView("sumAmount"))),
      marketStaffId(textOf(d, QLatin1StringView("marketStaffId"))),
      tranDate(textOf(d, QLatin1StringView("tranDate"))),
      merchant(textOf(d, QLatin1StringView("merchant")))
{
}

QString rankingObj::amountText() const
{
    // sumAmount is read as a whole number before grouping. A sumAmount of "1234567" read as
    // 1234567 shows as "1,234,567".
    return AmountFormat::format(longLongValue(QJsonValue(sumAmount)));
}

bool rankingObj::isMember(int memberId) const
{
    // Read as the session's own id was read: "01001" or " 1001" is not member 1001.
    const std::optional<int> id = memberIdOf(QJsonValue(marketStaffId));
    return id && *id == memberId;
}

RankingMonth RankingMonth::fromReply(const QJsonObject &reply)
{
    RankingMonth month;
    const QJsonObject result = reply.value(QLatin1String("result")).toObject();
    month.content = stringValueForKey(result, QLatin1StringView("content"));
    for (const QJsonValue &row : arrayValueForKey(result, QLatin1StringView("dataList")))
        if (row.isObject())
            month.rows.append(rankingObj::objWithDictionary(row.toObject()));
    return month;
}

PerformanceFigures PerformanceFigures::fromResult(const QJsonArray &result)
{
    // Positions past the end read as null, so a two-entry result has no date, count or total.
    auto entry = [&result](int i) { return i < result.size() ? result.at(i) : QJsonValue(QJsonValue::Null); };
    PerformanceFigures f;

    const QJsonValue figure = entry(0);
    f.hasFigure = !isNothing(figure);
    if (f.hasFigure) {
        f.figure = entryText(figure);
        const QJsonValue share = entry(1);
        // A figure with no share shows "0%". Without a figure the share is "0" with no percent
        // sign.
        f.share = (isNothing(share) ? QStringLiteral("0") : entryText(share)) + QLatin1Char('%');
    } else {
        f.share = QStringLiteral("0");
    }

    const QJsonValue date = entry(2);
    f.dateGiven = !isNothing(date);
    if (f.dateGiven) {
        // A date such as "2015-03-31" carries its month at the sixth and seventh characters.
        f.dateText = entryText(date);
        // The month sits at the sixth and seventh characters. For "2015-03-31", mid(5, 2) is "03",
        // which gives "3". Shorter text leaves the month empty while dateGiven stays true.
        if (f.dateText.size() >= 7)
            f.month = monthText(QStringView(f.dateText).mid(5, 2));
    }

    const QJsonValue total = entry(4);
    f.total = isNothing(total) ? QStringLiteral("0") : AmountFormat::format(longLongValue(total));

    const QJsonValue count = entry(3);
    // The count may be a number or numeric text. For example, " 1234 " is trimmed, read as 1234.0
    // and formatted as "1,234". Non-numeric text, a bool or a null leaves numeric false and shows
    // "0".
    bool numeric = count.isDouble();
    double countValue = count.toDouble();
    if (count.isString())
        countValue = count.toString().trimmed().toDouble(&numeric);
    f.merchants = numeric ? AmountFormat::format(countValue) : QStringLiteral("0");
    return f;
}
