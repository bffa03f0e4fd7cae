#pragma once
// The rows of the merchant lists: one reply dictionary per merchant application (kept as the
// server sent it), its audit state and the day group a submitted row falls into.
//
//   merchantId    the server's value, handed unchanged to the detail pages
//   merchantName  the shop name (row title)
//   submitTime    "yyyy-MM-dd HH:mm:ss" on submitted rows
//   modifyTime    the time shown on rows to modify
//   status        MerchantAuditStatus of a submitted row
#include <QColor>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

using MerchantListItem = QJsonObject;

// The rows of a reply's list, in reply order (an element that is not an object gives an empty row).
QList<MerchantListItem> merchantListItems(const QJsonArray &rows);

// The audit state of an application as the server reports it.
enum MerchantAuditStatus {
    MerchantAuditStatusWaiting = 1,    // waiting for audit
    MerchantAuditStatusPassed = 2,
    MerchantAuditStatusRejected = 3,   // to be corrected by the staff member
    MerchantAuditStatusReAudit = 6,    // sent back for re-audit
    MerchantAuditStatusAbnormal = 7,   // abnormal merchant
};

// What a submitted row shows for a state: its text and colour. A state without a text (3, or one
// the app does not know) shows no text.
struct MerchantAuditStatusLook {
    QString text;
    QColor color;
};
MerchantAuditStatusLook merchantAuditStatusLook(int status);

// The day group of a submitted row, by the date its submitTime begins with.
enum class MerchantDayGroup { Today, Yesterday, Older };
// Today and yesterday compare the whole date (year included) with `today`; a submitTime that
// does not begin with a valid "yyyy-MM-dd" date (short, missing, garbled) is older.
MerchantDayGroup merchantDayGroup(const QString &submitTime, const QDate &today);
