/*
 * Builds the GET request that asks the server to name the region of the latest coordinate, and
 * reads its reply into what the server said plus that region.
 */
#include "onboarding/TranslateLatLon.h"

#include "core/LocationManager.h"
#include "core/ServerAddress.h"

LMRequest::Ptr translateLatLonRequest()
{
    const LocationCoordinate2D position = LocationManager::sharedLocationManager()->latestCoordinate();
    // Each coordinate is sent as text with the six decimals of %f, for example 31.230416.
    const QVariantMap params{
        {QStringLiteral("latitude"), QString::asprintf("%f", position.latitude)},
        {QStringLiteral("longitude"), QString::asprintf("%f", position.longitude)},
    };
    LMRequest::Ptr request = LMRequest::requestWithURL(ServerAddress::action(QStringLiteral("translate_lat_lon")), params,
                                                       QStringLiteral("GET"));
    // The request may come back null; only a real one gets the page name, and a null is returned
    // as is.
    if (request)
        request->setRequestPageName(QStringLiteral("请求经纬度转换城市编码"));
    return request;
}

LocatedRegionReply readLocatedRegionReply(const QJsonObject &reply, const kit::Error &error)
{
    // city starts null and is filled only when the reply reads as succeeded.
    LocatedRegionReply out{readServerReply(reply, error), nullptr};
    if (out.read.succeeded())
        out.city = CoordinateToCity::fromResult(out.read.result);
    return out;
}
