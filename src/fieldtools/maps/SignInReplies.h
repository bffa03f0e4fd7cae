#pragma once
// The readers of the sign-in replies, apart from the screens that show them: the sign-in itself
// (system_user_sign), one day's track (system_user_sign_list), the pages of sign-in days
// (system_user_sign_date) and the staff under a manager (market_list). Each takes the reply as
// the reply road passed it and keeps what the screens can show.
#include "platform/maps/MapTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace signin {

// The sign-in reply with its null members dropped: a null errorInfo or errorNo reads as absent.
QJsonObject signReply(const QJsonObject &raw);

// A track point's coordinate; invalid when latitude or longitude is missing, null or not a number.
kit::MapCoordinate pointCoordinate(const QJsonObject &point);
// The order of a track: ascending by id; numeric ids compare as numbers and come first, other ids
// (texts that are not finite numbers, anything else) as texts after them.
bool idLess(const QJsonValue &a, const QJsonValue &b);
// The points of a track reply's result in id order, without the points that have no place on the
// map (0, 0 would pin them in the sea off Africa). Empty when the result is not a list.
QJsonArray trackPoints(const QJsonValue &result);

// One page of sign-in days.
struct DatePage {
    int total = 0;        // days in all (totalRow)
    QStringList dates;    // this page's days
};
// The page a date reply's result holds; nullopt when it holds none (no object, no signDate).
std::optional<DatePage> datePage(const QJsonValue &result);

// A staff member of the manager's list.
struct StaffRow {
    QString name;   // userName
    QJsonValue id;  // id, as the server gave it (the date list asks with it)
};
QList<StaffRow> staffRows(const QJsonValue &result);

} // namespace signin
