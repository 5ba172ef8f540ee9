#include "support/LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *connection = m_server.nextPendingConnection()) {
            connection->setParent(this);
            connect(connection, &QTcpSocket::readyRead, this, [this, connection] { serve(connection); });
            connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
        }
    });
}

QString LocalHttpServer::address(const QString &path) const
{
    return QStringLiteral("127.0.0.1:%1%2").arg(port()).arg(path);
}

void LocalHttpServer::serve(QTcpSocket *connection)
{
    // Wait for the whole head; GET requests carry no body.
    QByteArray buffer = connection->property("buffer").toByteArray() + connection->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        connection->setProperty("buffer", buffer);
        return;
    }
    connection->setProperty("buffer", buffer.mid(headEnd + 4));

    QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.headerLines = lines.mid(1);
    m_requests.append(request);

    const Response response = m_handler ? m_handler(request) : Response{};
    if (response.hold)
        return;
    if (!response.rawReply.isEmpty()) {
        connection->write(response.rawReply);
        connection->disconnectFromHost();
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    reply += "Content-Type: text/plain\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (response.slowLink) {
        response.slowLink->send(connection, reply + response.body, reply.size(), this);
        return;
    }
    reply += response.body;
    connection->write(reply);
    connection->disconnectFromHost();
}
