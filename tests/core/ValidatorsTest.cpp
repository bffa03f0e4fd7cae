/*
 * Checks the text validators, formatters, normalisers, MD5 digest, date helpers and hotline call
 * of core/Validators against tables of inputs and expected results. The validator rows form one
 * value-parameterised suite, and each row pairs a predicate with a text and the verdict that
 * predicate must give. The formatter tables run in loops under SCOPED_TRACE, so a failure names
 * its input. The hotline test reads the URLs that kit::UrlOpener records and sets a kit::Config
 * override, so it clears the record first and sets the override only after checking the call with
 * no number configured.
 */
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/UrlOpener.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <functional>

namespace {

// One table row: name labels a failure, validator is the predicate under test, text is its input
// and expected is the verdict it must return.
struct ValidatorCase {
    const char *name;
    // A std::function, so any free predicate that can be called with a QString and yields bool
    // fits into the same row type.
    std::function<bool(const QString &)> validator;
    QString text;
    bool expected;
};

// Empty fixture; TestWithParam gives GetParam() the current ValidatorCase from the Table
// instantiation.
class Validators : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(Validators, AcceptOrRefuse)
{
    const auto &c = GetParam();
    // The name and the quoted text are printed only on failure, and the quotes make a trailing
    // newline or blank visible.
    EXPECT_EQ(c.validator(c.text), c.expected) << c.name << ": \"" << c.text.toStdString() << "\"";
}

// The rows below share this number, and its 17-character body is the one the check-character test
// expects to give 'X'.
const QString idWithX = QStringLiteral("11010519491231002X");   // check character X
// Its body gives '5' in the check-character test, which matches the last character, so this number
// passes; the "id 17" and "id 19" rows drop or append one character so that only the length
// differs.
const QString idValid = QStringLiteral("110101199003078515");

// Limits are tested in pairs on either side: mobile 10/11/12 digits, password 5/6 and 20/21,
// licence 25/26, tax 20/21, person name 1/2 and 21, user name 3/4 and 18/19 ("a" plus 17
// underscores passes, "a" plus 18 letters fails). The newline row is 11 characters long, so the
// whole text must match and a length check alone would not be enough. For organisation codes, a
// prefix before the code is accepted but a trailing character is refused.
INSTANTIATE_TEST_SUITE_P(Table, Validators, ::testing::Values(
    ValidatorCase{"mobile 11 digits", isMobileNumber, QStringLiteral("13800138000"), true},
    ValidatorCase{"mobile 10 digits", isMobileNumber, QStringLiteral("1380013800"), false},
    ValidatorCase{"mobile 12 digits", isMobileNumber, QStringLiteral("138001380001"), false},
    ValidatorCase{"mobile starting with 2", isMobileNumber, QStringLiteral("23800138000"), false},
    ValidatorCase{"mobile with a trailing newline", isMobileNumber, QStringLiteral("1380013800\n"), false},
    ValidatorCase{"spaced mobile", isSpacedMobileNumber, QStringLiteral("138 0013 8000"), true},
    ValidatorCase{"spaced mobile, double blank", isSpacedMobileNumber, QStringLiteral("138  013 8000"), false},
    ValidatorCase{"spaced mobile, plain", isSpacedMobileNumber, QStringLiteral("13800138000"), false},
    ValidatorCase{"password 5", isValidPassword, QStringLiteral("abc12"), false},
    ValidatorCase{"password 6", isValidPassword, QStringLiteral("abc123"), true},
    ValidatorCase{"password 20", isValidPassword, QStringLiteral("abcdefghij0123456789"), true},
    ValidatorCase{"password 21", isValidPassword, QStringLiteral("abcdefghij0123456789x"), false},
    ValidatorCase{"password punctuation", isValidPassword, QStringLiteral("abc123!"), false},
    ValidatorCase{"password blank", isValidPassword, QStringLiteral("abc 123"), false},
    ValidatorCase{"id valid", isValidIdCardNumber, idValid, true},
    ValidatorCase{"id upper-case X", isValidIdCardNumber, idWithX, true},
    ValidatorCase{"id lower-case x", isValidIdCardNumber, QStringLiteral("11010519491231002x"), false},
    ValidatorCase{"id wrong check", isValidIdCardNumber, QStringLiteral("110101199003078516"), false},
    ValidatorCase{"id 17", isValidIdCardNumber, idValid.left(17), false},
    ValidatorCase{"id 19", isValidIdCardNumber, idValid + QLatin1Char('5'), false},
    ValidatorCase{"licence", isValidBusinessLicenceNumber, QStringLiteral("110108012345678"), true},
    ValidatorCase{"licence 25", isValidBusinessLicenceNumber, QString(25, QLatin1Char('A')), true},
    ValidatorCase{"licence 26", isValidBusinessLicenceNumber, QString(26, QLatin1Char('A')), false},
    ValidatorCase{"licence hyphen", isValidBusinessLicenceNumber, QStringLiteral("1101-08"), false},
    ValidatorCase{"licence empty", isValidBusinessLicenceNumber, QString(), false},
    ValidatorCase{"organisation code", isValidOrganizationCode, QStringLiteral("A1234567-8"), true},
    ValidatorCase{"organisation code with a prefix", isValidOrganizationCode, QStringLiteral("组织X-A1234567-8"), true},
    ValidatorCase{"organisation code without hyphen", isValidOrganizationCode, QStringLiteral("A12345678"), false},
    ValidatorCase{"organisation code with a suffix", isValidOrganizationCode, QStringLiteral("A1234567-8x"), false},
    ValidatorCase{"tax 20", isValidTaxRegistrationNumber, QString(20, QLatin1Char('9')), true},
    ValidatorCase{"tax 21", isValidTaxRegistrationNumber, QString(21, QLatin1Char('9')), false},
    ValidatorCase{"person one character", isValidPersonName, QStringLiteral("张"), false},
    ValidatorCase{"person two", isValidPersonName, QStringLiteral("张三"), true},
    ValidatorCase{"person middle dot", isValidPersonName, QStringLiteral("买买提·艾力"), true},
    ValidatorCase{"person from U+3400", isValidPersonName, QStringLiteral("㐀鿿"), true},
    ValidatorCase{"person Latin", isValidPersonName, QStringLiteral("Zhang San"), false},
    ValidatorCase{"person 21", isValidPersonName, QString(21, QChar(0x5F20)), false},
    ValidatorCase{"person with a blank", isValidPersonName, QStringLiteral("张 三"), false},
    ValidatorCase{"user digit first", isValidUserName, QStringLiteral("1abcd"), false},
    ValidatorCase{"user 4", isValidUserName, QStringLiteral("abcd"), true},
    ValidatorCase{"user 3", isValidUserName, QStringLiteral("abc"), false},
    ValidatorCase{"user 18", isValidUserName, QStringLiteral("a") + QString(17, QLatin1Char('_')), true},
    ValidatorCase{"user 19", isValidUserName, QStringLiteral("a") + QString(18, QLatin1Char('b')), false},
    ValidatorCase{"user Chinese after a letter", isValidUserName, QStringLiteral("z张三丰"), true},
    ValidatorCase{"user Chinese first", isValidUserName, QStringLiteral("张三丰a"), false},
    ValidatorCase{"user hyphen", isValidUserName, QStringLiteral("ab-cd"), false}));

// Each row feeds the 17-character body and expects the character that idCardCheckCharacter derives
// from the weighted digit sum modulo 11.
TEST(IdCardCheck, CheckCharacterOfEveryRemainder)
{
    // Non-digits count as 0 in the sum.
    EXPECT_EQ(idCardCheckCharacter(QStringLiteral("11010519491231002")), QLatin1Char('X'));
    EXPECT_EQ(idCardCheckCharacter(QStringLiteral("11010119900307851")), QLatin1Char('5'));
    // Every term of the sum is zero, so the remainder is 0, and remainder 0 must give '1'.
    EXPECT_EQ(idCardCheckCharacter(QStringLiteral("00000000000000000")), QLatin1Char('1'));
    // This gives the same '1' as the all-zero body, which shows the leading letter is neither
    // refused nor counted.
    EXPECT_EQ(idCardCheckCharacter(QStringLiteral("A0000000000000000")), QLatin1Char('1'));
    // Only the first position is non-zero, so the sum is that position's weight, 7; remainder 7
    // must give '5'.
    EXPECT_EQ(idCardCheckCharacter(QStringLiteral("10000000000000000")), QLatin1Char('5'));   // 7 % 11
}

// Grouping is 3-4-rest: a blank goes after the third digit and after the seventh, each only once a
// later digit exists. There is never a third blank, so the 15-digit row keeps its last eight
// digits together. Input already in the spaced form is returned unchanged.
TEST(Formatters, MobileGrouping)
{
    struct Case { QString in; QString out; } cases[] = {
        {QStringLiteral("13800138000"), QStringLiteral("138 0013 8000")},
        {QStringLiteral("13"), QStringLiteral("13")},
        {QStringLiteral("138"), QStringLiteral("138")},
        {QStringLiteral("1380"), QStringLiteral("138 0")},
        {QStringLiteral("1380013"), QStringLiteral("138 0013")},
        {QStringLiteral("13800138"), QStringLiteral("138 0013 8")},
        {QStringLiteral("138 0013 8000"), QStringLiteral("138 0013 8000")},
        {QStringLiteral("138001380001234"), QStringLiteral("138 0013 80001234")},
    };
    for (const auto &c : cases) {
        // Tags any failure in the loop body with the input, because every row shares the one
        // EXPECT_EQ.
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(formatMobileNumberWithSpaces(c.in), c.out);
    }
    // Empty input, a letter among the digits, and blanks alone all give a null QString, not just
    // an empty one, so a caller can tell a refusal from an empty result.
    EXPECT_TRUE(formatMobileNumberWithSpaces(QString()).isNull());
    EXPECT_TRUE(formatMobileNumberWithSpaces(QStringLiteral("138a")).isNull());
    EXPECT_TRUE(formatMobileNumberWithSpaces(QStringLiteral("   ")).isNull());
}

// Grouping is 6-4-4-rest: blanks go after the 6th, 10th and 14th characters, each only once a
// later character exists. The trailing X counts as a member of the last group, and spaced input
// comes back as it is.
TEST(Formatters, IdCardGrouping)
{
    struct Case { QString in; QString out; } cases[] = {
        {QStringLiteral("110101"), QStringLiteral("110101")},
        {QStringLiteral("1101011"), QStringLiteral("110101 1")},
        {QStringLiteral("1101011990"), QStringLiteral("110101 1990")},
        {QStringLiteral("11010119900"), QStringLiteral("110101 1990 0")},
        {QStringLiteral("110101199003078"), QStringLiteral("110101 1990 0307 8")},
        {QStringLiteral("11010519491231002X"), QStringLiteral("110105 1949 1231 002X")},
        {QStringLiteral("110105 1949 1231 002X"), QStringLiteral("110105 1949 1231 002X")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(formatIdCardNumberWithSpaces(c.in), c.out);
    }
    EXPECT_TRUE(formatIdCardNumberWithSpaces(QString()).isNull());
}

// Groups of four, with a blank written after each completed group even at the end: four digits
// give "6222 ". A 19-digit number ends in a partial group of three with no trailing blank. Input
// holding a non-digit is not grouped; its blanks are only removed.
TEST(Formatters, BankCardGrouping)
{
    struct Case { QString in; QString out; } cases[] = {
        {QStringLiteral("622"), QStringLiteral("622")},
        {QStringLiteral("6222"), QStringLiteral("6222 ")},
        {QStringLiteral("62220"), QStringLiteral("6222 0")},
        {QStringLiteral("6222020200112233"), QStringLiteral("6222 0202 0011 2233 ")},
        {QStringLiteral("6222020200112233445"), QStringLiteral("6222 0202 0011 2233 445")},
        {QStringLiteral("6222 0202 0011 2233 445"), QStringLiteral("6222 0202 0011 2233 445")},
        {QStringLiteral("6222 02x"), QStringLiteral("622202x")},   // not all digits: blanks removed only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(formatBankCardNumberWithSpaces(c.in), c.out);
    }
    // Counts the trailing blank explicitly: 16 digits plus one blank after each of the four groups
    // makes 20.
    EXPECT_EQ(formatBankCardNumberWithSpaces(QStringLiteral("6222020200112233")).size(), 20);
    EXPECT_TRUE(formatBankCardNumberWithSpaces(QString()).isNull());
}

// normalizedMobileNumber returns the bare digits only for plain digits or the exact 3-4-4 spaced
// form; a blank anywhere else, or a leading 2, gives null. normalizedIdCardNumber only removes
// blanks, so even a six-character fragment comes back.
TEST(Formatters, Normalising)
{
    EXPECT_EQ(normalizedMobileNumber(QStringLiteral("13800138000")), QStringLiteral("13800138000"));
    EXPECT_EQ(normalizedMobileNumber(QStringLiteral("138 0013 8000")), QStringLiteral("13800138000"));
    EXPECT_TRUE(normalizedMobileNumber(QStringLiteral("138 00138000")).isNull());
    EXPECT_TRUE(normalizedMobileNumber(QStringLiteral("23800138000")).isNull());
    EXPECT_EQ(normalizedIdCardNumber(QStringLiteral("11010519491231002X")), QStringLiteral("11010519491231002X"));
    EXPECT_EQ(normalizedIdCardNumber(QStringLiteral("110105 1949 1231 002X")), QStringLiteral("11010519491231002X"));
    EXPECT_EQ(normalizedIdCardNumber(QStringLiteral("1101 05")), QStringLiteral("110105"));
}

// MD5Hash::md5 hashes the text's UTF-8 bytes and returns 32 hexadecimal digits in upper case; the
// null QString row hashes as zero bytes.
TEST(MD5, UpperCaseDigestOfUtf8)
{
    // RFC 1321 test suite, and a Chinese text as UTF-8.
    struct Case { QString in; const char *out; } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("a"), "0CC175B9C0F1B6A831C399E269772661"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("message digest"), "F96B697D7CB7938D525A2F31AAF161D0"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "C3FCD3D76192E4007DFB496CCA67E13B"},
        {QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {QStringLiteral("中文"), "A7BAC2239FCDCB3A067903D8077C4A07"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        // The comparison is of QStrings and is case-sensitive, so a lower-case digest would fail.
        EXPECT_EQ(MD5Hash::md5(c.in), QString::fromLatin1(c.out));
    }
}

// Checks that weekdayName names seven consecutive days in order, and that dateStringInShanghai
// formats an instant as yyyy-MM-dd after shifting it to Shanghai time, UTC+8.
TEST(Dates, WeekdayNamesAndShanghaiDate)
{
    // 2026-12-13 is a Sunday.
    const QDate sunday(2026, 12, 13);
    // Index 0 is Sunday's name, which matches the start date.
    const QStringList names{QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                            QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                            QStringLiteral("星期六")};
    // i counts the days after the Sunday, so names[i] is the expected name for each day.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(weekdayName(sunday.addDays(i)), names[i]);
    // 17:30 UTC is already the next day in Shanghai.
    const QDateTime late(QDate(2026, 12, 12), QTime(17, 30), Qt::UTC);
    EXPECT_EQ(dateStringInShanghai(late), QStringLiteral("2026-12-13"));
    // 15:59 UTC is 23:59 in Shanghai, still the same day, whereas 17:30 UTC becomes 01:30 on the
    // next day.
    EXPECT_EQ(dateStringInShanghai(QDateTime(QDate(2026, 12, 12), QTime(15, 59), Qt::UTC)), QStringLiteral("2026-12-12"));
    EXPECT_EQ(weekdayNameOfToday(), weekdayName(QDate::currentDate()));
    // Only the length is checked because the value depends on the clock; ten characters is the
    // yyyy-MM-dd shape.
    EXPECT_EQ(todayDateString().size(), 10);
}

// callServiceHotline opens a tel: URL built from the service/hotline setting through
// kit::UrlOpener, and reports false when no number is set.
TEST(Hotline, OpensTheConfiguredTelAddress)
{
    // Removes URLs recorded by earlier tests, so the count below is exact.
    kit::UrlOpener::clearOpenedUrls();
    EXPECT_FALSE(callServiceHotline()) << "no number configured";
    EXPECT_TRUE(kit::UrlOpener::openedUrls().isEmpty());
    // The override makes the setting readable to callServiceHotline without any configuration
    // file.
    kit::Config::setOverride(QStringLiteral("service/hotline"), QStringLiteral("4006660000"));
    EXPECT_TRUE(callServiceHotline());
    ASSERT_EQ(kit::UrlOpener::openedUrls().size(), 1);
    // The configured number follows the tel: scheme unchanged.
    EXPECT_EQ(kit::UrlOpener::openedUrls().first(), QUrl(QStringLiteral("tel:4006660000")));
}

} // namespace
