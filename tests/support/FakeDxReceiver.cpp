/*
 * Installs the websocket endpoint on the HTTP fake receiver and records each new endpoint and each
 * request path as it arrives.
 */
#include "support/FakeDxReceiver.h"

FakeDxReceiver::FakeDxReceiver()
{
    FakeReceiverWebsocket::install(receiver, store, options, [this](FakeReceiverWebsocket *endpoint) {
        endpoints.append(endpoint);
    });
    QObject::connect(&receiver, &FakeReceiver::requestReceived,
                     [this](const QByteArray &path) { requestPaths.append(path); });
}
