/*
 * Checks and reshapes the identity, phone and account texts typed into forms, and supplies the
 * weekday and date texts, the hotline call and password digests. Each validator pairs a cheap
 * length test, where there is one, with an ICU pattern held in a function-local static, so each
 * pattern is compiled on first use and then reused. The formatters strip plain blanks, split the
 * text into code points with charactersOfString and join fixed-size groups with single blanks.
 */
#include "core/Validators.h"
#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <QUrl>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <memory>

// The characters of a text as whole code points (never half of a surrogate pair).
QStringList charactersOfString(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate followed by a low one is one code point of two UTF-16 units. A lone
        // surrogate becomes an element of its own, so no unit is dropped.
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        out << text.mid(i, n);
        i += n;
    }
    return out;
}

namespace {

// A compiled ICU pattern, made once and shared (a compiled pattern is safe to use from any thread;
// each search makes its own matcher).
class IcuPattern {
public:
    explicit IcuPattern(const char16_t *pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, parseError, status));
        // On a compile error the pattern is dropped and every foundIn then answers false, so a
        // pattern that fails to compile rejects all input.
        if (U_FAILURE(status))
            pattern_.reset();
    }

    // True when the pattern is found in the text.
    bool foundIn(const QString &text) const
    {
        if (!pattern_)
            return false;
        // The read-only aliasing constructor wraps the QString's UTF-16 buffer without copying.
        // The text outlives the matcher, which is destroyed at the end of this call.
        const icu::UnicodeString input(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
        if (U_FAILURE(status) || !matcher)
            return false;
        // find looks for a match anywhere in the text rather than across the whole of it, and an
        // error during the search counts as no match.
        const bool found = matcher->find(status);
        return U_SUCCESS(status) && found;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

const IcuPattern &mobilePattern() { static const IcuPattern p(u"^1\\d{10}$"); return p; }
const IcuPattern &spacedMobilePattern() { static const IcuPattern p(u"^1\\d{2} \\d{4} \\d{4}$"); return p; }
const IcuPattern &passwordPattern() { static const IcuPattern p(u"^[0-9a-zA-Z]{6,20}$"); return p; }
const IcuPattern &licencePattern() { static const IcuPattern p(u"^[0-9a-zA-Z]{1,25}$"); return p; }
const IcuPattern &organizationPattern() { static const IcuPattern p(u"[a-zA-Z0-9]{8}-[a-zA-Z0-9]$"); return p; }
const IcuPattern &taxPattern() { static const IcuPattern p(u"^[0-9a-zA-Z]{1,20}$"); return p; }
const IcuPattern &personNamePattern() { static const IcuPattern p(u"^[㐀-鿿·]{2,20}$"); return p; }
const IcuPattern &userNamePattern() { static const IcuPattern p(u"^[a-zA-Z][一-龥A-Za-z0-9_]{3,17}$"); return p; }
const IcuPattern &digitsPattern() { static const IcuPattern p(u"^\\d+$"); return p; }

QString withoutBlanks(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    return s;
}


// Joins the characters in groups of the given sizes, the last group taking the rest.
QString grouped(const QStringList &chars, std::initializer_list<int> sizes)
{
    QStringList groups;
    qsizetype pos = 0;
    for (int size : sizes) {
        // A group is cut only while more characters remain than its size, so no empty group
        // appears. With sizes {3, 4}, 11 digits give groups of 3, 4 and 4, and 7 digits give 3 and
        // 4. An empty list gives one empty group and so "".
        if (chars.size() - pos <= size)
            break;
        groups << chars.mid(pos, size).join(QString());
        pos += size;
    }
    groups << chars.mid(pos).join(QString());
    return groups.join(QLatin1Char(' '));
}

} // namespace

bool isMobileNumber(const QString &text)
{
    // The length test runs before the pattern, so a text of any other UTF-16 length is rejected
    // without a search.
    return text.size() == 11 && mobilePattern().foundIn(text);
}

bool isSpacedMobileNumber(const QString &text)
{
    return text.size() == 13 && spacedMobilePattern().foundIn(text);
}

bool isValidPassword(const QString &text)
{
    return text.size() >= 6 && text.size() <= 20 && passwordPattern().foundIn(text);
}

QChar idCardCheckCharacter(const QString &first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};
    int sum = 0;
    // Each digit is multiplied by its weight, and the sum modulo 11 picks the check character. For
    // example, seventeen 1s sum to the weights' total 100, and 100 % 11 = 1 gives '0'. A shorter
    // input adds fewer terms.
    for (int i = 0; i < 17 && i < first17.size(); ++i) {
        const char16_t c = first17[i].unicode();
        const int digit = (c >= u'0' && c <= u'9') ? int(c - u'0') : 0;
        sum += digit * weights[i];
    }
    return QLatin1Char(checks[sum % 11]);
}

bool isValidIdCardNumber(const QString &text)
{
    if (text.size() != 18)
        return false;
    // The comparison is exact, so a lower-case x in the last place does not match 'X'.
    return text[17] == idCardCheckCharacter(text.left(17));
}

bool isValidBusinessLicenceNumber(const QString &text) { return licencePattern().foundIn(text); }
bool isValidOrganizationCode(const QString &text) { return organizationPattern().foundIn(text); }
bool isValidTaxRegistrationNumber(const QString &text) { return taxPattern().foundIn(text); }
bool isValidPersonName(const QString &text) { return personNamePattern().foundIn(text); }
bool isValidUserName(const QString &text) { return userNamePattern().foundIn(text); }

QString formatMobileNumberWithSpaces(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString digits = withoutBlanks(text);
    // This also rejects a text made only of blanks, which is empty once they are removed. Only the
    // plain space is removed, so any other blank character makes the text fail.
    if (!digitsPattern().foundIn(digits))
        return {};
    return grouped(charactersOfString(digits), {3, 4});
}

QString normalizedMobileNumber(const QString &text)
{
    if (isMobileNumber(text))
        return text;
    if (isSpacedMobileNumber(text))
        return withoutBlanks(text);
    return {};
}

QString formatIdCardNumberWithSpaces(const QString &text)
{
    if (text.isEmpty())
        return {};
    // There is no digit test here, since an identity number may end in X; 18 characters come out
    // as groups of 6, 4, 4 and 4.
    return grouped(charactersOfString(withoutBlanks(text)), {6, 4, 4});
}

QString normalizedIdCardNumber(const QString &text)
{
    if (isValidIdCardNumber(text))
        return text;
    // An invalid text is still returned with its blanks removed, whether or not the result is then
    // valid.
    return withoutBlanks(text);
}

QString formatBankCardNumberWithSpaces(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString digits = withoutBlanks(text);
    // Unlike the mobile formatter, a text with a non-digit comes back with its blanks removed
    // instead of null.
    if (!digitsPattern().foundIn(digits))
        return digits;
    const QStringList chars = charactersOfString(digits);
    // whole is the largest multiple of 4 within the length: 18 digits give 16, so four groups of 4
    // and then a group of 2.
    const qsizetype whole = chars.size() - chars.size() % 4;
    QStringList groups;
    for (qsizetype i = 0; i < whole; i += 4)
        groups << chars.mid(i, 4).join(QString());
    // The rest forms the last group even when it is empty, so a multiple of 4 ends with a blank.
    groups << chars.mid(whole).join(QString());
    return groups.join(QLatin1Char(' '));
}

QString weekdayName(const QDate &date)
{
    static const char16_t *const names[7] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    if (!date.isValid())
        return {};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; % 7 turns Sunday into 0, which matches the
    // table starting at Sunday.
    return QString::fromUtf16(names[date.dayOfWeek() % 7]);
}

QString weekdayNameOfToday()
{
    return weekdayName(QDate::currentDate());
}

QString dateStringInShanghai(const QDateTime &instant)
{
    QTimeZone zone(QByteArrayLiteral("Asia/Shanghai"));
    if (!zone.isValid())
        zone = QTimeZone(8 * 3600);   // no time-zone data: China has kept UTC+8 without daylight saving
    return instant.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd"));
}

QString todayDateString()
{
    return dateStringInShanghai(QDateTime::currentDateTime());
}

QString serviceHotlineNumber()
{
    // Surrounding blanks in the setting are dropped, so a value of only blanks counts as not
    // configured.
    return kit::Config::string(QStringLiteral("service/hotline")).trimmed();
}

bool callServiceHotline()
{
    const QString number = serviceHotlineNumber();
    if (number.isEmpty()) {
        KIT_LOG_WARN("service/hotline is not configured");
        return false;
    }
    // The trimmed number goes into the tel: address as configured; its characters are not checked
    // here.
    return kit::UrlOpener::open(QUrl(QStringLiteral("tel:") + number));
}

QString MD5Hash::md5(const QString &text)
{
    // The hex digits are upper-cased, so the digest is 32 characters from 0-9 and A-F.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}
