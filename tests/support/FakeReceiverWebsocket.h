#pragma once

#include "support/FakeKiwiLabelStore.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include <array>
#include <functional>

// A receiver's websocket endpoint "/kiwi/<stamp>/SND" for the DX-label
// editor's tests: answers the upgrade, reads the client's masked frames and
// answers the commands as a receiver does ("audio_init=" after the
// authorisation, "mkr=[...]" for "SET MARKER", "request_dx_update" after a
// label change, "too_busy=" when full).
class FakeReceiverWebsocket : public QObject
{
    Q_OBJECT

public:
    struct Options {
        bool acceptUpgrade = true;
        bool tooBusy = false;
    };

    FakeReceiverWebsocket(QTcpSocket *socket, FakeKiwiLabelStore &store, const Options &options,
                          QObject *parent = nullptr);

    // Answers the upgrade request of a path with its "Upgrade" and
    // "Sec-WebSocket-Key" header values; rest is what the client sent after
    // the request head.
    void start(const QByteArray &path, const QByteArray &upgrade, const QByteArray &key, const QByteArray &rest);

    // Installs the endpoint on a fake receiver: every upgrade on "/kiwi/"
    // gets a new FakeReceiverWebsocket sharing the store, handed to opened.
    static void install(class FakeReceiver &receiver, FakeKiwiLabelStore &store, const Options &options,
                        std::function<void(FakeReceiverWebsocket *)> opened);

    void sendMessage(const QByteArray &payload, int opcode = 1);
    void sendRaw(const QByteArray &bytes);
    // Behaves as a receiver that has stopped reading: what the client
    // writes piles up in the system's buffers.
    void stopReading();

    QStringList commands; // every command received, keepalives included
    QList<std::array<quint8, 4>> masks; // the key of every client frame
    int unmaskedFrames = 0;
    int pongs = 0;

signals:
    void commandReceived(const QString &command);

private:
    void readFrames();
    void answer(const QString &command);

    QPointer<QTcpSocket> socket;
    FakeKiwiLabelStore &store;
    Options options;
    QByteArray pending;
    bool open = false;
};
