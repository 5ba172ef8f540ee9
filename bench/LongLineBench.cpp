// The tuning-record readers over a file without a single line feed, beside a
// file of records of exactly the same size: the reader alone, one receiver's
// "Generate" and one graph redraw. Besides the time, each reports the
// resident memory one call adds at its peak (the kernel's high-water mark,
// reset before the call).
#include "platform/TimeValue.h"
#include "usage/TuningRecordWalk.h"
#include "usage/UsageBinning.h"
#include "usage/UsageTable.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "RecordFileText.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr qint64 megabyte = 1024 * 1024;
constexpr int shapeRecords = 0;
constexpr int shapeNoLineFeed = 1;

// Two files of the same byte count: records of a month, and the same bytes
// with every line feed made a blank.
class FilePair
{
public:
    explicit FilePair(qint64 bytes)
    {
        const int records = static_cast<int>(bytes / 70); // some 80 bytes a record: more than enough
        QByteArray text = recordFileText(records, 1000, 42);
        text.truncate(text.lastIndexOf('\n', bytes - 1) + 1);
        write(path(shapeRecords), text);
        text.replace('\n', ' ');
        write(path(shapeNoLineFeed), text);
        size = text.size();
    }

    QString path(int shape) const
    {
        return dir.filePath(shape == shapeNoLineFeed ? QStringLiteral("nolf.txt") : QStringLiteral("LOGDATA0.TXT"));
    }

    qint64 size = 0;

private:
    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }

    QTemporaryDir dir;
};

const FilePair &files(qint64 megabytes)
{
    static std::map<qint64, std::unique_ptr<FilePair>> made;
    std::unique_ptr<FilePair> &pair = made[megabytes];
    if (!pair)
        pair = std::make_unique<FilePair>(megabytes * megabyte);
    return *pair;
}

qint64 statusKilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The resident megabytes the call adds at its peak; -1 when the kernel's
// high-water mark cannot be reset.
template <typename Call>
double residentPeakAdded(Call &&call)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = statusKilobytes("VmRSS:");
    call();
    return double(statusKilobytes("VmHWM:") - before) / 1024.0;
}

template <typename Call>
void run(benchmark::State &state, Call &&call)
{
    const FilePair &pair = files(state.range(1));
    const QString path = pair.path(static_cast<int>(state.range(0)));
    for (auto _ : state)
        call(path);
    state.SetBytesProcessed(state.iterations() * pair.size);
    state.counters["fileMB"] = double(pair.size) / double(megabyte);
    state.counters["peakAddedMB"] = residentPeakAdded([&] { call(path); });
}

// The reader alone: every piece of the file, looked at by nobody.
void Reader(benchmark::State &state)
{
    run(state, [](const QString &path) {
        qint64 bytes = 0;
        TuningRecordWalk::walkFilePieces(path, [&](QByteArrayView piece) {
            bytes += piece.size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
    });
}

// One receiver's file added up by address, as a press of "Generate" does.
void Generate(benchmark::State &state)
{
    UsageTable::Query query;
    query.upper = UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc());
    run(state, [&](const QString &path) {
        UsageTotals totals;
        benchmark::DoNotOptimize(UsageTable::addFile(path, query, totals));
        benchmark::DoNotOptimize(totals.size());
    });
}

// One chart of a redraw at time scale 3, which walks the whole month.
void Redraw(benchmark::State &state)
{
    const UsageBinning::Window window = UsageBinning::graphWindow(3, QDateTime::currentDateTimeUtc());
    const double start = TimeValue::fromDateTime(window.start);
    run(state, [&](const QString &path) {
        benchmark::DoNotOptimize(UsageBinning::binFile(path, start, window.count, window.seconds));
    });
}

void shapesAndSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"noLineFeed", "MB"});
    for (const qint64 megabytes : {50, 200}) {
        for (const int shape : {shapeRecords, shapeNoLineFeed})
            b->Args({shape, megabytes});
    }
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(Reader)->Apply(shapesAndSizes);
BENCHMARK(Generate)->Apply(shapesAndSizes);
BENCHMARK(Redraw)->Apply(shapesAndSizes);

BENCHMARK_MAIN();
