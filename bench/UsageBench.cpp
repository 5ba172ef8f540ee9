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
#include "RecordFileText.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int recordCount = 1'000'000;

// A month of records of a busy receiver with a thousand users.
class RecordFile
{
public:
    RecordFile()
    {
        path = dir.filePath("LOGDATA0.TXT");
        const QByteArray text = recordFileText(recordCount, 1000, 42);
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
