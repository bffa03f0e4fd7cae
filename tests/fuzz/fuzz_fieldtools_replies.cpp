// Fuzzes the readers of the field tools' replies: a month's ranking, the staff member's own
// figures, the sign-in, a day's track, the pages of sign-in days and the staff under a manager.
// The first byte picks the reply; the rest is its JSON body. Each must read what it can, never
// crash; a track comes out in id order with a place on the map for every point.
#include "core/DictionaryAdditions.h"
#include "core/ServerReply.h"
#include "fieldtools/maps/SignInReplies.h"
#include "fieldtools/performance/RankingReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Results are folded into an unsigned value so that nothing is optimised away.
volatile quint64 sink;
void use(qint64 v) { sink = sink * 31 + quint64(v); }

QJsonValue resultOf(const QJsonDocument &doc)
{
    return doc.isArray() ? QJsonValue(doc.array()) : doc.object().value(QStringLiteral("result"));
}

void rankingMonth(const QJsonDocument &doc)
{
    const RankingMonth month = RankingMonth::fromReply(doc.object());
    use(month.content.size());
    for (const rankingObj::Ptr &row : month.rows) {
        if (!row)
            __builtin_trap();
        use(row->amountText().size() + row->realNameStr.size() + row->proxyAreaId.size() + row->merchant.size());
        use(row->isMember(1001));
    }
}

void performanceFigures(const QJsonDocument &doc)
{
    const PerformanceFigures f = PerformanceFigures::fromResult(resultOf(doc).toArray());
    use(f.figure.size() + f.share.size() + f.dateText.size() + f.merchants.size() + f.total.size());
    // A month named by the date is one of the twelve, written without a leading zero.
    if (!f.month.isEmpty()) {
        bool ok = false;
        const int m = f.month.toInt(&ok);
        if (!ok || m < 1 || m > 12 || f.month.startsWith(QLatin1Char('0')))
            __builtin_trap();
    }
}

void signIn(const QJsonDocument &doc)
{
    const QJsonObject reply = signin::signReply(doc.object());
    for (auto it = reply.begin(); it != reply.end(); ++it)
        if (it.value().isNull())
            __builtin_trap();
    const ServerReply read = readServerReply(reply);
    use(int(read.outcome) + read.errorInfo.size());
}

void track(const QJsonDocument &doc)
{
    const QJsonArray points = signin::trackPoints(resultOf(doc));
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (!signin::pointCoordinate(points.at(i).toObject()).isValid())
            __builtin_trap();   // a point without a place on the map
        use(stringValueForKey(points.at(i).toObject(), QLatin1StringView("address")).size());
    }
    // In id order: no point comes after one it sorts before. Every pair, not only neighbours, so
    // that an order that is not a strict weak order shows (bounded, to keep inputs cheap).
    const qsizetype n = std::min<qsizetype>(points.size(), 48);
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = i + 1; j < n; ++j)
            if (signin::idLess(points.at(j), points.at(i)))
                __builtin_trap();
}

void datePage(const QJsonDocument &doc)
{
    if (const auto page = signin::datePage(resultOf(doc)))
        use(page->total + page->dates.size());
}

void staff(const QJsonDocument &doc)
{
    for (const signin::StaffRow &row : signin::staffRows(resultOf(doc)))
        use(row.name.size() + stringValue(row.id).size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    switch (data[0] % 6) {
    case 0: rankingMonth(doc); break;
    case 1: performanceFigures(doc); break;
    case 2: signIn(doc); break;
    case 3: track(doc); break;
    case 4: datePage(doc); break;
    default: staff(doc); break;
    }
    return 0;
}
