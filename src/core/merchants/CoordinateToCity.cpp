/*
 * Builds a CoordinateToCity region from the translate_lat_lon result, reading all six code and
 * name fields as text.
 */
#include "core/merchants/CoordinateToCity.h"
#include "core/DictionaryAdditions.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

CoordinateToCity::Ptr CoordinateToCity::fromResult(const QJsonValue &result)
{
    // Returning null rather than an empty region lets callers tell an absent result from one with
    // blank fields.
    if (!result.isObject())
        return nullptr;
    const QJsonObject d = result.toObject();
    auto region = CoordinateToCity::create();
    region->setProvCode(stringValueForKey(d, "provCode"_L1));
    region->setProvName(stringValueForKey(d, "provName"_L1));
    region->setCityCode(stringValueForKey(d, "cityCode"_L1));
    region->setCityName(stringValueForKey(d, "cityName"_L1));
    region->setDistrictCode(stringValueForKey(d, "districtCode"_L1));
    region->setDistrictName(stringValueForKey(d, "districtName"_L1));
    return region;
}
