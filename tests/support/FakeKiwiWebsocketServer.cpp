/*
 * Accepts loopback connections and gives each one a FakeReceiverWebsocket over the shared store
 * and options. A one-shot readyRead handler collects the HTTP head, records it, and hands it to
 * the endpoint's start along with any bytes after it.
 */
#include "support/FakeKiwiWebsocketServer.h"

#include <QTcpSocket>

FakeKiwiWebsocketServer::FakeKiwiWebsocketServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &FakeKiwiWebsocketServer::accept);
}

bool FakeKiwiWebsocketServer::listen()
{
    return server.listen(QHostAddress::LocalHost, 0);
}

void FakeKiwiWebsocketServer::accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        // The endpoint is parented to its socket, so it is deleted along with the socket, and its
        // QPointer in endpoints then turns null.
        socket->setParent(this);
        auto *endpoint = new FakeReceiverWebsocket(socket, store, options, socket);
        endpoints.append(endpoint);
        // The head is read here; from the upgrade on the endpoint reads frames.
        auto head = std::make_shared<QByteArray>();
        // Shared so the lambda can disconnect itself once the head is complete. head accumulates
        // across readyRead calls.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(socket, &QTcpSocket::readyRead, this, [this, socket, endpoint, head, connection] {
            *head += socket->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            disconnect(*connection);
            requestHeads.append(head->left(end + 4));
            // Whatever came after the head is websocket data.
            endpoint->start(head->left(end + 4), head->mid(end + 4));
        });
    }
}
