#include "fieldtools/performance/AmountFormat.h"
#include "core/DictionaryAdditions.h"

#include <cmath>

namespace AmountFormat {

namespace {

QString grouped(QString digits)
{
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

} // namespace

QString format(qint64 value)
{
    // Built from the unsigned magnitude so that the smallest value keeps its digits too.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    const QString text = grouped(QString::number(magnitude));
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString format(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Hundredths, rounded half to even like the platform's number formatter.
    const double hundredths = std::nearbyint(value * 100.0);
    if (std::abs(hundredths) >= 9.2e18)
        return format(longLongValue(QJsonValue(value)));   // whole amounts, held to the integer range
    const qint64 h = qint64(hundredths);
    const qint64 whole = h / 100;
    const int fraction = int(std::abs(h % 100));
    QString text = format(whole);
    if (whole == 0 && h < 0)
        text.prepend(QLatin1Char('-'));
    if (fraction != 0) {
        QString f = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return text;
}

} // namespace AmountFormat
