#pragma once

#include "dxlabels/WebsocketRing.h"

#include <QByteArray>
#include <QString>

#include <array>

// RFC 6455 framing as the DX-label editor's client uses it: server frames cut
// out of the receive ring, client frames built masked.
namespace WebsocketFrame {

inline constexpr quint8 binaryFinal = 0x82; // FIN, opcode 2
inline constexpr quint8 pongFinal = 0x8A; // FIN, opcode 10
inline constexpr int opcodePing = 9;
// RFC 6455: opcodes from 8 up are control frames, whose payload is at most
// 125 bytes.
inline constexpr int firstControlOpcode = 8;
inline constexpr qint64 maxControlPayload = 125;

using MaskKey = std::array<quint8, 4>;

enum class Outcome {
    NeedMore, // no whole frame buffered yet; nothing consumed
    Frame, // one frame consumed
    Malformed, // a frame that can never be read; the connection must end
};

struct ReadResult {
    Outcome outcome = Outcome::NeedMore;
    int opcode = 0;
    // Two zero header bytes count as one frame that carries no message.
    bool carriesMessage = false;
    QByteArray payload;
    QString error;
};

// Reads at most one frame from the ring. A masked server frame has its key
// skipped; the payload is delivered as it came. A control frame announcing
// more than 125 bytes is malformed, before any of its payload is waited for.
ReadResult readServerFrame(WebsocketRing &ring);

// One client frame: the first byte given, the mask flag, the payload length
// (7 bits, or the 16- or 64-bit extended length) and the masked payload.
QByteArray clientFrame(quint8 firstByte, QByteArrayView payload, const MaskKey &key);

// A command's bytes: each character gives the low eight bits of its code.
QByteArray commandBytes(QStringView text);

// A message is split into its three-byte tag and the body after it, byte for
// byte (Latin-1), with no character-set conversion.
void splitMessage(const QByteArray &payload, QString &tag, QString &body);

} // namespace WebsocketFrame
