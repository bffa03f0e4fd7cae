/*
 * Reads QVariant values from a QDataStream without trusting the counts in the data. readValue
 * peeks at the leading type id: invalid and bounded scalar kinds go to Qt's own reader, while
 * string lists, lists and maps are read here element by element after plausibleCount checks that
 * the count fits in the bytes left. Lists and maps recurse through readValue with a depth capped
 * at MaxDepth. A failure leaves the stream's status set and returns false; isStoredVariantKind
 * applies the same kind rules before values are written.
 */
#include "platform/StoredVariant.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>
#include <algorithm>

namespace kit {
namespace {

// Caps nesting so that deeply nested lists in a damaged file cannot exhaust the stack through
// recursion.
constexpr int MaxDepth = 64;

// Kinds whose Qt readers never allocate more than the data they read.
bool isBoundedScalar(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
        return true;
    default:
        return false;
    }
}

bool damaged(QDataStream &in)
{
    // Marking the stream corrupt makes later status checks by callers fail too; returning false
    // lets callers return it directly.
    in.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// A count of elements, each taking at least minBytes, must fit in what is left.
bool plausibleCount(QDataStream &in, quint32 count, qint64 minBytes)
{
    if (in.status() != QDataStream::Ok)
        return false;
    const QIODevice *device = in.device();
    // Multiplied in 64 bits so a huge count cannot overflow; count 1000 with minBytes 9 needs at
    // least 9000 bytes left. A stream without a device is refused.
    if (!device || qint64(count) * minBytes > device->bytesAvailable())
        return damaged(in);
    return true;
}

bool readValue(QDataStream &in, QVariant &value, int depth);

bool readMapBody(QDataStream &in, QVariantMap &map, int depth)
{
    quint32 n = 0;
    in >> n;
    // A key takes at least its length, a value its kind and null flag.
    if (!plausibleCount(in, n, 4 + 5))
        return false;
    // Cleared only after the count passes, so a refused count leaves the caller's map as it was.
    map.clear();
    for (quint32 i = 0; i < n; ++i) {
        QString key;
        in >> key;
        QVariant v;
        if (in.status() != QDataStream::Ok || !readValue(in, v, depth + 1))
            return false;
        // A repeated key keeps the value read last.
        map.insert(key, v);
    }
    return true;
}

bool readValue(QDataStream &in, QVariant &value, int depth)
{
    if (depth > MaxDepth)
        return damaged(in);
    // The kind leads: peek at it, so that Qt's own reader sees the whole value when it reads it.
    QIODevice *device = in.device();
    char head[4];
    // Fewer than four bytes left means the data ended mid-value, reported as a read past the end
    // rather than as corrupt.
    if (!device || device->peek(head, 4) != 4) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    // The type id is the first 32-bit word of a serialized QVariant, read here in the stream's
    // default big-endian order.
    const int typeId = int(qFromBigEndian<quint32>(head));
    if (typeId == QMetaType::UnknownType || isBoundedScalar(typeId)) {
        in >> value;
        return in.status() == QDataStream::Ok;
    }
    // Consumes the type id and null flag that were only peeked at, leaving the stream at the body.
    quint32 kind = 0;
    qint8 isNull = 0;
    in >> kind >> isNull;
    if (in.status() != QDataStream::Ok)
        return false;
    switch (typeId) {
    case QMetaType::QStringList: {
        quint32 n = 0;
        in >> n;
        // Each string takes at least its 4-byte length.
        if (!plausibleCount(in, n, 4))
            return false;
        QStringList list;
        // Stops at the first string that fails to read; the status check below turns that into
        // false.
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            QString s;
            in >> s;
            list.append(s);
        }
        value = list;
        return in.status() == QDataStream::Ok;
    }
    case QMetaType::QVariantList: {
        quint32 n = 0;
        in >> n;
        // Each element takes at least 5 bytes: its 4-byte type id and 1-byte null flag.
        if (!plausibleCount(in, n, 5))
            return false;
        QVariantList list;
        for (quint32 i = 0; i < n; ++i) {
            QVariant v;
            if (!readValue(in, v, depth + 1))
                return false;
            list.append(v);
        }
        value = list;
        return true;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        if (!readMapBody(in, map, depth))
            return false;
        value = map;
        return true;
    }
    default:
        return damaged(in);   // a kind the app never stores
    }
}

} // namespace

bool isStoredVariantKind(const QVariant &value)
{
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        // Recursive, so one unsupported value nested anywhere refuses the whole list; an empty
        // list passes.
        return std::all_of(list.begin(), list.end(), isStoredVariantKind);
    }
    if (typeId == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), isStoredVariantKind);
    }
    // QStringList is taken here although isBoundedScalar leaves it out, because readValue reads it
    // itself.
    return typeId == QMetaType::UnknownType || typeId == QMetaType::QStringList || isBoundedScalar(typeId);
}

bool readStoredVariant(QDataStream &in, QVariant &value)
{
    return readValue(in, value, 0);
}

bool readStoredVariantMap(QDataStream &in, QVariantMap &map)
{
    // The map is read bare, with no leading type id, matching `stream << map`.
    return readMapBody(in, map, 0);
}

} // namespace kit
