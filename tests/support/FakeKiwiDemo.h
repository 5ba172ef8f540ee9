#pragma once

#include "support/FakeKiwiLabelStore.h"
#include "support/FakeReceiverWebsocket.h"

#include <QDateTime>

class FakeReceiver;

// What build/fake-kiwi serves besides "/users" and "/status", so that a
// newcomer without a receiver sees every tab work: a few days of "/snr"
// history, and a handful of DX labels behind the label websocket.
class FakeKiwiDemo
{
public:
    static constexpr int historyHours = 72;

    // Serves the history up to `end` and the labels on the receiver. The
    // receiver's websocket endpoint keeps using the store and options: this
    // object must not go before the receiver stops answering.
    explicit FakeKiwiDemo(FakeReceiver &receiver, const QDateTime &end = QDateTime::currentDateTime());

    FakeKiwiLabelStore store;

private:
    FakeReceiverWebsocket::Options options;
};
