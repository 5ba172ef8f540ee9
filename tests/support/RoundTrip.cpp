#include "support/RoundTrip.h"

#include "support/HangBound.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

bool roundTrip(quint16 port, const char *path)
{
    // A plain socket, not the program's own request path, so that the anchor
    // holds whatever the code under test does.
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&socket, path] {
        socket.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool closed = eventually([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    answer += socket.readAll();
    return closed && answer.startsWith("HTTP/1.1 ");
}
