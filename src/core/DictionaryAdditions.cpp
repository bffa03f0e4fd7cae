/*
 * Reads JSON and QVariant values leniently as bools, ints, 64-bit integers, doubles, texts and
 * epoch seconds. Each value is first reduced to a Reading, which tags its kind and keeps the
 * parsed payload. The to* readers then convert a Reading by kind, and texts go through the dict
 * parsers for leading integers, leading doubles, truth letters and two textual date layouts. The
 * key lookups use an ASCII fast path, and the int and text getters read the common case in place
 * before falling back to a full Reading. The QVariantMap overloads at the end only unwrap nested
 * maps and lists.
 */
#include "core/DictionaryAdditions.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// One looked-up value, reduced to the kinds the getters tell apart.
enum class Kind { Missing, Null, Bool, Integer, Double, Text, Other };

// For numbers both i and d are filled, so readers that want either form need no second conversion;
// s is filled only for texts.
struct Reading {
    Kind kind = Kind::Missing;
    bool b = false;
    qint64 i = 0;
    double d = 0.0;
    QString s;
};

// The int bounds are held as qint64 so that comparing a 64-bit value against them cannot overflow.
constexpr qint64 kInt32Min = std::numeric_limits<int>::min();
constexpr qint64 kInt32Max = std::numeric_limits<int>::max();

// For example, 3.0 becomes Integer 3, while 2.5, NaN, infinity and 1e19 stay Double.
Reading fromDouble(double d)
{
    Reading r;
    // Integral values within the 64-bit range count as integers (as JSON readers store them).
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        r.kind = Kind::Integer;
        r.i = static_cast<qint64>(d);
    } else {
        r.kind = Kind::Double;
    }
    r.d = d;
    return r;
}

// A JSON value or a reference into its container (read in place).
template <class V>
Reading readJson(const V &v)
{
    Reading r;
    switch (v.type()) {
    case QJsonValue::Undefined: r.kind = Kind::Missing; break;
    case QJsonValue::Null: r.kind = Kind::Null; break;
    case QJsonValue::Bool: r.kind = Kind::Bool; r.b = v.toBool(); break;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // 9007199254740992 is 2^53; below it every integer is exact in a double, so the cast loses
        // nothing.
        if (std::fabs(d) < 9007199254740992.0 && std::trunc(d) == d) {
            // An integer that a double holds exactly (the common case).
            r.kind = Kind::Integer;
            r.i = static_cast<qint64>(d);
            r.d = d;
            break;
        }
        // Beyond 2^53 an integer is only exact as stored: toInteger answers its default for fractions.
        const qint64 i = v.toInteger(0);
        // At or beyond 2^53 a real integer cannot be 0, so a 0 from toInteger can only mean a
        // fraction or an unrepresentable value, which fromDouble then sorts out.
        if (i != 0) {
            r.kind = Kind::Integer;
            r.i = i;
            r.d = d;
        } else {
            r = fromDouble(d);
        }
        break;
    }
    case QJsonValue::String: r.kind = Kind::Text; r.s = v.toString(); break;
    case QJsonValue::Array:
    case QJsonValue::Object: r.kind = Kind::Other; break;
    }
    return r;
}

Reading read(const QJsonValue &v) { return readJson(v); }

// Finds a key. Reply keys are ASCII, stored as Latin-1 by the JSON reader: an ASCII key is
// compared in that form, which is much cheaper than comparing against UTF-16.
QJsonObject::const_iterator find(const QJsonObject &d, QStringView key)
{
    // Keys longer than 64 characters, or holding any character from 0x80 up, fall back to the
    // UTF-16 lookup. "systemId", for instance, takes the Latin-1 path.
    constexpr qsizetype maxAscii = 64;
    if (key.size() <= maxAscii) {
        char ascii[maxAscii];
        bool isAscii = true;
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t c = key[i].unicode();
            if (c >= 0x80) {
                isAscii = false;
                break;
            }
            ascii[i] = char(c);
        }
        if (isAscii)
            return d.constFind(QLatin1StringView(ascii, key.size()));
    }
    return d.constFind(key);
}

// A Latin-1 key is already in the stored form and is looked up directly.
QJsonObject::const_iterator find(const QJsonObject &d, QLatin1StringView key)
{
    return d.constFind(key);
}

// A missing key gives a default Reading whose kind is Missing, which every reader maps to its
// default.
template <class Key>
Reading lookup(const QJsonObject &d, Key key)
{
    const auto it = find(d, key);
    if (it == d.constEnd())
        return {};
    return readJson(it.value());
}

// Arrays and objects count as absent too, so reading an int from {} gives the default rather than
// 0.
bool isAbsent(const Reading &r) { return r.kind == Kind::Missing || r.kind == Kind::Null || r.kind == Kind::Other; }

// An invalid QVariant is Missing and a nullptr is Null, which mirrors the JSON Undefined and Null
// cases.
Reading read(const QVariant &v)
{
    Reading r;
    if (!v.isValid())
        return r;   // Missing
    const int type = v.metaType().id();
    switch (type) {
    case QMetaType::Nullptr:
        r.kind = Kind::Null;
        return r;
    case QMetaType::Bool:
        r.kind = Kind::Bool;
        r.b = v.toBool();
        return r;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        r.kind = Kind::Integer;
        r.i = v.toLongLong();
        r.d = double(r.i);
        return r;
    // A value above the qint64 maximum, such as 2^64-1, becomes a Double, so the integer readers
    // saturate it instead of wrapping it negative.
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            r.kind = Kind::Double;
            r.d = double(u);
        } else {
            r.kind = Kind::Integer;
            r.i = qint64(u);
            r.d = double(u);
        }
        return r;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::QString:
        r.kind = Kind::Text;
        r.s = v.toString();
        return r;
    // Byte arrays are decoded as UTF-8 before any text parsing.
    case QMetaType::QByteArray:
        r.kind = Kind::Text;
        r.s = QString::fromUtf8(v.toByteArray());
        return r;
    case QMetaType::QJsonValue:
        return read(v.toJsonValue());
    case QMetaType::QVariantMap: case QMetaType::QVariantHash: case QMetaType::QVariantList:
    case QMetaType::QStringList: case QMetaType::QJsonObject: case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
        r.kind = Kind::Other;
        return r;
    default:
        break;
    }
    // Any other type that converts to QString is read as text, and the rest are Other.
    if (v.canConvert<QString>()) {
        r.kind = Kind::Text;
        r.s = v.toString();
    } else {
        r.kind = Kind::Other;
    }
    return r;
}

// NaN reads as 0. The constant 9223372036854775807.0 rounds to 2^63 as a double, so the comparison
// catches every value that would not fit. For example, -3.9 gives -3 and 1e30 gives the qint64
// maximum.
qint64 clampToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);   // truncates toward zero
}

// For example, 5000000000 gives 2147483647, and -5000000000 gives the int minimum.
int clampToInt(qint64 i) { return int(qBound(kInt32Min, i, kInt32Max)); }

qsizetype skipBlanks(QStringView t, qsizetype i)
{
    while (i < t.size() && t[i].isSpace())
        ++i;
    return i;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Readers over a looked-up value.
qint64 toInt64(const Reading &r, qint64 def)
{
    switch (r.kind) {
    case Kind::Bool: return r.b ? 1 : 0;
    case Kind::Integer: return r.i;
    case Kind::Double: return clampToInt64(r.d);
    case Kind::Text: return dict::leadingInteger(r.s);
    default: return def;
    }
}

double toDouble(const Reading &r, double def)
{
    switch (r.kind) {
    case Kind::Bool: return r.b ? 1.0 : 0.0;
    case Kind::Integer: return double(r.i);
    case Kind::Double: return r.d;
    case Kind::Text: return dict::leadingDouble(r.s);
    default: return def;
    }
}

// Texts are judged by textBool, so "yes" and "007" are true while "0", "no" and "" are false.
bool toBool(const Reading &r, bool def)
{
    switch (r.kind) {
    case Kind::Bool: return r.b;
    case Kind::Integer: return r.i != 0;
    case Kind::Double: return r.d != 0.0;
    case Kind::Text: return dict::textBool(r.s);
    default: return def;
    }
}

// A bool becomes "1" or "0", 7 becomes "7", and 2.5 becomes "2.5" through numberText. The text
// "null" gives def, as a JSON null does.
QString toText(const Reading &r, const QString &def)
{
    switch (r.kind) {
    case Kind::Bool: return r.b ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Integer: return QString::number(r.i);
    case Kind::Double: return dict::numberText(r.d);
    case Kind::Text:
        if (r.s == QLatin1String("null"))
            return def;
        return r.s.isNull() ? QStringLiteral("") : r.s;   // an empty text stays a text, never nil
    default: return def;
    }
}

// An integer within the 32-bit range is taken as seconds; anything beyond is taken as milliseconds
// and divided. So 5000000000000 gives 5000000000, and 5000000000 itself gives 5000000. Doubles get
// no such check.
qint64 toTime(const Reading &r, qint64 def)
{
    switch (r.kind) {
    case Kind::Integer:
        // A value beyond the 32-bit range is a 64-bit number: milliseconds.
        if (r.i < kInt32Min || r.i > kInt32Max)
            return r.i / 1000;
        return r.i;
    case Kind::Double:
        return clampToInt64(r.d);
    case Kind::Text: {
        // The length is counted on the whole text: 13 characters are read as milliseconds and 10
        // as seconds. Any other text must match one of parseDateText's layouts, or def is
        // returned.
        const qsizetype n = r.s.size();
        if (n == 13)
            return dict::leadingInteger(r.s) / 1000;
        if (n == 10)
            return dict::leadingInteger(r.s);
        qint64 secs = 0;
        if (dict::parseDateText(r.s, &secs))
            return secs;
        return def;
    }
    default:
        return def;
    }
}

// Either the three-letter or the full English name matches, in any case, so "Aug" and "AUGUST"
// give 8 while "Sept" gives 0.
int monthOf(QStringView name)
{
    static const char *const names[] = {"january", "february", "march", "april", "may", "june", "july",
                                        "august", "september", "october", "november", "december"};
    if (name.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QLatin1String full(names[m]);
        if (name.compare(full.left(3), Qt::CaseInsensitive) == 0 || name.compare(full, Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// Weekday names are accepted in the same two forms, and only their presence is checked.
bool isWeekday(QStringView name)
{
    static const char *const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (const char *n : names) {
        const QLatin1String full(n);
        if (name.compare(full.left(3), Qt::CaseInsensitive) == 0 || name.compare(full, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A whole number of 1 to maxDigits ASCII digits.
bool number(QStringView t, int maxDigits, int *out)
{
    if (t.isEmpty() || t.size() > maxDigits)
        return false;
    int v = 0;
    for (QChar c : t) {
        if (!isAsciiDigit(c))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *out = v;
    return true;
}

// Exactly three colon-separated parts of one or two digits are accepted, so "9:5:7" passes. QTime
// rejects out-of-range parts such as "24:00:00".
bool parseClock(QStringView t, QTime *out)
{
    const auto parts = t.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    int h = 0, m = 0, s = 0;
    if (!number(parts[0], 2, &h) || !number(parts[1], 2, &m) || !number(parts[2], 2, &s))
        return false;
    const QTime time(h, m, s);
    if (!time.isValid())
        return false;
    *out = time;
    return true;
}

// "+0800", "-05:30", "+08" or "Z": the offset east of UTC in seconds.
bool parseZone(QStringView t, int *offset)
{
    if (t == QLatin1String("Z")) {
        *offset = 0;
        return true;
    }
    if (t.size() < 3 || (t[0] != QLatin1Char('+') && t[0] != QLatin1Char('-')))
        return false;
    const int sign = t[0] == QLatin1Char('-') ? -1 : 1;
    QStringView rest = t.mid(1);
    int h = 0, m = 0;
    if (rest.size() == 2) {
        if (!number(rest, 2, &h))
            return false;
    } else if (rest.size() == 4) {
        if (!number(rest.left(2), 2, &h) || !number(rest.mid(2), 2, &m))
            return false;
    } else if (rest.size() == 5 && rest[2] == QLatin1Char(':')) {
        if (!number(rest.left(2), 2, &h) || !number(rest.mid(3), 2, &m))
            return false;
    } else {
        return false;
    }
    if (h > 23 || m > 59)
        return false;
    *offset = sign * (h * 3600 + m * 60);
    return true;
}

// The wall-clock time is built as UTC and the offset is then subtracted, so 13:08:45 at +0800 is
// counted as 05:08:45 UTC.
bool toSeconds(int year, int month, int day, QTime time, int offset, qint64 *seconds)
{
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        return false;
    const QDateTime utc(date, time, Qt::UTC);
    *seconds = utc.toSecsSinceEpoch() - offset;
    return true;
}

} // namespace

namespace dict {

// Blanks and one sign are skipped, then digits are read up to the first non-digit. "  -12x" gives
// -12, while "" and "+" give 0.
qint64 leadingInteger(QStringView t)
{
    qsizetype i = skipBlanks(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Accumulate toward the sign so that the minimum of the type is reachable; saturate beyond.
    qint64 v = 0;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < t.size() && isAsciiDigit(t[i]); ++i) {
        const int digit = t[i].unicode() - '0';
        if (negative) {
            // The bound is tested before multiplying, so one more digit can never overflow. A
            // negative value accumulates downward, so "-9223372036854775808" reaches the minimum
            // exactly instead of saturating early.
            if (v < (min + digit) / 10)
                return min;
            v = v * 10 - digit;
        } else {
            if (v > (max - digit) / 10)
                return max;
            v = v * 10 + digit;
        }
    }
    return v;
}

// The numeric prefix is copied as ASCII for std::from_chars, and a leading '+' is dropped because
// from_chars does not accept it. For example, "+.5kg" gives 0.5 and "abc" gives 0.
double leadingDouble(QStringView t)
{
    const qsizetype start = skipBlanks(t, 0);
    qsizetype i = start;
    QByteArray text;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-'))
            text += '-';
        ++i;
    }
    bool digits = false;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i, digits = true)
        text += char(t[i].unicode());
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        text += '.';
        for (++i; i < t.size() && isAsciiDigit(t[i]); ++i, digits = true)
            text += char(t[i].unicode());
    }
    if (!digits)
        return 0.0;
    bool negativeExponent = false;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < t.size() && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-'))) {
            negativeExponent = t[j] == QLatin1Char('-');
            exp += char(t[j].unicode());
            ++j;
        }
        // The exponent is kept only when digits follow it, so "3e" and "3e+" both read as 3.
        if (j < t.size() && isAsciiDigit(t[j])) {
            for (; j < t.size() && isAsciiDigit(t[j]); ++j)
                exp += char(t[j].unicode());
            text += exp;
        }
    }
    double value = 0.0;
    const char *first = text.constData();
    const char *last = first + text.size();
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    // An overflow saturates to an infinity of the mantissa's sign, and an underflow such as
    // "1e-400" gives 0. So "1e400" gives infinity and "-1e400" gives minus infinity.
    if (res.ec == std::errc::result_out_of_range) {
        if (negativeExponent)
            return 0.0;
        return text.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
    }
    if (res.ec != std::errc())
        return 0.0;
    return value;
}

// After blanks, a sign and any leading zeros, only the first remaining character decides. "true"
// and "Yes" are true, while "-0" and "false" are false.
bool textBool(QStringView t)
{
    qsizetype i = skipBlanks(t, 0);
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    while (i < t.size() && t[i] == QLatin1Char('0'))
        ++i;
    if (i >= t.size())
        return false;
    const char16_t c = t[i].unicode();
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// The text must split on spaces into exactly six tokens. The two branches try the two layouts
// shown, and the first that fully parses wins.
bool parseDateText(QStringView text, qint64 *seconds)
{
    QList<QStringView> tokens;
    for (QStringView token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        token = token.trimmed();
        if (!token.isEmpty())
            tokens.append(token);
    }
    if (tokens.size() != 6)
        return false;
    int day = 0, year = 0, offset = 0;
    QTime time;
    // "Wed Aug 27 13:08:45 +0800 2008"
    if (isWeekday(tokens[0])) {
        const int month = monthOf(tokens[1]);
        if (month && number(tokens[2], 2, &day) && parseClock(tokens[3], &time)
            && parseZone(tokens[4], &offset) && number(tokens[5], 4, &year))
            return toSeconds(year, month, day, time, offset, seconds);
    }
    // "Wed, 27 Aug 2008 13:08:45 +0800"
    if (tokens[0].endsWith(QLatin1Char(',')) && isWeekday(tokens[0].chopped(1))) {
        const int month = monthOf(tokens[2]);
        if (month && number(tokens[1], 2, &day) && number(tokens[3], 4, &year)
            && parseClock(tokens[4], &time) && parseZone(tokens[5], &offset))
            return toSeconds(year, month, day, time, offset, seconds);
    }
    return false;
}

// An integral value below 2^53 is printed without a fraction, so 3.0 gives "3". Anything else gets
// the shortest form that reads back exactly, so 0.1 gives "0.1".
QString numberText(double d)
{
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace dict

bool boolValue(const QJsonValue &v, bool def) { return toBool(read(v), def); }
// Absent kinds give def before the 64-bit reading, and the result is then clamped into the int
// range.
int intValue(const QJsonValue &v, int def)
{
    const Reading r = read(v);
    return isAbsent(r) ? def : clampToInt(toInt64(r, def));
}
qint64 longLongValue(const QJsonValue &v, qint64 def) { return toInt64(read(v), def); }
double doubleValue(const QJsonValue &v, double def) { return toDouble(read(v), def); }
QString stringValue(const QJsonValue &v, const QString &def) { return toText(read(v), def); }
qint64 timeValue(const QJsonValue &v, qint64 def) { return toTime(read(v), def); }

bool boolValue(const QVariant &v, bool def) { return toBool(read(v), def); }
int intValue(const QVariant &v, int def)
{
    const Reading r = read(v);
    return isAbsent(r) ? def : clampToInt(toInt64(r, def));
}
qint64 longLongValue(const QVariant &v, qint64 def) { return toInt64(read(v), def); }
double doubleValue(const QVariant &v, double def) { return toDouble(read(v), def); }
QString stringValue(const QVariant &v, const QString &def) { return toText(read(v), def); }
qint64 timeValue(const QVariant &v, qint64 def) { return toTime(read(v), def); }

namespace {

template <class Key>
bool boolValueForKeyImpl(const QJsonObject &d, Key key, bool def) { return toBool(lookup(d, key), def); }
// A non-number gives NaN and fails both comparisons, so only in-range numbers take the fast path;
// 3.7 is truncated to 3. Texts and out-of-range numbers go through the full Reading, so "12" gives
// 12 and 1e12 gives 2147483647.
template <class Key>
int intValueForKeyImpl(const QJsonObject &d, Key key, int def)
{
    const auto it = find(d, key);
    if (it == d.constEnd())
        return def;
    const QJsonValueConstRef v = it.value();
    // The common case read in place: a number within the 32-bit range (NaN marks "not a number").
    const double n = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (n >= double(kInt32Min) && n <= double(kInt32Max))
        return static_cast<int>(n);
    const Reading r = readJson(v);
    return isAbsent(r) ? def : clampToInt(toInt64(r, def));
}
template <class Key>
qint64 longLongValueForKeyImpl(const QJsonObject &d, Key key, qint64 def) { return toInt64(lookup(d, key), def); }
template <class Key>
double doubleValueForKeyImpl(const QJsonObject &d, Key key, double def) { return toDouble(lookup(d, key), def); }
// toString answers a null string for every non-string value, so numbers and bools reach toText; 12
// then gives "12".
template <class Key>
QString stringValueForKeyImpl(const QJsonObject &d, Key key, const QString &def)
{
    const auto it = find(d, key);
    if (it == d.constEnd())
        return def;
    const QJsonValueConstRef v = it.value();
    // The common case read in place: a non-empty text (anything else answers a null string).
    QString text = v.toString();
    if (!text.isNull()) {
        // Two returns, not a conditional: `cond ? def : text` is a const lvalue and copies the text
        // (a reference count up and down per value read); a plain `return text` moves it.
        if (text == QLatin1String("null"))
            return def;
        return text;
    }
    return toText(readJson(v), def);
}
template <class Key>
qint64 timeValueForKeyImpl(const QJsonObject &d, Key key, qint64 def) { return toTime(lookup(d, key), def); }

// A missing or non-object value gives an empty object, so lookups can be chained without checks.
template <class Key>
QJsonObject dictionaryValueForKeyImpl(const QJsonObject &d, Key key)
{
    const auto it = find(d, key);
    return (it != d.constEnd() && it.value().type() == QJsonValue::Object) ? it.value().toObject() : QJsonObject();
}

template <class Key>
QJsonArray arrayValueForKeyImpl(const QJsonObject &d, Key key)
{
    const auto it = find(d, key);
    return (it != d.constEnd() && it.value().type() == QJsonValue::Array) ? it.value().toArray() : QJsonArray();
}

} // namespace

bool boolValueForKey(const QJsonObject &d, QStringView key, bool def) { return boolValueForKeyImpl(d, key, def); }
int intValueForKey(const QJsonObject &d, QStringView key, int def) { return intValueForKeyImpl(d, key, def); }
qint64 longLongValueForKey(const QJsonObject &d, QStringView key, qint64 def) { return longLongValueForKeyImpl(d, key, def); }
double doubleValueForKey(const QJsonObject &d, QStringView key, double def) { return doubleValueForKeyImpl(d, key, def); }
QString stringValueForKey(const QJsonObject &d, QStringView key, const QString &def) { return stringValueForKeyImpl(d, key, def); }
qint64 timeValueForKey(const QJsonObject &d, QStringView key, qint64 def) { return timeValueForKeyImpl(d, key, def); }
QJsonObject dictionaryValueForKey(const QJsonObject &d, QStringView key) { return dictionaryValueForKeyImpl(d, key); }
QJsonArray arrayValueForKey(const QJsonObject &d, QStringView key) { return arrayValueForKeyImpl(d, key); }
bool boolValueForKey(const QJsonObject &d, QLatin1StringView key, bool def) { return boolValueForKeyImpl(d, key, def); }
int intValueForKey(const QJsonObject &d, QLatin1StringView key, int def) { return intValueForKeyImpl(d, key, def); }
qint64 longLongValueForKey(const QJsonObject &d, QLatin1StringView key, qint64 def) { return longLongValueForKeyImpl(d, key, def); }
double doubleValueForKey(const QJsonObject &d, QLatin1StringView key, double def) { return doubleValueForKeyImpl(d, key, def); }
QString stringValueForKey(const QJsonObject &d, QLatin1StringView key, const QString &def) { return stringValueForKeyImpl(d, key, def); }
qint64 timeValueForKey(const QJsonObject &d, QLatin1StringView key, qint64 def) { return timeValueForKeyImpl(d, key, def); }
QJsonObject dictionaryValueForKey(const QJsonObject &d, QLatin1StringView key) { return dictionaryValueForKeyImpl(d, key); }
QJsonArray arrayValueForKey(const QJsonObject &d, QLatin1StringView key) { return arrayValueForKeyImpl(d, key); }

// Only JSON null and the exact text "null" count; a missing key answers false.
bool isNullValueForKey(const QJsonObject &d, QStringView key)
{
    const auto it = d.constFind(key);
    if (it == d.constEnd())
        return false;
    const QJsonValue v = it.value();
    return v.isNull() || (v.isString() && v.toString() == QLatin1String("null"));
}

// A nested map, hash, JSON object, or a JSON value holding an object is unwrapped into a
// QVariantMap; anything else gives an empty map.
QVariantMap dictionaryValueForKey(const QVariantMap &d, const QString &key)
{
    const QVariant v = d.value(key);
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap: return v.toMap();
    case QMetaType::QVariantHash: return v.toMap();
    case QMetaType::QJsonObject: return v.toJsonObject().toVariantMap();
    case QMetaType::QJsonValue: return v.toJsonValue().toObject().toVariantMap();
    default: return {};
    }
}

// Lists, string lists, JSON arrays and JSON values holding an array are all returned as a
// QVariantList; other types give an empty list.
QVariantList arrayValueForKey(const QVariantMap &d, const QString &key)
{
    const QVariant v = d.value(key);
    switch (v.metaType().id()) {
    case QMetaType::QVariantList: return v.toList();
    case QMetaType::QStringList: return v.toList();
    case QMetaType::QJsonArray: return v.toJsonArray().toVariantList();
    case QMetaType::QJsonValue: return v.toJsonValue().toArray().toVariantList();
    default: return {};
    }
}
