// Fuzzes the readers of the merchant replies: the detail of a rejected application (loaded into
// the shared record, cached, its photo folder named by the merchant's mobile), the business scopes
// of all three kinds, the settlement rates, the banks, the region the server gives for a position
// and the prospects with their remarks and addresses. The first byte picks the reply; the rest is
// its JSON body. Each must read what it can, never crash, and never name a photo folder outside
// the staff member's documents.
#include "core/DictionaryAdditions.h"
#include "core/merchants/Bank.h"
#include "core/merchants/BusinessScope.h"
#include "core/merchants/CoordinateToCity.h"
#include "core/merchants/MerchantsInfo.h"
#include "core/merchants/SettlementCycleRate.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "portfolio/prospects/LatentMerchant.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

volatile quint64 sink;
void use(qint64 v) { sink = sink * 31 + quint64(v); }

// The array a list reply holds: the body itself, or its `result`.
QJsonArray listOf(const QJsonDocument &doc)
{
    return doc.isArray() ? doc.array() : arrayValueForKey(doc.object(), u"result");
}

void merchantDetail(const QJsonDocument &doc)
{
    const QJsonObject detail = doc.object();
    use(MerchantsInfo::parseAuditStatusDic(detail).size());
    MerchantsInfo::parseMerchantsInfoAndAuditStatusFromDic(detail);
    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    if (!record)
        return;
    const QString folder = record->merchantsImageFileFolder();
    const QString documents = kit::Paths::documents() + QLatin1Char('/');
    if (!folder.isEmpty()
        && (!folder.startsWith(documents) || folder.mid(documents.size()).split(QLatin1Char('/')).contains(QStringLiteral(".."))))
        __builtin_trap();
    for (int key = 0; key <= 42; ++key)
        use(record->auditStatusForKey(key));
    // Leaves nothing behind for the next input: neither the record nor its cache entry and folder.
    record->deleteFromCache();
    MerchantsInfo::deleteFromMemory();
}

void businessScopes(const QJsonDocument &doc, uint8_t kind)
{
    static const BusinessScope::Source sources[] = {BusinessScope::Source::ServiceScope, BusinessScope::Source::MccGroup,
                                                    BusinessScope::Source::Mcc};
    const auto scopes = BusinessScope::parseBusinessScopes(listOf(doc), sources[kind % 3]);
    for (const auto &s : scopes)
        if (!s)
            __builtin_trap();
    for (const QJsonValue &v : listOf(doc))
        use(BusinessScope::mccCodeText(v.toObject().value(QStringLiteral("code"))).size());
}

void settlementRates(const QJsonDocument &doc)
{
    for (const auto &r : SettlementCycleRate::parseSettlementCycleRates(listOf(doc))) {
        if (!r)
            __builtin_trap();
        use(SettlementCycleRate::cycleText(r->cyclesName()).size() + r->name().size());
    }
}

void banks(const QJsonDocument &doc)
{
    for (const auto &b : Bank::parseBanksFromRawArray(listOf(doc))) {
        if (!b)
            __builtin_trap();
        use(b->bankCode().size());
    }
}

void locatedRegion(const QJsonDocument &doc)
{
    const QJsonValue result = doc.object().value(QStringLiteral("result"));
    const auto region = CoordinateToCity::fromResult(result);
    if (region)
        use(region->districtCode().size() + region->cityName().size());
    else if (result.isObject())
        __builtin_trap();   // an object always gives a region
}

void prospects(const QJsonDocument &doc)
{
    const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : doc.object().value(QStringLiteral("result"));
    for (const LatentMerchant &m : LatentMerchant::listFromJson(value)) {
        use(m.shownUpdateTime().size());
        use(LatentMerchantStatusText::listName(m.status).size() + LatentMerchantStatusText::followUpName(m.status).size());
        const LatentMerchantAddress::Parts parts = LatentMerchantAddress::read(m.merchantAddr);
        use(LatentMerchantAddress::compose(parts.region, parts.street).size());
        for (const LatentMerchantRemark &r : m.remarks)
            use(r.shownTime().size());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir home;
    kit::Sandbox::reset(home.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1)));
    switch (data[0] % 6) {
    case 0: merchantDetail(doc); break;
    case 1: businessScopes(doc, data[0] / 6); break;
    case 2: settlementRates(doc); break;
    case 3: banks(doc); break;
    case 4: locatedRegion(doc); break;
    default: prospects(doc); break;
    }
    return 0;
}
