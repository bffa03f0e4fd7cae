#include "core/LogRedaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <cmath>

namespace redact {
namespace {

// Everything that names a person or a device by number, in one pattern so that a line is scanned
// once (the alternatives are tried left to right at each place):
// - a run of 32 or more hex digits (a device identifier or a push token);
// - 12 or more digits, optionally ending in the check letter X of an identity number;
// - a card or identity number grouped by blanks or dashes ("6222 0202 0011 2233 445",
//   "110105 1949 1231 002X"): at least 12 digits in groups;
// - a mainland mobile number, also grouped 3-4-4, not part of a longer number.
// Letters, "_", "/" and "." around a number do not protect it: a mobile inside a record key
// ("1001_13800138000") or a path (".../13800138000/photo.jpg") is masked as well.
const QRegularExpression &personalNumber()
{
    static const QRegularExpression re(QStringLiteral(
        "(?<![0-9A-Fa-f])[0-9A-Fa-f]{32,}(?![0-9A-Fa-f])"
        "|(?<![0-9])[0-9]{12,}[Xx]?(?![0-9])"
        "|(?<![0-9])[0-9]{4,6}(?:[ -][0-9]{4}){2,}(?:[ -][0-9]{1,4}[Xx]?)?(?![0-9])"
        "|(?<![0-9])1[3-9][0-9](?:[ -]?[0-9]{4}){2}(?![0-9])"));
    return re;
}

// Identity, card and mobile numbers and device identifiers wherever they stand in a text.
QString maskDigitRuns(QString s)
{
    if (s.size() >= 11)
        s.replace(personalNumber(), Mask);
    return s;
}

// Keys that hold a person's name, compared whole (lower case): "name" inside "bankName" is no name.
// A merchant's or a shop's name counts as one: an individual merchant is named by its legal
// person, and a shop's name often holds its owner's ("王记面馆").
bool isPersonNameKey(const QString &lower)
{
    static const QStringList keys = {
        QStringLiteral("name"),         QStringLiteral("realname"),    QStringLiteral("username"),
        QStringLiteral("appliername"),  QStringLiteral("accountname"), QStringLiteral("bankaccname"),
        QStringLiteral("proxyadminname"), QStringLiteral("legalname"), QStringLiteral("legalperson"),
        QStringLiteral("contactname"),  QStringLiteral("linkman"),     QStringLiteral("holdername"),
        QStringLiteral("cardholder"),   QStringLiteral("merchantcontact"), QStringLiteral("mchname"),
        QStringLiteral("merchantname"), QStringLiteral("shopname")};
    return keys.contains(lower);
}

const QRegularExpression &pairPattern()
{
    // key=value pairs of a query or form text, and "key":"value" / "key":value pairs of JSON-ish
    // text that did not parse as JSON.
    static const QRegularExpression re(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_.]*)(=)([^&\\s]*)|\"([A-Za-z_][A-Za-z0-9_.]*)\"(\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]*)"));
    return re;
}

} // namespace

bool isSensitiveKey(QStringView key)
{
    static const char *const parts[] = {"token", "tikct", "password", "passwd", "pwd", "systempw", "secret",
                                        "cardid", "cardno", "card_id", "card_no", "idcard", "bankcard",
                                        "banknumber", "accountno", "bankaccount", "bankaccout", "identity",
                                        "deviceid" /* the push token in the device binding */,
                                        "devideid" /* the device identifier sent with a merchant's detail */};
    const QString lower = key.toString().toLower();
    for (const char *p : parts)
        if (lower.contains(QLatin1String(p)))
            return true;
    return isPersonNameKey(lower);
}

QString url(const QUrl &address)
{
    QUrl u = address;
    u.setUserInfo(QString());
    if (u.hasQuery()) {
        const QString query = u.query(QUrl::FullyEncoded);
        QStringList items = query.split(QLatin1Char('&'));
        for (QString &item : items) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QString key = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
            if (eq >= 0 && isSensitiveKey(key))
                item = item.left(eq + 1) + Mask;
            else
                item = maskDigitRuns(item);
        }
        u.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return maskDigitRuns(u.toString(QUrl::FullyEncoded));
}

QJsonValue json(const QJsonValue &value)
{
    // New containers are built rather than edited in place, so no value is ever assigned into
    // the container it was read from.
    if (value.isObject()) {
        const QJsonObject in = value.toObject();
        QJsonObject out;
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            const QJsonValue v = it.value();
            const bool secret = isSensitiveKey(it.key()) && !v.isNull() && !(v.isString() && v.toString().isEmpty());
            // Keys too can be numbers (a map keyed by mobile or card number).
            out.insert(maskDigitRuns(it.key()), secret ? QJsonValue(Mask) : json(v));
        }
        return out;
    }
    if (value.isArray()) {
        const QJsonArray in = value.toArray();
        QJsonArray out;
        for (const QJsonValue &v : in)
            out.append(json(v));
        return out;
    }
    if (value.isString())
        return maskDigitRuns(value.toString());
    if (value.isDouble()) {
        const double v = value.toDouble();
        if (qAbs(v) >= 1e11)
            return Mask;   // a long number is treated like a digit run
        if (v >= 1e10 && v == std::floor(v) && maskDigitRuns(QString::number(qint64(v))) == Mask)
            return Mask;   // a mobile number sent as a number
    }
    return value;
}

QString text(const QString &input)
{
    // Every log line passes here: the costly steps run only on a text that may need them.
    const QStringView trimmed = QStringView(input).trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        const QJsonDocument doc = QJsonDocument::fromJson(input.toUtf8());
        if (doc.isObject())
            return QString::fromUtf8(QJsonDocument(json(doc.object()).toObject()).toJson(QJsonDocument::Compact));
        if (doc.isArray())
            return QString::fromUtf8(QJsonDocument(json(doc.array()).toArray()).toJson(QJsonDocument::Compact));
    }
    if (!input.contains(QLatin1Char('=')) && !input.contains(QLatin1Char('"')))
        return maskDigitRuns(input);

    QString out;
    qsizetype last = 0;
    auto it = pairPattern().globalMatch(input);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool form = m.capturedStart(1) >= 0;
        const QString key = form ? m.captured(1) : m.captured(4);
        if (!isSensitiveKey(key))
            continue;
        out += input.mid(last, m.capturedStart(0) - last);
        if (form)
            out += m.captured(1) + m.captured(2) + Mask;
        else
            out += QLatin1Char('"') + m.captured(4) + QLatin1Char('"') + m.captured(5) + QLatin1Char('"') + Mask + QLatin1Char('"');
        last = m.capturedEnd(0);
    }
    out += input.mid(last);
    return maskDigitRuns(out);
}

} // namespace redact
