/*
 * Builds BusinessScope entries from the three list replies. parseBusinessScopes keeps the object
 * elements and hands each to fromReplyItem, whose source picks the keys. MCC codes pass through
 * mccCodeText so their text keeps four digits.
 */
#include "core/merchants/BusinessScope.h"
#include "core/DictionaryAdditions.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

QString BusinessScope::mccCodeText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range test comes first, so the cast never sees an out-of-range value. Only a whole
        // number in range is padded: 742 gives "0742", while 742.5, -1 or 12345 fall through to
        // the string reading.
        if (d >= 0 && d <= 9999 && d == double(qint64(d)))
            return QStringLiteral("%1").arg(qint64(d), 4, 10, QLatin1Char('0'));
    }
    return stringValue(value);
}

BusinessScope::Ptr BusinessScope::fromReplyItem(const QJsonObject &item, Source source)
{
    auto entry = BusinessScope::create();
    switch (source) {
    case Source::ServiceScope:
        entry->setScopeId(intValueForKey(item, "serviceId"_L1));
        entry->setName(stringValueForKey(item, "serviceName"_L1));
        break;
    case Source::MccGroup:
        entry->setScopeId(intValueForKey(item, "id"_L1));
        entry->setCodeId(stringValueForKey(item, "code"_L1));
        entry->setName(stringValueForKey(item, "type"_L1));
        break;
    case Source::Mcc:
        // One code key fills both fields: scopeId takes its integer reading and codeId its text,
        // so "0742" gives 742 and "0742".
        entry->setScopeId(intValueForKey(item, "code"_L1));
        entry->setCodeId(mccCodeText(item.value("code"_L1)));
        entry->setName(stringValueForKey(item, "descr"_L1));
        break;
    }
    return entry;
}

BusinessScope::List BusinessScope::parseBusinessScopes(const QJsonArray &items, Source source)
{
    List out;
    out.reserve(items.size());
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        if (it->type() == QJsonValue::Object)
            out.append(fromReplyItem(it->toObject(), source));
    return out;
}
