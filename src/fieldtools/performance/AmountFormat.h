#pragma once
// The amount format of the performance page and the ranking lists: digits grouped by three with
// ",", at least one integer digit, up to two fraction digits (trailing zeros dropped, half to
// even), e.g. 1234567 -> "1,234,567", 12.5 -> "12.5", 0.456 -> "0.46".
#include <QString>
#include <QtGlobal>

namespace AmountFormat {

QString format(qint64 value);
QString format(double value);

} // namespace AmountFormat
