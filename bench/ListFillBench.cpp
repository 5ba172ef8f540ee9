// What the user waits for when a long list fills, in the real window
// (offscreen): "Generate" on the Usage tab until the last row is in the
// view, and the Rankings list of a large ranking download. Beside them, in
// the same run, the same record file read once and the sums without the
// view, and the memory a table of about 200,000 rows holds.
#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"
#include "platform/TimeValue.h"
#include "polling/ConnectionLog.h"
#include "rankings/RankingList.h"
#include "usage/UsageRows.h"
#include "usage/UsageTable.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>

#include "LineCount.h"
#include "ListFillFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace ListFillFixture;

namespace {

long idleResidentKiB = 0;

// Resident memory of a filled 200,000-row table above the idle window.
void UsageTableMemory(benchmark::State &state)
{
    Window1 &window = shownWindow(Window1::UsagePage);
    for (auto _ : state)
        clickGenerate(window, 0);
    const long filled = residentKiB();
    state.counters["rows"] = window.ListboxUsage()->rowCount();
    state.counters["idleMB"] = double(idleResidentKiB) / 1024.0;
    state.counters["aboveIdleMB"] = double(filled - idleResidentKiB) / 1024.0;
}

// The record file read once, its lines counted.
void ReadFile(benchmark::State &state)
{
    const QString path = ConnectionLog::recordFilePath(state.range(0));
    for (auto _ : state) {
        const std::optional<qint64> lines = countLines(path);
        if (!lines)
            state.SkipWithError("no record file");
        benchmark::DoNotOptimize(lines);
    }
    state.counters["addresses"] = addressesOfSlot(int(state.range(0)));
}

// The sums alone: the file read and every record added to its key.
void SumsOnly(benchmark::State &state)
{
    const QString path = ConnectionLog::recordFilePath(state.range(0));
    UsageTable::Query query;
    query.upper = UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc());
    for (auto _ : state) {
        UsageTotals totals;
        UsageTable::addFile(path, query, totals);
        benchmark::DoNotOptimize(totals);
    }
}

// The work of "Generate" without the view: the sums become the table's rows,
// and the texts of one screenful of them are made, as the view asks for them.
void GenerateWithoutView(benchmark::State &state)
{
    constexpr int shownRows = 40;
    const QString path = ConnectionLog::recordFilePath(state.range(0));
    UsageTable::Query query;
    query.upper = UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc());
    qsizetype rows = 0;
    for (auto _ : state) {
        UsageTotals totals;
        UsageTable::addFile(path, query, totals);
        const UsageRows table(std::move(totals));
        for (int row = 0; row < std::min(shownRows, table.rowCount()); ++row) {
            benchmark::DoNotOptimize(table.cellText(row, 0));
            benchmark::DoNotOptimize(table.cellText(row, 1));
        }
        rows = table.rowCount();
    }
    state.counters["rows"] = double(rows);
}

// From the click on "Generate" to the last row painted in the view.
void GenerateToView(benchmark::State &state)
{
    Window1 &window = shownWindow(Window1::UsagePage);
    const int slot = int(state.range(0));
    for (auto _ : state)
        clickGenerate(window, slot);
    state.counters["rows"] = window.ListboxUsage()->rowCount();
}

// A downloaded ranking list of 72,000 receivers, from the handler to the
// last row painted in the view (the parsing alone is RankingsParse). The
// list holds the status rows before, as after the user chose the tab.
void RankingsFill(benchmark::State &state)
{
    Window1 &window = shownWindow(Window1::RankingsPage);
    const QByteArray body = rankingList(rankedReceivers);
    ListBox *list = window.ListboxRankings();
    for (auto _ : state) {
        state.PauseTiming();
        list->deleteAllRows();
        list->addRow(QStringLiteral("Getting rankings..."));
        state.ResumeTiming();
        window.GetKiwiListSocket_PageReceived(QStringLiteral("http://127.0.0.1:9/"), 200, {}, body);
        layOutAndPaint(list);
    }
    state.counters["rows"] = window.ListboxRankings()->rowCount();
}

void RankingsParse(benchmark::State &state)
{
    const QByteArray body = rankingList(rankedReceivers);
    for (auto _ : state)
        benchmark::DoNotOptimize(RankingList::parse(QByteArrayView(body)));
}

} // namespace

// Memory first, while nothing else has grown the heap.
BENCHMARK(UsageTableMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFile)->ArgName("slot")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SumsOnly)->ArgName("slot")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateWithoutView)->ArgName("slot")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateToView)->ArgName("slot")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RankingsParse)->Unit(benchmark::kMillisecond);
BENCHMARK(RankingsFill)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App application(argc, argv);
    QTemporaryDir programFolder;
    Folders::setProgramFolderForTesting(programFolder.path());
    Folders::setDocumentsFolderForTesting(programFolder.path());
    Window1::setRankingListUrlForTesting(QStringLiteral("http://127.0.0.1:9/"));
    app().url = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")};
    app().port = {QStringLiteral("9"), QStringLiteral("9")};
    for (int slot = 0; slot < 2; ++slot)
        writeRecordFile(slot);

    Window1 &window = window1();
    window.Timer1()->stop(); // no polling under the measurements
    window.PopupMenuUsageKiwis_Open();
    shownWindow(Window1::UsagePage);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    idleResidentKiB = residentKiB();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
