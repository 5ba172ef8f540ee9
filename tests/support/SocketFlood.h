#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

// A hostile peer's endless stream: keeps one frame going out on the socket,
// about a megabyte ahead of what the system takes, until the connection ends
// or the flood is destroyed.
class SocketFlood
{
public:
    SocketFlood(QTcpSocket *socket, QByteArray frame);

    qint64 sent() const { return m_sent; }

private:
    void topUp();

    QPointer<QTcpSocket> m_socket;
    QByteArray m_frame;
    qint64 m_sent = 0;
    // Owns the connection to the socket: it ends with the flood.
    QObject m_context;
};
