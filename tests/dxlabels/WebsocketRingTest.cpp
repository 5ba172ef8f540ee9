/*
 * Unit tests for WebsocketRing, a fixed-size buffer with a read index and a write index. append
 * stores only what fits and returns how many bytes it took. take removes bytes only when enough
 * are buffered. peek reads ahead from startPeek without consuming, and consumePeeked commits what
 * was peeked. Several tests move the indices near the end first, so their reads and writes wrap
 * around.
 */
#include "dxlabels/WebsocketRing.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(qint64 n, char fill = 'a')
{
    return QByteArray(n, fill);
}

// Moves the ring's indices to just before its end, empty.
void advanceTo(WebsocketRing &ring, qint64 index)
{
    ring.append(bytesOf(index));
    ring.take(index);
}

TEST(WebsocketRing, EmptyRingHasNothingToTakeOrPeek)
{
    WebsocketRing ring;
    EXPECT_EQ(ring.bytesUnread(), 0);
    // Asking for more than is buffered gives no value at all, while take(0) gives an empty array.
    EXPECT_FALSE(ring.take(1).has_value());
    ring.startPeek();
    EXPECT_FALSE(ring.peek(1).has_value());
    EXPECT_EQ(ring.take(0), QByteArray());
}

TEST(WebsocketRing, TakeAndPeekAcrossTheEnd)
{
    WebsocketRing ring;
    advanceTo(ring, WebsocketRing::size - 2);
    EXPECT_EQ(ring.append("abcdef"), 6);
    // After the wrap the write index is below the read index.
    EXPECT_LT(ring.writeIndexForTesting(), ring.readIndexForTesting());
    EXPECT_EQ(ring.bytesUnread(), 6);

    ring.startPeek();
    EXPECT_EQ(ring.peek(3), QByteArray("abc"));
    EXPECT_EQ(ring.bytesPeeked(), 3);
    EXPECT_EQ(ring.bytesUnread(), 6) << "peeking consumes nothing";
    EXPECT_EQ(ring.take(4), QByteArray("abcd"));
    EXPECT_EQ(ring.take(2), QByteArray("ef"));
    EXPECT_EQ(ring.bytesUnread(), 0);
}

TEST(WebsocketRing, TakingMoreThanBufferedChangesNothing)
{
    WebsocketRing ring;
    ring.append("xyz");
    EXPECT_FALSE(ring.take(4).has_value());
    EXPECT_EQ(ring.bytesUnread(), 3);
    EXPECT_EQ(ring.take(3), QByteArray("xyz"));
}

TEST(WebsocketRing, NeverOverwritesUnreadBytes)
{
    WebsocketRing ring;
    EXPECT_EQ(ring.append(bytesOf(WebsocketRing::capacity - 2, 'a')), WebsocketRing::capacity - 2);
    // Only two more bytes fit; the rest is refused, not written over the start.
    EXPECT_EQ(ring.append("bcde"), 2);
    EXPECT_EQ(ring.room(), 0);
    EXPECT_EQ(ring.append("z"), 0);
    EXPECT_EQ(ring.take(1), QByteArray("a"));
    // Taking one byte frees room for exactly one more.
    EXPECT_EQ(ring.append("zz"), 1);
    const QByteArray all = *ring.take(ring.bytesUnread());
    EXPECT_EQ(all.size(), WebsocketRing::capacity);
    // The ring now holds capacity − 3 'a' bytes (one 'a' was taken), then "bc" and one "z".
    EXPECT_EQ(all.right(3), QByteArray("bcz"));
    EXPECT_EQ(all.count('a'), WebsocketRing::capacity - 3);
}

TEST(WebsocketRing, PeekCannotRunPastTheBufferedBytes)
{
    WebsocketRing ring;
    ring.append("abcd");
    ring.startPeek();
    EXPECT_EQ(ring.peek(3), QByteArray("abc"));
    // A peek past the end fails without moving the peek position, so a shorter peek still gets
    // "d".
    EXPECT_FALSE(ring.peek(2).has_value());
    EXPECT_EQ(ring.peek(1), QByteArray("d"));
    ring.consumePeeked();
    EXPECT_EQ(ring.bytesUnread(), 0);
}

} // namespace
