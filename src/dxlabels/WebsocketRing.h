#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The receive ring of the websocket client: a fixed buffer of 1 MiB with a
// write index, a read index and a peek index. It never grows and never
// overwrites a byte that has not been read yet.
class WebsocketRing
{
public:
    static constexpr qint64 size = 0x100000;
    // Equal indices mean empty, so one slot always stays free.
    static constexpr qint64 capacity = size - 1;

    WebsocketRing();

    qint64 bytesUnread() const;
    // No room once released.
    qint64 room() const { return buffer.isEmpty() ? 0 : capacity - bytesUnread(); }

    // Gives the buffer's memory back and drops what was unread; the ring
    // takes nothing after this.
    void release();
    // The memory the ring holds.
    qint64 allocatedBytes() const { return buffer.capacity(); }

    // Copies as many leading bytes as there is room for; returns how many.
    qint64 append(QByteArrayView bytes);

    // The next n unread bytes, consumed; nothing when fewer are buffered.
    std::optional<QByteArray> take(qint64 n);

    // Peeking looks at bytes from the peek index without consuming them.
    void startPeek() { peekIndex = readIndex; }
    std::optional<QByteArray> peek(qint64 n);
    qint64 bytesPeeked() const { return distance(readIndex, peekIndex); }
    void consumePeeked() { readIndex = peekIndex; }

    qint64 writeIndexForTesting() const { return writeIndex; }
    qint64 readIndexForTesting() const { return readIndex; }

private:
    static qint64 distance(qint64 from, qint64 to);
    QByteArray copyFrom(qint64 index, qint64 n) const;

    QByteArray buffer;
    qint64 writeIndex = 0;
    qint64 readIndex = 0;
    qint64 peekIndex = 0;
};
