/*
 * Checks WebsocketsClass against a separate websocket server run by python3 as a child process.
 * SetUp starts the script, reads the port it prints on stdout, connects a QTcpSocket to it, and
 * gives that socket to the client. Each test first performs the HTTP upgrade by hand through
 * upgrade(), then sends commands with WebsocketWrite and reads replies with nextMessage. The
 * server answers each binary message with a "MSG" text: an echo, the request path, or the result
 * of a ping it sends.
 */
#include "dxlabels/ReceiverCommands.h"
#include "dxlabels/WebsocketsClass.h"
#include "support/HangBound.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

// Runs the client against Debian's python3-websockets, an independent
// RFC 6455 implementation that closes the connection on any frame that
// breaks the protocol (an unmasked frame, a wrong length form, a bad pong).
namespace {

// The server listens on port 0 so the system picks a free port, and prints that port with a flush
// so the test can read it at once. Compression, automatic pings and the size limit are all off, so
// 70,000-byte commands get through and each ping comes only from a PING message.
const char *const echoServer = R"PY(
import asyncio, sys, websockets

async def handler(ws, path):
    async for message in ws:
        if not isinstance(message, bytes):
            await ws.send("MSG not binary")
        elif message == b"SET keepalive":
            continue
        elif message == b"PATH":
            await ws.send("MSG path=" + path)
        elif message.startswith(b"PING "):
            waiter = await ws.ping(message[5:])
            try:
                await asyncio.wait_for(waiter, 5)
                await ws.send("MSG pong ok")
            except asyncio.TimeoutError:
                await ws.send("MSG pong missing")
        else:
            await ws.send(b"MSG echo=" + message)

async def main():
    async with websockets.serve(handler, "127.0.0.1", 0, compression=None,
                                ping_interval=None, max_size=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()

asyncio.run(main())
)PY";

struct StandardWebsocketServer : ::testing::Test {
    QProcess python;
    quint16 port = 0;
    QTcpSocket socket;
    WebsocketsClass client;

    void SetUp() override
    {
        // Python errors go to the test's own stderr, so stdout carries nothing but the port line.
        python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        python.start("/usr/bin/python3", {"-c", echoServer});
        ASSERT_TRUE(python.waitForStarted(hangBoundMs));
        ASSERT_TRUE(QTest::qWaitFor([this] { return python.canReadLine(); }, hangBoundMs))
            << "python3-websockets did not start (scripts/install-deps.sh installs it)";
        // A line that is not a number parses to 0, which the next assertion rejects.
        port = static_cast<quint16>(python.readLine().trimmed().toUInt());
        ASSERT_NE(port, 0);
        // The client is attached before the connection opens.
        client.Init(&socket);
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(hangBoundMs));
    }

    void TearDown() override
    {
        // The client is closed before the server process is killed and reaped.
        client.Closing();
        python.kill();
        python.waitForFinished(5000);
    }

    QByteArray upgrade(const QByteArray &key)
    {
        // The flag is set only while the handshake reply is pending, and cleared afterwards.
        client.waitingForConnectReply = true;
        socket.write(ReceiverCommands::upgradeRequest(1700000000, "127.0.0.1", port, key));
        QByteArray reply;
        (void)QTest::qWaitFor([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n");
        }, hangBoundMs);
        client.waitingForConnectReply = false;
        return reply;
    }

    // The next "MSG" body without its leading blank, pings answered on the way.
    std::string nextMessage()
    {
        QString found;
        bool have = false;
        (void)QTest::qWaitFor([&] {
            client.ReadNewData();
            QString tag, body;
            while (!have && client.WebsocketRead(tag, body)) {
                if (tag == "MSG") {
                    found = body;
                    have = true;
                }
            }
            return have || socket.state() != QAbstractSocket::ConnectedState;
        }, hangBoundMs);
        // After a disconnect, or after the time bound without a MSG, this returns "<connection
        // closed>", so a rejected frame shows up as a failed comparison.
        return have ? found.mid(1).toStdString() : std::string("<connection closed>");
    }
};

TEST_F(StandardWebsocketServer, UpgradeIsAcceptedAndFramesAreValid)
{
    const QByteArray key = ReceiverCommands::newKey();
    const QByteArray reply = upgrade(key);
    ASSERT_TRUE(reply.startsWith("HTTP/1.1 101 Switching Protocols\r\n")) << reply.constData();
    // Per RFC 6455 the server must answer with the Base64 of SHA-1 over the key plus this fixed
    // GUID.
    const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                       QCryptographicHash::Sha1).toBase64();
    EXPECT_TRUE(reply.contains("Sec-WebSocket-Accept: " + accept));
    // The client offers permessage-deflate, and a server with compression off must not accept it.
    EXPECT_FALSE(reply.contains("permessage-deflate")) << "compression is off on this server";

    client.WebsocketWrite(u"PATH");
    // The echoed path confirms the request line the upgrade sent.
    EXPECT_EQ(nextMessage(), "path=/kiwi/1700000000/SND");

    // The lengths cover each frame length form: empty, 125 (the largest 7-bit length), 226
    // (16-bit), 65535 (the largest 16-bit) and 70000 (64-bit), plus characters beyond ASCII.
    const QString commands[] = {
        "SET auth t=kiwi p=#",
        "",
        QString(125, 'a'),
        "SET DX_UPD g=-1 f=7050 i=" + QString(200, 'n') + "x",
        QString(65535, 'b'),
        QString(70000, 'c'),
        QString(QChar(233)) + "t" + QChar(0x2603),
    };
    for (const QString &command : commands) {
        client.WebsocketWrite(command);
        // The server echoes the raw payload bytes, so the expected text is built from commandBytes
        // and read back one character per byte.
        const QString expected = "echo=" + QString::fromLatin1(WebsocketFrame::commandBytes(command));
        EXPECT_EQ(nextMessage(), expected.toStdString()) << "command of " << command.size() << " characters";
    }
}

TEST_F(StandardWebsocketServer, PingsAreAnsweredAsTheServerExpects)
{
    ASSERT_TRUE(upgrade(ReceiverCommands::newKey()).startsWith("HTTP/1.1 101"));
    // The server pings with "abcd" and reports "pong ok" only if the client's pong arrives within
    // five seconds.
    client.WebsocketWrite(u"PING abcd");
    EXPECT_EQ(nextMessage(), "pong ok");
    // The ping payload here is empty, so an empty pong must also be accepted.
    client.WebsocketWrite(u"PING ");
    EXPECT_EQ(nextMessage(), "pong ok");
    // This sends a keepalive, which the server ignores. The echo that follows shows the connection
    // stayed open.
    client.MyTimerAction();
    client.WebsocketWrite(u"still there");
    EXPECT_EQ(nextMessage(), "echo=still there");
}

} // namespace
