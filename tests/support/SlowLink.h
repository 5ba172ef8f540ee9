#pragma once

#include <QByteArray>

class QObject;
class QTcpSocket;

// A reply over a slow link, for the test servers: the head and the first
// half of the body go at once, then the link stalls. After pauseMs (negative:
// never) the rest follows and the connection closes, or with closeInstead
// the connection closes without the rest.
struct SlowLink
{
    int pauseMs = -1;
    bool closeInstead = false;

    // Sends reply (head and body) over socket; headSize is where the body starts.
    void send(QTcpSocket *socket, const QByteArray &reply, qsizetype headSize, QObject *context) const;
};
