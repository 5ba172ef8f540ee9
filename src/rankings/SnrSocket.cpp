/*
 * Turns each /snr reply into the owning chart's samples and a repaint; a failed download goes to
 * the shared download-limit note.
 */
#include "rankings/SnrSocket.h"

#include "mainwindow/DownloadLimitNote.h"
#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrParser.h"

SnrSocket::SnrSocket(QObject *owner)
    : HttpSocket(owner)
{
}

void SnrSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    // A chart that is gone, or was never set, drops the reply.
    if (!parent)
        return;
    parent->ProcessSnrContent(SnrParser::cleanReply(QString::fromUtf8(body)));
    parent->update();
}

void SnrSocket::Event_Error(int code)
{
    DownloadLimitNote::noteError(*this, code, QStringLiteral("S/N history download"));
}
