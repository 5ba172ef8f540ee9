/*
 * Connects a client socket to a listener on a free loopback port and keeps the accepted server
 * end, bounding each wait by hangBoundMs. A failed listen or accept leaves the server end null,
 * which isConnected reports before the send and receive helpers use it.
 */
#include "support/HangBound.h"
#include "support/LocalSocketPair.h"

#include <QTest>

LocalSocketPair::LocalSocketPair()
    : clientSocket(std::make_unique<QTcpSocket>())
{
    if (!listener.listen(QHostAddress::LocalHost, 0))
        return;
    clientSocket->connectToHost(QHostAddress::LocalHost, listener.serverPort());
    if (!listener.waitForNewConnection(hangBoundMs))
        return;
    serverSocket = listener.nextPendingConnection();
    (void)QTest::qWaitFor([this] { return clientSocket->state() == QAbstractSocket::ConnectedState; }, hangBoundMs);
}

LocalSocketPair::~LocalSocketPair() = default;

bool LocalSocketPair::isConnected() const
{
    return serverSocket && clientSocket->state() == QAbstractSocket::ConnectedState;
}

bool LocalSocketPair::sendToClient(const QByteArray &bytes, int timeoutMs)
{
    // Counts from the bytes already waiting: with 3 unread, sending 5 waits for 8.
    const qint64 before = clientSocket->bytesAvailable();
    serverSocket->write(bytes);
    return QTest::qWaitFor([&] { return clientSocket->bytesAvailable() >= before + bytes.size(); }, timeoutMs);
}

QByteArray LocalSocketPair::receiveOnServer(qint64 n, int timeoutMs)
{
    (void)QTest::qWaitFor([&] { return serverSocket->bytesAvailable() >= n; }, timeoutMs);
    // Returns fewer than n bytes when the wait timed out.
    return serverSocket->read(n);
}
