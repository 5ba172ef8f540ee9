/*
 * Builds the text a receiver connection sends: the HTTP request that upgrades to a WebSocket, then
 * SET command lines for login, audio, modulation, AGC, identity and location. It also trims a
 * label message.
 */
#include "dxlabels/ReceiverCommands.h"

#include "platform/TextUtil.h"
#include "platform/TimeValue.h"

#include <QRandomGenerator>

namespace ReceiverCommands {

qint64 timeStamp()
{
    // TimeValue::now() shifted by TimeValue::unixOffset and made whole by TextUtil::toInteger;
    // upgradeRequest puts it in the request path.
    return TextUtil::toInteger(TimeValue::now() - TimeValue::unixOffset);
}

QByteArray newKey()
{
    QByteArray key(16, Qt::Uninitialized);
    // Four 32-bit words fill all 16 bytes; their Base64 is 24 characters, the key form the
    // WebSocket handshake uses.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), 4);
    return key.toBase64();
}

QByteArray upgradeRequest(qint64 stamp, const QString &host, qint64 port, const QByteArray &key)
{
    const QString hostPort = host + QLatin1Char(':') + QString::number(port);
    const QStringList lines = {
        "GET /kiwi/" + QString::number(stamp) + "/SND HTTP/1.1",
        "Host: " + hostPort,
        "Connection: Upgrade",
        "Pragma: no-cache",
        "Cache-Control: no-cache",
        "User-Agent: Mozilla/5.0",
        "Upgrade: webSocket",
        "Origin: http://" + hostPort,
        "Sec-WebSocket-Version: 13",
        "Accept-Encoding: gzip, deflate",
        "Accept-Language: en-US,en;q=0.9",
        "Sec-WebSocket-Key: " + QString::fromLatin1(key),
        "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits",
    };
    const QString crlf = QStringLiteral("\r\n");
    // The extra CRLF leaves the empty line that ends the HTTP header block; without it the request
    // is not complete.
    return (lines.join(crlf) + crlf + crlf).toUtf8();
}

QString authorization(bool admin)
{
    return admin ? QStringLiteral("SET auth t=admin p=#") : QStringLiteral("SET auth t=kiwi p=#");
}

QStringList audioOk()
{
    return {"SET AR OK in=12000 out=44100", "SET genattn=0", "SET gen=0 mix=-1", "SET squelch=0 param=0",
            "SET compression=0"};
}

QString modulation(qint64 lowCut, qint64 hiCut)
{
    return QStringLiteral("SET mod=AMN low_cut=%1 high_cut=%2 freq=1280").arg(lowCut).arg(hiCut);
}

QString agc()
{
    return QStringLiteral("SET agc=%1 hang=%2 thresh=%3 slope=%4 decay=%5 manGain=%6")
        .arg(1).arg(0).arg(-120).arg(6).arg(500).arg(50);
}

QString identity(const QString &name)
{
    return QStringLiteral("SET ident_user=") + name;
}

QString geoLocation(const QString &place)
{
    return QStringLiteral("SET geoloc=") + place;
}

QString cutLabelMessage(const QString &message)
{
    const qsizetype pos = message.indexOf(QLatin1String("},"));
    // In "{...},[...]" the text after the first "}," is kept; without that pair only the first
    // character is dropped.
    const qsizetype from = pos < 0 ? 1 : pos + 2;
    // At most 5,000,000 characters are kept.
    return message.mid(from, 5000000);
}

} // namespace ReceiverCommands
