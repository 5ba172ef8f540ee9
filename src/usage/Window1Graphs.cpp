// The Graphs tab: busy channels per time bin, per receiver and in total.
#include "app/App.h"
#include "mainwindow/Window1.h"
#include "polling/ConnectionLog.h"
#include "usage/BusyCursor.h"
#include "usage/TuningRecordWalk.h"
#include "usage/UsageBinning.h"

#include <QFileInfo>

namespace {

// Makes an all-white picture of the given size; any size below 1 by 1 is widened to it, so the
// image is never null even before the view has been laid out.
QImage whitePicture(QSize size)
{
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    return picture;
}

} // namespace

void Window1::setGraphsClock(std::function<QDateTime()> clock)
{
    graphsClock = std::move(clock);
}

QDateTime Window1::graphsNow() const
{
    // Without a clock set, the system time is used; either way the time handed to the graph
    // windows is UTC.
    return graphsClock ? graphsClock().toUTC() : QDateTime::currentDateTimeUtc();
}

// Worked: with views h = 100 high and three receivers, the views start at the first view's y, then
// 102 and 204 below it; the total goes 306 below with height 200.
void Window1::InitGraphs()
{
    BarGraphClass *first = BarGraphClass1(0);
    // Without the first view there is no size to copy, so nothing is laid out and graphsInitDone
    // is left unchanged.
    if (!first)
        return;
    const int w = first->width();
    const int h = first->height();
    numberOfGraphs = 1;
    // Starts at 1, since the first view already exists.
    for (qint64 i = 1; i < app().numberOfKiwiSDR; ++i) {
        BarGraphClass *member = addBarGraphClass1Member();
        member->setGeometry(member->x(), first->y() + static_cast<int>(i) * (h + 2), w, member->height());
        ++numberOfGraphs;
    }
    for (qint64 j = 0; j < app().numberOfKiwiSDR; ++j) {
        if (BarGraphClass *graph = BarGraphClass1(static_cast<int>(j)))
            graph->thePicture = whitePicture(QSize(w, h));
    }
    // With no receiver there is no last view: the total view stays where it is.
    if (BarGraphClass *last = BarGraphClass1(static_cast<int>(app().numberOfKiwiSDR - 1))) {
        BarGraphClass *total = BarGraphTotal();
        total->setGeometry(total->x(), last->y() + h + 2, total->width(), 2 * h);
        total->thePicture = whitePicture(QSize(w, 2 * h));
    }
    // Drawing comes after all the sizes are set, since the pictures are made at those sizes.
    MakeGraphs();
    graphsInitDone = true;
}

void Window1::MakeGraphs()
{
    const BusyCursor busy;
    // The sums start empty on every redraw, so no run adds to the bins of the one before.
    totalData.clear();
    for (qint64 i = 0; i < app().numberOfKiwiSDR; ++i) {
        MakeGraph(BarGraphClass1(static_cast<int>(i)), ConnectionLog::recordFilePath(i), timeScale, graphsNow(),
                  app().url.value(i));
    }
    BarGraphClass *total = BarGraphTotal();
    // The total is shown only with two or more receivers and at least one file read in full.
    if (totalData.isEmpty() || app().numberOfKiwiSDR <= 1) {
        total->hide();
        return;
    }
    MakeTotalGraph(total, totalData, timeScale, graphsNow(), QStringLiteral("Total"));
    total->show();
}

void Window1::MakeGraph(BarGraphClass *graph, const QString &file, qint64 scale, QDateTime date,
                        const QString &title)
{
    if (!graph)
        return;
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        graph->SetNoData();
        return;
    }
    // The window gives the first bin's start, the bin count and the bin length for this scale;
    // date becomes that start.
    const UsageBinning::Window window = UsageBinning::graphWindow(scale, date);
    date = window.start;
    QList<double> bins;
    qint64 skipped = 0;
    graph->GetBinnedUsageData(date, file, bins, window.count, window.seconds, &skipped);
    graph->DrawGraph(date, bins, window.count, window.seconds, scale, title);
    if (skipped > 0)
        AppendDebugLine(TuningRecordWalk::skippedLinesNote(file, skipped));
    // Fewer bins than the window's count marks a file that could not be read.
    if (bins.size() != window.count) {
        // The file is there but could not be read: it adds nothing, and the
        // other receivers' sums stay.
        AppendDebugLine(QStringLiteral("Could not read ") + file);
        return;
    }
    // The first readable file sets the size of the sums; each later file then adds bin by bin.
    if (totalData.size() != bins.size())
        totalData.resize(bins.size(), 0.0);
    for (qsizetype j = 0; j < bins.size(); ++j)
        totalData[j] += bins[j];
}

void Window1::MakeTotalGraph(BarGraphClass *graph, const QList<double> &data, qint64 scale, QDateTime date,
                             const QString &title)
{
    // The window is worked out again from the same scale and time, so the total's bars line up
    // with each receiver's.
    const UsageBinning::Window window = UsageBinning::graphWindow(scale, date);
    date = window.start;
    graph->DrawGraph(date, data, window.count, window.seconds, scale, title);
}

bool Window1::TabPanelMain_KeyDown(QString key)
{
    // Space steps the scale 1, 2, 3 and back to 1, since any value above 3 wraps to 1; any other
    // key redraws at the same scale.
    if (key == QLatin1String(" "))
        ++timeScale;
    if (timeScale > 3)
        timeScale = 1;
    MakeGraphs();
    return false;
}
