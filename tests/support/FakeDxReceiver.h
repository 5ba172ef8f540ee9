#pragma once

#include "support/FakeKiwiLabelStore.h"
#include "support/FakeReceiver.h"
#include "support/FakeReceiverWebsocket.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

// A fake receiver on 127.0.0.1 with DX labels: the HTTP fake receiver with
// the websocket endpoint installed on "/kiwi/".
class FakeDxReceiver
{
public:
    FakeDxReceiver();

    bool listen() { return receiver.start(); }
    quint16 port() const { return receiver.port(); }

    FakeReceiver receiver;
    FakeKiwiLabelStore store;
    FakeReceiverWebsocket::Options options;
    QList<QByteArray> requestPaths;

    // The endpoint of the latest connection, nullptr before the first.
    FakeReceiverWebsocket *current() const { return endpoints.isEmpty() ? nullptr : endpoints.last().data(); }
    int connectionCount() const { return static_cast<int>(endpoints.size()); }

private:
    QList<QPointer<FakeReceiverWebsocket>> endpoints;
};
