#include "support/SlowLink.h"

#include "support/SlowLinkGate.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

void SlowLink::send(QTcpSocket *socket, const QByteArray &reply, qsizetype headSize, QObject *context) const
{
    const qsizetype split = headSize + (reply.size() - headSize) / 2;
    socket->write(reply.left(split));
    socket->flush();
    QPointer<QTcpSocket> guarded(socket);
    const QByteArray rest = closeInstead ? QByteArray() : reply.mid(split);
    const auto finish = [guarded, rest] {
        if (!guarded)
            return;
        guarded->write(rest);
        guarded->disconnectFromHost();
    };
    if (gate && gate->isOpen())
        QTimer::singleShot(0, context, finish);
    else if (gate)
        QObject::connect(gate, &SlowLinkGate::opened, context, finish, Qt::SingleShotConnection);
    else if (pauseMs >= 0)
        QTimer::singleShot(pauseMs, context, finish);
}
