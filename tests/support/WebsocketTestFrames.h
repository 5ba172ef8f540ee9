#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// The server's side of websocket framing, for fake receivers and tests:
// decoding the client's masked frames and building server frames.
namespace WebsocketTestFrames {

struct DecodedFrame {
    bool fin = false;
    int opcode = 0;
    bool masked = false;
    int lengthCode = 0;
    std::array<quint8, 4> key{};
    QByteArray payload; // unmasked
    qint64 size = 0; // bytes the frame took in the stream
};

// The first frame of the bytes, or nothing when it is not complete yet.
std::optional<DecodedFrame> decode(QByteArrayView bytes);

// An unmasked server frame with FIN set and the shortest length form.
QByteArray serverFrame(int opcode, QByteArrayView payload);
inline QByteArray textFrame(QByteArrayView payload) { return serverFrame(1, payload); }

} // namespace WebsocketTestFrames
