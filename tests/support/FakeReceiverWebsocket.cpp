/*
 * Speaks the receiver's side of a websocket on a socket the fake receiver has handed over. install
 * registers an upgrade handler that creates one endpoint per connection, passes it to the caller
 * and then starts it. start answers the handshake, readFrames decodes the client's frames into
 * commands, and answer replies to the commands it knows. Frame keys, unmasked frames and pongs are
 * recorded for the tests to inspect.
 */
#include "support/FakeReceiverWebsocket.h"

#include "support/FakeReceiver.h"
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
    // Data arriving before the handshake is accepted is left unread, because readFrames returns
    // early while open is false.
    connect(socket, &QTcpSocket::readyRead, this, &FakeReceiverWebsocket::readFrames);
}

void FakeReceiverWebsocket::install(FakeReceiver &receiver, FakeKiwiLabelStore &store, const Options &options,
                                    std::function<void(FakeReceiverWebsocket *)> opened)
{
    // store and options are captured by reference, so they must outlive the receiver, and later
    // changes to them reach every new connection.
    receiver.setUpgradeHandler("/kiwi/", [&store, &options, opened](QTcpSocket *socket,
                                                                    const FakeReceiver::Request &request) {
        // Parenting the endpoint to the socket means it is deleted together with the socket.
        auto *endpoint = new FakeReceiverWebsocket(socket, store, options, socket);
        // opened runs before start, so the test can connect commandReceived before any frames that
        // arrived with the request head are handled.
        opened(endpoint);
        endpoint->start(request.path, request.header("Upgrade"), request.header("Sec-WebSocket-Key"), request.body);
    });
}

void FakeReceiverWebsocket::start(const QByteArray &path, const QByteArray &upgrade, const QByteArray &key,
                                  const QByteArray &rest)
{
    static const QRegularExpression soundPath(QStringLiteral("^/kiwi/\\d+/SND$"));
    const bool upgradeAsked = soundPath.match(QString::fromLatin1(path)).hasMatch()
        && upgrade.toLower() == "websocket" && !key.isEmpty();
    // A rejected request gets an empty 404; the socket stays open and open stays false, so nothing
    // it sends afterwards is read.
    if (!options.acceptUpgrade || !upgradeAsked) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    // The accept value is the base64 SHA-1 of the client's key followed by the protocol's fixed
    // GUID, as the websocket handshake requires.
    const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                       QCryptographicHash::Sha1)
                                  .toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
                  "Sec-WebSocket-Accept: "
                  + accept + "\r\n\r\n");
    open = true;
    pending = rest;
    // Bytes the server already read past the head will never raise readyRead again, so they are
    // decoded here.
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

void FakeReceiverWebsocket::stopReading()
{
    if (!socket)
        return;
    disconnect(socket, &QTcpSocket::readyRead, this, &FakeReceiverWebsocket::readFrames);
    // Qt treats a read buffer size of 0 as unlimited, so 1 is the smallest cap; with it Qt stops
    // draining the kernel, and the client's writes stay in the system's buffers.
    socket->setReadBufferSize(1);
}

void FakeReceiverWebsocket::readFrames()
{
    if (!socket || !open)
        return;
    pending += socket->readAll();
    // Decoding stops at the first incomplete frame; its bytes stay in pending until more arrive.
    while (const auto frame = WebsocketTestFrames::decode(pending)) {
        pending.remove(0, frame->size);
        if (!frame->masked)
            ++unmaskedFrames;
        masks.append(frame->key);
        // Pongs (opcode 10) count toward masks but not toward commands and get no answer.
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
        // The reload request is sent only when the store accepts the update; other commands,
        // keepalives among them, get no reply.
        if (store.applyUpdate(command))
            sendMessage("MSG request_dx_update");
    }
}
