#pragma once
// Chinese text to upper-case pinyin without tones or separators, for grouping names under index
// letters and sorting them (regions, banks). The conversion works on the text's GB 18030 bytes:
// each GB2312 character is looked up by its row-and-position code in a constant syllable table.
// Every character has one reading (重 gives ZHONG, 长 gives CHANG); callers correct the one case
// they care about, Chongqing, themselves.
#include <QString>

class ChineseToPinyin {
public:
    // The pinyin of the whole text: ASCII kept in place (lower-case letters made capitals), each
    // GB2312 character replaced by its syllable, everything else dropped. "河南省" gives
    // "HENANSHENG", "A区3号" gives "AQU3HAO". A null or empty text gives a null QString.
    static QString pinyinFromChiniseString(const QString &string);

    // The upper-case first letter of the text's first character ("A" to "Z", from the reading
    // for a CJK ideograph U+4E00..U+9FA5), or "#" for anything else or an empty text.
    static QString firstLetterOfString(const QString &string);

    // The text with every "重庆" replaced by "冲庆", so that its pinyin reads CHONGQING.
    static QString dealPolyPhoneForString(const QString &string);
};

// The syllable of a GB2312 code (row x 100 + position, 1601 is row 16 position 1): level 1 from
// its range, level 2 per character; the empty text for codes without an entry. Never null.
QString pinyinSyllableForRegionCode(unsigned code);
