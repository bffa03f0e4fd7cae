/*
 * Builds settlement rate entries from a rate_and_settle_list reply list, one entry per object
 * element, in the reply's order.
 */
#include "core/merchants/SettlementCycleRate.h"
#include "core/DictionaryAdditions.h"

using namespace Qt::StringLiterals;

SettlementCycleRate::Ptr SettlementCycleRate::fromReplyItem(const QJsonObject &item)
{
    auto rate = SettlementCycleRate::create();
    rate->setCyclesID(intValueForKey(item, "cyclesID"_L1));
    rate->setCyclesName(stringValueForKey(item, "cyclesName"_L1));
    rate->setRateId(intValueForKey(item, "rateId"_L1));
    rate->setName(stringValueForKey(item, "rateName"_L1));
    return rate;
}

SettlementCycleRate::List SettlementCycleRate::parseSettlementCycleRates(const QJsonArray &items)
{
    List out;
    // Room is reserved for every element, even though elements that are not objects add nothing.
    out.reserve(items.size());
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        if (it->type() == QJsonValue::Object)
            out.append(fromReplyItem(it->toObject()));
    return out;
}
