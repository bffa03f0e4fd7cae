#pragma once
// The server's region of the device's position: GET translate_lat_lon with the latest coordinate
// of the location manager (0, 0 before the first fix), each as "%f". Its `result` fills a
// CoordinateToCity. Used by the region picker, the business information step and the bank step.
#include "core/LMRequest.h"
#include "core/ServerReply.h"
#include "core/merchants/CoordinateToCity.h"

LMRequest::Ptr translateLatLonRequest();

// A translate_lat_lon reply as every screen reads it: what the server said, and on success with a
// `result` object the region it names (null otherwise: a refusal, a failure, or a success without
// a region). What each screen does with a failure, and with a region without a county, is its own.
struct LocatedRegionReply {
    ServerReply read;
    CoordinateToCity::Ptr city;
};
LocatedRegionReply readLocatedRegionReply(const QJsonObject &reply, const kit::Error &error);
