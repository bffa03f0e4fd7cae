#pragma once
// Validators and formatters of the numbers and names that staff and merchants type, the date
// texts, the service hotline call and the MD5 digest of passwords.
//
// The validators use ICU regular expressions; a pattern matches when it is found in the text, so
// only the anchors written in a pattern tie it to the start or end of the text.
//
// Formatters answer a null QString (isNull()) where they have no result.
#include <QDate>
#include <QDateTime>
#include <QString>

// The characters of a text as whole code points (never half of a surrogate pair).
QStringList charactersOfString(const QString &text);

// --- validators ---
bool isMobileNumber(const QString &text);                 // 11 characters, ^1\d{10}$
bool isSpacedMobileNumber(const QString &text);           // 13 characters, ^1\d{2} \d{4} \d{4}$
bool isValidPassword(const QString &text);                // 6 to 20 characters, ^[0-9a-zA-Z]{6,20}$
bool isValidIdCardNumber(const QString &text);            // 18 characters with the GB 11643 check character
bool isValidBusinessLicenceNumber(const QString &text);   // ^[0-9a-zA-Z]{1,25}$
bool isValidOrganizationCode(const QString &text);        // [a-zA-Z0-9]{8}-[a-zA-Z0-9]$ (end anchor only)
bool isValidTaxRegistrationNumber(const QString &text);   // ^[0-9a-zA-Z]{1,20}$
bool isValidPersonName(const QString &text);              // ^[㐀-鿿·]{2,20}$
bool isValidUserName(const QString &text);                // ^[a-zA-Z][一-龥A-Za-z0-9_]{3,17}$

// The check character ("0" to "9" or "X") of the first 17 characters of an identity number;
// a character that is not a digit counts as 0.
QChar idCardCheckCharacter(const QString &first17);

// --- formatters ---
QString formatMobileNumberWithSpaces(const QString &text);    // 3, 4, rest; null when empty or not all digits
QString normalizedMobileNumber(const QString &text);          // the 11 plain digits; null otherwise
QString formatIdCardNumberWithSpaces(const QString &text);    // 6, 4, 4, rest; null when empty
QString normalizedIdCardNumber(const QString &text);          // the text when valid, else without blanks
QString formatBankCardNumberWithSpaces(const QString &text);  // groups of 4 then the rest; null when empty

// --- dates ---
// "星期日" to "星期六" of a date.
QString weekdayName(const QDate &date);
// Today's weekday in the device's calendar.
QString weekdayNameOfToday();
// The date of the instant as "yyyy-MM-dd" in the time zone Asia/Shanghai.
QString dateStringInShanghai(const QDateTime &instant);
QString todayDateString();

// --- service hotline ---
// The number of the setting "service/hotline" as printed (empty when not configured).
QString serviceHotlineNumber();
// Opens tel:<number> of the setting "service/hotline" through the URL opener (the system asks the
// user to confirm). Returns false when no number is configured or the address cannot be opened.
bool callServiceHotline();

// --- MD5Hash ---
class MD5Hash {
public:
    // The MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
    static QString md5(const QString &text);
};
