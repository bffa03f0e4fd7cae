// The merchant application record, saved to the object cache and loaded again, as every onboarding
// step does on each exit - against the bare form of the same work: the same values written
// through QDataStream into a QSaveFile (atomic, as the cache writes) and read back from the file.
//
// The record is full: every field set, sixteen upload states, the audit marks and the opened marks
// of a correction. The two sides take turns in each iteration, so that both meet the same load of
// the machine; the ratio of their medians is printed after the table (target: at most 1.5).
#include "core/AccountInfo.h"
#include "core/merchants/MerchantsInfo.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QMetaProperty>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <cstdio>
#include <vector>

namespace {

// Times saving one fully filled merchant record through its object cache and loading it back by
// key, against writing the same values with QDataStream into a QSaveFile and reading them back.
// fullRecord builds the record, plainCopy flattens it by property type into a PlainRecord, and
// writePlain and readPlain stream that in one fixed field order. recordSaveAndLoad and
// plainSaveAndLoad each make one round trip; two benchmarks time each side alone over five
// repetitions, and BM_SideBySide alternates them in one loop and leaves the ratio of their median
// times in sideBySideRatio. RatioReporter gathers the repetition medians and prints every ratio
// after the table. main must set workDir before the benchmarks run, since two of them build their
// file paths from it.
QTemporaryDir *workDir = nullptr;
// Used both as the record's member id and as the id recordSaveAndLoad loads with, so the two uses
// must stay the same value.
const QString kKey = QStringLiteral("1001_13912345678");

// A correction of a merchant with every field filled as the screens fill them.
MerchantsInfo::Ptr fullRecord()
{
    auto r = std::make_shared<MerchantsInfo>();
    r->setMemberId(kKey);
    r->setAuditStatus(false);
    r->setIsAddPic(true);
    r->setMerchantType(2);
    r->setOriginalMerchantType(1);
    r->setCreateTime(QStringLiteral("2026-02-27 10:15"));
    r->setPayDayLimited(QStringLiteral("50,000"));
    r->setAccount(QStringLiteral("13912345678"));
    r->setApplierName(QStringLiteral("张晓明"));
    r->setIdentifyID(QStringLiteral("41010519880315002X"));
    r->setBusinessScope(12);
    r->setMCCTypeName(QStringLiteral("民生类"));
    r->setCodeid(QStringLiteral("03"));
    r->setMCCName(QStringLiteral("兽医服务"));
    r->setMCCcode(QStringLiteral("0742"));
    r->setBusinessScopeName(QStringLiteral("宠物医疗"));
    r->setHasOrganizationCode(true);
    r->setHasTaxRegistrationCertificate(true);
    r->setMerchantShopName(QStringLiteral("郑州市金水区晓明宠物诊所"));
    r->setBusinessLicenceCodeNumber(QStringLiteral("91410105MA3X8K2Q1N"));
    r->setOrganizationCodeNumber(QStringLiteral("MA3X8K2Q-1"));
    r->setTaxRegistrationCertificateNumber(QStringLiteral("410105MA3X8K2Q1N"));
    r->merchantShopAddress()->setCountyCode(QStringLiteral("410105"));
    r->merchantShopAddress()->setCountyName(QStringLiteral("河南省郑州市金水区"));
    r->merchantShopAddress()->setDetailAddress(QStringLiteral("花园路38号院1号楼104"));
    r->setLocationProvinceStr(QStringLiteral("河南省"));
    r->setLocationCityStr(QStringLiteral("郑州市"));
    r->setBankAccountNameSelectType(3);
    r->setAccountBankCityCode(QStringLiteral("410100"));
    r->setAccountBankCityName(QStringLiteral("河南省郑州市"));
    r->setBankName(QStringLiteral("中国工商银行"));
    r->setAccountNumber(QStringLiteral("6222021702041234567"));
    r->setAccountBankCode(QStringLiteral("102"));
    r->setAccountBranchBankID(QStringLiteral("102491000056"));
    r->setAccountBranchBankName(QStringLiteral("中国工商银行郑州花园路支行"));
    QStringList taken;
    // Every fifth photo is marked "0" and the rest "1"; for i = 0..4 this gives 1, 1, 1, 1, 0.
    for (int i = 0; i < MerchantsPhotoCount; ++i)
        taken.append(i % 5 == 4 ? QStringLiteral("0") : QStringLiteral("1"));
    r->setIsTakePictre(taken);
    r->setSettlementRate(QStringLiteral("3"));
    r->setSettlementRateName(QStringLiteral("0.60%"));
    r->setSettlementCycle(QStringLiteral("1"));
    r->setSettlementCycleName(QStringLiteral("1"));
    r->setSnNumber(QStringLiteral("000012345678"));
    r->setNotes(QStringLiteral("周末照常营业"));
    r->setMerchantId(QStringLiteral("20931"));
    r->setRejectReason(QStringLiteral("银行卡号与开户名不符；店铺门头照不清晰"));
    for (int i = 0; i < MerchantsPhotoCount; ++i) {
        r->setBackImagePath(i, QStringLiteral("/upload/mch/202602/13912345678/%1_0227101533.jpg")
                                   .arg(QString::fromLatin1(MerchantsInfo::photo(i).serverKey)));
        r->setImageSource(i, QStringLiteral("1"));
        // Photos whose index is a multiple of three (0, 3, 6, ...) stay not sent; the others are
        // marked sent.
        r->setImageUploadStatus(i % 3 ? MerchantsUploadSent : MerchantsUploadNotSent, i);
    }
    r->setBackContractSignImagePath(QStringLiteral("/upload/mch/202602/13912345678/signContract_0227101602.png"));
    // Set after the loop, so the record carries a failed state besides the sent and not-sent ones.
    r->setImageUploadStatus(MerchantsUploadFailed, MerchantsImageTextRecord);
    r->setAuditStatusDic(MerchantsInfo::parseAuditStatusDic(QJsonObject{
        {QStringLiteral("remark"), QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("bankAccout")}, {QStringLiteral("status"), 1}},
                                              QJsonObject{{QStringLiteral("field"), QStringLiteral("picture2")}, {QStringLiteral("status"), 1}}}}}));
    r->errorClickedDic();
    r->setErrorClickedForKey(MerchantAuditKeyBankAccout);
    return r;
}

// ---- the bare side: the same values in plain containers, streamed by hand ----

struct PlainRecord {
    // Values are appended in propertyNames order, so positions follow that order and carry no
    // field names.
    QList<QString> texts;   // every text field, the address's three included
    QList<int> numbers;     // every int field
    QList<bool> flags;      // every BOOL field
    QStringList taken;
    QList<int> states;
    QMap<QString, bool> marks;
    QMap<QString, bool> opened;
};

PlainRecord plainCopy(const MerchantsInfo &record)
{
    PlainRecord p;
    // Only QString, int and bool properties are copied; any other type falls to the default branch
    // and is dropped.
    for (const QString &name : record.propertyNames()) {
        const QVariant v = record.value(name);
        switch (v.metaType().id()) {
        case QMetaType::QString: p.texts.append(v.toString()); break;
        case QMetaType::Int: p.numbers.append(v.toInt()); break;
        case QMetaType::Bool: p.flags.append(v.toBool()); break;
        default: break;
        }
    }
    const auto address = record.merchantShopAddress();
    // The address fields are reached through merchantShopAddress, not the property loop, so they
    // are appended after it.
    p.texts << address->countyName() << address->countyCode() << address->detailAddress();
    p.taken = record.isTakePictre();
    p.states = record.imageUploadStatus();
    for (auto it = record.auditStatusDic()->cbegin(); it != record.auditStatusDic()->cend(); ++it)
        p.marks.insert(it.key(), it.value().toBool());
    // The opened marks are iterated on a local copy rather than on the const record.
    MerchantsInfo copy(record);
    for (auto it = copy.errorClickedDic().cbegin(); it != copy.errorClickedDic().cend(); ++it)
        p.opened.insert(it.key(), it.value().toBool());
    return p;
}

bool writePlain(const PlainRecord &p, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // Fixed so the byte layout does not depend on the running Qt; readPlain sets the same version
    // and must keep matching.
    out.setVersion(QDataStream::Qt_6_4);
    out << p.texts << p.numbers << p.flags << p.taken << p.states << p.marks << p.opened;
    // The && skips commit when the stream failed, and a QSaveFile that is never committed leaves
    // any existing file at the path untouched.
    return out.status() == QDataStream::Ok && file.commit();
}

bool readPlain(PlainRecord &p, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    in >> p.texts >> p.numbers >> p.flags >> p.taken >> p.states >> p.marks >> p.opened;
    return in.status() == QDataStream::Ok;
}

// ---- the two sides ----

bool recordSaveAndLoad(const MerchantsInfo &record)
{
    if (!record.saveToCache())
        return false;
    const auto loaded = MerchantsInfo::loadMerchantsInfoWithMemberId(kKey);
    benchmark::DoNotOptimize(loaded.get());
    // A save that succeeds but loads nothing still counts as a failed round.
    return loaded != nullptr;
}

bool plainSaveAndLoad(const PlainRecord &values, const QString &path)
{
    PlainRecord back;
    // Short-circuits, so readPlain runs only after a successful write.
    const bool ok = writePlain(values, path) && readPlain(back, path);
    benchmark::DoNotOptimize(back.texts.data());
    // Success is judged by the text count alone; the values themselves are not compared.
    return ok && back.texts.size() == values.texts.size();
}

void BM_RecordSaveAndLoad(benchmark::State &state)
{
    const auto record = fullRecord();
    // A failed round marks the run with an error and the loop goes on.
    for (auto _ : state)
        if (!recordSaveAndLoad(*record))
            state.SkipWithError("the record was not saved or loaded");
}
// Five repetitions with only the aggregates reported; RatioReporter reads their median rows.
BENCHMARK(BM_RecordSaveAndLoad)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_QSaveFileDataStream(benchmark::State &state)
{
    // Built once, outside the timed loop, so only the write and read are measured.
    const PlainRecord values = plainCopy(*fullRecord());
    const QString path = workDir->filePath(QStringLiteral("plain.bin"));
    for (auto _ : state)
        if (!plainSaveAndLoad(values, path))
            state.SkipWithError("the plain file was not written or read");
}
BENCHMARK(BM_QSaveFileDataStream)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- the two in turn ----

double sideBySideRatio = 0;

void BM_SideBySide(benchmark::State &state)
{
    const auto record = fullRecord();
    const PlainRecord values = plainCopy(*record);
    const QString path = workDir->filePath(QStringLiteral("plain-side.bin"));
    std::vector<double> oursUs, bareUs;
    bool first = true;
    for (auto _ : state) {
        // Alternate which side goes first, so that neither always follows the other's writes.
        double us[2] = {0, 0};
        // The first iteration runs the record side then the plain side, the next the plain side
        // then the record side, and so on.
        const int order[2] = {first ? 0 : 1, first ? 1 : 0};
        for (int side : order) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = side == 0 ? recordSaveAndLoad(*record) : plainSaveAndLoad(values, path);
            // Wall-clock microseconds for the whole save and load of one side, file-system waits
            // included.
            us[side] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            if (!ok)
                state.SkipWithError("a side failed");
        }
        first = !first;
        oursUs.push_back(us[0]);
        bareUs.push_back(us[1]);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        // For an even count the upper middle is taken: with four samples, sorted index 2; an empty
        // list gives 0.
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double o = median(oursUs), b = median(bareUs);
    state.counters["record_us"] = o;
    state.counters["qdatastream_us"] = b;
    state.counters["ratio"] = b > 0 ? o / b : 0;
    // The library may call this function several times while it grows the iteration count toward
    // the two-second minimum, so the value left here is the one from the last call; 0 when the
    // bare median is 0.
    sideBySideRatio = b > 0 ? o / b : 0;
}
// Runs until at least two seconds of iterations have passed instead of a fixed count.
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The table is printed first; the medians are collected afterwards from the same runs.
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                // Keyed by function name; only error-free median aggregates are kept, both in real
                // and in CPU time.
                medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpuMedians_[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Printed even when BM_SideBySide did not run, in which case the value is still 0.
        std::printf("\nmerchant record save + load / QSaveFile + QDataStream of the same values: %.2f (target <= 1.5)\n",
                    sideBySideRatio);
        const auto ours = medians_.find("BM_RecordSaveAndLoad");
        const auto bare = medians_.find("BM_QSaveFileDataStream");
        // Skipped when either separate benchmark was filtered out or errored, or the bare median
        // is 0.
        if (ours != medians_.end() && bare != medians_.end() && bare->second > 0)
            std::printf("  separate runs (medians of 5): %.2f\n", ours->second / bare->second);
        // Both sides wait for the file system's sync of the new file; their own work shows in CPU time.
        const double bareCpu = cpuMedians_["BM_QSaveFileDataStream"];
        // operator[] inserts 0 for a missing name, so this line is skipped when the bare benchmark
        // has no median.
        if (bareCpu > 0)
            std::printf("  CPU time alone (medians of 5): %.2f\n", cpuMedians_["BM_RecordSaveAndLoad"] / bareCpu);
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> cpuMedians_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Points at a local of main; valid only because every benchmark runs before main returns.
    workDir = &dir;
    // The sandbox home lies inside the temporary directory, which is removed when dir is destroyed
    // at the end of main.
    kit::Sandbox::reset(dir.filePath(QStringLiteral("home")));
    AccountInfo::sharedAccountInfo()->setMemberId(1001);
    AccountInfo::sharedAccountInfo()->setAccountName(QStringLiteral("demo"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing the reporter makes its Finalize print the ratios once all runs are reported.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
