#pragma once

#include <QByteArray>

class QObject;
class QTcpSocket;
class SlowLinkGate;

// A reply over a slow link, for the test servers: the head and the first
// half of the body go at once, then the link stalls. After pauseMs (negative:
// never), or once gate opens when one is given, the rest follows and the
// connection closes, or with closeInstead the connection closes without the
// rest.
struct SlowLink
{
    int pauseMs = -1;
    bool closeInstead = false;
    SlowLinkGate *gate = nullptr; // owned by the test; outlives the replies

    // Sends reply (head and body) over socket; headSize is where the body starts.
    void send(QTcpSocket *socket, const QByteArray &reply, qsizetype headSize, QObject *context) const;
};
