#pragma once
// The form of the text record of a merchant application (enter_mch_material): every key the
// server reads, built from the application record, the session's token and the device position.
// The submission page sends it after all photos are on the server; building it changes nothing.
//
//     QVariantMap form = formateSubmitParam(*MerchantsInfo::sharedMerchantsInfo(),
//                                           AccountInfo::sharedAccountInfo()->accessToken(),
//                                           LocationManager::sharedLocationManager()->latestCoordinate(),
//                                           isModifyChants);
//
// Numbers are written in the C locale's form ("31.230416", "-1") whatever the machine's locale.
#include "core/LocationManager.h"
#include "core/merchants/MerchantsInfo.h"

#include <QVariantMap>

// The value sent for an optional photo or licence number that the server should remove.
inline constexpr const char *SubmitParamClear = "clear";

// isModifyChants: the submission is the correction of a rejected application; only the photo
// source flags depend on it (a correction without a source list sends the server's own flags).
QVariantMap formateSubmitParam(const MerchantsInfo &record, const QString &accessToken,
                               const LocationCoordinate2D &coordinate, bool isModifyChants);
