#pragma once

#include "support/FakeKiwiLabelStore.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include <array>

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

    // True when the request head asks for the receiver's sound channel.
    static bool isUpgradeRequest(const QByteArray &head);

    // Answers the upgrade request whose head (up to the empty line) is
    // given; rest is what the client sent after the head.
    void start(const QByteArray &head, const QByteArray &rest = {});

    void sendMessage(const QByteArray &payload, int opcode = 1);
    void sendRaw(const QByteArray &bytes);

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
