#pragma once
// Typed getters over reply dictionaries (the NSDictionary(Additions) category of the app).
//
// Server replies hold values that may be missing, JSON null, text where a number was expected or
// a number where text was expected. Every reader takes values out of a reply through these
// getters, which never fail: a missing or null value gives the default, and a value of another
// kind is converted where a conversion is defined.
//
// Readings of a value:
//   - numbers and booleans: a number's own value (a JSON boolean is 1 or 0); a text's leading
//     numeric part after optional blanks ("12ab" -> 12, "abc" -> 0); an object or array gives the
//     default. Integer readings are truncated toward zero and saturate at the type's limits.
//   - bool: a number is true when it is not 0; a text is true when, after optional blanks, an
//     optional sign and zeros, it begins with Y, y, T, t or a digit 1 to 9.
//   - string: missing, null and the text "null" give the default; a number gives its decimal text
//     ("1006", "0.5"); a JSON boolean gives "1" or "0". An object or array also gives the default,
//     never a text that a caller could mistake for a value.
//   - time: whole seconds since 1970. A number outside the 32-bit range is milliseconds (divided
//     by 1000), any other number seconds; a text of exactly 13 characters is milliseconds, one of
//     exactly 10 characters seconds, any other text a date such as "Wed Aug 27 13:08:45 +0800 2008"
//     or "Wed, 27 Aug 2008 13:08:45 +0800". Anything else gives the default.
//   - dictionary / array: the value when it is of that kind, else an empty one.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// --- single values (elements of arrays, values already looked up) ---
bool boolValue(const QJsonValue &v, bool defaultValue = false);
int intValue(const QJsonValue &v, int defaultValue = 0);
qint64 longLongValue(const QJsonValue &v, qint64 defaultValue = 0);
double doubleValue(const QJsonValue &v, double defaultValue = 0.0);
QString stringValue(const QJsonValue &v, const QString &defaultValue = QStringLiteral(""));
qint64 timeValue(const QJsonValue &v, qint64 defaultValue = 0);

bool boolValue(const QVariant &v, bool defaultValue = false);
int intValue(const QVariant &v, int defaultValue = 0);
qint64 longLongValue(const QVariant &v, qint64 defaultValue = 0);
double doubleValue(const QVariant &v, double defaultValue = 0.0);
QString stringValue(const QVariant &v, const QString &defaultValue = QStringLiteral(""));
qint64 timeValue(const QVariant &v, qint64 defaultValue = 0);

// --- JSON objects (looked up in place, without copying the value first) ---
bool boolValueForKey(const QJsonObject &d, QStringView key, bool defaultValue = false);
int intValueForKey(const QJsonObject &d, QStringView key, int defaultValue = 0);
qint64 longLongValueForKey(const QJsonObject &d, QStringView key, qint64 defaultValue = 0);
double doubleValueForKey(const QJsonObject &d, QStringView key, double defaultValue = 0.0);
QString stringValueForKey(const QJsonObject &d, QStringView key, const QString &defaultValue = QStringLiteral(""));
qint64 timeValueForKey(const QJsonObject &d, QStringView key, qint64 defaultValue = 0);
QJsonObject dictionaryValueForKey(const QJsonObject &d, QStringView key);
QJsonArray arrayValueForKey(const QJsonObject &d, QStringView key);
// Whether the key is present and null: JSON null or the text "null", both of which the getters above
// read as their default, as they read a missing key. For the few readers that must tell a value
// given as null from one not given at all.
bool isNullValueForKey(const QJsonObject &d, QStringView key);
// The same with Latin-1 keys ("id"_L1), compared without any conversion (reply keys are ASCII).
bool boolValueForKey(const QJsonObject &d, QLatin1StringView key, bool defaultValue = false);
int intValueForKey(const QJsonObject &d, QLatin1StringView key, int defaultValue = 0);
qint64 longLongValueForKey(const QJsonObject &d, QLatin1StringView key, qint64 defaultValue = 0);
double doubleValueForKey(const QJsonObject &d, QLatin1StringView key, double defaultValue = 0.0);
QString stringValueForKey(const QJsonObject &d, QLatin1StringView key, const QString &defaultValue = QStringLiteral(""));
qint64 timeValueForKey(const QJsonObject &d, QLatin1StringView key, qint64 defaultValue = 0);
QJsonObject dictionaryValueForKey(const QJsonObject &d, QLatin1StringView key);
QJsonArray arrayValueForKey(const QJsonObject &d, QLatin1StringView key);

// --- QVariantMap (dictionaries built in code or converted from JSON) ---
inline bool boolValueForKey(const QVariantMap &d, const QString &key, bool defaultValue = false)
{ return boolValue(d.value(key), defaultValue); }
inline int intValueForKey(const QVariantMap &d, const QString &key, int defaultValue = 0)
{ return intValue(d.value(key), defaultValue); }
inline qint64 longLongValueForKey(const QVariantMap &d, const QString &key, qint64 defaultValue = 0)
{ return longLongValue(d.value(key), defaultValue); }
inline double doubleValueForKey(const QVariantMap &d, const QString &key, double defaultValue = 0.0)
{ return doubleValue(d.value(key), defaultValue); }
inline QString stringValueForKey(const QVariantMap &d, const QString &key,
                                 const QString &defaultValue = QStringLiteral(""))
{ return stringValue(d.value(key), defaultValue); }
inline qint64 timeValueForKey(const QVariantMap &d, const QString &key, qint64 defaultValue = 0)
{ return timeValue(d.value(key), defaultValue); }
QVariantMap dictionaryValueForKey(const QVariantMap &d, const QString &key);
QVariantList arrayValueForKey(const QVariantMap &d, const QString &key);

// Helpers the getters are made of, shared with other readers of untrusted text.
namespace dict {
// The leading integer of a text after optional blanks and sign, saturating; 0 when there is none.
qint64 leadingInteger(QStringView text);
// The leading decimal number of a text (digits, point, exponent) after optional blanks; 0 when none.
double leadingDouble(QStringView text);
// The boolean reading of a text described above.
bool textBool(QStringView text);
// Seconds since 1970 of a date text in one of the two date forms; false when neither parses.
bool parseDateText(QStringView text, qint64 *seconds);
// The decimal text of a number: integers without a fraction, others in their shortest form.
QString numberText(double d);
} // namespace dict
