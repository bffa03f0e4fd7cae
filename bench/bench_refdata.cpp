// Reference data speed: pinyin of every region name against ICU's Han-Latin transliterator (the
// two taking turns, bench/SideBySide.h), the region pickers' letter lists, and the card-BIN
// lookup. Run from the build tree (the region store and the card table are read from
// <build>/bundle, or $MIRAVO_BUNDLE).
#include "core/refdata/CardBin.h"
#include "core/refdata/ChineseToPinyin.h"
#include "core/refdata/CityDataManager.h"
#include "core/refdata/Region.h"
#include "platform/Paths.h"
#include "SideBySide.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

// The names are gathered once in main before any benchmark runs, and the pinyin benchmark then
// reads this same list on every round.
QStringList &regionNames()
{
    static QStringList names;
    return names;
}

// Provinces come first, then cities, then counties. With no store context, or when a query yields
// nothing, the list gains nothing from that step, and main then stops with exit code 1.
void collectRegionNames()
{
    const auto context = CityDataManager::defaultManager()->context();
    if (!context)
        return;
    for (const Province &p : Province::findAllObjectsInManagedObjectContext(context).value_or(QList<Province>()))
        regionNames().append(p.name());
    for (const City &c : City::findAllObjectsInManagedObjectContext(context).value_or(QList<City>()))
        regionNames().append(c.name());
    for (const County &c : County::findAllObjectsInManagedObjectContext(context).value_or(QList<County>()))
        regionNames().append(c.name());
}

// This lives at namespace scope so that main can read the measured ratio after all benchmarks have
// finished.
bench::SideBySide pinyinAgainstIcu;

// Pinyin of every region name and ICU's Han-Latin transliteration of them, taking turns.
void BM_PinyinVsIcuHanLatinOfRegionNames(benchmark::State &state)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> hanLatin(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    // createInstance can fail through status or hand back null. Either way the benchmark is
    // skipped rather than dereferencing the transliterator.
    if (U_FAILURE(status) || !hanLatin) {
        state.SkipWithError("ICU has no Han-Latin transliterator");
        return;
    }
    pinyinAgainstIcu.run(
        state, bench::SideClock::ThreadCpu,
        [] {
            for (const QString &name : regionNames())
                benchmark::DoNotOptimize(ChineseToPinyin::pinyinFromChiniseString(name));
        },
        [&] {
            for (const QString &name : regionNames()) {
                // QString holds UTF-16 like UChar, and size() counts UTF-16 code units, so the ICU
                // string gets the exact length. The conversion below then replaces text in place.
                icu::UnicodeString text(reinterpret_cast<const UChar *>(name.utf16()), int32_t(name.size()));
                hanLatin->transliterate(text);
                benchmark::DoNotOptimize(text);
            }
        });
    // Each iteration converts every name once on each side, hence the factor 2. For example, 10
    // iterations over 3,000 names count 60,000 items.
    state.SetItemsProcessed(state.iterations() * regionNames().size() * 2);
    state.counters["names"] = double(regionNames().size());
}
BENCHMARK(BM_PinyinVsIcuHanLatinOfRegionNames)->Unit(benchmark::kMillisecond)->Iterations(10);

// The province picker: the index letters (built afresh) and every letter's province list.
void BM_ProvinceIndexAndLetterLists(benchmark::State &state)
{
    for (auto _ : state) {
        // Clearing the caches inside the loop makes every iteration rebuild the index letters and
        // the letter lists, instead of timing cache hits.
        refdata::resetProvinceCaches();
        for (const QString &letter : Province::provinceSectionIndexTitles())
            benchmark::DoNotOptimize(Province::provincesWithFirstLetter(letter));
    }
}
BENCHMARK(BM_ProvinceIndexAndLetterLists)->Unit(benchmark::kMillisecond);

// The city picker of one province, then the county picker of one city: index and letter lists.
void BM_CityAndCountyLists(benchmark::State &state)
{
    const auto context = CityDataManager::defaultManager()->context();
    // henan is optional. The city search runs only when the province is found, so a missing
    // province and a missing city both end in the skip below.
    const auto henan = Province::findAnObjectWithPredicate(Predicate::equals(QStringLiteral("name"), QStringLiteral("河南省")), context);
    std::optional<City> zhengzhou;
    if (henan)
        for (const City &c : henan->cities())
            if (c.name() == QStringLiteral("郑州市"))
                zhengzhou = c;
    if (!zhengzhou) {
        state.SkipWithError("河南省郑州市 not in the store");
        return;
    }
    for (auto _ : state) {
        for (const QString &letter : henan->citySectionIndexTitles())
            benchmark::DoNotOptimize(henan->citiesWithFirstLetter(letter));
        for (const QString &letter : zhengzhou->countySectionIndexTitles())
            benchmark::DoNotOptimize(zhengzhou->countiesWithFirstLetter(letter));
    }
}
BENCHMARK(BM_CityAndCountyLists)->Unit(benchmark::kMicrosecond);

// One city's county lists alone.
void BM_CountyLists(benchmark::State &state)
{
    const auto county = County::findAnObjectWithPredicate(Predicate::equals(QStringLiteral("code"), QStringLiteral("410105")),
                                                          CityDataManager::defaultManager()->context());
    // A missing county leaves city empty, and so does a county whose city() yields nothing. Both
    // skip the benchmark.
    const auto city = county ? county->city() : std::nullopt;
    if (!city) {
        state.SkipWithError("county 410105 not in the store");
        return;
    }
    for (auto _ : state) {
        for (const QString &letter : city->countySectionIndexTitles())
            benchmark::DoNotOptimize(city->countiesWithFirstLetter(letter));
    }
}
BENCHMARK(BM_CountyLists)->Unit(benchmark::kMicrosecond);

void BM_CountyFullNameByCode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(County::getCountyFullNameByCode(QStringLiteral("410105")));
}
BENCHMARK(BM_CountyFullNameByCode)->Unit(benchmark::kMicrosecond);

// Card numbers whose bank is early in the table, late in it, and none.
void BM_CardBinLookup(benchmark::State &state)
{
    // state.range(0) indexes this array directly. The DenseRange(0, 4) registration below must
    // therefore stay within its five entries.
    static const char *const numbers[] = {"6210961234567890123", "6222021234567890123", "6223091100123456",
                                          "6228480402564890018", "1234567890123456"};
    const QString number = QString::fromLatin1(numbers[state.range(0)]);
    if (!CardBin::loadCardBin()) {
        state.SkipWithError("cardBin.plist not in the package");
        return;
    }
    // This untimed call keeps the one-time loading cost out of the measured loop.
    CardBin::cardBinFromCardNumber(number);   // the table is loaded once per process
    for (auto _ : state)
        benchmark::DoNotOptimize(CardBin::cardBinFromCardNumber(number));
    state.SetLabel(numbers[state.range(0)]);
}
// This registers one run per card number, with arguments 0 through 4.
BENCHMARK(BM_CardBinLookup)->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The bundle directory is derived from the executable's location only when MIRAVO_BUNDLE is
    // unset or empty.
    if (qEnvironmentVariableIsEmpty("MIRAVO_BUNDLE"))
        kit::Paths::setBundle(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bundle")).absolutePath());
    // The temporary home lasts until main returns and is then removed.
    QTemporaryDir home;
    kit::Paths::setHome(home.path());
    collectRegionNames();
    // An empty list means the region store could not be read. It is checked before
    // benchmark::Initialize, so nothing is measured against a missing store.
    if (regionNames().isEmpty()) {
        std::fprintf(stderr, "bench_refdata: no region store in %s\n", qPrintable(kit::Paths::bundle()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // ratio() is printed inverted as "times faster", so it is read as pinyin time over ICU time.
    // The > 0 test avoids dividing by zero when nothing was timed.
    if (pinyinAgainstIcu.measured() && pinyinAgainstIcu.ratio() > 0)
        std::printf("Pinyin of %lld region names: %.1f times faster than ICU Han-Latin (median rounds, target: at least 20)\n",
                    static_cast<long long>(regionNames().size()), 1.0 / pinyinAgainstIcu.ratio());
    benchmark::Shutdown();
    return 0;
}
