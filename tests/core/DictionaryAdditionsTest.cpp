/*
 * Tests the typed getters over a parsed reply object and over its QVariantMap form. Each getter
 * looks up a key and converts whatever kind of value it finds, including numeric text, numbers
 * outside the range, booleans, nested objects and dates written in several forms. A default comes
 * back only when the key is missing or null, or when the value is a kind the getter does not read.
 * One reply object holds every case, so the tables below are lookups into it.
 */
#include "core/DictionaryAdditions.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One reply object holding every kind of value the getters meet.
QJsonObject reply()
{
    // The object is rebuilt on every call. big64 is 2^53 + 1, which a double cannot hold exactly.
    return QJsonDocument::fromJson(R"({
        "null": null, "nullText": "null", "abc": "abc", "12ab": "12ab", "num39": 3.9, "neg39": -3.9,
        "int": 1006, "half": 0.5, "text1006": "1006", "blank12": "  12", "signed": "-42x",
        "huge": "99999999999999999999", "hugeNeg": "-99999999999999999999", "bigNumber": 1e300,
        "true": true, "false": false, "obj": {"a": 1}, "arr": [1, 2], "empty": "",
        "yes": "YES", "no": "NO", "t": " true", "zeroOne": "001", "zero": "000", "f": "false",
        "ms13": "1700000000123", "s10": "1700000000", "d12": "170000000012",
        "msNumber": 1700000000123, "sNumber": 1700000000, "sFraction": 1700000000.9,
        "twitter": "Wed Aug 27 13:08:45 +0800 2008", "rfc": "Wed, 27 Aug 2008 13:08:45 +0800",
        "rfcZ": "Wed, 27 Aug 2008 05:08:45 Z", "badDate": "yesterday afternoon",
        "exp": "1.5e3xyz", "dot": ".5", "big64": 9007199254740993
    })").object();
}

struct IntCase {
    const char *key;
    int expected;
};

class IntGetter : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntGetter, ReadsValueOrDefault)
{
    const auto c = GetParam();
    // With no default given, a missing or null key reads as 0.
    EXPECT_EQ(intValueForKey(reply(), QString::fromLatin1(c.key)), c.expected) << c.key;
    // The same reading over the QVariantMap form of the reply.
    EXPECT_EQ(intValueForKey(reply().toVariantMap(), QString::fromLatin1(c.key)), c.expected) << c.key;
}

// Text reads its leading integer after blanks: "  12" gives 12, "-42x" gives -42, "1.5e3xyz" gives
// 1, ".5" gives 0. Numbers drop the fraction toward zero (3.9 and -3.9 give 3 and -3). Values past
// the range clamp to int's limits, booleans read as 1 and 0, and objects and arrays read as 0.
INSTANTIATE_TEST_SUITE_P(Table, IntGetter, ::testing::Values(
    IntCase{"missing", 0}, IntCase{"null", 0}, IntCase{"abc", 0}, IntCase{"12ab", 12},
    IntCase{"num39", 3}, IntCase{"neg39", -3}, IntCase{"int", 1006}, IntCase{"text1006", 1006},
    IntCase{"blank12", 12}, IntCase{"signed", -42}, IntCase{"true", 1}, IntCase{"false", 0},
    IntCase{"obj", 0}, IntCase{"arr", 0}, IntCase{"empty", 0}, IntCase{"nullText", 0},
    IntCase{"huge", std::numeric_limits<int>::max()}, IntCase{"hugeNeg", std::numeric_limits<int>::min()},
    IntCase{"bigNumber", std::numeric_limits<int>::max()}, IntCase{"exp", 1}, IntCase{"dot", 0}));

TEST(Getters, DefaultsApplyOnlyToMissingAndNull)
{
    const QJsonObject d = reply();
    EXPECT_EQ(intValueForKey(d, u"missing", 7), 7);
    EXPECT_EQ(intValueForKey(d, u"null", 7), 7);
    // Text with no digits is a value read as 0, not a missing one.
    EXPECT_EQ(intValueForKey(d, u"abc", 7), 0);   // a text without digits reads as 0, not the default
    EXPECT_EQ(longLongValueForKey(d, u"missing", -5), -5);
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"null", 2.5), 2.5);
    EXPECT_TRUE(boolValueForKey(d, u"missing", true));
    EXPECT_TRUE(boolValueForKey(d, u"null", true));
}

TEST(Getters, LongLongAndDoubleReadings)
{
    const QJsonObject d = reply();
    EXPECT_EQ(longLongValueForKey(d, u"msNumber"), 1700000000123LL);
    // The exact result shows the 64-bit reading does not pass through a double.
    EXPECT_EQ(longLongValueForKey(d, u"big64"), 9007199254740993LL);   // beyond 2^53, still exact
    EXPECT_EQ(longLongValueForKey(d, u"huge"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(longLongValueForKey(d, u"hugeNeg"), std::numeric_limits<qint64>::min());
    // 1e300, both as a number and as the twenty-nine-digit text, clamps to qint64's limits.
    EXPECT_EQ(longLongValueForKey(d, u"bigNumber"), std::numeric_limits<qint64>::max());
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"half"), 0.5);
    // Doubles read the leading number including a fraction and exponent: "1.5e3xyz" gives 1500,
    // ".5" gives 0.5, "12ab" gives 12.
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"exp"), 1500.0);
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"dot"), 0.5);
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"12ab"), 12.0);
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"abc"), 0.0);
    // An object is not read as a number, so the default 1.25 comes back.
    EXPECT_DOUBLE_EQ(doubleValueForKey(d, u"obj", 1.25), 1.25);
}

TEST(Getters, BoolReadingsOfTextAndNumbers)
{
    const QJsonObject d = reply();
    // "YES" and " true" read true, "NO" and "false" false. Numeric text reads by its leading
    // value: "001" is true, "000" false, "12ab" and "-42x" true. "abc" and empty text are false,
    // and the number 3.9 is true.
    struct Case { const char16_t *key; bool expected; } cases[] = {
        {u"yes", true}, {u"no", false}, {u"t", true}, {u"zeroOne", true}, {u"zero", false},
        {u"f", false}, {u"abc", false}, {u"12ab", true}, {u"num39", true}, {u"true", true},
        {u"false", false}, {u"empty", false}, {u"signed", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(boolValueForKey(d, c.key), c.expected);
    }
}

TEST(Getters, StringReadings)
{
    const QJsonObject d = reply();
    EXPECT_EQ(stringValueForKey(d, u"int"), QStringLiteral("1006"));
    EXPECT_EQ(stringValueForKey(d, u"half"), QStringLiteral("0.5"));
    EXPECT_EQ(stringValueForKey(d, u"msNumber"), QStringLiteral("1700000000123"));
    EXPECT_EQ(stringValueForKey(d, u"big64"), QStringLiteral("9007199254740993"));
    // Numbers become their shortest text: 1006 with no ".0", the 64-bit value exactly, and true as
    // "1".
    EXPECT_EQ(stringValueForKey(d, u"true"), QStringLiteral("1"));
    EXPECT_EQ(stringValueForKey(d, u"abc"), QStringLiteral("abc"));
    for (const char16_t *key : {u"null", u"nullText", u"missing"}) {
        const QString s = stringValueForKey(d, key);
        EXPECT_TRUE(s.isEmpty());
        // With no default, null, the text "null" and a missing key all give an empty string that
        // is not a null QString.
        EXPECT_FALSE(s.isNull()) << "the short form never yields nil";
    }
    // With a default, an empty text still comes back as itself, not as the default.
    EXPECT_FALSE(stringValueForKey(d, u"empty", QString()).isNull()) << "an empty text is a value";
    EXPECT_FALSE(stringValueForKey(d.toVariantMap(), QStringLiteral("empty"), QString()).isNull());
    // An explicit null default comes back for a missing key.
    EXPECT_TRUE(stringValueForKey(d, u"missing", QString()).isNull());
    // The text "null" counts as missing, so the default is returned.
    EXPECT_EQ(stringValueForKey(d, u"nullText", QStringLiteral("x")), QStringLiteral("x"));
    // A nested object or array is never turned into text that could pass for a value.
    EXPECT_EQ(stringValueForKey(d, u"obj", QStringLiteral("dflt")), QStringLiteral("dflt"));
    // An array yields the empty string here, as an object yields its default above.
    EXPECT_EQ(stringValueForKey(d, u"arr"), QString());
}

TEST(Getters, DictionaryAndArrayOnlyOfTheirKind)
{
    const QJsonObject d = reply();
    EXPECT_EQ(dictionaryValueForKey(d, u"obj").value(u"a").toInt(), 1);
    // Each getter returns a value only of its own kind; anything else comes back empty.
    EXPECT_TRUE(dictionaryValueForKey(d, u"arr").isEmpty());
    EXPECT_TRUE(dictionaryValueForKey(d, u"null").isEmpty());
    EXPECT_EQ(arrayValueForKey(d, u"arr").size(), 2);
    EXPECT_TRUE(arrayValueForKey(d, u"null").isEmpty());
    EXPECT_TRUE(arrayValueForKey(d, u"obj").isEmpty());

    const QVariantMap m = d.toVariantMap();
    EXPECT_EQ(dictionaryValueForKey(m, QStringLiteral("obj")).value(QStringLiteral("a")).toInt(), 1);
    EXPECT_TRUE(dictionaryValueForKey(m, QStringLiteral("arr")).isEmpty());
    EXPECT_EQ(arrayValueForKey(m, QStringLiteral("arr")).size(), 2);
    EXPECT_TRUE(arrayValueForKey(m, QStringLiteral("null")).isEmpty());
}

TEST(Getters, TimeForms)
{
    const QJsonObject d = reply();
    // 13:08:45 at +0800 is 05:08:45 UTC, so all three written dates give this value.
    const qint64 expectedDate = QDateTime(QDate(2008, 8, 27), QTime(5, 8, 45), Qt::UTC).toSecsSinceEpoch();
    // Text is taken by length: 13 characters means milliseconds and 10 means seconds, while 12
    // digits go to the date parsers, which fail. A number too big for 32 bits is milliseconds, one
    // that fits is seconds, and a fraction is dropped.
    struct Case { const char16_t *key; qint64 expected; } cases[] = {
        {u"ms13", 1700000000},          // 13 characters: milliseconds
        {u"s10", 1700000000},           // 10 characters: seconds
        {u"msNumber", 1700000000},      // a 64-bit number: milliseconds
        {u"sNumber", 1700000000},       // a 32-bit number: seconds
        {u"sFraction", 1700000000},
        {u"twitter", expectedDate},
        {u"rfc", expectedDate},
        {u"rfcZ", expectedDate},
        {u"d12", -1},                   // 12 digits fall to the date forms, which do not parse
        {u"badDate", -1},
        {u"missing", -1}, {u"null", -1}, {u"obj", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(timeValueForKey(d, c.key, -1), c.expected);
    }
    // With no default, an unreadable time is 0.
    EXPECT_EQ(timeValueForKey(d, u"missing"), 0);
}

TEST(Getters, VariantMapValuesOfCodeBuiltKinds)
{
    const QVariantMap m{
        {QStringLiteral("int"), 5}, {QStringLiteral("ll"), qint64(1700000000123)},
        {QStringLiteral("smallLL"), qint64(1700000000)}, {QStringLiteral("text"), QStringLiteral("7 days")},
        {QStringLiteral("bytes"), QByteArray("19")}, {QStringLiteral("null"), QVariant::fromValue(nullptr)},
        {QStringLiteral("invalid"), QVariant()}, {QStringLiteral("list"), QVariantList{1}},
        {QStringLiteral("bool"), true}, {QStringLiteral("double"), 2.75},
    };
    EXPECT_EQ(intValueForKey(m, QStringLiteral("int")), 5);
    // Text reads its leading digits ("7 days" gives 7), and so do byte arrays ("19" gives 19).
    EXPECT_EQ(intValueForKey(m, QStringLiteral("text")), 7);
    EXPECT_EQ(intValueForKey(m, QStringLiteral("bytes")), 19);
    EXPECT_EQ(intValueForKey(m, QStringLiteral("null"), 3), 3);
    EXPECT_EQ(intValueForKey(m, QStringLiteral("invalid"), 3), 3);
    // A null pointer variant, an invalid variant and a list all fall back to the default 3.
    EXPECT_EQ(intValueForKey(m, QStringLiteral("list"), 3), 3);
    EXPECT_EQ(intValueForKey(m, QStringLiteral("double")), 2);
    EXPECT_EQ(stringValueForKey(m, QStringLiteral("bool")), QStringLiteral("1"));
    EXPECT_EQ(stringValueForKey(m, QStringLiteral("double")), QStringLiteral("2.75"));
    EXPECT_EQ(stringValueForKey(m, QStringLiteral("null"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(timeValueForKey(m, QStringLiteral("ll")), 1700000000);
    // Both values are stored as qint64 yet read differently, so the stored type alone does not
    // decide between milliseconds and seconds.
    EXPECT_EQ(timeValueForKey(m, QStringLiteral("smallLL")), 1700000000);
}

} // namespace
