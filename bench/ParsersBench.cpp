// The readers of downloads and receiver streams on inputs of realistic size,
// each beside the cost of simply walking the same bytes.
#include "dxlabels/WebsocketFrame.h"
#include "dxlabels/WebsocketRing.h"
#include "rankings/RankingList.h"
#include "rankings/SnrParser.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// About as many receivers as the public list holds.
QString rankingList()
{
    QString text;
    // Builds 900 entries, each with its index as id and an snr cycling through 10 to 39; for
    // example, i = 45 gives "kiwi45" with snr 10 + 15 = 25.
    for (int i = 0; i < 900; ++i) {
        text += QStringLiteral("{\n\"id\":\"kiwi%1\",\n\"name\":\"Receiver %1, Some Town\",\n"
                               "\"snr\":\"%2\",\n\"url\":\"http://kiwi%1.example:8073\"\n},\n")
                    .arg(i)
                    .arg(10 + i % 30);
    }
    return text;
}

// A receiver's /snr history: a week of hourly samples.
QString snrReply()
{
    QString text = QStringLiteral("[");
    // A fixed start keeps the text the same on every run; 168 hourly samples run to Dec 12 23:00,
    // before the "now" that BM_SnrReplyParse passes.
    const QDateTime first(QDate(2026, 12, 6), QTime(0, 0), Qt::UTC);
    for (int h = 0; h < 24 * 7; ++h) {
        // Puts a comma before every element but the first, so the array holds no leading or
        // trailing separator.
        if (h)
            text += QLatin1Char(',');
        text += QStringLiteral("{\"ts\":\"%1\",\"snr\":[{\"lo\":0,\"hi\":30000,\"snr\":%2},"
                               "{\"lo\":1800,\"hi\":30000,\"snr\":%3},{\"lo\":0,\"hi\":1800,\"snr\":%4},"
                               "{\"lo\":1800,\"hi\":10000,\"snr\":%5},{\"lo\":10000,\"hi\":20000,\"snr\":%6},"
                               "{\"lo\":20000,\"hi\":30000,\"snr\":%7}]}\n")
                    .arg(first.addSecs(3600 * h).toString(QStringLiteral("ddd MMM d hh:mm:ss yyyy")))
                    .arg(20 + h % 10).arg(18 + h % 7).arg(12 + h % 5).arg(25 - h % 6).arg(15 + h % 4).arg(5 + h % 3);
    }
    return text + QStringLiteral("]");
}

// A second of audio as the receiver streams it: binary "SND" frames.
QByteArray audioStream()
{
    QByteArray stream;
    // Each payload is 2,048 bytes: the three-byte "SND" tag and 2,045 fill bytes.
    const QByteArray payload = "SND" + QByteArray(2048 - 3, '\x11');
    // Twelve frames of 4 header bytes plus 2,048 payload bytes give 24,624 bytes in all.
    for (int i = 0; i < 12; ++i) {
        // Per the WebSocket framing, 0x82 marks a final binary frame and 126 says a 16-bit
        // big-endian length follows; 2,048 is written as 0x08 then 0x00, with no mask, as a server
        // sends it.
        stream.append(char(0x82));
        stream.append(char(126));
        stream.append(char(payload.size() >> 8));
        stream.append(char(payload.size() & 0xff));
        stream.append(payload);
    }
    return stream;
}

// The baseline touches every character once, so it shows the least any reader of the same text
// must spend.
qint64 walk(QStringView text)
{
    qint64 quotes = 0;
    for (const QChar c : text)
        quotes += c == u'"';
    return quotes;
}

void BM_RankingListParse(benchmark::State &state)
{
    const QString text = rankingList();
    for (auto _ : state)
        benchmark::DoNotOptimize(RankingList::parse(text));
    // QString holds UTF-16, so each character counts as two bytes.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_RankingListWalk(benchmark::State &state)
{
    const QString text = rankingList();
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_SnrReplyParse(benchmark::State &state)
{
    const QString text = snrReply();
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    // cleanReply runs inside the loop, so its cost counts as part of the parse.
    for (auto _ : state)
        benchmark::DoNotOptimize(SnrParser::parse(SnrParser::cleanReply(text), now));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_SnrReplyWalk(benchmark::State &state)
{
    const QString text = snrReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_AudioFramesRead(benchmark::State &state)
{
    const QByteArray stream = audioStream();
    auto ring = std::make_unique<WebsocketRing>();
    for (auto _ : state) {
        ring->append(stream);
        qint64 frames = 0;
        // Counts frames until the reader returns any outcome other than a whole frame.
        while (WebsocketFrame::readServerFrame(*ring).outcome == WebsocketFrame::Outcome::Frame)
            ++frames;
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void BM_AudioFramesCopy(benchmark::State &state)
{
    const QByteArray stream = audioStream();
    // The buffer is made once, without zero-filling, so the loop times only the copy.
    QByteArray copy(stream.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.constData(), size_t(stream.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

} // namespace

BENCHMARK(BM_RankingListParse);
BENCHMARK(BM_RankingListWalk);
BENCHMARK(BM_SnrReplyParse);
BENCHMARK(BM_SnrReplyWalk);
BENCHMARK(BM_AudioFramesRead);
BENCHMARK(BM_AudioFramesCopy);
BENCHMARK_MAIN();
