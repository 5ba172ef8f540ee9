#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The Graphs tab's bar chart of busy channels per bin, drawn with the chart
// layer; and the "No Data" picture.
namespace BarChart {

// One label per bin, from the start's UTC calendar fields: scale 1 the hour
// at every sixth bin, scale 2 the day of month at every 24th bin, scale 3 the
// day of month at every bin; empty texts elsewhere, none for other scales.
QStringList xLabels(const QDateTime &start, qint64 binCount, qint64 timeScale);

// The y axis label step for the largest bin value; 0 when none is set.
int labelStep(qint64 max);

// The chart of the first binCount bins (missing entries count as 0); a null
// image when the size is empty.
QImage render(QSize size, const QDateTime &start, const QList<double> &bins, qint64 binCount, qint64 timeScale,
              const QString &title);

// A white picture reading "No Data".
QImage noDataPicture(QSize size);

} // namespace BarChart
