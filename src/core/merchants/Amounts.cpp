/*
 * Reads fen amounts from reply values and writes them as grouped yuan text, with integer
 * arithmetic only.
 */
#include "core/merchants/Amounts.h"
#include "core/DictionaryAdditions.h"

qint64 fenAmount(const QJsonValue &value)
{
    return longLongValue(value);
}

QString yuanTextFromFen(qint64 fen)
{
    const bool negative = fen < 0;
    // Unsigned, so that the most negative amount has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(fen) : quint64(fen);
    const QString digits = QString::number(magnitude / 100);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 4);
    if (negative)
        text.append(QLatin1Char('-'));
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right: for
        // "20000000", commas precede indices 2 and 5, giving "20,000,000".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text.append(QLatin1Char(','));
        text.append(digits.at(i));
    }
    const int cents = int(magnitude % 100);
    if (cents != 0) {
        text.append(QLatin1Char('.'));
        // The tens digit is always written, so 5 fen gives ".05"; the units digit is dropped when
        // zero, so 40 fen gives ".4".
        text.append(QLatin1Char(char('0' + cents / 10)));
        if (cents % 10 != 0)
            text.append(QLatin1Char(char('0' + cents % 10)));
    }
    return text;
}
