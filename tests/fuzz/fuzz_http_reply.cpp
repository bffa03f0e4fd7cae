// Fuzzes the reply reader of the requests sent once (HttpExchange): status lines, headers, folded
// lines, interim replies, length-delimited, chunked and close-delimited bodies, cut anywhere and
// arriving in pieces of any size. A reply is either read whole or refused; it never hangs an
// exchange whose connection closed, and what it reads does not depend on how the bytes were cut.
#include "platform/HttpExchange.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

namespace {

struct Read {
    bool finished = false;
    bool failed = false;
    int status = 0;
    QByteArray body;
    kit::HttpHeaderList headers;
};

Read readReply(const QByteArray &method, const QByteArray &reply, int pieceSize, bool closed)
{
    QList<QByteArray> pieces;
    if (pieceSize <= 0)
        pieces.append(reply);
    else
        for (qsizetype at = 0; at < reply.size(); at += pieceSize)
            pieces.append(reply.mid(at, pieceSize));
    Read out;
    kit::HttpExchange exchange;
    exchange.onFinished = [&out] { out.finished = true; };
    exchange.receive(method, pieces, closed);
    out.failed = exchange.failed();
    out.status = exchange.statusCode();
    out.body = exchange.takeBody();
    out.headers = exchange.responseHeaders();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece size (bits 0-4, 0: all at once), whether the server closes
    // the connection after the bytes (bit 5) and whether the request was a HEAD (bit 6).
    const int pieceSize = data[0] & 0x1f;
    const bool closed = data[0] & 0x20;
    const QByteArray method = (data[0] & 0x40) ? QByteArray("HEAD") : QByteArray("POST");
    const QByteArray reply(reinterpret_cast<const char *>(data + 1), int(size - 1));

    const Read read = readReply(method, reply, pieceSize, closed);
    if (closed && !read.finished)
        __builtin_trap();   // a closed connection always ends the exchange
    if (read.failed && (!read.finished || !read.body.isEmpty()))
        __builtin_trap();   // a failure is told, and carries no half-read body
    if (read.finished && !read.failed && (read.status < 200 || read.status > 999))
        __builtin_trap();   // only a final reply with a three-digit status is an answer

    // The same bytes at once: the same reading.
    if (pieceSize > 0) {
        const Read whole = readReply(method, reply, 0, closed);
        if (whole.finished != read.finished || whole.failed != read.failed)
            __builtin_trap();
        if (whole.finished && !whole.failed
            && (whole.status != read.status || whole.body != read.body || whole.headers != read.headers))
            __builtin_trap();
    }
    return 0;
}
