/*
 * Tests the card BIN table in two ways: lookups against the table in the build's package, and
 * tables that parseFromJson builds from small JSON texts in a temporary package folder. Every
 * lookup goes through cardBinFromCardNumber. The cases show that it returns the first entry, in
 * table order, that has a BIN which is a prefix of the number, and nothing when no BIN is a
 * prefix. A test that builds its own table must hold a PackageSwap while it looks numbers up. The
 * swap resets the sandbox, so a table loaded under the previous package is not reused.
 * CardBinTable tests first require that the build's package holds both the region store and the
 * table.
 */
#include "RefdataFixture.h"

#include "core/refdata/CardBin.h"

#include <gtest/gtest.h>

using refdatatest::PackageSwap;
using refdatatest::writeFile;

namespace {

class CardBinTable : public refdatatest::RefdataTest {};

// Returns the matched entry's bank code, or a null string when nothing matches, so a failed lookup
// differs from every expected code.
QString bankCodeOf(const QString &number)
{
    const auto entry = CardBin::cardBinFromCardNumber(number);
    return entry ? entry->bankCode() : QString();
}

TEST_F(CardBinTable, RealCardNumbersGiveTheirBank)
{
    // Each number is paired with the bank the package table must give; the last pair starts with a
    // prefix that two banks' BINs share, which pins the first-match rule.
    const std::pair<const char *, const char *> cases[] = {
        {"6222021234567890123", "ICBC"},
        {"6228480402564890018", "ABC"},
        {"6217001234567890123", "CCB"},
        {"4367421234567890123", "CCB"},
        {"6225881234567890", "CMB"},
        {"6210961234567890123", "PSBC"},
        // ICBC's 622309 comes before CZBANK's 6223091100 in the table: table order wins.
        {"6223091100123456", "ICBC"},
    };
    for (const auto &[number, bank] : cases)
        EXPECT_EQ(bankCodeOf(QString::fromLatin1(number)), QLatin1String(bank)) << number;
    const auto icbc = CardBin::cardBinFromCardNumber(QStringLiteral("6222021234567890123"));
    ASSERT_TRUE(icbc);
    EXPECT_EQ(icbc->bankName(), QStringLiteral("中国工商银行"));
}

TEST_F(CardBinTable, EmptyShortAndUnknownNumbersMatchNothing)
{
    // Zero, one and two digits cannot match, because the package table keeps only BINs longer than
    // two digits (checked in the next test); no BIN prefixes the all-zero number or the number
    // starting with 1.
    for (const char *number : {"", "6", "62", "0000000000000000", "1234567890123456"})
        EXPECT_FALSE(CardBin::cardBinFromCardNumber(QString::fromLatin1(number))) << number;
}

TEST_F(CardBinTable, PackageTableIsTheBankListInItsOrder)
{
    const auto table = CardBin::loadCardBin();
    ASSERT_TRUE(table);
    // The package table has exactly 125 entries and keeps the JSON's order, so PSBC comes first;
    // each BIN must be longer than two characters and all digits.
    EXPECT_EQ(table->size(), 125);
    EXPECT_EQ(table->first()->bankCode(), QStringLiteral("PSBC"));
    for (const auto &entry : *table) {
        EXPECT_FALSE(entry->bankCode().isEmpty());
        for (const QString &bin : entry->binNumbers()) {
            EXPECT_GT(bin.size(), 2) << entry->bankCode().toStdString();
            EXPECT_TRUE(std::all_of(bin.begin(), bin.end(), [](QChar c) { return c.isDigit(); }));
        }
    }
}

// Builds a table from card_bin.json text into a package folder of its own.
class CardBinBuilder : public ::testing::Test {
protected:
    // Writes json to data/card_bin.json inside this fixture's folder and builds cardBin.plist at
    // the folder root; if the builder refuses, the test fails with its error text. Later calls
    // overwrite both files.
    void build(const QByteArray &json)
    {
        const QString input = package_.filePath(QStringLiteral("data/card_bin.json"));
        writeFile(input, json);
        QString error;
        ASSERT_TRUE(CardBin::parseFromJson(input, package_.filePath(QStringLiteral("cardBin.plist")), &error))
            << error.toStdString();
    }
    QTemporaryDir package_;
};

TEST_F(CardBinBuilder, KeepsOnlyPartsLongerThanTwoCharacters)
{
    // binNum is split on ';'. Parts such as 12 and 3, two characters or shorter, are dropped, and
    // the empty parts between ;; vanish. An empty binNum still gives an entry, with no BINs, that
    // counts toward the size of 3.
    build(R"([{"bankName":"甲银行","bankCode":"A","binNum":"12;3;456789"},
              {"bankName":"乙银行","bankCode":"B","binNum":""},
              {"bankName":"丙银行","bankCode":"C","binNum":"62;;6223;;999"}])");
    PackageSwap swap(package_.path());
    const auto table = CardBin::loadCardBin();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 3);
    EXPECT_EQ(table->at(0)->binNumbers(), QStringList{QStringLiteral("456789")});
    EXPECT_TRUE(table->at(1)->binNumbers().isEmpty());
    EXPECT_EQ(table->at(2)->binNumbers(), (QStringList{QStringLiteral("6223"), QStringLiteral("999")}));
    EXPECT_EQ(table->at(2)->bankName(), QStringLiteral("丙银行"));

    // None of these match: 12, 3 and 62 were dropped from the table, the empty number matches
    // nothing, and 4567 and 1234567 do not start with 456789.
    for (const char *number : {"", "12", "3", "62", "4567", "1234567"})
        EXPECT_FALSE(CardBin::cardBinFromCardNumber(QString::fromLatin1(number))) << number;
    // A BIN matches as a prefix of the number: 456789000 starts with 456789, 6223000 starts with
    // 6223, and 999 matches when the number is exactly the BIN.
    EXPECT_EQ(bankCodeOf(QStringLiteral("456789000")), QStringLiteral("A"));
    EXPECT_EQ(bankCodeOf(QStringLiteral("6223000")), QStringLiteral("C"));
    EXPECT_EQ(bankCodeOf(QStringLiteral("999")), QStringLiteral("C"));
}

TEST_F(CardBinBuilder, TableOrderBeatsPrefixLength)
{
    struct Case {
        QByteArray json;
        const char *winner;
    };
    // 6222021234567890 starts with 622, 622202 and 6222021. In every case the bank listed first
    // wins, even when its BIN is shorter or only its second BIN matches.
    const Case cases[] = {
        {R"([{"bankName":"短","bankCode":"SHORT","binNum":"622"},{"bankName":"长","bankCode":"LONG","binNum":"622202"}])", "SHORT"},
        {R"([{"bankName":"长","bankCode":"LONG","binNum":"622202"},{"bankName":"短","bankCode":"SHORT","binNum":"622"}])", "LONG"},
        {R"([{"bankName":"短","bankCode":"SHORT","binNum":"111;622"},{"bankName":"长","bankCode":"LONG","binNum":"6222021"}])", "SHORT"},
    };
    for (const Case &c : cases) {
        // Each case rebuilds the table and takes a new swap, so the table loaded in the previous
        // case is dropped before this lookup.
        build(c.json);
        PackageSwap swap(package_.path());
        EXPECT_EQ(bankCodeOf(QStringLiteral("6222021234567890")), QLatin1String(c.winner)) << c.json.constData();
    }
}

TEST_F(CardBinBuilder, RejectsInputThatIsNotAnArray)
{
    const QString input = package_.filePath(QStringLiteral("card_bin.json"));
    const QString output = package_.filePath(QStringLiteral("cardBin.plist"));
    // A JSON object, truncated JSON and empty input are each refused with a non-empty error
    // message, and none of them leaves an output file.
    for (const QByteArray &text : {QByteArray("{}"), QByteArray("[{\"bankName\":"), QByteArray()}) {
        writeFile(input, text);
        QString error;
        EXPECT_FALSE(CardBin::parseFromJson(input, output, &error)) << text.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(CardBinBuilder, ALookupBeforeTheTableIsReadableIsRetriedLater)
{
    // Without cardBin.plist the load fails and the lookup gives nothing. A corrupt file also
    // fails. Once a valid table is built, the next lookup loads it, so a failed load is not
    // cached.
    PackageSwap swap(package_.path());
    EXPECT_FALSE(CardBin::loadCardBin());
    EXPECT_FALSE(CardBin::cardBinFromCardNumber(QStringLiteral("6222021234567890")));

    writeFile(package_.filePath(QStringLiteral("cardBin.plist")), "half-written");
    EXPECT_FALSE(CardBin::cardBinFromCardNumber(QStringLiteral("6222021234567890")));

    build(R"([{"bankName":"工行","bankCode":"ICBC","binNum":"622202"}])");
    EXPECT_EQ(bankCodeOf(QStringLiteral("6222021234567890")), QStringLiteral("ICBC"));

    // Once held, the table is kept: the file going away changes nothing.
    QFile::remove(package_.filePath(QStringLiteral("cardBin.plist")));
    EXPECT_EQ(bankCodeOf(QStringLiteral("6222021234567890")), QStringLiteral("ICBC"));
}

TEST_F(CardBinTable, BuilderWritesThePackageListToDocuments)
{
    // The argument-less parseFromJson writes the package list to the documents folder; the
    // unarchived result must hold the same entries, in the same order, as the package's table.
    ASSERT_TRUE(CardBin::parseFromJson());
    const QString written = kit::Paths::documents() + QStringLiteral("/cardBin.plist");
    const auto fromDocuments = kit::KeyedArchiver::unarchiveListWithFile<CardBin>(written);
    const auto fromPackage = CardBin::loadCardBin();
    ASSERT_TRUE(fromDocuments);
    ASSERT_TRUE(fromPackage);
    ASSERT_EQ(fromDocuments->size(), fromPackage->size());
    for (int i = 0; i < fromPackage->size(); ++i)
        EXPECT_TRUE(fromDocuments->at(i)->isEqual(*fromPackage->at(i))) << i;
}

} // namespace
