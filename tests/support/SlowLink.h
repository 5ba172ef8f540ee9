#pragma once

#include <QByteArray>

class QObject;
class QTcpSocket;
class SlowLinkGate;

// A reply over a slow link, for the test servers: the head and the first
// half of the body go at once (nothing, with wholeReplyLate), then the link
// stalls. After pauseMs (negative: never), or once gate lets it go when one
// is given, the rest follows, or with closeInstead nothing more. Either way
// the server then ends its sending side and keeps the link until the client
// closes it, so the client sees the end of the stream as before and the
// gate can tell when the link is over.
struct SlowLink
{
    int pauseMs = -1;
    bool closeInstead = false;
    SlowLinkGate *gate = nullptr; // owned by the test; outlives the replies
    bool wholeReplyLate = false;

    // Sends reply (head and body) over socket; headSize is where the body starts.
    void send(QTcpSocket *socket, const QByteArray &reply, qsizetype headSize, QObject *context) const;
};
