#pragma once
// Values in the app's own files (keyed archives, user defaults), written with QDataStream
// (QDataStream::Qt_6_4) and read back from files that may be damaged. Qt's own QVariant reader
// trusts the counts it finds and reserves room for them, so a few flipped bytes in a list can ask
// for gigabytes; these readers take only the kinds the app stores, check every count against the
// bytes left, and refuse anything else as a damaged file.
//
// The kinds: invalid, booleans, numbers, characters, texts, bytes, dates and times, addresses,
// UUIDs, points, sizes and rectangles, and string lists, lists and maps of these.
#include <QVariant>
#include <QVariantMap>

class QDataStream;

namespace kit {

// Whether a value (and everything it holds) is of a kind the readers take back; writers refuse
// the rest, so that nothing is written that could not be read.
bool isStoredVariantKind(const QVariant &value);

// Reads one value as `stream << value` wrote it. False (and the stream's status set) when the
// data is damaged or of another kind.
bool readStoredVariant(QDataStream &in, QVariant &value);
// Reads a map as `stream << map` wrote it.
bool readStoredVariantMap(QDataStream &in, QVariantMap &map);

} // namespace kit
