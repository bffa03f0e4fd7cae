/*
 * Puts the magic-and-version header on a stream, seals finished bytes with a trailing MD5 digest,
 * and undoes both when the bytes are read back.
 */
#include "platform/FileHeader.h"

#include <QCryptographicHash>

namespace kit::fileheader {

void write(QDataStream &out, quint32 magic, quint16 version)
{
    out << magic << version;
}

std::optional<quint16> read(QDataStream &in, quint32 magic, quint16 newest)
{
    quint32 m = 0;
    quint16 version = 0;
    in >> m >> version;
    // The status check catches a header cut short; version 0 and versions above newest are
    // refused.
    if (in.status() != QDataStream::Ok || m != magic || version == 0 || version > newest)
        return std::nullopt;
    return version;
}

std::optional<quint16> versionOf(QByteArrayView bytes, quint32 magic)
{
    if (bytes.size() < HeaderSize)
        return std::nullopt;
    const QByteArray head = bytes.first(HeaderSize).toByteArray();
    QDataStream in(head);
    in.setVersion(StreamVersion);
    quint32 m = 0;
    quint16 version = 0;
    in >> m >> version;
    if (in.status() != QDataStream::Ok || m != magic)
        return std::nullopt;
    return version;
}

QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

void appendDigest(QByteArray &bytes)
{
    bytes.append(digestOf(bytes));
}

std::optional<QByteArrayView> withoutDigest(QByteArrayView bytes)
{
    const qsizetype body = bytes.size() - DigestSize;
    // The digest is the last 16 bytes: a 30-byte input checks the MD5 of its first 14 bytes
    // against its last 16, and anything under 22 bytes leaves no room for both header and digest.
    if (body < HeaderSize || digestOf(bytes.first(body)) != bytes.sliced(body))
        return std::nullopt;
    return bytes.first(body);
}

} // namespace kit::fileheader
