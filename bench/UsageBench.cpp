// Usage table and graph binning over a tuning-record file of a million
// records, beside a plain read of the same file and the system's wc -l.
#include "platform/TimeValue.h"
#include "usage/UsageBinning.h"
#include "usage/UsageTable.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "LineCount.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>
#include <random>

namespace {

constexpr int recordCount = 1'000'000;

// A month of records of a busy receiver, in the order the writer appends
// them (by end time), ending now.
class RecordFile
{
public:
    RecordFile()
    {
        path = dir.filePath("LOGDATA0.TXT");
        std::mt19937 random(42);
        std::uniform_int_distribution<int> user(0, 999);
        std::uniform_int_distribution<int> channel(0, 13);
        std::uniform_int_distribution<int> length(5, 1800);
        const double now = TimeValue::now();
        const double first = now - 31 * 86400.0;
        const double step = (now - first) / recordCount;
        QByteArray text;
        text.reserve(recordCount * 110);
        for (int i = 0; i < recordCount; ++i) {
            const double end = first + i * step;
            const double start = end - length(random);
            const int u = user(random);
            text += QByteArray::number(channel(random)) + "\t14074.0\tusb\tuser" + QByteArray::number(u)
                    + "\tTown%2C%20Country\t192.0.2." + QByteArray::number(u % 250) + "\tnone\t"
                    + QByteArray::number(qint64(start)) + "\t" + QByteArray::number(qint64(end)) + "\t\n";
        }
        bytes = text.size();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

const RecordFile &records()
{
    static const RecordFile file;
    return file;
}

void setCounters(benchmark::State &state)
{
    state.SetBytesProcessed(state.iterations() * records().bytes);
    state.counters["records"] = recordCount;
}

// The baseline: the file read once, its lines counted (what wc -l does).
void PlainRead(benchmark::State &state)
{
    const QString path = records().path;
    for (auto _ : state) {
        const std::optional<qint64> lines = countLines(path);
        if (!lines)
            state.SkipWithError("no record file");
        benchmark::DoNotOptimize(lines);
    }
    setCounters(state);
}

// The same count by the system's wc -l, in its own process (wall time).
void WcLines(benchmark::State &state)
{
    const QString path = records().path;
    for (auto _ : state) {
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        if (!wc.waitForFinished(60000) || wc.exitCode() != 0) {
            state.SkipWithError("wc -l did not run");
            break;
        }
    }
    setCounters(state);
}

// What one press of "Generate" does for one receiver, without the list widget.
void Generate(benchmark::State &state)
{
    const QString path = records().path;
    UsageTable::Query query;
    query.keyChoice = static_cast<int>(state.range(0));
    query.upper = UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc());
    for (auto _ : state) {
        UsageTotals totals;
        UsageTable::addFile(path, query, totals);
        QStringList cells;
        for (qsizetype i = 0; i < totals.size(); ++i)
            cells << totals.key(i) << UsageTable::usageCell(totals.total(i));
        benchmark::DoNotOptimize(cells);
    }
    setCounters(state);
}

// One chart's binning; time scale 3 walks the whole month of records.
void Binning(benchmark::State &state)
{
    const QString path = records().path;
    const UsageBinning::Window window = UsageBinning::graphWindow(state.range(0), QDateTime::currentDateTimeUtc());
    const double start = TimeValue::fromDateTime(window.start);
    for (auto _ : state)
        benchmark::DoNotOptimize(UsageBinning::binFile(path, start, window.count, window.seconds));
    setCounters(state);
}

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(WcLines)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Generate)->Arg(0)->Arg(1)->ArgName("byName")->Unit(benchmark::kMillisecond);
BENCHMARK(Binning)->Arg(1)->Arg(2)->Arg(3)->ArgName("timeScale")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
