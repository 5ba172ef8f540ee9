#pragma once

#include "platform/HttpSocket.h"

#include <QPointer>

class SnrGraphingClass;

// The SNR chart's own HTTP socket: each /snr reply replaces the chart's
// samples and repaints it. A new request abandons the one outstanding, so
// only the reply for the receiver asked for last is ever drawn.
class SnrSocket : public HttpSocket
{
    Q_OBJECT

public:
    explicit SnrSocket(QObject *owner = nullptr);

    // The chart that owns this socket; not owning.
    QPointer<SnrGraphingClass> parent;

protected:
    void Event_PageReceived(const QString &url, int statusCode, const Headers &headers,
                            const QByteArray &body) override;
    void Event_Error(int code) override;
};
