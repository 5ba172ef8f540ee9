// Receiver bytes as the DX-label editor reads them: cut into frames out of
// the ring (in uneven pieces), and label messages parsed into rows.
#include "dxlabels/DxLabelRows.h"
#include "dxlabels/ReceiverCommands.h"
#include "dxlabels/WebsocketFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static WebsocketRing ring; // reused: a fresh 1 MiB ring per input is slow
    while (WebsocketFrame::readServerFrame(ring).outcome == WebsocketFrame::Outcome::Frame) {
    }
    ring.take(ring.bytesUnread());

    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList modes = DxLabelRows::modeNames();
    const QStringList types = DxLabelRows::typeNames();
    qsizetype fed = 0;
    qsizetype piece = 1;
    for (;;) {
        fed += ring.append(bytes.sliced(fed, std::min(piece, bytes.size() - fed)));
        piece = std::min<qsizetype>(piece * 3 + 1, WebsocketRing::size);
        const WebsocketFrame::ReadResult frame = WebsocketFrame::readServerFrame(ring);
        if (frame.outcome == WebsocketFrame::Outcome::Malformed)
            break;
        if (frame.outcome == WebsocketFrame::Outcome::Frame) {
            QString tag, body;
            WebsocketFrame::splitMessage(frame.payload, tag, body);
            if (body.contains(QLatin1String("mkr=[{")))
                DxLabelRows::parse(QLatin1Char('[') + ReceiverCommands::cutLabelMessage(body), modes, types);
            continue;
        }
        if (fed >= bytes.size())
            break;
    }
    return 0;
}
