// The settings file: read as plain texts, whatever a damaged or planted file holds.
#include "platform/Config.h"
#include "platform/maps/PositionSource.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

using kit::Config;

namespace {

class ConfigFile : public ::testing::Test {
protected:
    void write(const QByteArray &content)
    {
        QFile f(dir_.filePath(QStringLiteral("miravo.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        Config::setFile(f.fileName());
    }
    void TearDown() override { Config::setFile(dir_.filePath(QStringLiteral("absent.ini"))); }

    QTemporaryDir dir_;
};

// Qt's own ini reader turns "@Variant(...)" into an object through QDataStream: a claimed length
// of 2 GB made it allocate that much at start. Such a value is a text like any other.
TEST_F(ConfigFile, SerializedObjectsAreReadAsTheirText)
{
    const QByteArray huge = R"(@Variant(\0\0\0\f\x7f\xff\xff\xff))";
    const QByteArray typed = R"(@Variant(\0\0\0\x7f\0\0\0\x1))";
    write("[fuzzcheck]\nhuge=" + huge + "\ntyped=" + typed + "\nsize=@Size(3 4)\n");
    const QVariant h = Config::value(QStringLiteral("fuzzcheck/huge"));
    EXPECT_EQ(h.metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(h.toString(), QString::fromLatin1(huge));
    EXPECT_EQ(Config::string(QStringLiteral("fuzzcheck/typed")), QString::fromLatin1(typed));
    EXPECT_EQ(Config::value(QStringLiteral("fuzzcheck/size")).metaType(), QMetaType::fromType<QString>());
}

// The forms a hand-written file uses keep their meaning: sections (General is none), comments,
// quotes, lists of texts, the last line of a key.
TEST_F(ConfigFile, SectionsQuotesListsAndComments)
{
    write("top=1\n"
          "[General]\n"
          "general = 2 ; said twice\n"
          "; [fuzzcheck]\n"
          "# a remark\n"
          "[fuzzcheck]\n"
          "quoted = \"39.9,116.4\"\n"
          "list = 39.9, 116.4\n"
          "escaped = \"a \\\"b\\\" c\\\\\"\n"
          "empty =\n"
          "twice = first\n"
          "twice = second\n"
          "[other]\n"
          "quoted = elsewhere\n");
    const struct {
        const char *key;
        QVariant expected;
    } cases[] = {
        {"top", QStringLiteral("1")},
        {"general", QStringLiteral("2")},
        {"fuzzcheck/quoted", QStringLiteral("39.9,116.4")},
        {"fuzzcheck/list", QStringList{QStringLiteral("39.9"), QStringLiteral("116.4")}},
        {"fuzzcheck/escaped", QStringLiteral("a \"b\" c\\")},
        {"fuzzcheck/empty", QStringLiteral("")},
        {"fuzzcheck/twice", QStringLiteral("second")},
        {"other/quoted", QStringLiteral("elsewhere")},
        {"fuzzcheck/absent", QVariant(QStringLiteral("fallback"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Config::value(QString::fromLatin1(c.key), QStringLiteral("fallback")), c.expected) << c.key;

    // Both forms of a position give the same coordinate.
    QGeoCoordinate quoted, list;
    ASSERT_TRUE(kit::PositionSource::parseFixed(Config::value(QStringLiteral("fuzzcheck/quoted")), &quoted));
    ASSERT_TRUE(kit::PositionSource::parseFixed(Config::value(QStringLiteral("fuzzcheck/list")), &list));
    EXPECT_EQ(quoted, list);
}

} // namespace
