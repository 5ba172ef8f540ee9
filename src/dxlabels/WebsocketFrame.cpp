/*
 * Cuts server frames out of the receive ring and builds masked client frames. readServerFrame
 * peeks at the header and consumes nothing until the whole frame is buffered, so a call after more
 * data arrives reads the same header again. Impossible lengths come back as malformed rather than
 * waiting.
 */
#include "dxlabels/WebsocketFrame.h"

#include <QList>

#include <limits>

namespace WebsocketFrame {

namespace {

// Big-endian: 0x01 0x00 gives 256, while eight bytes with the top bit set exceed qint64, which the
// caller rejects.
quint64 bigEndian(const QByteArray &bytes)
{
    quint64 value = 0;
    for (const char c : bytes)
        value = (value << 8) | static_cast<quint8>(c);
    return value;
}

ReadResult malformed(const QString &why)
{
    ReadResult result;
    result.outcome = Outcome::Malformed;
    result.error = why;
    return result;
}

} // namespace

ReadResult readServerFrame(WebsocketRing &ring)
{
    if (ring.bytesUnread() < 2)
        return {};
    ring.startPeek();
    const QByteArray header = *ring.peek(2);
    const auto first = static_cast<quint8>(header[0]);
    const auto second = static_cast<quint8>(header[1]);

    // Two zero bytes are consumed as a frame with no message, so they never stall the stream.
    if (first == 0 && second == 0) {
        ring.consumePeeked();
        ReadResult result;
        result.outcome = Outcome::Frame;
        return result;
    }

    const bool masked = (second & 0x80) != 0;
    const int lengthCode = second & 0x7F;
    qint64 extendedSize = 0;
    quint64 length = static_cast<quint64>(lengthCode);
    if (lengthCode >= 126) {
        extendedSize = lengthCode == 126 ? 2 : 8;
        if (ring.bytesUnread() < 2 + extendedSize)
            return {};
        length = bigEndian(*ring.peek(extendedSize));
    }
    const int opcode = first & 0x0F;
    if (opcode >= firstControlOpcode && length > static_cast<quint64>(maxControlPayload))
        return malformed(QStringLiteral("Websocket control frame (opcode %1) of %2 bytes; at most %3 are allowed")
                             .arg(opcode)
                             .arg(length)
                             .arg(maxControlPayload));
    if (length > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return malformed(QStringLiteral("Websocket frame with a negative length"));
    const qint64 headerSize = 2 + extendedSize + (masked ? 4 : 0);
    // A frame larger than the ring's capacity could never be buffered whole and would wait for
    // ever; unmasked with a 64-bit length, 1048565 payload bytes is the most.
    if (length > static_cast<quint64>(WebsocketRing::capacity - headerSize))
        return malformed(QStringLiteral("Websocket frame of %1 bytes is larger than the receive buffer")
                             .arg(length));
    const auto payloadSize = static_cast<qint64>(length);
    if (ring.bytesUnread() < headerSize + payloadSize)
        return {};

    // Past the header, the mask key is skipped and the payload taken; neither take can fail, since
    // the size was checked above.
    ring.consumePeeked();
    if (masked)
        ring.take(4);
    ReadResult result;
    result.outcome = Outcome::Frame;
    result.opcode = opcode;
    result.carriesMessage = true;
    result.payload = *ring.take(payloadSize);
    return result;
}

QByteArray clientFrame(quint8 firstByte, QByteArrayView payload, const MaskKey &key)
{
    const qint64 n = payload.size();
    QByteArray frame;
    frame.reserve(n + 14);
    frame.append(static_cast<char>(firstByte));
    // For example 300 bytes go as 126 then 0x01 0x2C; the reserve covers the longest header, 2 + 8
    // + 4 bytes.
    if (n <= 125) {
        frame.append(static_cast<char>(0x80 | n));
    } else if (n <= 0xFFFF) {
        frame.append(static_cast<char>(0x80 | 126));
        frame.append(static_cast<char>((n >> 8) & 0xFF));
        frame.append(static_cast<char>(n & 0xFF));
    } else {
        frame.append(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(static_cast<char>((static_cast<quint64>(n) >> shift) & 0xFF));
    }
    for (const quint8 k : key)
        frame.append(static_cast<char>(k));
    for (qint64 i = 0; i < n; ++i)
        frame.append(static_cast<char>(static_cast<quint8>(payload[i]) ^ key[static_cast<size_t>(i % 4)]));
    return frame;
}

QByteArray commandBytes(QStringView text)
{
    QByteArray bytes;
    // toUcs4 joins surrogate pairs, so each character gives one byte: U+20AC keeps only 0xAC.
    const QList<uint> codes = text.toUcs4();
    bytes.reserve(codes.size());
    for (const uint code : codes)
        bytes.append(static_cast<char>(code & 0xFF));
    return bytes;
}

void splitMessage(const QByteArray &payload, QString &tag, QString &body)
{
    // Under three bytes, the whole payload is the tag and the body is empty.
    tag = QString::fromLatin1(payload.left(3));
    body = QString::fromLatin1(payload.mid(3));
}

} // namespace WebsocketFrame
