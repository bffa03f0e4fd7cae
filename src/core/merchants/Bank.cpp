/*
 * Turns the bank_list reply's result array into Bank models, one per object element, in array
 * order.
 */
#include "core/merchants/Bank.h"
#include "core/DictionaryAdditions.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

Bank::List Bank::parseBanksFromRawArray(const QJsonArray &items)
{
    List banks;
    // Reserves room for every element; skipped non-objects only leave spare capacity.
    banks.reserve(items.size());
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        if (it->type() != QJsonValue::Object)
            continue;
        const QJsonObject d = it->toObject();
        auto bank = Bank::create();
        bank->setBankCode(stringValueForKey(d, "bankCode"_L1));
        bank->setName(stringValueForKey(d, "bankName"_L1));
        bank->setSortRank(intValueForKey(d, "marketActivitySort"_L1));
        banks.append(std::move(bank));
    }
    return banks;
}
