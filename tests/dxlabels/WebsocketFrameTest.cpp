/*
 * Unit tests for WebsocketFrame on hand-built bytes. readServerFrame reads at most one frame from
 * a WebsocketRing and returns Frame, NeedMore or Malformed; the Fixture checks that NeedMore
 * leaves every unread byte in the ring. Malformed carries an error text, and a length that can
 * never fit the ring or a control frame over 125 bytes gives Malformed as soon as the header is
 * seen. splitMessage splits a payload into a three-byte tag and the rest, and clientFrame builds
 * masked frames for sending.
 */
#include "dxlabels/WebsocketFrame.h"
#include "support/WebsocketTestFrames.h"

#include <gtest/gtest.h>

using WebsocketFrame::Outcome;

namespace {

// Values above 127 are narrowed to char, so 0xFF is stored as the byte 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray tagOf(const WebsocketFrame::ReadResult &r)
{
    QString tag, body;
    WebsocketFrame::splitMessage(r.payload, tag, body);
    return tag.toLatin1();
}

struct Fixture : ::testing::Test {
    WebsocketRing ring;
    WebsocketFrame::ReadResult read() { return WebsocketFrame::readServerFrame(ring); }
    // A read of an incomplete frame must report NeedMore and leave exactly `unread` bytes in the
    // ring.
    void expectNothingConsumed(qint64 unread)
    {
        EXPECT_EQ(read().outcome, Outcome::NeedMore);
        EXPECT_EQ(ring.bytesUnread(), unread);
    }
};

using ServerFrames = Fixture;

TEST_F(ServerFrames, EmptyOrOneByteIsNotAFrame)
{
    expectNothingConsumed(0);
    // 0x82 is FIN plus the binary opcode. Without a second byte the length is unknown.
    ring.append(bytes({0x82}));
    expectNothingConsumed(1);
}

TEST_F(ServerFrames, PayloadShortByOneByteWaitsThenReadsWhole)
{
    const QByteArray frame = WebsocketTestFrames::serverFrame(2, "MSG hello");
    // Everything except the last payload byte.
    ring.append(frame.chopped(1));
    expectNothingConsumed(frame.size() - 1);
    ring.append(frame.right(1));
    const auto r = read();
    ASSERT_EQ(r.outcome, Outcome::Frame);
    EXPECT_EQ(r.payload, QByteArray("MSG hello"));
    EXPECT_EQ(ring.bytesUnread(), 0);
}

TEST_F(ServerFrames, TwoFramesReadInOrder)
{
    // A text frame and a binary frame are both delivered, in arrival order.
    ring.append(WebsocketTestFrames::textFrame("MSG one") + WebsocketTestFrames::serverFrame(2, "SND two"));
    EXPECT_EQ(read().payload, QByteArray("MSG one"));
    EXPECT_EQ(read().payload, QByteArray("SND two"));
    EXPECT_EQ(read().outcome, Outcome::NeedMore);
}

TEST_F(ServerFrames, TwoZeroBytesAreAnEmptyFrame)
{
    // Two zero bytes are a frame with FIN clear, opcode 0 and length 0. It is read as a frame but
    // carries no message.
    ring.append(bytes({0, 0}) + WebsocketTestFrames::textFrame("MSG x"));
    const auto r = read();
    EXPECT_EQ(r.outcome, Outcome::Frame);
    EXPECT_FALSE(r.carriesMessage);
    EXPECT_EQ(read().payload, QByteArray("MSG x"));
}

TEST_F(ServerFrames, ExtendedSixteenBitLength)
{
    // Length byte 0x7E (126) means the next two bytes hold the length. Here only one of them has
    // arrived.
    ring.append(bytes({0x82, 0x7E, 0x01}));
    expectNothingConsumed(3);
    // The length is 0x0100 = 256, but 255 payload bytes are one short, so 4 header bytes plus 255
    // stay unread.
    ring.append(bytes({0x00}) + QByteArray(255, 'p'));
    expectNothingConsumed(4 + 255);
    ring.append("q");
    const auto r = read();
    ASSERT_EQ(r.outcome, Outcome::Frame);
    EXPECT_EQ(r.payload.size(), 256);
    EXPECT_EQ(r.payload.back(), 'q');
}

TEST_F(ServerFrames, ExtendedSixtyFourBitLengthNeedsAllEightBytes)
{
    // Length byte 0x7F (127) needs eight length bytes, and only seven have arrived.
    ring.append(bytes({0x82, 0x7F, 0, 0, 0, 0, 0, 0, 0}));
    expectNothingConsumed(9);
    // The eighth length byte makes the length 3, followed by a three-byte payload.
    ring.append(bytes({3}) + "MSG");
    EXPECT_EQ(read().payload, QByteArray("MSG"));
}

TEST_F(ServerFrames, MaskedServerFrameHasItsKeySkipped)
{
    // 0x83 is the mask bit plus length 3. The four key bytes are consumed but the payload is
    // returned as received.
    ring.append(bytes({0x81, 0x83, 1, 2, 3, 4}) + "MSG");
    const auto r = read();
    EXPECT_EQ(r.payload, QByteArray("MSG")) << "the key is skipped, never applied";
    EXPECT_EQ(ring.bytesUnread(), 0);
}

TEST_F(ServerFrames, FrameAcrossTheEndOfTheRing)
{
    // Putting the indices two bytes before the end makes the next frame's header wrap to the start
    // of the ring.
    ring.append(QByteArray(WebsocketRing::size - 2, 'x'));
    ring.take(WebsocketRing::size - 2);
    ring.append(WebsocketTestFrames::textFrame("MSG wrapped around"));
    const auto r = read();
    EXPECT_EQ(r.payload, QByteArray("MSG wrapped around"));
}

TEST_F(ServerFrames, OpcodesAllDeliverTheirPayload)
{
    // Continuation, text, binary, close, pong and the reserved opcode 3 all come back with their
    // opcode and payload.
    for (const int opcode : {0, 1, 2, 8, 10, 3}) {
        ring.append(WebsocketTestFrames::serverFrame(opcode, "MSG z"));
        const auto r = read();
        EXPECT_EQ(r.opcode, opcode);
        EXPECT_EQ(r.payload, QByteArray("MSG z"));
    }
}

// Lengths that can never fit the ring end the stream instead of stalling it.
TEST_F(ServerFrames, ImpossibleLengthsAreMalformed)
{
    const struct {
        const char *name;
        QByteArray header;
    } cases[] = {
        {"larger than the ring", bytes({0x82, 0x7F, 0, 0, 0, 0, 0, 0x10, 0, 0})},
        {"just over the ring", bytes({0x82, 0x7F, 0, 0, 0, 0, 0, 0x0F, 0xFF, 0xF6})},
        {"negative as signed", bytes({0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 1})},
        {"all ones", bytes({0x82, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"near the top of the signed range", bytes({0x82, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE})},
    };
    for (const auto &c : cases) {
        WebsocketRing fresh;
        fresh.append(c.header);
        const auto r = WebsocketFrame::readServerFrame(fresh);
        EXPECT_EQ(r.outcome, Outcome::Malformed) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
    }
}

// RFC 6455: a control frame (close, ping, pong and the reserved 11-15)
// carries at most 125 bytes. A longer one fails as soon as its header is
// seen, so its payload is never waited for or answered.
TEST_F(ServerFrames, ControlFramesOver125BytesAreMalformed)
{
    const struct {
        const char *name;
        QByteArray header;
        Outcome outcome;
    } cases[] = {
        {"ping of 125 bytes", bytes({0x89, 125}) + QByteArray(125, 'p'), Outcome::Frame},
        {"ping of 126 bytes", bytes({0x89, 0x7E, 0, 126}), Outcome::Malformed},
        {"masked ping of 200 bytes", bytes({0x89, 0xFE, 0, 200}), Outcome::Malformed},
        {"ping of 1 MiB", bytes({0x89, 0x7F, 0, 0, 0, 0, 0, 0x10, 0, 0}), Outcome::Malformed},
        {"pong of 126 bytes", bytes({0x8A, 0x7E, 0, 126}), Outcome::Malformed},
        {"close of 300 bytes", bytes({0x88, 0x7E, 0x01, 0x2C}), Outcome::Malformed},
        {"reserved control opcode", bytes({0x8F, 0x7E, 0, 126}), Outcome::Malformed},
        {"data frame of 126 bytes waits", bytes({0x82, 0x7E, 0, 126}), Outcome::NeedMore},
    };
    for (const auto &c : cases) {
        WebsocketRing fresh;
        fresh.append(c.header);
        const auto r = WebsocketFrame::readServerFrame(fresh);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        if (c.outcome == Outcome::Malformed)
            EXPECT_TRUE(r.error.contains("control frame")) << c.name << ": " << r.error.toStdString();
    }
}

TEST_F(ServerFrames, LargestFrameThatFitsIsRead)
{
    // A 64-bit length of 0x0FFFF5 is capacity − 10. With the 10-byte header that fills the ring
    // exactly, so room() is 0.
    const qint64 payload = WebsocketRing::capacity - 10;
    ring.append(bytes({0x82, 0x7F, 0, 0, 0, 0, 0, 0x0F, 0xFF, 0xF5}));
    ring.append(QByteArray(payload, 'm'));
    EXPECT_EQ(ring.room(), 0);
    const auto r = read();
    ASSERT_EQ(r.outcome, Outcome::Frame);
    EXPECT_EQ(r.payload.size(), payload);
}

TEST(MessageSplit, TagAndBody)
{
    // The tag is the first three bytes and the body is the rest, leading space included. A shorter
    // payload is all tag, and bytes are read as Latin-1.
    const struct {
        QByteArray payload;
        QString tag, body;
    } cases[] = {
        {"MSG audio_init=0", "MSG", " audio_init=0"},
        {"MSG", "MSG", ""},
        {"MS", "MS", ""},
        {"", "", ""},
        {QByteArray("SND\xE9\x01", 5), "SND", QString::fromLatin1("\xE9\x01")},
    };
    for (const auto &c : cases) {
        // The "old" values show that both outputs are overwritten even when the result is empty.
        QString tag = "old", body = "old";
        WebsocketFrame::splitMessage(c.payload, tag, body);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(body, c.body);
    }
}

TEST(ClientFrames, LengthFormsAndMasking)
{
    const WebsocketFrame::MaskKey key{0x11, 0x22, 0x33, 0x44};
    // The lengths sit on each side of the 125 and 65535 limits, so every length form is built.
    for (const qint64 n : {0, 1, 125, 126, 200, 65535, 65536, 70000}) {
        QByteArray payload(n, Qt::Uninitialized);
        for (qint64 i = 0; i < n; ++i)
            payload[i] = static_cast<char>('A' + i % 26);
        const QByteArray frame = WebsocketFrame::clientFrame(WebsocketFrame::binaryFinal, payload, key);
        const auto decoded = WebsocketTestFrames::decode(frame);
        ASSERT_TRUE(decoded.has_value()) << n;
        EXPECT_TRUE(decoded->fin);
        EXPECT_EQ(decoded->opcode, 2);
        EXPECT_TRUE(decoded->masked);
        // Length code 7-bit up to 125, 126 up to 65535, and 127 beyond that.
        EXPECT_EQ(decoded->lengthCode, n <= 125 ? n : (n <= 65535 ? 126 : 127)) << n;
        EXPECT_EQ(decoded->key, key);
        EXPECT_EQ(decoded->payload, payload) << n;
        // A decoded size equal to the frame's size means nothing trails the frame.
        EXPECT_EQ(decoded->size, frame.size());
    }
}

TEST(ClientFrames, EmptyCommandIsSixBytes)
{
    const WebsocketFrame::MaskKey key{9, 8, 7, 6};
    // 0x80 is the mask bit with length 0, followed by the four key bytes: 6 bytes in all.
    EXPECT_EQ(WebsocketFrame::clientFrame(0x82, {}, key), bytes({0x82, 0x80, 9, 8, 7, 6}));
    EXPECT_EQ(WebsocketFrame::clientFrame(WebsocketFrame::pongFinal, {}, key), bytes({0x8A, 0x80, 9, 8, 7, 6}));
}

TEST(ClientFrames, OneByteForEachCharacter)
{
    EXPECT_EQ(WebsocketFrame::commandBytes(u"SET x"), QByteArray("SET x"));
    EXPECT_EQ(WebsocketFrame::commandBytes(QString(QChar(233))), QByteArray(1, static_cast<char>(233)));
    const WebsocketFrame::MaskKey key{0x5A, 0, 0, 0};
    const QByteArray frame = WebsocketFrame::clientFrame(0x82, WebsocketFrame::commandBytes(QString(QChar(233))), key);
    // 2 header bytes, 4 key bytes and 1 payload byte. The payload byte is 233 XOR the first key
    // byte, 0x5A.
    ASSERT_EQ(frame.size(), 7);
    EXPECT_EQ(static_cast<quint8>(frame[6]), 233 ^ 0x5A);
}

} // namespace
