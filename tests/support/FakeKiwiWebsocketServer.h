#pragma once

#include "support/FakeKiwiLabelStore.h"
#include "support/FakeReceiverWebsocket.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

// A fake receiver on 127.0.0.1 that serves only the websocket endpoint: it
// reads each connection's HTTP request head and hands it to a
// FakeReceiverWebsocket sharing one label store.
class FakeKiwiWebsocketServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeKiwiWebsocketServer(QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return server.serverPort(); }

    FakeKiwiLabelStore store;
    FakeReceiverWebsocket::Options options;
    QList<QByteArray> requestHeads;

    // The endpoint of the latest connection, nullptr before the first.
    FakeReceiverWebsocket *current() const { return endpoints.isEmpty() ? nullptr : endpoints.last().data(); }
    int connectionCount() const { return static_cast<int>(endpoints.size()); }

private:
    void accept();

    QTcpServer server;
    QList<QPointer<FakeReceiverWebsocket>> endpoints;
};
