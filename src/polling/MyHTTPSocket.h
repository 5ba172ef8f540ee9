#pragma once

#include "platform/HttpSocket.h"

// The /users client socket of one receiver slot. Each bracketed line of a
// reply goes to Window1::ProcessLine with the slot the socket carries.
// Failed requests are not reported (a silent receiver shows in its health),
// but for a reply abandoned at the body or head limits.
class MyHTTPSocket : public HttpSocket
{
    Q_OBJECT

public:
    using HttpSocket::HttpSocket;

    // The receiver slot whose replies this socket carries; the only routing key.
    qint64 KiwiNumber = 0;

protected:
    void Event_PageReceived(const QString &url, int statusCode, const Headers &headers,
                            const QByteArray &body) override;
    void Event_Error(int code) override;
};
