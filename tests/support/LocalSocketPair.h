#pragma once

#include "support/HangBound.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A connected pair of TCP sockets on 127.0.0.1: the client end for the code
// under test, the server end for the test to write and read raw bytes.
class LocalSocketPair
{
public:
    LocalSocketPair();
    ~LocalSocketPair();

    bool isConnected() const;
    QTcpSocket &client() { return *clientSocket; }
    QTcpSocket &server() { return *serverSocket; }

    // Writes from the server end and waits until the client end has them all.
    bool sendToClient(const QByteArray &bytes, int timeoutMs = hangBoundMs);
    // Waits until the server end has at least n bytes buffered and reads them.
    QByteArray receiveOnServer(qint64 n, int timeoutMs = hangBoundMs);

private:
    QTcpServer listener;
    std::unique_ptr<QTcpSocket> clientSocket;
    QPointer<QTcpSocket> serverSocket;
};
