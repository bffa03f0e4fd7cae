/*
 * Maps a server audit state to its label text and colour, sorts a submitted row into today,
 * yesterday or older by the date its submitTime begins with, and turns a reply's JSON array into
 * list rows.
 */
#include "portfolio/MerchantListItem.h"

MerchantAuditStatusLook merchantAuditStatusLook(int status)
{
    // Shared by the waiting and re-audit states, so those two read alike.
    const QColor orange(249, 150, 30);
    switch (status) {
    case MerchantAuditStatusWaiting:
        return {QStringLiteral("待审核"), orange};
    case MerchantAuditStatusPassed:
        return {QStringLiteral("审核通过"), QColor(32, 170, 239)};
    case MerchantAuditStatusReAudit:
        return {QStringLiteral("重新审核"), orange};
    case MerchantAuditStatusAbnormal:
        return {QStringLiteral("异常商户"), QColor(255, 59, 48)};   // the system red
    // Rejected (3) has no case and lands here with unknown states: an empty text in black.
    default:
        return {QString(), QColor(Qt::black)};
    }
}

MerchantDayGroup merchantDayGroup(const QString &submitTime, const QDate &today)
{
    // A string shorter than the ten characters of yyyy-MM-dd goes straight to Older.
    if (submitTime.size() < 10)
        return MerchantDayGroup::Older;
    // Only the first ten characters are read, so the time part after them never changes the group.
    const QDate day = QDate::fromString(submitTime.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return MerchantDayGroup::Older;
    if (day == today)
        return MerchantDayGroup::Today;
    // addDays(-1) crosses month and year edges, so on the first of a month the last day of the
    // month before still counts as yesterday.
    if (day == today.addDays(-1))
        return MerchantDayGroup::Yesterday;
    return MerchantDayGroup::Older;
}

QList<MerchantListItem> merchantListItems(const QJsonArray &rows)
{
    QList<MerchantListItem> items;
    items.reserve(rows.size());
    // toObject gives an empty object for a non-object element, so the count always equals
    // rows.size().
    for (const QJsonValue &row : rows)
        items.append(row.toObject());
    return items;
}
