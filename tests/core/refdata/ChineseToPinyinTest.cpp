/*
 * Tests pinyin conversion in four parts: converting whole strings, the syllable table that
 * conversion reads by GB2312 region code, the first-letter lookup, and the replacement that makes
 * 重庆 read CHONG. Whole-string cases run through a parameterised suite, and each case names its own
 * test. A region code here is row × 100 + position. The syllable table is checked code by code at
 * chosen points and in totals over level 1 and level 2. The level-1 range table is read directly
 * to check its order and which syllables are split. First-letter tests walk the ideograph range
 * U+4E00 to U+9FA5 and probe the code points just outside it.
 */
#include "core/refdata/ChineseToPinyin.h"
#include "core/refdata/ChineseToPinyinTables.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

// One conversion case; name labels the case and also becomes the test's name.
struct Conversion {
    const char *name;
    QString input;
    QString pinyin;   // null: the result must be null
};

class PinyinConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(PinyinConversion, GivesUpperCasePinyinWithoutSeparators)
{
    const Conversion &c = GetParam();
    const QString result = ChineseToPinyin::pinyinFromChiniseString(c.input);
    // Nullness is checked separately from the text, because QString compares a null and an empty
    // string as equal.
    EXPECT_EQ(result.isNull(), c.pinyin.isNull()) << c.name;
    EXPECT_EQ(result, c.pinyin) << c.name;
}

// Null and empty input both give a null result, while text that converts to nothing gives an
// empty, non-null result. ASCII letters are upper-cased, digits and spaces are kept, and
// characters without an entry are dropped. Upper-casing moves each of the symbols `{|}~ down by
// 0x20 as well, giving @[\]^.
INSTANTIATE_TEST_SUITE_P(PinyinTexts, PinyinConversion, ::testing::Values(
    Conversion{"null", QString(), QString()},
    Conversion{"empty", QStringLiteral(""), QString()},
    Conversion{"province", QStringLiteral("河南省"), QStringLiteral("HENANSHENG")},
    Conversion{"polyphone read once", QStringLiteral("重庆"), QStringLiteral("ZHONGQING")},
    Conversion{"chang not zhang", QStringLiteral("长沙市"), QStringLiteral("CHANGSHASHI")},
    Conversion{"ascii kept, space kept", QStringLiteral("abc 1"), QStringLiteral("ABC 1")},
    Conversion{"mixed text", QStringLiteral("A区3号"), QStringLiteral("AQU3HAO")},
    Conversion{"character without entry", QStringLiteral("二连浩特市"), QStringLiteral("LIANHAOTESHI")},
    Conversion{"full-width symbols give nothing but stay non-null", QStringLiteral("！＃（）"), QStringLiteral("")},
    Conversion{"bytes above 0x5F move down", QStringLiteral("`{|}~"), QStringLiteral("@[\\]^")},
    Conversion{"level-2 characters", QStringLiteral("亍兀丐廿"), QStringLiteral("CHUWUGAINIAN")},
    Conversion{"every level-1 hole gives nothing", QStringLiteral("逼凑怠而儿耳尔饵洱二贰噶嘎楔"), QStringLiteral("")},
    // Outside GB2312: a two-byte GBK character whose second byte is ASCII-range (镕 is E9 46) and
    // four-byte GB 18030 characters (𠀀 is 95 32 82 36) contribute nothing, not stray bytes.
    Conversion{"GBK character with a low second byte", QStringLiteral("朱镕基"), QStringLiteral("ZHUJI")},
    Conversion{"four-byte characters", QString::fromUtf8("a\xF0\xA0\x80\x80" "b\xC2\x80" "c"), QStringLiteral("ABC")},
    Conversion{"emoji between characters", QString::fromUtf8("北\xF0\x9F\x98\x80京"), QStringLiteral("BEIJING")},
    Conversion{"unpaired surrogate is skipped", QString(QChar(0xD800)) + QStringLiteral("省"), QStringLiteral("SHENG")}),
    [](const auto &info) {
        // Makes the case name a valid test name by turning each character that is not a letter or
        // digit into '_', so "polyphone read once" becomes polyphone_read_once.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(PinyinSyllableTable, GivesTheSyllableOfEachCodeOrTheEmptyText)
{
    // Expected syllables by region code: points inside each syllable's span, pairs where a row
    // ends and the next row starts within one syllable, and codes with no entry, which must give
    // an empty but non-null string.
    const std::map<unsigned, const char *> rows = {
        {1601, "A"}, {1602, "A"}, {1603, "AI"}, {1615, "AI"}, {1616, "AN"}, {1624, "AN"},
        {1625, "ANG"}, {1627, "ANG"}, {1628, "AO"}, {1636, "AO"}, {1637, "BA"}, {1654, "BA"},
        {1967, "CHI"}, {1968, "CHONG"}, {1972, "CHONG"}, {1973, "CHOU"}, {3963, "QIN"}, {3964, "QING"},
        {3976, "QING"}, {4082, "RUN"}, {4083, "RUN"}, {5448, "ZHONG"}, {5456, "ZHONG"}, {5458, "ZHONG"},
        {5582, "ZUO"}, {5589, "ZUO"}, {5601, "CHU"}, {5603, "WU"}, {5604, "GAI"}, {5605, "NIAN"},
        // rows split at their end: the last position of one row and the first of the next
        {1794, "BING"}, {1801, "BING"}, {3894, "QIA"}, {3901, "QIA"}, {4094, "SAN"}, {4101, "SAN"},
        // no entry: symbols, positions 95 to 99 and 00, after the last level-1 character, beyond level 2
        {0, ""}, {101, ""}, {1501, ""}, {1600, ""}, {1695, ""}, {1699, ""}, {1700, ""}, {5590, ""},
        {5594, ""}, {5600, ""}, {8795, ""}, {8801, ""}, {9999, ""}, {65535, ""},
        // the fourteen level-1 holes
        {1738, ""}, {2053, ""}, {2101, ""}, {2288, ""}, {2291, ""}, {2294, ""}, {2301, ""}, {2433, ""},
        {2434, ""}, {4808, ""}};
    for (const auto &[code, syllable] : rows) {
        const QString s = pinyinSyllableForRegionCode(code);
        EXPECT_FALSE(s.isNull()) << code;
        EXPECT_EQ(s, QLatin1String(syllable)) << code;
    }
}

// Codes of GB2312 level 1 (rows 16-55; row 55 ends at position 89) and level 2 (rows 56-87).
QList<unsigned> codes(unsigned firstRow, unsigned lastRow)
{
    QList<unsigned> list;
    for (unsigned row = firstRow; row <= lastRow; ++row)
        for (unsigned pos = 1; pos <= (row == 55 ? 89u : 94u); ++pos)
            list.append(row * 100 + pos);
    return list;
}

TEST(PinyinSyllableTable, CoversLevelOneButItsHolesAndAllOfLevelTwo)
{
    int level1 = 0;
    QSet<QString> level1Syllables;
    // Level 1 spans 39 × 94 + 89 = 3755 codes; expecting 3741 of them to have a syllable leaves
    // exactly the fourteen holes without one.
    for (unsigned code : codes(16, 55)) {
        const QString s = pinyinSyllableForRegionCode(code);
        if (!s.isEmpty()) {
            ++level1;
            level1Syllables.insert(s);
        }
    }
    EXPECT_EQ(level1, 3741);
    // ER, COU and GA never come from a level-1 character.
    for (const char *s : {"ER", "COU", "GA"})
        EXPECT_FALSE(level1Syllables.contains(QLatin1String(s))) << s;

    int level2 = 0;
    for (unsigned code : codes(56, 87))
        level2 += pinyinSyllableForRegionCode(code).isEmpty() ? 0 : 1;
    EXPECT_EQ(codes(56, 87).size(), 3008);
    EXPECT_EQ(level2, 3008);
}

// GB2312 orders level 1 by pinyin, u-umlaut (written V) after u: LU < LV < LUAN < LVE < LUN.
bool syllableBefore(const QString &a, const QString &b)
{
    // Compares with V read as U first, and falls back to the raw text only on a tie, which puts U
    // before V. For example, LV against LUAN compares LU with LUAN, so LV comes first.
    QString pa = a, pb = b;
    pa.replace(QLatin1Char('V'), QLatin1Char('U'));
    pb.replace(QLatin1Char('V'), QLatin1Char('U'));
    return pa != pb ? pa < pb : a < b;
}

TEST(PinyinSyllableTable, LevelOneFollowsThePinyinOrderInRangesSplitOnlyWhereExpected)
{
    using namespace refdata::pinyin;
    QMap<QString, int> rangesPerSyllable;
    // Walks the level-1 ranges in table order. Each range needs a non-empty syllable and first ≤
    // last, must start after the previous range ends, and, where the syllable changes, must not
    // come before the previous syllable in pinyin order.
    for (int i = 0; i < kLevel1RangeCount; ++i) {
        const Level1Range &r = kLevel1Ranges[i];
        const QString s = QString::fromLatin1(kSyllables[r.syllable]);
        EXPECT_FALSE(s.isEmpty());
        EXPECT_LE(r.first, r.last);
        ++rangesPerSyllable[s];
        if (i > 0) {
            const Level1Range &p = kLevel1Ranges[i - 1];
            EXPECT_LT(p.last, r.first) << "ranges overlap at " << r.first;
            const QString ps = QString::fromLatin1(kSyllables[p.syllable]);
            if (ps != s) {
                EXPECT_TRUE(syllableBefore(ps, s)) << ps.toStdString() << " before " << s.toStdString();
            }
        }
    }
    // Only BING, QIA and SAN may span two ranges, matching the row-boundary pairs in the
    // region-code table test; every other syllable has exactly one.
    for (auto it = rangesPerSyllable.begin(); it != rangesPerSyllable.end(); ++it) {
        const bool split = it.key() == QLatin1String("BING") || it.key() == QLatin1String("QIA")
            || it.key() == QLatin1String("SAN");
        EXPECT_EQ(it.value(), split ? 2 : 1) << it.key().toStdString();
    }
    // Every syllable in the table consists only of the upper-case letters A to Z.
    for (int i = 0; i < kSyllableCount; ++i) {
        const QString s = QString::fromLatin1(kSyllables[i]);
        for (QChar ch : s)
            EXPECT_TRUE(ch >= u'A' && ch <= u'Z') << s.toStdString();
    }
}

struct FirstLetter {
    QString input;
    const char *letter;
};

TEST(PinyinFirstLetter, IsTheUpperCaseLetterOfTheFirstCharacterOrHash)
{
    // Input that starts with a digit, a space, a full-width symbol, or a code point outside U+4E00
    // to U+9FA5 gives #. ASCII letters are upper-cased. 二 and 噶 have no region-table syllable but
    // still get a letter here.
    const FirstLetter cases[] = {
        {QString(), "#"}, {QStringLiteral(""), "#"},
        {QStringLiteral("重庆"), "Z"},            // the table's reading of 重
        {QStringLiteral("1号"), "#"}, {QStringLiteral(" A"), "#"}, {QStringLiteral("＃"), "#"},
        {QStringLiteral("bank"), "B"}, {QStringLiteral("Zoo"), "Z"}, {QStringLiteral("北京"), "B"},
        {QStringLiteral("二"), "E"}, {QStringLiteral("噶"), "G"}, {QStringLiteral("一"), "Y"},
        {QString(QChar(0x9FA5)), "Y"},            // 龥, the table's last entry
        {QString(QChar(0x9FA6)), "#"}, {QString(QChar(0x4DFF)), "#"}, {QStringLiteral("〇"), "#"},
        {QStringLiteral("兙"), "S"},              // no Mandarin field in Unihan: lettered from another reading
    };
    for (const FirstLetter &c : cases)
        EXPECT_EQ(ChineseToPinyin::firstLetterOfString(c.input), QLatin1String(c.letter)) << c.input.toStdString();
}

TEST(PinyinFirstLetter, TableHasOneOfTwentyThreeLettersForEveryIdeograph)
{
    QSet<QString> letters;
    int entries = 0;
    // Walks all 20902 code points from U+4E00 to U+9FA5 (0x9FA5 − 0x4E00 + 1). Each must give one
    // upper-case letter, and together they use 23 letters, never I, U or V.
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const QString letter = ChineseToPinyin::firstLetterOfString(QString(QChar(c)));
        ASSERT_EQ(letter.size(), 1);
        ASSERT_TRUE(letter.at(0) >= u'A' && letter.at(0) <= u'Z') << int(c);
        letters.insert(letter);
        ++entries;
    }
    EXPECT_EQ(entries, 20902);
    EXPECT_EQ(letters.size(), 23);
    for (const char *absent : {"I", "U", "V"})
        EXPECT_FALSE(letters.contains(QLatin1String(absent))) << absent;
}

TEST(PinyinPolyphone, ReplacesEveryChongqingSoThatItReadsChong)
{
    // Each 重庆 becomes 冲庆. A space between the two characters stops the match, and text without the
    // pair, including empty text, comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("重庆银行"), QStringLiteral("冲庆银行")},
        {QStringLiteral("重庆重庆"), QStringLiteral("冲庆冲庆")},
        {QStringLiteral("中国银行"), QStringLiteral("中国银行")},
        {QStringLiteral("重 庆"), QStringLiteral("重 庆")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ChineseToPinyin::dealPolyPhoneForString(in), out) << in.toStdString();
    // A null input stays null rather than becoming empty.
    EXPECT_TRUE(ChineseToPinyin::dealPolyPhoneForString(QString()).isNull());
    // Replacing first is what gives CHONGQING; converted directly, 重庆 gives ZHONGQING, as the
    // conversion cases show.
    EXPECT_EQ(ChineseToPinyin::pinyinFromChiniseString(
                  ChineseToPinyin::dealPolyPhoneForString(QStringLiteral("重庆市"))),
              QStringLiteral("CHONGQINGSHI"));
}

} // namespace
