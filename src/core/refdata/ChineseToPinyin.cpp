#include "core/refdata/ChineseToPinyin.h"
#include "core/refdata/ChineseToPinyinTables.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <vector>

namespace {
using namespace refdata::pinyin;

constexpr unsigned kLevel1First = 1601, kLevel1Last = 5589;
constexpr unsigned kLevel2First = 5601, kLevel2Last = 8794;

// The index in kSyllables of a code's syllable (0, the empty text, when there is none).
unsigned syllableIndexOf(unsigned code)
{
    const unsigned position = code % 100;
    if (position < 1 || position > 94)
        return 0;
    if (code >= kLevel2First && code <= kLevel2Last)
        return kLevel2Syllables[(code / 100 - 56) * 94 + (position - 1)];
    if (code >= kLevel1First && code <= kLevel1Last) {
        const Level1Range *end = kLevel1Ranges + kLevel1RangeCount;
        // The first range that ends at or after the code; it holds the code if it starts before it.
        const Level1Range *r = std::lower_bound(kLevel1Ranges, end, code,
            [](const Level1Range &range, unsigned c) { return range.last < c; });
        if (r != end && r->first <= code)
            return r->syllable;
    }
    return 0;
}

// The syllables as shared QStrings, so that handing one out allocates nothing.
const QList<QString> &syllableStrings()
{
    static const QList<QString> strings = [] {
        QList<QString> list;
        list.reserve(kSyllableCount);
        for (int i = 0; i < kSyllableCount; ++i)
            list.append(QString::fromLatin1(kSyllables[i]));
        return list;
    }();
    return strings;
}

// One GB 18030 converter per thread (ICU converters are not thread-safe). Characters that cannot
// be encoded (unpaired surrogates) are skipped rather than replaced by a substitution byte.
class Gb18030Encoder {
public:
    Gb18030Encoder()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter_ = ucnv_open("GB18030", &status);
        if (U_FAILURE(status)) {
            converter_ = nullptr;
            return;
        }
        ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    }
    ~Gb18030Encoder()
    {
        if (converter_)
            ucnv_close(converter_);
    }
    Gb18030Encoder(const Gb18030Encoder &) = delete;
    Gb18030Encoder &operator=(const Gb18030Encoder &) = delete;

    // The bytes of text, valid until the next call on this thread; empty when ICU fails.
    const std::vector<unsigned char> &encode(const QString &text)
    {
        bytes_.clear();
        if (!converter_)
            return bytes_;
        ucnv_resetFromUnicode(converter_);
        const auto *src = reinterpret_cast<const UChar *>(text.utf16());
        bytes_.resize(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter_)));
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(converter_, reinterpret_cast<char *>(bytes_.data()),
                                          int32_t(bytes_.size()), src, int32_t(text.size()), &status);
        bytes_.resize(U_SUCCESS(status) ? size_t(n) : 0);
        return bytes_;
    }

private:
    UConverter *converter_ = nullptr;
    std::vector<unsigned char> bytes_;
};

} // namespace

QString pinyinSyllableForRegionCode(unsigned code)
{
    return syllableStrings().at(qsizetype(syllableIndexOf(code)));
}

QString ChineseToPinyin::pinyinFromChiniseString(const QString &string)
{
    if (string.isEmpty())
        return {};
    thread_local Gb18030Encoder encoder;
    const std::vector<unsigned char> &bytes = encoder.encode(string);
    const size_t n = bytes.size();

    QByteArray out;
    out.reserve(qsizetype(n) * 3);
    size_t i = 0;
    while (i < n) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            // ASCII stays in place; lower-case letters (and 0x60, 0x7B-0x7F) move down by 0x20.
            out.append(char(b > 0x5F ? b - 0x20 : b));
            ++i;
            continue;
        }
        // A multi-byte character: four bytes when its second byte is a digit, else two.
        if (i + 1 < n && bytes[i + 1] >= 0x30 && bytes[i + 1] <= 0x39) {
            i += 4;
            continue;
        }
        if (i + 1 < n) {
            const unsigned char second = bytes[i + 1];
            if (b >= 0xA1 && second >= 0xA1)
                out.append(kSyllables[syllableIndexOf(unsigned(b) * 100 + second - 16160)]);
            i += 2;
            continue;
        }
        ++i;
    }
    // Not null even when nothing was convertible: only a null or empty input gives null.
    QString result = QString::fromLatin1(out);
    if (result.isNull())
        result = QLatin1String("");
    return result;
}

QString ChineseToPinyin::firstLetterOfString(const QString &string)
{
    if (string.isEmpty())
        return QStringLiteral("#");
    const char16_t c = string.at(0).unicode();
    char letter = 0;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        letter = char(c);
    else if (c >= kFirstLetterBase && c <= kFirstLetterLast)
        letter = kFirstLetters[c - kFirstLetterBase];
    else
        return QStringLiteral("#");
    if (letter > 0x5F)
        letter = char(letter - 0x20);
    return QString(QLatin1Char(letter));
}

QString ChineseToPinyin::dealPolyPhoneForString(const QString &string)
{
    if (string.isNull())
        return string;
    QString result = string;
    result.replace(QStringLiteral("重庆"), QStringLiteral("冲庆"));
    return result;
}
