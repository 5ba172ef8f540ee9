#include "FuzzSupport.h"
#include "dxlabels/WebsocketFrame.h"
#include "dxlabels/WebsocketRing.h"

#include <memory>

// A server's byte stream, fed to the ring in pieces of the sizes its first
// byte picks, read frame by frame until it needs more or is malformed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView stream = FuzzSupport::bytes(data + 1, size - 1);
    static auto ring = std::make_unique<WebsocketRing>();
    *ring = WebsocketRing();
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        ring->append(stream.mid(at, qMin(piece, stream.size() - at)));
        for (;;) {
            const WebsocketFrame::ReadResult result = WebsocketFrame::readServerFrame(*ring);
            if (result.outcome != WebsocketFrame::Outcome::Frame)
                break;
            QString tag;
            QString body;
            WebsocketFrame::splitMessage(result.payload, tag, body);
        }
    }
    return 0;
}
