/*
 * Sends a reply in two parts. The first part is written and flushed at once. The rest is passed to
 * a gate or a timer, which later writes it and then ends the sending side once Qt's buffer has
 * drained.
 */
#include "support/SlowLink.h"

#include "support/SlowLinkGate.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace {

// Ends the sending side once everything written has gone to the system.
void endSending(QTcpSocket *socket)
{
    // Shuts down only when Qt's write buffer is empty, so the shutdown never cuts off bytes still
    // queued in the socket object.
    const auto shutIfSent = [socket] {
        const bool sent = socket->bytesToWrite() == 0;
        if (sent)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        return sent;
    };
    socket->flush();
    if (shutIfSent())
        return;
    // Shared so the lambda can disconnect itself after the shutdown has happened.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [shutIfSent, connection] {
        if (shutIfSent())
            QObject::disconnect(*connection);
    });
}

} // namespace

void SlowLink::send(QTcpSocket *socket, const QByteArray &reply, qsizetype headSize, QObject *context) const
{
    // A 100-byte reply with headSize 40 splits at 40 + 60 / 2 = 70, so the head and 30 body bytes
    // go first.
    const qsizetype split = wholeReplyLate ? 0 : headSize + (reply.size() - headSize) / 2;
    socket->write(reply.left(split));
    socket->flush();
    QPointer<QTcpSocket> guarded(socket);
    const QByteArray rest = closeInstead ? QByteArray() : reply.mid(split);
    // The socket may be gone or closed by the time the gate or timer fires; the QPointer and state
    // check skip it then.
    const auto finish = [guarded, rest] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
        guarded->write(rest);
        endSending(guarded);
    };
    if (gate)
        gate->hold(socket, finish);
    else if (pauseMs >= 0)
        QTimer::singleShot(pauseMs, context, finish);
}
