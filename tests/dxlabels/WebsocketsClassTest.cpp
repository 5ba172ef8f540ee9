/*
 * Tests WebsocketsClass over a connected local socket pair whose server end plays the receiver.
 * deliver writes bytes to the client side and calls ReadNewData to move them from the socket into
 * the client's ring; WebsocketRead and ReadMessages then parse frames only from that ring.
 * nextClientFrame decodes, one at a time, the frames the client wrote. The tests cover reading
 * messages, answering pings, sending commands, keepalive, errors on malformed input, reading in
 * bounded shares per event, holding data back while the ring is full, and freeing the ring.
 */
#include "dxlabels/WebsocketsClass.h"
#include "support/HangBound.h"
#include "support/LocalSocketPair.h"
#include "support/WebsocketTestFrames.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct WebsocketsClassTest : ::testing::Test {
    LocalSocketPair pair;
    WebsocketsClass client;

    void SetUp() override
    {
        ASSERT_TRUE(pair.isConnected());
        // Init runs only after the pair is connected.
        client.Init(&pair.client());
    }

    void deliver(const QByteArray &bytes)
    {
        ASSERT_TRUE(pair.sendToClient(bytes));
        client.ReadNewData();
    }

    QByteArray received;
    // Bytes after a decoded frame stay in `received` for the next call, because one read can bring
    // several frames. On timeout the test fails and an empty frame is returned.
    WebsocketTestFrames::DecodedFrame nextClientFrame()
    {
        for (;;) {
            if (auto frame = WebsocketTestFrames::decode(received)) {
                received.remove(0, frame->size);
                return *frame;
            }
            if (!QTest::qWaitFor([this] { return pair.server().bytesAvailable() > 0; }, hangBoundMs)) {
                ADD_FAILURE() << "no whole frame";
                return {};
            }
            received += pair.server().readAll();
        }
    }
};

TEST_F(WebsocketsClassTest, ReadsMessagesAndStopsWhenNoneIsLeft)
{
    deliver(WebsocketTestFrames::textFrame("MSG audio_init=0") + WebsocketTestFrames::serverFrame(2, "SND"));
    QString tag, body;
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(tag, "MSG");
    EXPECT_EQ(body, " audio_init=0");
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(tag, "SND");
    EXPECT_EQ(body, "");
    tag = "kept";
    // When nothing is left, the read returns false and leaves the tag as it was.
    EXPECT_FALSE(client.WebsocketRead(tag, body));
    EXPECT_EQ(tag, "kept");
}

TEST_F(WebsocketsClassTest, PingIsAnsweredWithAMaskedPongCarryingItsData)
{
    // Each ping reads as a frame with an empty tag and body, and each makes the client send a
    // pong.
    deliver(WebsocketTestFrames::serverFrame(9, "") + WebsocketTestFrames::serverFrame(9, "1234")
            + WebsocketTestFrames::textFrame("MSG after"));
    QString tag = "x", body = "y";
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(tag, "");
    EXPECT_EQ(body, "");
    const auto pong = nextClientFrame();
    // An empty pong is 2 header bytes plus the 4-byte key.
    EXPECT_EQ(pong.size, 6);
    EXPECT_TRUE(pong.fin);
    EXPECT_EQ(pong.opcode, 10);
    EXPECT_TRUE(pong.masked);
    EXPECT_TRUE(pong.payload.isEmpty());
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(tag, "");
    const auto second = nextClientFrame();
    EXPECT_EQ(second.opcode, 10);
    EXPECT_EQ(second.payload, QByteArray("1234"));
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(body, " after") << "the ping's payload is not a message";
}

TEST_F(WebsocketsClassTest, CommandsAreWholeMaskedBinaryFramesWithFreshKeys)
{
    // At 226 characters this command needs the 16-bit length form.
    const QString longCommand = "SET DX_UPD g=-1 f=7050 i=" + QString(200, 'n') + "x";
    client.WebsocketWrite(u"SET keepalive");
    client.WebsocketWrite(longCommand);
    client.WebsocketWrite(u"");
    const auto first = nextClientFrame();
    const auto second = nextClientFrame();
    const auto third = nextClientFrame();
    EXPECT_EQ(first.opcode, 2);
    EXPECT_EQ(first.payload, QByteArray("SET keepalive"));
    EXPECT_EQ(second.lengthCode, 126);
    EXPECT_EQ(second.payload, longCommand.toLatin1()) << "a long command is sent whole, not cut";
    EXPECT_EQ(third.size, 6);
    EXPECT_TRUE(first.masked && second.masked && third.masked);
    // With 32 random bits per key, three equal keys mean no fresh key at all.
    EXPECT_FALSE(first.key == second.key && second.key == third.key);
}

TEST_F(WebsocketsClassTest, KeepaliveOnlyWhileConnected)
{
    ASSERT_NE(client.keepaliveTimer(), nullptr);
    // The timer runs from Init, at one-second intervals.
    EXPECT_EQ(client.keepaliveTimer()->interval(), 1000);
    EXPECT_TRUE(client.keepaliveTimer()->isActive());
    client.MyTimerAction();
    EXPECT_EQ(nextClientFrame().payload, QByteArray("SET keepalive"));

    pair.client().disconnectFromHost();
    // After the client's side disconnects, a keepalive sends nothing.
    client.MyTimerAction();
    EXPECT_EQ(pair.server().bytesAvailable(), 0);
    EXPECT_TRUE(client.keepaliveTimer()->isActive()) << "disconnecting alone leaves the timer";
    client.Closing();
    EXPECT_FALSE(client.keepaliveTimer()->isActive());
}

TEST_F(WebsocketsClassTest, MalformedLengthDropsTheConnection)
{
    QSignalSpy errors(&client, &WebsocketsClass::frameError);
    // A 64-bit length of 0x7FFFFFFFFFFFFFFF can never fit the ring, so the text frame behind it is
    // never delivered.
    QByteArray huge("\x82\x7F\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10);
    deliver(huge + WebsocketTestFrames::textFrame("MSG never"));
    QString tag, body;
    EXPECT_FALSE(client.WebsocketRead(tag, body));
    // One error signal, the client marked failed and the socket closed. Later reads still return
    // false.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(client.failed());
    EXPECT_NE(pair.client().state(), QAbstractSocket::ConnectedState);
    EXPECT_FALSE(client.WebsocketRead(tag, body));
}

TEST_F(WebsocketsClassTest, OneDataEventReadsABoundedShareAndTheRestAfterTheLoopTurns)
{
    // Large messages, then more small ones than one event takes, all
    // buffered at once as a flooding receiver delivers them.
    QByteArray flood;
    QStringList sent;
    for (int i = 0; i < 3; ++i) {
        sent << "big " + QString::number(i);
        // Three messages of about 200 kB, then twice as many small ones as one event may read.
        flood += WebsocketTestFrames::serverFrame(2, "MSG" + sent.last().toLatin1() + QByteArray(200000, '.'));
    }
    for (int i = 0; i < 2 * WebsocketsClass::framesPerEvent; ++i) {
        sent << "small " + QString::number(i);
        flood += WebsocketTestFrames::serverFrame(2, "MSG" + sent.last().toLatin1());
    }
    ASSERT_TRUE(pair.sendToClient(flood));

    QStringList received;
    QList<int> perEvent;
    const auto readOneEvent = [&] {
        const qsizetype before = received.size();
        client.ReadMessages([&](const QString &tag, const QString &body) {
            EXPECT_EQ(tag, "MSG");
            // Each body is cut at its first '.'; small bodies have none, so left(-1) keeps them
            // whole.
            received << body.left(body.indexOf('.'));
            return true;
        });
        perEvent << int(received.size() - before);
    };
    QSignalSpy more(&client, &WebsocketsClass::moreToRead);
    // Each moreToRead signal reads one more share, as a data event would.
    QObject::connect(&client, &WebsocketsClass::moreToRead, readOneEvent);
    readOneEvent();
    // The signal is not raised during the first call, so the rest is read only once the event loop
    // runs.
    EXPECT_EQ(more.count(), 0) << "the rest waits for the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == sent.size(); }, hangBoundMs));
    EXPECT_EQ(received, sent);
    EXPECT_EQ(perEvent.first(), 2) << "two large messages spend the first event's 256 KiB";
    EXPECT_GE(perEvent.size(), 3);
    for (const int n : perEvent)
        EXPECT_LE(n, WebsocketsClass::framesPerEvent);
    EXPECT_TRUE(eventually([&] { return client.BytesInInputBuffer() == 0; })) << client.BytesInInputBuffer();
}

TEST_F(WebsocketsClassTest, ReadingStopsWhenTheHandlerSaysSo)
{
    deliver(WebsocketTestFrames::textFrame("MSG one") + WebsocketTestFrames::textFrame("MSG two"));
    int calls = 0;
    // The handler returns false on its first call, so the second frame stays in the ring for
    // WebsocketRead.
    client.ReadMessages([&](const QString &, const QString &) { return ++calls < 1; });
    EXPECT_EQ(calls, 1);
    QString tag, body;
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(body, " two");
}

TEST_F(WebsocketsClassTest, MoreDataThanTheRingWaitsAtTheSender)
{
    // Two frames of 600 kB: the socket takes in no more than the ring holds,
    // and the second frame comes once the first has been read.
    const QByteArray one = WebsocketTestFrames::serverFrame(2, "MSG" + QByteArray(600000, 'a'));
    const QByteArray two = WebsocketTestFrames::serverFrame(2, "MSG" + QByteArray(600000, 'b'));
    // The client socket's own read buffer is limited, so the rest of the data stays with the
    // sender.
    EXPECT_EQ(pair.client().readBufferSize(), WebsocketsClass::socketReadBufferBytes);
    pair.server().write(one + two);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pair.client().bytesAvailable() >= WebsocketsClass::socketReadBufferBytes; }, hangBoundMs));
    EXPECT_EQ(pair.client().bytesAvailable(), WebsocketsClass::socketReadBufferBytes);
    // ReadNewData moves only what the ring can hold. The first frame, 600,003 bytes of payload
    // plus its header, fits whole; the second does not.
    EXPECT_EQ(client.ReadNewData(), WebsocketRing::capacity);
    QString tag, body;
    ASSERT_TRUE(client.WebsocketRead(tag, body));
    EXPECT_EQ(body, QString(600000, 'a'));
    // The second frame is still incomplete, so no message is read.
    EXPECT_FALSE(client.WebsocketRead(tag, body));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each try moves more bytes in as reading the first frame frees room. The 20-second
            // bound allows for the slow transfer.
            client.ReadNewData();
            return client.WebsocketRead(tag, body);
        },
        20000));
    EXPECT_EQ(body, QString(600000, 'b'));
    EXPECT_EQ(client.BytesInInputBuffer(), 0);
}

// Whole frames that arrived before the receiver closed are still read; then
// the ring's memory goes.
TEST_F(WebsocketsClassTest, RingIsGivenBackOnceTheConnectionHasEnded)
{
    // While connected, the client holds at least one ring's worth of memory.
    EXPECT_GE(client.bufferedMemory(), WebsocketRing::size);
    deliver(WebsocketTestFrames::textFrame("MSG last words"));
    QStringList bodies;
    QObject::connect(&client, &WebsocketsClass::moreToRead, [&] {
        client.ReadMessages([&](const QString &, const QString &body) {
            bodies << body;
            return true;
        });
    });
    // The frame delivered before the disconnect is still read through moreToRead, and only then is
    // the memory freed.
    pair.server().disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bufferedMemory() == 0; }, 30000));
    EXPECT_EQ(bodies, QStringList{" last words"});
    EXPECT_EQ(client.ReadNewData(), 0);
    QString tag, body;
    EXPECT_FALSE(client.WebsocketRead(tag, body));
}

TEST_F(WebsocketsClassTest, ClosingGivesTheRingBack)
{
    deliver(WebsocketTestFrames::textFrame("MSG unread"));
    // Closing frees the ring at once, even with an unread frame still in it.
    client.Closing();
    EXPECT_EQ(client.bufferedMemory(), 0);
    EXPECT_EQ(client.BytesInInputBuffer(), 0);
}

// A receiver that takes nothing while commands (or pongs) go out: past the
// bound the connection ends instead of the unsent bytes piling up.
TEST_F(WebsocketsClassTest, ReceiverThatTakesNothingIsCutOffPastTheUnsentBound)
{
    // The server end takes in almost nothing, so the client's unsent bytes grow with each command.
    pair.server().setReadBufferSize(1);
    QSignalSpy errors(&client, &WebsocketsClass::frameError);
    // Each command is 60,004 characters. At most 4000 are sent, stopping as soon as the client
    // fails.
    const QString command = "SET " + QString(60000, 'c');
    qint64 mostUnsent = 0;
    for (int i = 0; i < 4000 && !client.failed(); ++i) {
        client.WebsocketWrite(command);
        mostUnsent = std::max(mostUnsent, pair.client().bytesToWrite());
        // Processing events lets the socket write out whatever the server side takes.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(client.failed());
    // The unsent bytes never exceeded the bound before the client cut the connection.
    EXPECT_LE(mostUnsent, WebsocketsClass::maxUnsentBytes);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains("does not take what is sent"));
    EXPECT_EQ(pair.client().state(), QAbstractSocket::UnconnectedState);
    // After failing, the socket is closed with nothing left to write, and the ring is freed.
    EXPECT_EQ(pair.client().bytesToWrite(), 0);
    EXPECT_EQ(client.bufferedMemory(), 0);
}

} // namespace
