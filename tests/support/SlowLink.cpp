#include "support/SlowLink.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

void SlowLink::send(QTcpSocket *socket, const QByteArray &reply, qsizetype headSize, QObject *context) const
{
    const qsizetype split = headSize + (reply.size() - headSize) / 2;
    socket->write(reply.left(split));
    socket->flush();
    if (pauseMs < 0)
        return;
    QPointer<QTcpSocket> guarded(socket);
    const QByteArray rest = closeInstead ? QByteArray() : reply.mid(split);
    QTimer::singleShot(pauseMs, context, [guarded, rest] {
        if (!guarded)
            return;
        guarded->write(rest);
        guarded->disconnectFromHost();
    });
}
