/*
 * Implements the fixed ring: append copies into the free space at the write index, take and peek
 * copy out from the read or peek index, and inPieces splits every copy where it wraps past the
 * buffer's end.
 */
#include "dxlabels/WebsocketRing.h"

#include <algorithm>
#include <cstring>

WebsocketRing::WebsocketRing()
    : buffer(size, '\0')
{
}

namespace {

// Walks n bytes of the ring from index in pieces that do not cross its end;
// returns the index after them.
template <typename Piece>
qint64 inPieces(qint64 index, qint64 n, Piece piece)
{
    qint64 done = 0;
    while (done < n) {
        // With index = size − 3 and n = 5, three bytes go at the end and two at the start, and 2
        // is returned.
        const qint64 chunk = std::min(n - done, WebsocketRing::size - index);
        piece(index, done, static_cast<size_t>(chunk));
        index = (index + chunk) % WebsocketRing::size;
        done += chunk;
    }
    return index;
}

} // namespace

qint64 WebsocketRing::distance(qint64 from, qint64 to)
{
    const qint64 d = to - from;
    // A negative difference means the span wraps: from 10 to 5 is size − 5.
    return d < 0 ? d + size : d;
}

qint64 WebsocketRing::bytesUnread() const
{
    return distance(readIndex, writeIndex);
}

void WebsocketRing::release()
{
    buffer = QByteArray();
    writeIndex = readIndex = peekIndex = 0;
}

qint64 WebsocketRing::append(QByteArrayView bytes)
{
    // Room is 0 once released, so then nothing is copied.
    const qint64 n = std::min<qint64>(bytes.size(), room());
    writeIndex = inPieces(writeIndex, n, [&](qint64 at, qint64 done, size_t chunk) {
        std::memcpy(buffer.data() + at, bytes.data() + done, chunk);
    });
    return n;
}

QByteArray WebsocketRing::copyFrom(qint64 index, qint64 n) const
{
    QByteArray out(n, Qt::Uninitialized);
    inPieces(index, n, [&](qint64 at, qint64 done, size_t chunk) {
        std::memcpy(out.data() + done, buffer.constData() + at, chunk);
    });
    return out;
}

std::optional<QByteArray> WebsocketRing::take(qint64 n)
{
    if (n < 0 || n > bytesUnread())
        return std::nullopt;
    QByteArray out = copyFrom(readIndex, n);
    readIndex = (readIndex + n) % size;
    return out;
}

std::optional<QByteArray> WebsocketRing::peek(qint64 n)
{
    // Counted from the peek index, so a caller can never peek past the data.
    if (n < 0 || n > bytesUnread() - bytesPeeked())
        return std::nullopt;
    QByteArray out = copyFrom(peekIndex, n);
    peekIndex = (peekIndex + n) % size;
    return out;
}
