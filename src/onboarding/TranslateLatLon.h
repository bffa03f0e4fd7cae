#pragma once
// The server's region of the device's position: GET translate_lat_lon with the latest coordinate
// of the location manager (0, 0 before the first fix), each as "%f". Its `result` fills a
// CoordinateToCity. Used by the region picker and the business information step.
#include "core/LMRequest.h"

LMRequest::Ptr translateLatLonRequest();
