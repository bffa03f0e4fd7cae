/*
 * Checks an on-disk cache of archived values under free-text keys. Each entry is a file in the
 * cache's folder, named by the hex SHA-1 of the UTF-8 key plus ".cache". It holds a header (magic,
 * version, key, expiry, a check of the header) and then the archived value. The tests move an
 * injected clock to drive expiry and reopen a folder to show that entries persist. They also cut
 * or overwrite entry files to show that damage reads as absent, is reported by isDamagedForKey and
 * can be moved aside, and they write header files without the check by hand to show those still
 * load.
 */
#include "platform/KeyedArchive.h"
#include "platform/ObjectCache.h"
#include "platform/Paths.h"
#include "support/Harness.h"
#include "QtPrinters.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kit;

namespace {
// A small model with three properties. The cache archives it, and modelForKey<Bank> and
// modelListForKey<Bank> hand it back as this type.
class Bank : public ModelOf<Bank> {
    // Gives the class a meta-object for its Q_PROPERTY list. Because the class lives in a .cpp
    // file, the generated ObjectCacheTest.moc is included at the end of this file.
    Q_GADGET
    Q_PROPERTY(QString bankCode READ bankCode WRITE setBankCode)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int sortRank READ sortRank WRITE setSortRank)
public:
    QString bankCode() const { return code_; }
    void setBankCode(const QString &v) { code_ = v; }
    QString name() const { return name_; }
    void setName(const QString &v) { name_ = v; }
    int sortRank() const { return rank_; }
    void setSortRank(int v) { rank_ = v; }

private:
    QString code_, name_;
    int rank_ = 0;
};

// Builds a Bank through create() and returns the shared pointer, which the tests wrap in ModelPtr
// or ModelList.
std::shared_ptr<Bank> bank(const QString &code, const QString &name, int rank)
{
    auto b = Bank::create();
    b->setBankCode(code);
    b->setName(name);
    b->setSortRank(rank);
    return b;
}

// A clock the test moves by hand.
struct ManualClock {
    // A fixed UTC start, so expiry arithmetic depends neither on the wall clock nor on the time
    // zone.
    QDateTime now = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    // The lambda captures this, so the ManualClock must outlive any cache it is given. Each test
    // declares its clock before its cache, so the cache is destroyed first.
    ObjectCache::Clock fn() { return [this] { return now; }; }
};
} // namespace

TEST(ObjectCache, EntriesSurviveARestartUntilTheyExpire)
{
    ManualClock clock;
    const QString folder = QDir(Paths::caches()).filePath(QStringLiteral("ObjectCache"));
    {
        // The cache lives only inside this block. Its entries must therefore be on disk by the
        // time the block ends and the second cache opens the folder.
        ObjectCache cache(folder);
        cache.setClock(clock.fn());
        ASSERT_TRUE(cache.setObject(ModelList{bank(QStringLiteral("0102"), QStringLiteral("工商银行"), 1),
                                              bank(QStringLiteral("0105"), QStringLiteral("建设银行"), 2)},
                                    QStringLiteral("LocalCacheKeyBank"), 300));
        // 63072000 s is 730 × 86400, a lifetime of 730 days.
        ASSERT_TRUE(cache.setObject(ModelPtr(bank(QStringLiteral("r"), QStringLiteral("record"), 0)),
                                    QStringLiteral("12_13800000000"), 63072000));
    }

    ObjectCache restarted(folder);   // the next launch reads the same folder
    restarted.setClock(clock.fn());
    // Items come back in the order they were stored, so banks[1] is the second bank passed to
    // setObject.
    const auto banks = restarted.modelListForKey<Bank>(QStringLiteral("LocalCacheKeyBank"));
    ASSERT_EQ(banks.size(), 2);
    EXPECT_EQ(banks[1]->name(), QStringLiteral("建设银行"));
    EXPECT_TRUE(restarted.modelForKey<Bank>(QStringLiteral("12_13800000000")));

    // The bank list lives 300 s: still there just before, gone at the end of its lifetime.
    clock.now = clock.now.addSecs(299);
    EXPECT_TRUE(restarted.hasCacheForKey(QStringLiteral("LocalCacheKeyBank")));
    // At 300 s the entry is gone, so an entry stays live only while now is before its store time
    // plus its lifetime; the boundary itself counts as expired.
    clock.now = clock.now.addSecs(1);
    EXPECT_FALSE(restarted.hasCacheForKey(QStringLiteral("LocalCacheKeyBank")));
    EXPECT_FALSE(restarted.objectForKey(QStringLiteral("LocalCacheKeyBank")).isValid());
    // The 730-day record is still there.
    EXPECT_TRUE(restarted.modelForKey<Bank>(QStringLiteral("12_13800000000")));
    // The clock already stands 300 s past the start, so this puts it 300 s beyond the record's
    // 730-day expiry.
    clock.now = clock.now.addSecs(63072000);
    EXPECT_FALSE(restarted.modelForKey<Bank>(QStringLiteral("12_13800000000")));
    // Expired entries leave no files behind.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// Uses the process-wide shared cache and ends with clearCache, so its folder holds no entry files
// afterwards.
TEST(ObjectCache, KeysAreIsolatedReplacedAndRemoved)
{
    ObjectCache &cache = ObjectCache::sharedCache();
    EXPECT_TRUE(cache.folder().startsWith(Paths::caches()));

    // Keys are free text: slashes and dots must neither escape the folder nor collide.
    const QStringList keys{QStringLiteral("../../escape"), QStringLiteral("a/b"), QStringLiteral("a_b"),
                           QStringLiteral("12_138 0000 0000"), QString()};
    // Key i stores the integer i, so two keys sharing a file would show up as a wrong value on
    // read. The list includes the empty key.
    for (int i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(cache.setObject(QVariant(i), keys[i], 60)) << keys[i].toStdString();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(cache.objectForKey(keys[i]), QVariant(i)) << keys[i].toStdString();
    // Five keys must give five files: no two keys collide, and no entry was written outside the
    // folder.
    EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files).size(), keys.size());
    EXPECT_FALSE(QFile::exists(QDir(cache.folder()).filePath(QStringLiteral("../../escape"))));

    // Replacing keeps one entry with the new value and lifetime.
    ASSERT_TRUE(cache.setObject(QStringLiteral("new"), QStringLiteral("a/b"), 600));
    EXPECT_EQ(cache.objectForKey(QStringLiteral("a/b")).toString(), QStringLiteral("new"));
    // An expiry more than 599 s after now shows that the replacing 600 s lifetime took the place
    // of the earlier 60 s one.
    EXPECT_GT(cache.expiryForKey(QStringLiteral("a/b")), cache.now().addSecs(599));

    cache.removeCacheForKey(QStringLiteral("a/b"));
    EXPECT_FALSE(cache.objectForKey(QStringLiteral("a/b")).isValid());
    // Removing "a/b" leaves "a_b" with its value 2, its index in the key list.
    EXPECT_EQ(cache.objectForKey(QStringLiteral("a_b")), QVariant(2));

    // A lifetime of zero stores nothing and drops what was there.
    ASSERT_TRUE(cache.setObject(QVariant(5), QStringLiteral("a_b"), 0));
    EXPECT_FALSE(cache.hasCacheForKey(QStringLiteral("a_b")));

    cache.clearCache();
    EXPECT_TRUE(QDir(cache.folder()).entryList(QDir::Files).isEmpty());
}

TEST(ObjectCache, DamagedEntryReadsAsAbsentAndIsOverwritten)
{
    ObjectCache &cache = ObjectCache::sharedCache();
    ASSERT_TRUE(cache.setObject(ModelPtr(bank(QStringLiteral("1"), QStringLiteral("n"), 1)), QStringLiteral("k"), 60));
    // Takes the first file in the shared folder, which assumes this entry is the only one there.
    const QString file = QDir(cache.folder()).entryInfoList(QDir::Files).value(0).filePath();
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Halving the file cuts into the archived value.
    f.resize(f.size() / 2);
    f.close();
    EXPECT_FALSE(cache.objectForKey(QStringLiteral("k")).isValid());
    // Storing over a damaged file must still succeed and replace it.
    ASSERT_TRUE(cache.setObject(QVariant(QStringLiteral("fresh")), QStringLiteral("k"), 60));
    EXPECT_EQ(cache.objectForKey(QStringLiteral("k")).toString(), QStringLiteral("fresh"));
}

// What tells a damaged entry from an absent or expired one, the keys the cache lists, and setting
// a damaged entry aside so that a new one does not destroy it.
TEST(ObjectCache, DamagedEntriesAreToldFromAbsentOnesAndCanBeSetAside)
{
    ManualClock clock;
    // A folder of its own, so the entries from other tests are not counted by keys().
    ObjectCache cache(QDir(Paths::caches()).filePath(QStringLiteral("Damage")));
    cache.setClock(clock.fn());
    // Each key is also its bank's code. "short-lived" gets 10 s and the others 600 s, so the 20 s
    // step below expires only it.
    for (const QString &key : {QStringLiteral("whole"), QStringLiteral("cut"), QStringLiteral("emptied"),
                               QStringLiteral("short-lived")})
        ASSERT_TRUE(cache.setObject(ModelPtr(bank(key, QStringLiteral("n"), 1)), key, key == QLatin1String("short-lived") ? 10 : 600));
    // Entry files are named by the key's SHA-1.
    const auto fileOf = [&](const QString &key) {
        // Rebuilds an entry's file name so the test can damage chosen entries directly.
        return QDir(cache.folder()).filePath(
            QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) + QStringLiteral(".cache"));
    };
    const QString cut = fileOf(QStringLiteral("cut"));
    const QString emptied = fileOf(QStringLiteral("emptied"));
    ASSERT_FALSE(cut.isEmpty());
    ASSERT_FALSE(emptied.isEmpty());
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Dropping the last three bytes damages the value but leaves the header, and with it the key,
    // readable.
    f.resize(f.size() - 3);
    f.close();
    QFile e(emptied);
    // Truncating to zero leaves no header at all, so the key cannot be read back.
    ASSERT_TRUE(e.open(QIODevice::WriteOnly | QIODevice::Truncate));
    e.close();
    clock.now = clock.now.addSecs(20);

    const struct {
        const char *key;
        bool damaged;
    } cases[] = {{"whole", false}, {"cut", true}, {"emptied", true}, {"short-lived", false}, {"never stored", false}};
    for (const auto &c : cases)
        EXPECT_EQ(cache.isDamagedForKey(QString::fromUtf8(c.key)), c.damaged) << c.key;
    // Listed: live entries whose key can still be read, damaged values included.
    QStringList keys = cache.keys();
    keys.sort();
    // "emptied" is missing because its key is unreadable, and "short-lived" because it has
    // expired.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("cut"), QStringLiteral("whole")}));

    // The bytes are read before the entry is set aside, so the moved copy can be compared with
    // them.
    const QByteArray damagedBytes = [&] { QFile r(cut); r.open(QIODevice::ReadOnly); return r.readAll(); }();
    ASSERT_TRUE(cache.setAsideDamagedForKey(QStringLiteral("cut")));
    ASSERT_TRUE(cache.setObject(QVariant(QStringLiteral("fresh")), QStringLiteral("cut"), 60));
    EXPECT_FALSE(cache.isDamagedForKey(QStringLiteral("cut")));
    // The first copy set aside for a key takes the plain ".damaged" suffix.
    QFile aside(cut + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damagedBytes);
}

// The header (key and expiry) carries its own check: a byte changed there is damage, never an
// expiry. An expiry overwritten with zeroes once read as a date in the past, and the entry (a
// staff member's draft) was deleted as expired without a word.
TEST(ObjectCache, DamagedHeaderIsDamageNotExpiryAndEverySetAsideCopyIsKept)
{
    ObjectCache cache(QDir(Paths::caches()).filePath(QStringLiteral("header")));
    const QString key = QStringLiteral("1001_13800000001");
    const QString file = QDir(cache.folder()).filePath(
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) + QStringLiteral(".cache"));
    // For this 16-character key, expiryAt = 4 + 2 + 4 + 32 = 42. The key is stored as a 4-byte
    // length followed by 2 bytes per character, so the expiry's 8 bytes start at offset 42 and the
    // header check starts at 50.
    const qsizetype expiryAt = 4 + 2 + 4 + 2 * key.size();   // magic, version, the key's length and characters
    const struct {
        const char *name;
        qsizetype at;
        QByteArray bytes;
        bool keyReadable;
    } cases[] = {
        {"expiry zeroed", expiryAt, QByteArray(8, '\0'), true},
        {"one 0xFF byte in the expiry", expiryAt, QByteArray(1, '\xff'), true},
        {"the header's digest changed", expiryAt + 8, QByteArray(1, '\x5a'), true},
        {"a character of the key changed", expiryAt - 1, QByteArray(1, 'x'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly written, whole entry, because setObject replaces
        // whatever the previous case damaged.
        ASSERT_TRUE(cache.setObject(ModelPtr(bank(QStringLiteral("ICBC"), QStringLiteral("工行"), 1)), key, 600));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(c.at));
        f.write(c.bytes);
        f.close();

        EXPECT_FALSE(cache.objectForKey(key).isValid());
        EXPECT_FALSE(cache.expiryForKey(key).isValid());
        EXPECT_TRUE(cache.isDamagedForKey(key));
        EXPECT_TRUE(QFile::exists(file));   // reading it removed nothing
        EXPECT_TRUE(cache.hasFileForKey(key));
        // Writing over the last byte of the key's final character changes the key, so only that
        // case is left out of keys(). Damage to the expiry or to the check keeps the key readable.
        EXPECT_EQ(cache.keys().contains(key), c.keyReadable);
    }

    // Each damage of the same key is kept beside the others: no copy replaces an earlier one.
    QByteArrayList kept;
    QStringList asideNames;
    for (int round = 0; round < 3; ++round) {
        // Each round stores a new whole entry so there is a file to damage.
        ASSERT_TRUE(cache.setObject(QVariant(round), key, 600));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Cutting 2, 3 and then 4 bytes makes each damaged file different, which lets the checks
        // below tell the copies apart.
        f.resize(f.size() - 2 - round);
        f.close();
        kept << [&] { QFile r(file); r.open(QIODevice::ReadOnly); return r.readAll(); }();
        const std::optional<QString> aside = cache.setAsideDamagedForKey(key);
        ASSERT_TRUE(aside);
        asideNames << *aside;
        // Setting aside moves the file, so no entry file remains under the key's name.
        EXPECT_FALSE(QFile::exists(file));
    }
    // Later copies get a counter, .damaged.1 and then .damaged.2, instead of replacing the first
    // copy.
    EXPECT_EQ(asideNames, (QStringList{file + QStringLiteral(".damaged"), file + QStringLiteral(".damaged.1"),
                                       file + QStringLiteral(".damaged.2")}));
    // Each copy set aside must hold exactly the bytes of its own round.
    for (int i = 0; i < 3; ++i) {
        QFile r(asideNames.at(i));
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        EXPECT_EQ(r.readAll(), kept.at(i)) << i;
    }
}

// Entries written before the header had its check are still read, and still expire.
TEST(ObjectCache, EntriesOfTheFormerFormatAreStillRead)
{
    ObjectCache cache(QDir(Paths::caches()).filePath(QStringLiteral("former")));
    // Writes an entry by hand in the header layout without a check: magic, version 1, key, expiry
    // in milliseconds since the epoch, then the archived value.
    const auto writeFormer = [&](const QString &key, qint64 expiresMs) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Pins the stream version, so the layout written does not depend on the Qt version that
        // runs the test.
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(0x4B4F4345u) << quint16(1) << key << expiresMs
            << *KeyedArchiver::archivedData(QVariant(QStringLiteral("kept")));
        QFile f(QDir(cache.folder()).filePath(
            QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) + QStringLiteral(".cache")));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // This cache is given no clock, so the expiries are set from the real current time.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(writeFormer(QStringLiteral("live"), nowMs + 600000));
    // Expired one second before the test starts.
    ASSERT_TRUE(writeFormer(QStringLiteral("old"), nowMs - 1000));
    EXPECT_EQ(cache.objectForKey(QStringLiteral("live")).toString(), QStringLiteral("kept"));
    EXPECT_FALSE(cache.isDamagedForKey(QStringLiteral("live")));
    EXPECT_FALSE(cache.objectForKey(QStringLiteral("old")).isValid());
    EXPECT_FALSE(cache.isDamagedForKey(QStringLiteral("old")));
    // Reading an expired entry deletes its file, unlike a damaged one, which reading leaves in
    // place.
    EXPECT_FALSE(cache.hasFileForKey(QStringLiteral("old")));
    EXPECT_EQ(cache.keys(), QStringList{QStringLiteral("live")});
}

#include "ObjectCacheTest.moc"
