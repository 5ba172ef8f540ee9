/*
 * Parses one websocket frame from the front of a byte stream and builds unmasked server frames. A
 * frame is laid out as a FIN and opcode byte, then a mask bit with a 7-bit length code, then an
 * optional 2- or 8-byte big-endian length, then an optional 4-byte key, then the payload.
 */
#include "support/WebsocketTestFrames.h"

namespace WebsocketTestFrames {

std::optional<DecodedFrame> decode(QByteArrayView bytes)
{
    // Too few bytes means the frame is incomplete, not invalid; the caller waits for more.
    if (bytes.size() < 2)
        return std::nullopt;
    DecodedFrame frame;
    const auto first = static_cast<quint8>(bytes[0]);
    const auto second = static_cast<quint8>(bytes[1]);
    frame.fin = (first & 0x80) != 0;
    frame.opcode = first & 0x0F;
    frame.masked = (second & 0x80) != 0;
    frame.lengthCode = second & 0x7F;
    qint64 pos = 2;
    quint64 length = static_cast<quint64>(frame.lengthCode);
    // Codes 126 and 127 mean the real length follows in 2 or 8 big-endian bytes; code 126 followed
    // by 0x01 0x00 gives 256.
    if (frame.lengthCode >= 126) {
        const int k = frame.lengthCode == 126 ? 2 : 8;
        if (bytes.size() < pos + k)
            return std::nullopt;
        length = 0;
        for (int i = 0; i < k; ++i)
            length = (length << 8) | static_cast<quint8>(bytes[pos + i]);
        pos += k;
    }
    if (frame.masked) {
        if (bytes.size() < pos + 4)
            return std::nullopt;
        for (int i = 0; i < 4; ++i)
            frame.key[static_cast<size_t>(i)] = static_cast<quint8>(bytes[pos + i]);
        pos += 4;
    }
    // The comparison is unsigned, so a huge 8-byte length still counts as incomplete instead of
    // overflowing pos plus length.
    if (length > static_cast<quint64>(bytes.size() - pos))
        return std::nullopt;
    frame.payload = bytes.sliced(pos, static_cast<qsizetype>(length)).toByteArray();
    if (frame.masked) {
        for (qsizetype i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = static_cast<char>(static_cast<quint8>(frame.payload[i]) ^ frame.key[static_cast<size_t>(i % 4)]);
    }
    // size lets the caller drop this frame from its buffer and decode the next one.
    frame.size = pos + static_cast<qint64>(length);
    return frame;
}

QByteArray serverFrame(int opcode, QByteArrayView payload)
{
    QByteArray frame;
    frame.append(static_cast<char>(0x80 | (opcode & 0x0F)));
    const qint64 n = payload.size();
    // A 200-byte payload gives 126, 0x00, 0xC8; a 70000-byte payload gives 127 and eight bytes.
    if (n <= 125) {
        frame.append(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
        frame.append(static_cast<char>(126));
        frame.append(static_cast<char>(n >> 8));
        frame.append(static_cast<char>(n & 0xFF));
    } else {
        frame.append(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(static_cast<char>((static_cast<quint64>(n) >> shift) & 0xFF));
    }
    frame.append(payload.data(), payload.size());
    return frame;
}

} // namespace WebsocketTestFrames
