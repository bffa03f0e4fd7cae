#pragma once
// Money amounts of merchant applications. The server gives limits and quotas as whole numbers of
// fen (hundredths of a yuan), as text or as numbers; they are kept as integers of fen and written
// as yuan text digit by digit, so that no amount loses a fen on the way (a 32-bit float holds
// only about seven digits).
#include <QJsonValue>
#include <QString>

// The whole number of fen of a reply value: the leading integer of a text or the integral part of
// a number, 0 when there is none (the typed getters' integer reading, 64 bits wide).
qint64 fenAmount(const QJsonValue &value);

// Fen written as yuan: thousands grouped by commas, at least one integer digit, no fraction for
// whole yuan, otherwise one or two fraction digits without trailing zeros; a negative amount is
// preceded by "-". 5000000 gives "50,000", 12345 gives "123.45", 12340 gives "123.4", 5 gives
// "0.05", 2000000001 gives "20,000,000.01".
QString yuanTextFromFen(qint64 fen);
