// The HTTP reply reader against heads: a peer's stream of interim
// "100 Continue" heads, offered in the reads a connection hands over; one
// long head dribbled a byte at a time; and a receiver's usual reply, read
// whole. Each reports the bytes the reader took before it finished.
#include "platform/HttpResponseReader.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype readBytes = 256 * 1024; // a connection's read buffer

// Feeds the bytes in reads of the given size until the reader is finished,
// parsing each read through; the bytes it took.
qint64 readInto(HttpResponseReader &reader, QByteArrayView input, qsizetype read)
{
    qint64 taken = 0;
    for (qsizetype at = 0; at < input.size() && !reader.isFinished(); at += read) {
        const QByteArrayView bytes = input.sliced(at, qMin(read, input.size() - at));
        reader.feed(bytes);
        while (reader.hasMoreWork())
            reader.resume();
        taken += bytes.size();
    }
    return taken;
}

void report(benchmark::State &state, const HttpResponseReader &reader, qint64 taken)
{
    state.counters["offered"] = double(state.range(0));
    state.counters["taken"] = double(taken);
    state.counters["failed"] = reader.state() == HttpResponseReader::State::Failed ? 1 : 0;
}

void BM_InterimHeadStream(benchmark::State &state)
{
    const QByteArray head = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray input = head.repeated(state.range(0) / head.size());
    qint64 taken = 0;
    for (auto _ : state) {
        HttpResponseReader reader(8 * 1024 * 1024);
        taken = readInto(reader, input, readBytes);
        benchmark::DoNotOptimize(reader.state());
        report(state, reader, taken);
    }
}

// A head of about that many bytes, in lines of 400 (under the 200 lines a
// head may have), and a body of 2.
QByteArray longHead(qsizetype bytes)
{
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    while (head.size() + 400 + 21 < bytes)
        head += "X-Padding: " + QByteArray(387, 'p') + "\r\n";
    return head + "Content-Length: 2\r\n\r\nok";
}

void BM_HeadByteByByte(benchmark::State &state)
{
    const QByteArray input = longHead(state.range(0));
    for (auto _ : state) {
        HttpResponseReader reader(8 * 1024 * 1024);
        const qint64 taken = readInto(reader, input, 1);
        benchmark::DoNotOptimize(reader.state());
        report(state, reader, taken);
    }
}

// A receiver's /users reply as it comes, in one read.
void BM_ReceiverReply(benchmark::State &state)
{
    const QByteArray body = QByteArray(R"([{"i":0,"n":"listener","g":"Town, XX","f":7100000,"m":"usb"}])" "\n")
                                .repeated(state.range(0) / 64);
    const QByteArray input = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: no-cache\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    for (auto _ : state) {
        HttpResponseReader reader(8 * 1024 * 1024);
        const qint64 taken = readInto(reader, input, readBytes);
        benchmark::DoNotOptimize(reader.takeBody());
        report(state, reader, taken);
    }
}

} // namespace

BENCHMARK(BM_InterimHeadStream)->Arg(64 * 1024)->Arg(256 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadByteByByte)->Arg(1024)->Arg(16 * 1024)->Arg(60 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiverReply)->Arg(2 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
