// What the user meets in a new process: the first click of "Generate"
// (200,000 addresses), the second, the steady state, and the memory the
// table holds above the idle window; or the first fill of a 72,000-row
// Rankings list and its refills. One mode per run, so that each starts in a
// fresh process; scripts/bench-first-fill.sh runs it several times and
// takes the medians. Prints "name value" lines.
#include "app/App.h"
#include "mainwindow/Window1.h"
#include "platform/Folders.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "ListFillFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace ListFillFixture;

namespace {

const QString rankingAddress = QStringLiteral("http://127.0.0.1:9/");
constexpr int usageClicks = 10;
constexpr int rankingFills = 6;

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const char *name, double value)
{
    std::printf("%s %.1f\n", name, value);
}

void usage(Window1 &window)
{
    writeRecordFile(0);
    window.PopupMenuUsageKiwis_Open();
    shownWindow(Window1::UsagePage);
    settle();
    const long idle = residentKiB();
    std::vector<double> steady;
    for (int click = 1; click <= usageClicks; ++click) {
        const double ms = timedMs([&] { clickGenerate(window, 0); });
        settle();
        const double aboveIdleMB = double(residentKiB() - idle) / 1024.0;
        if (click == 1)
            print("usage_click1_ms", ms);
        else if (click == 2)
            print("usage_click2_ms", ms);
        else
            steady.push_back(ms);
        if (click == 1 || click == 5 || click == 10) {
            char name[40];
            std::snprintf(name, sizeof name, "usage_mem_after_fill%d_MB", click);
            print(name, aboveIdleMB);
        }
    }
    print("usage_steady_ms", median(steady));
    print("usage_rows", window.ListboxUsage()->rowCount());
}

// The tab chosen (the old list cleared, the request sent) and the reply
// taken, each to the painted list; the wait for the network is left out.
double fillRankings(Window1 &window, const QByteArray &body)
{
    ListBox *list = window.ListboxRankings();
    double ms = timedMs([&] {
        window.UpdateRankings();
        layOutAndPaint(list);
    });
    ms += timedMs([&] {
        window.GetKiwiListSocket_PageReceived(rankingAddress, 200, {}, body);
        layOutAndPaint(list);
    });
    settle();
    return ms;
}

void rankings(Window1 &window)
{
    const QByteArray body = rankingList(rankedReceivers);
    shownWindow(Window1::RankingsPage);
    settle();
    print("rankings_first_ms", fillRankings(window, body));
    std::vector<double> refills;
    for (int fill = 2; fill <= rankingFills; ++fill)
        refills.push_back(fillRankings(window, body));
    print("rankings_refill_ms", median(refills));
    print("rankings_rows", window.ListboxRankings()->rowCount());
}

} // namespace

int main(int argc, char **argv)
{
    const bool wantUsage = argc > 1 && std::strcmp(argv[1], "usage") == 0;
    const bool wantRankings = argc > 1 && std::strcmp(argv[1], "rankings") == 0;
    if (!wantUsage && !wantRankings) {
        std::fprintf(stderr, "usage: %s usage|rankings\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App application(argc, argv);
    QTemporaryDir programFolder;
    Folders::setProgramFolderForTesting(programFolder.path());
    Folders::setDocumentsFolderForTesting(programFolder.path());
    // The Rankings tab's request goes nowhere: the reply is handed in below.
    Window1::setRankingListUrlForTesting(rankingAddress);
    app().url = {QStringLiteral("127.0.0.1")};
    app().port = {QStringLiteral("9")};

    Window1 &window = window1();
    window.Timer1()->stop(); // no polling under the measurements
    if (wantUsage)
        usage(window);
    else
        rankings(window);
    return 0;
}
