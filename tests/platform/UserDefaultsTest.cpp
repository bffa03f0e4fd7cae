#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <limits>
#include <QThread>
#include <gtest/gtest.h>

using namespace kit;

TEST(UserDefaults, TypedValuesSurviveARestart)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Preferences/test.defaults"));
    const QDateTime when(QDate(2015, 3, 4), QTime(5, 6, 7, 8), Qt::UTC);
    {
        UserDefaults d(file);
        d.setBool(true, QStringLiteral("everLaunched"));
        d.setInteger(-7, QStringLiteral("kstatus"));
        d.setDouble(2.5, QStringLiteral("ratio"));
        d.setObject(QStringLiteral("张三"), QStringLiteral("account"));
        d.setObject(when, QStringLiteral("12_memberFirstAccessMessageDateKey"));
        d.setObject(QByteArray("\x00\xff", 2), QStringLiteral("blob"));
        d.setObject(QVariantList{1, QStringLiteral("a")}, QStringLiteral("list"));
        d.setObject(QVariantMap{{QStringLiteral("k"), 3}}, QStringLiteral("dict"));
        d.setObject(QStringLiteral("gone"), QStringLiteral("kcontent"));
        d.removeObjectForKey(QStringLiteral("kcontent"));
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults again(file);   // the next launch
    EXPECT_TRUE(again.boolForKey(QStringLiteral("everLaunched")));
    EXPECT_EQ(again.integerForKey(QStringLiteral("kstatus")), -7);
    EXPECT_DOUBLE_EQ(again.doubleForKey(QStringLiteral("ratio")), 2.5);
    EXPECT_EQ(again.stringForKey(QStringLiteral("account")), QStringLiteral("张三"));
    EXPECT_EQ(again.dateForKey(QStringLiteral("12_memberFirstAccessMessageDateKey")), when);
    EXPECT_EQ(again.dataForKey(QStringLiteral("blob")), QByteArray("\x00\xff", 2));
    EXPECT_EQ(again.arrayForKey(QStringLiteral("list")), (QVariantList{1, QStringLiteral("a")}));
    EXPECT_EQ(again.dictionaryForKey(QStringLiteral("dict")).value(QStringLiteral("k")).toInt(), 3);
    EXPECT_FALSE(again.contains(QStringLiteral("kcontent")));
    EXPECT_FALSE(again.objectForKey(QStringLiteral("kcontent")).isValid());
}

TEST(UserDefaults, StandardDefaultsAreWrittenWithoutAnExplicitSynchronize)
{
    // The app sets its first-launch flags and is killed later without calling synchronize.
    UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("firstLaunch"));
    const QString file = UserDefaults::standardUserDefaults().filePath();
    EXPECT_TRUE(file.startsWith(Paths::library() + QStringLiteral("/Preferences/")));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(file); }));
    EXPECT_TRUE(UserDefaults(file).boolForKey(QStringLiteral("firstLaunch")));

    // A change made on a worker thread is written too.
    std::unique_ptr<QThread> worker(QThread::create(
        [] { UserDefaults::standardUserDefaults().setObject(QStringLiteral("x"), QStringLiteral("fromThread")); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(test::waitUntil([&] { return UserDefaults(file).contains(QStringLiteral("fromThread")); }));

    // A new sandbox starts with empty defaults, and the old one kept its values.
    UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("lastMinute"));   // not yet written
    QTemporaryDir other;
    Sandbox::reset(other.path());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().contains(QStringLiteral("firstLaunch")));
    EXPECT_TRUE(UserDefaults(file).boolForKey(QStringLiteral("lastMinute")));
    Sandbox::reset(test::sandboxHome());
}

namespace {
struct NotStorable {
    int handle;
};
} // namespace

TEST(UserDefaults, ValueTheFileCannotHoldIsRefusedAndNothingElseIsLost)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Preferences/refuse.defaults"));
    {
        UserDefaults d(file);
        d.setObject(QStringLiteral("kept"), QStringLiteral("account"));
        EXPECT_FALSE(d.setObject(QVariant::fromValue(NotStorable{1}), QStringLiteral("bad")));
        EXPECT_FALSE(d.setObject(QVariantList{1, QVariant::fromValue(NotStorable{2})}, QStringLiteral("account")));
        EXPECT_FALSE(d.contains(QStringLiteral("bad")));
        EXPECT_EQ(d.stringForKey(QStringLiteral("account")), QStringLiteral("kept"));
        EXPECT_TRUE(d.synchronize());
    }
    EXPECT_EQ(UserDefaults(file).stringForKey(QStringLiteral("account")), QStringLiteral("kept"));
}

TEST(UserDefaults, ReadersGiveZeroValuesForAbsentOrMismatchedKinds)
{
    UserDefaults d(QDir(Paths::library()).filePath(QStringLiteral("Preferences/kinds.defaults")));
    d.setObject(QStringLiteral("12"), QStringLiteral("numericText"));
    d.setObject(QStringLiteral("YES"), QStringLiteral("yesText"));
    d.setObject(QStringLiteral("abc"), QStringLiteral("text"));
    d.setObject(QVariantList{QStringLiteral("a"), 1}, QStringLiteral("mixedList"));
    d.setInteger(5, QStringLiteral("number"));
    d.setObject(QVariant(), QStringLiteral("number"));   // an invalid value removes the key

    EXPECT_EQ(d.integerForKey(QStringLiteral("numericText")), 12);
    EXPECT_EQ(d.stringForKey(QStringLiteral("numericText")), QStringLiteral("12"));
    EXPECT_TRUE(d.boolForKey(QStringLiteral("yesText")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("text")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("text")), 0);
    EXPECT_FALSE(d.contains(QStringLiteral("number")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("missing")), 0);
    EXPECT_TRUE(d.stringForKey(QStringLiteral("missing")).isEmpty());
    EXPECT_TRUE(d.stringForKey(QStringLiteral("mixedList")).isEmpty());
    EXPECT_TRUE(d.stringArrayForKey(QStringLiteral("mixedList")).isEmpty());
    EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("text")).isEmpty());
    EXPECT_FALSE(d.dateForKey(QStringLiteral("text")).isValid());
    EXPECT_TRUE(d.dataForKey(QStringLiteral("text")).isEmpty());
}

TEST(UserDefaults, DamagedFileWithoutAGoodCopyStartsEmptyAndIsReplacedOnTheNextWrite)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Preferences/damaged.defaults"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        UserDefaults d(file);
        d.setObject(QStringLiteral("name"), QStringLiteral("account"));
        ASSERT_TRUE(d.synchronize());
    }
    auto fileBytes = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray whole = fileBytes();
    // A file of one list under the key "l", whose count (after the magic, the version, the map's
    // count, the key and the value's kind and null flag) claims four billion elements; and the same
    // value turned into a kind the file never holds.
    QList<QByteArray> lists;
    for (const QVariant &list : {QVariant(QVariantList{1}), QVariant(QStringList{QStringLiteral("a")})}) {
        QFile::remove(file);
        {
            UserDefaults d(file);
            d.setObject(list, QStringLiteral("l"));
            ASSERT_TRUE(d.synchronize());
        }
        lists << fileBytes().replace(21, 4, QByteArray("\xff\xff\xff\xff", 4));
    }
    const QByteArray foreignKind = QByteArray(lists.first()).replace(16, 4, QByteArray("\x00\x01\x00\x00", 4));
    for (const QByteArray &bytes : {whole.left(whole.size() - 3), QByteArray("garbage"), QByteArray(), lists.at(0), lists.at(1),
                                    foreignKind}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QFile::remove(file + QStringLiteral(".lastgood"));
        UserDefaults d(file);
        EXPECT_TRUE(d.allKeys().isEmpty());
        d.setBool(true, QStringLiteral("firstDraft"));
        ASSERT_TRUE(d.synchronize());
        EXPECT_TRUE(UserDefaults(file).boolForKey(QStringLiteral("firstDraft")));
    }
}

// The login name, the remember-password tick and the first-use tips outlive a damaged file: the
// copy of the last good write is read in its place.
TEST(UserDefaults, DamagedFileFallsBackOnTheLastGoodWrite)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Preferences/lastgood.defaults"));
    {
        UserDefaults d(file);
        d.setObject(QStringLiteral("张三"), QStringLiteral("account"));
        d.setBool(true, QStringLiteral("rememberPassword"));
        ASSERT_TRUE(d.synchronize());
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    in.close();
    const struct {
        const char *damage;
        QByteArray bytes;
    } cases[] = {{"truncated", whole.left(whole.size() - 3)}, {"emptied", QByteArray()}, {"foreign", QByteArray("garbage")}};
    for (const auto &c : cases) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        UserDefaults d(file);
        EXPECT_EQ(d.stringForKey(QStringLiteral("account")), QStringLiteral("张三")) << c.damage;
        EXPECT_TRUE(d.boolForKey(QStringLiteral("rememberPassword"))) << c.damage;
    }
    // A missing file is a fresh start, not damage.
    QFile::remove(file);
    EXPECT_TRUE(UserDefaults(file).allKeys().isEmpty());
}

// A byte changed inside a value still decodes ("demo" reads back as "xemo"): the file's digest
// finds it, and the last good copy is read instead. Files written before the digest still read.
TEST(UserDefaults, AValueChangedInPlaceIsDamageAndFilesOfTheFormerFormatStillRead)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Preferences/digest.defaults"));
    {
        UserDefaults d(file);
        d.setObject(QStringLiteral("demo"), QStringLiteral("account"));
        ASSERT_TRUE(d.synchronize());
    }
    {
        // Only the main file is damaged; its last good copy stays whole.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const QByteArray demo = QByteArray("\0d\0e\0m\0o", 8);
        const qsizetype at = bytes.indexOf(demo);
        ASSERT_GE(at, 0);
        bytes[at + 1] = 'x';
        ASSERT_TRUE(f.seek(0));
        f.write(bytes);
    }
    EXPECT_EQ(UserDefaults(file).stringForKey(QStringLiteral("account")), QStringLiteral("demo"));

    // The former format: the magic number, version 1 and the values, no digest.
    QByteArray former;
    {
        QDataStream out(&former, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(0x4B444546u) << quint16(1) << QVariantMap{{QStringLiteral("account"), QStringLiteral("旧格式")}};
    }
    QFile::remove(file + QStringLiteral(".lastgood"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(former);
    f.close();
    EXPECT_EQ(UserDefaults(file).stringForKey(QStringLiteral("account")), QStringLiteral("旧格式"));
}

// A number no integer holds reads as 0 instead of an undefined conversion (a damaged file can put
// one under any key).
TEST(UserDefaults, IntegersOutOfRangeReadAsZero)
{
    UserDefaults d(QDir(Paths::library()).filePath(QStringLiteral("Preferences/range.defaults")));
    const struct {
        const char *name;
        QVariant value;
        qint64 expected;
    } cases[] = {
        {"text 1e30", QStringLiteral("1e30"), 0},
        {"text -1e30", QStringLiteral("-1e30"), 0},
        {"stored 1e30", 1e30, 0},
        {"stored -1e19", -1e19, 0},
        {"stored infinity", std::numeric_limits<double>::infinity(), 0},
        {"stored nan", std::numeric_limits<double>::quiet_NaN(), 0},
        {"unsigned beyond qint64", QVariant::fromValue(quint64(1) << 63), 0},
        {"text 12.7", QStringLiteral("12.7"), 12},
        {"stored -3.9", -3.9, -3},
        {"stored 2^53", 9007199254740992.0, 9007199254740992LL},
    };
    for (const auto &c : cases) {
        d.setObject(c.value, QStringLiteral("n"));
        EXPECT_EQ(d.integerForKey(QStringLiteral("n")), c.expected) << c.name;
    }
}

// Temporary files that a save killed before its rename left behind are removed when the file is
// next opened; nothing else of the folder is touched.
TEST(UserDefaults, LeftoversOfSavesCutShortAreRemovedAtStart)
{
    const QString file = QDir(Paths::library()).filePath(QStringLiteral("Preferences/Miravo.defaults"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QStringList leftovers{file + QStringLiteral(".a1B2c3"), file + QStringLiteral(".lastgood.Zz9yY8")};
    const QStringList kept{file + QStringLiteral(".lastgood"), file + QStringLiteral(".damaged"),
                           file + QStringLiteral(".abc"), QFileInfo(file).absolutePath() + QStringLiteral("/other.Qw3Er4")};
    for (const QString &path : leftovers + kept) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    UserDefaults d(file);
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
