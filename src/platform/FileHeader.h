#pragma once
// The start and end that the app's own binary files share (archives, the object cache's entries,
// the user defaults): a magic number naming the kind of file, a format version, and in the newer
// formats a digest of everything before it at the end, so that bytes overwritten in place are
// found even where they still decode.
#include <QByteArray>
#include <QByteArrayView>
#include <QDataStream>
#include <QtGlobal>
#include <optional>

namespace kit::fileheader {

// Every file of ours is read and written with this stream version.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
constexpr qsizetype HeaderSize = 6;    // the magic number and the format version
constexpr qsizetype DigestSize = 16;

// Writes the magic number and the format version.
void write(QDataStream &out, quint32 magic, quint16 version);
// Reads the magic number and the format version: the version when the magic number is this one
// and the version lies in 1..newest, nullopt otherwise (not ours, truncated, or from a newer
// program: better none than a misread).
std::optional<quint16> read(QDataStream &in, quint32 magic, quint16 newest);
// The format version of bytes that begin like this kind of file, without checking it further.
std::optional<quint16> versionOf(QByteArrayView bytes, quint32 magic);

QByteArray digestOf(QByteArrayView bytes);
// Appends the digest of everything in bytes.
void appendDigest(QByteArray &bytes);
// The bytes without their trailing digest, when the digest matches them; nullopt otherwise.
std::optional<QByteArrayView> withoutDigest(QByteArrayView bytes);

} // namespace kit::fileheader
