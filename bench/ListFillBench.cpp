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
#include "usage/UsageTable.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>

#include "LineCount.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int recordCount = 1'000'000;
constexpr int usagePage = 5;
constexpr int rankingsPage = 7;
constexpr int rankedReceivers = 72'000;

// The address sets of the two record files, by slot.
constexpr int manyAddresses = 200'000;
constexpr int fewAddresses = 1'000;

int addressesOfSlot(int slot)
{
    return slot == 0 ? manyAddresses : fewAddresses;
}

// A month of records ending now, in the writer's order, from users drawn
// evenly from the given number of addresses (200,000 draws of a million
// give about 198,650 distinct ones, as on a busy public receiver).
void writeRecordFile(int slot)
{
    const int addresses = addressesOfSlot(slot);
    std::mt19937 random(42 + unsigned(slot));
    std::uniform_int_distribution<int> user(0, addresses - 1);
    std::uniform_int_distribution<int> channel(0, 13);
    std::uniform_int_distribution<int> length(5, 1800);
    const double now = TimeValue::now();
    const double first = now - 31 * 86400.0;
    const double step = (now - first) / recordCount;
    QByteArray text;
    text.reserve(qsizetype(recordCount) * 110);
    for (int i = 0; i < recordCount; ++i) {
        const double end = first + i * step;
        const double start = end - length(random);
        const int u = user(random);
        text += QByteArray::number(channel(random)) + "\t14074.0\tusb\tuser" + QByteArray::number(u)
                + "\tTown%2C%20Country\t10." + QByteArray::number((u >> 16) & 255) + '.'
                + QByteArray::number((u >> 8) & 255) + '.' + QByteArray::number(u & 255) + "\tnone\t"
                + QByteArray::number(qint64(start)) + "\t" + QByteArray::number(qint64(end)) + "\t\n";
    }
    QFile file(ConnectionLog::recordFilePath(slot));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// Resident memory in KiB, from /proc/self/status.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long idleResidentKiB = 0;

// Shows a page without its tab-change handling (the Rankings page would
// start a download).
Window1 &shownWindow(int page)
{
    Window1 &window = window1();
    const QSignalBlocker blocker(window.TabPanelMain());
    window.TabPanelMain()->setCurrentIndex(page);
    return window;
}

// The view laid out and painted with its last row in sight, as the user
// sees the list once the handler has returned.
void layOutAndPaint(ListBox *list)
{
    QCoreApplication::processEvents();
    list->scrollToBottom();
    QCoreApplication::processEvents();
    list->viewport()->repaint();
}

// One click of "Generate" for one receiver's file (by address), to the filled view.
void clickGenerate(Window1 &window, int slot)
{
    window.PopupMenuUsageBy()->setCurrentIndex(0);
    window.PopupMenuUsageKiwis()->setCurrentIndex(slot + 1);
    window.PushButtonGenerateUsage()->click();
    layOutAndPaint(window.ListboxUsage());
}

// Resident memory of a filled 200,000-row table above the idle window.
void UsageTableMemory(benchmark::State &state)
{
    Window1 &window = shownWindow(usagePage);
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

// The work of "Generate" without the view: the sums and the cell texts.
void GenerateWithoutView(benchmark::State &state)
{
    const QString path = ConnectionLog::recordFilePath(state.range(0));
    UsageTable::Query query;
    query.upper = UsageTable::noUpperLimit(QDateTime::currentDateTimeUtc());
    qsizetype rows = 0;
    for (auto _ : state) {
        UsageTotals totals;
        UsageTable::addFile(path, query, totals);
        QList<QStringList> cells;
        cells.reserve(totals.size());
        for (qsizetype i = 0; i < totals.size(); ++i)
            cells << QStringList{totals.key(i), UsageTable::usageCell(totals.total(i))};
        rows = cells.size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["rows"] = double(rows);
}

// From the click on "Generate" to the last row painted in the view.
void GenerateToView(benchmark::State &state)
{
    Window1 &window = shownWindow(usagePage);
    const int slot = int(state.range(0));
    for (auto _ : state)
        clickGenerate(window, slot);
    state.counters["rows"] = window.ListboxUsage()->rowCount();
}

QString rankingList(int receivers)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> snr(0, 40);
    QByteArray out = "[\n";
    for (int i = 0; i < receivers; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "{\n\"id\":\"id" + n + "\",\n\"name\":\"Receiver " + n + " in some town\",\n\"snr\":\""
               + QByteArray::number(snr(random)) + "\",\n\"url\":\"http://kiwi" + n + ".example:8073\"\n},\n";
    }
    out += "]\n";
    return QString::fromUtf8(out);
}

// A downloaded ranking list of 72,000 receivers, from the handler to the
// last row painted in the view (the parsing alone is RankingsParse). The
// list holds the status rows before, as after the user chose the tab.
void RankingsFill(benchmark::State &state)
{
    Window1 &window = shownWindow(rankingsPage);
    const QString body = rankingList(rankedReceivers);
    ListBox *list = window.ListboxRankings();
    for (auto _ : state) {
        state.PauseTiming();
        list->deleteAllRows();
        list->addRow(QStringLiteral("Getting rankings..."));
        list->addRow(QStringLiteral("Got KiwiSDR List"));
        window.kiwiSdrListString = body;
        state.ResumeTiming();
        window.UpdateRankingsList();
        layOutAndPaint(list);
    }
    state.counters["rows"] = window.ListboxRankings()->rowCount();
}

void RankingsParse(benchmark::State &state)
{
    const QString body = rankingList(rankedReceivers);
    for (auto _ : state)
        benchmark::DoNotOptimize(RankingList::parse(body));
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
    shownWindow(usagePage);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    idleResidentKiB = residentKiB();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
