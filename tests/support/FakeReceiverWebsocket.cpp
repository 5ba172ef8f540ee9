#include "support/FakeReceiverWebsocket.h"

#include "support/WebsocketTestFrames.h"

#include <QCryptographicHash>
#include <QRegularExpression>

FakeReceiverWebsocket::FakeReceiverWebsocket(QTcpSocket *socket, FakeKiwiLabelStore &store,
                                             const Options &options, QObject *parent)
    : QObject(parent)
    , socket(socket)
    , store(store)
    , options(options)
{
    connect(socket, &QTcpSocket::readyRead, this, &FakeReceiverWebsocket::readFrames);
}

bool FakeReceiverWebsocket::isUpgradeRequest(const QByteArray &head)
{
    static const QRegularExpression line(QStringLiteral("^GET /kiwi/\\d+/SND HTTP/1.1\r\n"));
    return line.match(QString::fromLatin1(head)).hasMatch()
        && head.toLower().contains("\r\nupgrade: websocket\r\n");
}

void FakeReceiverWebsocket::start(const QByteArray &head, const QByteArray &rest)
{
    if (!options.acceptUpgrade || !isUpgradeRequest(head)) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    static const QRegularExpression keyLine(QStringLiteral("\r\nSec-WebSocket-Key: ([^\r]*)\r\n"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString key = keyLine.match(QString::fromLatin1(head)).captured(1);
    const QByteArray accept = QCryptographicHash::hash((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").toLatin1(),
                                                       QCryptographicHash::Sha1)
                                  .toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
                   "Sec-WebSocket-Accept: "
                   + accept + "\r\n\r\n");
    open = true;
    pending = rest;
    readFrames();
}

void FakeReceiverWebsocket::sendMessage(const QByteArray &payload, int opcode)
{
    sendRaw(WebsocketTestFrames::serverFrame(opcode, payload));
}

void FakeReceiverWebsocket::sendRaw(const QByteArray &bytes)
{
    if (socket)
        socket->write(bytes);
}

void FakeReceiverWebsocket::readFrames()
{
    if (!socket || !open)
        return;
    pending += socket->readAll();
    while (const auto frame = WebsocketTestFrames::decode(pending)) {
        pending.remove(0, frame->size);
        if (!frame->masked)
            ++unmaskedFrames;
        masks.append(frame->key);
        if (frame->opcode == 10) {
            ++pongs;
            continue;
        }
        const QString command = QString::fromLatin1(frame->payload);
        commands.append(command);
        emit commandReceived(command);
        answer(command);
    }
}

void FakeReceiverWebsocket::answer(const QString &command)
{
    if (command.startsWith(QLatin1String("SET auth "))) {
        sendMessage(options.tooBusy ? QByteArray("MSG too_busy=4") : QByteArray("MSG audio_init=0 audio_rate=12000"));
    } else if (command.startsWith(QLatin1String("SET MARKER "))) {
        sendMessage("MSG " + store.labelMessage(command));
    } else if (command.startsWith(QLatin1String("SET DX_UPD "))) {
        if (store.applyUpdate(command))
            sendMessage("MSG request_dx_update");
    }
}
