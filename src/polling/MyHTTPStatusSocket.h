#pragma once

#include "platform/HttpSocket.h"

// The /status client socket of one receiver slot: fills the slot's
// KiwiSDRClass from the reply, reports a failed request on the Debug tab.
class MyHTTPStatusSocket : public HttpSocket
{
    Q_OBJECT

public:
    using HttpSocket::HttpSocket;

    qint64 KiwiNumber = 0;

protected:
    void Event_PageReceived(const QString &url, int statusCode, const Headers &headers,
                            const QByteArray &body) override;
    void Event_Error(int code) override;
};
