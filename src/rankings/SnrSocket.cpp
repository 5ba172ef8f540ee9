#include "rankings/SnrSocket.h"

#include "rankings/SnrGraphingClass.h"
#include "rankings/SnrParser.h"

SnrSocket::SnrSocket(QObject *owner)
    : HttpSocket(owner)
{
}

void SnrSocket::Event_PageReceived(const QString &, int, const Headers &, const QByteArray &body)
{
    if (!parent)
        return;
    parent->ProcessSnrContent(SnrParser::cleanReply(QString::fromUtf8(body)));
    parent->update();
}
