/*
 * Tests the region store behind CityDataManager's default manager: provinces, cities and counties,
 * their pinyin letter index, full names looked up from county codes, the fetch calls with their
 * argument checks, and behaviour without a usable store. RegionStore tests read the store
 * generated into the build's package; the first context request copies that store into the
 * documents folder. RegionFixtureStore instead writes its own small store to the documents folder
 * in SetUp, and its tests show that an existing documents copy is opened in place of the package
 * store. The final tests swap in an empty package or write unusable files as the documents copy,
 * then expect empty results, log messages and no visible window.
 */
#include "RefdataFixture.h"

#include "core/refdata/CityDataManager.h"
#include "core/refdata/Region.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWindow>
#include <gtest/gtest.h>
#include <thread>

using refdatatest::LogCapture;
using refdatatest::makeStore;
using refdatatest::PackageSwap;
using refdatatest::writeFile;

namespace {

// Path of the documents copy that the manager opens.
QString documentsStore() { return kit::Paths::documents() + QStringLiteral("/cityData.sqlite"); }

template <class T>
QStringList names(const QList<T> &objects)
{
    QStringList list;
    for (const T &o : objects)
        list.append(o.name());
    return list;
}

QStringList letters(const char *s)
{
    QStringList list;
    for (; *s; ++s)
        list.append(QString(QLatin1Char(*s)));
    return list;
}

std::optional<Province> provinceNamed(const QString &name)
{
    // Finds a province by its exact name in the default manager's context; empty when no province
    // has that name.
    return Province::findAnObjectWithPredicate(Predicate::equals(QStringLiteral("name"), name),
                                               CityDataManager::defaultManager()->context());
}

std::optional<City> cityNamed(const Province &province, const QString &name)
{
    // Searches the province's cities linearly and returns the first one with that name, or
    // nullopt.
    for (const City &c : province.cities())
        if (c.name() == name)
            return c;
    return std::nullopt;
}

// --- The store built from the real division data -------------------------------------------

class RegionStore : public refdatatest::RefdataTest {};

TEST_F(RegionStore, FirstUseCopiesThePackageStoreToDocuments)
{
    // The documents copy must not exist before the first context request, and must exist
    // afterwards with no leftover .part file. defaultManager returns the same manager on every
    // call.
    ASSERT_FALSE(QFileInfo::exists(documentsStore()));
    ASSERT_TRUE(CityDataManager::defaultManager()->context());
    EXPECT_TRUE(QFileInfo::exists(documentsStore()));
    EXPECT_FALSE(QFileInfo::exists(documentsStore() + QStringLiteral(".part")));
    EXPECT_EQ(CityDataManager::defaultManager(), CityDataManager::defaultManager());

    const auto context = CityDataManager::defaultManager()->context();
    EXPECT_EQ(Province::findAllObjectsInManagedObjectContext(context)->size(), 31);
    EXPECT_EQ(City::findAllObjectsInManagedObjectContext(context)->size(), 342);
    EXPECT_EQ(County::findAllObjectsInManagedObjectContext(context)->size(), 3056);
}

TEST_F(RegionStore, ProvincesAreFiledByPinyinWithChongqingUnderC)
{
    // The index lists only letters that have provinces. Chongqing sits under C, and the H
    // provinces come in full-pinyin order: HAINAN, HEBEI, HEILONGJIANG, HENAN, HUBEI, HUNAN.
    EXPECT_EQ(Province::provinceSectionIndexTitles(), letters("ABCFGHJLNQSTXYZ"));
    EXPECT_EQ(names(Province::provincesWithFirstLetter(QStringLiteral("C"))), QStringList{QStringLiteral("重庆市")});
    EXPECT_EQ(names(Province::provincesWithFirstLetter(QStringLiteral("H"))),
              (QStringList{QStringLiteral("海南省"), QStringLiteral("河北省"), QStringLiteral("黑龙江省"),
                           QStringLiteral("河南省"), QStringLiteral("湖北省"), QStringLiteral("湖南省")}));
    // Every province is listed under exactly one letter of the index.
    QStringList all;
    for (const QString &letter : Province::provinceSectionIndexTitles())
        all += names(Province::provincesWithFirstLetter(letter));
    EXPECT_EQ(all.size(), 31);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 31);

    // Only a single upper-case index letter selects provinces: #, lower case, empty text, two
    // letters and a Chinese character all give an empty list.
    for (const char *notALetter : {"#", "c", "h", "", "HE", "重"})
        EXPECT_TRUE(Province::provincesWithFirstLetter(QString::fromUtf8(notALetter)).isEmpty()) << notALetter;
}

TEST_F(RegionStore, CitiesAndCountiesAreFiledByPinyin)
{
    const auto henan = provinceNamed(QStringLiteral("河南省"));
    ASSERT_TRUE(henan);
    EXPECT_EQ(henan->fullPinyin(), QStringLiteral("HENANSHENG"));
    EXPECT_EQ(names(henan->citiesWithFirstLetter(QStringLiteral("Z"))),
              (QStringList{QStringLiteral("郑州市"), QStringLiteral("周口市"), QStringLiteral("驻马店市")}));

    const auto zhengzhou = cityNamed(*henan, QStringLiteral("郑州市"));
    ASSERT_TRUE(zhengzhou);
    EXPECT_EQ(zhengzhou->province()->name(), QStringLiteral("河南省"));
    // 二七区 has no syllable for 二, so it is filed under the Q of 七.
    EXPECT_EQ(zhengzhou->countySectionIndexTitles(), letters("DGHJQSXZ"));
    EXPECT_EQ(names(zhengzhou->countiesWithFirstLetter(QStringLiteral("Q"))), QStringList{QStringLiteral("二七区")});
    // Z counties are ordered by full pinyin: ZHENGZHOUGAO… before ZHENGZHOUHANG… before
    // ZHENGZHOUJING…, then ZHONGMOU before ZHONGYUAN.
    EXPECT_EQ(names(zhengzhou->countiesWithFirstLetter(QStringLiteral("Z"))),
              (QStringList{QStringLiteral("郑州高新技术产业开发区"), QStringLiteral("郑州航空港经济综合实验区"),
                           QStringLiteral("郑州经济技术开发区"), QStringLiteral("中牟县"), QStringLiteral("中原区")}));

    const auto chongqing = provinceNamed(QStringLiteral("重庆市"));
    ASSERT_TRUE(chongqing);
    EXPECT_EQ(chongqing->fullPinyin(), QStringLiteral("CHONGQING"));
    // Chongqing's cities file only under S and X, so none of them is read from 重 under Z.
    EXPECT_EQ(chongqing->citySectionIndexTitles(), letters("SX"));
}

TEST_F(RegionStore, CountyCodeGivesTheFullName)
{
    // A full six- or nine-digit code gives the province, city and county names joined together. An
    // unknown code, a four-digit prefix, empty or null input, and a code followed by quoted SQL
    // text all give a null string.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("410105"), QStringLiteral("河南省郑州市金水区")},
        {QStringLiteral("110101"), QStringLiteral("北京市市辖区东城区")},
        {QStringLiteral("500101"), QStringLiteral("重庆市市辖区万州区")},
        {QStringLiteral("441900003"), QStringLiteral("广东省东莞市东城街道")},
        {QStringLiteral("999999"), QString()},
        {QStringLiteral("4101"), QString()},               // a prefix is not a code
        {QStringLiteral(""), QString()},
        {QString(), QString()},
        {QStringLiteral("410105' OR '1'='1"), QString()},
    };
    for (const auto &[code, fullName] : cases) {
        const QString result = County::getCountyFullNameByCode(code);
        EXPECT_EQ(result, fullName) << code.toStdString();
        EXPECT_EQ(result.isNull(), fullName.isNull()) << code.toStdString();
    }
}

TEST_F(RegionStore, CodePrefixGivesProvinceAndCityWithItsInputBoundNotSpliced)
{
    // getCountyFullNameByCode2 treats its input as a code prefix and gives the province and city
    // of a matching county, so 410105 and 4102 both resolve. Quotes, SQL comments and the LIKE
    // wildcards % and _ match nothing, so the input is used as literal text.
    EXPECT_EQ(County::getCountyFullNameByCode2(QStringLiteral("410105")), QStringLiteral("河南省郑州市"));
    EXPECT_EQ(County::getCountyFullNameByCode2(QStringLiteral("4102")), QStringLiteral("河南省开封市"));
    for (const char *input : {"999", "' OR '1'='1", "') OR 1=1 --", "%", "_", "41%", "4_01"})
        EXPECT_TRUE(County::getCountyFullNameByCode2(QString::fromLatin1(input)).isNull()) << input;
    EXPECT_TRUE(County::getCountyFullNameByCode2(QString()).isNull());
    // The store is intact afterwards.
    EXPECT_EQ(County::findAllObjectsInManagedObjectContext(CityDataManager::defaultManager()->context())->size(), 3056);
}

// --- A small store of our own in the documents folder ----------------------------------------

const QByteArray kFixture = R"([
 {"name":"重庆市","region":[{"name":"市辖区","region":[{"name":"渝中区","code":"500103"}]}]},
 {"name":"承德省","region":[
   {"name":"重庆新区","region":[]},
   {"name":"长治市","region":[{"name":"甲县","code":"990001"}]},
   {"name":"赤峰市","region":[{"name":"乙县","code":"990001"},{"name":"＃＃","code":"990002"},
                              {"name":"1号区","code":"990003"},{"name":"二道区","code":"990004"}]}]},
 {"name":"成都省","region":[]},
 {"name":"澳门省","region":[]},
 {"name":"＃＃","region":[]}
])";

// Runs the base checks, then imports kFixture into the documents folder before any test code runs.
// The store holds five provinces and six counties, two of them sharing code 990001, plus a
// province and a county named only with full-width symbols.
class RegionFixtureStore : public refdatatest::RefdataTest {
protected:
    void SetUp() override
    {
        refdatatest::RefdataTest::SetUp();
        makeStore(documentsStore(), kFixture);
    }
};

TEST_F(RegionFixtureStore, AnExistingDocumentsCopyIsUsedWhateverThePackageHolds)
{
    // Only A (澳门省) and C appear in the index, and a real county code finds nothing, because the
    // documents copy is read instead of the package store.
    EXPECT_EQ(Province::provinceSectionIndexTitles(), letters("AC"));
    EXPECT_EQ(County::getCountyFullNameByCode(QStringLiteral("410105")), QString());
    EXPECT_EQ(County::getCountyFullNameByCode(QStringLiteral("500103")), QStringLiteral("重庆市市辖区渝中区"));
}

TEST_F(RegionFixtureStore, ChongqingIsFiledUnderCAfterTheOtherCEntries)
{
    // CHENGDE, CHENGDU and CHONGQING sort by full pinyin, so Chongqing comes last under C. Inside
    // 承德省, 重庆新区 is also read as CHONG, giving CHANGZHI < CHIFENG < CHONGQINGXINQU and nothing
    // under Z.
    EXPECT_EQ(names(Province::provincesWithFirstLetter(QStringLiteral("C"))),
              (QStringList{QStringLiteral("承德省"), QStringLiteral("成都省"), QStringLiteral("重庆市")}));
    const auto chengde = provinceNamed(QStringLiteral("承德省"));
    ASSERT_TRUE(chengde);
    EXPECT_EQ(chengde->citySectionIndexTitles(), letters("C"));
    EXPECT_EQ(names(chengde->citiesWithFirstLetter(QStringLiteral("C"))),
              (QStringList{QStringLiteral("长治市"), QStringLiteral("赤峰市"), QStringLiteral("重庆新区")}));
    EXPECT_TRUE(chengde->citiesWithFirstLetter(QStringLiteral("Z")).isEmpty());
}

TEST_F(RegionFixtureStore, NamesWithoutALetterAndLettersWithoutEntriesAreLeftOut)
{
    // "＃＃" converts to nothing and "1号区" begins with a digit: neither is listed anywhere.
    const auto chengde = provinceNamed(QStringLiteral("承德省"));
    ASSERT_TRUE(chengde);
    const auto chifeng = cityNamed(*chengde, QStringLiteral("赤峰市"));
    ASSERT_TRUE(chifeng);
    // All four counties exist, but only two are indexed: 二道区 under D, because 二 has no syllable
    // and the name converts to DAOQU, and 乙县 under Y.
    EXPECT_EQ(chifeng->counties().size(), 4);
    EXPECT_EQ(chifeng->countySectionIndexTitles(), letters("DY"));
    QStringList listed;
    for (const QString &letter : chifeng->countySectionIndexTitles())
        listed += names(chifeng->countiesWithFirstLetter(letter));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("二道区"), QStringLiteral("乙县")}));

    // A province without cities has an empty city index, and the symbol-named province appears
    // under no letter from A to Z.
    const auto chengdu = provinceNamed(QStringLiteral("成都省"));
    ASSERT_TRUE(chengdu);
    EXPECT_TRUE(chengdu->cities().isEmpty());
    EXPECT_TRUE(chengdu->citySectionIndexTitles().isEmpty());
    for (const QString &letter : letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        for (const Province &p : Province::provincesWithFirstLetter(letter))
            EXPECT_NE(p.name(), QStringLiteral("＃＃"));
}

TEST_F(RegionFixtureStore, DuplicateCodesGiveTheLastCountyFetched)
{
    // 甲县 and 乙县 both have code 990001, and the lookup gives 乙县. An empty prefix matches every
    // county, and the result is the province and city of the last county fetched, which here lies
    // in 赤峰市.
    EXPECT_EQ(County::getCountyFullNameByCode(QStringLiteral("990001")), QStringLiteral("承德省赤峰市乙县"));
    EXPECT_EQ(County::getCountyFullNameByCode2(QStringLiteral("99")), QStringLiteral("承德省赤峰市"));
    EXPECT_EQ(County::getCountyFullNameByCode2(QStringLiteral("")), QStringLiteral("承德省赤峰市"));
}

TEST_F(RegionFixtureStore, FetchesOrderByTheirDescriptorsAndCheckTheirArguments)
{
    const auto context = CityDataManager::defaultManager()->context();
    // Copies the province pinyin sort, flips it to descending and applies it to counties, so the
    // five 99000 counties come back in reverse order of their fullPinyin values.
    SortDescriptor byPinyinDescending = Province::fullPinyinSort();
    byPinyinDescending.ascending = false;
    const auto counties = County::findAllObjectsWithPredicate(Predicate::beginsWith(QStringLiteral("code"), QStringLiteral("99000")),
                                                              {byPinyinDescending}, context);
    ASSERT_TRUE(counties);
    // YIXIAN, JIAXIAN, DAOQU, 1HAOQU, "" (code-unit order, reversed).
    EXPECT_EQ(names(*counties), (QStringList{QStringLiteral("乙县"), QStringLiteral("甲县"), QStringLiteral("二道区"),
                                            QStringLiteral("1号区"), QStringLiteral("＃＃")}));

    // A null context or null predicate makes the find calls return nothing and log a message. A
    // predicate on a name that is not a column makes the fetch fail with an error log, and the
    // County table still holds all six rows afterwards.
    LogCapture log;
    EXPECT_FALSE(County::findAllObjectsWithPredicate(std::nullopt, {}, nullptr));
    EXPECT_TRUE(log.text().contains(QStringLiteral("查询时 managedObjectContext 不能为空")));
    EXPECT_FALSE(County::findAnObjectWithPredicate(std::nullopt, context));
    EXPECT_FALSE(County::findAnObjectWithPredicate(Predicate::equals(QStringLiteral("code"), QStringLiteral("990001")), nullptr));
    EXPECT_TRUE(log.text().contains(QStringLiteral("唯一查询时传入的predicate 或 managedObejctContext不能为空")));
    EXPECT_FALSE(County::findAllObjectsWithPredicate(Predicate::equals(QStringLiteral("code; DROP TABLE County"), 1), {}, context));
    EXPECT_TRUE(log.text().contains(QStringLiteral("查询时出错:")));
    EXPECT_EQ(County::findAllObjectsInManagedObjectContext(context)->size(), 6);
}

TEST_F(RegionFixtureStore, TheContextRefusesOtherThreads)
{
    const auto context = CityDataManager::defaultManager()->context();
    ASSERT_TRUE(context);
    // Starts as an empty list rather than nullopt, so an empty result can only come from the other
    // thread's fetch.
    std::optional<QList<ObjectRecord>> fromOtherThread = QList<ObjectRecord>();
    // A fetch made on another thread must give nullopt, while the same fetch on the test's own
    // thread returns the five provinces.
    std::thread([&] { fromOtherThread = context->fetch(QStringLiteral("Province"), std::nullopt, {}); }).join();
    EXPECT_FALSE(fromOtherThread);
    EXPECT_EQ(context->fetch(QStringLiteral("Province"), std::nullopt, {})->size(), 5);
}

TEST(RegionImporter, AFailedImportLeavesTheStoreEmpty)
{
    // Imports a JSON object, truncated JSON, empty text and a missing file into one fresh store.
    // Each import fails, and none of them leaves provinces or unsaved changes behind.
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("cityCode.json"));
    auto context = ManagedObjectContext::createStore(dir.filePath(QStringLiteral("store.sqlite")));
    ASSERT_TRUE(context);
    for (const QByteArray &text : {QByteArray("{\"name\":\"河南省\"}"), QByteArray("[{\"name\":\"河南省\""), QByteArray()}) {
        writeFile(json, text);
        EXPECT_FALSE(CityDataManager::parseJSONDataToCoreData(json, context)) << text.constData();
    }
    EXPECT_FALSE(CityDataManager::parseJSONDataToCoreData(dir.filePath(QStringLiteral("missing.json")), context));
    EXPECT_TRUE(Province::findAllObjectsInManagedObjectContext(context)->isEmpty());
    EXPECT_FALSE(context->hasChanges());
}

// --- Without a usable store -----------------------------------------------------------------

void expectEmptyRegionsWithoutAlert()
{
    // The state without a usable store: no context, an empty index and empty lists, null full
    // names, and no visible top-level window, so the failure is only logged.
    EXPECT_FALSE(CityDataManager::defaultManager()->context());
    EXPECT_TRUE(Province::provinceSectionIndexTitles().isEmpty());
    EXPECT_TRUE(Province::provincesWithFirstLetter(QStringLiteral("H")).isEmpty());
    EXPECT_TRUE(County::getCountyFullNameByCode(QStringLiteral("410105")).isNull());
    EXPECT_TRUE(County::getCountyFullNameByCode2(QStringLiteral("41")).isNull());
    for (QWindow *w : QGuiApplication::topLevelWindows())
        EXPECT_FALSE(w->isVisible()) << "nothing is shown to the user";
}

TEST(RegionStoreMissing, NoPackageStoreGivesEmptyListsWithoutAnAlert)
{
    // An empty package folder leaves nothing to copy, so the manager logs the failed copy and
    // creates no documents file.
    QTemporaryDir emptyPackage;
    PackageSwap swap(emptyPackage.path());
    LogCapture log;
    expectEmptyRegionsWithoutAlert();
    EXPECT_TRUE(log.text().contains(QStringLiteral("拷贝城市数据库失败,")));
    EXPECT_FALSE(QFileInfo::exists(documentsStore()));
    // The manager keeps its empty context for the process (here: the sandbox).
    EXPECT_FALSE(CityDataManager::defaultManager()->context());
}

TEST(RegionStoreMissing, AnUnusableDocumentsCopyGivesEmptyListsWithoutAnAlert)
{
    // Makes a real store file and drops its County table, then uses two different documents
    // copies: its bytes and plain text. Before each one the sandbox is reset so the manager opens
    // the new file, and each must give the empty state and a log about adding the persistent
    // store.
    QTemporaryDir dir;
    const QString partialStore = dir.filePath(QStringLiteral("partial.sqlite"));
    {
        auto context = ManagedObjectContext::createStore(partialStore);
        ASSERT_TRUE(context);
    }
    {
        // A store from elsewhere, without the region entities.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(partialStore);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("DROP TABLE County"));
        db.close();
    }
    // The connection is removed only after its QSqlDatabase object has gone out of scope, so no
    // handle to it is still held when it is released.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QFile store(partialStore);
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray partialBytes = store.readAll();

    for (const QByteArray &bytes : {QByteArray("not a database, just text\n"), partialBytes}) {
        kit::Sandbox::reset(test::sandboxHome());
        writeFile(documentsStore(), bytes);
        LogCapture log;
        expectEmptyRegionsWithoutAlert();
        EXPECT_TRUE(log.text().contains(QStringLiteral("不能添加PersistentStore,")));
    }
}

} // namespace
